#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Starts the real program offscreen under valgrind from another folder, with a watcher
# preloaded that closes the main window after the reveal. Passes when the program ends with
# status 0, its start-up went as it should, and valgrind reports no leak and no memory error
# whose stack holds the program's own code.
# Usage: check_whole_program.sh PROGRAM WATCHER_MODULE SUPPRESSIONS SOURCE_ROOT TITLE
set -uo pipefail
program=$1 watcher=$2 suppressions=$3 source_root=$4 title=$5

if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The session the program saves on close goes to the work folder, not the user's own.
XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen LD_PRELOAD="$watcher" valgrind --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --num-callers=50 \
    --suppressions="$suppressions" --fullpath-after="$source_root/" \
    --log-file="$work/valgrind.log" "$program" 2>"$work/stderr.log"
status=$?

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

[[ $status -eq 0 ]] || fail "exit status $status, expected 0"
for expected in \
    "check: hidden at first show: $title" \
    "check: revealed alone: $title" \
    "check: current directory is the program's folder: yes"; do
    grep -qxF "$expected" "$work/stderr.log" || fail "missing: $expected"
done

# Valgrind separates its records by an empty line. A record counts when it is a leak or a
# memory error and one of its frames lies in the program's own sources (src/).
own_records=$(awk '
    function flush() {
        if (own && record ~ /(definitely|indirectly|possibly) lost|Invalid (read|write|free)|uninitialised|Mismatched|Conditional jump|overlap/)
            printf "%s\n", record
        record = ""; own = 0
    }
    { sub(/^==[0-9]+== ?/, "") }
    /^$/ { flush(); next }
    { record = record $0 "\n"; if ($0 ~ /^ +(at|by) 0x/ && index($0, "(src/")) own = 1 }
    END { flush() }
' "$work/valgrind.log")
if [[ -n $own_records ]]; then
    fail "valgrind reports the program's own code:"
    echo "$own_records"
fi

if ((failed)); then
    echo "--- program's stderr"
    cat "$work/stderr.log"
    echo "--- valgrind summary"
    grep -A6 'LEAK SUMMARY\|ERROR SUMMARY' "$work/valgrind.log"
    exit 1
fi
grep -E 'definitely lost|ERROR SUMMARY' "$work/valgrind.log" | sed 's/^==[0-9]*== //'
echo "whole program: exit status 0, start-up as expected, no leak or memory error in own code"
