#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from the build tree (klano-reader, klano-analyse,
# klano-orchestra), runs lintian on them, unpacks them into one temporary
# folder as if all three were installed, and checks them: their control
# fields and dependencies, the copyright files and changelogs, the manual
# pages, the user guide, the sample database, that every library the unpacked
# programs need is found, and that both programs start.
#   deb_check.sh <build folder> <application id> <version>
# Exit 0: all good; 77: skipped (packaging tools missing outside CI); else failed.
set -uo pipefail
export LC_ALL=C.UTF-8
umask 022

usage="usage: deb_check.sh <build folder> <application id> <version>"
build=$(cd "${1:?$usage}" && pwd)
id=${2:?$usage}
version=${3:?$usage}

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps file ldd timeout lintian man gzip; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "package test needs: ${missing[*]} (Debian packages dpkg-dev, file, lintian, man-db)"
    [[ "${CI:-}" == true ]] && exit 1
    echo "skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/guide_check.sh"

# -B keeps the packages and cpack's staging folder out of the build tree.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack -G DEB"
    exit 1
fi
arch=$(dpkg --print-architecture)
declare -A deb=(
    [klano-reader]=$work/out/klano-reader_${version}_$arch.deb
    [klano-analyse]=$work/out/klano-analyse_${version}_$arch.deb
    [klano-orchestra]=$work/out/klano-orchestra_${version}_all.deb
)
packages=(klano-reader klano-analyse klano-orchestra)
made=("$work"/out/*.deb)
echo "packages: ${made[*]##*/}"
for p in "${packages[@]}"; do
    if [[ ! -f "${deb[$p]}" ]]; then
        cat "$work/cpack.log"
        echo "FAILED: no ${deb[$p]##*/}"
        exit 1
    fi
