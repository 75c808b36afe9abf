#include "analyse/core/ToneAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <numeric>

namespace analyse {

namespace {

constexpr double kPi = std::numbers::pi;

// Below this frame level (dB re full scale) a recording counts as silent.
constexpr double kSilenceDb = -90.0;
// A steady stretch lies within this many dB of the loudest frame.
constexpr double kSteadyRangeDb = 20.0;
constexpr double kShortestSteadySeconds = 0.1;
// The fewest periods of the fundamental a window must hold so that the
// harmonics stay apart under the window's main lobe.
constexpr double kFewestPeriods = 10.0;

// The samples of a stretch multiplied by the window once, with the window's
// sum, so that each harmonic costs one pass.
struct Weighted {
    std::vector<double> values;
    double sum = 0.0;
};

Weighted weigh(std::span<const float> samples) {
    // Four-term Blackman-Harris (periodic form).
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    Weighted w;
    const std::size_t n = samples.size();
    w.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        const double win = a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x);
        w.values[i] = win * samples[i];
        w.sum += win;
    }
    return w;
}

// Sum of weighted samples times exp(-i*omega*m). Four phasors, each for
// every fourth sample, advance by one complex multiplication per sample:
// four independent chains instead of one keep the processor busy. They are
// renormalised now and then so their length cannot drift.
std::complex<double> project(const Weighted &w, double omega) {
    const std::complex<double> step(std::cos(omega), -std::sin(omega));
    const std::complex<double> step4 = step * step * step * step;
    std::complex<double> p[4] = {1.0, step, step * step, step * step * step};
    double re[4] = {0, 0, 0, 0}, im[4] = {0, 0, 0, 0};
    const double *x = w.values.data();
    const std::size_t n = w.values.size();
    const std::size_t whole = n - n % 4;
    std::size_t i = 0;
    while (i < whole) {
        const std::size_t blockEnd = std::min(whole, i + 4096);
        for (; i < blockEnd; i += 4) {
            for (int k = 0; k < 4; ++k) {
                re[k] += x[i + std::size_t(k)] * p[k].real();
                im[k] += x[i + std::size_t(k)] * p[k].imag();
                p[k] = {p[k].real() * step4.real() - p[k].imag() * step4.imag(),
                        p[k].real() * step4.imag() + p[k].imag() * step4.real()};
            }
        }
        for (auto &phasor : p)
            phasor /= std::abs(phasor);
    }
    // The last samples, with the first phasor, which stands at sample i.
    std::complex<double> tail = p[0];
    for (; i < n; ++i) {
        re[0] += x[i] * tail.real();
        im[0] += x[i] * tail.imag();
        tail *= step;
    }
    return {re[0] + re[1] + re[2] + re[3], im[0] + im[1] + im[2] + im[3]};
}

std::complex<double> amplitudeAt(const Weighted &w, double rate, double frequency) {
    if (w.sum <= 0.0)
        return {};
    return project(w, 2.0 * kPi * frequency / rate) * (2.0 / w.sum);
}

double harmonicEnergy(const Weighted &w, double rate, double f0, int harmonics) {
    double energy = 0.0;
    for (int n = 1; n <= harmonics; ++n)
        energy += std::norm(amplitudeAt(w, rate, n * f0));
    return energy;
}

int harmonicLimit(double f0, double rate, std::size_t length) {
    // Keep the window's main lobe (four bins) clear of the Nyquist frequency,
    // where a harmonic would meet its own mirror image.
    const double nyquistMargin = 4.0 * rate / static_cast<double>(std::max<std::size_t>(length, 1));
    const double top = std::min(kHighestHarmonicHz, rate / 2.0 - nyquistMargin);
    return std::max(0, static_cast<int>(std::floor(top / f0)));
}

// Golden-section search for the maximum of f on [lo, hi].
template <typename F> double goldenMaximum(F f, double lo, double hi, double tolerance) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = lo, b = hi;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    while (b - a > tolerance) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        }
    }
    return (a + b) / 2.0;
}

