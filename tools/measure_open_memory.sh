#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The resident memory of the real reader before and after it opens a large
# instrument folder: starts it on its own Xvfb display with openbox (the
# harness of the real-window tests), reads VmRSS while the folder dialog is
# up, opens a generated folder of N tones (32767 by default, each with its
# tone file) and reads VmRSS again once the instrument window is shown.
#   tools/measure_open_memory.sh [klano-reader] [tones]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reader=$(realpath "${1:-build/klano-reader}")
tones=${2:-32767}
[[ -x "$reader" ]] || { echo "no reader at $reader"; exit 2; }

shot_prefix=memory
source "$here/../tests/smoke/harness.sh"
need_tools Xvfb xdotool import openbox xprop

# Fields at their columns (1-3, 5-7, 9-11, 13-17, 19-26, 28-35, 46-51, 53-58,
# 60-67); three-character names from 000 to ZZZ, each in its own file name.
folder="$work/klano ƒ/Bench"
mkdir -p "$folder"
awk -v n="$tones" -v dir="$folder" 'BEGIN {
    d = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    for (i = 0; i < n; i++) {
        t = substr(d, int(i / 1296) % 36 + 1, 1) substr(d, int(i / 36) % 36 + 1, 1) substr(d, i % 36 + 1, 1)
        printf "%-3s %3d %3d %5.1f %8.2f %8.2f          %6.3f %6.3f %8.1f\n", t, i % 1000, 1 + i % 99,
            -0.1 * (i % 600), 27.5 + i % 4000, 27.6 + i % 4000, 0.001 * (i % 1000), 1.5,
            0.5 * (i % 10000) > (dir "/CONTENTS")
        print "  -6.02     1.57" > (dir "/" t ".k")
        close(dir "/" t ".k")
    }
}'

rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$reader_pid/status"; }

start_display >/dev/null
start_reader "$reader"
wait_for_reader_window 60 >/dev/null || fail "no folder dialog"
sleep 2
idle=$(rss_mb)
open_instrument "$folder" >/dev/null
sleep 3
opened=$(rss_mb)
screenshot memory_opened.png >/dev/null
echo "tones: $tones"
echo "VmRSS at the folder dialog: $idle MB"
echo "VmRSS with the instrument window open: $opened MB"
awk -v a="$idle" -v b="$opened" 'BEGIN { printf "ratio: %.2f\n", b / a }'
