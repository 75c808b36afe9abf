#include "analyse/core/ToneAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <numeric>
#include <utility>

namespace analyse {

namespace {

constexpr double kPi = std::numbers::pi;

// A steady stretch lies within this many dB of the loudest frame.
constexpr double kSteadyRangeDb = 20.0;
constexpr double kShortestSteadySeconds = 0.1;
// The fewest periods of the fundamental a window must hold so that the
// harmonics stay apart under the window's main lobe.
constexpr double kFewestPeriods = 10.0;
// Steadiness is judged over frames of at least this many periods: over a
// shorter frame the level of a low tone rises and falls with its own waves.
constexpr double kSteadyFramePeriods = 3.0;
// A harmonic counts as strong within this many dB of the strongest.
constexpr double kStrongRangeDb = 40.0;
// One tone: its harmonics carry at least this share of its power (the rest
// is noise, or another tone).
constexpr double kLeastExplainedShare = 0.5;
// A pitch track whose frequency varies by less than this (relative RMS,
// 0.35 cent) is a steady tone: measured directly, without following it.
constexpr double kSteadyPitchSpread = 2e-4;

// FFTW's planner is not thread-safe; only running a plan is.
std::mutex &fftwPlanner() {
    static std::mutex m;
    return m;
}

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
        // cos 2x and cos 3x from cos x: one cosine per sample.
        const double c = std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        const double win = a0 - a1 * c + a2 * (2.0 * c * c - 1.0) - a3 * c * (4.0 * c * c - 3.0);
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
    // Plain numbers rather than std::complex: the same arithmetic, and no
    // calls left in the inner loop of an unoptimised build.
    const double c1 = std::cos(omega), s1 = -std::sin(omega);
    const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;
    const double c3 = c2 * c1 - s2 * s1, s3 = c2 * s1 + s2 * c1;
    const double c4 = c2 * c2 - s2 * s2, s4 = 2.0 * c2 * s2;
    double pr[4] = {1.0, c1, c2, c3}, pi[4] = {0.0, s1, s2, s3};
    double re[4] = {0, 0, 0, 0}, im[4] = {0, 0, 0, 0};
    const double *x = w.values.data();
    const std::size_t n = w.values.size();
    const std::size_t whole = n - n % 4;
    std::size_t i = 0;
    while (i < whole) {
        const std::size_t blockEnd = std::min(whole, i + 4096);
        for (; i < blockEnd; i += 4) {
            for (int k = 0; k < 4; ++k) {
                const double v = x[i + std::size_t(k)];
                re[k] += v * pr[k];
                im[k] += v * pi[k];
                const double r = pr[k] * c4 - pi[k] * s4;
                pi[k] = pr[k] * s4 + pi[k] * c4;
                pr[k] = r;
            }
        }
        for (int k = 0; k < 4; ++k) {
            const double length = std::sqrt(pr[k] * pr[k] + pi[k] * pi[k]);
            pr[k] /= length;
            pi[k] /= length;
        }
    }
    // The last samples, with the first phasor, which stands at sample i.
    double tr = pr[0], ti = pi[0];
    for (; i < n; ++i) {
        re[0] += x[i] * tr;
        im[0] += x[i] * ti;
        const double r = tr * c1 - ti * s1;
        ti = tr * s1 + ti * c1;
        tr = r;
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

// The maximum of a smooth peak of f near `centre`: a parabola through
// three points a step `h` apart, its vertex the next centre, the step
// shrunk eightfold each round. Each round costs three values of f where a
// golden-section search would need some twenty for the same precision.
template <typename F> double parabolicMaximum(F f, double centre, double h, int rounds) {
    for (int r = 0; r < rounds; ++r) {
        const double left = f(centre - h), middle = f(centre), right = f(centre + h);
        const double curvature = left - 2.0 * middle + right;
        if (curvature < 0.0)
            centre += std::clamp(0.5 * h * (left - right) / curvature, -h, h);
        else
            centre += left > right ? -h : h;
        h /= 8.0;
    }
    return centre;
}

double wrapPhase(double phase) {
    // Into (-pi, pi].
    double p = std::remainder(phase, 2.0 * kPi);
    if (p <= -kPi)
        p += 2.0 * kPi;
    return p;
}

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

double powerDb(double power) {
    return 10.0 * std::log10(power + 1e-30);
}

// The power spectrum (bins 0 to size/2) of `x` weighted with a
// Blackman-Harris window and padded with zeros to `size`, a power of two.
// `windowSum`, when given, receives the window's sum: 2 sqrt(power) / sum
// is the amplitude of a cosine at a bin's frequency.
std::vector<double> powerSpectrum(std::span<const float> x, std::size_t size,
                                  double *windowSum = nullptr) {
    const Weighted w = weigh(x);
    if (windowSum)
        *windowSum = w.sum;
    std::unique_lock planning(fftwPlanner());
    double *in = fftw_alloc_real(size);
    fftw_complex *out = fftw_alloc_complex(size / 2 + 1);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(int(size), in, out, FFTW_ESTIMATE);
    planning.unlock();
    std::fill(in, in + size, 0.0);
    std::copy(w.values.begin(), w.values.begin() + std::ptrdiff_t(std::min(size, x.size())), in);
    fftw_execute(plan);
    std::vector<double> power(size / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    planning.lock();
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return power;
}

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Whether most of the power lies in a few narrow peaks: tones (a chord)
// rather than noise.
bool mostlyTonal(std::span<const float> x) {
    const std::span<const float> piece = x.first(std::min<std::size_t>(x.size(), 1 << 16));
    const std::vector<double> power = powerSpectrum(piece, powerOfTwoAtLeast(piece.size()));
    const double total = std::accumulate(power.begin(), power.end(), 0.0);
    if (!(total > 0.0))
        return false;
    std::vector<std::size_t> order(power.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return power[a] > power[b]; });
    constexpr std::size_t kPeaks = 12, kLobe = 4;
    std::vector<std::size_t> peaks;
    double inPeaks = 0.0;
    for (std::size_t k : order) {
        if (peaks.size() == kPeaks)
            break;
        if (std::any_of(peaks.begin(), peaks.end(),
                        [&](std::size_t p) { return (k > p ? k - p : p - k) <= 2 * kLobe; }))
            continue;
        peaks.push_back(k);
        for (std::size_t j = k > kLobe ? k - kLobe : 0; j <= std::min(power.size() - 1, k + kLobe);
             ++j)
            inPeaks += power[j];
    }
    return inPeaks > 0.5 * total;
}

// The frequency of the highest bin of `power` (bins of `bin` Hz) within
// [lo, hi] Hz, interpolated on the log power, and its power.
std::pair<double, double> peakWithin(const std::vector<double> &power, double bin, double lo,
                                     double hi) {
    const std::size_t a = std::size_t(std::max(1.0, std::ceil(lo / bin)));
    const std::size_t b = std::min(power.size() - 2, std::size_t(std::floor(hi / bin)));
    std::size_t best = std::max<std::size_t>(1, std::min(a, b));
    for (std::size_t k = a; k <= b; ++k)
        if (power[k] > power[best])
            best = k;
    const double l = std::log(power[best - 1] + 1e-300), c = std::log(power[best] + 1e-300),
                 r = std::log(power[best + 1] + 1e-300);
    const double d = l - 2.0 * c + r;
    const double offset = d < 0.0 ? std::clamp(0.5 * (l - r) / d, -0.5, 0.5) : 0.0;
    return {(double(best) + offset) * bin, power[best]};
}

// The strongest frequency within [lo, hi] Hz.
double spectralPeak(std::span<const float> x, double rate, double lo, double hi) {
    const std::size_t size = powerOfTwoAtLeast(4 * x.size());
    return peakWithin(powerSpectrum(x, size), rate / double(size), lo, hi).first;
}

// The samples of a stretch without their mean.
double variance(std::span<const float> x) {
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (float v : x)
        sum += v;
    const double mean = sum / double(x.size());
    double power = 0.0;
    for (float v : x)
        power += (v - mean) * (v - mean);
    return power / double(x.size());
}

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
                      double f0) {
    PitchTrack track;
    const double period = rate / f0;
    const std::size_t length =
        std::max<std::size_t>(8, std::size_t(std::lround(std::max(4.0 * period, 0.005 * rate))));
    const std::size_t hop =
        std::max<std::size_t>(1, std::size_t(std::lround(std::min(2.0 * period, 0.005 * rate))));
    if (x.size() < length + hop)
        return track;
    const int harmonics = std::clamp(int(std::min(kHighestHarmonicHz, rate / 2.5) / f0), 1, 5);

    // Symmetric Blackman-Harris frames: the phase at the centre does not
    // depend on how far the tone is off the frequency looked at.
    std::vector<std::vector<double>> kernelsRe(static_cast<std::size_t>(harmonics)),
        kernelsIm(kernelsRe);
    for (int n = 1; n <= harmonics; ++n) {
        auto &kernelRe = kernelsRe[std::size_t(n - 1)];
        auto &kernelIm = kernelsIm[std::size_t(n - 1)];
        kernelRe.resize(length);
        kernelIm.resize(length);
        const double omega = 2.0 * kPi * n * f0 / rate;
        for (std::size_t m = 0; m < length; ++m) {
            const double a = 2.0 * kPi * double(m) / double(length - 1);
            const double win = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) -
                               0.01168 * std::cos(3 * a);
            kernelRe[m] = win * std::cos(omega * double(m));
            kernelIm[m] = -win * std::sin(omega * double(m));
        }
    }
    const double half = double(length - 1) / 2.0;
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
            double re = 0.0, im = 0.0;
            for (std::size_t m = 0; m < length; ++m) {
                re += frame[m] * kernelRe[m];
                im += frame[m] * kernelIm[m];
            }
            current[std::size_t(n - 1)] = {re, im};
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
                    reference = (expected + wrapPhase(measured - expected)) / n;
                }
            }
            for (int n = 1; n <= harmonics; ++n) {
                const std::complex<double> ratio =
                    current[std::size_t(n - 1)] * std::conj(previous[std::size_t(n - 1)]);
                const double weight = std::abs(ratio) * n * n;
                const double advance = n * reference + wrapPhase(std::arg(ratio) - n * reference);
                sum += weight * advance / n;
                weights += weight;
            }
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
        const double mean = std::accumulate(frequencies.begin(), frequencies.end(), 0.0) /
                            double(frequencies.size());
        double squares = 0.0;
        for (double f : frequencies)
            squares += (f / mean - 1.0) * (f / mean - 1.0);
        track.spread = std::sqrt(squares / double(frequencies.size()));
    }
    return track;
}

