#!/bin/bash
# Dialogs of the real reader on a virtual X server with openbox: the folder
# dialog at start lies wholly on the screen (KLANO_SCREEN and QT_SCALE_FACTOR
# set the screen and the scale), and the notice about a CONTENTS file of more
# rows than are listed opens centred on its new instrument window, which the
# window manager is placing meanwhile.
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
cp "$examples/klano ƒ/Violine/Violine a3.txt" "$db/Riesig/" || fail "cannot copy a tone file"
line=$(sed -n 3p "$examples/klano ƒ/Violine/CONTENTS")
awk -v l="$line" 'BEGIN { for (i = 0; i < 32768; i++) print l }' >"$db/Riesig/CONTENTS"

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
read -r icx icy < <(frame_centre "$instr")
read -r bcx bcy < <(frame_centre "$box")
echo "instrument window centred at $icx,$icy; notice at $bcx,$bcy"
dx=$((bcx - icx))
dy=$((bcy - icy))
((dx * dx <= 16 && dy * dy <= 16)) || fail "the notice is not centred on its instrument window"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
sleep 0.5
reader_alive || fail "the reader ended"
echo "dialog test passed"
exit 0
