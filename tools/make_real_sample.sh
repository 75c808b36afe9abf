#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Makes the sample database examples/klano ƒ/ that ships with the reader: a
# small orchestra rendered note by note from Debian's General MIDI sound font
# FluidR3_GM (package fluid-soundfont-gm) with fluidsynth, and analysed with
# klano-analyse. The folder is replaced as a whole, README.txt included, which
# records where it came from. Rendering and analysis are deterministic, so a
# run with the same sound font, fluidsynth and klano-analyse gives the same
# bytes.
#
# Only notes the sound font holds as recordings are played. A sound font
# records a few notes of an instrument (about every third semitone) and plays
# the others by transposing the nearest recording, which moves its formants
# with the pitch as no real instrument does; such a note would teach a wrong
# timbre. tools/sf2_root_keys.py reads from the font's preset, instrument and
# sample headers the keys at which each preset plays a recording at its own
# pitch (the zone's root key), and of those the ones inside the instrument's
# usual range are rendered.
#
# Usage: tools/make_real_sample.sh [build folder]   (default: build)
# Installs fluidsynth, fluid-soundfont-gm and python3 when missing (they are
# in KLANO_DOC_PACKAGES of tools/deps.sh); builds klano-analyse in the build
# folder if needed.
#
# A note the analyser refuses, or hears as another note, is reported and left
# out; README.txt says which. A wrong call of the analyser stops the run. The
# rows of the table of the sample in docs/handbuch.md are written anew.
set -euo pipefail
export LC_ALL=C.UTF-8

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
examples=$here/examples
top_name="klano ƒ"

# Rendering: 44.1 kHz, 16-bit stereo WAV, reverb and chorus off (the dry
# instrument, as a close recording would be), gain 0.5 so that no chord of
# layered samples clips. Each note is struck at velocity 100 and held for the
# instrument's time, then a second of silence lets it die away.
rate=44100
gain=0.5
velocity=100

# Instrument name, General MIDI program (counted from 0), lowest and highest
# MIDI note (60 = c4, sounding pitch) it may play, and how long the key is
# held in milliseconds. The ranges are the usual orchestral ones: violin
# g3-c7, viola c3-e6, cello c2-a5, double bass e1-g3 (sounding), the string
# section arco and pizzicato e1-c7 (double bass to violin), harp h0-g#7,
# piccolo d5-c8 (sounding), flute c4-c7, oboe a#3-a6, English horn e3-c6
# (sounding), clarinet in B flat d3-a#6 (sounding), bassoon a#1-e5, horn in F
# h1-f5 (sounding), trumpet in B flat e3-a#5 (sounding), tenor trombone
# e2-d5, tuba d1-f4, timpani c2-c4 (a set of five drums), glockenspiel g5-c8,
# xylophone f4-c8 and celesta c4-c8 (all three sounding).
#
# A bowed or blown note is held for three seconds, long enough for a steady
# stretch after its attack. A plucked or struck note decays by itself from
# its attack on, and is held until the sound font's recording has faded by
# some 60 dB, so that the key's release cuts nothing that still sounds and no
# silence is held: the lowest harp string rings for about 7 s, a timpani or
# the lowest glockenspiel bar for 3.5 to 4.5 s, the celesta for 3 s, the
# lowest pizzicato for 2.2 s and a xylophone bar for 0.6 s (measured on the
# renders at velocity 100).
#
# Of the font's other orchestral presets, the tubular bells (program 14) are
# left out because their only recording is c6, above the bells' c4-f5, and
# the slow strings (49) because they play the same recordings as the strings
# (48) with a slower attack. The tremolo strings (44) are left out too: a
# tremolo's level flutters with the bow, and its harmonics are those of the
# arco section.
instruments=(
    "Violine|40|55|96|3000"
    "Bratsche|41|48|88|3000"
    "Violoncello|42|36|81|3000"
    "Kontrabass|43|28|55|3000"
    "Streicher|48|28|96|3000"
    "Streicher pizzicato|45|28|96|2500"
    "Harfe|46|23|104|7500"
    "Piccoloflöte|72|74|108|3000"
    "Flöte|73|60|96|3000"
    "Oboe|68|58|93|3000"
    "Englischhorn|69|52|84|3000"
    "Klarinette|71|50|94|3000"
    "Fagott|70|34|76|3000"
    "Horn|60|35|77|3000"
    "Trompete|56|52|82|3000"
    "Posaune|57|40|74|3000"
    "Tuba|58|26|65|3000"
    "Pauken|47|36|60|3500"
    "Glockenspiel|9|79|108|4500"
    "Xylophon|13|65|108|1000"
    "Celesta|8|60|108|3000"
)

