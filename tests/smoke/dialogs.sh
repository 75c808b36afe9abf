#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Dialogs of the real reader on a virtual X server with openbox: the folder
# dialog at start lies wholly on the screen (KLANO_SCREEN and QT_SCALE_FACTOR
# set the screen and the scale), and the notice about a CONTENTS file of more
# rows than are listed opens centred on its new instrument window, which the
# window manager is placing meanwhile; the About window opens centred on the
# window it was called from.
#   dialogs.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: dialogs.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: dialogs.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-dialogs}
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

tools=(Xvfb xdotool import xprop xwininfo)
[[ "$wm" == openbox ]] && tools+=(openbox)
need_tools "${tools[@]}"

# An instrument with one row more than the list shows.
db="$work/klano ƒ"
mkdir -p "$db/Riesig"
cp "$examples/klano ƒ/Violine/Violine d4.txt" "$db/Riesig/" || fail "cannot copy a tone file"
line=$(sed -n 3p "$examples/klano ƒ/Violine/CONTENTS")
awk -v l="$line" 'BEGIN { for (i = 0; i < 32768; i++) print l }' >"$db/Riesig/CONTENTS"

# Fails unless window $1 is centred on window $2 (to 4 pixels).
expect_centred_on() {
    local cx cy ox oy
    read -r cx cy < <(frame_centre "$1")
    read -r ox oy < <(frame_centre "$2")
    echo "\"$(xdotool getwindowname "$1")\" centred at $cx,$cy; \"$(xdotool getwindowname "$2")\" at $ox,$oy"
    (((cx - ox) * (cx - ox) <= 16 && (cy - oy) * (cy - oy) <= 16)) ||
        fail "\"$(xdotool getwindowname "$1")\" is not centred on \"$(xdotool getwindowname "$2")\""
}

# The centre of a window's frame.
frame_centre() {
    local x y w h l r t b
    read -r x y w h < <(geometry "$1") || return 1
    read -r l r t b < <(extents "$1")
    echo "$((x - l + (l + w + r) / 2)) $((y - t + (t + h + b) / 2))"
}

start_display
start_reader "$reader"
# The folder dialog, once laid out: wholly on the screen.
dialog=$(wait_for_reader_window 60) || fail "no folder dialog appeared"
sleep 1.5
screenshot "${shot_prefix}_folder_dialog.png"
expect_on_screen "$dialog"

instr=$(open_instrument "$db/Riesig") || exit 1
box=$(wait_for_title "KLANO Reader" 30) || fail "no notice about the long CONTENTS file"
sleep 1.5 # the window manager has placed the instrument window by now
screenshot "${shot_prefix}_notice.png"
expect_on_screen "$box"
expect_centred_on "$box" "$instr"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
sleep 0.5
reader_alive || fail "the reader ended"

# "Über KLANO Reader", the last item of "Ablage": up from the first one.
# The instrument window first goes to the top left corner, where a window
# centred on the screen would not be centred on it (on a screen it leaves
# room on).
xdotool windowmove --sync "$instr" 0 0 2>/dev/null
sleep 0.5
xdotool windowactivate --sync "$instr" 2>/dev/null || xdotool windowfocus "$instr"
sleep 0.3
xdotool key alt+a
sleep 0.5
xdotool key Up Return
about=$(wait_for_title "Ueber den KLANO Reader" 20) || fail "no About window"
sleep 1
screenshot "${shot_prefix}_about.png"
expect_on_screen "$about"
expect_centred_on "$about" "$instr"
xdotool key Escape
sleep 0.3
echo "dialog test passed"
exit 0
