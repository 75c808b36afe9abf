#!/bin/bash
# Regenerates the sample database examples/klano ƒ/ from tools/make_sample.cpp.
# The generator is deterministic, so the result matches the committed files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
examples="$(cd "$here/.." && pwd)/examples"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -o "$work/make_sample" "$here/make_sample.cpp"
"$work/make_sample" "$work/out"

# Only the generated instruments are replaced; the folder also holds those
# that tools/make_real_sample.sh analysed from rendered recordings.
mkdir -p "$examples/klano ƒ"
for instrument in "$work/out/klano ƒ"/*/; do
    name=$(basename "$instrument")
    rm -rf "${examples:?}/klano ƒ/$name"
    mv "$instrument" "$examples/klano ƒ/$name"
done
echo "wrote the generated instruments into $examples/klano ƒ"
