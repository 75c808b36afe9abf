// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Spectral.h"

#include "analyse/core/Fft.h"
#include "analyse/core/Tuning.h"

#include <cstring>
#include <numeric>
#include <unordered_map>

namespace analyse::dsp {

namespace {

// The window of `n` samples with its sum and the sum of its squares, made
// once per size and thread: the spectra of a stretch's segments, its
// halves and its harmonics all ask for the same few sizes again and
// again, and each cosine costs more than the product it weighs.
struct Window {
    std::vector<double> values;
    double sum = 0.0;
    double squares = 0.0;
};

const Window &windowOf(std::size_t n) {
    thread_local std::unordered_map<std::size_t, Window> windows;
    if (const auto found = windows.find(n); found != windows.end())
        return found->second;
    if (windows.size() >= kKeptWindows)
        windows.clear();
    // Four-term Blackman-Harris (periodic form).
    const auto [a0, a1, a2, a3] = kBlackmanHarris;
    Window w;
    w.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // cos 2x and cos 3x from cos x: one cosine per sample.
        const double c = std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        const double win = a0 - a1 * c + a2 * (2.0 * c * c - 1.0) - a3 * c * (4.0 * c * c - 3.0);
        w.values[i] = win;
        w.sum += win;
        w.squares += win * win;
    }
    return windows.emplace(n, std::move(w)).first->second;
}

} // namespace

Weighted weigh(std::span<const float> samples) {
    const Window &window = windowOf(samples.size());
    Weighted w;
    w.values.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        w.values[i] = window.values[i] * samples[i];
    w.sum = window.sum;
    w.squares = window.squares;
    return w;
}

// Sum of weighted samples times exp(-i*omega*m), block by block: within a
// block of kBlock samples the phasors are the same for every block, so each
// block costs two plain dot products (which the processor runs several at a
// time) and one complex multiplication by the block's own phasor. The
// phasors within a block and those of the blocks are taken from cosines and
// sines a few steps apart, so that rounding cannot pile up along the
// stretch.
std::complex<double> project(const Weighted &w, double omega) {
    constexpr std::size_t kBlock = 64, kLanes = 8, kExact = 16;
    // Within a block: exp(-i*omega*j), j < kBlock.
    alignas(64) double tr[kBlock], ti[kBlock];
    {
        double er[kLanes], ei[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            er[j] = std::cos(omega * double(j));
            ei[j] = -std::sin(omega * double(j));
        }
        for (std::size_t j0 = 0; j0 < kBlock; j0 += kLanes) {
            const double br = std::cos(omega * double(j0)), bi = -std::sin(omega * double(j0));
            for (std::size_t j = 0; j < kLanes; ++j) {
                tr[j0 + j] = br * er[j] - bi * ei[j];
                ti[j0 + j] = br * ei[j] + bi * er[j];
            }
        }
    }
    const double *x = w.values.data();
    const std::size_t n = w.values.size();
    // The blocks' phasor exp(-i*omega*b*kBlock), advanced by one step and
    // taken afresh every kExact blocks.
    const double stepR = std::cos(omega * double(kBlock)),
                 stepI = -std::sin(omega * double(kBlock));
    double pr = 1.0, pi = 0.0, re = 0.0, im = 0.0;
    std::size_t b = 0;
    for (std::size_t start = 0; start < n; start += kBlock, ++b) {
        if (b % kExact == 0) {
            pr = std::cos(omega * double(start));
            pi = -std::sin(omega * double(start));
        }
        const double *block = x + start;
        double sr, si;
        if (start + kBlock <= n) {
            // Pairs of lanes the processor multiplies and adds at once, in
            // registers.
            using Pair = double __attribute__((vector_size(16)));
            Pair r0{}, r1{}, r2{}, r3{}, i0{}, i1{}, i2{}, i3{};
            const auto pair = [](const double *p) {
                Pair v;
                std::memcpy(&v, p, sizeof v);
                return v;
            };
            for (std::size_t j = 0; j < kBlock; j += kLanes) {
                const Pair x0 = pair(block + j), x1 = pair(block + j + 2), x2 = pair(block + j + 4),
                           x3 = pair(block + j + 6);
                r0 += x0 * pair(tr + j);
                r1 += x1 * pair(tr + j + 2);
                r2 += x2 * pair(tr + j + 4);
                r3 += x3 * pair(tr + j + 6);
                i0 += x0 * pair(ti + j);
                i1 += x1 * pair(ti + j + 2);
                i2 += x2 * pair(ti + j + 4);
                i3 += x3 * pair(ti + j + 6);
            }
            // The lanes in the order of the plain sums: k = 0 ... 7.
            sr = ((r0[0] + r0[1]) + (r1[0] + r1[1])) + ((r2[0] + r2[1]) + (r3[0] + r3[1]));
            si = ((i0[0] + i0[1]) + (i1[0] + i1[1])) + ((i2[0] + i2[1]) + (i3[0] + i3[1]));
        } else {
            sr = si = 0.0;
            for (std::size_t j = 0; start + j < n; ++j) {
                sr += block[j] * tr[j];
                si += block[j] * ti[j];
            }
        }
        re += sr * pr - si * pi;
        im += sr * pi + si * pr;
        const double r = pr * stepR - pi * stepI;
        pi = pr * stepI + pi * stepR;
        pr = r;
    }
    return {re, im};
}

