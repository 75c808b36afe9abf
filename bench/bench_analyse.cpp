// SPDX-License-Identifier: GPL-3.0-or-later
// Analysing a recorded tone of 2 seconds at 44.1 kHz (16-bit mono WAV) with
// vibrato (+-20 cents at 5.5 Hz), for a low, a middle and a high fundamental,
// against the bare cost of reading the same file's samples; a 60-s file of
// fifteen such notes one after another (the first pass, which finds the
// notes by level and pitch, and the whole analysis); and sixteen such files
// through the whole command with one worker and with two.

#include "analyse/Analyse.h"
#include "analyse/AudioInput.h"
#include "analyse/Workers.h"
#include "analyse/core/ToneAnalysis.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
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

// The first pass on the 60-s file: its level and pitch, and its notes.
void BM_FindNotesInScale(benchmark::State &state) {
    scaleFile();
    for (auto _ : state) {
        auto read = analyse::Recording::open(scaleFile());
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
BENCHMARK(BM_FindNotesInScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseSixteenFiles)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