done
((${#made[@]} == ${#packages[@]})) || fail "expected ${#packages[@]} packages, cpack made ${#made[@]}"

# ------------------------------------------------------------------ lintian
# No error and no warning; information tags are printed but pass.
lintian --no-cfg --display-level '>=info' "${deb[@]}" >"$work/lintian.log" 2>&1
code=$?
grep -E '^[EW]: ' "$work/lintian.log"
echo "lintian's information tags:"
grep -E '^I: ' "$work/lintian.log" | cut -d' ' -f1-3 | sort | uniq -c
if ((code != 0)) || grep -qE '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings (exit $code)"
fi

# ----------------------------------------------------------- control fields
field() { dpkg-deb -f "${deb[$1]}" "$2"; }
has_relation() { # field-value package
    grep -qE "(^|, )$2( |,|$)" <<<"$1"
}
for p in "${packages[@]}"; do
    [[ "$(field "$p" Package)" == "$p" ]] || fail "$p: Package is '$(field "$p" Package)'"
    [[ "$(field "$p" Version)" == "$version" ]] || fail "$p: Version is '$(field "$p" Version)'"
    [[ -n "$(field "$p" Section)" ]] || fail "$p: no Section"
    [[ -n "$(field "$p" Description)" ]] || fail "$p: no Description"
    maintainer=$(field "$p" Maintainer)
    [[ "$maintainer" == "KLANO Reader project <"*">" ]] ||
        fail "$p: the Maintainer does not name the project: '$maintainer'"
    # No public home: nothing may point at an invented one.
    [[ -z "$(field "$p" Homepage)" ]] || fail "$p: has a Homepage field"
    dpkg-deb -f "${deb[$p]}" | grep -qi 'example\.' && fail "$p: its control fields name example.*"
done
[[ "$(field klano-orchestra Architecture)" == all ]] ||
    fail "klano-orchestra: Architecture is '$(field klano-orchestra Architecture)', not all"
depends=$(field klano-reader Depends)
echo "klano-reader Depends: $depends"
# Debian 13 renamed the Qt libraries for the 64-bit time_t (libqt6core6t64).
for lib in 'libqt6core6(t64)?' 'libqt6gui6(t64)?' 'libqt6widgets6(t64)?' libc6 qt6-translations-l10n; do
    has_relation "$depends" "$lib" || fail "klano-reader: Depends does not list ${lib%'(t64)?'}"
done
has_relation "$(field klano-reader Recommends)" klano-orchestra ||
    fail "klano-reader does not recommend klano-orchestra"
depends=$(field klano-analyse Depends)
echo "klano-analyse Depends: $depends"
for lib in libsndfile1 libfftw3-double3 libc6; do
    has_relation "$depends" "$lib" || fail "klano-analyse: Depends does not list $lib"
done
grep -q libqt6 <<<"$depends" && fail "klano-analyse depends on Qt: $depends"

# ---------------------------------------------------------------- unpacked
root=$work/root
mkdir "$root"
for p in "${packages[@]}"; do
    dpkg-deb -x "${deb[$p]}" "$root" || fail "dpkg-deb -x ${deb[$p]##*/}"
done
reader=$root/usr/bin/klano-reader
analyser=$root/usr/bin/klano-analyse
for f in "$reader" "$analyser" "$root/usr/share/applications/$id.desktop" \
    "$root/usr/share/metainfo/$id.metainfo.xml" \
    "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"; do
    [[ -f "$f" ]] || fail "not in the packages: ${f#"$root"}"
done

# Copyright files in Debian's machine-readable format, and changelogs
# compressed without a time stamp.
for p in "${packages[@]}"; do
    doc=$root/usr/share/doc/$p
    copyright=$doc/copyright
    if [[ -f "$copyright" ]]; then
        head -n1 "$copyright" |
            grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
            fail "$p: copyright is not in the machine-readable format"
        grep -q '^License: GPL-3+$' "$copyright" || fail "$p: copyright does not give GPL-3+"
        grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
            fail "$p: copyright does not point at the GPL's text"
    else
        fail "$p: no usr/share/doc/$p/copyright"
    fi
    changelog=$doc/changelog.gz
    if [[ -f "$changelog" ]]; then
        gzip -t "$changelog" || fail "$p: changelog.gz is not gzip"
        [[ "$(od -An -tx1 -j4 -N4 "$changelog" | tr -d ' ')" == 00000000 ]] ||
            fail "$p: changelog.gz carries a time stamp (not gzip -n)"
        zcat "$changelog" | head -n1 | grep -q "^klano-reader ($version) " ||
            fail "$p: the changelog's first entry is not version $version: $(zcat "$changelog" | head -n1)"
    else
        fail "$p: no usr/share/doc/$p/changelog.gz"
    fi
done
copyright=$root/usr/share/doc/klano-orchestra/copyright
for needed in FluidR3_GM fluid-soundfont-gm 'Frank Wen' '^License: Expat$'; do
    grep -q -- "$needed" "$copyright" 2>/dev/null ||
        fail "klano-orchestra: copyright does not give the sample's origin ($needed)"
done

# Manual pages, English and German, that man renders without a warning. The
# analyser's pages name every option its --help names.
for page in man1/klano-reader.1.gz man1/klano-analyse.1.gz de/man1/klano-reader.1.gz \
    de/man1/klano-analyse.1.gz; do
    file=$root/usr/share/man/$page
    if [[ ! -f "$file" ]]; then
        fail "no manual page usr/share/man/$page"
        continue
    fi
    out=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [[ -z "$out" ]] || fail "man warns about $page: $out"
done
if [[ -x "$analyser" ]]; then
    options=$("$analyser" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u)
    [[ -n "$options" ]] || fail "klano-analyse --help names no option"
    for page in man1/klano-analyse.1.gz de/man1/klano-analyse.1.gz; do
        text=$(zcat "$root/usr/share/man/$page" 2>/dev/null | sed 's/\\-/-/g')
        for option in $options; do
            grep -qF -- "$option" <<<"$text" || fail "$page does not describe $option"
        done
    done
fi
reader_page=$(zcat "$root/usr/share/man/man1/klano-reader.1.gz" 2>/dev/null | sed 's/\\-/-/g')
grep -q '/usr/share/klano-reader/klano' <<<"$reader_page" ||
    fail "klano-reader(1) does not say where the sample database lies"

# The user guide the About window opens: the handbook, with every picture
# and link it points at in the package.
check_guide "$root/usr/share/doc/klano-reader/klano-reader.html" "usr/share/doc/klano-reader/klano-reader.html"

# The sample database, where the reader's manual page says.
database="$root/usr/share/klano-reader/klano ƒ"
for instrument in Violine Bratsche Violoncello Kontrabass Streicher "Streicher pizzicato" Harfe \
    Piccoloflöte Flöte Oboe Englischhorn Klarinette Fagott Horn Trompete Posaune Tuba \
    Glockenspiel Xylophon Celesta; do
    [[ -s "$database/$instrument/CONTENTS" ]] || fail "the sample database has no $instrument"
done
[[ -f "$database/README.txt" ]] || fail "the sample database has no README.txt"

# ------------------------------------------------------------ the programs
for program in "$reader" "$analyser"; do
    [[ -x "$program" ]] || continue
    libs=$(ldd "$program" 2>&1)
    if [[ $? -ne 0 ]] || grep -q 'not found' <<<"$libs"; then
        fail "ldd does not find every library of ${program##*/}:"
        echo "$libs"
    fi
done
[[ -x "$reader" ]] && ! grep -q 'libQt6Widgets' < <(ldd "$reader") &&
    fail "the reader does not link Qt 6 Widgets"

if [[ -x "$analyser" ]]; then
    out=$("$analyser" --version 2>&1)
    code=$?
    ((code == 0)) && [[ "$(head -n1 <<<"$out")" == "klano-analyse "*"$version"* ]] ||
        fail "klano-analyse --version ended with $code and said: $out"
fi

if [[ -x "$reader" ]]; then
    # No options to ask for: the program starts by asking for a folder and
    # waits in that dialog. Still running when the time is up means it
    # started; any exit before that is a failure.
    mkdir -m 700 "$work/runtime" "$work/home"
    (cd "$work" && HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen \
        timeout 5 "$reader" >"$work/run.log" 2>&1)
    code=$?
    if [[ $code -ne 124 ]]; then
        fail "the unpacked reader ended with exit code $code instead of waiting for a folder:"
        cat "$work/run.log"
    fi
fi

if ((failures)); then
    echo "$failures check(s) failed; package contents:"
    for p in "${packages[@]}"; do
        dpkg-deb -c "${deb[$p]}" | head -n 60
    done
    exit 1
fi
echo "package test passed"
