#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Starts the real program under Xvfb with a window manager (openbox) and reads what the X server
# holds for both windows: the splash window's title must be empty in _NET_WM_NAME and WM_NAME
# (Qt would put the application's name there), and each window's outer rectangle, frame
# included, must be its layout's size, centred on the 1024x768 screen.
# Usage: check_x11_windows.sh PROGRAM        (inside Xvfb already when DISPLAY is set and
#                                             KESTRUNE_INSIDE_XVFB=1)
set -uo pipefail
program=$1

for tool in xvfb-run xprop xwininfo xdotool openbox; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
if [[ ${KESTRUNE_INSIDE_XVFB:-} != 1 ]]; then
    KESTRUNE_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "${pid:-}" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# "x y width height" of the window's outer rectangle, frame included.
outer() {
    local info extents
    info=$(xwininfo -id "$1")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    local x y w h
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The first mapped window of the program whose _NET_WM_NAME line matches $1, waited for.
find_window() {
    for _ in $(seq 50); do
        for id in $(xdotool search --pid "$pid" 2>/dev/null); do
            xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
            xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qE "$1" && { echo "$id"; return; }
        done
        sleep 0.2
    done
}

# The splash window stands one second. On a busy machine that can pass before its properties
# are read; the reading counts only when the window was still there after it.
for attempt in 1 2 3; do
    XDG_DATA_HOME="$work/data" "$program" 2>"$work/stderr.log" &
    pid=$!
    splash=$(find_window '^_NET_WM_NAME')
    [[ -n $splash ]] || { echo "FAIL: no splash window"; exit 1; }
    names=$(xprop -id "$splash" _NET_WM_NAME WM_NAME 2>/dev/null)
    got=$(outer "$splash" 2>/dev/null)
    xwininfo -id "$splash" >/dev/null 2>&1 && break
    echo "the splash window went before it was read (attempt $attempt)"
    kill "$pid"
    wait "$pid" 2>/dev/null
done
echo "splash: $(tr '\n' ' ' <<<"$names")"
grep -qx '_NET_WM_NAME(UTF8_STRING) = ' <<<"$names" ||
    fail "the splash window's _NET_WM_NAME is not empty"
grep -qx 'WM_NAME(STRING) = ' <<<"$names" || fail "the splash window's WM_NAME is not empty"
echo "splash outer: $got"
[[ $got == "322 259 380 250" ]] || fail "splash outer rectangle $got, expected 322 259 380 250"

main=$(find_window ' 1\.0\.0\.0"$')
[[ -n $main ]] || { echo "FAIL: no main window"; exit 1; }
sleep 0.5
got=$(outer "$main")
echo "main outer: $got"
[[ $got == "225 238 574 292" ]] || fail "main window outer rectangle $got, expected 225 238 574 292"

kill "$pid"
exit $failed
