#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader read over AT-SPI, as a screen reader reads it: on a virtual
# X server with openbox and a session bus of its own, with the reader's
# accessibility switched on, atspi_read.py reads the instrument window of the
# sample violin and a spectrum window opened from it by the keyboard.
#   atspi.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: atspi.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: atspi.sh <klano-reader> <examples folder>}" && pwd)
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)

# A session bus of its own, so the accessibility bus belongs to this run.
if [[ -z "${KLANO_ATSPI_SESSION:-}" ]]; then
    if ! command -v dbus-run-session >/dev/null; then
        echo "the AT-SPI run needs dbus-run-session (Debian package dbus-daemon)"
        [[ "${CI:-}" == true ]] && exit 1
        echo "skipped"
        exit 77
    fi
    export KLANO_ATSPI_SESSION=1
    exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

shot_prefix=atspi
source "$here/harness.sh"
need_tools Xvfb xdotool import xprop xwininfo openbox
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "the AT-SPI run needs python3-pyatspi and at-spi2-core"
    [[ "${CI:-}" == true ]] && exit 1
    echo "skipped"
    exit 77
fi

db="$work/klano ƒ"
mkdir -p "$db"
cp -r "$examples/klano ƒ/Violine" "$db/Violine" || fail "cannot copy the sample violin"

start_display
# As on a desktop where a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_reader "$reader"
instr=$(open_instrument "$db/Violine") || exit 1
sleep 1
xdotool windowactivate --sync "$instr" 2>/dev/null

/usr/bin/python3 "$here/atspi_read.py" "$reader_pid" Violine "$db/Violine/CONTENTS" 2>&1 | tee "$work/read.log"
status=${PIPESTATUS[0]}
screenshot "${shot_prefix}_spectrum.png"
((status == 0)) || fail "the screen reader's reading (above)"
echo "passed"
