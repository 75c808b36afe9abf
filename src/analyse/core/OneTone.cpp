// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/OneTone.h"

#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace analyse {

using namespace dsp;

namespace {

// The highest bin of `power` within [lo, hi] Hz (bins of `bin` Hz), and its
// power; bin 0 when the range holds none.
std::pair<std::size_t, double> highestBin(const std::vector<double> &power, double bin, double lo,
                                          double hi) {
    const auto a = std::size_t(std::max(1.0, std::ceil(lo / bin)));
    const auto b = std::min(power.size() - 1, std::size_t(std::max(0.0, std::floor(hi / bin))));
    std::size_t best = 0;
    for (std::size_t k = a; k <= b; ++k)
        if (best == 0 || power[k] > power[best])
            best = k;
    return {best, best == 0 ? 0.0 : power[best]};
}

// Whether the peak at `f` (power `p`) is a sideband of the partial at
// `centre`: within kSidebandHz of it, and mirrored on its other side by a
// peak no more than kMirrorDb weaker. A level swinging a few to some 50
// times a second (a bow, a pizzicato's body, a room's flutter, beating
// layers) puts such pairs either side of each partial; another tone's
// partial stands alone.
bool sideband(const Measurement::Spectrum &s, double centre, double f, double p) {
    const double distance = std::abs(f - centre);
    if (distance > kSidebandHz)
        return false;
    const double mirror = 2.0 * centre - f;
    const double reach = kMainLobeBins * s.lobe * 0.5;
    return highestBin(s.power, s.bin, mirror - reach, mirror + reach).second >=
           p * powerRatio(-kMirrorDb);
}

// The two highest local maxima within [lo, hi] bins.
std::pair<std::size_t, std::size_t> twoHighest(const std::vector<double> &power, std::size_t lo,
                                               std::size_t hi) {
    std::size_t a = 0, b = 0;
    for (std::size_t k = lo; k <= hi; ++k) {
        if (!(power[k] > power[k - 1] && power[k] >= power[k + 1]))
            continue;
        if (a == 0 || power[k] > power[a]) {
            b = a;
            a = k;
        } else if (b == 0 || power[k] > power[b]) {
            b = k;
        }
    }
    return {a, b};
}

int splitHarmonics(const Measurement &m, double loudest) {
    const auto &s = m.spectrum;
    const std::vector<double> &power = s.power;
    int split = 0;
    const std::size_t count = std::min(kSplitJudged, m.frequencies.size());
    for (std::size_t n = 0; n < count; ++n) {
        const double f = m.frequencies[n];
        // As far as a stray peak must lie to count on its own: between
        // the two, every other tone's partial is seen.
        const double reach = std::min((kStrayApart - 1.0) * f + kMainLobeBins * s.lobe, 0.5 * m.f0);
        const auto lo = std::size_t(std::max(2.0, std::ceil((f - reach) / s.bin)));
        const auto hi = std::min(power.size() - 2, std::size_t(std::floor((f + reach) / s.bin)));
        if (lo > hi)
            continue;
        const auto [a, b] = twoHighest(power, lo, hi);
        // Another tone this close splits the tone's strong partials; a pair
        // far under the loudest is a body's or a room's mode beside a weak
        // partial (a pizzicato's sixth and seventh, 26 to 33 dB down).
        if (a == 0 || b == 0 || power[a] < loudest * powerRatio(-kSplitRangeDb))
            continue;
        const double apart = double(std::max(a, b)) / double(std::min(a, b));
        const double dip = *std::min_element(power.begin() + std::ptrdiff_t(std::min(a, b)),
                                             power.begin() + std::ptrdiff_t(std::max(a, b)));
        if (apart > kSplitRatio && power[b] >= power[a] * powerRatio(-kSplitLevelDb) &&
            dip < powerRatio(-kSplitDipDb) * power[b] &&
            !sideband(s, double(a) * s.bin, double(b) * s.bin, power[b]))
            ++split;
    }
    return split;
}

int offHarmonics(const Measurement &m, double loudest) {
    const auto &s = m.spectrum;
    int off = 0;
    for (std::size_t n = 0; n < std::min(kSplitJudged, m.frequencies.size()); ++n) {
        const double f = m.frequencies[n];
        const double reach = kOneToneSpread * f + kMainLobeBins * s.lobe;
        const auto [peak, p] = peakWithin(s.power, s.bin, f - reach, f + reach);
        if (p >= powerRatio(-kOffLevelDb) * loudest &&
            std::abs(std::log(peak / f)) > std::log(kOffSeriesRatio))
            ++off;
    }
    return off;
}

// Whether the peak at `f` (power `p`), below the fundamental, stands alone:
// no peak of its own at its octave within kCompanionDb of it. A lower tone
// has its second partial there, between the first two harmonics of this
// one; a body's or a sound board's resonance under a plucked string (a
// harp's c6 rings at 0.57 f0, a pizzicato's g4 at 0.83 f0, 15 to 20 dB
// down) has none.
bool loneBelow(const Measurement::Spectrum &s, double f0, double f, double p) {
    const double octave = 2.0 * f;
    // Where the octave falls on a harmonic, nothing tells: another tone.
    if (octave * kStrayApart > 2.0 * f0 || octave < f0 * kStrayApart)
        return false;
    const double reach = kMainLobeBins * s.lobe * 0.5;
    const auto lo = std::size_t(std::max(1.0, std::ceil((octave - reach) / s.bin)));
    const auto hi = std::min(s.power.size() - 2, std::size_t(std::floor((octave + reach) / s.bin)));
    for (std::size_t k = lo; k <= hi; ++k)
        if (s.power[k] > s.power[k - 1] && s.power[k] >= s.power[k + 1] &&
            s.power[k] >= p * powerRatio(-kCompanionDb))
            return false;
    return true;
}

// Whether the partial at `f` fades within the stretch `x` against the
// harmonic at `reference`: by kAttackFadeDb more from its first half to
// its second. What a pluck or a strike sets ringing beside the tone (a
// body's, a sympathetic string's, a room's mode) dies faster than the tone;
// another tone's partial lasts as the tone does.
bool fadesAgainst(std::span<const float> x, double rate, double f, double reference) {
    const std::size_t half = x.size() / 2;
    if (half < 16)
        return false;
    const Weighted early = weigh(x.first(half)), late = weigh(x.subspan(half, half));
    const double before = std::norm(amplitudeAt(early, rate, f)) /
                          std::max(1e-300, std::norm(amplitudeAt(early, rate, reference)));
    const double after = std::norm(amplitudeAt(late, rate, f)) /
                         std::max(1e-300, std::norm(amplitudeAt(late, rate, reference)));
    return before > after * powerRatio(kAttackFadeDb);
}

double strayPeak(const Measurement &m, double loudest, std::span<const float> x) {
    const auto &s = m.spectrum;
    const std::vector<double> &power = s.power;
    const double away = std::max(kStrayAwayHz, 1.25 * kMainLobeBins * s.lobe);
    const auto lo = std::size_t(std::max(1.0, std::ceil(0.5 * m.f0 / s.bin)));
    const auto hi = std::min(power.size() - 2, std::size_t(std::floor(kStrayReach * m.f0 / s.bin)));
    double stray = 0.0;
    const double strongestHarmonic = m.frequencies[std::size_t(
        std::max_element(m.magnitudes.begin(), m.magnitudes.end()) - m.magnitudes.begin())];
    for (std::size_t k = lo; k <= hi; ++k) {
        if (!(power[k] > power[k - 1] && power[k] >= power[k + 1] && power[k] > stray))
            continue;
        const double f = double(k) * s.bin;
        // The harmonic nearest in pitch.
        double nearest = m.frequencies.front();
        for (const double h : m.frequencies)
            if (std::abs(std::log(f / h)) < std::abs(std::log(f / nearest)))
                nearest = h;
        const double ratio = std::max(f, nearest) / std::min(f, nearest);
        if (std::abs(f - nearest) < away || ratio < kStrayApart)
            continue;
        // Close to a harmonic, a peak must be nearly as loud as the
        // loudest to be a tone of its own: a room's modes, rung by the
        // attack, stand there 15 to 20 dB down.
        if (ratio < kStrayNearRatio && power[k] < loudest * powerRatio(-kStrayNearLevelDb))
            continue;
        if (sideband(s, nearest, f, power[k]))
            continue;
        // Under the fundamental and well under the loudest, a peak is
        // another tone only with that tone's own octave beside it.
        if (f < m.f0 && power[k] < loudest * powerRatio(-kStrayNearLevelDb) &&
            loneBelow(s, m.f0, f, power[k]))
            continue;
        // Only a peak strong enough to count is worth the look at its
        // halves.
        if (!x.empty() && power[k] >= loudest * powerRatio(-kStrayLevelDb) &&
            fadesAgainst(x, s.rate, f, strongestHarmonic))
            continue;
        stray = power[k];
    }
    return stray / loudest;
}

} // namespace

