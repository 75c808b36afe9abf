#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The end of a long batch under openbox: once its last window has opened,
# that window is the one in front with the keyboard, within a second and
# for good (the window manager has no backlog of activation requests to
# work through), the progress has left no picture behind, and Ctrl+Alt+W
# closes the batch's windows at once.
#   batch_end.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: batch_end.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: batch_end.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-batch_end}
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

tools=(Xvfb xdotool import convert xprop xwininfo openbox)
need_tools "${tools[@]}"
[[ "$wm" == openbox ]] || fail "batch_end.sh needs openbox"

rows=${KLANO_BATCH_ROWS:-300}
make_many_rows "$rows"

# The windows openbox manages, oldest first.
client_list() { xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,//g'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'; }

start_display
start_reader "$reader"
instr=$(open_instrument "$many_db") || exit 1
sleep 1
show_every_row "$instr" "$rows" >/dev/null || exit 1
sleep 0.5
# Every change of the active window from here on, with its time.
# (perl stamps them as they come: a shell loop falls seconds behind.)
stamp() { perl -MTime::HiRes=time -ne '$| = 1; printf "%.3f %s", time, $_'; }
xprop -root -spy _NET_ACTIVE_WINDOW 2>/dev/null | stamp >"$work/active.log" &
spy_pid=$!
# And when each window joined the window manager's list, with its length.
# (Counted by perl too: Debian 13's mawk, 1.3.4 20250131, holds back lines
# read from a pipe until more follow, and the last windows' lines were lost
# when the spy ended.)
xprop -root -spy _NET_CLIENT_LIST 2>/dev/null |
    perl -MTime::HiRes=time -ne '$| = 1; printf "%.3f %d\n", time, scalar(() = /0x[0-9a-f]+/gi)' \
        >"$work/clients.log" &
clients_pid=$!
xdotool key Tab space
started=$(perl -MTime::HiRes=time -e 'printf "%.3f", time')
done_at=
for _ in $(seq 1200); do
    if (($(many_windows) >= rows)); then
        done_at=$(perl -MTime::HiRes=time -e 'printf "%.3f", time')
        break
    fi
    reader_alive || fail "the reader ended during the batch"
    sleep 0.25
done
[[ -n "$done_at" ]] || fail "the batch of $rows windows did not complete within 5 minutes"
sleep 3
kill "$spy_pid" "$clients_pid" 2>/dev/null
cp "$work/active.log" "$outdir/${shot_prefix}_active.log"
# The list's last growth: the batch's last window mapped.
done_at=$(awk 'NR > 1 && $2 > n { t = $1 } { n = $2 } END { print t }' "$work/clients.log")
echo "batch of $rows windows: $(echo "$done_at - $started" | bc) s to the last window"
shot="$outdir/${shot_prefix}_end.png"
import -window root "$shot" || fail "no screenshot"
echo "screenshot: $shot"
last=$(client_list | awk '{print $NF}')
active=$(active_window)
changes_after=$(awk -v t="$done_at" '$1 > t' "$work/active.log" | wc -l)
final_change=$(tail -n1 "$work/active.log" | cut -d' ' -f1)
echo "active window changes: $(wc -l <"$work/active.log") during the batch, $changes_after after its last window opened"
echo "last opened $last, active $active, last change $(echo "$final_change - $done_at" | bc) s after the last window"
((active == last)) || fail "the active window ($active) is not the last one opened ($last)"
((changes_after <= 1)) || fail "the active window changed $changes_after times after the batch"
(($(echo "$final_change - $done_at < 1" | bc))) || fail "the last window came to the front only $(echo "$final_change - $done_at" | bc) s after it opened"
xdotool search --onlyvisible --name '^KLANO Reader$' >/dev/null && fail "the progress stayed after the batch"
# Ctrl+Alt+W in the front window closes every window of the batch (Alt
# held while the command runs, as a user holds it).
press_close_all
left=-1
for _ in $(seq 20); do
    sleep 0.25
    left=$(many_windows)
    ((left == 0)) && break
done
screenshot "${shot_prefix}_closed.png"
((left == 0)) || fail "Ctrl+Alt+W right after the batch left $left of $rows windows open"
reader_alive || fail "the reader ended"
echo "batch end test passed"
exit 0
