#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program icon data/icons/org.klano.Reader.svg into the PNGs next
# to it (data/icons/<size>/org.klano.Reader.png), which are committed: the
# build needs no SVG renderer. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
klano_ensure_packages "${KLANO_DOC_PACKAGES[@]}"
id=org.klano.Reader
for size in 48 128 256; do
    mkdir -p "data/icons/$size"
    rsvg-convert -w "$size" -h "$size" -o "data/icons/$size/$id.png" "data/icons/$id.svg"
done