Evidence gatherEvidence(const Measurement &m, std::span<const float> loudestChannel) {
    Evidence e;
    const std::vector<double> &power = m.spectrum.power;
    if (power.size() < 4 || m.frequencies.empty() || m.magnitudes.size() != m.frequencies.size())
        return e;
    const double loudest = *std::max_element(power.begin(), power.end());
    if (!(loudest > 0.0))
        return e;
    e.split = splitHarmonics(m, loudest);
    e.stray = strayPeak(m, loudest, loudestChannel);
    e.off = offHarmonics(m, loudest);
    return e;
}

bool octaveBelow(const Channels &window, double rate, const Measurement &m) {
    const std::size_t count = std::min(kOctaveBelowJudged, m.magnitudes.size());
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
            floor[2 * k] += std::norm(amplitudeAt(w, rate, k == 0 ? 0.75 * above : at(0.25)));
            floor[2 * k + 1] += std::norm(amplitudeAt(w, rate, k == 0 ? 0.25 * above : at(0.75)));
            below = above;
        }
    }
    double partials = 0.0;
    for (std::size_t n = 0; n < count; ++n)
        partials += m.magnitudes[n] * m.magnitudes[n];
    std::nth_element(floor.begin(), floor.begin() + std::ptrdiff_t(count), floor.end());
    const double median = floor[count];
    const double oddPower = std::accumulate(odd.begin(), odd.end(), 0.0);
    const auto standing = std::count_if(odd.begin(), odd.end(), [&](double p) {
        return p > powerRatio(kOddAboveFloorDb) * median;
    });
    return oddPower >= powerRatio(-kOddShareDb) * partials && standing >= kFewestStandingOdd;
}
bool severalSeries(const std::vector<double> &magnitudes) {
    const std::size_t count = std::min(kSeriesJudged, magnitudes.size());
    if (count < 4)
        return false;
    std::vector<double> power(count);
    for (std::size_t n = 0; n < count; ++n)
        power[n] = magnitudes[n] * magnitudes[n];
    const double strongest = *std::max_element(power.begin(), power.end());
    const double strong = strongest * powerRatio(-kStrongRangeDb);
    // Harmonic n (from 1) against the stronger of its neighbours.
    const auto missing = [&](std::size_t n, double ratio) {
        // The first harmonic has one neighbour above it: it is judged
        // against the strongest of the next three.
        double neighbour = 0.0;
        if (n >= 2)
            neighbour = std::max(neighbour, power[n - 2]);
        for (std::size_t k = n; k < std::min(count, n == 1 ? n + 3 : n + 1); ++k)
            neighbour = std::max(neighbour, power[k]);
        return neighbour >= strong && power[n - 1] < ratio * neighbour;
    };
    const auto above = [&](std::size_t n) { // above both neighbours
        return (n < 2 || power[n - 1] > power[n - 2]) && (n >= count || power[n - 1] > power[n]);
    };
    const auto present = [&](std::size_t n) {
        return power[n - 1] >= strong && !missing(n, powerRatio(-kGapDb));
    };
    if (!missing(1, powerRatio(-kMissingDb)))
        return false;
    // The present harmonics that are no multiple of a present one below
    // them: the fundamentals of the series, in units of the divisor.
    std::vector<std::size_t> roots;
    bool gap = false;
    for (std::size_t n = 2; n <= count; ++n) {
        if (present(n)) {
            // A chord's tones are about as loud as each other: a root whose
            // partial and its octave both lie far under the strongest is a
            // weak partial of one tone (a harp's third, 25 dB down).
            const bool loud = std::max(power[n - 1], 2 * n <= count ? power[2 * n - 1] : 0.0) >=
                              strongest * powerRatio(-kChordToneRangeDb);
            if (loud &&
                std::none_of(roots.begin(), roots.end(), [&](std::size_t r) { return n % r == 0; }))
                roots.push_back(n);
        } else if (missing(n, powerRatio(-kGapDb)) && !roots.empty() && n > roots.front()) {
            gap = gap || std::none_of(roots.begin(), roots.end(),
                                      [&](std::size_t r) { return n % r == 0; });
        }
    }
    // The tones of a fifth, a fourth or a major triad stand on harmonics 2
    // to 6 of their divisor. A series root higher up that stands above
    // both its neighbours is a partial of one tone (a harp's eleventh),
    // whose fifth and seventh are weak by where the string was plucked.
    if (std::any_of(roots.begin(), roots.end(),
                    [&](std::size_t r) { return r > kHighestChordRoot && above(r); }))
        return false;
    return roots.size() >= 2 && gap;
}