// Within [from, to): the stretch from the first to the last time the pitch
// rises through its mean, so that it holds whole cycles of the vibrato and
// its mean pitch is the vibrato's centre. Nothing when there are not two
// such times at least `least` samples apart.
std::optional<std::pair<double, double>> wholeVibratoCycles(const PitchTrack &track, double from,
                                                            double to, double least) {
    std::vector<double> inside;
    for (std::size_t k = 0; k < track.frequency.size(); ++k) {
        const double at = 0.5 * (track.centre[k] + track.centre[k + 1]);
        if (at >= from && at < to)
            inside.push_back(track.frequency[k]);
    }
    if (inside.size() < 4)
        return std::nullopt;
    const double mean = std::accumulate(inside.begin(), inside.end(), 0.0) / double(inside.size());
    double squares = 0.0;
    for (double f : inside)
        squares += (f - mean) * (f - mean);
    // A rise counts once the pitch has been well below its mean, so that
    // the jitter of a frame does not.
    const double below = -0.3 * std::sqrt(squares / double(inside.size()));
    std::optional<double> first, last;
    bool armed = false;
    for (std::size_t k = 0; k + 1 < track.frequency.size(); ++k) {
        const double a = track.frequency[k] - mean, b = track.frequency[k + 1] - mean;
        const double at = 0.5 * (track.centre[k] + track.centre[k + 1]);
        const double next = 0.5 * (track.centre[k + 1] + track.centre[k + 2]);
        if (at < from || next >= to)
            continue;
        if (a < below)
            armed = true;
        if (armed && a < 0.0 && b >= 0.0) {
            const double crossing = at + (next - at) * (-a / (b - a));
            if (!first)
                first = crossing;
            last = crossing;
            armed = false;
        }
    }
    if (!first || *last - *first < least)
        return std::nullopt;
    return std::pair{*first, *last};
}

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

