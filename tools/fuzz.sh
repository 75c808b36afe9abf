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
klano_ensure_packages "${KLANO_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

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
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
    corpus="$dir/corpus/$target"
    mkdir -p "$corpus"
    echo "== $target for ${seconds} s"
    "$dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/$target-" "$corpus" "${seeds[@]}"
done
echo "fuzzing done: ${#targets[@]} target(s), no crash"
