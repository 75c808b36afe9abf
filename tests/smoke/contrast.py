#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The contrast of texts as a screenshot shows them, by the WCAG ratio.

    contrast.py SCREENSHOT NAME=X,Y,W,H ...

For each region: its ground is its commonest colour, its text the pixel
that stands out most from that ground (the core of a glyph, not its smoothed
edge). Prints one line per region with the ratio, the two colours and the
rows the text covers (its top and bottom, relative to the region), and
"text: none" where nothing stands out at all. ImageMagick's convert cuts the
regions out, as PPM.
"""
import subprocess
import sys
from collections import Counter


def region_pixels(image, x, y, w, h):
    ppm = subprocess.run(
        ["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
        check=True, capture_output=True).stdout
    # P6, width, height, maximum, then the samples.
    fields = []
    pos = 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    data = ppm[pos:pos + width * height * 3]
    return width, height, [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


def luminance(c):
    def channel(v):
        s = v / 255.0
        return s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
    r, g, b = c
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def hexcolour(c):
    return "#%02x%02x%02x" % c


def main():
    image = sys.argv[1]
    for spec in sys.argv[2:]:
        name, box = spec.split("=", 1)
        x, y, w, h = (int(v) for v in box.split(","))
        width, _, pixels = region_pixels(image, x, y, w, h)
        ground = Counter(pixels).most_common(1)[0][0]
        text = max(pixels, key=lambda c: ratio(c, ground))
        best = ratio(text, ground)
        if best <= 1.0:
            print(f"{name}: text: none, ground {hexcolour(ground)}")
            continue
        # Rows holding pixels at least half as far from the ground as the
        # text's core: the ink of the glyphs.
        rows = [i // width for i, c in enumerate(pixels) if ratio(c, ground) >= 1 + (best - 1) / 2]
        print(f"{name}: {best:.2f}:1 text {hexcolour(text)} on {hexcolour(ground)}"
              f" rows {min(rows)}-{max(rows)} of {h}")


if __name__ == "__main__":
    main()