const Interpolator &interpolator() {
    static const Interpolator instance;
    return instance;
}

// What the measurement of one window found.
struct Measurement {
    double f0 = 0.0;
    std::vector<double> frequencies;           // of each harmonic
    std::vector<double> magnitudes;            // channels combined by power
    std::vector<std::complex<double>> loudest; // in the loudest channel
    double noise = 0.0;                        // magnitude halfway between harmonics
    double harmonicPower = 0.0;                // mean over the channels
};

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
    for (std::size_t c = 0; c < window.size(); ++c) {
        channelsPower += variance(window[c]);
        const Weighted w = weigh(window[c]);
        for (std::size_t n = 0; n < count; ++n) {
            const std::complex<double> a = amplitudeAt(w, rate, frequencies[n]);
            m.magnitudes[n] += std::norm(a);
            if (c == loudest)
                m.loudest.push_back(a);
        }
    }
    for (double &magnitude : m.magnitudes) {
        m.harmonicPower += magnitude / 2.0 / double(window.size());
        magnitude = std::sqrt(magnitude);
    }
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

} // namespace

std::vector<SampleRange> findSounds(const Channels &channels, double rate) {
    std::vector<SampleRange> sounds;
    if (channels.empty() || !(rate > 0.0))
        return sounds;
    const std::size_t n = channels.front().size();
    std::vector<double> cumulative(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double p = 0.0;
        for (const auto &channel : channels)
            p += double(channel[i]) * channel[i];
        cumulative[i + 1] = cumulative[i] + p / double(channels.size());
    }
    // The level every 10 ms over 50 ms, longer than a period of a0.
    const std::size_t hop = std::max<std::size_t>(1, std::size_t(rate * 0.01));
    const std::size_t span = std::max<std::size_t>(hop, std::size_t(rate * 0.05));
    const std::size_t frames = (n + hop - 1) / hop;
    std::vector<double> level(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const std::size_t a = k * hop, b = std::min(n, a + span);
        level[k] = (cumulative[b] - cumulative[a]) / double(b - a);
    }
    const double loudest = frames ? *std::max_element(level.begin(), level.end()) : 0.0;
    if (!(loudest > std::pow(10.0, kSilenceDb / 10.0)))
        return sounds;
    const double threshold = std::max(loudest * std::pow(10.0, -kSoundRangeDb / 10.0),
                                      std::pow(10.0, kSilenceDb / 10.0));
    const std::size_t leastGap = std::size_t(std::ceil(kLeastGapSeconds * rate / double(hop)));
    std::size_t k = 0;
    while (k < frames) {
        while (k < frames && !(level[k] > threshold))
            ++k;
        if (k == frames)
            break;
        const std::size_t begin = k;
        std::size_t end = k; // last loud frame
        while (k < frames) {
            if (level[k] > threshold) {
                end = k;
                ++k;
            } else if (k - end > leastGap) {
                break;
            } else {
                ++k;
            }
        }
        const std::size_t from = begin * hop, to = std::min(n, end * hop + span);
        sounds.push_back({from, to - from});
    }
    return sounds;
}

