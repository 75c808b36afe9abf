#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop finds
# there: the program, its desktop entry, AppStream metadata and icons, both
# files clean under their validators and naming each other consistently; the
# analyser, the manual pages, the user guide (the German handbook) with every
# picture and link it points at, and the sample database.
#   install_check.sh <build folder> <application id> <version>
# Exit 0: all good; 77: skipped (validators missing outside CI); else failed.
set -uo pipefail
export LC_ALL=C.UTF-8

usage="usage: install_check.sh <build folder> <application id> <version>"
build=${1:?$usage}
id=${2:?$usage}
version=${3:?$usage}

missing=()
for tool in desktop-file-validate appstreamcli file; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "install test needs: ${missing[*]} (Debian packages desktop-file-utils, appstream, file)"
    [[ "${CI:-}" == true ]] && exit 1
    echo "skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/guide_check.sh"

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAILED: cmake --install"
    exit 1
fi

program=$prefix/bin/klano-reader
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg

[[ -f "$program" && -x "$program" ]] || fail "no executable bin/klano-reader"
[[ -f "$desktop" ]] || fail "no desktop entry share/applications/$id.desktop"
[[ -f "$metainfo" ]] || fail "no metadata share/metainfo/$id.metainfo.xml"
if [[ -f "$svg" ]]; then
    grep -q '<svg' "$svg" || fail "$svg is not an SVG picture"
else
    fail "no scalable icon $svg"
fi
for size in 48 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [[ ! -f "$png" ]]; then
        fail "no ${size} px icon $png"
    elif ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
        fail "icon $png is not a $size x $size PNG: $(file -b "$png")"
    fi
done

analyser=$prefix/bin/klano-analyse
[[ -f "$analyser" && -x "$analyser" ]] || fail "no executable bin/klano-analyse"
for page in man1/klano-reader.1.gz man1/klano-analyse.1.gz de/man1/klano-reader.1.gz \
    de/man1/klano-analyse.1.gz; do
    [[ -f "$prefix/share/man/$page" ]] || fail "no manual page share/man/$page"
done
check_guide "$prefix/share/doc/klano-reader/klano-reader.html" share/doc/klano-reader/klano-reader.html
database="$prefix/share/klano-reader/klano ƒ"
instruments=$(find "$database" -mindepth 2 -maxdepth 2 -name CONTENTS 2>/dev/null | wc -l)
((instruments >= 12)) || fail "the sample database in share/klano-reader has $instruments instruments"
[[ -f "$database/README.txt" ]] || fail "the sample database has no README.txt"

if [[ -f "$desktop" ]]; then
    out=$(desktop-file-validate "$desktop" 2>&1)
    if [[ $? -ne 0 || -n "$out" ]]; then
        fail "desktop-file-validate is not clean:"
        echo "$out"
    fi
    # The program takes no arguments: it asks for a folder at start.
    grep -qx 'Exec=klano-reader' "$desktop" || fail "Exec is not plain klano-reader: $(grep '^Exec=' "$desktop")"
    grep -qx "Icon=$id" "$desktop" || fail "Icon does not name the installed icon $id"
    grep -q '^Name\[de\]=' "$desktop" || fail "no German name"
    grep -q '^Comment\[de\]=' "$desktop" || fail "no German comment"
fi

if [[ -f "$metainfo" ]]; then
    out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1)
    if [[ $? -ne 0 ]] || grep -qE '^[EW]:' <<<"$out"; then
        fail "appstreamcli validate is not clean:"
        echo "$out"
    fi
    grep -q "<id>$id</id>" "$metainfo" || fail "metadata id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "metadata does not launch $id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metadata"
    grep -q '<summary xml:lang="de">' "$metainfo" || fail "no German summary"
    grep -q '<p xml:lang="de">' "$metainfo" || fail "no German description"
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
        fail "the metadata does not give the project's licence"
    grep -q '<developer_name>' "$metainfo" && fail "the metadata uses the deprecated <developer_name>"
    # The project has no public home: nothing may point at an invented one.
    # The home page AppStream asks for lies on the reserved top-level domain
    # .invalid, which no host can ever have.
    grep -qE 'example\.(org|com|net)|<screenshots' "$metainfo" &&
        fail "the metadata names an example address or screenshots: $(grep -E 'example|<screenshots' "$metainfo")"
    grep -q '<url type="homepage">' "$metainfo" || fail "the metadata has no home page"
    while read -r url; do
        [[ "$url" =~ ^https://[a-z0-9.-]+\.invalid/ ]] ||
            fail "the metadata points at a host that is not under .invalid: $url"
    done < <(sed -n 's|.*<url[^>]*>\([^<]*\)</url>.*|\1|p' "$metainfo")
fi

if ((failures)); then
    echo "$failures check(s) failed; installed files:"
    (cd "$prefix" && find . -type f | sort)
    exit 1
fi
echo "install test passed"
