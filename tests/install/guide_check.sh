# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by install_check.sh and deb_check.sh (sourced; they define fail):
# the installed user guide is the German handbook, and everything it points
# at inside the installation is there. A relative picture or link that does
# not resolve shows as a broken image or a dead link in the user's browser,
# so every one is followed: percent-escapes decoded, a #fragment looked up
# as an id of the page it names.

# Prints the decoded local target of an href or src value, or nothing for an
# address with a scheme (https:, mailto:, file: …), which a browser resolves
# without the installation.
guide_local_target() {
    local value=$1
    value=${value//&amp;/&}
    [[ "$value" =~ ^[A-Za-z][A-Za-z0-9+.-]*: ]] && return 0
    value=${value%%\?*}
    # %XX escapes, as cmark-gfm writes non-ASCII and blanks in addresses.
    printf '%b' "${value//%/\\x}"
}

# check_guide <guide.html> <where, for the messages>
check_guide() {
    local guide=$1 where=$2
    if [[ ! -f "$guide" ]]; then
        fail "no user guide $where"
        return
    fi
    local dir=${guide%/*}
    grep -q '^<html lang="de">$' "$guide" || fail "the user guide $where is not marked German (lang=\"de\")"
    grep -q '<h1>KLANO Reader – Handbuch</h1>' "$guide" ||
        fail "the user guide $where is not the handbook: $(grep -m1 '<h1>' "$guide")"
    # The handbook is for users: the developer's commands stay out of it.
    grep -qE '\./test|cmake |ctest' "$guide" && fail "the user guide $where speaks of building or testing"
    grep -q '<table>' "$guide" || fail "the user guide $where has no tables"

    local pictures
    pictures=$(grep -o '<img src="[^"]*"' "$guide" | sed 's/^<img src="\(.*\)"$/\1/')
    [[ -n "$pictures" ]] || fail "the user guide $where shows no picture"

    local value target file fragment checked=0 resolved=0
    while IFS= read -r value; do
        [[ -n "$value" ]] || continue
        target=$(guide_local_target "$value")
        [[ -n "$target" ]] || continue
        fragment=
        if [[ "$target" == *'#'* ]]; then
            fragment=${target#*#}
            target=${target%%#*}
        fi
        if [[ -z "$target" ]]; then
            file=$guide
        elif [[ "$target" == /* ]]; then
            fail "the user guide $where points at the absolute path $target"
            continue
        else
            file=$dir/$target
        fi
        checked=$((checked + 1))
        if [[ ! -f "$file" ]]; then
            fail "the user guide $where points at $value, which is not installed"
        elif [[ -n "$fragment" ]] && ! grep -q "id=\"$fragment\"" "$file"; then
            fail "the user guide $where points at $value, which has no id $fragment"
        else
            resolved=$((resolved + 1))
        fi
    done < <(grep -oE '(src|href)="[^"]*"' "$guide" | sed -E 's/^(src|href)="(.*)"$/\2/')
    echo "the user guide $where: $resolved of $checked local pictures and links resolve"
}
