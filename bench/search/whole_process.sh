#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process find-all: regex-findall against ripgrep (rg -o -b), pcre2grep -o -u (JIT) and a
# Perl //g loop that only counts, each run as its own process over the same file, best of RUNS
# wall times. Every tool's match count is printed beside its time; the pathological row runs
# over its own text (x never occurs in it).
#
# usage: bench/search/whole_process.sh BUILD_DIR [MEGABYTES [RUNS]]   (defaults: 20 MB, 3 runs)
# BUILD_DIR holds a release build of bench/search/search_bench and tools/regex-findall. ripgrep
# and pcre2grep are for the figures only (Debian: ripgrep, pcre2-utils); a missing one shows "-".
set -euo pipefail
build=${1:?usage: whole_process.sh BUILD_DIR [MEGABYTES [RUNS]]}
megabytes=${2:-20}
runs=${3:-3}
findall="$build/tools/regex-findall/regex-findall"
bench="$build/bench/search/search_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-text "$work/mixed.txt" "$megabytes"
"$bench" --write-dashes "$work/dashes.txt" 2

patterns=(
    'the' '\d+' '\w+' '(?i)error' '[\x{4e00}-\x{9fa5}]+' '(\d{4})-(\d{2})-(\d{2})'
    '[\w.+-]+@[\w-]+\.[\w.]+' '\b\w+\b\s+\b\w+\b' '(?i)(fox|dog|cat)\s+\w+' 'a\sb' '\d+\n@')

# The tools' command lines for pattern $1 over file $2; a pattern that holds \n needs the
# line-oriented tools' multi-line mode.
ours() { "$findall" -- "$1" "$2"; }
ripgrep() {
    local multi=()
    [[ $1 == *'\n'* ]] && multi=(-U)
    rg --no-config -o -b "${multi[@]}" -e "$1" -- "$2"
}
pcre2() {
    local multi=()
    [[ $1 == *'\n'* ]] && multi=(-M)
    pcre2grep -o -u "${multi[@]}" -e "$1" -- "$2"
}
perl_loop() {
    KESTRUNE_BENCH_PATTERN=$1 perl -CSD -0777 -ne \
        'BEGIN { $p = $ENV{KESTRUNE_BENCH_PATTERN}; utf8::decode($p); $re = qr/$p/m }
         my $n = 0; $n++ while /$re/g; print "$n\n"' -- "$2"
}

# Best wall seconds of `runs` runs of tool $1 with pattern $2 over file $3, and its match count;
# "-" when the tool is missing.
measure() {
    local tool=$1 pattern=$2 file=$3 times=$4 best=
    case $tool in
        ripgrep) command -v rg >/dev/null || { echo "- -"; return; } ;;
        pcre2) command -v pcre2grep >/dev/null || { echo "- -"; return; } ;;
    esac
    for ((i = 0; i < times; ++i)); do
        local start end took
        start=$(date +%s.%N)
        "$tool" "$pattern" "$file" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc -l)
        if [[ -z $best ]] || (($(echo "$took < $best" | bc -l))); then best=$took; fi
    done
    local count
    case $tool in
        ours) count=$("$tool" "$pattern" "$file" 2>/dev/null | head -1 | awk '{print $2}') ;;
        perl_loop) count=$("$tool" "$pattern" "$file" 2>/dev/null) ;;
        *) count=$("$tool" "$pattern" "$file" 2>/dev/null | wc -l) ;;
    esac
    printf '%.3f %s\n' "$best" "${count:-?}"
}

row() {
    local pattern=$1 file=$2 times=$3
    local -a figures=()
    for tool in ours ripgrep pcre2 perl_loop; do figures+=($(measure "$tool" "$pattern" "$file" "$times")); done
    local best_other
    best_other=$(printf '%s\n' "${figures[2]}" "${figures[4]}" "${figures[6]}" | grep -v '^-$' | sort -g | head -1)
    local ratio=-
    [[ -n $best_other ]] && ratio=$(echo "scale=2; ${figures[0]} / $best_other" | bc -l)
    printf '| `%s` | %s (%s) | %s (%s) | %s (%s) | %s (%s) | %s |\n' "$pattern" \
        "${figures[0]}" "${figures[1]}" "${figures[2]}" "${figures[3]}" \
        "${figures[4]}" "${figures[5]}" "${figures[6]}" "${figures[7]}" "$ratio"
}

echo "whole process, best of $runs wall times in seconds (matches), over $(du -m "$work/mixed.txt" | cut -f1) MB of mixed text"
echo '| pattern | ours | ripgrep | pcre2grep | Perl | ours ÷ best |'
echo '|---|---|---|---|---|---|'
for pattern in "${patterns[@]}"; do row "$pattern" "$work/mixed.txt" "$runs"; done
echo "pathological: 2 MB of a, b, '-', space and line breaks, best of $runs"
row '-[^x]*x' "$work/dashes.txt" "$runs"
