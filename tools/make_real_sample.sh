#!/usr/bin/env bash
# Renders single sustained notes of a few orchestral instruments from the
# General MIDI sound font (Debian: fluid-soundfont-gm) with fluidsynth, and
# analyses them with klano-analyse into examples/klano ƒ/, beside the
# synthetic instruments. Run by hand; the tests only read its result.
#
# Usage: tools/make_real_sample.sh [build folder]   (default: build)
# Needs fluidsynth and fluid-soundfont-gm; builds klano-analyse if needed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
top="$here/examples/klano ƒ"

for tool in fluidsynth cmake; do
    command -v "$tool" >/dev/null || { echo "error: $tool is missing" >&2; exit 1; }
done
[[ -f $soundfont ]] || { echo "error: $soundfont is missing (fluid-soundfont-gm)" >&2; exit 1; }
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target klano-analyse >/dev/null
analyse=$build/src/analyse/klano-analyse

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A one-track MIDI file: program change, one note held for three seconds at
# velocity 100, then a second of silence for the release. 480 ticks per
# quarter at the default 120 bpm: 2880 ticks are 3 s, 960 ticks 1 s.
write_midi() { # program note file
    local program note
    program=$(printf '%02x' "$1")
    note=$(printf '%02x' "$2")
    printf "\x4d\x54\x68\x64\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0" >"$3"
    printf "\x4d\x54\x72\x6b\x00\x00\x00\x11" >>"$3"
    printf "\x00\xc0\x$program\x00\x90\x$note\x64\x96\x40\x80\x$note\x40\x87\x40\xff\x2f\x00" >>"$3"
}

# Instrument name, General MIDI program (from 0), MIDI notes over its range.
instruments=(
    "Flöte|73|60 67 72 79 84 91"
    "Klarinette|71|50 55 62 67 74 79"
    "Trompete|56|55 60 67 72 79"
    "Violoncello|42|36 43 48 55 62 69"
)

for entry in "${instruments[@]}"; do
    IFS='|' read -r name program notes <<<"$entry"
    files=()
    for note in $notes; do
        write_midi "$program" "$note" "$work/$name-$note.mid"
        # Reverb and chorus off: the dry instrument, as a recording would be.
        fluidsynth -ni -q -R 0 -C 0 -g 0.5 -F "$work/$name-$note.wav" -r 44100 \
            "$soundfont" "$work/$name-$note.mid" >/dev/null
        files+=("$work/$name-$note.wav")
    done
    rm -rf "${top:?}/$name"
    "$analyse" --instrument "$name" --out "$top" "${files[@]}"
done
