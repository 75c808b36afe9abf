// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring the tones of a recording, stage by stage: notes (NoteFinder.h,
// fed by Sounds.h), pitch (Pitch.h), stretch (Stretch.h), reading along the pitch
// (PitchTrack.h), harmonics (Harmonics.h), the one-tone decision
// (OneTone.h); ToneOutput.h writes what comes out. Plain functions over
// samples in memory.

#include "analyse/core/Sounds.h"
#include "analyse/core/Tuning.h"

#include <cstddef>
#include <functional>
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
    Empty,           // no samples at all
    Silent,          // nothing above the quietest level worth analysing
    TooShort,        // a sound too short to be a tone: a click
    TooManyChannels, // not even kShortestReadSeconds of all channels fit kMostSoundSamples
    NoSteadyTone,    // no stretch of kFewestPeriods periods
    NoPitch,         // no periodicity in the stretch: noise
    SeveralTones,    // a chord, or two tones at once
    OutOfRange,      // a periodic tone below a0 or above c8
};

using AnalysisResult = std::variant<ToneAnalysis, ToneError>;

// One sound of a recording: where it lies and what it is.
struct Sound {
    double begin = 0.0; // seconds from the start of the recording
    double end = 0.0;
    AnalysisResult result = ToneError::Empty;
    double pitch = 0.0; // with OutOfRange: the fundamental found, Hz
};

// One sound: its samples (each channel without the sound's offset, no
// NaN), lying `begin` samples into the recording; its stretch lies at least
// `settled` samples into it. `heard` is the pitch the note finder heard
// (Hz; 0: none).
Sound analyseSound(const Channels &sound, std::size_t begin, double rate, std::size_t settled = 0,
                   double heard = 0.0);

// Reads `range` of a recording: each channel's samples as they are, those
// that are no numbers zero; empty where the recording cannot be read.
using ReadRange = std::function<std::vector<std::vector<float>>(SampleRange)>;

struct NotesAnalysed {
    std::vector<Sound> sounds; // one per note, in time order
    bool readFailed = false;   // a note could not be read: the rest is missing
};

// Every note the meter found in a recording of `channels` channels, fed
// whole: each read through `read` (of a long note its first
// kLongestReadSeconds), its own offset taken off, and analysed. The one
// loop the program's workers, the tests and the fuzzer run.
NotesAnalysed analyseNotes(LevelMeter &meter, std::size_t channels, double rate,
                           const ReadRange &read);

// Every note of a recording held in memory at `rate` samples per second,
// in time order, through analyseNotes. Empty when the recording is silent.
std::vector<Sound> analyseRecording(const Channels &channels, double rate);

// A mono recording of one tone: the first sound's analysis.
AnalysisResult analyseTone(std::span<const float> samples, double rate);

} // namespace analyse
