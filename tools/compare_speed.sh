#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Compares, by hand and outside CI, the CPU time of klano-analyse with that of
# aubiopitch (Debian's aubio-tools), which measures the pitch only and is the
# cost a pitch-only peer pays for the same file. Renders with fluidsynth and
# FluidR3_GM, its reverb on (a hall), two files: 15 clarinet notes in 60 s
# (3 s each, a second between them that the hall's tail fills) and one
# clarinet a4 of 2 s with a second of its tail. Runs `klano-analyse -j 1` and
# `aubiopitch` with its defaults on each file several times and prints the
# median CPU time (user + sys) of each and their ratio.
#
# Usage: tools/compare_speed.sh [-n RUNS] [klano-analyse] [work folder]
#   -n RUNS        runs per program and file (default 7)
#   klano-analyse  the program to time (default: build-rel/src/analyse/
#                  klano-analyse, built there as RelWithDebInfo when missing)
#   work folder    keeps the renders (default: a temporary folder)
# Installs fluidsynth, fluid-soundfont-gm, sox, aubio-tools, python3-numpy and
# python3-scipy when missing.
set -euo pipefail
export LC_ALL=C.UTF-8

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/tools/deps.sh"
klano_ensure_packages fluidsynth fluid-soundfont-gm sox aubio-tools python3 python3-numpy python3-scipy

runs=7
if [[ ${1:-} == -n ]]; then
    runs=$2
    shift 2
fi
analyse=${1:-}
if [[ -z $analyse ]]; then
    build=$here/build-rel
    if [[ ! -f $build/CMakeCache.txt ]]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$build" --target klano-analyse >/dev/null
    analyse=$build/src/analyse/klano-analyse
fi
if [[ ! -x $analyse ]]; then
    echo "error: $analyse is no program" >&2
    exit 2
fi

if [[ -n ${2:-} ]]; then
    work=$2
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# A MIDI file of clarinet notes (program 71) at velocity 100, written by the
# check by hand's own writer: "start:length:key" per note in the arguments,
# the file ending one second after the last note. Debian's interpreter, which
# has the numpy and scipy that script imports.
write_midi() {
    /usr/bin/python3 - "$here/tools" "$@" <<'EOF'
import sys
sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, sys.argv[1])
from verify_analyse import Case, write_midi
notes = [(float(s), float(l), [int(k)]) for s, l, k in (n.split(":") for n in sys.argv[3:])]
write_midi(sys.argv[2], Case("speed", "Klarinette", 71, notes))
EOF
}

# Renders the notes into NAME.wav in the work folder, SECONDS long (fluidsynth
# adds a tail of its own); prints its path.
render() {
    local name=$1 seconds=$2
    shift 2
    write_midi "$work/$name.mid" "$@"
    fluidsynth -ni -q -R 1 -C 0 -g 0.5 -r 44100 \
        -o synth.reverb.room-size=0.6 -o synth.reverb.level=0.9 \
        -F "$work/$name.fs.wav" /usr/share/sounds/sf2/FluidR3_GM.sf2 "$work/$name.mid" >/dev/null
    sox "$work/$name.fs.wav" "$work/$name.wav" trim 0 "$seconds"
    echo "$work/$name.wav"
}

scale=$(render scale 60 $(for i in $(seq 0 14); do echo "$((4 * i)):3:$((55 + i))"; done))
note=$(render note 3 0:2:69)

# CPU seconds (user + sys) of one run of the command, its output dropped.
cpu_of() {
    local t
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1) || true
    awk '{ printf "%.3f\n", $1 + $2 }' <<<"$t"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-28s %12s %12s %8s\n' "file" "analyse (s)" "aubiopitch" "ratio"
for file in "$scale" "$note"; do
    a=$(for _ in $(seq "$runs"); do
        rm -rf "$work/out"
        cpu_of "$analyse" -j 1 --instrument Klarinette --out "$work/out" "$file"
    done | median)
    rows=$(grep -c . "$work/out/Klarinette/CONTENTS" 2>/dev/null || echo 0)
    b=$(for _ in $(seq "$runs"); do cpu_of aubiopitch -i "$file"; done | median)
    printf '%-28s %12.3f %12.3f %8.2f   (%s tones written)\n' \
        "$(basename "$file")" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "$rows"
done
