// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring the tones of a recording, stage by stage: sounds (Sounds.h),
// pitch (Pitch.h), stretch (Stretch.h), reading along the pitch
// (PitchTrack.h), harmonics (Harmonics.h), the one-tone decision
// (OneTone.h); ToneOutput.h writes what comes out. Plain functions over
// samples in memory.

#include "analyse/core/Sounds.h"
#include "analyse/core/Tuning.h"

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

namespace analyse {

struct Harmonic {
    double levelDb; // relative to the strongest harmonic (0 dB)
    double phase;   // radians in (-pi, pi], of a cosine at the window's start
};

struct ToneAnalysis {
    double f0 = 0.0;       // Hz
    double start = 0.0;    // seconds from the start of the recording
    double duration = 0.0; // seconds
    double rmsDbfs = 0.0;  // RMS of the stretch, dB relative to a sample value of 1
    double centroid = 0.0; // Hz, amplitude-weighted mean frequency of the harmonics
    // Harmonic 1 first; ends with the last one that stands above the noise.
    std::vector<Harmonic> harmonics;
};

enum class ToneError {
    Empty,        // no samples at all
    Silent,       // nothing above the quietest level worth analysing
    TooShort,     // a sound too short to be a tone: a click
    TooLong,      // a sound longer than kLongestSoundSeconds (or kMostSoundSamples)
    NoSteadyTone, // no stretch of kFewestPeriods periods
    NoPitch,      // no periodicity in the stretch: noise
    SeveralTones, // a chord, or two tones at once
    OutOfRange,   // a periodic tone below a0 or above c8
};

using AnalysisResult = std::variant<ToneAnalysis, ToneError>;

// One sound of a recording: where it lies and what it is.
struct Sound {
    double begin = 0.0; // seconds from the start of the recording
    double end = 0.0;
    AnalysisResult result = ToneError::Empty;
    double pitch = 0.0; // with OutOfRange: the fundamental found, Hz
};

// Whether a sound of `frames` frames of `channels` channels is too long to
// be read at once.
bool soundTooLong(std::size_t frames, std::size_t channels, double rate);

// One sound: its samples (each channel without the sound's offset, no
// NaN), lying `begin` samples into the recording.
Sound analyseSound(const Channels &sound, std::size_t begin, double rate);

// Every sound of a recording at `rate` samples per second, in time order:
// the stretches set off by silence. Empty when the recording is silent.
std::vector<Sound> analyseRecording(const Channels &channels, double rate);

// A mono recording of one tone: the first sound's analysis.
AnalysisResult analyseTone(std::span<const float> samples, double rate);

} // namespace analyse
