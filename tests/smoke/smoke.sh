#!/bin/bash
# Starts the real reader on a virtual X server, answers its folder dialog by
# typing the path of a sample instrument folder, and waits for the instrument
# window titled with the folder's name.
#   smoke.sh <klano-reader> <examples folder>
# Exit 0: the window appeared; 77: skipped (tools missing outside CI); else failed.
set -uo pipefail
export LC_ALL=C.UTF-8

reader=$(realpath -- "${1:?usage: smoke.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: smoke.sh <klano-reader> <examples folder>}" && pwd)
instrument=Violine
folder="$examples/klano ƒ/$instrument"
outdir=$PWD

missing=()
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "smoke test needs: ${missing[*]} (Debian packages xvfb, xdotool, imagemagick)"
    if [[ "${CI:-}" == true ]]; then
        exit 1
    fi
    echo "skipped"
    exit 77
fi
if [[ ! -d "$folder" ]]; then
    echo "sample folder missing: $folder"
    exit 1
fi

work=$(mktemp -d)
xvfb_pid=
reader_pid=
cleanup() {
    [[ -n "$reader_pid" ]] && kill "$reader_pid" 2>/dev/null && wait "$reader_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The reader keeps nothing between runs: its own empty configuration folder,
# checked at the end.
export XDG_CONFIG_HOME="$work/config"
mkdir "$XDG_CONFIG_HOME"
echo "virtual display $DISPLAY"

(cd "$work" && exec "$reader") >"$work/reader.log" 2>&1 &
reader_pid=$!

show_state() {
    echo "windows on $DISPLAY:"
    local w
    for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        echo "  $w: $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    echo "reader output:"
    sed 's/^/  /' "$work/reader.log"
}

fail() {
    echo "FAILED: $*"
    import -window root "$outdir/smoke_failure.png" 2>/dev/null && echo "screenshot: $outdir/smoke_failure.png"
    show_state
    exit 1
}

reader_alive() { kill -0 "$reader_pid" 2>/dev/null; }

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

# Waits up to $1 seconds for the instrument window; prints its id.
wait_for_instrument_window() {
    local steps=$(($1 * 10)) w
    for _ in $(seq "$steps"); do
        w=$(xdotool search --onlyvisible --name "^${instrument}\$" 2>/dev/null | head -n1)
        if [[ -n "$w" ]]; then
            echo "$w"
            return 0
        fi
        reader_alive || return 1
        sleep 0.1
    done
    return 1
}

dialog=$(wait_for_reader_window 60) || {
    reader_alive || fail "the reader ended before it showed a window"
    fail "no folder dialog appeared within 60 s"
}
dialog_title=$(xdotool getwindowname "$dialog")
echo "folder dialog: window $dialog \"$dialog_title\""
sleep 1 # let the dialog finish laying out and take the keyboard focus
import -window root "$outdir/smoke_dialog.png" && echo "screenshot: $outdir/smoke_dialog.png"
# Qt's own texts are German whatever the locale (this run's is C).
[[ "$dialog_title" == "Verzeichnis suchen" ]] || fail "folder dialog titled \"$dialog_title\""

found=
for attempt in 1 2 3; do
    reader_alive || fail "the reader ended"
    xdotool windowfocus "$dialog" 2>/dev/null
    sleep 0.2
    xdotool key ctrl+a
    type_text "$folder"
    sleep 0.5
    xdotool key Return
    if found=$(wait_for_instrument_window 20); then
        break
    fi
    found=
    echo "attempt $attempt: no window \"$instrument\" yet"
    import -window root "$outdir/smoke_attempt_$attempt.png" 2>/dev/null
    # A mistyped path leaves the dialog's own warning in front: dismiss it
    # and type again.
    xdotool key Return
    sleep 1
done
[[ -n "$found" ]] || fail "no window titled \"$instrument\" appeared"

echo "instrument window: $found \"$(xdotool getwindowname "$found")\""
sleep 1 # let it paint
import -window root "$outdir/smoke_instrument.png" && echo "screenshot: $outdir/smoke_instrument.png"
reader_alive || fail "the reader ended after opening the instrument window"
written=$(find "$XDG_CONFIG_HOME" -mindepth 1 2>/dev/null)
[[ -z "$written" ]] || fail "written to the configuration folder: $written"
echo "smoke test passed"
exit 0
