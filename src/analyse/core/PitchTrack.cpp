// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/PitchTrack.h"

#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <complex>

namespace analyse::dsp {

// Projects windowed frames of the samples on kernels at the multiples of f0 and turns the phase
// change from one frame to the next into cycles and Hz. Each frame adds an entry to centre and
// cycles, each pair of neighbouring frames one to frequency, so frequency is one shorter;
// vibratoCycleStarts leans on this when it pairs frequency[k] with centre[k] and centre[k + 1]. It
// then searches the tracked pitch for rises through its mean. A track without frames gives it
// nothing to search, and it returns an empty list.
PitchTrack trackPitch(std::span<const float> x, std::size_t from, std::size_t to, double rate,
                      double f0) {
    PitchTrack track;
    const double period = rate / f0;
    const std::size_t length = std::max<std::size_t>(
        8, std::size_t(std::lround(
               std::max(kTrackFramePeriods * period, kTrackShortestFrameSeconds * rate))));
    const std::size_t hop = std::max<std::size_t>(
        1, std::size_t(
               std::lround(std::min(kTrackHopPeriods * period, kTrackLongestHopSeconds * rate))));
    // Two frames are the least that give a phase advance. The check also keeps the unsigned
    // x.size() - length from wrapping where last is set.
    if (x.size() < length + hop)
        return track;
    const int harmonics = std::clamp(
        int(std::min(kHighestHarmonicHz, rate / kTrackNyquistMargin) / f0), 1, kTrackHarmonics);

    // Symmetric Blackman-Harris frames: the phase at the centre does not
    // depend on how far the tone is off the frequency looked at.
    std::vector<double> window(length);
    for (std::size_t m = 0; m < length; ++m)
        window[m] = blackmanHarris(2.0 * kPi * double(m) / double(length - 1));
    std::vector<std::vector<double>> kernelsRe(static_cast<std::size_t>(harmonics)),
        kernelsIm(kernelsRe);
    for (int n = 1; n <= harmonics; ++n) {
        auto &kernelRe = kernelsRe[std::size_t(n - 1)];
        auto &kernelIm = kernelsIm[std::size_t(n - 1)];
        kernelRe.resize(length);
        kernelIm.resize(length);
        // Every frame reuses these kernels, counted from its own first sample, so the phases of
        // two frames differ by all that the tone advanced over the hop, less whole turns.
        const double omega = 2.0 * kPi * n * f0 / rate;
        for (std::size_t m = 0; m < length; ++m) {
            const double win = window[m];
            kernelRe[m] = win * std::cos(omega * double(m));
            kernelIm[m] = -win * std::sin(omega * double(m));
        }
    }
    const double half = double(length - 1) / 2.0;
    // The first centre lies about a hop before from, or the first frame starts at sample 0 where
    // there is no room; the test guards the unsigned subtraction. With from 1000, half 255.5 and
    // hop 128 the first frame starts at 617, its centre at 872.5.
    const std::size_t first = from > std::size_t(half) + hop ? from - std::size_t(half) - hop : 0;
    const std::size_t last = std::min(x.size() - length, to + hop);
    std::vector<std::complex<double>> previous(static_cast<std::size_t>(harmonics)),
        current(previous);
    std::vector<double> frequencies;
    double cycles = 0.0;
    for (std::size_t start = first; start <= last; start += hop) {
        for (int n = 1; n <= harmonics; ++n) {
            const double *kernelRe = kernelsRe[std::size_t(n - 1)].data();
            const double *kernelIm = kernelsIm[std::size_t(n - 1)].data();
            const float *frame = x.data() + start;
            // Four sums side by side, which the processor adds at once.
            double re[4] = {}, im[4] = {};
            std::size_t m = 0;
            for (; m + 4 <= length; m += 4)
                for (std::size_t k = 0; k < 4; ++k) {
                    re[k] += frame[m + k] * kernelRe[m + k];
                    im[k] += frame[m + k] * kernelIm[m + k];
                }
            for (; m < length; ++m) {
                re[0] += frame[m] * kernelRe[m];
                im[0] += frame[m] * kernelIm[m];
            }
            current[std::size_t(n - 1)] = {(re[0] + re[1]) + (re[2] + re[3]),
                                           (im[0] + im[1]) + (im[2] + im[3])};
        }
        if (!track.centre.empty()) {
            // Each harmonic's phase advance over one hop, as the fundamental's.
            double sum = 0.0, weights = 0.0, reference = 0.0, strongest = -1.0;
            for (int n = 1; n <= harmonics; ++n) {
                const double weight =
                    std::abs(current[std::size_t(n - 1)]) * std::abs(previous[std::size_t(n - 1)]);
                if (weight > strongest) {
                    strongest = weight;
                    // The frames' phases are taken at their own starts, one
                    // hop apart: what the tone itself advanced is the
                    // expected n * f0 * hop plus the measured difference.
                    const double expected = 2.0 * kPi * n * f0 * double(hop) / rate;
                    const double measured = std::arg(current[std::size_t(n - 1)] *
                                                     std::conj(previous[std::size_t(n - 1)]));
                    // The strongest harmonic settles the whole turns for the others. This holds
                    // while it strays less than half a turn per hop from n * f0.
                    reference = (expected + wrapPhase(measured - expected)) / n;
                }
            }
            for (int n = 1; n <= harmonics; ++n) {
                const std::complex<double> ratio =
                    current[std::size_t(n - 1)] * std::conj(previous[std::size_t(n - 1)]);
                // A phase error shrinks by n when divided down to the fundamental, hence the n *
                // n. With reference at 1.00 cycle, a harmonic 3 that shows 0.03 of a cycle is read
                // as 3.03 and gives 1.01; over a hop of 240 samples at 48000 Hz that is 202 Hz.
                const double weight = std::abs(ratio) * n * n;
                const double advance = n * reference + wrapPhase(std::arg(ratio) - n * reference);
                sum += weight * advance / n;
                weights += weight;
            }
            // Silent frames weigh nothing; the count then runs on at f0.
            const double advance = weights > 0.0 ? sum / weights : 2.0 * kPi * f0 * hop / rate;
            cycles += advance / (2.0 * kPi);
            frequencies.push_back(advance / (2.0 * kPi) * rate / double(hop));
            track.frequency.push_back(frequencies.back());
        }
        track.centre.push_back(double(start) + half);
        track.cycles.push_back(cycles);
        std::swap(previous, current);
    }
    if (frequencies.size() >= 2) {
        const Spread s = spreadOf(frequencies);
        track.spread = s.deviation / s.mean;
    }
    return track;
}

std::vector<double> vibratoCycleStarts(const PitchTrack &track, double from, double to) {
    std::vector<double> starts;
    std::vector<double> inside;
    for (std::size_t k = 0; k < track.frequency.size(); ++k) {
        const double at = 0.5 * (track.centre[k] + track.centre[k + 1]);
        if (at >= from && at < to)
            inside.push_back(track.frequency[k]);
    }
    if (inside.size() < 4)
        return starts;
    const Spread s = spreadOf(inside);
    const double mean = s.mean;
    // A rise counts once the pitch has been well below its mean, so that
    // the jitter of a frame does not.
    const double below = -kVibratoArmDeviations * s.deviation;
    bool armed = false;
    // Stops one short of the last frequency, since next needs centre[k + 2].
    for (std::size_t k = 0; k + 1 < track.frequency.size(); ++k) {
        const double a = track.frequency[k] - mean, b = track.frequency[k + 1] - mean;
        const double at = 0.5 * (track.centre[k] + track.centre[k + 1]);
        const double next = 0.5 * (track.centre[k + 1] + track.centre[k + 2]);
        if (at < from || next >= to)
            continue;
        // Arming comes before the crossing test, so a single steep step can do both. Once set,
        // armed lasts until a crossing uses it up.
        if (a < below)
            armed = true;
        if (armed && a < 0.0 && b >= 0.0) {
            // Linear between the two midpoints: a = -2 and b = 6 put the crossing a quarter of the
            // way along. As a < 0 <= b, the divisor is positive.
            starts.push_back(at + (next - at) * (-a / (b - a)));
            armed = false;
        }
    }
    return starts;
}

} // namespace analyse::dsp
