// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Harmonics.h"

#include "analyse/core/Pitch.h"
#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace analyse {

using namespace dsp;

namespace {

// The power in `power` (bins of `bin` Hz, an unpadded bin `lobe` Hz) that
// lies near one of `frequencies`, the partials of `f0`, and all of it.
std::pair<double, double> nearHarmonics(const std::vector<double> &power, double bin, double lobe,
                                        const std::vector<double> &frequencies, double f0) {
    std::vector<char> near(power.size(), 0);
    for (const double f : frequencies) {
        const double reach =
            std::min(kOneToneSpread * f, kOneToneSpreadOfF0 * f0) + kMainLobeBins * lobe;
        const auto lo = std::size_t(std::max(1.0, std::ceil((f - reach) / bin)));
        const auto hi = std::min(power.size() - 1, std::size_t(std::floor((f + reach) / bin)));
        for (std::size_t k = lo; k <= hi; ++k)
            near[k] = 1;
    }
    double inside = 0.0, total = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        if (near[k])
            inside += power[k];
    }
    return {inside, total};
}

// The partials of a tone whose overtones are stretched (a piano's): each
// one the peak found near where the ones below it predict it, f0 the
// first. Nothing when the peaks stand where n * f0 puts them.
struct Partials {
    std::vector<double> frequencies;
    bool firstShows = true; // false: the first one is half the second
};

std::optional<Partials> stretchedPartials(const std::vector<double> &power, double bin,
                                          std::span<const float> x, double rate, double f0,
                                          int limit) {
    const double top = std::min(std::max(kHighestHarmonicHz, (limit + kPartialReach) * f0),
                                rate / 2.0 - 4.0 * rate / double(x.size()));
    auto peak = [&](double lo, double hi) { return peakWithin(power, bin, lo, hi); };
    double strongest = 0.0;
    for (int n = 1; n <= std::min(limit, kStiffJudged); ++n)
        strongest =
            std::max(strongest, peak((n - kPartialReach) * f0, (n + kPartialReach) * f0).second);
    // Harmonic when every strong one of the first sixteen peaks lies within
    // a bin and a half of n * f1 (a bin of the window, not of the padding),
    // f1 the first partial where it is strong, else half the second.
    // Stretching pulls the partials sharp, more so the higher they are; a
    // room or noise moves a peak either way. So at least three strong ones
    // must stand sharp, and far more sharp than flat.
    const double tolerance = kSharpBins * rate / double(x.size());
    const double strong = strongest * powerRatio(-kStrongRangeDb);
    const auto lowest = peak((1.0 - kLowPartialReach) * f0, (1.0 + kLowPartialReach) * f0);
    const double reference =
        lowest.second > strong
            ? lowest.first
            : 0.5 * peak(2.0 * (1.0 - kLowPartialReach) * f0, 2.0 * (1.0 + kLowPartialReach) * f0)
                        .first;
    // Above the lowest sharp one, every strong partial is sharp too: a
    // chord's partials stand sharp where one of its tones is tempered, and
    // true where another lies.
    int sharp = 0, flat = 0;
    for (int n = 2; n <= std::min(limit, kStiffJudged); ++n) {
        const auto [frequency, p] = peak((n - kPartialReach) * f0, (n + kPartialReach) * f0);
        if (!(p > strong))
            continue;
        if (frequency - n * reference > tolerance)
            ++sharp;
        else if (n * reference - frequency > tolerance || sharp > 0)
            ++flat;
    }
    if (sharp < kFewestSharpPartials || sharp < kSharpOverFlat * flat)
        return std::nullopt;
    // A struck string sounds its first or second partial strongly; a
    // chord's common divisor has neither.
    const double low = strongest * powerRatio(-kStiffLowPartialDb);
    if (!(lowest.second > low ||
          peak(2.0 * (1.0 - kLowPartialReach) * f0, 2.0 * (1.0 + kLowPartialReach) * f0).second >
              low))
        return std::nullopt;

    // The first partial lies within the few cents that stretching pulls
    // the estimate.
    const auto first = peak((1.0 - kLowPartialReach) * f0, (1.0 + kLowPartialReach) * f0);
    // A first partial far below the strong ones (a horn's, 80 dB down)
    // is noise as often as not; then the second one stands in for it.
    const double weakest = strongest * powerRatio(-kStrongRangeDb);
    const bool shows = first.second > weakest &&
                       first.first > (1.0 - kLowPartialReach) * f0 + bin &&
                       first.first < (1.0 + kLowPartialReach) * f0 - bin;
    const double f1 =
        shows ? first.first
              : 0.5 * peak(2.0 * (1.0 - kLowPartialReach) * f0, 2.0 * (1.0 + kLowPartialReach) * f0)
                          .first;
    std::vector<double> partials{f1};
    Partials found;
    found.firstShows = shows;
    double b = 0.0; // the stretching: f_n = n f1 sqrt((1 + b n^2) / (1 + b))
    for (int n = 2;; ++n) {
        const double predicted = n * f1 * std::sqrt((1.0 + b * n * n) / (1.0 + b));
        const double halfway = 0.5 * (predicted - partials.back());
        if (predicted + halfway > top || n > 999)
            break;
        const auto [frequency, p] = peak(predicted - halfway, predicted + halfway);
        partials.push_back(frequency);
        if (p > strongest * powerRatio(-kStrongRangeDb)) {
            const double q = (frequency / (n * f1)) * (frequency / (n * f1));
            if (double(n * n) > q)
                b = std::max(0.0, (q - 1.0) / (double(n * n) - q));
        }
    }
    // A stiff string's partials follow the one stretching found; a chord's
    // fitted to a divisor stand off it, some by more than a loose series
    // allows.
    int off = 0;
    for (int n = 2; n <= std::min(int(kSplitJudged), int(partials.size())); ++n) {
        const double place = n * f1 * std::sqrt((1.0 + b * n * n) / (1.0 + b));
        const double p =
            peak(partials[std::size_t(n - 1)] - bin, partials[std::size_t(n - 1)] + bin).second;
        if (p >= powerRatio(-kStrongRangeDb) * strongest &&
            std::abs(std::log(partials[std::size_t(n - 1)] / place)) > std::log(kOffSeriesRatio))
            ++off;
    }
    if (off >= kFewestOffHarmonics)
        return std::nullopt;
    found.frequencies = std::move(partials);
    return found;
}

