#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader natively on Wayland, in weston nested in the virtual X
# server (xdotool types into weston's window there, and screenshots show
# it): it starts, opens an instrument, shows a tone and closes it; a long
# batch stops on Escape pressed in whichever window has the keyboard; the
# About window stays above the instrument window when that is clicked.
# weston's scene graph (weston --debug) tells which windows are open, front
# first.
#   wayland.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (a package missing); else failed.

# Debian 12's Qt 6.4 Wayland plugin now and then loses its connection in a
# long batch on a slow build (the sanitizers'): the reader ends with
# libwayland's "wl_proxy_unref: Assertion" or "The Wayland connection
# broke", a fault inside the plugin (the program makes no Wayland calls of
# its own). Such a run, and only such a run, is tried again, at most three
# times in all.
if [[ -z "${KLANO_WAYLAND_TRY:-}" ]]; then
    log=$(mktemp)
    for try in 1 2 3; do
        KLANO_WAYLAND_TRY=$try bash "$0" "$@" 2>&1 | tee "$log"
        status=${PIPESTATUS[0]}
        if ((status == 0 || status == 77)) ||
            ! grep -qE "wl_proxy_unref: Assertion|The Wayland connection broke" "$log"; then
            rm -f "$log"
            exit "$status"
        fi
        echo "run $try: the reader lost its Wayland connection inside Qt's Wayland plugin; trying again"
    done
    rm -f "$log"
    exit 1
fi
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
weston --backend=x11-backend.so --use-pixman --socket="$socket" --idle-time=0 --debug \
    --width="$screen_w" --height="$screen_h" >"$work/weston.log" 2>&1 &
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
    WAYLAND_DISPLAY=$socket timeout 5 weston-debug scene-graph 2>/dev/null | awk '
        /top-level window/ { t = $0; sub(/.*top-level window \x27/, "", t); sub(/\x27 of .*/, "", t); want = 1; next }
        want && /position:/ { p = $2; gsub(/[(),]/, " ", p); split($0, a, /[(),]+/); print t "\t" a[2] "," a[3]; want = 0 }'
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

(cd "$work" && WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland DISPLAY= exec "$reader") >"$work/reader.log" 2>&1 &
reader_pid=$!
wl_wait_title "Verzeichnis suchen" 30 || fail "no folder dialog on Wayland"
sleep 1
found=
for attempt in 1 2 3; do
    xdotool key ctrl+a BackSpace
    xdotool type --delay 40 -- "$work/Viele"
    sleep 0.5
    xdotool key Return
    wl_wait_title "Viele" 15 && found=1 && break
    echo "attempt $attempt: no instrument window yet"
    xdotool key Return # the dialog's own warning
    sleep 1
done
[[ -n "$found" ]] || fail "no instrument window on Wayland"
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
# The compositor puts each new window on top: the progress comes back above
# them. A slow build (the sanitizers') takes longer to get there, so look
# for up to 20 s: a batch of this length is still running then.
progress_front=
for _ in $(seq 40); do
    sleep 0.5
    if wl_windows | head -n3 | cut -f1 | grep -qxF "KLANO Reader"; then
        progress_front=1
        break
    fi
done
screenshot "${shot_prefix}_batch.png"
[[ -n "$progress_front" ]] || fail "the progress stayed below the batch's windows"
# The compositor gave the keyboard to the newest window, which the progress
# blocks.
xdotool key Escape
opened=-1
for _ in $(seq 20); do
    sleep 1
    now=$(wl_count "$many_tone")
    ((now == opened)) && break
    opened=$now
done
screenshot "${shot_prefix}_stopped.png"
echo "$opened of $rows windows open when stopped by Escape"
((opened > 0 && opened < rows)) || fail "Escape did not stop the batch on Wayland ($opened of $rows)"
(($(wl_count "KLANO Reader") == 0)) || fail "the progress stayed after the stop"

# ----------------------------- the About window above its clicked window
xdotool keydown ctrl+alt
sleep 0.2
xdotool key w
sleep 0.2
xdotool keyup ctrl+alt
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
[[ -s "$work/reader.log" ]] && echo "reader output:" && sed 's/^/  /' "$work/reader.log"
echo "Wayland test passed"
exit 0