namespace {

std::optional<SampleRange> steadyWindow(const Channels &channels, double rate, double pitch) {
    const std::size_t samples = channels.front().size();
    double frameSeconds = 0.01;
    if (pitch > 0.0)
        frameSeconds = std::max(frameSeconds, kSteadyFramePeriods / pitch);
    const std::size_t frame =
        std::max<std::size_t>(1, static_cast<std::size_t>(rate * frameSeconds));
    const std::size_t frames = samples / frame;
    if (frames == 0)
        return std::nullopt;
    std::vector<double> level(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        double power = 0.0;
        for (const auto &channel : channels)
            power += variance(channel.subspan(k * frame, frame));
        level[k] = powerDb(power / double(channels.size()));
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
    // The first and last 50 ms of the run, and at least its first and last
    // frame, may still hold the last of the attack or the first of the
    // release.
    const std::size_t trim =
        std::min<std::size_t>(std::size_t(std::ceil(0.05 * rate / double(frame))),
                              std::max<std::size_t>(1, run.length / 10));
    run.begin += trim;
    run.length = run.length > 2 * trim ? run.length - 2 * trim : 0;
    if (run.length < shortest)
        return std::nullopt;

    SampleRange window{run.begin * frame, run.length * frame};
    const std::size_t longest = static_cast<std::size_t>(kLongestWindowSeconds * rate);
    if (window.length > longest) {
        window.begin += (window.length - longest) / 2;
        window.length = longest;
    }
    return window;
}

} // namespace

std::optional<SampleRange> findSteadyWindow(std::span<const float> samples, double rate,
                                            double pitch) {
    if (samples.empty())
        return std::nullopt;
    return steadyWindow(Channels{samples}, rate, pitch);
}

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
    const auto steady = steadyWindow(sub, rate, *coarse);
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

    const Measurement m = measure(measured, loudest, rate, *coarse);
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
    if (m.harmonicPower < kLeastExplainedShare * level) {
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
