#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compiles the program regex-findall --code makes for a table of patterns with the system
compiler, runs it over a text and compares its matches with regex-findall's own."""

import concurrent.futures
import os
import subprocess
import sys
import tempfile

FINDALL, COMPILER = sys.argv[1], sys.argv[2]

TEXT = "日期 2026-12-16 与 1999-01-02；中文 ab 😀 é É\nfirst line\r\nsecond)re\" end\nx\n".encode()

# Each row: engine, options, pattern.
ROWS = [
    ("boost", [], r"(?<y>\d{4})-(\d\d)|(中)"),
    ("boost", [], r"\w+"),
    ("boost", [], r"x*"),
    ("boost", [], r"^\S+$"),
    ("boost", ["--single-line"], r"^\S+|\S+$"),
    ("boost", ["--ignore-case"], r"é"),
    ("boost", [], r'\)re"|(?<=\))re'),  # closes the delimiter "re"
    ("boost", [], "line\r\ns"),  # a carriage return in the pattern
    ("boost", [], r"(?s).\n|(?-s)e.$"),
]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, check=False, **kw)


def check(row, folder, index, text_path):
    engine, options, pattern = row
    made = run([FINDALL, *options, "--code", engine, "--", pattern])
    if made.returncode != 0:
        return f"{row}: --code failed: {made.stderr.decode()}"
    source = os.path.join(folder, f"p{index}.cpp")
    binary = os.path.join(folder, f"p{index}")
    with open(source, "wb") as out:
        out.write(made.stdout)
    built = run([COMPILER, "-std=c++20", "-O0", "-w", source, "-o", binary,
                 "-licuuc", "-licui18n", "-licudata"])
    if built.returncode != 0:
        return f"{row}: does not compile:\n{built.stderr.decode()[:3000]}"
    got = run([binary, text_path])
    want = run([FINDALL, *options, "--", pattern, text_path])
    if got.returncode != 0 or want.returncode != 0:
        return f"{row}: exit {got.returncode} / {want.returncode}: {got.stderr.decode()}"
    if got.stdout != want.stdout:
        return f"{row}: matches differ:\n{got.stdout.decode()}\n---\n{want.stdout.decode()}"
    if want.stdout.startswith(b"matches 0\n"):
        return f"{row}: the row finds nothing and shows nothing"
    return None


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        text_path = os.path.join(folder, "text.txt")
        with open(text_path, "wb") as out:
            out.write(TEXT)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = pool.map(lambda pair: check(pair[1], folder, pair[0], text_path),
                               enumerate(ROWS))
            failures = [r for r in results if r]
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(ROWS) - len(failures)} of {len(ROWS)} rows agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
