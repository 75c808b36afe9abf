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

mkdir -p "$examples"
rm -rf "$examples/klano ƒ"
mv "$work/out/klano ƒ" "$examples/"
echo "wrote $examples/klano ƒ"
