#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Judges a klano-analyse on real recordings, by hand and outside CI: renders
# notes of sampled real instruments from the sound font FluidR3_GM with
# fluidsynth, its reverb on, and again with sox's reverb on top for a roomier
# case, runs the analyser on each file and compares what it wrote with
# independent measurements of the same stretch (the tone's Start and Dauer):
# every harmonic's level with the band power around n x f0 (dB), "(gemessen)"
# with Praat's pitch (cents), the note name with the note played. The notes:
# violin d4 a4 c6, flute a4 d5 and horn c3 f3 with vibrato (the modulation
# wheel), piano c5 and c7, horn f2 and h1, clarinet g3 d4 c5; a fifth c4+g4
# (piano, organ) and a triad c4+e4+g4 that must be refused; an 80 s file of 20
# clarinet notes (hall only) that must give 20 rows; a violin a4 with a DC offset of 0.003
# or 0.001 before 2 s of digital zeros that must give one row and status 0.
# Prints a table per tone, each case's outcome and a summary per instrument
# (median and largest |dB| over the harmonics within 40 dB of the strongest,
# median signed dB of harmonics 6-10, median and largest |cents|).
#
# Usage: tools/verify_analyse.sh [--wide] [--plucked] [klano-analyse] [work folder]
#   --wide         also 238 chords (seven shapes on three roots in five presets,
#                  g3 as well for strings and choir),
#                  134 single notes of sixteen presets and 21 plucked or struck
#                  ones (harp, pizzicato, guitar, marimba), for the one-tone
#                  decision; some ten minutes more
#   --plucked      instead of the usual cases, plucked and struck tones of
#                  twelve presets (pizzicato, harp, guitars, piano, mallets,
#                  celesta, timpani, bells), dry, in the hall and in the room,
#                  single notes and a harp and a pizzicato scale; prints how
#                  many were kept under their names per instrument and room
#   klano-analyse  the program to judge (default: build/src/analyse/klano-analyse,
#                  built there when missing)
#   work folder    keeps the renders, the analyser's folders and the table
#                  (table.txt)
#                  (default: a temporary folder, removed afterwards)
# Exit status 0 when every case came out as it must, 1 when one did not, 2
# when a tool failed. Installs its packages when missing (fluidsynth,
# fluid-soundfont-gm, sox, praat, python3-numpy, python3-scipy; they are in
# KLANO_DOC_PACKAGES of tools/deps.sh). Takes a few minutes on two cores.
set -euo pipefail
export LC_ALL=C.UTF-8

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/tools/deps.sh"
klano_ensure_packages fluidsynth fluid-soundfont-gm sox praat python3 python3-numpy python3-scipy

wide=()
while [[ ${1:-} == --wide || ${1:-} == --plucked ]]; do
    wide+=("$1")
    shift
done
analyse=${1:-}
if [[ -z $analyse ]]; then
    build=$here/build
    if [[ ! -f $build/CMakeCache.txt ]]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DKLANO_TESTS=OFF -DKLANO_BENCH=OFF >/dev/null
    fi
    cmake --build "$build" --target klano-analyse >/dev/null
    analyse=$build/src/analyse/klano-analyse
fi
if [[ ! -x $analyse ]]; then
    echo "error: $analyse is no program" >&2
    exit 2
fi

# Debian's interpreter, which has numpy and scipy from its packages; a
# python3 earlier in PATH may lack them.
verify=(/usr/bin/python3 "$here/tools/verify_analyse.py" --analyse "$analyse" "${wide[@]}")
if [[ -n ${2:-} ]]; then
    mkdir -p "$2"
    "${verify[@]}" --work "$2" | tee "$2/table.txt"
else
    "${verify[@]}"
fi
