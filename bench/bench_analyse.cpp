// SPDX-License-Identifier: GPL-3.0-or-later
// Analysing a recorded tone of 2 seconds at 44.1 kHz (16-bit mono WAV) with
// vibrato (+-20 cents at 5.5 Hz), for a low, a middle and a high fundamental,
// against the bare cost of reading the same file's samples; a 60-s file of
// fifteen such notes one after another (the first pass, which finds the
// notes by level and pitch, and the whole analysis); the same for a 60-s
// stereo file of fifteen clarinet-like notes in a synthetic hall, whose
// tails fill the pauses, as tools/compare_speed.sh times a rendered one
// against a pitch-only peer; and sixteen such files through the whole
// command with one worker and with two.

#include "analyse/Analyse.h"
#include "analyse/AudioInput.h"
#include "analyse/Workers.h"
#include "analyse/core/ToneAnalysis.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <numbers>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Attack 50 ms, held, release 100 ms; harmonics up to 10 kHz falling by
// 3 dB each; vibrato of +-20 cents at 5.5 Hz; a little noise.
std::vector<float> tone(double f0) {
    const std::size_t frames = 2 * kRate;
    std::vector<float> out(frames);
    std::uint32_t noise = 12345;
    const int harmonics = int(10000.0 / f0);
    double cycles = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double envelope = std::min({1.0, t / 0.05, (2.0 - t) / 0.1});
        double v = 0.0;
        for (int n = 1; n <= harmonics; ++n)
            v += 0.2 * std::pow(10.0, -3.0 * (n - 1) / 20.0) *
                 std::cos(2.0 * std::numbers::pi * n * cycles + 0.7 * n);
        cycles +=
            f0 * std::pow(2.0, 20.0 / 1200.0 * std::sin(2.0 * std::numbers::pi * 5.5 * t)) / kRate;
        noise = noise * 1664525u + 1013904223u;
        out[i] = float(v * envelope + 1e-4 * (double(noise) / 4294967296.0 - 0.5));
    }
    return out;
}

// One WAV file per fundamental, written once.
const std::string &wavFile(double f0) {
    static QTemporaryDir dir;
    static std::map<double, std::string> made;
    auto &path = made[f0];
    if (!path.empty())
        return path;
    path = (dir.path() + QStringLiteral("/tone-%1.wav").arg(f0)).toStdString();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    const std::vector<float> samples = tone(f0);
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    return path;
}

// Fifteen notes of 4 s each (3.8 s held, 0.2 s apart), from a2 up in
// whole tones: 60 s.
const std::string &scaleFile() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string name = (dir.path() + QStringLiteral("/scale.wav")).toStdString();
        std::vector<float> samples;
        for (int k = 0; k < 15; ++k) {
            std::vector<float> note = tone(110.0 * std::pow(2.0, k / 6.0));
            note.resize(std::size_t(3.8 * kRate));
            for (std::size_t i = 0; i < std::size_t(0.1 * kRate); ++i)
                note[note.size() - 1 - i] *= float(i) / float(0.1 * kRate);
            samples.insert(samples.end(), note.begin(), note.end());
            samples.resize(samples.size() + std::size_t(0.2 * kRate), 0.0f);
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(name.c_str(), SFM_WRITE, &info);
        sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
        sf_close(file);
        return name;
    }();
    return path;
}

// Fifteen clarinet-like notes in a hall, stereo: from g3 up in semitones,
// each held 3 s with a second between them; odd harmonics strong and even
// ones 20 dB under them, up to 8 kHz; a hall's tail of 2 s (60 dB) after
// each note, which fills the pause and lies under the next note's onset;
// the right channel 2 dB under the left with other phases. 60 s.
const std::string &hallScaleFile() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string name = (dir.path() + QStringLiteral("/hall.wav")).toStdString();
        const std::size_t frames = std::size_t(60 * kRate);
        std::vector<float> samples(2 * frames, 0.0f);
        const double decay = std::pow(10.0, -3.0 / (2.0 * kRate)); // 60 dB in 2 s
        for (int k = 0; k < 15; ++k) {
            const double f0 = 440.0 * std::pow(2.0, (k - 14) / 12.0);
            const std::size_t begin = std::size_t(4 * k * kRate), held = std::size_t(3 * kRate);
            for (int n = 1; n * f0 < 8000.0; ++n) {
                const double level =
                    0.15 * std::pow(10.0, ((n % 2 ? 0.0 : -20.0) - 2.0 * n) / 20.0);
                // A phasor per harmonic and channel, turned sample by sample.
                const std::complex<double> turn =
                    std::polar(1.0, 2.0 * std::numbers::pi * n * f0 / kRate);
                std::complex<double> left = std::polar(level, 0.7 * n),
                                     right = std::polar(level * 0.79, 1.9 * n);
                double gain = 0.0;
                for (std::size_t i = begin; i < frames; ++i) {
                    const double t = double(i - begin) / kRate;
                    gain = i < begin + held ? std::min(1.0, t / 0.05) : gain * decay;
                    if (i >= begin + held && gain < 1e-4)
                        break;
                    samples[2 * i] += float(gain * left.real());
                    samples[2 * i + 1] += float(gain * right.real());
                    left *= turn;
                    right *= turn;
                }
            }
        }
        std::uint32_t noise = 12345;
        for (float &v : samples) {
            noise = noise * 1664525u + 1013904223u;
            v += float(1e-4 * (double(noise) / 4294967296.0 - 0.5));
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(name.c_str(), SFM_WRITE, &info);
        sf_writef_float(file, samples.data(), sf_count_t(frames));
        sf_close(file);
        return name;
    }();
    return path;
}

