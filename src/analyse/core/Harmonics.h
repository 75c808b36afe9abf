// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fifth stage: the harmonics of the stretch, read along the pitch where
// it moves. Each harmonic's level is the power in its band around n * f0
// (or around its stretched place), what a long-term band-power measurement
// gives, whatever vibrato and a room do to its phase; its phase is that of
// a cosine at the stretch's start.

#include "analyse/core/Sounds.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace analyse {

struct Measurement {
    double f0 = 0.0;
    std::vector<double> frequencies;           // of each harmonic, Hz
    std::vector<double> magnitudes;            // amplitude of its band's power, channels combined
    std::vector<std::complex<double>> loudest; // at its frequency, in the loudest channel
    std::vector<double> noise;                 // amplitude of the noise in its band
    // The share of the power of all channels that lies near the harmonics
    // (within kOneToneSpread): what one tone explains.
    double explained = 0.0;
    bool stretched = false; // partials off n * f0, as a stiff string's
    int split = 0;          // harmonics whose band holds two tones' partials
    // The strongest peak among the first harmonics that belongs to none of
    // them, relative to the spectrum's loudest bin (power).
    double stray = 0.0;
    int off = 0; // strong harmonics whose peak lies off their place
};

// The harmonics of `window` (channels of the stretch, `loudest` the one the
// pitch and phases come from) near the fundamental `coarse`. Empty
// magnitudes when not even the second harmonic fits below the top.
Measurement measureHarmonics(const Channels &window, std::size_t loudest, double rate,
                             double coarse);

} // namespace analyse
