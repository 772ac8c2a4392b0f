#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
# The generated code, compiled: for a table of patterns, regex-findall --code prints each
# engine's program, the system compiler builds it, and its matches over a small UTF-8 text are
# compared with regex-findall's: the same where the engine is said to agree, different where a
# difference is stated, and no program where the engine is said not to express the pattern.
# With a replacement, the program prints the replaced text, compared with regex-findall's.
# usage: compiled_code_test.py REGEX-FINDALL CXX [QT-INCLUDE-DIRS QT-CORE-LIBRARY]
import os
import subprocess
import sys
import tempfile

findall, cxx = sys.argv[1], sys.argv[2]
qt_includes = sys.argv[3].split(":") if len(sys.argv) > 4 and sys.argv[3] else []
qt_library = sys.argv[4] if len(sys.argv) > 4 else ""

# `)re"` closes the first raw string delimiter a pattern holding it could get.
TEXT = 'abc 12-34 中文１２ Ärger\nfoo BAR x)re"y\n末尾a\n'

SAME, DIFFERS, CANNOT = "same", "differs", "cannot"

# engine, options, pattern, expectation, words of the stated difference
ROWS = [
    ("boost", [], r"(\d+)-(\d+)|中", SAME, ""),
    ("boost", [], r"\w+", SAME, ""),
    ("boost", ["--single-line"], r"a$|^\w+", SAME, ""),
    ("boost", ["--ignore-case"], r'(?<=x\))re"|ärger|.', SAME, ""),
    ("std", [], r"(\d+)-(\d+)", SAME, ""),
    ("std", ["--ignore-case"], r'^foo|x\)re"|中文|bar', SAME, ""),
    ("std", [], r".", DIFFERS, "按字节"),
    ("std", [], r"\w+", DIFFERS, "只认 ASCII"),
    ("std", [], r"(?<=a)b", CANNOT, "后行断言"),
    ("qt", [], r"(?<n>\d+)-(\d+)|\p{Lu}+", SAME, ""),
    ("qt", ["--ignore-case"], r"\w+|(?<=x)\)RE", SAME, ""),
    ("qt", [], r".+", SAME, ""),
    ("qt", ["--single-line"], r"a$", DIFFERS, "\"$\" 也匹配"),
    ("qt", [], r"\<foo\>", CANNOT, "单词开头"),
]

# The same with a replacement: the program prints the replaced text, compared with
# regex-findall --replace. engine, options, pattern, replacement (Boost's format), expectation.
REPLACE_ROWS = [
    ("boost", [], r"(\d+)-(\d+)", r"$2-$1", SAME),
    ("boost", [], r"(?<w>[中文]+)|(x)", r"[$+{w}]${2}0${1}0\t$$", SAME),
    ("boost", ["--ignore-case"], r"ärger|(b)(a)(r)", r"\U$&\E<$3$1>", SAME),
    ("boost", ["--single-line"], r"x*|$", r"<$&>", SAME),
    ("std", [], r"(\d+)-(\d+)", r"${2}:$1\t$&$$", SAME),
    ("std", ["--ignore-case"], r"bar|(f)oo", r"[$1|$&]\n", SAME),
    ("std", [], r"(\d+)", r"\U$1", CANNOT),
    ("qt", [], r"(?<n>\d+)-(\d+)|中", r"$+{n}/${2}0$2", SAME),
    ("qt", [], r"a$|末", r"($&)\\", SAME),
    ("qt", [], r"\w+", r"\L$&", CANNOT),
]
# Eleven groups: "$10" and "${10}" are group 10, "${1}0" is group 1 and "0", "$1١" (an
# Arabic-Indic one) is group 11, as Boost reads them. ("$12", a group the pattern lacks, is
# refused before any code is made; the unit table holds what the generator says of it.)
ELEVEN = "([ -~])" * 11
for engine in ("boost", "std", "qt"):
    REPLACE_ROWS.append((engine, [], ELEVEN, "<$10|${10}|${1}0|$11|$1\u0661|$+|$1>", SAME))

