#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real reader on a virtual X server (with openbox unless
# KLANO_WM=none), answers its folder dialog by typing the path of a sample
# instrument folder, and waits for the instrument window titled with the
# folder's name.
#   smoke.sh <klano-reader> <examples folder>
# Exit 0: the window appeared; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: smoke.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: smoke.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-smoke}
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

instrument=Violine
folder="$examples/klano ƒ/$instrument"

tools=(Xvfb xdotool import xprop xwininfo)
[[ "$wm" == openbox ]] && tools+=(openbox)
need_tools "${tools[@]}"
if [[ ! -d "$folder" ]]; then
    echo "sample folder missing: $folder"
    exit 1
fi

start_display
start_reader "$reader"
found=$(open_instrument "$folder") || exit 1

echo "instrument window: $found \"$(xdotool getwindowname "$found")\""
sleep 1 # let it paint
screenshot "${shot_prefix}_instrument.png"
expect_on_screen "$found"
reader_alive || fail "the reader ended after opening the instrument window"
# The reader keeps nothing between runs: nothing of its own (the window
# manager's files aside) lands in the temporary home's configuration folders.
written=$(find "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -mindepth 1 -not -path '*/openbox*' 2>/dev/null)
[[ -z "$written" ]] || fail "written to the configuration folders: $written"
echo "smoke test passed"
exit 0
