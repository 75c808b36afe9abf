#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints which keys of a SoundFont 2 preset sound a recording at its own pitch.

A sound font records a few notes of an instrument and plays every other key
by transposing the nearest recording. A key plays a recording untransposed
when it is that recording's root key in the zone sounding there: the
instrument zone's overridingRootKey generator where it has one, else the
sample header's byOriginalPitch, less the coarseTune of the preset and
instrument zones. This reads the font's preset, instrument and sample headers
(the pdta chunk: phdr/pbag/pgen, inst/ibag/igen, shdr) and prints those keys.

Usage: sf2_root_keys.py [--velocity V] FONT.sf2 [BANK:PROGRAM ...]

One line per preset (all presets when none is named):
    BANK:PROGRAM<TAB>NAME<TAB>KEY KEY ...
keys as MIDI note numbers (60 = c4), ascending. A key is listed when every
zone that sounds there (inside the preset zone's and the instrument zone's key
and velocity ranges, a global zone's generators as defaults) plays its sample
there untransposed; with --velocity only zones that sound at velocity V count.
A zone whose root key lies outside its own key range never plays its sample at
its own pitch. Python's standard library only.
"""

import struct
import sys

# Generator numbers of the SoundFont 2.01 format.
GEN_INSTRUMENT = 41
GEN_KEY_RANGE = 43
GEN_VEL_RANGE = 44
GEN_COARSE_TUNE = 51
GEN_SAMPLE_ID = 53
GEN_SCALE_TUNING = 56
GEN_OVERRIDING_ROOT_KEY = 58

PHDR = struct.Struct("<20sHHHIII")
BAG = struct.Struct("<HH")
GEN = struct.Struct("<HH")
INST = struct.Struct("<20sH")
SHDR = struct.Struct("<20sIIIIIBbHH")

UNPITCHED = 255  # byOriginalPitch of a sample without a pitch: played as c4
UNPITCHED_ROOT = 60


class FontError(Exception):
    pass


def chunks(data, start, end):
    """Yields (id, offset of body, size) of the RIFF chunks in data[start:end]."""
    pos = start
    while pos + 8 <= end:
        ident = data[pos : pos + 4]
        (size,) = struct.unpack_from("<I", data, pos + 4)
        body = pos + 8
        if body + size > end:
            raise FontError(f"chunk {ident!r} at {pos} runs past its container")
        yield ident, body, size
        pos = body + size + (size & 1)


def read_pdta(path):
    """The records of the pdta list, by chunk name, each a list of tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"sfbk":
        raise FontError(f"{path} is not a SoundFont 2 file")
    (riff_size,) = struct.unpack_from("<I", data, 4)
    end = min(len(data), 8 + riff_size)
    for ident, body, size in chunks(data, 12, end):
        if ident == b"LIST" and data[body : body + 4] == b"pdta":
            records = {}
            layouts = {b"phdr": PHDR, b"pbag": BAG, b"pgen": GEN, b"inst": INST,
                       b"ibag": BAG, b"igen": GEN, b"shdr": SHDR}
            for sub, sbody, ssize in chunks(data, body + 4, body + size):
                layout = layouts.get(sub)
                if layout is None:
                    continue
                if ssize % layout.size:
                    raise FontError(f"{sub.decode()} is not a whole number of records")
                records[sub.decode()] = [layout.unpack_from(data, sbody + i)
                                         for i in range(0, ssize, layout.size)]
            missing = set(layouts) - {k.encode() for k in records}
            if missing:
                raise FontError("pdta lacks " + ", ".join(sorted(m.decode() for m in missing)))
            return records
    raise FontError(f"{path} has no pdta list")


def name_of(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1").strip()


def zones(bags, gens, first, last):
    """The zones of bags[first:last] as dicts generator -> raw 16-bit amount.

    The first zone is global when its last generator is not the terminal one
    (instrument or sampleID); its generators are defaults for the others.
    """
    result = []
    for b in range(first, last):
        g0, g1 = bags[b][0], bags[b + 1][0]
        result.append({oper: amount for oper, amount in gens[g0:g1]})
    return result


def split_global(zone_list, terminal):
    if zone_list and terminal not in zone_list[0]:
        return zone_list[0], zone_list[1:]
    return {}, zone_list


def byte_range(amount):
    return amount & 0xFF, amount >> 8


def signed(amount):
    return amount - 0x10000 if amount >= 0x8000 else amount


def intersect(a, b):
    return max(a[0], b[0]), min(a[1], b[1])


def own_keys(pdta, preset_index, velocity):
    """Keys where preset phdr[preset_index] plays only samples at their own pitch."""
    phdr, pbag, pgen = pdta["phdr"], pdta["pbag"], pdta["pgen"]
    inst, ibag, igen, shdr = pdta["inst"], pdta["ibag"], pdta["igen"], pdta["shdr"]
    # key -> whether every zone sounding at that key plays its sample there
    # untransposed; a key layered with a transposed sample is no recording.
    untransposed = {}
    first, last = phdr[preset_index][3], phdr[preset_index + 1][3]
    pglobal, pzones = split_global(zones(pbag, pgen, first, last), GEN_INSTRUMENT)
    for pz in pzones:
        if GEN_INSTRUMENT not in pz:
            continue
        pz = {**pglobal, **pz}
        pkeys = byte_range(pz.get(GEN_KEY_RANGE, 0x7F00))
        pvels = byte_range(pz.get(GEN_VEL_RANGE, 0x7F00))
        i = pz[GEN_INSTRUMENT]
        if i + 1 >= len(inst):
            raise FontError(f"preset zone names instrument {i}, which does not exist")
        ifirst, ilast = inst[i][1], inst[i + 1][1]
        iglobal, izones = split_global(zones(ibag, igen, ifirst, ilast), GEN_SAMPLE_ID)
        for iz in izones:
            if GEN_SAMPLE_ID not in iz:
                continue
            iz = {**iglobal, **iz}
            lo, hi = intersect(pkeys, byte_range(iz.get(GEN_KEY_RANGE, 0x7F00)))
            vel_lo, vel_hi = intersect(pvels, byte_range(iz.get(GEN_VEL_RANGE, 0x7F00)))
            if lo > hi or vel_lo > vel_hi:
                continue
            if velocity is not None and not vel_lo <= velocity <= vel_hi:
                continue
            s = iz[GEN_SAMPLE_ID]
            if s + 1 >= len(shdr):
                raise FontError(f"instrument zone names sample {s}, which does not exist")
            root = signed(iz.get(GEN_OVERRIDING_ROOT_KEY, 0xFFFF))
            if root < 0:
                root = shdr[s][6]
                if root == UNPITCHED:
                    root = UNPITCHED_ROOT
            # A key plays the sample (key - root) semitones plus the coarse
            # tuning of both levels away from its recorded pitch; some fonts
            # mark every sample c4 and reach its pitch by coarse tuning alone.
            # Where the scale tuning is not 100 cents a key, the keys do not
            # move the pitch in semitones and no key is the recording's own.
            coarse = signed(iz.get(GEN_COARSE_TUNE, 0)) + signed(pz.get(GEN_COARSE_TUNE, 0))
            scale = iz.get(GEN_SCALE_TUNING, 100) + (signed(pz.get(GEN_SCALE_TUNING, 0)))
            own = root - coarse if scale == 100 else None
            for key in range(lo, hi + 1):
                untransposed[key] = untransposed.get(key, True) and key == own
    return sorted(k for k, plain in untransposed.items() if plain)


def main(argv):
    velocity = None
    args = argv[1:]
    if len(args) >= 2 and args[0] == "--velocity":
        velocity = int(args[1])
        args = args[2:]
    if not args or args[0].startswith("-"):
        print(__doc__.split("\n\n")[2], file=sys.stderr)
        return 2
    try:
        pdta = read_pdta(args[0])
    except (OSError, FontError) as e:
        print(f"sf2_root_keys: {e}", file=sys.stderr)
        return 1
    wanted = []
    for spec in args[1:]:
        bank, _, program = spec.partition(":")
        wanted.append((int(bank), int(program)))
    phdr = pdta["phdr"]
    # The last preset header only ends the list (EOP).
    found = {(h[2], h[1]): i for i, h in enumerate(phdr[:-1])}
    status = 0
    for bank, program in wanted or sorted(found):
        i = found.get((bank, program))
        if i is None:
            print(f"sf2_root_keys: no preset {bank}:{program}", file=sys.stderr)
            status = 1
            continue
        keys = " ".join(str(k) for k in own_keys(pdta, i, velocity))
        print(f"{bank}:{program}\t{name_of(phdr[i][0])}\t{keys}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
