#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the real-window tests: a virtual X server, optionally with the
# openbox window manager on it, the real reader started on that display, and
# the folder dialog answered by typing. Source it, then call start_display,
# start_reader and open_instrument.
#   KLANO_WM=openbox (the default) or KLANO_WM=none for a bare X server.
#   KLANO_SCREEN=WIDTHxHEIGHT: the virtual screen, 1280x1024 by default.
# Exit codes: 0 passed, 77 skipped (tools missing outside CI), else failed.
set -uo pipefail
export LC_ALL=C.UTF-8

wm=${KLANO_WM:-openbox}
screen=${KLANO_SCREEN:-1280x1024}
screen_w=${screen%x*}
screen_h=${screen#*x}
outdir=$PWD
work=$(mktemp -d)
xvfb_pid=
wm_pid=
reader_pid=
shot_prefix=${shot_prefix:-smoke}

# Ends a background process: asked politely first, killed when it has not
# gone within five seconds, so that no test can hang in its clean-up.
stop_process() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    local state=
    for _ in $(seq 50); do
        # A child that has ended stays a zombie until it is waited for.
        read -r _ _ state _ 2>/dev/null <"/proc/$pid/stat" || break
        [[ $state == Z ]] && break
        sleep 0.1
    done
    if [[ -r /proc/$pid/stat && $state != Z ]]; then
        echo "clean-up: $(cat "/proc/$pid/comm" 2>/dev/null) ($pid) did not end on TERM; killed"
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}

cleanup() {
    stop_process "$reader_pid"
    stop_process "$wm_pid"
    stop_process "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

# Skips (77) or, in CI, fails when a tool is missing.
need_tools() {
    local missing=() tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "real-window test needs: ${missing[*]} (Debian packages xvfb, xdotool, imagemagick, openbox)"
        if [[ "${CI:-}" == true ]]; then
            exit 1
        fi
        echo "skipped"
        exit 77
    fi
}

reader_alive() { [[ -n "$reader_pid" ]] && kill -0 "$reader_pid" 2>/dev/null; }

show_state() {
    echo "window manager: $wm"
    echo "windows on ${DISPLAY:-?}:"
    local w
    for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        echo "  $w: \"$(xdotool getwindowname "$w" 2>/dev/null)\" $(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')"
    done
    echo "reader output:"
    [[ -f "$work/reader.log" ]] && sed 's/^/  /' "$work/reader.log"
    if [[ -f "$work/wm.log" && -s "$work/wm.log" ]]; then
        echo "window manager output:"
        sed 's/^/  /' "$work/wm.log"
    fi
}

screenshot() {
    import -window root "$outdir/$1" 2>/dev/null && echo "screenshot: $outdir/$1"
}

# On stderr, so that it also reaches the log from inside $(...).
fail() {
    {
        echo "FAILED: $*"
        screenshot "${shot_prefix}_failure.png"
        show_state
    } >&2
    exit 1
}

# Xvfb picks a free display number itself and writes it to the file; the
# window manager, when asked for, runs on it with its configuration and
# caches in the work folder.
start_display() {
    # Its output goes to a file: a server that held the test's output open
    # would keep CTest waiting. Without -noreset the server starts afresh
    # whenever its last client leaves, as the probe below does, and refuses
    # the window manager or the reader that comes in meanwhile.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$work/display" ]]; then
        echo "Xvfb did not start:"
        cat "$work/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    # Clients are let in a moment after the server names its display; a
    # window manager started before that gives up at once.
    for _ in $(seq 100); do
        xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    xprop -root >/dev/null 2>&1 || {
        echo "Xvfb on $DISPLAY takes no clients:"
        cat "$work/xvfb.log"
        exit 1
    }
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    export XDG_DATA_HOME="$work/home/.local/share"
    mkdir -p "$HOME"
    echo "virtual display $DISPLAY"
    case "$wm" in
    openbox)
        openbox --sm-disable >"$work/wm.log" 2>&1 &
        wm_pid=$!
        # openbox owns the window manager selection once it runs.
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start"
        echo "window manager: openbox"
        ;;
    none) echo "window manager: none (bare X server)" ;;
    *) fail "unknown window manager: $wm" ;;
    esac
}

