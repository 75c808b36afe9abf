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

namespace {

// The highest power of `s` within a quarter tone of `f`, but no further
// than kFractionReach of `spacing`, the distance to the next place read:
// high up, a quarter tone would reach the neighbouring harmonics.
double peakNear(const Measurement::Spectrum &s, double f, double spacing) {
    const double reach = std::max(std::min(kOneToneSpread * f, kFractionReach * spacing), s.bin);
    return peakWithin(s.power, s.bin, f - reach, f + reach).second;
}

// The ratio of harmonic n (from 1) to its place n f0.
double placeRatio(const Measurement &m, std::size_t n) {
    return m.frequencies[n - 1] / (double(n) * m.f0);
}

// Whether harmonic n lies further than kOffSeriesRatio from the stretch of
// both its neighbours (of the next two, for the first and the last).
bool displaced(const Measurement &m, std::size_t n) {
    const auto apart = [&](std::size_t k) {
        return std::abs(std::log(placeRatio(m, n) / placeRatio(m, k))) > std::log(kOffSeriesRatio);
    };
    const std::size_t size = m.frequencies.size();
    if (n == 1)
        return apart(2) && apart(3);
    if (n == size)
        return apart(n - 1) && apart(n - 2);
    return apart(n - 1) && apart(n + 1);
}

} // namespace

int displacedHarmonics(const Measurement &m) {
    const std::size_t count = std::min(kSeriesJudged, m.magnitudes.size());
    if (count < 3 || m.frequencies.size() < count || !(m.f0 > 0.0))
        return 0;
    const double strongest = *std::max_element(m.magnitudes.begin(), m.magnitudes.end());
    int result = 0;
    for (std::size_t n = 1; n <= count; ++n)
        if (m.magnitudes[n - 1] >= strongest * amplitudeRatio(-kChordToneRangeDb) &&
            displaced(m, n))
            ++result;
    return result;
}

namespace {

// The divisor rule over `divisor`: f0, where each harmonic is read where it
// was measured unless that lies off the series (then the measurement took
// another tone's partial for it), or an octave under it, read at its
// places alone.
bool chordOver(const Measurement &m, double divisor) {
    const auto &s = m.spectrum;
    const double nyquist = 0.5 * s.rate;
    const bool own = divisor == m.f0;
    std::size_t count = kSeriesJudged;
    if (own)
        count = std::min(count, m.frequencies.size());
    while (count > 0 && (double(count) + 0.5) * divisor >= nyquist)
        --count;
    if (count < 6 || s.power.size() < 4)
        return false;
    std::vector<double> power(count + 1, 0.0), stands(count + 1, 0.0);
    for (std::size_t n = 1; n <= count; ++n) {
        const double f = !own || displaced(m, n) ? double(n) * divisor : m.frequencies[n - 1];
        power[n] = peakNear(s, f, 0.5 * divisor);
        const double between = std::max(peakNear(s, (double(n) - 0.5) * divisor, 0.5 * divisor),
                                        peakNear(s, (double(n) + 0.5) * divisor, 0.5 * divisor));
        stands[n] = power[n] / std::max(between, 1e-300);
    }
    const double strongest = *std::max_element(power.begin(), power.end());
    if (!(strongest > 0.0))
        return false;
    const auto standing = [&](std::size_t n) { return stands[n] >= powerRatio(kPartialStandsDb); };
    // A weak partial of one tone stands out of the spectrum beside it
    // (a choir's fifth, 18 dB down, by 21 dB); where a chord's divisor has
    // no partial, a room's spread lies at the level of its surroundings.
    const auto absent = [&](std::size_t n) {
        return power[n] < strongest * powerRatio(-kChordAbsentDb) && !standing(n);
    };
    if (!absent(1))
        return false;
    std::vector<std::size_t> roots;
    const auto multiple = [&](std::size_t n) {
        return std::any_of(roots.begin(), roots.end(), [&](std::size_t r) { return n % r == 0; });
    };
    for (std::size_t n = 2; n <= count; ++n) {
        if (multiple(n))
            continue;
        // Under the octave, an odd place's octave is one of f0's own
        // harmonics: there the other tone is judged by its own level.
        const bool loud = !own && n % 2 == 1
                              ? power[n] >= strongest * powerRatio(-kOddRootRangeDb)
                              : std::max(power[n], 2 * n <= count ? power[2 * n] : 0.0) >=
                                    strongest * powerRatio(-kChordToneRangeDb);
        if (n <= kHighestChordRoot && loud && standing(n))
            roots.push_back(n);
        else if (!absent(n))
            return false;
    }
    // Under the octave, f0's own harmonics are the even places: another
    // tone there stands on an odd one.
    return roots.size() >= 2 && (own || std::any_of(roots.begin(), roots.end(),
                                                    [](std::size_t r) { return r % 2 == 1; }));
}

} // namespace