BUILD = {
    "boost": ["-lboost_regex", "-licuuc", "-licui18n"],
    "std": [],
    "qt": ["-fPIC"] + ["-I" + d for d in qt_includes] + [qt_library],
}


def run(args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


failures = 0
with tempfile.TemporaryDirectory() as work:
    text_file = os.path.join(work, "text.txt")
    with open(text_file, "w", encoding="utf-8") as f:
        f.write(TEXT)
    for n, (engine, options, pattern, expect, words) in enumerate(ROWS):
        name = f"{engine} {' '.join(options)} {pattern}"
        if engine == "qt" and not qt_library:
            print(f"skip {name}: no Qt")
            continue
        code = run([findall, "--code", engine] + options + ["--", pattern])
        stderr = code.stderr.decode()
        if expect == CANNOT:
            ok = code.returncode == 4 and not code.stdout and words in stderr
            print(("ok" if ok else "FAIL") + f" {name}: cannot ({code.returncode}) {stderr.strip()}")
            failures += not ok
            continue
        if code.returncode != 0:
            print(f"FAIL {name}: --code exit {code.returncode}: {stderr}")
            failures += 1
            continue
        if expect == DIFFERS and words not in stderr:
            print(f"FAIL {name}: the difference '{words}' is not stated: {stderr}")
            failures += 1
        source = os.path.join(work, f"p{n}.cpp")
        program = os.path.join(work, f"p{n}")
        with open(source, "wb") as f:
            f.write(code.stdout)
        built = run([cxx, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o", program, source]
                    + BUILD[engine])
        if built.returncode != 0:
            print(f"FAIL {name}: does not compile:\n{built.stderr.decode()}")
            failures += 1
            continue
        theirs = run([program, text_file]).stdout.decode()
        ours = run([findall] + options + ["--", pattern, text_file]).stdout.decode()
        ok = (theirs == ours) == (expect == SAME)
        print(("ok" if ok else "FAIL") + f" {name}: {expect}")
        if not ok:
            print(f"  program:\n{theirs}  regex-findall:\n{ours}")
        failures += not ok

    for n, (engine, options, pattern, replacement, expect) in enumerate(REPLACE_ROWS):
        name = f"{engine} {' '.join(options)} {pattern} -> {replacement}"
        if engine == "qt" and not qt_library:
            print(f"skip {name}: no Qt")
            continue
        code = run([findall, "--code", engine, "--replace", replacement] + options
                   + ["--", pattern])
        stderr = code.stderr.decode()
        if expect == CANNOT:
            ok = code.returncode == 4 and not code.stdout and "替换格式" in stderr
            print(("ok" if ok else "FAIL") + f" {name}: cannot ({code.returncode}) {stderr.strip()}")
            failures += not ok
            continue
        if code.returncode != 0:
            print(f"FAIL {name}: --code exit {code.returncode}: {stderr}")
            failures += 1
            continue
        source = os.path.join(work, f"r{n}.cpp")
        program = os.path.join(work, f"r{n}")
        with open(source, "wb") as f:
            f.write(code.stdout)
        built = run([cxx, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o", program, source]
                    + BUILD[engine])
        if built.returncode != 0:
            print(f"FAIL {name}: does not compile:\n{built.stderr.decode()}")
            failures += 1
            continue
        theirs = run([program, text_file]).stdout
        ours = run([findall, "--replace", replacement] + options + ["--", pattern, text_file])
        ok = ours.returncode == 0 and theirs == ours.stdout
        print(("ok" if ok else "FAIL") + f" {name}: {expect}")
        if not ok:
            print(f"  program:\n{theirs.decode()}\n  regex-findall ({ours.returncode}):\n"
                  f"{ours.stdout.decode()}{ours.stderr.decode()}")
        failures += not ok

sys.exit(1 if failures else 0)
