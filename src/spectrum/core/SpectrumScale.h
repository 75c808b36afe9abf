// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the spectrum plot: the scale derived from the canvas
// size, and the mappings of frequency, level and phase to pixels. Every
// result is an Int32 by truncation toward zero, bounded for any input.

#include <cstdint>

namespace spectrum {

// Phases are scaled by this constant (not by pi) when drawn.
constexpr double kPhaseScale = 3.1415;
// The readout converts radians to degrees with this divisor.
constexpr double kDegreeDivisor = 3.14157;
// Levels at or below this many dB lie on the frequency axis.
constexpr int kLevelFloor = -80;
// While +20 dB is on, levels are drawn this much higher.
constexpr int kLevelShift = 20;

// Where a plot puts its lines: painting and the readout both go through it,
// so a pixel read back is the pixel that was drawn.
struct Scale {
    double factor = 0.0;    // pixels per unit of natural logarithm
    std::int32_t yAxis = 0; // x at which ln f is 0 (1 Hz)
    std::int32_t vert = 0;  // y of the frequency axis

    std::int32_t x(double f) const;                         // frequencyToX
    double frequencyAt(int x) const;                        // xToFrequency
    std::int32_t levelTop(double level, bool plus20) const; // levelToY
    std::int32_t phaseTop(double phase) const;              // phaseToY
};

// The scale for a canvas of width x height with margin rand: 20 Hz falls on
// x = rand, 10 kHz on x = width - rand, the axis lies at two thirds of height.
Scale computeScale(int width, int height, int rand);

// x = integer(ln f * factor + yAxis).
std::int32_t frequencyToX(double f, double factor, std::int32_t yAxis);

// The frequency at column x: e^((x - yAxis) / factor).
double xToFrequency(int x, double factor, std::int32_t yAxis);

// Top of a harmonic's line: 0 dB reaches y = 4, -80 dB or less stays on the
// axis at vert. With plus20 the level is raised by 20 dB first.
std::int32_t levelToY(double level, bool plus20, std::int32_t vert);

// Top of a phase line: +3.1415 reaches vert / 2, -3.1415 reaches 1.5 * vert.
// NaN counts as a phase of 0.
std::int32_t phaseToY(double phase, std::int32_t vert);

inline std::int32_t Scale::x(double f) const {
    return frequencyToX(f, factor, yAxis);
}
inline double Scale::frequencyAt(int x) const {
    return xToFrequency(x, factor, yAxis);
}
inline std::int32_t Scale::levelTop(double level, bool plus20) const {
    return levelToY(level, plus20, vert);
}
inline std::int32_t Scale::phaseTop(double phase) const {
    return phaseToY(phase, vert);
}

} // namespace spectrum