std::complex<double> amplitudeAt(const Weighted &w, double rate, double frequency) {
    // An empty stretch has a window sum of zero and would divide by it below.
    if (w.sum <= 0.0)
        return {};
    // A cosine of amplitude a puts a/2 at the positive frequency and a/2 at the negative, hence
    // the factor 2.
    return project(w, 2.0 * kPi * frequency / rate) * (2.0 / w.sum);
}

namespace {

// The Kaiser window's shape: its side lobes some 200 dB down, which a
// transform padded twice leaves room for (the stretch fills at most half
// of it, so the window's transition may take the other half).
constexpr double kFineKaiserBeta = 22.0;
// Terms of the series of I0 below: at most (beta / 2)^(2k) / (k!)^2, which
// has fallen below 1e-20 of the sum by the last one.
constexpr int kBesselTerms = 44;

// The modified Bessel function of the first kind, order zero, of
// kFineKaiserBeta * sqrt(1 - r^2) for each of `count` values r^2, by its
// series, all values side by side.
template <std::size_t N> void kaiserBessel(const double (&r2)[N], double (&out)[N]) {
    static const auto inverseSquares = [] {
        std::array<double, kBesselTerms + 1> a{};
        for (int k = 1; k <= kBesselTerms; ++k)
            a[std::size_t(k)] = 1.0 / (double(k) * double(k));
        return a;
    }();
    double q[N], term[N];
    for (std::size_t t = 0; t < N; ++t) {
        q[t] = 0.25 * kFineKaiserBeta * kFineKaiserBeta * std::max(0.0, 1.0 - r2[t]);
        term[t] = 1.0;
        out[t] = 1.0;
    }
    for (int k = 1; k <= kBesselTerms; ++k) {
        const double inv = inverseSquares[std::size_t(k)];
        for (std::size_t t = 0; t < N; ++t) {
            term[t] *= q[t] * inv;
            out[t] += term[t];
        }
    }
}

// The bins of the last spectrum the thread let go of.
std::vector<std::complex<double>> &spareBins() {
    thread_local std::vector<std::complex<double>> spare;
    return spare;
}

double kaiserNorm() {
    static const double norm = [] {
        double r2[1] = {0.0}, out[1];
        kaiserBessel(r2, out);
        return out[0];
    }();
    return norm;
}

} // namespace

FineSpectrum::FineSpectrum(std::span<const float> x, double rate, std::size_t size)
    : m_size(size), m_length(x.size()), m_rate(rate) {
    const Window &window = windowOf(x.size());
    m_scale = window.sum > 0.0 ? 2.0 / window.sum : 0.0;
    const RealFft &fft = RealFft::ofSize(size);
    const Scratch buffers = scratch(size);
    double *const in = buffers.real;
    // Weighted sample m at m - centre, modulo size: the first half at the
    // end.
    const std::size_t n = std::min(size, x.size());
    const std::size_t centre = n / 2;
    m_centre = double(centre);
    for (std::size_t m = centre; m < n; ++m)
        in[m - centre] = window.values[m] * x[m];
    std::fill(in + (n - centre), in + (size - centre), 0.0);
    for (std::size_t m = 0; m < centre; ++m)
        in[size - centre + m] = window.values[m] * x[m];
    fft.forward(in, buffers.bins);
    m_bins = std::move(spareBins());
    m_bins.resize(fft.bins());
    for (std::size_t k = 0; k < m_bins.size(); ++k)
        m_bins[k] = {buffers.bins[k][0], buffers.bins[k][1]};
}

FineSpectrum::~FineSpectrum() {
    // Its memory serves the next one, untouched by the kernel since.
    if (spareBins().capacity() < m_bins.capacity())
        spareBins() = std::move(m_bins);
}

std::complex<double> FineSpectrum::bin(long long k) const {
    const long long size = static_cast<long long>(m_size);
    k %= size;
    if (k < 0)
        k += size;
    return k <= size / 2 ? m_bins[std::size_t(k)] : std::conj(m_bins[std::size_t(size - k)]);
}

