// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Following the pitch of a tone through a stretch, and reading the stretch
// anew along it: how a tone with vibrato is measured as if it held still.

#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace analyse::dsp {

// The phase of the fundamental followed through a stretch, frame by frame:
// frames of four periods (at least 5 ms) every two periods (at most 5 ms),
// each giving the phase of the first few harmonics at its centre. Their
// advance from frame to frame, unwrapped against the fundamental's, is the
// number of cycles the tone has made.
struct PitchTrack {
    std::vector<double> centre;    // samples from the start of the sound
    std::vector<double> cycles;    // of the fundamental, at each centre
    std::vector<double> frequency; // Hz, from each centre to the next
    double spread = 0.0;           // RMS of the frame-to-frame frequency, relative to its mean
};

PitchTrack trackPitch(std::span<const float> x, std::size_t from, std::size_t to, double rate,
                      double f0);

// Within [from, to): the times (samples) at which the pitch rises through
// its mean, each the start of a whole cycle of the vibrato; between two of
// them the mean pitch is the vibrato's centre.
std::vector<double> vibratoCycleStarts(const PitchTrack &track, double from, double to);

// The cycle count of a track at a position, linear between its frames and
// continued at the end frames' speed beyond them.
class CycleClock {
public:
    explicit CycleClock(const PitchTrack &track) : m_track(track) {}

    double at(double position) {
        const auto &c = m_track.centre;
        while (m_k + 2 < c.size() && position > c[m_k + 1])
            ++m_k;
        return m_track.cycles[m_k] + (position - c[m_k]) * slope(m_k);
    }

    // The position where the count reaches `cycles`; positions asked for
    // must not decrease.
    double positionOf(double cycles) {
        const auto &y = m_track.cycles;
        while (m_k + 2 < y.size() && cycles > y[m_k + 1])
            ++m_k;
        const double s = slope(m_k);
        return m_track.centre[m_k] + (s > 0.0 ? (cycles - y[m_k]) / s : 0.0);
    }

    void restart() { m_k = 0; }

private:
    double slope(std::size_t k) const {
        return (m_track.cycles[k + 1] - m_track.cycles[k]) /
               (m_track.centre[k + 1] - m_track.centre[k]);
    }
    const PitchTrack &m_track;
    std::size_t m_k = 0;
};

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
