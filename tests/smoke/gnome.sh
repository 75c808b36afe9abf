#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real reader under GNOME Shell, nested in the virtual X server with
# software rendering: a batch of spectrum windows raises no notification
# ("“…” is ready") in the shell's message tray, opens every window, and
# ends with its last window in front with the keyboard. On X11 through the
# shell's XWayland (KLANO_GNOME_PLATFORM=xcb, the default) or natively on
# Wayland (KLANO_GNOME_PLATFORM=wayland). The shell's own script interface
# (org.gnome.Shell.Eval, open with --unsafe-mode) counts the notifications
# and tells the windows, front first. The shell runs on a session bus and a
# system bus of the run's own, in mount and network namespaces where the
# system allows them, so that its X server's display number stays off the
# host's.
#   gnome.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (a package missing); else failed.
reader=$(realpath -- "${1:?usage: gnome.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: gnome.sh <klano-reader> <examples folder>}" && pwd)
platform=${KLANO_GNOME_PLATFORM:-xcb}

missing=()
for tool in Xvfb xdotool import xprop gnome-shell gdbus dbus-daemon python3; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ $platform == wayland ]]; then
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null || missing+=("qt6-wayland")
else
    command -v Xwayland >/dev/null || missing+=(Xwayland)
fi
if ((${#missing[@]})); then
    echo "skipped: the GNOME Shell run needs ${missing[*]} (Debian packages gnome-shell, xwayland, qt6-wayland, xvfb, xdotool, imagemagick, x11-utils, dbus-daemon, python3; it is opt-in: apt-get install --no-install-recommends gnome-shell)"
    exit 77
fi

source "$(dirname -- "${BASH_SOURCE[0]}")/namespace.sh"
own_x_namespace KLANO_GNOME_INSIDE "the shell's X server" "$@"
# A new network namespace starts with its loopback down.
[[ "$KLANO_GNOME_INSIDE" == 1 ]] && ip link set lo up 2>/dev/null

shot_prefix=${shot_prefix:-gnome_$platform}
KLANO_WM=none
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

rows=64
make_many_rows "$rows"
# The path is typed through a link of lower-case letters, digits and dashes
# alone: GNOME Shell 48 nested took xdotool's Shift for the letters after
# an upper-case one ("/tmp/tmp.g8wKMNG#%?VIELE?"). The instrument window is
# titled with the link's name.
typed="/tmp/klano-gnome-$$-viele"
ln -sfn "$many_db" "$typed"

start_display
host_display=$DISPLAY
screenshot() {
    DISPLAY=$host_display import -window root "$outdir/$1" 2>/dev/null && echo "screenshot: $outdir/$1"
}

# The buses: a system bus (the shell asks it for logins, accounts and the
# network, and gives up without one) with a configuration of the run's own,
# and a session bus.
cat >"$work/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
system_bus_pid=
session_bus_pid=
shell_pid=
trap 'stop_process "$reader_pid"; stop_process "$shell_pid"; stop_process "$session_bus_pid";
      stop_process "$system_bus_pid"; rm -f "$typed"; cleanup' EXIT
dbus-daemon --config-file="$work/system-bus.conf" --nofork --print-address=3 3>"$work/system-bus.address" \
    >"$work/system-bus.log" 2>&1 &
system_bus_pid=$!
dbus-daemon --session --nofork --print-address=3 3>"$work/session-bus.address" >"$work/session-bus.log" 2>&1 &
session_bus_pid=$!
for _ in $(seq 50); do
    [[ -s "$work/system-bus.address" && -s "$work/session-bus.address" ]] && break
    sleep 0.1
done
[[ -s "$work/system-bus.address" && -s "$work/session-bus.address" ]] ||
    fail "no buses: $(cat "$work/system-bus.log" "$work/session-bus.log")"
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/system-bus.address")
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session-bus.address")

# Software rendering, a screen of the size of the virtual one; nothing of
# the user's own desktop settings (the run's HOME is new).
LIBGL_ALWAYS_SOFTWARE=1 MUTTER_DEBUG_DUMMY_MODE_SPECS="${screen_w}x${screen_h}" \
    gnome-shell --nested --wayland --unsafe-mode >"$work/shell.log" 2>&1 &
shell_pid=$!

# Runs JavaScript inside the shell; prints its result as JSON. (gdbus reads
# its argument as GVariant text where it can, so the script writes no
# backslashes.)
shell_eval() {
    local answer
    answer=$(timeout 10 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
    python3 -c '
import ast, sys
# gdbus prints the reply as a tuple (success, JSON) of GVariant text.
ok, _, result = sys.argv[1].strip()[1:-1].partition(", ")
if ok != "true":
    sys.exit("the shell: " + result)
print(ast.literal_eval(result))' "$answer"
}
started=
for _ in $(seq 300); do
    kill -0 "$shell_pid" 2>/dev/null || break
    if [[ $(shell_eval 'Main.layoutManager._startingUp') == false ]]; then
        started=1
        break
    fi
    sleep 0.2
done
[[ -n "$started" ]] || fail "GNOME Shell did not start: $(tail -n 20 "$work/shell.log")"
echo "GNOME Shell $(gnome-shell --version | sed 's/[^0-9.]//g') nested on $DISPLAY"
# It starts in the overview; the windows are wanted on the desktop. And
# every notification source the tray gets from here on is counted, as is
# every window the window manager says demands attention (which the shell
# announces unless it has the keyboard or stays out of the task list).
shell_eval 'Main.overview.hide();
    global._klanoSources = 0; global._klanoAttention = [];
    Main.messageTray.connect("source-added", () => global._klanoSources++);
    for (const signal of ["window-demands-attention", "window-marked-urgent"])
        global.display.connect(signal, (d, w) => global._klanoAttention.push(w.get_title()));
    true' >/dev/null || fail "the shell runs no script (--unsafe-mode)"
for _ in $(seq 50); do
    [[ $(shell_eval 'Main.overview.visible') == false ]] && break
    sleep 0.1
done

# The program's windows, front first: "title<TAB>has the keyboard".
shell_windows() {
    shell_eval 'global.display.sort_windows_by_stacking(global.display.list_all_windows())
        .filter(w => !w.is_override_redirect() && w.get_title() !== null).reverse()
        .map(w => w.get_title() + String.fromCharCode(9) + (w.has_focus() ? 1 : 0))
        .join(String.fromCharCode(10))' |
        python3 -c 'import json, sys; print(json.load(sys.stdin))'
}
shell_count() { shell_windows | cut -f1 | grep -cxF -- "$1"; }
shell_wait_title() {
    for _ in $(seq $(($2 * 4))); do
        shell_windows | cut -f1 | grep -qxF -- "$1" && return 0
        reader_alive || return 1
        sleep 0.25
    done
    return 1
}
focus_title() { shell_windows | awk -F'\t' '$2 == 1 { print $1 }'; }

if [[ $platform == wayland ]]; then
    export WAYLAND_DISPLAY=wayland-0
    [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] || fail "the shell opened no Wayland socket"
    reader_display= # the reader talks Wayland alone
    # Keys reach the shell through its window on the virtual X server.
    xdotool mousemove $((screen_w / 2)) $((screen_h - 5))
else
    # The shell's X server; the reader and xdotool go there.
    xwl=$(shell_eval 'GLib.getenv("DISPLAY")' | python3 -c 'import json, sys; print(json.load(sys.stdin))')
    [[ "$xwl" == :* ]] || fail "the shell names no X server"
    auth=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n1)
    [[ -n "$auth" ]] || fail "the shell's X server has no authority file"
    export XAUTHORITY=$auth DISPLAY=$xwl
    reader_display=$xwl
    unset WAYLAND_DISPLAY
    echo "its X server: $xwl"
fi
(cd "$work" && DISPLAY=$reader_display QT_QPA_PLATFORM=$platform exec "$reader") >"$work/reader.log" 2>&1 &
reader_pid=$!

shell_wait_title "Verzeichnis suchen" 60 || fail "no folder dialog"
sleep 1
type_folder_nested shell_wait_title "$typed" "${typed##*/}" || fail "no instrument window"
sleep 1
screenshot "${shot_prefix}_instrument.png"
[[ $(focus_title) == "${typed##*/}" ]] || fail "the instrument window has not got the keyboard (\"$(focus_title)\" has)"
sources_before=$(shell_eval 'Main.messageTray.getSources().length')

# ----------------------------------------------------------- the batch
# Every row, "Zeigen" by Return.
xdotool key ctrl+a
sleep 0.3
xdotool key Return
opened=-1
for _ in $(seq 240); do
    sleep 0.5
    opened=$(shell_count "$many_tone")
    ((opened >= rows)) && ! shell_windows | cut -f1 | grep -qxF "KLANO Reader" && break
    reader_alive || fail "the reader ended during the batch"
done
((opened == rows)) || fail "$opened of $rows windows opened"
sleep 2
screenshot "${shot_prefix}_batch.png"
sources=$(shell_eval 'global._klanoSources')
attention=$(shell_eval 'global._klanoAttention.length')
attention_titles=$(shell_eval 'global._klanoAttention.join(", ")')
tray=$(shell_eval 'Main.messageTray.getSources().length')
front=$(shell_windows | head -n1)
echo "batch of $rows windows: $sources notification sources added, $attention windows demanded attention, $((tray - sources_before)) more in the tray"
((attention == 0)) || echo "demanding attention: $attention_titles"
echo "front window: \"${front%$'\t'*}\", keyboard: \"$(focus_title)\""
# A source of the shell's own that was there before the hook may expire
# meanwhile (seen once under load: one fewer in the tray, none added).
((sources == 0 && tray <= sources_before)) || fail "the batch raised $sources notifications"
[[ "$front" == "$many_tone"$'\t'1 ]] || fail "the batch's last window is not in front with the keyboard"

# ------------------------------------- the keyboard works in that window
press_close_all
left=-1
for _ in $(seq 20); do
    sleep 0.5
    left=$(shell_count "$many_tone")
    ((left == 0)) && break
done
((left == 0)) || fail "Ctrl+Alt+W after the batch left $left of $rows windows open"
reader_alive || fail "the reader ended"
[[ -s "$work/reader.log" ]] && echo "reader output:" && sed 's/^/  /' "$work/reader.log"
echo "GNOME Shell test passed"
exit 0
