// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/OneTone.h"

#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace analyse {

using namespace dsp;

// Tests a measured set of harmonics for two misreadings: a tone taken an octave too high, and
// several tones taken for one over their common divisor. octaveBelow goes back to the samples and
// probes between the partials found, while the other tests work on the measured figures alone.
// judgeOneTone rules cases out in order: no power, then signs of several tones, then too little
// power explained by the harmonics. Its empty check has to come first, because lowHarmonicsMissing
// dereferences the maximum of the list it is given.
bool octaveBelow(const Channels &window, double rate, const Measurement &m) {
    constexpr double kOddShare = 1e-3;     // -30 dB
    constexpr double kOddAboveFloor = 1e2; // 20 dB
    constexpr std::size_t kLooked = 8;
    const std::size_t count = std::min(kLooked, m.magnitudes.size());
    if (count < 2 || 0.5 * m.f0 < kLowestToneHz)
        return false;
    std::vector<double> odd(count, 0.0), floor(2 * count, 0.0);
    for (const auto &channel : window) {
        const Weighted w = weigh(channel);
        double below = 0.0; // the partial below, none under the first
        for (std::size_t k = 0; k < count; ++k) {
            const double above = m.frequencies[k];
            const double lo = k == 0 ? 0.5 * above : below;
            const auto at = [&](double share) { return lo + share * (above - lo); };
            const double middle = k == 0 ? 0.5 * above : at(0.5);
            odd[k] += std::norm(amplitudeAt(w, rate, middle));
            // The floor is probed at quarter points, clear of both series. With partials at 200
            // and 400 Hz, the odd ones of a 100 Hz tone would lie at 100 and 300, and the floor is
            // read at 50, 150, 250 and 350.
            floor[2 * k] += std::norm(amplitudeAt(w, rate, k == 0 ? 0.75 * above : at(0.25)));
            floor[2 * k + 1] += std::norm(amplitudeAt(w, rate, k == 0 ? 0.25 * above : at(0.75)));
            below = above;
        }
    }
    double partials = 0.0;
    for (std::size_t n = 0; n < count; ++n)
        partials += m.magnitudes[n] * m.magnitudes[n];
    // The median keeps a few disturbed probes from raising the floor. nth_element is enough, as
    // only the middle value is needed.
    std::nth_element(floor.begin(), floor.begin() + std::ptrdiff_t(count), floor.end());
    const double median = floor[count];
    const double oddPower = std::accumulate(odd.begin(), odd.end(), 0.0);
    const auto standing = std::count_if(odd.begin(), odd.end(),
                                        [&](double p) { return p > kOddAboveFloor * median; });
    // Two odd partials must stand out, so a single stray peak cannot halve the pitch.
    return oddPower >= kOddShare * partials && standing >= 2;
}
bool severalSeries(const std::vector<double> &magnitudes) {
    const std::size_t count = std::min(kSeriesJudged, magnitudes.size());
    if (count < 4)
        return false;
    std::vector<double> power(count);
    for (std::size_t n = 0; n < count; ++n)
        power[n] = magnitudes[n] * magnitudes[n];
    const double strongest = *std::max_element(power.begin(), power.end());
    // Divided by 10 because these are squared magnitudes; lowHarmonicsMissing compares plain
    // magnitudes and divides by 20.
    const double strong = strongest * std::pow(10.0, -kStrongRangeDb / 10.0);
    // Harmonic n (from 1) against the stronger of its neighbours.
    const auto missing = [&](std::size_t n, double ratio) {
        // The first harmonic has one neighbour above it: it is judged
        // against the strongest of the next three.
        double neighbour = 0.0;
        if (n >= 2)
            neighbour = std::max(neighbour, power[n - 2]);
        for (std::size_t k = n; k < std::min(count, n == 1 ? n + 3 : n + 1); ++k)
            neighbour = std::max(neighbour, power[k]);
        // A harmonic beside weak neighbours is not called missing, so it can be neither present
        // nor missing and then counts for nothing.
        return neighbour >= strong && power[n - 1] < ratio * neighbour;
    };
    const auto present = [&](std::size_t n) {
        return power[n - 1] >= strong && !missing(n, kGapRatio);
    };
    if (!missing(1, kMissingRatio))
        return false;
    // The present harmonics that are no multiple of a present one below
    // them: the fundamentals of the series, in units of the divisor.
    std::vector<std::size_t> roots;
    bool gap = false;
    // Going upwards finds each root before its multiples. For a fifth, 2 and 3 become roots, 4 is
    // skipped as a multiple of 2, and the missing 5 is a gap. A tone lacking only its fundamental
    // gets the roots 2, 3, 5 and so on, but no gap.
    for (std::size_t n = 2; n <= count; ++n) {
        if (present(n)) {
            if (std::none_of(roots.begin(), roots.end(), [&](std::size_t r) { return n % r == 0; }))
                roots.push_back(n);
        } else if (missing(n, kGapRatio) && !roots.empty() && n > roots.front()) {
            gap = gap || std::none_of(roots.begin(), roots.end(),
                                      [&](std::size_t r) { return n % r == 0; });
        }
    }
    return roots.size() >= 2 && gap;
}

bool lowHarmonicsMissing(const std::vector<double> &magnitudes) {
    const double strongest = *std::max_element(magnitudes.begin(), magnitudes.end());
    const double strong = strongest * std::pow(10.0, -kStrongRangeDb / 20.0);
    for (std::size_t n = 0; n < std::min<std::size_t>(3, magnitudes.size()); ++n)
        if (magnitudes[n] >= strong)
            return false;
    return true;
}

Verdict judgeOneTone(const Measurement &m, std::span<const float> loudest) {
    if (m.magnitudes.empty())
        return Verdict::NoTone;
    const double strongest = *std::max_element(m.magnitudes.begin(), m.magnitudes.end());
    // Written as a negation so that a NaN maximum also ends here.
    if (!(strongest > 0.0))
        return Verdict::NoTone;
    // Stretched partials are no reason to skip the series: two piano tones a
    // fifth apart read as one stretched tone over their common divisor.
    if (lowHarmonicsMissing(m.magnitudes) || severalSeries(m.magnitudes) ||
        m.split >= kFewestSplitHarmonics || m.stray >= kStrayLevel || m.off >= kFewestOffHarmonics)
        return Verdict::SeveralTones;
    if (m.explained < kLeastExplainedShare)
        return mostlyTonal(loudest) ? Verdict::SeveralTones : Verdict::NoTone;
    return Verdict::OneTone;
}

} // namespace analyse
