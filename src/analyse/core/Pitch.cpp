// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Pitch.h"

#include "analyse/core/Fft.h"
#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace analyse {

using namespace dsp;

std::optional<double> coarsePitch(std::span<const float> samples, double rate) {
    const std::size_t n = samples.size();
    std::size_t maxLag = static_cast<std::size_t>(rate / kLowestPitchHz);
    maxLag = std::min(maxLag, n / 2);
    const std::size_t minLag =
        std::max<std::size_t>(2, static_cast<std::size_t>(rate / kHighestPitchHz));
    if (maxLag <= minLag + 2)
        return std::nullopt;
    const std::size_t width = std::min<std::size_t>(n - maxLag, kCoarseWidth);

    // r(tau) = sum over j < width of x[j] * x[j + tau], for every lag at once:
    // a circular correlation, which reaches no further than width + maxLag
    // for the lags looked at.
    const std::size_t size = powerOfTwoAtLeast(width + maxLag);
    const std::size_t bins = size / 2 + 1;
    const RealFft &fft = RealFft::ofSize(size, true);
    const Scratch headBuffers = scratch(size, 0), wholeBuffers = scratch(size, 1);
    double *head = headBuffers.real, *whole = wholeBuffers.real;
    fftw_complex *headSpectrum = headBuffers.bins, *wholeSpectrum = wholeBuffers.bins;
    std::fill(head, head + size, 0.0);
    std::fill(whole, whole + size, 0.0);
    for (std::size_t i = 0; i < width; ++i)
        head[i] = samples[i];
    for (std::size_t i = 0; i < width + maxLag; ++i)
        whole[i] = samples[i];
    fft.forward(head, headSpectrum);
    fft.forward(whole, wholeSpectrum);
    for (std::size_t k = 0; k < bins; ++k) {
        // conj(head) * whole
        const double re =
            headSpectrum[k][0] * wholeSpectrum[k][0] + headSpectrum[k][1] * wholeSpectrum[k][1];
        const double im =
            headSpectrum[k][0] * wholeSpectrum[k][1] - headSpectrum[k][1] * wholeSpectrum[k][0];
        wholeSpectrum[k][0] = re;
        wholeSpectrum[k][1] = im;
    }
    fft.backward(wholeSpectrum, whole);
    std::vector<double> correlation(maxLag + 1);
    for (std::size_t tau = 0; tau <= maxLag; ++tau)
        correlation[tau] = whole[tau] / double(size);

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
        if (normalised[tau] < kFirstDipThreshold) {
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
        if (normalised[best] > kDeepestDipThreshold)
            return std::nullopt;
    }
    double lag = double(best);
    if (best > 1 && best < maxLag) {
        // The dip's bottom is the top of the negated values.
        if (const auto bottom =
                parabolicPeak(-normalised[best - 1], -normalised[best], -normalised[best + 1]))
            lag += *bottom;
    }
    const double f0 = rate / lag;
    if (f0 < kLowestPitchHz || f0 > kHighestPitchHz)
        return std::nullopt;
    return f0;
}

double refinePitch(std::span<const float> samples, double rate, double coarse) {
    return refinePitch(FineSpectrum(samples, rate, powerOfTwoAtLeast(2 * samples.size())), coarse);
}

double refinePitch(const FineSpectrum &spectrum, double coarse) {
    const double rate = spectrum.rate();
    const std::size_t length = spectrum.length();
    const double seconds = double(length) / rate;
    // First on the lowest three harmonics over a grid wide enough for the
    // coarse estimate's error, with steps of a quarter main lobe of the
    // third harmonic; then on up to ten harmonics, whose narrower peaks
    // sharpen the estimate, between the grid's neighbours. (A grid over
    // part of the stretch, cheaper, found another peak where a vibrato
    // read along its pitch leaves several: a bassoon's c#3 11 cents off.)
    const int few = std::clamp(harmonicLimit(coarse, rate, length), 1, kRefineFirstHarmonics);
    const double step = 1.0 / (seconds * few);
    const double span = std::max(coarse * (kCoarseSearch - 1.0), 2.0 * step);
    double best = coarse, bestEnergy = -1.0;
    for (double f = coarse - span; f <= coarse + span; f += step) {
        const double e = spectrum.harmonicEnergy(f, few);
        if (e > bestEnergy) {
            bestEnergy = e;
            best = f;
        }
    }
    best = goldenMaximum([&](double f) { return spectrum.harmonicEnergy(f, few); }, best - step,
                         best + step, step * kRefineGoldenTolerance);
    const int many = std::clamp(harmonicLimit(best, rate, length), 1, kRefineHarmonics);
    const int used = std::max(many, few);
    const double narrow = 1.0 / (seconds * used);
    best = parabolicMaximum([&](double f) { return spectrum.harmonicEnergy(f, used); }, best,
                            0.25 * narrow, kRefineRounds);
    return best;
}
} // namespace analyse
