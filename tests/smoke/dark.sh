#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader under a user's dark colour scheme and a large desktop font,
# as qt6ct sets them (its scheme "darker" through the Fusion style, a 16-point
# font), on a virtual X server with openbox: the instrument window's hint and
# count labels and the About window's texts and link stand out from their
# ground by at least 4.5:1, measured on the screenshots; the caption of
# "Zeigen" is drawn whole. Then the About window's link "Handbuch": handed to
# the desktop's launcher as the page in the build tree, and where no program
# is set up to show it, shown by the reader itself.
#   dark.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: dark.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: dark.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-dark}
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)

need_tools Xvfb xdotool import convert xprop xwininfo openbox python3
scheme=/usr/share/qt6ct/colors/darker.conf
if [[ ! -f "$scheme" ]] || ! compgen -G "/usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so" >/dev/null; then
    echo "dark-scheme test needs qt6ct (Debian package qt6ct)"
    [[ "${CI:-}" == true ]] && exit 1
    echo "skipped"
    exit 77
fi
points=${KLANO_FONT_POINTS:-16}
minimum=4.5

start_display
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=$scheme
custom_palette=true
style=Fusion
standard_dialogs=default

[Fonts]
general="DejaVu Sans,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
fixed="DejaVu Sans Mono,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
CONF

# The desktop's launcher, as far as the reader asks for it: xdg-mime names a
# program for web pages until no-browser exists, xdg-open notes what it was
# given. No web browser is started.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-mime" <<SH
#!/bin/sh
[ -e "$work/no-browser" ] || echo browser.desktop
SH
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
SH
chmod +x "$work/bin/xdg-mime" "$work/bin/xdg-open"
for browser in x-www-browser firefox chromium www-browser lynx w3m links elinks; do
    command -v "$browser" >/dev/null &&
        echo "note: $browser is installed; xdg-open would fall back to it without this test's launcher"
done

export QT_QPA_PLATFORMTHEME=qt6ct PATH="$work/bin:$PATH"
# qt6ct 0.10 (Debian 13) logs every palette the toolkit asks it for, as
# debug messages; warnings and everything else on stderr stay checked.
export QT_LOGGING_RULES="*.debug=false"
unset BROWSER
start_reader "$reader"
instr=$(open_instrument "$examples/klano ƒ/Violine") || exit 1
sleep 1.5

# Regions of controls, by their place in a window's content area (below the
# menu bar, which the large font makes taller: the content keeps its
# documented height at the bottom of the client area).
content_origin() { # window, content height
    local x y w h
    read -r x y w h < <(geometry "$1") || fail "no geometry for window $1"
    echo "$x $((y + h - $2))"
}
region() { # name, content left, content top, x, y, w, h
    echo "$1=$(($2 + $4)),$(($3 + $5)),$6,$7"
}
# Fails unless every region's text stands out by the minimum; prints the
# measurements.
expect_contrast() { # screenshot, regions...
    local shot=$1 out line value
    shift
    out=$(python3 "$here/contrast.py" "$outdir/$shot" "$@") || fail "cannot measure $shot"
    echo "$out"
    while IFS= read -r line; do
        [[ "$line" == *"text: none"* ]] && fail "no text drawn: $line"
        value=${line#*: }
        value=${value%%:1*}
        python3 -c "import sys; sys.exit(0 if float('$value') >= $minimum else 1)" ||
            fail "below $minimum:1 in $shot: $line"
    done <<<"$out"
}

read -r cx cy < <(content_origin "$instr" 478)
screenshot "${shot_prefix}_instrument.png"
expect_contrast "${shot_prefix}_instrument.png" \
    "$(region hint "$cx" "$cy" 149 453 160 20)" \
    "$(region count "$cx" "$cy" 462 453 160 20)"

# "Zeigen" enabled by a selected row: its caption's glyphs lie inside the
# rows the button leaves for its text (all but its 1-pixel frame), clear of
# their first and last row; a caption cut off by them runs into both.
xdotool windowactivate --sync "$instr" 2>/dev/null || xdotool windowfocus "$instr"
xdotool key Down
sleep 0.5
screenshot "${shot_prefix}_selected.png"
button=$(python3 "$here/contrast.py" "$outdir/${shot_prefix}_selected.png" \
    "$(region zeigen "$cx" "$cy" 21 453 108 18)") || fail "cannot measure the button"
echo "$button"
[[ "$button" =~ rows\ ([0-9]+)-([0-9]+)\ of\ 18 ]] || fail "no caption on \"Zeigen\": $button"
((BASH_REMATCH[1] > 0 && BASH_REMATCH[2] < 17)) ||
    fail "the caption of \"Zeigen\" is cut off: rows ${BASH_REMATCH[1]}-${BASH_REMATCH[2]} of the 18 for its text"

# The About window: "Über KLANO Reader", the last item of "Ablage".
xdotool key alt+a
sleep 0.5
xdotool key Up Return
about=$(wait_for_title "Ueber den KLANO Reader" 20) || fail "no About window"
sleep 1
read -r ax ay < <(content_origin "$about" 252)
screenshot "${shot_prefix}_about.png"
expect_contrast "${shot_prefix}_about.png" \
    "$(region text "$ax" "$ay" 16 13 352 200)" \
    "$(region credit "$ax" "$ay" 12 224 141 20)" \
    "$(region link "$ax" "$ay" 152 224 131 20)"

# The link from the keyboard: Tab from OK, then Return. With a program set
# up for web pages, the launcher gets the page the build made beside the
# reader.
guide="$(dirname -- "$reader")/guide/klano-reader.html"
[[ -f "$guide" ]] || fail "no handbook page $guide beside the reader"
xdotool key Tab
sleep 0.3
xdotool key Return
for _ in $(seq 50); do
    [[ -s "$work/opened" ]] && break
    sleep 0.1
done
[[ -s "$work/opened" ]] || fail "the link handed nothing to the launcher"
echo "the launcher got: $(cat "$work/opened")"
grep -qxF "file://$guide" "$work/opened" || fail "the launcher got $(cat "$work/opened"), not file://$guide"
[[ -n "$(xdotool search --onlyvisible --name '^KLANO Reader – Handbuch$' 2>/dev/null)" ]] &&
    fail "the reader showed the handbook itself although a program was set up for it"

# Without one, the reader shows the page in a window of its own, over the
# About window, which stays; Escape closes the page.
touch "$work/no-browser"
: >"$work/opened"
xdotool key Return
page=$(wait_for_title "KLANO Reader – Handbuch" 20) || fail "no handbook window without a program to show it"
sleep 1
screenshot "${shot_prefix}_handbook.png"
[[ -s "$work/opened" ]] && fail "the launcher was called without a program set up: $(cat "$work/opened")"
expect_on_screen "$page"
[[ -n "$(xdotool search --onlyvisible --name '^Ueber den KLANO Reader$' 2>/dev/null)" ]] ||
    fail "the About window went with the handbook's showing"
xdotool key Escape
for _ in $(seq 30); do
    [[ -z "$(xdotool search --onlyvisible --name '^KLANO Reader – Handbuch$' 2>/dev/null)" ]] && break
    sleep 0.1
done
[[ -z "$(xdotool search --onlyvisible --name '^KLANO Reader – Handbuch$' 2>/dev/null)" ]] ||
    fail "Escape left the handbook window open"
reader_alive || fail "the reader ended"
[[ -s "$work/reader.log" ]] && fail "the reader wrote: $(cat "$work/reader.log")"
echo "dark-scheme test passed"
exit 0