fail() {
    echo "error: $*" >&2
    exit 1
}

source "$here/tools/deps.sh"
klano_ensure_packages fluidsynth fluid-soundfont-gm python3
# Debian's own interpreter: the header reader needs nothing beyond its
# standard library, and a python3 earlier in PATH may be any other.
python=/usr/bin/python3
[[ -x $python ]] || fail "$python is missing (package python3)"
for tool in fluidsynth cmake dpkg-query sha256sum xargs; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
[[ -f $soundfont ]] || fail "$soundfont is missing (package fluid-soundfont-gm)"
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKLANO_TESTS=OFF -DKLANO_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target klano-analyse >/dev/null
analyse=$build/src/analyse/klano-analyse
[[ -x $analyse ]] || fail "no $analyse"

font_version=$(dpkg-query -W -f='${Version}' fluid-soundfont-gm)
font_sha256=$(sha256sum "$soundfont" | cut -d' ' -f1)
synth_version=$(fluidsynth --version | sed -n 's/^FluidSynth runtime version //p' | head -n1)
[[ -n $synth_version ]] || fail "cannot tell the version of fluidsynth"
analyse_version=$("$analyse" --version 2>/dev/null | head -n1) || analyse_version=unknown
# The analyser analyses files in parallel where it can (-j N); with one that
# cannot, the files are analysed one after the other. The result is the same.
jobs=$(nproc)
parallel=()
if "$analyse" --help 2>&1 | grep -qE '(^|[ ,])-j[ ,]'; then
    parallel=(-j "$jobs")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/mid" "$work/wav" "$work/$top_name"

# The keys each preset plays as a recording at its own pitch, at the
# velocity the notes are played with (bank 0: General MIDI).
presets=()
for entry in "${instruments[@]}"; do
    IFS='|' read -r name program low high held <<<"$entry"
    presets+=("0:$program")
done
"$python" "$here/tools/sf2_root_keys.py" --velocity "$velocity" "$soundfont" "${presets[@]}" \
    >"$work/recorded.tsv" || fail "cannot read the presets of $soundfont"
echo "recordings per preset (MIDI keys), from the sound font's headers:"
cut -f1,3 "$work/recorded.tsv"
recorded_keys() { # program
    awk -F '\t' -v p="0:$1" '$1 == p { print $3 }' "$work/recorded.tsv"
}

# A MIDI number of ticks as a variable-length quantity, as printf escapes:
# seven bits a byte, the first bytes with their top bit set.
vlq() { # value
    local v=$1 out
    out=$(printf '\\x%02x' $((v & 0x7f)))
    v=$((v >> 7))
    while ((v > 0)); do
        out=$(printf '\\x%02x' $(((v & 0x7f) | 0x80)))$out
        v=$((v >> 7))
    done
    printf '%s' "$out"
}

