// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fourth stage: reading a stretch anew along the pitch track the
// stretch stage handed on, so that a tone with vibrato is measured as if it
// held still.

#include "analyse/core/PitchTrack.h"
#include "analyse/core/Spectral.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace analyse::dsp {

// A windowed sinc (16 samples either side, Blackman window) tabulated at
// 1/256 sample, for reading a signal between its samples: flat within
// 0.01 dB far beyond 10 kHz at the usual sample rates. The table holds one
// row of all 32 taps per 1/256 sample, so that the taps of a position come
// from two neighbouring rows in one sweep.
class Interpolator {
public:
    static constexpr int kHalf = 16;
    static constexpr int kSteps = 256;
    static constexpr std::size_t kTaps = 2 * kHalf;

    Interpolator() : m_rows(std::size_t(kSteps + 1) * kTaps) {
        for (std::size_t p = 0; p <= std::size_t(kSteps); ++p)
            for (std::size_t k = 0; k < kTaps; ++k) {
                // Tap k weighs sample whole + m, m = k + 1 - kHalf, at
                // t = p / kSteps - m.
                const double t = double(p) / kSteps + double(kHalf - 1) - double(k);
                const double sinc = t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
                const double a = kPi * (t / kHalf + 1.0);
                const double win = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
                m_rows[p * kTaps + k] = std::abs(t) >= kHalf ? 0.0 : sinc * win;
            }
    }

    // The kernel's taps for reading at `position`: sample whole + m gets
    // weight taps[m + kHalf - 1], m from 1 - kHalf to kHalf; `whole`
    // receives the sample the position lies after.
    void taps(double position, long long &whole, double (&taps)[kTaps]) const {
        whole = static_cast<long long>(std::floor(position));
        const double u = (position - double(whole)) * kSteps;
        const std::size_t p = std::min(std::size_t(u), std::size_t(kSteps - 1));
        const double f = u - double(p);
        const double *below = m_rows.data() + p * kTaps, *above = below + kTaps;
        for (std::size_t k = 0; k < kTaps; ++k)
            taps[k] = below[k] + f * (above[k] - below[k]);
    }

    // `x` read with the taps of a position.
    static float apply(std::span<const float> x, long long whole, const double (&taps)[kTaps]) {
        const long long size = static_cast<long long>(x.size());
        if (whole - kHalf + 1 >= 0 && whole + kHalf < size) {
            // Four sums side by side (in variables of their own, which stay
            // in registers), which the processor adds at once.
            const float *p = x.data() + (whole - kHalf + 1);
            double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
            for (std::size_t k = 0; k < kTaps; k += 4) {
                a += p[k] * taps[k];
                b += p[k + 1] * taps[k + 1];
                c += p[k + 2] * taps[k + 2];
                d += p[k + 3] * taps[k + 3];
            }
            return float((a + b) + (c + d));
        }
        double sum = 0.0;
        for (int m = -kHalf + 1; m <= kHalf; ++m) {
            const long long i = whole + m;
            if (i >= 0 && i < size)
                sum += x[std::size_t(i)] * taps[m + kHalf - 1];
        }
        return float(sum);
    }

private:
    std::vector<double> m_rows;
};

const Interpolator &interpolator();

// The fourth stage: `range` of each channel read anew at equal steps of the
// tone's phase along `track`, so that each harmonic stands still at n times
// the mean fundamental, the time average of the pitch over the range, which
// `meanHz` receives (at `rate` samples per second).
std::vector<std::vector<float>> readAlongPitch(const std::vector<std::span<const float>> &channels,
                                               const PitchTrack &track, std::size_t begin,
                                               std::size_t length, double rate, double *meanHz);

} // namespace analyse::dsp
