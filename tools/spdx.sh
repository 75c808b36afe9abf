#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The licence line at the top of every source, build and script file that git
# tracks: "SPDX-License-Identifier: GPL-3.0-or-later" as a comment in the
# file's own syntax.
#   tools/spdx.sh           adds the line where it is missing (again and again
#                           changes nothing more)
#   tools/spdx.sh --check   changes nothing; names every file without the line
#                           and exits 1 if there is one
#
# Which files count, and how the line is written:
#   C++ sources and headers, and their CMake templates (*.h.in)    // line 1
#   CMakeLists.txt, *.cmake, shell, Python and Praat scripts, scripts without an
#   extension that start with #!, sanitizer suppressions, desktop
#   entries                                            # line 1, after any #!
#   XML, AppStream templates, SVG      <!-- --> after any <?xml ...?> line
#   (the AppStream metadata with its own metadata licence, CC0-1.0)
#   manual pages in roff (*.1, *.1.in)                            .\" line 1
# Not counted: data (the databases in examples/ and tests/fixtures/, the
# pictures), documentation in Markdown, LICENSE, the Debian copyright files
# and changelog (formats of their own), and the dot files of git and
# clang-format.
set -euo pipefail
export LC_ALL=C.UTF-8

mode=add
case "${1:-}" in
"") ;;
--check) mode=check ;;
*)
    echo "usage: tools/spdx.sh [--check]" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "spdx.sh: $top is not a git checkout; the tracked files are unknown" >&2
    exit 77
fi

# The AppStream metadata is a file of its own licence, the one it declares
# as its metadata_license (CC0-1.0), so that distributions may merge it.
licence_of() {
    case "$1" in
    *.metainfo.xml.in) echo 'SPDX-License-Identifier: CC0-1.0' ;;
    *) echo 'SPDX-License-Identifier: GPL-3.0-or-later' ;;
    esac
}

# The comment syntax of a file: cpp, hash, xml, roff, or nothing when the
# file does not count.
syntax() {
    local path=$1 name=${1##*/}
    case "$path" in
    examples/* | tests/fixtures/* | data/debian/*) return ;;
    esac
    case "$name" in
    *.cpp | *.cc | *.h | *.hpp | *.h.in | *.cpp.in) echo cpp ;;
    CMakeLists.txt | *.cmake | *.sh | *.py | *.praat | *.supp | *.desktop) echo hash ;;
    *.xml | *.xml.in | *.svg) echo xml ;;
    *.1 | *.1.in) echo roff ;;
    *.*) ;;
    *)
        # A script without an extension (run, test, .ci/run).
        [[ -x "$path" ]] && [[ "$(head -c 2 "$path")" == '#!' ]] && echo hash
        ;;
    esac
}

has_licence() {
    head -n 5 "$1" | grep -qF "$(licence_of "$1")"
}

# Inserts `line` after line `after` of a file (0: at the top), keeping the
# file's mode.
insert_line() { # file after line
    local tmp
    tmp=$(mktemp "$1.spdx.XXXXXX")
    {
        head -n "$2" "$1"
        printf '%s\n' "$3"
        tail -n +"$(($2 + 1))" "$1"
    } >"$tmp"
    chmod --reference="$1" "$tmp"
    mv "$tmp" "$1"
}

missing=0
while IFS= read -r -d '' path; do
    [[ -f "$path" ]] || continue
    kind=$(syntax "$path" || true)
    [[ -n "$kind" ]] || continue
    has_licence "$path" && continue
    if [[ $mode == check ]]; then
        echo "no SPDX licence line: $path"
        missing=$((missing + 1))
        continue
    fi
    first=$(head -n 1 "$path")
    licence=$(licence_of "$path")
    case "$kind" in
    cpp) insert_line "$path" 0 "// $licence" ;;
    roff) insert_line "$path" 0 ".\\\" $licence" ;;
    hash)
        if [[ "$first" == '#!'* ]]; then
            insert_line "$path" 1 "# $licence"
        else
            insert_line "$path" 0 "# $licence"
        fi
        ;;
    xml)
        if [[ "$first" == '<?xml'* ]]; then
            insert_line "$path" 1 "<!-- $licence -->"
        else
            insert_line "$path" 0 "<!-- $licence -->"
        fi
        ;;
    esac
    echo "added: $path"
done < <(git ls-files -z)

if [[ $mode == check ]]; then
    if ((missing)); then
        echo "$missing file(s) without the licence line; tools/spdx.sh adds it"
        exit 1
    fi
    echo "every source, build and script file carries the licence line"
fi