bool chordOverDivisor(const Measurement &m) {
    // An octave under f0 as well: a triad read over its fifth's divisor
    // (a choir's g3 b3 d4 as g2) is 4, 5, 6 over the octave below, while a
    // tone's own harmonics there are the even ones alone, one series.
    return chordOver(m, m.f0) || chordOver(m, 0.5 * m.f0);
}

bool seriesBetween(const Measurement &m, std::span<const float> x) {
    const auto &s = m.spectrum;
    const double nyquist = 0.5 * s.rate;
    std::size_t count = std::min(kSeriesJudged, m.frequencies.size());
    while (count > 0 && (double(count) + 0.5) * m.f0 >= nyquist)
        --count;
    if (count < 4 || s.power.size() < 4)
        return false;
    double strongest = 0.0;
    std::size_t loudest = 1;
    for (std::size_t n = 1; n <= count; ++n)
        if (const double p = peakNear(s, m.frequencies[n - 1], 0.5 * m.f0); p > strongest) {
            strongest = p;
            loudest = n;
        }
    if (!(strongest > 0.0))
        return false;
    // The fractions are read from the strongest harmonic's own peak: the
    // tones of a chord pull the f0 found a little off theirs (a choir's
    // triad on g3 read 25 cents under g2), so that far up the spectrum
    // the fractions of it would miss the other tone's partials.
    const double at = m.frequencies[loudest - 1];
    const double reach = std::min(kOneToneSpread * at, kFractionReach * m.f0);
    const double f0 = peakWithin(s.power, s.bin, at - reach, at + reach).first / double(loudest);
    // Another tone p/q above f0 (a fifth, a fourth, a third): its partials
    // at p k / q f0 between the harmonics. Against them the spectrum is
    // read at the other fractions j / q of f0, where neither tone has one.
    for (const auto [p, q] : kOtherToneRatios) {
        const std::size_t top = count * q;
        std::vector<double> power(top + 1, 0.0);
        for (std::size_t j = 1; j <= top; ++j)
            if (j % q != 0)
                power[j] = peakNear(s, double(j) * f0 / double(q), f0 / double(q));
        int found = 0;
        for (std::size_t j = p; j <= top; j += p) {
            // Fractions of a smaller denominator belong to other
            // ratios as well (5/2 of 5/4 is also 5/2 of 3/2).
            if (std::gcd(j, q) != 1)
                continue;
            // The nearest fractions either side that are the other tone's
            // no more than f0's.
            double between = 0.0;
            for (std::size_t k = j - 1; k >= 1; --k)
                if (k % p != 0 && k % q != 0) {
                    between = power[k];
                    break;
                }
            for (std::size_t k = j + 1; k <= top; ++k)
                if (k % p != 0 && k % q != 0) {
                    between = std::max(between, power[k]);
                    break;
                }
            // A pizzicato's body rings 17 to 19 dB down at 4/3 and 16/3
            // of a low f0 and dies with the pluck; another tone's partial
            // lasts as the tone does.
            if (power[j] >= strongest * powerRatio(-kChordToneRangeDb) &&
                power[j] >= between * powerRatio(kPartialStandsDb) &&
                (x.empty() || !fadesAgainst(x, s.rate, double(j) * f0 / double(q), at)))
                ++found;
        }
        if (found >= kFewestOtherPartials)
            return true;
    }
    return false;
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
    if (lowHarmonicsMissing(m.magnitudes) || severalSeries(m.magnitudes) || chordOverDivisor(m) ||
        displacedHarmonics(m) >= kFewestDisplaced || seriesBetween(m, loudest) ||
        e.split >= kFewestSplitHarmonics || e.stray >= powerRatio(-kStrayLevelDb) ||
        e.off >= kFewestOffHarmonics)
        return Verdict::SeveralTones;
    if (m.explained < kLeastExplainedShare)
        return Verdict::SeveralTones;
    return Verdict::OneTone;
}

} // namespace analyse
