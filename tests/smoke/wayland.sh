#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader natively on Wayland, in weston nested in the virtual X
# server (xdotool types into weston's window there, and screenshots show
# it): it starts, opens an instrument, shows a tone and closes it; a long
# batch stops on Escape pressed in whichever window has the keyboard; the
# About window stays above the instrument window when that is clicked; and
# the reader's protocol log shows that no window went before the compositor
# had answered its last picture. weston's scene graph (weston --debug) tells
# which windows are open, front first.
#   wayland.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (a package missing); else failed.

reader=$(realpath -- "${1:?usage: wayland.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: wayland.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-wayland}
KLANO_WM=none
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

need_tools Xvfb xdotool import xprop xwininfo
missing=()
for tool in weston weston-debug; do command -v "$tool" >/dev/null || missing+=("$tool"); done
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null || missing+=("qt6-wayland")
if ((${#missing[@]})); then
    echo "skipped: the Wayland run needs ${missing[*]} (Debian packages weston, qt6-wayland)"
    exit 77
fi

rows=600
make_many_rows "$rows"
# weston's own keyboard map drops what xdotool maps for a moment ("ƒ"):
# the path typed is plain ASCII, through a link.
ln -s "$many_db" "$work/Viele"

start_display
weston_pid=
socket="klano-wayland-$$"
# weston writes its scene graph straight into the pipe of the weston-debug
# that asked for it, and dies of SIGPIPE when that pipe's reader is gone
# before the graph is written whole (past 64 KiB: a few hundred windows),
# taking the reader's connection with it ("The Wayland connection broke").
# weston keeps the ignored signal across exec, and the graph is always read
# whole below.
(trap '' PIPE && exec weston --backend=x11-backend.so --use-pixman --socket="$socket" \
    --idle-time=0 --debug --width="$screen_w" --height="$screen_h") >"$work/weston.log" 2>&1 &
weston_pid=$!
stop_weston() { stop_process "$weston_pid"; }
trap 'stop_process "$reader_pid"; stop_weston; cleanup' EXIT
for _ in $(seq 100); do
    [[ -S "$XDG_RUNTIME_DIR/$socket" ]] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -S "$XDG_RUNTIME_DIR/$socket" ]] || fail "weston did not start: $(tail -n5 "$work/weston.log")"
echo "weston on $socket"
sleep 2 # its panel and background

# The program's windows, front first: "title<TAB>x,y".
wl_windows() {
    local graph
    graph=$(WAYLAND_DISPLAY=$socket timeout 5 weston-debug scene-graph 2>/dev/null)
    awk '
        /top-level window/ { t = $0; sub(/.*top-level window \x27/, "", t); sub(/\x27 of .*/, "", t); want = 1; next }
        want && /position:/ { p = $2; gsub(/[(),]/, " ", p); split($0, a, /[(),]+/); print t "\t" a[2] "," a[3]; want = 0 }' <<<"$graph"
}
# Waits up to $2 seconds for a window titled $1.
wl_wait_title() {
    for _ in $(seq $(($2 * 4))); do
        wl_windows | cut -f1 | grep -qxF -- "$1" && return 0
        reader_alive || return 1
        sleep 0.25
    done
    return 1
}
wl_count() { wl_windows | cut -f1 | grep -cxF -- "$1"; }
# Moves weston's pointer to a point: through a corner first, where it meets
# the X pointer again.
wl_click() {
    xdotool mousemove 0 0
    sleep 0.2
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep 0.5
}

# The reader's protocol log (WAYLAND_DEBUG) goes to a file of its own, its
# other output to reader.log.
: >"$work/reader.log"
(cd "$work" && WAYLAND_DEBUG=client WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland DISPLAY= \
    exec "$reader") > >(awk -v protocol="$work/protocol.log" -v rest="$work/reader.log" '
        /^\[ *[0-9]+\.[0-9]+\] / { print > protocol; fflush(protocol); next }
        { print > rest; fflush(rest) }') 2>&1 &
reader_pid=$!

# Counts the windows whose surface went while the compositor had not yet
# answered their last picture: "<surfaces gone> <of them unanswered>". Qt's
# Wayland plugin before 6.8 frees such an answer's handle twice when it comes
# just then, and the reader dies ("wl_proxy_unref: Assertion"). libwayland
# names an object "wl_surface@12" up to 1.22 and "wl_surface#12" from 1.23
# on, and from then on puts the event queue's name before it.
unanswered_at_destroy() {
    awk '
        /-> wl_surface[@#][0-9]+\.frame\(new id wl_callback[@#][0-9]+\)/ {
            split($0, a, /wl_surface[@#]|\.frame|wl_callback[@#]|\)/); owner[a[4]] = a[2]; open[a[2]]++; next }
        / wl_callback[@#][0-9]+\.done\(/ && !/->/ {
            split($0, a, /wl_callback[@#]|\.done/); c = a[2]
            if (c in owner) { open[owner[c]]--; delete owner[c] }
            next }
        /-> wl_surface[@#][0-9]+\.destroy\(\)/ {
            split($0, a, /wl_surface[@#]|\.destroy/); s = a[2]; gone++
            if (open[s] > 0) late++
            for (c in owner) if (owner[c] == s) delete owner[c]
            open[s] = 0 }
        END { print gone + 0, late + 0 }' "$work/protocol.log"
}
# Whether the reader's Qt has the double free above (before 6.8): only then
# does it wait for the last answer (src/platform/windowsystem/LastFrame.h).
qt_frees_late_answer_twice() {
    local version
    version=$(qtpaths6 --qt-version 2>/dev/null) || return 0
    [[ "$(printf '%s\n6.8.0\n' "$version" | sort -V | head -n1)" != 6.8.0 ]]
}
wl_wait_title "Verzeichnis suchen" 30 || fail "no folder dialog on Wayland"
sleep 1
type_folder_nested wl_wait_title "$work/Viele" "Viele" || fail "no instrument window on Wayland"
sleep 1
screenshot "${shot_prefix}_instrument.png"

# ------------------------------------------------ show one tone, close it
xdotool key Home Return
wl_wait_title "$many_tone" 20 || fail "\"Zeigen\" opened no spectrum window"
sleep 1
screenshot "${shot_prefix}_spectrum.png"
xdotool key ctrl+w
sleep 1
(($(wl_count "$many_tone") == 0)) || fail "Ctrl+W left the spectrum window open"
echo "opened and closed one spectrum window"

# ------------------------------------------- a long batch, stopped by Escape
# The instrument window has the keyboard again.
xdotool key ctrl+a Return
wl_wait_title "KLANO Reader" 20 || fail "no question before $rows windows"
sleep 0.5
xdotool key Tab space
# The compositor puts each new window on top, and the progress comes back
# above them four times a second: it stays among the newest windows (on top,
# or under those opened since it came back: a few dozen in a fast batch)
# instead of sinking with the batch. A slow build (the sanitizers') takes
# longer to get there, so look for up to 30 s: a batch of this length is
# still running then.
progress_front=
for _ in $(seq 60); do
    sleep 0.5
    stack=$(wl_windows | cut -f1)
    rank=$(grep -nxF "KLANO Reader" <<<"$stack" | head -n1 | cut -d: -f1)
    count=$(grep -cxF -- "$many_tone" <<<"$stack")
    if [[ -n "$rank" ]] && ((rank <= 3 || (count >= 40 && rank <= count / 2))); then
        echo "the progress is window $rank from the top, of $count spectrum windows"
        progress_front=1
        break
    fi
done
screenshot "${shot_prefix}_batch.png"
[[ -n "$progress_front" ]] || fail "the progress stayed below the batch's windows"
# The compositor gave the keyboard to the newest window, which the progress
# blocks.
xdotool key Escape
opened=$(settled_count 1 20 wl_count "$many_tone")
screenshot "${shot_prefix}_stopped.png"
echo "$opened of $rows windows open when stopped by Escape"
((opened > 0 && opened < rows)) || fail "Escape did not stop the batch on Wayland ($opened of $rows)"
(($(wl_count "KLANO Reader") == 0)) || fail "the progress stayed after the stop"

# ----------------------------- the About window above its clicked window
press_close_all
sleep 2
(($(wl_count "$many_tone") == 0)) || fail "Ctrl+Alt+W left spectrum windows open"
# The compositor hands the keyboard back to the instrument window once the
# closed windows are gone; a slow build (the sanitizers') may not be there
# yet when the menu key comes, and the list then takes the keys instead.
about=
for attempt in 1 2 3; do
    xdotool key alt+a
    sleep 0.5
    xdotool key Up Return
    wl_wait_title "Ueber den KLANO Reader" 10 && about=1 && break
    echo "attempt $attempt: no About window yet"
    xdotool key Escape # the menu, or the question the list's Return asked
    sleep 1
done
[[ -n "$about" ]] || fail "no About window on Wayland"
sleep 1
# A point of the instrument window that the About window leaves free: its
# list's top left corner.
read -r ix iy < <(wl_windows | awk -F'\t' '$1 == "Viele" { split($2, p, ","); print p[1], p[2] }')
wl_click $((ix + 40)) $((iy + 80))
sleep 1
screenshot "${shot_prefix}_about.png"
order=$(wl_windows | cut -f1 | grep -nxE 'Viele|Ueber den KLANO Reader')
echo "front first: $(tr '\n' ' ' <<<"$order")"
about_at=$(grep 'Ueber' <<<"$order" | cut -d: -f1)
instr_at=$(grep 'Viele' <<<"$order" | cut -d: -f1)
[[ -n "$about_at" && -n "$instr_at" ]] || fail "About or instrument window missing"
((about_at < instr_at)) || fail "a click on the instrument window buried the About window"
reader_alive || fail "the reader ended"
kill -0 "$weston_pid" 2>/dev/null || fail "weston ended"
read -r gone late < <(unanswered_at_destroy)
echo "$gone window surfaces went, $late of them with their last picture unanswered"
((gone > 0)) || fail "no protocol log of the reader"
if qt_frees_late_answer_twice; then
    ((late == 0)) || fail "$late window surfaces went before the compositor answered their last picture"
else
    # Nothing waits there, and the reader has lived through every window
    # that went with its answer outstanding.
    echo "Qt $(qtpaths6 --qt-version) frees a late answer once: the reader lived through $late of them"
fi
[[ -s "$work/reader.log" ]] && echo "reader output:" && sed 's/^/  /' "$work/reader.log"
echo "Wayland test passed"
exit 0