double wrapPhase(double phase) {
    // Into (-pi, pi].
    double p = std::remainder(phase, 2.0 * kPi);
    if (p <= -kPi)
        p += 2.0 * kPi;
    return p;
}

} // namespace

std::optional<SampleRange> findSteadyWindow(std::span<const float> samples, double rate) {
    const std::size_t frame = std::max<std::size_t>(1, static_cast<std::size_t>(rate * 0.01));
    const std::size_t frames = samples.size() / frame;
    if (frames == 0)
        return std::nullopt;
    std::vector<double> level(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        double sum = 0.0;
        for (std::size_t i = k * frame; i < (k + 1) * frame; ++i)
            sum += double(samples[i]) * samples[i];
        level[k] = 10.0 * std::log10(sum / static_cast<double>(frame) + 1e-30);
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    const std::size_t shortest =
        static_cast<std::size_t>(std::ceil(kShortestSteadySeconds * rate / double(frame)));

    // The longest run of frames whose levels stay within `tolerance` dB of
    // each other, by a sliding window with running minimum and maximum.
    auto longestRun = [&](double tolerance) {
        std::deque<std::size_t> lows, highs;
        std::size_t bestBegin = 0, bestLength = 0, begin = 0;
        for (std::size_t k = 0; k < frames; ++k) {
            if (level[k] < loudest - kSteadyRangeDb) {
                lows.clear();
                highs.clear();
                begin = k + 1;
                continue;
            }
            while (!lows.empty() && level[lows.back()] >= level[k])
                lows.pop_back();
            lows.push_back(k);
            while (!highs.empty() && level[highs.back()] <= level[k])
                highs.pop_back();
            highs.push_back(k);
            while (level[highs.front()] - level[lows.front()] > tolerance) {
                ++begin;
                if (lows.front() < begin)
                    lows.pop_front();
                if (highs.front() < begin)
                    highs.pop_front();
            }
            if (k + 1 - begin > bestLength) {
                bestLength = k + 1 - begin;
                bestBegin = begin;
            }
        }
        return SampleRange{bestBegin, bestLength};
    };

    // A steady tone stays within 2 dB; vibrato and bowing may need more.
    SampleRange run;
    for (double tolerance : {2.0, 4.0, 6.0}) {
        run = longestRun(tolerance);
        if (run.length >= 3 * shortest)
            break;
    }
    // The frames at either end of the run may still hold the last of the
    // attack or the first of the release.
    const std::size_t trim = std::min<std::size_t>(5, run.length / 10);
    run.begin += trim;
    run.length = run.length > 2 * trim ? run.length - 2 * trim : 0;
    if (run.length < shortest)
        return std::nullopt;

    const std::size_t longest =
        static_cast<std::size_t>(kLongestWindowSeconds * rate / double(frame));
    if (run.length > longest) {
        run.begin += (run.length - longest) / 2;
        run.length = longest;
    }
    return SampleRange{run.begin * frame, run.length * frame};
}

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
    double *head = fftw_alloc_real(size);
    double *whole = fftw_alloc_real(size);
    fftw_complex *headSpectrum = fftw_alloc_complex(bins);
    fftw_complex *wholeSpectrum = fftw_alloc_complex(bins);
    const fftw_plan headPlan = fftw_plan_dft_r2c_1d(int(size), head, headSpectrum, FFTW_ESTIMATE);
    const fftw_plan wholePlan =
        fftw_plan_dft_r2c_1d(int(size), whole, wholeSpectrum, FFTW_ESTIMATE);
    const fftw_plan backPlan = fftw_plan_dft_c2r_1d(int(size), wholeSpectrum, whole, FFTW_ESTIMATE);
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
    fftw_destroy_plan(headPlan);
    fftw_destroy_plan(wholePlan);
    fftw_destroy_plan(backPlan);
    fftw_free(head);
    fftw_free(whole);
    fftw_free(headSpectrum);
    fftw_free(wholeSpectrum);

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
                         best + step, step * 1e-3);
    const int many = std::clamp(harmonicLimit(best, rate, samples.size()), 1, 10);
    if (many > few) {
        const double narrow = 1.0 / (seconds * many);
        best = goldenMaximum([&](double f) { return harmonicEnergy(w, rate, f, many); },
                             best - narrow, best + narrow, best * 1e-10);
    } else {
        best = goldenMaximum([&](double f) { return harmonicEnergy(w, rate, f, few); },
                             best - step * 1e-3, best + step * 1e-3, best * 1e-10);
    }
    return best;
}

