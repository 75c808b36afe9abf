// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/ToneAnalysis.h"

#include "analyse/core/PitchTrack.h"
#include "analyse/core/Spectral.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <numeric>
#include <utility>

namespace analyse {

using namespace dsp;

namespace {

// The fewest periods of the fundamental a window must hold so that the
// harmonics stay apart under the window's main lobe.
constexpr double kFewestPeriods = 10.0;
// A harmonic counts as strong within this many dB of the strongest.
constexpr double kStrongRangeDb = 40.0;
// One tone: the power near its harmonics (kOneToneSpread) is at least
// this share of all its power; the rest is noise, or another tone. A
// sampled instrument's held note puts more than 95 % there, two equally
// loud tones a semitone apart little more than half.
constexpr double kLeastExplainedShare = 0.75;
// How far from its place a harmonic's power may lie and still belong to it,
// relative to its frequency: a quarter tone. Within it, copies of a tone a
// few cents apart (a sampled instrument's layers, a section, a chorus) and
// what the reading along the pitch leaves of their vibrato are heard as one
// tone; further off lies another note. Never more than a quarter of the
// fundamental, so that the neighbouring harmonics' bands stay apart.
constexpr double kOneToneSpread = 0.0293;
constexpr double kOneToneSpreadOfF0 = 0.25;
// A pitch track whose frequency varies by less than this (relative RMS,
// 0.35 cent) is a steady tone: measured directly, without following it.
constexpr double kSteadyPitchSpread = 2e-4;

} // namespace

std::optional<double> coarsePitch(std::span<const float> samples, double rate) {
    const std::size_t n = samples.size();
    std::size_t maxLag = static_cast<std::size_t>(rate / kLowestPitchHz);
    maxLag = std::min(maxLag, n / 2);
    const std::size_t minLag =
        std::max<std::size_t>(2, static_cast<std::size_t>(rate / kHighestPitchHz));
    if (maxLag <= minLag + 2)
        return std::nullopt;
    const std::size_t width = std::min<std::size_t>(n - maxLag, 8192);

    // r(tau) = sum over j < width of x[j] * x[j + tau], for every lag at once.
    std::size_t size = 1;
    while (size < width + maxLag + width)
        size *= 2;
    const std::size_t bins = size / 2 + 1;
    std::unique_lock planning(fftwPlanner());
    double *head = fftw_alloc_real(size);
    double *whole = fftw_alloc_real(size);
    fftw_complex *headSpectrum = fftw_alloc_complex(bins);
    fftw_complex *wholeSpectrum = fftw_alloc_complex(bins);
    const fftw_plan headPlan = fftw_plan_dft_r2c_1d(int(size), head, headSpectrum, FFTW_ESTIMATE);
    const fftw_plan wholePlan =
        fftw_plan_dft_r2c_1d(int(size), whole, wholeSpectrum, FFTW_ESTIMATE);
    const fftw_plan backPlan = fftw_plan_dft_c2r_1d(int(size), wholeSpectrum, whole, FFTW_ESTIMATE);
    planning.unlock();
    std::fill(head, head + size, 0.0);
    std::fill(whole, whole + size, 0.0);
    for (std::size_t i = 0; i < width; ++i)
        head[i] = samples[i];
    for (std::size_t i = 0; i < width + maxLag; ++i)
        whole[i] = samples[i];
    fftw_execute(headPlan);
    fftw_execute(wholePlan);
    for (std::size_t k = 0; k < bins; ++k) {
        // conj(head) * whole
        const double re =
            headSpectrum[k][0] * wholeSpectrum[k][0] + headSpectrum[k][1] * wholeSpectrum[k][1];
        const double im =
            headSpectrum[k][0] * wholeSpectrum[k][1] - headSpectrum[k][1] * wholeSpectrum[k][0];
        wholeSpectrum[k][0] = re;
        wholeSpectrum[k][1] = im;
    }
    fftw_execute(backPlan);
    std::vector<double> correlation(maxLag + 1);
    for (std::size_t tau = 0; tau <= maxLag; ++tau)
        correlation[tau] = whole[tau] / double(size);
    planning.lock();
    fftw_destroy_plan(headPlan);
    fftw_destroy_plan(wholePlan);
    fftw_destroy_plan(backPlan);
    fftw_free(head);
    fftw_free(whole);
    fftw_free(headSpectrum);
    fftw_free(wholeSpectrum);
    planning.unlock();

    // d(tau) = e(0) + e(tau) - 2 r(tau), e(tau) the energy of the lagged
    // stretch; then normalised by its running mean.
    double headEnergy = 0.0;
    for (std::size_t i = 0; i < width; ++i)
        headEnergy += double(samples[i]) * samples[i];
    if (headEnergy <= 0.0)
        return std::nullopt;
    std::vector<double> normalised(maxLag + 1, 1.0);
    double lagEnergy = headEnergy;
    double running = 0.0;
    for (std::size_t tau = 1; tau <= maxLag; ++tau) {
        lagEnergy += double(samples[tau + width - 1]) * samples[tau + width - 1] -
                     double(samples[tau - 1]) * samples[tau - 1];
        const double d = std::max(0.0, headEnergy + lagEnergy - 2.0 * correlation[tau]);
        running += d;
        normalised[tau] = running > 0.0 ? d * double(tau) / running : 1.0;
    }

    // The first dip below the threshold, followed to its bottom; failing
    // that, the deepest dip if it is deep enough.
    std::size_t best = 0;
    for (std::size_t tau = minLag; tau <= maxLag; ++tau) {
        if (normalised[tau] < 0.15) {
            while (tau + 1 <= maxLag && normalised[tau + 1] < normalised[tau])
                ++tau;
            best = tau;
            break;
        }
    }
    if (best == 0) {
        best = minLag;
        for (std::size_t tau = minLag; tau <= maxLag; ++tau)
            if (normalised[tau] < normalised[best])
                best = tau;
        if (normalised[best] > 0.35)
            return std::nullopt;
    }
    double lag = double(best);
    if (best > 1 && best < maxLag) {
        const double a = normalised[best - 1], b = normalised[best], c = normalised[best + 1];
        const double denominator = a - 2.0 * b + c;
        if (denominator > 0.0)
            lag += 0.5 * (a - c) / denominator;
    }
    const double f0 = rate / lag;
    if (f0 < kLowestPitchHz || f0 > kHighestPitchHz)
        return std::nullopt;
    return f0;
}

double refinePitch(std::span<const float> samples, double rate, double coarse) {
    const Weighted w = weigh(samples);
    const double seconds = double(samples.size()) / rate;
    // First on the lowest three harmonics over a grid wide enough for the
    // coarse estimate's error, with steps of a quarter main lobe of the
    // third harmonic; then on up to ten harmonics, whose narrower peaks
    // sharpen the estimate, between the grid's neighbours.
    const int few = std::clamp(harmonicLimit(coarse, rate, samples.size()), 1, 3);
    const double step = 1.0 / (seconds * few);
    const double span = std::max(coarse * 0.006, 2.0 * step);
    double best = coarse, bestEnergy = -1.0;
    for (double f = coarse - span; f <= coarse + span; f += step) {
        const double e = harmonicEnergy(w, rate, f, few);
        if (e > bestEnergy) {
            bestEnergy = e;
            best = f;
        }
    }
    best = goldenMaximum([&](double f) { return harmonicEnergy(w, rate, f, few); }, best - step,
                         best + step, step * 0.05);
    const int many = std::clamp(harmonicLimit(best, rate, samples.size()), 1, 10);
    const int used = std::max(many, few);
    const double narrow = 1.0 / (seconds * used);
    best = parabolicMaximum([&](double f) { return harmonicEnergy(w, rate, f, used); }, best,
                            0.25 * narrow, 4);
    return best;
}

std::complex<double> harmonicAmplitude(std::span<const float> samples, double rate,
                                       double frequency) {
    return amplitudeAt(weigh(samples), rate, frequency);
}

namespace {
// What the measurement of one window found.
struct Measurement {
    double f0 = 0.0;
    std::vector<double> frequencies;           // of each harmonic
    std::vector<double> magnitudes;            // channels combined by power
    std::vector<std::complex<double>> loudest; // in the loudest channel
    double noise = 0.0;                        // magnitude halfway between harmonics
    // The share of the power of all channels that lies near the harmonics
    // (within kOneToneSpread): what one tone explains.
    double explained = 0.0;
};

// The power in `power` (bins of `bin` Hz, an unpadded bin `lobe` Hz) that
// lies near one of `frequencies`, the partials of `f0`, and all of it.
std::pair<double, double> nearHarmonics(const std::vector<double> &power, double bin, double lobe,
                                        const std::vector<double> &frequencies, double f0) {
    std::vector<char> near(power.size(), 0);
    for (const double f : frequencies) {
        // The window's main lobe spreads even a steady harmonic four bins
        // either way.
        const double reach = std::min(kOneToneSpread * f, kOneToneSpreadOfF0 * f0) + 4.0 * lobe;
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
    const double top = std::min(kHighestHarmonicHz, rate / 2.0 - 4.0 * rate / double(x.size()));
    auto peak = [&](double lo, double hi) { return peakWithin(power, bin, lo, hi); };
    double strongest = 0.0;
    for (int n = 1; n <= std::min(limit, 16); ++n)
        strongest = std::max(strongest, peak((n - 0.3) * f0, (n + 0.3) * f0).second);
    // Harmonic when every strong one of the first sixteen peaks lies within
    // a bin and a half of n * f0 (a bin of the window, not of the padding).
    const double tolerance = 1.5 * rate / double(x.size());
    bool stretched = false;
    for (int n = 2; n <= std::min(limit, 16) && !stretched; ++n) {
        const auto [frequency, p] = peak((n - 0.3) * f0, (n + 0.3) * f0);
        if (p > strongest * std::pow(10.0, -kStrongRangeDb / 10.0) &&
            std::abs(frequency - n * f0) > tolerance)
            stretched = true;
    }
    if (!stretched)
        return std::nullopt;

    // The first partial lies within the few cents that stretching pulls
    // the estimate; where it is too weak to show, half the second stands
    // in for it.
    const auto first = peak(0.97 * f0, 1.03 * f0);
    const double weakest = strongest * std::pow(10.0, -2.0 * kStrongRangeDb / 10.0);
    const bool shows =
        first.second > weakest && first.first > 0.97 * f0 + bin && first.first < 1.03 * f0 - bin;
    const double f1 = shows ? first.first : 0.5 * peak(1.94 * f0, 2.06 * f0).first;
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
        if (p > strongest * std::pow(10.0, -kStrongRangeDb / 10.0)) {
            const double q = (frequency / (n * f1)) * (frequency / (n * f1));
            if (double(n * n) > q)
                b = std::max(0.0, (q - 1.0) / (double(n * n) - q));
        }
    }
    found.frequencies = std::move(partials);
    return found;
}

Measurement measure(const Channels &window, std::size_t loudest, double rate, double coarse) {
    Measurement m;
    const std::span<const float> main = window[loudest];
    double f0 = refinePitch(main, rate, coarse);
    int limit = harmonicLimit(f0, rate, main.size());
    const std::size_t size = powerOfTwoAtLeast(2 * main.size());
    double windowSum = 0.0;
    const std::vector<double> power = powerSpectrum(main, size, &windowSum);
    const double bin = rate / double(size);
    std::vector<double> frequencies;
    if (limit >= 2) {
        if (auto partials = stretchedPartials(power, bin, main, rate, f0, limit)) {
            frequencies = std::move(partials->frequencies);
            f0 = frequencies.front();
            if (partials->firstShows) {
                // The first partial to the precision of the direct measurement.
                const Weighted w = weigh(main);
                const double step = rate / double(main.size());
                const auto power1 = [&](double f) { return std::norm(amplitudeAt(w, rate, f)); };
                f0 = goldenMaximum(power1, f0 - step, f0 + step, step * 0.05);
                f0 = parabolicMaximum(power1, f0, 0.25 * step, 4);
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
    m.magnitudes.assign(count, 0.0);
    double channelsPower = 0.0;
    double inside = 0.0, total = 0.0;
    const double lobe = rate / double(main.size());
    for (std::size_t c = 0; c < window.size(); ++c) {
        channelsPower += variance(window[c]);
        const auto [near, all] = nearHarmonics(
            c == loudest ? power : powerSpectrum(window[c], size), bin, lobe, frequencies, f0);
        inside += near;
        total += all;
        const Weighted w = weigh(window[c]);
        for (std::size_t n = 0; n < count; ++n) {
            const std::complex<double> a = amplitudeAt(w, rate, frequencies[n]);
            m.magnitudes[n] += std::norm(a);
            if (c == loudest)
                m.loudest.push_back(a);
        }
    }
    m.explained = total > 0.0 ? inside / total : 0.0;
    for (double &magnitude : m.magnitudes)
        magnitude = std::sqrt(magnitude);
    // The noise floor: the median level halfway between the harmonics, in
    // the loudest channel, taken for all in proportion to their power.
    std::vector<double> between;
    for (std::size_t n = 0; n + 1 < count; ++n) {
        const std::size_t k =
            std::min(power.size() - 1,
                     std::size_t(std::lround(0.5 * (frequencies[n] + frequencies[n + 1]) / bin)));
        between.push_back(power[k] * 4.0 / (windowSum * windowSum));
    }
    const double loudestPower = variance(main);
    if (loudestPower > 0.0)
        for (double &b : between)
            b *= channelsPower / loudestPower;
    if (!between.empty()) {
        std::nth_element(between.begin(), between.begin() + std::ptrdiff_t(between.size() / 2),
                         between.end());
        m.noise = std::sqrt(between[between.size() / 2]);
    }
    return m;
}

// Whether the tone is an octave below `m.f0`: its odd harmonics weak, but
// standing out all the same. The first estimate of the pitch takes such a
// tone (a horn's, a bassoon's, a double bass's low notes) for its octave;
// the partials halfway between the ones found tell (half the first, and
// midway between each two). Together they carry at least kOddShare of the
// power of the partials found, and two of them stand kOddAboveFloor above
// the floor a quarter of the way between.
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
    const auto standing = std::count_if(odd.begin(), odd.end(),
                                        [&](double p) { return p > kOddAboveFloor * median; });
    return oddPower >= kOddShare * partials && standing >= 2;
}

} // namespace

namespace {

// Whether the strong harmonics (within kStrongRangeDb of the strongest)
// begin only at the fourth: the "fundamental" is then a common divisor of
// several tones (c2 under c4, e4 and g4), not a tone of its own.
bool lowHarmonicsMissing(const std::vector<double> &magnitudes) {
    const double strongest = *std::max_element(magnitudes.begin(), magnitudes.end());
    const double strong = strongest * std::pow(10.0, -kStrongRangeDb / 20.0);
    for (std::size_t n = 0; n < std::min<std::size_t>(3, magnitudes.size()); ++n)
        if (magnitudes[n] >= strong)
            return false;
    return true;
}

Sound analyseSound(const Channels &channels, SampleRange range, double rate) {
    Sound sound;
    sound.begin = double(range.begin) / rate;
    sound.end = double(range.begin + range.length) / rate;
    if (double(range.length) < kShortestSoundSeconds * rate) {
        sound.result = ToneError::TooShort;
        return sound;
    }
    Channels sub;
    std::size_t loudest = 0;
    double loudestPower = -1.0;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        sub.push_back(channels[c].subspan(range.begin, range.length));
        const double p = variance(sub.back());
        if (p > loudestPower) {
            loudestPower = p;
            loudest = c;
        }
    }
    const std::span<const float> main = sub[loudest];

    // The pitch, from the middle of the sound.
    const std::size_t piece = std::min<std::size_t>(main.size(), 8192 + std::size_t(rate / 10.0));
    const auto coarse = coarsePitch(main.subspan((main.size() - piece) / 2, piece), rate);
    if (!coarse) {
        sound.result = mostlyTonal(main) ? ToneError::SeveralTones : ToneError::NoPitch;
        return sound;
    }
    if (*coarse > kHighestToneHz) {
        sound.result = ToneError::OutOfRange;
        sound.pitch = spectralPeak(main.subspan((main.size() - piece) / 2, piece), rate,
                                   0.9 * *coarse, 1.1 * *coarse);
        return sound;
    }

    const std::size_t channelCount = sub.size();
    const auto steady = findSteadyWindow(sub, rate, *coarse);
    if (!steady || double(steady->length) < kFewestPeriods * rate / *coarse) {
        sound.result = ToneError::NoSteadyTone;
        return sound;
    }

    SampleRange stretch = *steady;
    // A tone whose pitch moves (vibrato) is read along its pitch: the
    // samples are taken anew at equal steps of its phase, so that each
    // harmonic stands still at n times the mean fundamental. Its stretch
    // then holds whole cycles of the vibrato.
    PitchTrack track;
    if (*coarse >= kLowestToneHz)
        track = trackPitch(main, steady->begin, steady->begin + steady->length, rate, *coarse);
    const bool follow = track.centre.size() >= 3 && track.spread > kSteadyPitchSpread;
    if (follow) {
        const double least =
            std::max(kFewestPeriods * rate / *coarse, 0.5 * double(steady->length));
        if (const auto cycles = wholeVibratoCycles(track, double(steady->begin),
                                                   double(steady->begin + steady->length), least)) {
            stretch.begin = std::size_t(std::ceil(cycles->first));
            stretch.length = std::size_t(std::floor(cycles->second)) - stretch.begin;
        }
    }

    Channels window;
    for (const auto &channel : sub)
        window.push_back(channel.subspan(stretch.begin, stretch.length));
    double level = 0.0;
    for (const auto &channel : window)
        level += variance(channel);
    level /= double(channelCount);

    if (*coarse < kLowestToneHz) {
        // Too low for a tone, or several tones whose common divisor it is.
        const Measurement m = measure(window, loudest, rate, *coarse);
        if (!m.magnitudes.empty() && lowHarmonicsMissing(m.magnitudes)) {
            sound.result = ToneError::SeveralTones;
        } else {
            sound.result = ToneError::OutOfRange;
            sound.pitch = m.f0;
        }
        return sound;
    }

    std::vector<std::vector<float>> warped;
    Channels measured = window;
    if (follow) {
        CycleClock clock(track);
        const double from = double(stretch.begin);
        const double to = from + double(stretch.length);
        const double c0 = clock.at(from);
        clock.restart();
        const double c1 = clock.at(to);
        clock.restart();
        const std::size_t count = stretch.length;
        std::vector<double> positions(count);
        for (std::size_t j = 0; j < count; ++j)
            positions[j] = clock.positionOf(c0 + (c1 - c0) * double(j) / double(count));
        measured.clear();
        warped.resize(channelCount);
        for (std::size_t c = 0; c < channelCount; ++c) {
            warped[c].resize(count);
            for (std::size_t j = 0; j < count; ++j)
                warped[c][j] = interpolator().at(sub[c], positions[j]);
            measured.emplace_back(warped[c]);
        }
    }

    Measurement m = measure(measured, loudest, rate, *coarse);
    if (!m.magnitudes.empty() && octaveBelow(measured, rate, m))
        m = measure(measured, loudest, rate, 0.5 * m.f0);
    if (m.magnitudes.empty()) {
        sound.result = ToneError::NoPitch;
        return sound;
    }
    const double strongest = *std::max_element(m.magnitudes.begin(), m.magnitudes.end());
    if (!(strongest > 0.0)) {
        sound.result = ToneError::NoPitch;
        return sound;
    }
    if (lowHarmonicsMissing(m.magnitudes)) {
        sound.result = ToneError::SeveralTones;
        return sound;
    }
    if (m.explained < kLeastExplainedShare) {
        sound.result = mostlyTonal(window[loudest]) ? ToneError::SeveralTones : ToneError::NoPitch;
        return sound;
    }
    if (m.f0 < kLowestToneHz || m.f0 > kHighestToneHz) {
        sound.result = ToneError::OutOfRange;
        sound.pitch = m.f0;
        return sound;
    }

    // 12 dB above the median of the noise, and never below -100 dB.
    const double threshold = std::max(4.0 * m.noise, strongest * 1e-5);
    std::size_t last = 0;
    for (std::size_t n = 0; n < m.magnitudes.size(); ++n)
        if (m.magnitudes[n] > threshold)
            last = n + 1;

    ToneAnalysis tone;
    tone.f0 = m.f0;
    tone.start = double(range.begin + stretch.begin) / rate;
    tone.duration = double(stretch.length) / rate;
    tone.rmsDbfs = powerDb(level);
    double weightedFrequency = 0.0, amplitudeSum = 0.0;
    for (std::size_t n = 0; n < last; ++n) {
        const double magnitude = m.magnitudes[n];
        tone.harmonics.push_back({20.0 * std::log10(std::max(magnitude / strongest, 1e-15)),
                                  wrapPhase(std::arg(m.loudest[n]))});
        weightedFrequency += m.frequencies[n] * magnitude;
        amplitudeSum += magnitude;
    }
    tone.centroid = weightedFrequency / amplitudeSum;
    sound.result = tone;
    return sound;
}

} // namespace

std::vector<Sound> analyseRecording(const Channels &channels, double rate) {
    std::vector<Sound> sounds;
    if (channels.empty() || channels.front().empty() || !(rate > 0.0))
        return sounds;
    // Each channel without its mean (an offset is no sound) and without
    // samples that are no numbers.
    std::vector<std::vector<float>> clean(channels.size());
    Channels views;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        double sum = 0.0;
        for (float v : channels[c])
            if (std::isfinite(v))
                sum += v;
        const float mean = float(sum / double(channels[c].size()));
        clean[c].reserve(channels[c].size());
        for (float v : channels[c])
            clean[c].push_back(std::isfinite(v) ? v - mean : 0.0f);
        views.emplace_back(clean[c]);
    }
    for (const SampleRange &range : findSounds(views, rate))
        sounds.push_back(analyseSound(views, range, rate));
    return sounds;
}

AnalysisResult analyseTone(std::span<const float> samples, double rate) {
    if (samples.empty() || !(rate > 0.0))
        return ToneError::Empty;
    const std::vector<Sound> sounds = analyseRecording(Channels{samples}, rate);
    if (sounds.empty())
        return ToneError::Silent;
    return sounds.front().result;
}

} // namespace analyse