start_reader() {
    (cd "$work" && exec "$1") >"$work/reader.log" 2>&1 &
    reader_pid=$!
}

# Waits up to $1 seconds for a visible window of the reader; prints its id.
wait_for_reader_window() {
    local steps=$(($1 * 10)) w
    for _ in $(seq "$steps"); do
        reader_alive || return 1
        w=$(xdotool search --onlyvisible --pid "$reader_pid" 2>/dev/null | head -n1)
        if [[ -n "$w" ]]; then
            echo "$w"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds for a visible window titled exactly $1; prints its id.
wait_for_title() {
    local steps=$(($2 * 10)) w
    for _ in $(seq "$steps"); do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        if [[ -n "$w" ]]; then
            echo "$w"
            return 0
        fi
        reader_alive || return 1
        sleep 0.1
    done
    return 1
}

# Types text into the focused window. Characters outside ASCII make xdotool
# remap a key for a moment, and a fast typist loses them now and then, so they
# go one by one with pauses around them.
type_text() {
    local text=$1 run= c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ $c == [[:ascii:]] ]]; then
            run+=$c
            continue
        fi
        [[ -n "$run" ]] && xdotool type --delay 20 -- "$run"
        run=
        sleep 0.3
        xdotool type --delay 150 -- "$c"
        sleep 0.3
    done
    [[ -n "$run" ]] && xdotool type --delay 20 -- "$run"
    return 0
}

# Left, top, width, height of a window's client area on the screen.
# (xwininfo, since xdotool's position of a framed window is off by its
# title bar.)
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { if (w == "") exit 1; print x, y, w, h }'
}

# Left, right, top, bottom border of the window manager's frame; zeros
# without a window manager.
extents() {
    local e
    e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [[ -n "$e" ]] || e=0,0,0,0
    tr ',' ' ' <<<"$e"
}

# Left and top of a window's frame.
frame_origin() {
    local x y w h l r t b
    read -r x y w h < <(geometry "$1")
    read -r l r t b < <(extents "$1")
    echo "$((x - l)) $((y - t))"
}

# Fails unless the window's frame lies wholly on the screen.
expect_on_screen() {
    local x y w h l r t b fx fy title
    read -r x y w h < <(geometry "$1") || fail "no geometry for window $1"
    read -r l r t b < <(extents "$1")
    fx=$((x - l))
    fy=$((y - t))
    title=$(xdotool getwindowname "$1")
    echo "\"$title\": frame at $fx,$fy, $((l + w + r))x$((t + h + b)) on ${screen_w}x$screen_h"
    ((fx >= 0 && fy >= 0 && fx + l + w + r <= screen_w && fy + t + h + b <= screen_h)) ||
        fail "\"$title\" is not wholly on the screen"
}

# Answers the folder dialog that the reader shows at start with folder $1 and
# waits for the instrument window, titled with the folder's name; prints its
# id.
open_instrument() {
    local folder=$1 name dialog found= attempt
    name=$(basename -- "$folder")
    dialog=$(wait_for_reader_window 60) || {
        reader_alive || fail "the reader ended before it showed a window"
        fail "no folder dialog appeared within 60 s"
    }
    dialog_title=$(xdotool getwindowname "$dialog")
    echo "folder dialog: window $dialog \"$dialog_title\"" >&2
    sleep 1 # let the dialog finish laying out and take the keyboard focus
    screenshot "${shot_prefix}_dialog.png" >&2
    # Qt's own texts are German whatever the locale (the harness runs under C).
    [[ "$dialog_title" == "Verzeichnis suchen" ]] || fail "folder dialog titled \"$dialog_title\""
    for attempt in 1 2 3; do
        reader_alive || fail "the reader ended"
        xdotool windowfocus "$dialog" 2>/dev/null
        sleep 0.2
        xdotool key ctrl+a
        type_text "$folder"
        sleep 0.5
        xdotool key Return
        if found=$(wait_for_title "$name" 20); then
            break
        fi
        found=
        echo "attempt $attempt: no window \"$name\" yet" >&2
        screenshot "${shot_prefix}_attempt_$attempt.png" >&2
        # A mistyped path leaves the dialog's own warning in front: dismiss it
        # and type again.
        xdotool key Return
        sleep 1
    done
    [[ -n "$found" ]] || fail "no window titled \"$name\" appeared"
    echo "$found"
}