bool lowHarmonicsMissing(const std::vector<double> &magnitudes) {
    const double strongest = *std::max_element(magnitudes.begin(), magnitudes.end());
    const auto under = [&](std::size_t count, double db) {
        const double strong = strongest * amplitudeRatio(-db);
        for (std::size_t n = 0; n < std::min(count, magnitudes.size()); ++n)
            if (magnitudes[n] >= strong)
                return false;
        return true;
    };
    return under(3, kLowHarmonicsRangeDb) || under(2, kFirstTwoRangeDb);
}

Verdict judgeOneTone(const Measurement &m, std::span<const float> loudest) {
    if (m.magnitudes.empty())
        return Verdict::NoTone;
    const double strongest = *std::max_element(m.magnitudes.begin(), m.magnitudes.end());
    if (!(strongest > 0.0))
        return Verdict::NoTone;
    // Stretched partials are no reason to skip the series: two piano tones a
    // fifth apart read as one stretched tone over their common divisor.
    const Evidence e = gatherEvidence(m, loudest);
    // Noise first: its random peaks would pass for other tones' partials
    // (pink noise was refused as several tones).
    const bool tonal = m.explained >= kLeastExplainedShare || mostlyTonal(loudest);
    if (!tonal)
        return Verdict::NoTone;
    if (lowHarmonicsMissing(m.magnitudes) || severalSeries(m.magnitudes) ||
        e.split >= kFewestSplitHarmonics || e.stray >= powerRatio(-kStrayLevelDb) ||
        e.off >= kFewestOffHarmonics)
        return Verdict::SeveralTones;
    if (m.explained < kLeastExplainedShare)
        return Verdict::SeveralTones;
    return Verdict::OneTone;
}

} // namespace analyse
