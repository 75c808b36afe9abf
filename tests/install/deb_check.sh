#!/bin/bash
# Builds the Debian package from the build tree, unpacks it into a temporary
# folder and checks it: its control fields, that its dependencies name the
# Qt 6 libraries, that every library the unpacked program needs is found, and
# that the unpacked program starts.
#   deb_check.sh <build folder> <application id> <version>
# Exit 0: all good; 77: skipped (packaging tools missing outside CI); else failed.
set -uo pipefail
export LC_ALL=C.UTF-8

usage="usage: deb_check.sh <build folder> <application id> <version>"
build=$(cd "${1:?$usage}" && pwd)
id=${2:?$usage}
version=${3:?$usage}

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps file ldd timeout; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "package test needs: ${missing[*]} (Debian packages dpkg-dev, file)"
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

# -B keeps the package and cpack's staging folder out of the build tree.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack -G DEB"
    exit 1
fi
debs=("$work"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" ]]; then
    cat "$work/cpack.log"
    echo "FAILED: expected one .deb, found: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
echo "package: ${deb##*/}"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == klano-reader ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(field Section)" ]] || fail "no Section"
[[ -n "$(field Description)" ]] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends does not list $lib"
done

root=$work/root
mkdir "$root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
program=$root/usr/bin/klano-reader
for f in "$program" "$root/usr/share/applications/$id.desktop" \
    "$root/usr/share/metainfo/$id.metainfo.xml" \
    "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"; do
    [[ -f "$f" ]] || fail "not in the package: ${f#"$root"}"
done

if [[ -x "$program" ]]; then
    libs=$(ldd "$program" 2>&1)
    if [[ $? -ne 0 ]] || grep -q 'not found' <<<"$libs"; then
        fail "ldd does not find every library:"
        echo "$libs"
    fi
    grep -q 'libQt6Widgets' <<<"$libs" || fail "the program does not link Qt 6 Widgets"

    # No options to ask for: the program starts by asking for a folder and
    # waits in that dialog. Still running when the time is up means it
    # started; any exit before that is a failure.
    mkdir -m 700 "$work/runtime" "$work/home"
    (cd "$work" && HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen \
        timeout 5 "$program" >"$work/run.log" 2>&1)
    code=$?
    if [[ $code -ne 124 ]]; then
        fail "the unpacked program ended with exit code $code instead of waiting for a folder:"
        cat "$work/run.log"
    fi
else
    fail "no executable usr/bin/klano-reader in the package"
fi

if ((failures)); then
    echo "$failures check(s) failed; package contents:"
    dpkg-deb -c "$deb"
    exit 1
fi
echo "package test passed"