std::complex<double> FineSpectrum::amplitudeAt(double frequency) const {
    if (m_size == 0)
        return {};
    const double u = frequency * double(m_size) / m_rate;
    const double whole = std::floor(u), fraction = u - whole;
    const long long at = static_cast<long long>(whole);
    std::complex<double> centred;
    if (fraction == 0.0) {
        centred = bin(at);
    } else {
        // sin(pi (u - k)) alternates in sign from bin to bin.
        const double s = std::sin(kPi * fraction) / kPi;
        constexpr std::size_t kTaps = 2 * std::size_t(kFineTaps);
        double r2[kTaps], kaiser[kTaps];
        for (std::size_t t = 0; t < kTaps; ++t) {
            const double r = (fraction - double(int(t) - kFineTaps + 1)) / kFineTaps;
            r2[t] = r * r;
        }
        kaiserBessel(r2, kaiser);
        const double norm = kaiserNorm();
        for (std::size_t t = 0; t < kTaps; ++t) {
            const int j = int(t) - kFineTaps + 1;
            const double v = fraction - double(j); // u - (at + j)
            const double sinc = ((j & 1) ? -s : s) / v;
            centred += bin(at + j) * (sinc * kaiser[t] / norm);
        }
    }
    // Back from the centre to the first sample.
    const double omega = 2.0 * kPi * frequency / m_rate;
    return centred * std::polar(m_scale, -omega * m_centre);
}

double FineSpectrum::harmonicEnergy(double f0, int harmonics) const {
    double energy = 0.0;
    for (int n = 1; n <= harmonics; ++n)
        energy += std::norm(amplitudeAt(n * f0));
    return energy;
}

std::vector<double> FineSpectrum::power() const {
    std::vector<double> power(m_bins.size());
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(m_bins[k]);
    return power;
}

int harmonicLimit(double f0, double rate, std::size_t length) {
    // Keep the window's main lobe (four bins) clear of the Nyquist frequency,
    // where a harmonic would meet its own mirror image.
    const double nyquistMargin = 4.0 * rate / static_cast<double>(std::max<std::size_t>(length, 1));
    const double top = rate / 2.0 - nyquistMargin;
    const int below = static_cast<int>(std::floor(std::min(kHighestHarmonicHz, top) / f0));
    const int fit = static_cast<int>(std::floor(top / f0));
    return std::max(0, std::min(std::max(below, kFewestHarmonicsMeasured), fit));
}

double wrapPhase(double phase) {
    // The remainder lies in [-pi, pi], so only the lower end has to be moved.
    double p = std::remainder(phase, 2.0 * kPi);
    if (p <= -kPi)
        p += 2.0 * kPi;
    return p;
}

double powerDb(double power) {
    // The small term turns zero power into -300 dB instead of minus infinity.
    return 10.0 * std::log10(power + 1e-30);
}

std::vector<double> powerSpectrum(std::span<const float> x, std::size_t size, double *windowSum,
                                  double *windowSquares) {
    const Window &window = windowOf(x.size());
    if (windowSum)
        *windowSum = window.sum;
    if (windowSquares)
        *windowSquares = window.squares;
    const RealFft &fft = RealFft::ofSize(size);
    const Scratch buffers = scratch(size);
    double *const in = buffers.real;
    fftw_complex *const out = buffers.bins;
    const std::size_t used = std::min(size, x.size());
    for (std::size_t i = 0; i < used; ++i)
        in[i] = window.values[i] * x[i];
    std::fill(in + used, in + size, 0.0);
    fft.forward(in, out);
    std::vector<double> power(fft.bins());
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    return power;
}

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

std::vector<double> averagedSpectrum(std::span<const float> x, std::size_t segment,
                                     double *windowSquares) {
    std::vector<double> sum(segment / 2 + 1, 0.0);
    // Too short an input gives all zeros and leaves `windowSquares` unwritten.
    if (segment == 0 || x.size() < segment)
        return sum;
    const std::size_t hop = std::max<std::size_t>(1, segment / 4);
    // 10000 samples in segments of 4096 give a hop of 1024 and 6 segments; 784 samples are left
    // over, so the first starts at 392.
    const std::size_t count = (x.size() - segment) / hop + 1;
    // The segments centred on the stretch: what is left over lies half at
    // either end.
    const std::size_t first = (x.size() - segment - (count - 1) * hop) / 2;
    for (std::size_t s = 0; s < count; ++s) {
        const std::vector<double> power =
            powerSpectrum(x.subspan(first + s * hop, segment), segment, nullptr, windowSquares);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += power[k];
    }
    for (double &p : sum)
        p /= double(count);
    return sum;
}

