// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fourth stage: reading a stretch anew along the pitch track the
// stretch stage handed on, so that a tone with vibrato is measured as if it
// held still.

#include "analyse/core/PitchTrack.h"
#include "analyse/core/Spectral.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace analyse::dsp {

// A windowed sinc (16 samples either side, Blackman window) tabulated at
// 1/256 sample, for reading a signal between its samples: flat within
// 0.01 dB far beyond 10 kHz at the usual sample rates.
class Interpolator {
public:
    static constexpr int kHalf = 16;
    static constexpr int kSteps = 256;

    Interpolator() : m_table(std::size_t(2 * kHalf * kSteps + 2)) {
        for (std::size_t i = 0; i < m_table.size(); ++i) {
            const double t = double(i) / kSteps - kHalf; // -kHalf ... kHalf
            const double sinc = t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
            const double a = kPi * (t / kHalf + 1.0);
            const double win = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
            m_table[i] = std::abs(t) >= kHalf ? 0.0 : sinc * win;
        }
    }

    // The kernel's taps for reading at `position`: sample whole + m gets
    // weight taps[m + kHalf - 1], m from 1 - kHalf to kHalf; `whole`
    // receives the sample the position lies after.
    void taps(double position, long long &whole, double (&taps)[2 * kHalf]) const {
        whole = static_cast<long long>(std::floor(position));
        const double fraction = position - double(whole);
        for (int m = -kHalf + 1; m <= kHalf; ++m) {
            // Kernel at t = fraction - m.
            const double u = (fraction - m + kHalf) * kSteps;
            const std::size_t j = std::size_t(u);
            const double f = u - double(j);
            taps[m + kHalf - 1] = m_table[j] + f * (m_table[j + 1] - m_table[j]);
        }
    }

    // `x` read with the taps of a position.
    static float apply(std::span<const float> x, long long whole, const double (&taps)[2 * kHalf]) {
        const long long size = static_cast<long long>(x.size());
        double sum = 0.0;
        if (whole - kHalf + 1 >= 0 && whole + kHalf < size) {
            const float *p = x.data() + (whole - kHalf + 1);
            for (int k = 0; k < 2 * kHalf; ++k)
                sum += p[k] * taps[k];
            return float(sum);
        }
        for (int m = -kHalf + 1; m <= kHalf; ++m) {
            const long long i = whole + m;
            if (i >= 0 && i < size)
                sum += x[std::size_t(i)] * taps[m + kHalf - 1];
        }
        return float(sum);
    }

    float at(std::span<const float> x, double position) const {
        const long long whole = static_cast<long long>(std::floor(position));
        const double fraction = position - double(whole);
        double sum = 0.0;
        for (int m = -kHalf + 1; m <= kHalf; ++m) {
            const long long i = whole + m;
            if (i < 0 || i >= static_cast<long long>(x.size()))
                continue;
            // Kernel at t = fraction - m.
            const double u = (fraction - m + kHalf) * kSteps;
            const std::size_t j = std::size_t(u);
            const double f = u - double(j);
            sum += x[std::size_t(i)] * (m_table[j] + f * (m_table[j + 1] - m_table[j]));
        }
        return float(sum);
    }

private:
    std::vector<double> m_table;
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
