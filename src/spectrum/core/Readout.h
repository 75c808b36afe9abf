// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value readout under the mouse: which harmonic a pressed column shows,
// and the three texts written below the axis.

#include "spectrum/core/SpectrumScale.h"
#include "spectrum/core/ToneFile.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace spectrum {

// How a spectrum picture was painted: what decides which pixel belongs to
// which harmonic line.
struct PlotLayout {
    Scale scale;
    double freq = 0.0;       // fundamental; harmonic i + 1 at (i + 1) * freq
    std::int32_t anzahl = 0; // rows 0 ... anzahl - 1 are drawn
    bool fineLine = true;    // false: lines 3 pixels wide
    bool phase = false;      // phase lines drawn after all level lines
    bool plus20 = false;     // levels raised by 20 dB
};

// The rows that a paint draws: anzahl, but never more than the table holds.
std::size_t drawnRows(const ToneTable &werte, std::int32_t anzahl);

// The row a press at column x reads. When a harmonic's level or phase line
// paints the pixel (x, vert - 3), it is that harmonic, the one drawn last if
// several do. Otherwise (the level axis) the row follows from the frequency
// at x, integer(f / freq), limited to the table. Nothing when freq is not
// positive or the table is empty: there are no harmonics to read.
// The frequency alone is not enough: right of a harmonic's column it already
// names the next harmonic, so the two right columns of a broad line, and
// lines crowded into one column, would read a neighbour's values.
std::optional<std::size_t> readoutRow(int x, const ToneTable &werte, const PlotLayout &layout);

// "f = 1,234.5 Hz"
QString frequencyText(double f);
// "p = -6.02 dB"
QString levelText(double level);
// "π = 89.95°", the phase in radians converted with 3.14157.
QString phaseText(double phase);

} // namespace spectrum