bool mostlyTonal(std::span<const float> x) {
    const std::span<const float> piece = x.first(std::min(x.size(), kTonalPiece));
    const std::vector<double> power = powerSpectrum(piece, powerOfTwoAtLeast(piece.size()));
    const double total = std::accumulate(power.begin(), power.end(), 0.0);
    if (!(total > 0.0))
        return false;
    std::vector<std::size_t> order(power.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return power[a] > power[b]; });
    constexpr std::size_t kPeaks = kTonalPeaks, kLobe = std::size_t(kMainLobeBins);
    std::vector<std::size_t> peaks;
    double inPeaks = 0.0;
    // A tone's peak stands far above the spectrum around it; the loudest
    // bins of pink noise, all at its low end, stand no higher than noise
    // does among its own bins. The lowest bins, where its level falls
    // steeply from one bin to the next, are no tone's (43 Hz at 44.1 kHz:
    // even a0's power lies in its higher partials).
    const auto stands = [&](std::size_t k) {
        if (k < kTonalAroundBins)
            return false;
        std::vector<double> around;
        const std::size_t from = k > kTonalAroundBins ? k - kTonalAroundBins : 0;
        for (std::size_t j = from; j <= std::min(power.size() - 1, k + kTonalAroundBins); ++j)
            if ((j > k ? j - k : k - j) > kLobe)
                around.push_back(power[j]);
        if (around.empty())
            return true;
        const auto middle = around.begin() + std::ptrdiff_t(around.size() / 2);
        std::nth_element(around.begin(), middle, around.end());
        return power[k] >= *middle * powerRatio(kTonalStandsDb);
    };
    std::size_t looked = 0;
    for (std::size_t k : order) {
        if (peaks.size() == kPeaks || looked == kTonalLooked)
            break;
        if (std::any_of(peaks.begin(), peaks.end(),
                        [&](std::size_t p) { return (k > p ? k - p : p - k) <= 2 * kLobe; }))
            continue;
        ++looked;
        if (!stands(k))
            continue;
        peaks.push_back(k);
        for (std::size_t j = k > kLobe ? k - kLobe : 0; j <= std::min(power.size() - 1, k + kLobe);
             ++j)
            inPeaks += power[j];
    }
    return inPeaks > kTonalShare * total;
}

std::pair<double, double> peakWithin(const std::vector<double> &power, double bin, double lo,
                                     double hi) {
    // Bin 0 and the last bin are excluded, since the interpolation reads a neighbour on either
    // side.
    const std::size_t a = std::size_t(std::max(1.0, std::ceil(lo / bin)));
    const std::size_t b = std::min(power.size() - 2, std::size_t(std::floor(hi / bin)));
    std::size_t best = std::max<std::size_t>(1, std::min(a, b));
    for (std::size_t k = a; k <= b; ++k)
        if (power[k] > power[best])
            best = k;
    const double l = std::log(power[best - 1] + 1e-300), c = std::log(power[best] + 1e-300),
                 r = std::log(power[best + 1] + 1e-300);
    // At the edge of the range the highest bin may be a mere slope, so the shift is held to half a
    // bin.
    const double offset = std::clamp(parabolicPeak(l, c, r).value_or(0.0), -0.5, 0.5);
    return {(double(best) + offset) * bin, power[best]};
}

double spectralPeak(std::span<const float> x, double rate, double lo, double hi) {
    // Padding to at least four times the length sets the bins closer: 1000 samples become 4096.
    const std::size_t size = powerOfTwoAtLeast(4 * x.size());
    return peakWithin(powerSpectrum(x, size), rate / double(size), lo, hi).first;
}

double variance(std::span<const float> x) {
    if (x.empty())
        return 0.0;
    // Four sums side by side (in variables of their own, which stay in
    // registers), which the processor adds at once, where one would wait
    // on each addition before the next.
    const std::size_t n = x.size(), whole = n - n % 4;
    const float *v = x.data();
    const auto sumOf = [&](auto term) {
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        for (std::size_t i = 0; i < whole; i += 4) {
            a += term(v[i]);
            b += term(v[i + 1]);
            c += term(v[i + 2]);
            d += term(v[i + 3]);
        }
        for (std::size_t i = whole; i < n; ++i)
            a += term(v[i]);
        return (a + b) + (c + d);
    };
    const double mean = sumOf([](float s) { return double(s); }) / double(n);
    return sumOf([mean](float s) { return (s - mean) * (s - mean); }) / double(n);
}

Spread spreadOf(std::span<const double> values) {
    Spread s;
    if (values.empty())
        return s;
    for (double v : values)
        s.mean += v;
    s.mean /= double(values.size());
    double squares = 0.0;
    for (double v : values)
        squares += (v - s.mean) * (v - s.mean);
    // Divides by the full count, not one less, so a single value has a deviation of 0.
    s.deviation = std::sqrt(squares / double(values.size()));
    return s;
}

} // namespace analyse::dsp