// The squared amplitudes in the bands [f - reach, f + reach] of `power`
// (bins of `bin` Hz), `scale` turning a band's power into a squared
// amplitude.
void addBands(const std::vector<double> &power, double bin, double scale,
              const std::vector<double> &frequencies, const std::vector<double> &reaches,
              std::vector<double> &into) {
    for (std::size_t n = 0; n < frequencies.size(); ++n) {
        const double f = frequencies[n], reach = reaches[n];
        const auto lo = std::size_t(std::max(1.0, std::ceil((f - reach) / bin)));
        const auto hi = std::min(power.size() - 1, std::size_t(std::floor((f + reach) / bin)));
        double sum = 0.0;
        for (std::size_t k = lo; k <= hi; ++k)
            sum += power[k];
        into[n] += sum * scale;
    }
}

// The segments the power is averaged over: kWelchPeriods periods of the
// fundamental, a power of two, no longer than the stretch.
std::size_t welchSegment(std::size_t length, double rate, double f0) {
    std::size_t segment = powerOfTwoAtLeast(std::size_t(kWelchPeriods * rate / f0));
    while (segment > length && segment > 1)
        segment /= 2;
    return segment;
}

} // namespace

double noiseFloorBin(const std::vector<double> &averaged, double bin, double f0,
                     const std::vector<double> &frequencies) {
    // Every bin outside the main lobes of the harmonics, from half the
    // fundamental to the last harmonic: aliases, a room's spread and the
    // skirts of other partials take some of them, the noise all of them.
    std::vector<char> taken(averaged.size(), 0);
    for (const double f : frequencies) {
        const auto lo = std::size_t(std::max(0.0, std::ceil(f / bin - kMainLobeBins)));
        const auto hi =
            std::min(averaged.size() - 1, std::size_t(std::floor(f / bin + kMainLobeBins)));
        for (std::size_t k = lo; k <= hi; ++k)
            taken[k] = 1;
    }
    const auto first = std::size_t(std::ceil(0.5 * f0 / bin));
    const std::size_t last = std::min(
        averaged.size() - 1,
        std::size_t((frequencies.empty() ? f0 : frequencies.back()) / bin + kMainLobeBins));
    std::vector<double> free;
    for (std::size_t k = std::max<std::size_t>(1, first); k <= last; ++k)
        if (!taken[k])
            free.push_back(averaged[k]);
    if (free.empty())
        return 0.0;
    const auto at = free.begin() + std::ptrdiff_t(double(free.size() - 1) * kNoiseFloorQuantile);
    std::nth_element(free.begin(), at, free.end());
    return *at;
}

