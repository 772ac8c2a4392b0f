#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs the build into a temporary prefix and checks that the program, its desktop entry,
# its AppStream metadata and its icons are in place, and valid where the validators exist.
# Usage: check_install.sh BUILD_DIR APPLICATION_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
for file in \
    bin/kestrune-regex \
    share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/32x32/apps/$id.png \
    share/icons/hicolor/64x64/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png; do
    if [[ ! -s $prefix/$file ]]; then
        echo "FAIL: not installed: $file"
        failed=1
    fi
done
[[ -x $prefix/bin/kestrune-regex ]] || { echo "FAIL: the program is not executable"; failed=1; }
grep -qF "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    { echo "FAIL: the metainfo does not carry version $version"; failed=1; }
grep -qx 'Exec=kestrune-regex' "$prefix/share/applications/$id.desktop" ||
    { echo "FAIL: the desktop entry does not start kestrune-regex"; failed=1; }

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || failed=1
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || failed=1
fi
((failed == 0)) && echo "installed and valid under $prefix"
exit "$failed"
