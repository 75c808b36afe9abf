#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the synthetic database tests/fixtures/klano ƒ/ of the tests from
# tools/make_sample.cpp. The generator is deterministic, so the result matches
# the committed files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fixtures="$(cd "$here/.." && pwd)/tests/fixtures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -o "$work/make_sample" "$here/make_sample.cpp"
"$work/make_sample" "$work/out"

rm -rf "${fixtures:?}/klano ƒ"
mkdir -p "$fixtures"
mv "$work/out/klano ƒ" "$fixtures/klano ƒ"
echo "wrote $fixtures/klano ƒ"