# A one-track MIDI file: program change, the note held for the given time,
# then a second of silence. 480 ticks per quarter at the default 120 bpm are
# 0.96 ticks a millisecond: 3 s are 2880 ticks (0x96 0x40), 1 s 960 (0x87 0x40).
write_midi() { # program note velocity held-ms file
    local program note vel hold tail length
    program=$(printf '%02x' "$1")
    note=$(printf '%02x' "$2")
    vel=$(printf '%02x' "$3")
    hold=$(vlq $(($4 * 96 / 100)))
    tail=$(vlq 960)
    # Program change 3 bytes, note on 4, note off 3 after its delta, end of
    # track 3 after its delta; each escape is four characters.
    length=$((3 + 4 + ${#hold} / 4 + 3 + ${#tail} / 4 + 3))
    {
        printf '\x4d\x54\x68\x64\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
        printf "\\x4d\\x54\\x72\\x6b\\x00\\x00\\x00\\x$(printf '%02x' "$length")"
        printf "\\x00\\xc0\\x$program\\x00\\x90\\x$note\\x$vel$hold\\x80\\x$note\\x40$tail\\xff\\x2f\\x00"
    } >"$5"
}

# The note names the analyser may write for a MIDI note: its German ones
# (c c# d d# e f f# g g# a a# h) or the older spelling (cs, b).
note_names() { # midi
    local german=(c 'c#' d 'd#' e f 'f#' g 'g#' a 'a#' h)
    local older=(c cs d ds e f fs g gs a as b)
    local octave=$(($1 / 12 - 1)) step=$(($1 % 12))
    echo "${german[step]}$octave ${older[step]}$octave"
}

# Milliseconds as seconds the German way: 2500 is "2,5".
seconds() { # ms
    local s=$(($1 / 1000)) rest=$(($1 % 1000))
    if ((rest == 0)); then
        echo "$s"
    else
        rest=$(printf '%03d' "$rest")
        while [[ $rest == *0 ]]; do rest=${rest%0}; done
        echo "$s,$rest"
    fi
}

echo "rendering with fluidsynth $synth_version from FluidR3_GM $font_version"
jobs_file=$work/render.list
for entry in "${instruments[@]}"; do
    IFS='|' read -r name program low high held <<<"$entry"
    for note in $(recorded_keys "$program"); do
        ((note >= low && note <= high)) || continue
        write_midi "$program" "$note" "$velocity" "$held" "$work/mid/$name-$note.mid"
        printf '%s\0' "$name-$note" >>"$jobs_file"
    done
done
export soundfont rate gain work
xargs -0 -P "$jobs" -n 1 bash -c '
    fluidsynth -ni -q -R 0 -C 0 -g "$gain" -r "$rate" -F "$work/wav/$1.wav" \
        "$soundfont" "$work/mid/$1.mid" >/dev/null 2>&1 ||
        { echo "error: fluidsynth failed on $1" >&2; exit 255; }' render <"$jobs_file"

# Each note alone first: the analyser must hear it as the note that was
# played. One it refuses, or hears as another note (an octave off, say), is
# left out, so that every row of the database holds the note its name says.
mkdir "$work/check"
export analyse
xargs -0 -P "$jobs" -n 1 bash -c '
    out="$work/check/$1/klano ƒ"
    mkdir -p "$out"
    status=0
    "$analyse" --instrument x --out "$out" "$work/wav/$1.wav" >/dev/null 2>"$work/check/$1.err" ||
        status=$?
    if ((status > 1)); then
        echo "error: klano-analyse ended with status $status on $1" >&2
        exit 255
    fi
    if [[ -f "$out/x/CONTENTS" ]]; then
        cut -c1-3 "$out/x/CONTENTS" | tr -d " " >"$work/check/$1.tone"
    else
        : >"$work/check/$1.tone"
    fi' check <"$jobs_file"

summary=$work/summary.txt
: >"$summary"
# The rows of the handbook's table of the sample ("Die Beispieldatenbank"),
# which its test checks against the CONTENTS files; written into the
# handbook at the end.
table=$work/table.md
: >"$table"
refused_total=0
rendered_total=0
for entry in "${instruments[@]}"; do
    IFS='|' read -r name program low high held <<<"$entry"
    files=()
    written=()
    missing=()
    recorded=()
    outside=()
    for note in $(recorded_keys "$program"); do
        if ((note < low || note > high)); then
            outside+=("$(note_names "$note" | cut -d' ' -f1)")
            continue
        fi
        recorded+=("$(note_names "$note" | cut -d' ' -f1)")
        heard=$(head -n1 "$work/check/$name-$note.tone")
        names=$(note_names "$note")
        own=${names%% *}
        if [[ -n $heard && " $names " == *" $heard "* ]]; then
            files+=("$work/wav/$name-$note.wav")
            written+=("$own")
        elif [[ -n $heard ]]; then
            missing+=("$own: als $heard erkannt")
        else
            reason=$(sed -n 's/^klano-analyse: „[^“]*“: //p' "$work/check/$name-$note.err" | head -n1)
            missing+=("$own: ${reason:-abgewiesen}")
        fi
    done
    count=${#recorded[@]}
    rendered_total=$((rendered_total + count))
    refused_total=$((refused_total + ${#missing[@]}))
    first=$(note_names "$low" | cut -d' ' -f1)
    last=$(note_names "$high" | cut -d' ' -f1)
    if ((${#files[@]})); then
        status=0
        "$analyse" "${parallel[@]}" --instrument "$name" --out "$work/$top_name" "${files[@]}" \
            >/dev/null 2>"$work/$name.err" || status=$?
        if ((status != 0)); then
            grep '^klano-analyse:' "$work/$name.err" >&2 || true
            fail "klano-analyse ended with status $status on the notes of $name it took one by one"
        fi
    fi
    printf '%s: %d of %d recorded notes from %s to %s\n' "$name" "${#files[@]}" "$count" \
        "$first" "$last"
    if ((${#files[@]})); then
        printf '| %s | %s bis %s | %s |\n' "$name" "$first" "$last" "${written[*]}" >>"$table"
    fi
    {
        printf '%s, Programm %d, Tonumfang %s bis %s, gehalten %s s: %d Töne\n' "$name" "$program" \
            "$first" "$last" "$(seconds "$held")" "${#files[@]}"
        echo "  aufgenommen: ${recorded[*]:-keine}"
        echo "  geschrieben: ${written[*]:-keine}"
        for m in "${missing[@]}"; do
            echo "  $m"
            echo "  left out: $m" >&2
        done
        if ((${#outside[@]})); then
            echo "  außerhalb des Tonumfangs aufgenommen, nicht gespielt: ${outside[*]}"
        fi
    } >>"$summary"
done

cat >"$work/$top_name/README.txt" <<EOF
KLANO Reader: Beispieldatenbank
===============================

Diese Datenbank wurde mit tools/make_real_sample.sh aus dem Quellcode des
KLANO Reader erzeugt; das Skript erzeugt sie mit denselben Programmversionen
Byte für Byte neu.

Klangquelle: der General-MIDI-Soundfont FluidR3_GM (FluidR3_GM.sf2) von Frank
Wen, MIT-Lizenz, aus dem Debian-Paket fluid-soundfont-gm, Version
$font_version (SHA-256 der Datei:
$font_sha256).

Wiedergabe: fluidsynth $synth_version, je Ton eine MIDI-Datei: Programmwechsel,
der Ton mit Anschlagstärke $velocity angeschlagen und so lange gehalten, wie
unten beim Instrument steht, danach eine Sekunde Stille; $rate Hz, 16 Bit,
stereo, Hall und Chorus aus
(fluidsynth -ni -q -R 0 -C 0 -g $gain -r $rate -F TON.wav FluidR3_GM.sf2 TON.mid).
Ein gestrichener oder geblasener Ton wird drei Sekunden lang gehalten; ein
gezupfter oder angeschlagener klingt von selbst ab und wird gehalten, bis die
Aufnahme des Soundfonts um etwa 60 dB verklungen ist.

Nur aufgenommene Töne: Ein Soundfont enthält von jedem Instrument nur
einzelne Aufnahmen, meist alle drei bis sechs Halbtöne eine, und spielt die
Töne dazwischen, indem er die nächste Aufnahme transponiert. Eine
transponierte Aufnahme verschiebt die Formanten mit der Tonhöhe, was kein
echtes Instrument tut; ihr Spektrum wäre ein falsches Bild des Klangs.
Gespielt werden deshalb nur die Töne, bei denen der Soundfont eine Aufnahme in
ihrer eigenen Tonhöhe wiedergibt: der Grundton (root key) jeder Aufnahme aus
den Kopfdaten des Soundfonts (overridingRootKey der Zone, sonst
byOriginalPitch der Aufnahme; eine Grobstimmung coarseTune der Zone verschiebt
ihn), bei Anschlagstärke $velocity und innerhalb des üblichen Tonumfangs des
Instruments; tools/sf2_root_keys.py liest sie aus. Alle übrigen Töne des
Tonumfangs fehlen, weil der Soundfont sie nur als transponierte Nachbarn hat.

Auswertung: $analyse_version, je Instrument ein Aufruf
klano-analyse --instrument NAME --out "klano ƒ" TON.wav …
über alle aufgenommenen Töne des Instruments. Welchen Abschnitt jedes Tons
klano-analyse gemessen hat, steht in den Spalten Start und Dauer; die Pegel
der Obertöne sind auf den stärksten bezogen (0 dB). Jeder Ton wurde vorher
einzeln ausgewertet: einer, den klano-analyse abweist oder als anderen Ton
erkennt, fehlt, damit jede Zeile den Ton enthält, den ihr Name sagt. Welche
das sind und warum, steht unten.

Instrumente (General-MIDI-Programm ab 0, Tonumfang, wie lange jeder Ton
gehalten wurde; die Töne, die der Soundfont dort aufgenommen hat, und die
geschriebenen):
$(cat "$summary")
EOF

rm -rf "${examples:?}/$top_name"
mkdir -p "$examples"
mv "$work/$top_name" "$examples/$top_name"
# The handbook's table of the sample follows the new folder: its rows are
# replaced by the ones of this run, the header and the text around it kept.
handbook=$here/docs/handbuch.md
awk -v table="$table" '
    skipping && /^\|/ { next }
    { skipping = 0; print }
    prev == "| Instrument | Tonumfang | Töne |" && $0 == "|---|---|---|" {
        while ((getline row < table) > 0) print row
        skipping = 1
        found = 1
    }
    { prev = $0 }
    END { exit found ? 0 : 1 }' "$handbook" >"$work/handbuch.md" ||
    fail "no table of the sample (| Instrument | Tonumfang | Töne |) in $handbook"
cat "$work/handbuch.md" >"$handbook"
echo "the handbook's table of the sample (docs/handbuch.md, \"Die Beispieldatenbank\"):"
cat "$table"
echo "wrote $examples/$top_name: $((rendered_total - refused_total)) of $rendered_total notes" \
    "($refused_total left out)"
