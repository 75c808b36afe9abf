#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader on X11 through XWayland, in weston nested in the virtual X
# server: two batches of 400 windows, one after the other, open all their
# windows, and XWayland and the reader live through both. (A burst of new
# windows made XWayland give up on its connection to the compositor, "can't
# send file descriptor", taking every X program with it.) weston and its X
# server run in their own mount and network namespaces where the system
# allows them, so that its X server's display number and sockets stay off
# the host's.
#   xwayland.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (a package missing); else failed.
reader=$(realpath -- "${1:?usage: xwayland.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: xwayland.sh <klano-reader> <examples folder>}" && pwd)

missing=()
for tool in Xvfb xdotool import xprop xwininfo weston Xwayland; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
compgen -G "/usr/lib/*/libweston-*/xwayland.so" >/dev/null ||
    compgen -G "/usr/lib/libweston-*/xwayland.so" >/dev/null || missing+=("weston's xwayland module")
if ((${#missing[@]})); then
    echo "skipped: the XWayland run needs ${missing[*]} (Debian packages xvfb, xdotool, imagemagick, x11-utils, weston, xwayland)"
    exit 77
fi

source "$(dirname -- "${BASH_SOURCE[0]}")/namespace.sh"
own_x_namespace KLANO_XWL_INSIDE "weston's X server" "$@"

shot_prefix=${shot_prefix:-xwayland}
KLANO_WM=none
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

rows=400
make_many_rows "$rows"
# The path typed is plain ASCII, through a link: xdotool maps a key for a
# moment for "ƒ", which a loaded XWayland now and then drops.
ln -s "$many_db" "$work/Viele"

start_display
host_display=$DISPLAY
# Screenshots show weston's window on the virtual X server: XWayland's root
# window holds no picture.
screenshot() {
    DISPLAY=$host_display import -window root "$outdir/$1" 2>/dev/null && echo "screenshot: $outdir/$1"
}

weston_pid=
trap 'stop_process "$reader_pid"; stop_process "$weston_pid"; cleanup' EXIT
weston --backend=x11-backend.so --use-pixman --socket="klano-xwayland-$$" --idle-time=0 --xwayland \
    --width="$screen_w" --height="$screen_h" --log="$work/weston.log" >"$work/weston.err" 2>&1 &
weston_pid=$!
xwl=
for _ in $(seq 100); do
    xwl=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" 2>/dev/null | head -n1)
    [[ -n "$xwl" ]] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -n "$xwl" ]] || fail "weston started no X server: $(tail -n5 "$work/weston.log")"
# weston starts XWayland when the first X program connects.
export DISPLAY=$xwl
for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done
xprop -root >/dev/null 2>&1 || fail "XWayland on $xwl takes no clients: $(tail -n5 "$work/weston.log")"
xwayland_pid=$(pgrep -P "$weston_pid" -x Xwayland | head -n1)
echo "XWayland on $xwl (process $xwayland_pid), weston on $host_display"
xwayland_alive() { [[ -n "$xwayland_pid" ]] && kill -0 "$xwayland_pid" 2>/dev/null; }
why_gone() {
    # XWayland's own messages reach weston's output.
    grep -h -E 'Fatal|could not be marshaled|xserver exited' "$work/weston.log" "$work/weston.err" 2>/dev/null | tail -n3
    [[ -f "$work/reader.log" ]] && tail -n3 "$work/reader.log"
}

# How many windows titled $1 (a pattern) are visible. xdotool's search ends
# with nothing found when a window goes away under it (X errors), as the
# batch's windows do when they close: such a search is repeated.
count_titled() { # pattern
    local found
    for _ in $(seq 20); do
        found=$(xdotool search --onlyvisible --name "$1" 2>"$work/search.err")
        if ! grep -q 'X Error' "$work/search.err"; then
            grep -c . <<<"$found"
            return 0
        fi
        sleep 0.1
    done
    echo -1
}
tone_windows() { count_titled "^${many_tone//./\\.}\$"; }

# Gives window $1 the keyboard through XWayland and waits until it keeps it
# for a second: weston sets the X server's focus itself as it activates
# windows, on a loaded machine well after the keys that called for it.
focus_on() { # window
    local stable=0
    for _ in $(seq 40); do
        if [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; then
            ((++stable >= 4)) && return 0
        else
            stable=0
            xdotool windowfocus "$1" 2>/dev/null
        fi
        sleep 0.25
    done
    fail "window $1 did not keep the keyboard"
}

start_reader "$reader"
dialog=$(wait_for_reader_window 60) || fail "no folder dialog on XWayland"
focus_on "$dialog"
instr=$(open_instrument "$work/Viele") || exit 1
sleep 1

# Runs a batch over every row and waits for all its windows; prints how long
# that took.
batch() { # number
    local started now seconds count=0
    # The keyboard to the instrument window: XTEST's clicks reach X
    # programs only, and weston does not see them.
    focus_on "$instr"
    show_every_row "$instr" "$rows" >/dev/null || exit 1
    sleep 0.5
    xdotool key Tab space
    started=$(date +%s.%N)
    # A slow build (the sanitizers') takes some minutes for 400 windows.
    for _ in $(seq 1200); do
        sleep 0.25
        xwayland_alive || fail "XWayland ended in batch $1 at $count windows: $(why_gone)"
        reader_alive || fail "the reader ended in batch $1 at $count windows: $(why_gone)"
        count=$(tone_windows)
        ((count >= rows)) && break
    done
    now=$(date +%s.%N)
    screenshot "${shot_prefix}_batch$1.png"
    ((count >= rows)) || fail "batch $1 opened $count of $rows windows in 5 minutes"
    seconds=$(echo "$now - $started" | bc)
    echo "batch $1: $count windows in $seconds s"
    # Its progress goes once the last window is up.
    for _ in $(seq 120); do
        xdotool search --onlyvisible --name '^KLANO Reader$' >/dev/null 2>&1 || return 0
        sleep 0.25
    done
    fail "the progress of batch $1 stayed after its last window"
}

batch 1
# Ctrl+Alt+W in one of the batch's windows closes them all. The keyboard
# goes to one of them first: where weston puts it when the progress goes is
# its own choice, and on a loaded machine it was the instrument window,
# which the keys then closed.
focus_on "$(xdotool search --onlyvisible --name "^${many_tone//./\\.}\$" | tail -n1)"
press_close_all
left=$rows
for _ in $(seq 120); do
    sleep 0.5
    xwayland_alive || fail "XWayland ended closing the windows: $(why_gone)"
    left=$(tone_windows)
    ((left == 0)) && break
done
((left == 0)) || fail "Ctrl+Alt+W left $left of $rows windows open"
(($(count_titled '^Viele$') == 1)) || fail "Ctrl+Alt+W closed the instrument window too"
echo "closed the first batch's windows"
sleep 1
batch 2
sleep 2
xwayland_alive || fail "XWayland ended after the second batch: $(why_gone)"
reader_alive || fail "the reader ended after the second batch"
echo "XWayland test passed"
exit 0
