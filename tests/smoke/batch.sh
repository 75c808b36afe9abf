#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long batch of the real reader on a virtual X server with openbox: after
# the question, the batch shows its progress over the windows it opens, and
# Escape stops it; the windows opened so far stay and no more follow.
#   batch.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: batch.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: batch.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-batch}
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

tools=(Xvfb xdotool import xprop xwininfo openbox)
need_tools "${tools[@]}"
[[ "$wm" == openbox ]] || fail "batch.sh needs openbox"

rows=600
make_many_rows "$rows"


start_display
start_reader "$reader"
instr=$(open_instrument "$many_db") || exit 1
sleep 1
question=$(show_every_row "$instr" "$rows") || exit 1
sleep 0.5
screenshot "${shot_prefix}_question.png"
# "Abbrechen" is the default button: Tab leads to "Öffnen".
xdotool key Tab space
progress=
for _ in $(seq 100); do
    progress=$(xdotool search --onlyvisible --name '^KLANO Reader$' 2>/dev/null | head -n1)
    [[ -n "$progress" ]] && break
    sleep 0.1
done
[[ -n "$progress" ]] || fail "no progress while the batch runs"
sleep 1
shot="$outdir/${shot_prefix}_progress.png"
import -window root "$shot" || fail "no screenshot"
echo "screenshot: $shot"
expect_on_screen "$progress"
# The progress stays in front of the windows the batch opens, with the
# keyboard: Escape reaches it.
xdotool key Escape
# The X server shows the windows a little after the program has opened
# them: count once the number has stayed the same for two seconds.
opened=$(settled_count 2 30 many_windows)
screenshot "${shot_prefix}_stopped.png"
echo "$opened of $rows windows opened when stopped"
((opened > 0 && opened < rows)) || fail "Escape did not stop the batch ($opened of $rows windows)"
xdotool search --onlyvisible --name '^KLANO Reader$' >/dev/null && fail "the progress stayed after the stop"
reader_alive || fail "the reader ended"
echo "batch test passed"
exit 0