std::complex<double> harmonicAmplitude(std::span<const float> samples, double rate,
                                       double frequency) {
    return amplitudeAt(weigh(samples), rate, frequency);
}

AnalysisResult analyseTone(std::span<const float> samples, double rate) {
    if (samples.empty() || !(rate > 0.0))
        return ToneError::Empty;
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    if (!(peak > std::pow(10.0f, float(kSilenceDb / 20.0))))
        return ToneError::Silent;

    const auto steady = findSteadyWindow(samples, rate);
    if (!steady)
        return ToneError::NoSteadyTone;
    const std::span<const float> window = samples.subspan(steady->begin, steady->length);
    const auto coarse = coarsePitch(window, rate);
    if (!coarse)
        return ToneError::NoPitch;
    if (double(window.size()) < kFewestPeriods * rate / *coarse)
        return ToneError::NoSteadyTone;
    const double f0 = refinePitch(window, rate, *coarse);

    const Weighted w = weigh(window);
    const int limit = harmonicLimit(f0, rate, window.size());
    if (limit < 1)
        return ToneError::NoPitch;
    std::vector<std::complex<double>> amplitudes;
    double strongest = 0.0;
    for (int n = 1; n <= limit; ++n) {
        amplitudes.push_back(amplitudeAt(w, rate, n * f0));
        strongest = std::max(strongest, std::abs(amplitudes.back()));
    }
    // The noise floor: the median level halfway between the harmonics.
    std::vector<double> between;
    for (int n = 1; n < limit; ++n)
        between.push_back(std::abs(amplitudeAt(w, rate, (n + 0.5) * f0)));
    double noise = 0.0;
    if (!between.empty()) {
        std::nth_element(between.begin(), between.begin() + between.size() / 2, between.end());
        noise = between[between.size() / 2];
    }
    // 12 dB above the median of the noise, and never below -100 dB.
    const double threshold = std::max(4.0 * noise, strongest * 1e-5);
    int last = 0;
    for (int n = 1; n <= limit; ++n)
        if (std::abs(amplitudes[std::size_t(n - 1)]) > threshold)
            last = n;
    if (last == 0 || strongest <= 0.0)
        return ToneError::NoPitch;

    ToneAnalysis tone;
    tone.f0 = f0;
    tone.start = double(steady->begin) / rate;
    tone.duration = double(steady->length) / rate;
    double energy = 0.0;
    for (float s : window)
        energy += double(s) * s;
    tone.rmsDbfs = 10.0 * std::log10(energy / double(window.size()) + 1e-30);
    double weightedFrequency = 0.0, amplitudeSum = 0.0;
    for (int n = 1; n <= last; ++n) {
        const std::complex<double> a = amplitudes[std::size_t(n - 1)];
        const double magnitude = std::abs(a);
        tone.harmonics.push_back(
            {20.0 * std::log10(std::max(magnitude / strongest, 1e-15)), wrapPhase(std::arg(a))});
        weightedFrequency += n * f0 * magnitude;
        amplitudeSum += magnitude;
    }
    tone.centroid = weightedFrequency / amplitudeSum;
    return tone;
}

} // namespace analyse
