#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the screenshots of the README and the handbook in docs/ from the
# sample database: starts the reader on a virtual X server with openbox,
# opens examples/klano ƒ/Violine through the folder dialog, shows the tone g#4
# with its phases and presses the mouse on its strongest harmonic for the
# value readout; then switches that window to +20 dB and broad lines and opens
# its menu "Bearbeiten".
#   tools/make_screenshots.sh [klano-reader]
# Without an argument it builds build/klano-reader first. Writes
# docs/instrument-window.png, docs/spectrum-window.png and
# docs/spectrum-menu.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
top=$PWD
source tools/deps.sh
klano_ensure_packages "${KLANO_DOC_PACKAGES[@]}"

if [[ $# -ge 1 ]]; then
    reader=$(realpath -- "$1")
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    ninja -C build klano-reader
    reader=$top/build/klano-reader
fi
database="$top/examples/klano ƒ"
instrument=Violine
row=5 # g#4, the 5th line of its CONTENTS
tone="Violine g#4.txt"
mkdir -p docs

work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids=($!)
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || {
    cat "$work/xvfb.log"
    exit 1
}
export DISPLAY=":$(head -n1 "$work/display")"
# German numbers in the readout: the locale must exist.
klano_ensure_locale de_DE.UTF-8
export QT_QPA_PLATFORM=xcb LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
unset WAYLAND_DISPLAY
# A fresh home: nothing the dialog or the toolkit remembers leaks in or out.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids=($! "${pids[@]}")
sleep 1

# Started inside the database, the folder dialog opens there and takes the
# instrument's name as typed.
(cd "$database" && exec "$reader") >"$work/reader.log" 2>&1 &
reader_pid=$!
pids=($reader_pid "${pids[@]}")

die() {
    echo "make_screenshots: $*" >&2
    sed 's/^/  reader: /' "$work/reader.log" >&2
    exit 1
}

# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_for_window() {
    local w
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$reader_pid" 2>/dev/null || return 1
        w=$(xdotool search --all --onlyvisible --pid "$reader_pid" --name "$1" 2>/dev/null | head -n1)
        if [[ -n "$w" ]]; then
            echo "$w"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

dialog=$(wait_for_window '.' 60) || die "no folder dialog"
sleep 1
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool type --delay 30 "$instrument"
sleep 0.3
xdotool key Return
window=$(wait_for_window "^$instrument\$" 20) || die "no instrument window"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1

# The list has the keyboard focus and no row yet: Home selects the first
# tone, Down goes on to the row; then "Phasen anzeigen" is switched on
# through the menu command.
xdotool key Home
for _ in $(seq $((row - 1))); do
    xdotool key Down
done
xdotool key ctrl+p
sleep 1
import -frame -window "$window" docs/instrument-window.png

xdotool key Return
spectrum=$(wait_for_window "^$tone\$" 20) || die "no spectrum window \"$tone\""
xdotool windowactivate --sync "$spectrum" 2>/dev/null || true
sleep 1

# The top pixel of the tallest level line (blue) in the window's picture; a
# press just below it hits that harmonic. (awk reads to the end: head would
# close the pipe early and, under pipefail, end the script.)
import -window "$spectrum" "$work/spectrum.png"
top_blue=$(convert "$work/spectrum.png" txt:- | grep -i '#007EFF' |
    sed -E 's/^([0-9]+),([0-9]+):.*/\2 \1/' | sort -n -k1,1 -k2,2 | awk 'NR == 1')
[[ -n "$top_blue" ]] || die "no level line found in the spectrum window"
read -r y x <<<"$top_blue"
xdotool mousemove --window "$spectrum" "$x" $((y + 20))
sleep 0.3
xdotool mousedown 1
sleep 0.5
xdotool mouseup 1
xdotool mousemove --window "$spectrum" 5 5
sleep 0.5
import -frame -window "$spectrum" docs/spectrum-window.png

# +20 dB and broad lines, and the menu that switches them, open over the
# window: the picture is taken from the screen, menu included.
xdotool key ctrl+KP_Add
sleep 0.3
xdotool key ctrl+f
sleep 0.5
xdotool key alt+b
sleep 1
import -screen -frame -window "$spectrum" docs/spectrum-menu.png
xdotool key Escape

echo "wrote docs/instrument-window.png, docs/spectrum-window.png and docs/spectrum-menu.png"
