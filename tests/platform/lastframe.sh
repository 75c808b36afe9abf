#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tst_lastframe natively on Wayland, in a headless weston of its own,
# with the test's protocol log in a file it reads itself.
#   lastframe.sh <tst_lastframe>
# Exit 0: passed; 77: skipped (weston or Qt's Wayland platform missing).
test_program=$(realpath -- "${1:?usage: lastframe.sh <tst_lastframe>}")
command -v weston >/dev/null || { echo "skipped: needs weston"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null || { echo "skipped: needs qt6-wayland"; exit 77; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
chmod 700 "$work"
socket=klano-lastframe-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --width=800 --height=600 >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [[ -S "$work/$socket" ]] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -S "$work/$socket" ]] || { echo "weston did not start:"; tail -n5 "$work/weston.log"; exit 1; }
# Under the sanitizers, what Qt's Wayland plugin keeps until the process
# ends (Qt 6.4.2: a few of libwayland's objects, and allocations of the
# plugin, unloaded by then) is no leak of the program's: this test checks
# the protocol, the other suites the program's memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland KLANO_PROTOCOL_LOG="$work/protocol.log" \
    "$test_program"
status=$?
((status == 0)) || { echo "protocol log's end:"; tail -n20 "$work/protocol.log"; }
exit "$status"
