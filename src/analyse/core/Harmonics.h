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
    // Amplitude of the recording's noise floor over its band: what noise
    // alone would put there.
    std::vector<double> noise;
    // The share of the power of all channels that lies near the harmonics
    // (within kOneToneSpread): what one tone explains.
    double explained = 0.0;
    bool stretched = false; // partials off n * f0, as a stiff string's
    // The loudest channel's spectrum over the whole stretch, for the
    // one-tone decision (OneTone.h): power per bin of `bin` Hz, zero-padded
    // twice, `lobe` Hz the bin of the unpadded window.
    struct Spectrum {
        std::vector<double> power;
        double bin = 0.0;
        double lobe = 0.0;
        double rate = 0.0; // of the samples, per second
    } spectrum;
};

// The harmonics of `window` (channels of the stretch, `loudest` the one the
// pitch and phases come from) near the fundamental `coarse`. Empty
// magnitudes when not even the second harmonic fits below the top.
// The recording's own noise floor per bin of `averaged` (bins of `bin`
// Hz): a low quantile (kNoiseFloorQuantile) of the bins that lie outside
// the main lobes of `frequencies`, the partials of `f0`. Other partials,
// aliases and a room's spread fill only some of them; noise fills all.
double noiseFloorBin(const std::vector<double> &averaged, double bin, double f0,
                     const std::vector<double> &frequencies);

Measurement measureHarmonics(const Channels &window, std::size_t loudest, double rate,
                             double coarse);

} // namespace analyse
