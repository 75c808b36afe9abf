// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch and partial stages on a one-second stretch of a held c4 with vibrato
// (+-20 cents at 5.5 Hz, stereo, 44.1 kHz, harmonics up to 10 kHz), each
// against the limit beside it: one windowed FFT of the stretch, the least
// any measurement of its spectrum costs.

#include "analyse/core/Harmonics.h"
#include "analyse/core/OneTone.h"
#include "analyse/core/Pitch.h"
#include "analyse/core/PitchTrack.h"
#include "analyse/core/ReadAlong.h"
#include "analyse/core/Spectral.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Serves both as the sample rate and as the number of frames in one second.
constexpr int kRate = 44100;
constexpr double kC4 = 261.6256;

// Two channels of 1.5 s, the second 0.75 times the first; the stretch is
// the middle second.
const std::vector<std::vector<float>> &channels() {
    // Made once, on the first call. Every benchmark makes that call before its loop, so the
    // synthesis is never timed.
    static const std::vector<std::vector<float>> made = [] {
        const std::size_t frames = std::size_t(1.5 * kRate);
        std::vector<float> left(frames), right(frames);
        // 10000 / 261.6256 gives 38 harmonics, the highest near 9942 Hz.
        const int harmonics = int(10000.0 / kC4);
        // The phase is summed sample by sample because the vibrato changes the frequency all the
        // time. Multiplying the one sum by n keeps all harmonics locked to the same fundamental.
        double cycles = 0.0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = double(i) / kRate;
            double v = 0.0;
            // Harmonic n lies 3 * (n - 1) dB under 0.2, so the third has about 0.1. The amplitudes
            // add up to less than 0.7, which keeps the samples within full scale.
            for (int n = 1; n <= harmonics; ++n)
                v += 0.2 * std::pow(10.0, -3.0 * (n - 1) / 20.0) *
                     std::cos(2.0 * std::numbers::pi * n * cycles + 0.7 * n);
            cycles += kC4 *
                      std::pow(2.0, 20.0 / 1200.0 * std::sin(2.0 * std::numbers::pi * 5.5 * t)) /
                      kRate;
            left[i] = float(v);
            right[i] = float(0.75 * v);
        }
        return std::vector<std::vector<float>>{left, right};
    }();
    return made;
}

// Returns views into the static channels, not copies: frames 11025 up to 55125 of 66150, with a
// quarter second left on either side.
analyse::Channels stretch() {
    analyse::Channels window;
    for (const auto &c : channels())
        window.push_back(std::span<const float>(c).subspan(kRate / 4, kRate));
    return window;
}

void limitOneFft(benchmark::State &state) {
    const analyse::Channels window = stretch();
    // 1 << 17 is 131072, about three times the 44100 samples of the stretch.
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse::dsp::powerSpectrum(window[0], 1 << 17));
}

// The benchmarks here are named after the functions they time, so the analyse:: qualifier in the
// calls is what tells the two apart.
void coarsePitch(benchmark::State &state) {
    const analyse::Channels window = stretch();
    // 8192 + 4410 = 12602 frames, the first 0.29 s of the stretch.
    const auto piece = window[0].first(8192 + kRate / 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse::coarsePitch(piece, kRate));
}

// Unlike the benchmarks that work on stretch(), this passes the whole channel and marks the middle
// second by its first frame and its end, 11025 and 55125.
void trackPitch(benchmark::State &state) {
    const std::span<const float> all(channels()[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            analyse::dsp::trackPitch(all, kRate / 4, kRate / 4 + kRate, kRate, kC4));
}

void readAlongPitch(benchmark::State &state) {
    const std::span<const float> all(channels()[0]);
    const analyse::Channels both{channels()[0], channels()[1]};
    // The track is an input here. It is computed once before the loop, so its cost stays out of
    // this figure.
    const auto track = analyse::dsp::trackPitch(all, kRate / 4, kRate / 4 + kRate, kRate, kC4);
    for (auto _ : state) {
        double mean = 0.0;
        benchmark::DoNotOptimize(
            analyse::dsp::readAlongPitch(both, track, kRate / 4, kRate, kRate, &mean));
    }
}

void refinePitch(benchmark::State &state) {
    const analyse::Channels window = stretch();
    // The starting value is 0.4 % too high, 262.67 Hz or about 7 cents sharp, so the refinement
    // does not begin on the right answer.
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse::refinePitch(window[0], kRate, kC4 * 1.004));
}

void measureHarmonics(benchmark::State &state) {
    const analyse::Channels window = stretch();
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse::measureHarmonics(window, 0, kRate, kC4));
}

void judgeOneTone(benchmark::State &state) {
    const analyse::Channels window = stretch();
    // Measured once outside the loop, as in octaveBelow, so only the judgement on the finished
    // measurement is timed.
    const analyse::Measurement m = analyse::measureHarmonics(window, 0, kRate, kC4);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse::judgeOneTone(m, window[0]));
}

void octaveBelow(benchmark::State &state) {
    const analyse::Channels window = stretch();
    const analyse::Measurement m = analyse::measureHarmonics(window, 0, kRate, kC4);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse::octaveBelow(window, kRate, m));
}

} // namespace

// Registered first, and so by default reported first, as the limit that the stages after it are
// read against.
BENCHMARK(limitOneFft)->Unit(benchmark::kMillisecond);
BENCHMARK(coarsePitch)->Unit(benchmark::kMillisecond);
BENCHMARK(trackPitch)->Unit(benchmark::kMillisecond);
BENCHMARK(readAlongPitch)->Unit(benchmark::kMillisecond);
BENCHMARK(refinePitch)->Unit(benchmark::kMillisecond);
BENCHMARK(measureHarmonics)->Unit(benchmark::kMillisecond);
BENCHMARK(octaveBelow)->Unit(benchmark::kMillisecond);
BENCHMARK(judgeOneTone)->Unit(benchmark::kMillisecond);
// The library's own main is enough, since nothing here opens a window or needs the toolkit.
BENCHMARK_MAIN();
