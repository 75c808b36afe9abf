#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets in fuzz/ with clang (AddressSanitizer and
# UBSan) into ./build-fuzz and runs each one for a short while, seeded with
# the files of the sample database.
#   tools/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh

seconds=${1:-60}
read -ra fuzz_packages <<<"$(klano_fuzz_packages)"
klano_ensure_packages "${KLANO_BUILD_PACKAGES[@]}" "${fuzz_packages[@]}"

dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKLANO_FUZZ=ON -DKLANO_BENCH=OFF

targets=()
for src in fuzz/fuzz_*.cpp; do
    [[ -e "$src" ]] && targets+=("$(basename "$src" .cpp)")
done
if ((${#targets[@]} == 0)); then
    echo "no fuzz targets"
    exit 0
fi
ninja -C "$dir" "${targets[@]}"

seeds=()
for folder in examples/klano\ ƒ/*/; do
    seeds+=("$folder")
done
# The analyser's seeds: short recordings in the formats it reads, made here
# (a tone with a few harmonics, then silence, then a second tone).
audio="$dir/seeds/audio"
mkdir -p "$audio"
python3 - "$audio" <<'PY'
import math, struct, sys, wave
for rate, width, name in ((8000, 1, "u8"), (11025, 2, "s16")):
    frames = []
    for i in range(int(0.9 * rate)):
        t = i / rate
        on = t < 0.35 or t > 0.6
        v = sum(0.3 / n * math.cos(2 * math.pi * n * 220 * t) for n in range(1, 5)) if on else 0.0
        frames.append(v)
    with wave.open(f"{sys.argv[1]}/seed-{name}.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(rate)
        if width == 1:
            w.writeframes(bytes(int(128 + 120 * v) for v in frames))
        else:
            w.writeframes(b"".join(struct.pack("<h", int(30000 * v)) for v in frames))
PY
seeds+=("$audio")
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
    corpus="$dir/corpus/$target"
    mkdir -p "$corpus"
    echo "== $target for ${seconds} s"
    "$dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/$target-" "$corpus" "${seeds[@]}"
done
echo "fuzzing done: ${#targets[@]} target(s), no crash"