// The first pass on a 60-s file: its level and pitch, and its notes.
void BM_FindNotes(benchmark::State &state, const std::string &(*file)()) {
    const std::string &path = file();
    for (auto _ : state) {
        auto read = analyse::Recording::open(path);
        auto *recording = std::get_if<std::unique_ptr<analyse::Recording>>(&read);
        if (!recording || (*recording)->meter().notes().size() != 15)
            state.SkipWithError("not 15 notes");
        benchmark::DoNotOptimize(read);
    }
}

// All fifteen notes.
void BM_AnalyseScale(benchmark::State &state) {
    scaleFile();
    for (auto _ : state) {
        analyse::FileResult result = analyse::analyseFile(scaleFile());
        if (result.sounds.size() != 15)
            state.SkipWithError("not 15 notes");
        benchmark::DoNotOptimize(result);
    }
}

// The first pass alone: the file read through in blocks for its level.
void BM_ReadSamples(benchmark::State &state) {
    const std::string &path = wavFile(double(state.range(0)));
    for (auto _ : state) {
        auto read = analyse::Recording::open(path);
        benchmark::DoNotOptimize(read);
    }
}

// All fifteen notes in the hall, each written as a tone.
void BM_AnalyseHallScale(benchmark::State &state) {
    hallScaleFile();
    for (auto _ : state) {
        analyse::FileResult result = analyse::analyseFile(hallScaleFile());
        if (result.sounds.size() != 15 ||
            !std::all_of(result.sounds.begin(), result.sounds.end(), [](const auto &sound) {
                return std::holds_alternative<analyse::ToneAnalysis>(sound.result);
            }))
            state.SkipWithError("not 15 tones");
        benchmark::DoNotOptimize(result);
    }
}

// What one worker does with a file: both passes and the analysis.
void BM_AnalyseFile(benchmark::State &state) {
    const std::string &path = wavFile(double(state.range(0)));
    for (auto _ : state) {
        analyse::FileResult result = analyse::analyseFile(path);
        if (result.sounds.size() != 1 ||
            !std::holds_alternative<analyse::ToneAnalysis>(result.sounds.front().result))
            state.SkipWithError("no tone found");
        benchmark::DoNotOptimize(result);
    }
}

// Sixteen files, from a2 up in semitones, through the whole command with
// state.range(0) workers; wall time, since the workers share it.
void BM_AnalyseSixteenFiles(benchmark::State &state) {
    static QTemporaryDir out;
    std::vector<std::string> arguments{"--instrument",
                                       "Bench",
                                       "--out",
                                       out.path().toStdString(),
                                       "--force",
                                       "-j",
                                       std::to_string(state.range(0))};
    for (int k = 0; k < 16; ++k)
        arguments.push_back(wavFile(110.0 * std::pow(2.0, k / 12.0)));
    for (auto _ : state) {
        std::ostringstream messages;
        if (analyse::runAnalyse(arguments, messages, messages) != analyse::kExitOk)
            state.SkipWithError(messages.str().c_str());
    }
}

} // namespace

BENCHMARK(BM_ReadSamples)->Arg(110)->Arg(440)->Arg(1760)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseFile)->Arg(110)->Arg(440)->Arg(1760)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNotes, InScale, scaleFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseScale)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNotes, InHall, hallScaleFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseHallScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseSixteenFiles)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
