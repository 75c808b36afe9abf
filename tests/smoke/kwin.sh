#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader natively on Wayland under kwin (kwin_wayland nested in the
# virtual X server, software rendering): during a long batch the progress
# stays among the newest few windows, where the user sees it and reaches it,
# and Escape stops the batch. kwin takes windows as fast as the reader opens
# them, so the batch runs much faster than in weston. kwin's own script
# interface (loaded over D-Bus) tells the windows, front first.
#   kwin.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (a package missing); else failed.
reader=$(realpath -- "${1:?usage: kwin.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: kwin.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=${shot_prefix:-kwin}
KLANO_WM=none
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

need_tools Xvfb xdotool import xprop
missing=()
for tool in kwin_wayland gdbus dbus-daemon python3; do command -v "$tool" >/dev/null || missing+=("$tool"); done
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null || missing+=("qt6-wayland")
if ((${#missing[@]})); then
    echo "skipped: the kwin run needs ${missing[*]} (Debian packages kwin-wayland, qt6-wayland, dbus-daemon, python3; it is opt-in: apt-get install --no-install-recommends kwin-wayland)"
    exit 77
fi
# Debian installs kwin_wayland with a file capability (CAP_SYS_RESOURCE),
# which a process that may gain no privileges (a container, a sandbox)
# cannot execute at all; a copy without it runs alike. kwin finds its own
# platform plugin only under its own name.
kwin=$(command -v kwin_wayland)
if ! "$kwin" --version >/dev/null 2>&1; then
    mkdir -p "$work/kwin"
    cp "$kwin" "$work/kwin/kwin_wayland"
    kwin="$work/kwin/kwin_wayland"
    "$kwin" --version >/dev/null 2>&1 || {
        echo "kwin_wayland does not run here: $("$kwin" --version 2>&1 | tail -n1)"
        exit 1
    }
    echo "kwin_wayland runs as a copy without its file capability"
fi

rows=600
make_many_rows "$rows"
# The path is typed in plain ASCII, through a link.
ln -s "$many_db" "$work/Viele"

start_display
session_bus_pid=
kwin_pid=
trap 'stop_process "$reader_pid"; stop_process "$kwin_pid"; stop_process "$session_bus_pid";
      cp "$work/kwin.log" "$outdir/${shot_prefix}_kwin.log" 2>/dev/null; cleanup' EXIT
dbus-daemon --session --nofork --print-address=3 3>"$work/session-bus.address" >"$work/session-bus.log" 2>&1 &
session_bus_pid=$!
for _ in $(seq 50); do
    [[ -s "$work/session-bus.address" ]] && break
    sleep 0.1
done
[[ -s "$work/session-bus.address" ]] || fail "no session bus: $(cat "$work/session-bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session-bus.address")

socket="klano-kwin-$$"
LIBGL_ALWAYS_SOFTWARE=1 "$kwin" --x11-display "$DISPLAY" --socket "$socket" \
    --width "$screen_w" --height "$screen_h" >"$work/kwin.log" 2>&1 &
kwin_pid=$!
for _ in $(seq 150); do
    [[ -S "$XDG_RUNTIME_DIR/$socket" ]] &&
        gdbus introspect --session --dest org.kde.KWin --object-path /Scripting >/dev/null 2>&1 && break
    kill -0 "$kwin_pid" 2>/dev/null || break
    sleep 0.2
done
[[ -S "$XDG_RUNTIME_DIR/$socket" ]] || fail "kwin did not start: $(tail -n5 "$work/kwin.log")"
echo "$("$kwin" --version 2>/dev/null) nested on $DISPLAY"

# The windows, front first: "title<TAB>active". A script loaded into kwin
# prints them into its log, with a number of the run's own to find them by.
# (kwin 6 lists the windows in their stacking order; kwin 5 numbers them.)
cat >"$work/stack.js" <<'EOF'
var stacked = workspace.stackingOrder;
var windows = stacked !== undefined ? stacked : workspace.clientList();
var active = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
var list = [];
for (var i = 0; i < windows.length; ++i)
    list.push([stacked !== undefined ? i : windows[i].stackingOrder, windows[i].caption,
               windows[i] === active ? 1 : 0]);
list.sort(function (a, b) { return b[0] - a[0]; });
print("KLANO-STACK " + JSON.stringify(list));
EOF
kwin_call() { gdbus call --session --dest org.kde.KWin --object-path /Scripting --method "org.kde.kwin.Scripting.$1" "${@:2}" >/dev/null 2>&1; }
kwin_windows() {
    local before
    before=$(grep -c "KLANO-STACK" "$work/kwin.log")
    kwin_call unloadScript klano-stack
    kwin_call loadScript "$work/stack.js" klano-stack
    kwin_call start
    for _ in $(seq 50); do
        (($(grep -c "KLANO-STACK" "$work/kwin.log") > before)) && break
        sleep 0.05
    done
    grep "KLANO-STACK" "$work/kwin.log" | tail -n1 | python3 -c '
import json, re, sys
line = sys.stdin.read()
if "KLANO-STACK " in line:
    for _, title, active in json.loads(line.split("KLANO-STACK ", 1)[1]):
        # kwin tells windows of the same title apart by a number: "… <2>".
        print(re.sub(r" <[0-9]+>$", "", title) + "\t" + str(active))'
}
kwin_wait_title() {
    for _ in $(seq $(($2 * 4))); do
        kwin_windows | cut -f1 | grep -qxF -- "$1" && return 0
        reader_alive || return 1
        sleep 0.25
    done
    return 1
}
kwin_count() { kwin_windows | cut -f1 | grep -cxF -- "$1"; }

# Keys reach kwin through its window on the virtual X server.
xdotool mousemove $((screen_w / 2)) $((screen_h - 5))
(cd "$work" && WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland DISPLAY= exec "$reader") >"$work/reader.log" 2>&1 &
reader_pid=$!
kwin_wait_title "Verzeichnis suchen" 60 || fail "no folder dialog"
sleep 1
type_folder_nested kwin_wait_title "$work/Viele" "Viele" || fail "no instrument window"
sleep 1

# ------------------------------------------- a long batch, stopped by Escape
xdotool key ctrl+a Return
kwin_wait_title "KLANO Reader" 20 || fail "no question before $rows windows"
sleep 0.5
xdotool key Tab space
# Where the progress stands, a few times a second while the batch runs: the
# newest windows cover it wholly from about the fifth on (they cascade by a
# title bar's height).
ranks=()
for _ in $(seq 40); do
    sleep 0.1
    stack=$(kwin_windows | cut -f1)
    count=$(grep -cxF -- "$many_tone" <<<"$stack")
    ((count >= rows)) && break
    rank=$(grep -nxF "KLANO Reader" <<<"$stack" | head -n1 | cut -d: -f1)
    [[ -n "$rank" ]] && ranks+=("$rank")
    ((${#ranks[@]} >= 8)) && break
done
screenshot "${shot_prefix}_batch.png"
echo "the progress from the top, while the batch ran: ${ranks[*]:-nowhere}"
((${#ranks[@]} >= 3)) || fail "the progress was seen only ${#ranks[@]} times during the batch"
deepest=$(printf '%s\n' "${ranks[@]}" | sort -n | tail -n1)
((deepest <= 6)) || fail "the progress sank $deepest windows deep during the batch"
# kwin gives the keyboard to the newest window, which the progress blocks.
xdotool key Escape
opened=$(settled_count 1 20 kwin_count "$many_tone")
screenshot "${shot_prefix}_stopped.png"
echo "$opened of $rows windows open when stopped by Escape"
((opened > 0 && opened < rows)) || fail "Escape did not stop the batch ($opened of $rows)"
(($(kwin_count "KLANO Reader") == 0)) || fail "the progress stayed after the stop"
reader_alive || fail "the reader ended"
kill -0 "$kwin_pid" 2>/dev/null || fail "kwin ended"
[[ -s "$work/reader.log" ]] && echo "reader output:" && sed 's/^/  /' "$work/reader.log"
echo "kwin test passed"
exit 0