Measurement measureHarmonics(const Channels &window, std::size_t loudest, double rate,
                             double coarse) {
    Measurement m;
    const std::span<const float> main = window[loudest];
    // One transform of the loudest channel serves the pitch, the phases and
    // its power.
    const std::size_t size = powerOfTwoAtLeast(2 * main.size());
    const FineSpectrum fine(main, rate, size);
    double f0 = refinePitch(fine, coarse);
    const int limit = harmonicLimit(f0, rate, main.size());
    const std::vector<double> power = fine.power();
    const double bin = rate / double(size);
    std::vector<double> frequencies;
    if (limit >= 2) {
        if (auto partials = stretchedPartials(power, bin, main, rate, f0, limit)) {
            frequencies = std::move(partials->frequencies);
            f0 = frequencies.front();
            m.stretched = true;
            if (partials->firstShows) {
                // The first partial to the precision of the direct measurement.
                const double step = rate / double(main.size());
                const auto power1 = [&](double f) { return std::norm(fine.amplitudeAt(f)); };
                f0 = goldenMaximum(power1, f0 - step, f0 + step, step * kRefineGoldenTolerance);
                f0 = parabolicMaximum(power1, f0, 0.25 * step, kRefineRounds + 1);
                frequencies.front() = f0;
            }
        }
    }
    if (frequencies.empty())
        for (int n = 1; n <= limit; ++n)
            frequencies.push_back(n * f0);
    m.f0 = f0;
    m.frequencies = frequencies;
    const std::size_t count = frequencies.size();
    // Each harmonic's band: its quarter tone and the main lobe of the
    // segments' window, no wider than halfway to its neighbours.
    const double lobe = rate / double(main.size());
    const std::size_t segment = welchSegment(main.size(), rate, f0);
    const double segmentBin = rate / double(segment);
    std::vector<double> reaches(count);
    for (std::size_t n = 0; n < count; ++n)
        reaches[n] =
            std::min(0.5 * f0, kOneToneSpread * frequencies[n] + kMainLobeBins * segmentBin);
    std::vector<double> bands(count, 0.0);
    double inside = 0.0, total = 0.0;
    double floorBins = 0.0;
    for (std::size_t c = 0; c < window.size(); ++c) {
        const std::vector<double> channelPower =
            c == loudest ? power : powerSpectrum(window[c], size);
        const auto [near, all] = nearHarmonics(channelPower, bin, lobe, frequencies, f0);
        inside += near;
        total += all;
        // The power over time: the spectra of overlapping segments averaged.
        double segmentSquares = 0.0;
        const std::vector<double> averaged = averagedSpectrum(window[c], segment, &segmentSquares);
        const double scale = segmentSquares > 0.0 ? 4.0 / (double(segment) * segmentSquares) : 0.0;
        addBands(averaged, segmentBin, scale, frequencies, reaches, bands);
        floorBins += noiseFloorBin(averaged, segmentBin, f0, frequencies) * scale;
        if (c == loudest)
            for (std::size_t n = 0; n < count; ++n)
                m.loudest.push_back(fine.amplitudeAt(frequencies[n]));
    }
    m.explained = total > 0.0 ? inside / total : 0.0;
    m.spectrum = {power, bin, lobe, rate};
    m.magnitudes.resize(count);
    m.noise.resize(count);
    for (std::size_t n = 0; n < count; ++n) {
        m.magnitudes[n] = std::sqrt(bands[n]);
        m.noise[n] = std::sqrt(floorBins * (2.0 * reaches[n] / segmentBin));
    }
    return m;
}

} // namespace analyse
