// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The building blocks of the measurement: the Blackman-Harris window, the
// complex amplitude of one frequency in a stretch, power spectra through
// FFTW and their peaks, searches for a maximum. Plain functions over samples
// in memory.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace analyse::dsp {

constexpr double kPi = std::numbers::pi;

// The four-term Blackman-Harris window, whose side lobes (below -92 dB)
// keep the neighbouring harmonics out: a0 - a1 cos x + a2 cos 2x - a3 cos 3x.
constexpr std::array<double, 4> kBlackmanHarris{0.35875, 0.48829, 0.14128, 0.01168};
inline double blackmanHarris(double x) {
    const auto [a0, a1, a2, a3] = kBlackmanHarris;
    return a0 - a1 * std::cos(x) + a2 * std::cos(2.0 * x) - a3 * std::cos(3.0 * x);
}

// The samples of a stretch multiplied by the window once, with the window's
// sum, so that each harmonic costs one pass.
struct Weighted {
    std::vector<double> values;
    double sum = 0.0;     // of the window
    double squares = 0.0; // of the window's squares
};

Weighted weigh(std::span<const float> samples);

// Sum of weighted samples times exp(-i*omega*m).
std::complex<double> project(const Weighted &w, double omega);

// The complex amplitude of a cosine of `frequency` Hz: a*cos(2*pi*f*t + phi)
// gives a*exp(i*phi), the phase taken at the first sample.
std::complex<double> amplitudeAt(const Weighted &w, double rate, double frequency);

// The spectrum of a stretch weighted with the Blackman-Harris window, read
// at any frequency: one FFT of the stretch padded to `size` (at least twice
// its length), its samples centred on the transform's origin so that the
// spectrum between the bins is smooth, and a Kaiser-windowed sinc over
// kFineTaps bins either side between them. Where a search asks for the
// spectrum at hundreds of frequencies, this costs one FFT instead of a
// pass over the samples for each; it agrees with amplitudeAt within a
// millionth of the stretch's largest amplitude.
class FineSpectrum {
public:
    static constexpr int kFineTaps = 16;

    FineSpectrum(std::span<const float> x, double rate, std::size_t size);
    ~FineSpectrum();
    FineSpectrum(const FineSpectrum &) = delete;
    FineSpectrum &operator=(const FineSpectrum &) = delete;

    // As amplitudeAt on the same stretch.
    std::complex<double> amplitudeAt(double frequency) const;
    // The summed power of the first `harmonics` multiples of f0.
    double harmonicEnergy(double f0, int harmonics) const;

    // The power per bin (bins 0 to size/2), as powerSpectrum gives it.
    std::vector<double> power() const;
    std::size_t size() const { return m_size; }
    std::size_t length() const { return m_length; }
    double rate() const { return m_rate; }

private:
    std::complex<double> bin(long long k) const;
    std::size_t m_size = 0, m_length = 0;
    double m_rate = 0.0, m_centre = 0.0, m_scale = 0.0;
    std::vector<std::complex<double>> m_bins; // 0 to size/2
};

// How many harmonics of f0 a stretch of `length` samples can measure.
int harmonicLimit(double f0, double rate, std::size_t length);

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

// The top of the parabola through three values a step apart, in steps
// from the middle one (within one step either way); none where the three
// bend upward or lie on a line.
inline std::optional<double> parabolicPeak(double left, double middle, double right) {
    const double curvature = left - 2.0 * middle + right;
    if (!(curvature < 0.0))
        return std::nullopt;
    return std::clamp(0.5 * (left - right) / curvature, -1.0, 1.0);
}

// The maximum of a smooth peak of f near `centre`: a parabola through
// three points a step `h` apart, its vertex the next centre, the step
// shrunk eightfold each round. Each round costs three values of f where a
// golden-section search would need some twenty for the same precision.
template <typename F> double parabolicMaximum(F f, double centre, double h, int rounds) {
    for (int r = 0; r < rounds; ++r) {
        const double left = f(centre - h), middle = f(centre), right = f(centre + h);
        if (const auto top = parabolicPeak(left, middle, right))
            centre += *top * h;
        else
            centre += left > right ? -h : h;
        h /= 8.0;
    }
    return centre;
}

// Into (-pi, pi].
double wrapPhase(double phase);

double powerDb(double power);

// Levels in dB as ratios: of powers, and of amplitudes.
inline double powerRatio(double db) {
    return std::pow(10.0, db / 10.0);
}
inline double amplitudeRatio(double db) {
    return std::pow(10.0, db / 20.0);
}

// The power spectrum (bins 0 to size/2) of `x` weighted with a
// Blackman-Harris window and padded with zeros to `size`, a power of two.
// `windowSum`, when given, receives the window's sum: 2 sqrt(power) / sum
// is the amplitude of a cosine at a bin's frequency; `windowSquares` the
// sum of its squares: 4 (sum of power over a band) / (size * squares) is
// the squared amplitude of what the band holds, whatever its spread.
std::vector<double> powerSpectrum(std::span<const float> x, std::size_t size,
                                  double *windowSum = nullptr, double *windowSquares = nullptr);

std::size_t powerOfTwoAtLeast(std::size_t n);

// The power spectrum over time: the spectra (bins 0 to segment/2) of
// segments of `segment` samples, a power of two, a quarter segment apart,
// each weighted with the Blackman-Harris window, averaged; their overlap
// weighs every stretch of `x` alike but the first and last quarter
// segment. `windowSquares` receives the window's sum of squares.
std::vector<double> averagedSpectrum(std::span<const float> x, std::size_t segment,
                                     double *windowSquares);

// Whether most of the power lies in a few narrow peaks: tones (a chord)
// rather than noise.
bool mostlyTonal(std::span<const float> x);

// The frequency of the highest bin of `power` (bins of `bin` Hz) within
// [lo, hi] Hz, interpolated on the log power, and its power.
std::pair<double, double> peakWithin(const std::vector<double> &power, double bin, double lo,
                                     double hi);

// The strongest frequency within [lo, hi] Hz.
double spectralPeak(std::span<const float> x, double rate, double lo, double hi);

// The power of a stretch without its mean.
double variance(std::span<const float> x);

// The mean of `values` and the RMS of their deviation from it.
struct Spread {
    double mean = 0.0;
    double deviation = 0.0;
};
Spread spreadOf(std::span<const double> values);

} // namespace analyse::dsp
