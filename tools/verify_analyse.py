#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Judges klano-analyse on real recordings, outside CI.

Renders notes of sampled real instruments from the sound font FluidR3_GM with
fluidsynth, its reverb on ("hall"), and again with sox's reverb on top of that
("room"), runs klano-analyse on each file and reads what it wrote (CONTENTS
and the tone files). For every tone it compares, over the stretch the tone
file names (columns Start and Dauer):

  - each harmonic's level with an independent band-power measurement: the
    power of a Hann-windowed spectrum of that stretch within half an f0 either
    side of n x f0, all channels added, in dB relative to the harmonic the
    analyser puts at 0 dB. The difference (analyser minus band power) is in
    dB; a level that is read low gives a negative difference;
  - "(gemessen)" with Praat's pitch (tools/verify_pitch.praat, autocorrelation
    pitch averaged over the same stretch), the difference in cents;
  - the note name with the note played.

It also checks what must be refused or kept whole: chords (a fifth, a triad)
refused, 20 clarinet notes in an 80 s file giving 20 rows, a note with a small
DC offset before 2 s of digital zeros giving one row and status 0, and scales
with short pauses and legato giving one row per note played.

With --plucked it renders, instead, plucked and struck tones of nine
presets dry (the synthesizer's reverb off), in the hall and in the room,
single notes and a harp and a pizzicato scale, each to be kept under its
name, and three whose partials are no harmonic series (shown, not counted);
it prints how many notes were kept per instrument and room.

Prints a table per tone, the outcome of each case, and a summary per
instrument (median and largest |dB| over the harmonics within 40 dB of the
strongest, the median signed dB of harmonics 6 to 10, median and largest
|cents|). Exit status 0 when every case came out as it must, 1 when one did
not, 2 when a tool failed.

Usage: verify_analyse.py --analyse PATH [--work FOLDER] [--jobs N] [--wide] [--plucked]
Needs Debian's python3-numpy, python3-scipy, fluidsynth, fluid-soundfont-gm,
sox and praat (tools/verify_analyse.sh installs them).
"""

import argparse
import concurrent.futures
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
PRAAT_SCRIPT = os.path.join(HERE, "verify_pitch.praat")

# fluidsynth's reverb: a middling room, the sound font's own send levels.
FLUIDSYNTH = ["fluidsynth", "-ni", "-q", "-R", "1", "-C", "0", "-g", "0.5", "-r", str(RATE),
              "-o", "synth.reverb.room-size=0.6", "-o", "synth.reverb.level=0.9"]
# sox's reverb on top: reverberance 70 %, HF damping 50 %, room scale 100 %,
# stereo depth 100 %, 20 ms pre-delay; written as float, so nothing clips.
SOX_ROOM = ["reverb", "70", "50", "100", "100", "20", "0"]

# The modulation wheel at 48 of 127: FluidR3's vibrato of 50 cents at full
# wheel (the sound font's default modulator) gives about 19 cents.
VIBRATO_WHEEL = 48

# Half a semitone under a0: what is named below it.
INHARMONIC = "inharmonic"
A0_HZ = 27.5 * 2.0 ** (-1.0 / 24.0)

GERMAN = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "h"]

# Harmonics weaker than this (relative to the strongest, by band power) are
# shown but left out of the summary: there the room and the noise between the
# harmonics weigh as much as the partial.
SUMMARY_FLOOR_DB = -40.0


def note_name(midi):
    return f"{GERMAN[midi % 12]}{midi // 12 - 1}"


def nominal_hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


class Case:
    """One file to render and what the analyser must make of it.

    notes: list of (start s, length s, [keys]); expect: "tones" (one row per
    note, named as played) or "refused" (no row); rooms: where it is rendered.
    """

    def __init__(self, label, instrument, program, notes, expect="tones", wheel=0,
                 offset=None, rooms=("hall", "room"), seconds=None):
        self.label = label
        self.instrument = instrument
        self.program = program
        self.notes = notes
        self.expect = expect
        self.wheel = wheel
        self.offset = offset
        self.rooms = rooms
        self.seconds = seconds


def single(label, instrument, program, key, wheel=0):
    return Case(f"{label} {note_name(key)}", instrument, program, [(0.0, 3.0, [key])], wheel=wheel)


def cases():
    result = []
    for key in (62, 69, 84):
        result.append(single("violin vibrato", "violin vibrato", 40, key, VIBRATO_WHEEL))
    for key in (69, 74):
        result.append(single("flute vibrato", "flute vibrato", 73, key, VIBRATO_WHEEL))
    for key in (48, 53):
        result.append(single("horn vibrato", "horn vibrato", 60, key, VIBRATO_WHEEL))
    for key in (72, 96):
        result.append(single("piano", "piano", 0, key))
    for key in (41, 35):
        result.append(single("horn", "horn", 60, key))
    for key in (55, 62, 72):
        result.append(single("clarinet", "clarinet", 71, key))
    result.append(Case("piano fifth c4+g4", "chords", 0, [(0.0, 3.0, [60, 67])], "refused"))
    result.append(Case("organ fifth c4+g4", "chords", 19, [(0.0, 3.0, [60, 67])], "refused"))
    result.append(Case("piano triad c4+e4+g4", "chords", 0, [(0.0, 3.0, [60, 64, 67])],
                       "refused"))
    # Pauses long enough for the hall's reverb to die away 45 dB below the
    # notes, as the analyser needs to tell them apart; the roomier reverb
    # would need twice as long, so that room is left out here.
    result.append(Case("20 clarinet notes in 80 s", "clarinet 80 s", 71,
                       [(4.0 * i, 1.5, [52 + i]) for i in range(20)], rooms=("hall",),
                       seconds=80.0))
    # Several notes per file as users record them: scales with short pauses
    # that the hall's tail fills, and legato, where only the pitch tells
    # where the next note begins.
    result.append(Case("40 clarinet notes, 0.6-s pauses", "scale pauses", 71,
                       [(2.1 * i, 1.5, [50 + i]) for i in range(40)]))
    result.append(Case("40 clarinet notes legato", "scale legato", 71,
                       [(1.5 * i, 1.5, [50 + i]) for i in range(40)]))
    result.append(Case("16 violin notes legato, vibrato", "scale legato", 40,
                       [(1.5 * i, 1.5, [55 + i]) for i in range(16)], wheel=VIBRATO_WHEEL))
    result.append(Case("16 trumpet notes, 0.6-s pauses", "scale pauses", 56,
                       [(2.1 * i, 1.5, [58 + i]) for i in range(16)]))
    result.append(Case("12 piano notes, 0.3-s pauses", "piano scale", 0,
                       [(1.3 * i, 1.0, [60 + i]) for i in range(12)]))
    for offset in (0.003, 0.001):
        result.append(Case(f"violin a4, offset {offset} + 2 s zeros", "offset", 40,
                           [(0.0, 3.0, [69])], offset=offset))
    return result


def wide_cases():
    """More chords and single notes, for the one-tone decision (--wide): seven
    chord shapes on three roots in five presets (four in the sections), each
    of which must be refused, and low, weak-fundamental and layered single
    notes of sixteen presets, each of which must be kept under its name."""
    result = []
    presets = {"piano": 0, "organ": 19, "strings": 48, "brass": 61, "choir": 52}
    shapes = {"fifth": [0, 7], "fourth": [0, 5], "major triad": [0, 4, 7],
              "minor triad": [0, 3, 7], "octave and fifth": [0, 7, 12],
              "fourth and octave": [0, 5, 12],
              "triad with sub-octave": [-12, 0, 4, 7]}
    for preset, program in presets.items():
        for shape, steps in shapes.items():
            # g3 as well for the sections, whose layered voices once let a
            # choir's major triad on g3 pass for one tone.
            roots = (48, 55, 60, 67) if preset in ("strings", "choir") else (48, 60, 67)
            for root in roots:
                keys = [root + k for k in steps]
                result.append(Case(f"{preset} {shape} on {note_name(root)}", "wide: chords",
                                   program, [(0.0, 3.0, keys)], "refused"))
    singles = {"tuba": (58, [29, 31, 34, 36, 41]), "bassoon": (70, [34, 36, 40, 46, 58]),
               "double bass": (43, [28, 31, 33, 36, 40]), "horn": (60, [35, 38, 41, 45]),
               "trombone": (57, [40, 43, 46]), "cello": (42, [36, 40, 43, 48, 60]),
               "clarinet": (71, [50, 53, 55]), "strings": (48, [43, 55, 67, 79]),
               "choir": (52, [48, 55, 60, 67]), "voice": (53, [55, 60, 67]),
               "oboe": (68, [60, 67, 74]), "trumpet": (56, [55, 62, 70]),
               "flute": (73, [72, 79, 86]), "organ": (19, [36, 48, 60]),
               "piano": (0, [21, 33, 45, 57, 69, 81])}
    for name, (program, keys) in singles.items():
        for key in keys:
            result.append(single(f"wide {name}", f"wide: {name}", program, key))
    for key in (55, 62, 69, 76, 84):
        result.append(single("wide violin vibrato", "wide: violin vibrato", 40, key, VIBRATO_WHEEL))
    for key in (60, 67, 72):
        result.append(single("wide choir vibrato", "wide: choir vibrato", 52, key, VIBRATO_WHEEL))
    # Plucked and struck: decaying tones, each to be kept under its name.
    decaying = {"harp": (46, [43, 48, 55, 60, 67, 72, 79, 84]),
                "pizzicato": (45, [43, 55, 60, 67, 79]),
                "guitar": (24, [40, 52, 64, 76]), "marimba": (12, [60, 72, 84])}
    for name, (program, keys) in decaying.items():
        for key in keys:
            result.append(single(f"wide {name}", f"wide: {name}", program, key))
    return result


def plucked_cases():
    """Plucked and struck tones (--plucked), each to be kept under its name,
    dry, in the hall and in the room: single notes across each preset's
    range, and scales of several notes per file with short pauses that the
    strings ring through."""
    rooms = ("dry", "hall", "room")
    presets = {"pizzicato": (45, [43, 48, 55, 60, 67, 72, 79]),
               "harp": (46, [36, 43, 48, 55, 60, 67, 72, 79, 84, 91, 96]),
               "nylon guitar": (24, [40, 47, 52, 59, 64, 76]),
               "steel guitar": (25, [40, 47, 52, 59, 64, 76]),
               "piano": (0, [33, 45, 57, 64, 72, 84]),
               "marimba": (12, [48, 55, 60, 72, 84]),
               "celesta": (8, [60, 72, 84]),
               "xylophone": (13, [65, 72, 84]),
               "vibraphone": (11, [53, 65, 77])}
    # Bars, membranes and tubes whose partials are no harmonic series (a
    # glockenspiel's at 2.76 and 5.40 f0, a bell's strike tone a pitch the
    # ear makes of them): shown, but not counted among the tones to keep.
    inharmonic = {"glockenspiel": (9, [79, 84, 91]), "timpani": (47, [41, 45, 50]),
                  "tubular bells": (14, [60, 65, 72])}
    result = []
    for group, chosen in (("plucked", presets), (INHARMONIC, inharmonic)):
        for name, (program, keys) in chosen.items():
            for key in keys:
                result.append(Case(f"plucked {name} {note_name(key)}", f"{group}: {name}",
                                   program, [(0.0, 3.0, [key])], rooms=rooms))
    # A harp scale c4-c5 and a pizzicato one g3-g4, 0.8 s a note and 0.4 s
    # between: each string still rings when the next is plucked.
    major = [0, 2, 4, 5, 7, 9, 11, 12]
    result.append(Case("plucked harp scale c4-c5", "plucked: harp scale", 46,
                       [(1.2 * i, 0.8, [60 + k]) for i, k in enumerate(major)], rooms=rooms))
    result.append(Case("plucked pizzicato scale g3-g4", "plucked: pizzicato scale", 45,
                       [(1.2 * i, 0.8, [55 + k]) for i, k in enumerate(major)], rooms=rooms))
    return result


# --- rendering -------------------------------------------------------------

TICKS_PER_SECOND = 960  # 480 ticks a quarter at the default 120 bpm


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def write_midi(path, case, velocity=100):
    events = [(0, bytes([0xC0, case.program]))]
    if case.wheel:
        events.append((0, bytes([0xB0, 0x01, case.wheel])))
    end = 0.0
    for start, length, keys in case.notes:
        on = round(start * TICKS_PER_SECOND)
        off = round((start + length) * TICKS_PER_SECOND)
        for k in keys:
            events.append((on, bytes([0x90, k, velocity])))
            events.append((off, bytes([0x80, k, 64])))
        end = max(end, start + length)
    # A second after the last note lets it die away, or the file is as long
    # as the case says.
    end = max(end + 1.0, case.seconds or 0.0)
    events.append((round(end * TICKS_PER_SECOND), b"\xff\x2f\x00"))
    events.sort(key=lambda e: (e[0], e[1][0] != 0xC0 and e[1][0] != 0xB0, e[1][0] == 0x90))
    track = b""
    now = 0
    for tick, data in events:
        track += vlq(tick - now) + data
        now = tick
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def render(case, room, folder):
    """Renders the case in the room; returns the WAV file's path."""
    base = os.path.join(folder, f"{case.label} - {room}".replace(" ", "_").replace("+", "-"))
    mid, dry = base + ".mid", base + ".fs.wav"
    write_midi(mid, case)
    # "dry": the synthesizer's reverb and chorus off.
    options = ["-R", "0"] if room == "dry" else []
    r = run(FLUIDSYNTH + options + ["-F", dry, SOUNDFONT, mid])
    if r.returncode != 0 or not os.path.exists(dry):
        raise RuntimeError(f"fluidsynth failed on {case.label}: {r.stderr.strip()}")
    path = dry
    if room == "room":
        path = base + ".room.wav"
        r = run(["sox", "-D", dry, "-e", "floating-point", "-b", "32", path] + SOX_ROOM)
        if r.returncode != 0:
            raise RuntimeError(f"sox failed on {case.label}: {r.stderr.strip()}")
    if case.offset is not None:
        rate, x = read_wav(path)
        end = int((case.notes[-1][0] + case.notes[-1][1] + 1.0) * rate)
        x = x[:end] + case.offset
        x = np.concatenate([x, np.zeros((2 * rate, x.shape[1]))])
        path = base + ".offset.wav"
        wavfile.write(path, rate, x.astype(np.float32))
    return path


def read_wav(path):
    rate, x = wavfile.read(path)
    if x.dtype == np.int16:
        x = x.astype(np.float64) / 32768.0
    elif x.dtype == np.int32:
        x = x.astype(np.float64) / 2147483648.0
    else:
        x = x.astype(np.float64)
    if x.ndim == 1:
        x = x[:, None]
    return rate, x


# --- the analyser's output ---------------------------------------------------

def field(line, first, width):
    return line[first - 1 : first - 1 + width].strip()


def read_rows(folder, instrument):
    """The rows of CONTENTS, each with its tone file's levels."""
    contents = os.path.join(folder, instrument, "CONTENTS")
    if not os.path.exists(contents):
        return []
    rows = []
    with open(contents, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line.strip():
                continue
            tone = field(line, 1, 3)
            row = {
                "tone": tone,
                "count": int(field(line, 9, 3)),
                "pegel": float(field(line, 13, 5)),
                "nominal": float(field(line, 19, 8)),
                "f0": float(field(line, 28, 8)),
                "start": float(field(line, 46, 6)),
                "dauer": float(field(line, 53, 6)),
            }
            levels = []
            with open(os.path.join(folder, instrument, f"{instrument} {tone}.txt"),
                      encoding="utf-8") as t:
                for h in t.read().splitlines():
                    if h.strip():
                        levels.append(float(h[0:10]))
            row["levels"] = levels
            rows.append(row)
    return rows


def analyse(analyser, wav, folder):
    out = os.path.join(folder, "klano ƒ")
    r = run([analyser, "--instrument", "T", "--out", out, "--force", wav])
    return r.returncode, r.stderr, read_rows(out, "T")


# --- independent measurements -----------------------------------------------

def band_levels(x, rate, start, dauer, f0, count):
    """Power within half an f0 either side of n f0, n = 1..count, in dB."""
    a = int(round(start * rate))
    b = min(len(x), int(round((start + dauer) * rate)))
    seg = x[a:b] - x[a:b].mean(axis=0)
    n = len(seg)
    w = np.hanning(n)[:, None]
    spectrum = np.fft.rfft(seg * w, axis=0)
    power = (np.abs(spectrum) ** 2).sum(axis=1)
    freqs = np.arange(len(power)) * rate / n
    levels = []
    for k in range(1, count + 1):
        band = (freqs >= (k - 0.5) * f0) & (freqs < (k + 0.5) * f0)
        p = power[band].sum()
        levels.append(10.0 * math.log10(p) if p > 0 else -400.0)
    return np.array(levels)


def praat_f0(wav, start, end, floor, ceiling):
    # Praat takes a relative path as relative to its script.
    r = run(["praat", "--run", PRAAT_SCRIPT, os.path.abspath(wav), f"{start:.6f}", f"{end:.6f}",
             f"{floor:.3f}", f"{ceiling:.3f}"])
    text = r.stdout.strip()
    try:
        return float(text)
    except ValueError:
        return None


def judge_row(row, wav, played):
    rate, x = read_wav(wav)
    nominal = nominal_hz(played) if played is not None else row["f0"]
    praat = praat_f0(wav, row["start"], row["start"] + row["dauer"], nominal / 1.5, nominal * 1.5)
    f0 = praat if praat else row["f0"]
    levels = np.array(row["levels"])
    band = band_levels(x, rate, row["start"], row["dauer"], f0, len(levels))
    ref = int(np.argmax(levels))
    measured = band - band[ref]
    diff = levels - measured
    strong = measured >= SUMMARY_FLOOR_DB
    cents = 1200.0 * math.log2(row["f0"] / praat) if praat else None
    return {
        "diff": diff,
        "measured": measured,
        "strong": strong,
        "praat": praat,
        "cents": cents,
        "cycles": f0 * row["dauer"],
    }


# --- the run -----------------------------------------------------------------

def played_keys(case):
    keys = []
    for _, _, ks in case.notes:
        keys.extend(ks)
    return keys


def one(case, room, analyser, work):
    folder = os.path.join(work, f"{case.label} - {room}".replace(" ", "_").replace("+", "-"))
    os.makedirs(folder, exist_ok=True)
    wav = render(case, room, folder)
    status, stderr, rows = analyse(analyser, wav, folder)
    if status >= 2:
        raise RuntimeError(f"klano-analyse ended with status {status} on {wav}: {stderr.strip()}")
    keys = played_keys(case)
    judged = []
    for i, row in enumerate(rows):
        played = keys[i] if case.expect != "refused" and i < len(keys) else None
        if case.expect != "refused" and len(case.notes) > 1:
            # Several notes one after another: a row is the note sounding
            # where its stretch begins, so that a lost note does not shift
            # the names of all that follow.
            sounding = [ks for start, _, ks in case.notes if start <= row["start"] + 0.02]
            played = sounding[-1][0] if sounding else None
        judged.append((row, played, judge_row(row, wav, played)))
    messages = [l for l in stderr.splitlines() if l.startswith("klano-analyse:")]
    return case, room, status, messages, judged


def outcome(case, status, judged):
    """Whether the case came out as it must, and how it came out."""
    names = [row["tone"] for row, _, _ in judged]
    if case.expect == "refused":
        if not judged:
            return True, "refused"
        return False, "accepted as " + " ".join(names)
    keys = played_keys(case)
    wrong = [f"{row['tone']} for {note_name(p)}" for row, p, _ in judged
             if p is not None and row["tone"] != note_name(p)]
    text = f"{len(judged)} of {len(keys)} rows, status {status}"
    if wrong:
        text += "; named " + ", ".join(wrong)
    return len(judged) == len(keys) and status == 0 and not wrong, text


def fmt(v, spec, width):
    return format(v, spec).rjust(width) if v is not None else "-".rjust(width)


def main():
    parser = argparse.ArgumentParser(description="Judges klano-analyse on rendered recordings.")
    parser.add_argument("--analyse", required=True, help="the klano-analyse to judge")
    parser.add_argument("--work", help="keep renders and outputs in this folder")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--wide", action="store_true",
                        help="also 238 chords and 134 single notes of more presets (some 10 minutes)")
    parser.add_argument("--plucked", action="store_true",
                        help="plucked and struck tones of twelve presets, dry, hall and room, "
                             "instead of the usual cases")
    args = parser.parse_args()
    analyser = os.path.abspath(args.analyse)
    for tool in ("fluidsynth", "sox", "praat"):
        if not shutil.which(tool):
            print(f"verify_analyse: {tool} is missing", file=sys.stderr)
            return 2
    if not os.path.exists(SOUNDFONT):
        print(f"verify_analyse: {SOUNDFONT} is missing", file=sys.stderr)
        return 2
    version = run([analyser, "--version"]).stdout.strip() or "unknown"

    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="verify_analyse."))
    os.makedirs(work, exist_ok=True)
    chosen = (plucked_cases() if args.plucked else cases()) + (wide_cases() if args.wide else [])
    jobs = [(c, room) for c in chosen for room in c.rooms]
    results = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            futures = [pool.submit(one, c, room, analyser, work) for c, room in jobs]
            for f in futures:
                results.append(f.result())
    except RuntimeError as e:
        print(f"verify_analyse: {e}", file=sys.stderr)
        return 2
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)

    print(f"klano-analyse: {analyser} ({version})")
    print(f"dB: analyser minus band power, relative to the analyser's 0 dB harmonic; "
          f"cents: analyser minus Praat; [] below {SUMMARY_FLOOR_DB:.0f} dB, left out of the summary")
    print()
    print(f"{'case':<34} {'room':<4} {'tone':>4} {'start':>6} {'dauer':>6} {'f0':>8} "
          f"{'praat':>8} {'cents':>6} {'med|dB|':>7} {'max|dB|':>7} {'h6-10':>6}  dB per harmonic")
    failures = 0
    verdicts = []
    per_instrument = {}
    for case, room, status, messages, judged in results:
        ok, text = outcome(case, status, judged)
        failures += 0 if ok else 1
        verdicts.append((case, room, ok, text, messages))
        for row, played, j in judged:
            d, strong = j["diff"], j["strong"]
            sd = np.abs(d[strong]) if strong.any() else np.array([])
            upper = d[5:10][strong[5:10]]
            per_tone = " ".join(f"{v:+.1f}" if s else f"[{v:+.1f}]" for v, s in zip(d, strong))
            print(f"{case.label:<34.34} {room:<4} {row['tone']:>4} {row['start']:6.3f} "
                  f"{row['dauer']:6.3f} {row['f0']:8.2f} {fmt(j['praat'], '.2f', 8)} "
                  f"{fmt(j['cents'], '+.1f', 6)} {fmt(np.median(sd) if len(sd) else None, '.2f', 7)} "
                  f"{fmt(sd.max() if len(sd) else None, '.2f', 7)} "
                  f"{fmt(np.median(upper) if len(upper) else None, '+.2f', 6)}  {per_tone}")
            if case.expect == "refused":
                continue
            acc = per_instrument.setdefault(case.instrument, {"db": [], "upper": [], "cents": [],
                                                              "tones": 0})
            acc["tones"] += 1
            acc["db"].extend(sd.tolist())
            acc["upper"].extend(upper.tolist())
            if j["cents"] is not None:
                acc["cents"].append(abs(j["cents"]))

    print()
    print("cases:")
    for case, room, ok, text, messages in verdicts:
        mark = "ok  " if ok else "FAIL"
        print(f"  {mark} {case.label:<40} {room:<4} {text}")
        if not ok:
            for m in messages:
                print(f"         {m}")

    print()
    print(f"{'instrument':<24} {'tones':>5} {'harm.':>5} {'med|dB|':>7} {'max|dB|':>7} "
          f"{'med h6-10':>9} {'med|ct|':>7} {'max|ct|':>7}")
    for name, acc in per_instrument.items():
        db, upper, cents = np.array(acc["db"]), np.array(acc["upper"]), np.array(acc["cents"])
        print(f"{name:<24} {acc['tones']:5d} {len(db):5d} "
              f"{fmt(np.median(db) if len(db) else None, '.2f', 7)} "
              f"{fmt(db.max() if len(db) else None, '.2f', 7)} "
              f"{fmt(np.median(upper) if len(upper) else None, '+.2f', 9)} "
              f"{fmt(np.median(cents) if len(cents) else None, '.1f', 7)} "
              f"{fmt(cents.max() if len(cents) else None, '.1f', 7)}")
    print()
    print("notes kept under their names, per instrument and room "
          "(rows whose f0 lies below a0 in brackets):")
    accepted = {}
    for case, room, status, messages, judged in results:
        if case.expect == "refused":
            continue
        acc = accepted.setdefault(case.instrument, {})
        kept, played, low = acc.get(room, (0, 0, 0))
        kept += sum(1 for row, p, _ in judged if p is not None and row["tone"] == note_name(p))
        low += sum(1 for row, _, _ in judged if row["f0"] < A0_HZ)
        acc[room] = (kept, played + len(played_keys(case)), low)
    all_rooms = sorted({room for acc in accepted.values() for room in acc})
    print(f"  {'instrument':<24} " + " ".join(f"{r:>11}" for r in all_rooms) + f" {'all':>11}")
    totals = [0, 0, 0]
    for name, acc in accepted.items():
        cells, sums = [], [0, 0, 0]
        for r in all_rooms:
            if r in acc:
                kept, played, low = acc[r]
                cells.append(f"{kept}/{played}" + (f" [{low}]" if low else ""))
                sums = [sums[0] + kept, sums[1] + played, sums[2] + low]
            else:
                cells.append("-")
        if not name.startswith(INHARMONIC):
            totals = [t + v for t, v in zip(totals, sums)]
        print(f"  {name:<24} " + " ".join(f"{c:>11}" for c in cells) +
              f" {sums[0]}/{sums[1]}".rjust(12) + (f" [{sums[2]}]" if sums[2] else ""))
    if totals[1]:
        print(f"  all but {INHARMONIC}: {totals[0]} of {totals[1]} ({100.0 * totals[0] / totals[1]:.1f} %), "
              f"{totals[2]} below a0")
    print()
    print(f"{len(verdicts) - failures} of {len(verdicts)} cases as they must be")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