# Ctrl+Alt+W as a user gives it, Alt held while the command runs: the front
# window closes every window of its instrument.
press_close_all() {
    xdotool keydown ctrl+alt
    sleep 0.2
    xdotool key w
    sleep 0.2
    xdotool keyup ctrl+alt
}

# Runs the counting command "$@" every $1 seconds, at most $2 times, until it
# counts the same twice in a row (a stopped batch opens no more windows);
# prints that count.
settled_count() { # interval tries command...
    local interval=$1 tries=$2 count=-1 now
    shift 2
    for _ in $(seq "$tries"); do
        sleep "$interval"
        now=$("$@")
        ((now == count)) && break
        count=$now
    done
    echo "$count"
}

# Where the compositor, not the X server, knows the windows (the nested
# Wayland runs): types path $2 into the folder dialog that has the keyboard
# and waits, with the run's own title waiter $1 (called as "$1 TITLE SECONDS"),
# for the instrument window titled $3; a mistyped path leaves the dialog's own
# warning in front, which Return dismisses before the next try.
type_folder_nested() { # wait-function path title
    local waiter=$1 path=$2 title=$3 attempt
    for attempt in 1 2 3; do
        xdotool key ctrl+a BackSpace
        xdotool type --delay 40 -- "$path"
        sleep 0.5
        xdotool key Return
        "$waiter" "$title" 15 && return 0
        echo "attempt $attempt: no instrument window yet"
        xdotool key Return
        sleep 1
    done
    return 1
}

# An instrument folder "Viele" in $work/klano ƒ whose rows all repeat line 3
# of the sample violin's CONTENTS (its d4), with that one tone file: a batch
# of any length from one file. Sets many_db (the folder) and many_tone (the
# title of each spectrum window). Needs $examples, the examples folder.
make_many_rows() { # rows
    many_db="$work/klano ƒ/Viele"
    many_tone="Violine d4.txt"
    mkdir -p "$many_db"
    cp "$examples/klano ƒ/Violine/$many_tone" "$many_db/" || fail "cannot copy a tone file"
    local line
    line=$(sed -n 3p "$examples/klano ƒ/Violine/CONTENTS")
    awk -v l="$line" -v n="$1" 'BEGIN { for (i = 0; i < n; i++) print l }' >"$many_db/CONTENTS"
}
# How many spectrum windows of that tone are on the screen.
many_windows() { xdotool search --onlyvisible --name "^${many_tone//./\\.}\$" 2>/dev/null | wc -l; }

# In the instrument window $1: a click on the first row, every row selected,
# then "Zeigen" by Return; waits for the question a batch of $2 rows asks
# and prints its window id.
show_every_row() { # instrument-window rows
    local ix iy iw ih bar
    read -r ix iy iw ih < <(geometry "$1")
    bar=$((ih - 478))
    xdotool mousemove $((ix + 60)) $((iy + bar + 14 + 19 + 9)) click 1
    sleep 0.3
    xdotool key ctrl+a
    sleep 0.3
    xdotool key Return
    wait_for_title "KLANO Reader" 20 || fail "no question before $2 windows"
}
