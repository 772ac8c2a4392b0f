#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
"""regex-findall --format tsv|csv|jsonl: each format read back with Python's own readers gives
the matches the plain output lists, texts exact (commas, quotes, line breaks, tabs, CJK, emoji,
groups that took no part, empty matches)."""

import csv
import io
import json
import subprocess
import sys
import tempfile

FINDALL = sys.argv[1]
TEXT = 'a,"b";中\t😀!;\r\n x;;\n"'.encode()
PATTERN = '(?<cell>[^;!]*)(!)?;?'


def run(*args):
    return subprocess.run([FINDALL, *args], capture_output=True, check=False)


def expected_rows(path):
    """(number, offset, length, text, groups) of each match, from the plain output."""
    out = run(PATTERN, path)
    assert out.returncode == 0, out.stderr
    lines = out.stdout.decode().splitlines()
    rows = []
    for number, line in enumerate(lines[1:], start=1):
        fields = line.split(' ')
        offset, length = int(fields[0]), int(fields[1])
        groups = []
        rest = fields[2:]
        while rest:
            if rest[0] == '-':
                groups.append(None)
                rest = rest[1:]
            else:
                o, n = int(rest[0]), int(rest[1])
                groups.append(TEXT[o:o + n].decode())
                rest = rest[2:]
        rows.append((number, offset, length, TEXT[offset:offset + length].decode(), groups))
    assert len(rows) == int(lines[0].split()[1])
    return rows


def main():
    failures = []

    def check(name, condition, detail=''):
        if not condition:
            failures.append(f'{name}: {detail}')

    with tempfile.NamedTemporaryFile(suffix='.txt') as f:
        f.write(TEXT)
        f.flush()
        rows = expected_rows(f.name)
        check('some empty match', any(r[2] == 0 for r in rows))
        check('some group that took no part', any(None in r[4] for r in rows))

        out = run('--format', 'csv', PATTERN, f.name)
        check('csv exit', out.returncode == 0, out.stderr)
        read = list(csv.reader(io.StringIO(out.stdout.decode(), newline='')))
        check('csv header', read[0] == ['number', 'line', 'column', 'byte_offset', 'byte_length',
                                        'text', 'group1(cell)', 'group2'], read[0])
        check('csv rows', len(read) == len(rows) + 1, read)
        for got, (number, offset, length, text, groups) in zip(read[1:], rows):
            want = [str(number), str(offset), str(length), text] + [g or '' for g in groups]
            check('csv row', got[:1] + got[3:] == want, (got, want))

        out = run('--format', 'tsv', PATTERN, f.name)
        read = list(csv.reader(io.StringIO(out.stdout.decode(), newline=''), delimiter='\t'))
        for got, (number, offset, length, text, groups) in zip(read, rows):
            want = [str(number), str(offset), str(length), text] + [g or '' for g in groups]
            check('tsv row', got[:1] + got[3:] == want, (got, want))
        check('tsv rows', len(read) == len(rows), read)

        out = run('--format', 'jsonl', PATTERN, f.name)
        read = [json.loads(line) for line in out.stdout.decode().split('\n') if line]
        check('jsonl rows', len(read) == len(rows), read)
        for got, (number, offset, length, text, groups) in zip(read, rows):
            want = {'number': number, 'byte_offset': offset, 'byte_length': length,
                    'text': text, 'groups': groups}
            check('jsonl row', {k: got[k] for k in want} == want, (got, want))
        # The second match starts after six characters of line 1; the one after "\r\n" on line 2.
        check('jsonl place', (read[1]['line'], read[1]['column']) == (1, 7), read[1])
        check('jsonl next line', read[3]['line'] == 2, read[3])

        out = run('--format', 'xml', PATTERN, f.name)
        check('unknown format', out.returncode == 1 and out.stderr.startswith(b'usage:'), out)

    for failure in failures:
        print('FAIL', failure)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
