// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring one recorded tone: where it is steady, its fundamental, and the
// level and phase of each harmonic. Plain functions over samples in memory.

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace analyse {

// Harmonics are measured up to this frequency (and below the Nyquist
// frequency), the range the viewer draws.
constexpr double kHighestHarmonicHz = 10000.0;
// The fundamentals that make a tone: a0 to c8, the orchestra's whole range,
// with a quarter tone to spare at either end. The pitch search looks further,
// so that a tone outside is named as such and not taken for its octave.
constexpr double kLowestToneHz = 27.5 * 0.9715;    // a0 less a quarter tone
constexpr double kHighestToneHz = 4186.0 * 1.0293; // c8 plus a quarter tone
constexpr double kLowestPitchHz = 10.0;
constexpr double kHighestPitchHz = 12000.0;
// The longest stretch that is analysed: long enough for a sharp frequency
// estimate, short enough that slow drifts of pitch do not smear the
// higher harmonics.
constexpr double kLongestWindowSeconds = 1.0;

struct Harmonic {
    double levelDb; // relative to the strongest harmonic (0 dB)
    double phase;   // radians in (-pi, pi], of a cosine at the window's start
};

struct ToneAnalysis {
    double f0 = 0.0;       // Hz
    double start = 0.0;    // seconds from the start of the recording
    double duration = 0.0; // seconds
    double rmsDbfs = 0.0;  // RMS of the steady window, dB relative to a sample value of 1
    double centroid = 0.0; // Hz, amplitude-weighted mean frequency of the harmonics
    // Harmonic 1 first; ends with the last one that stands above the noise.
    std::vector<Harmonic> harmonics;
};

enum class ToneError {
    Empty,        // no samples at all
    Silent,       // nothing above the quietest level worth analysing
    TooShort,     // a sound too short to be a tone: a click
    NoSteadyTone, // the level never stays stable long enough
    NoPitch,      // no periodicity in the steady stretch: noise
    SeveralTones, // a chord, or two tones at once
    OutOfRange,   // a periodic tone below a0 or above c8
};

using AnalysisResult = std::variant<ToneAnalysis, ToneError>;

// The channels of a recording, each of the same length.
using Channels = std::vector<std::span<const float>>;

// Below this level (dB re full scale) a recording counts as silent.
constexpr double kSilenceDb = -90.0;
// A sound ends where its level falls this far below the loudest moment of
// the recording, and one sound is set off from the next by at least
// kLeastGapSeconds of such silence; shorter dips belong to the sound.
constexpr double kSoundRangeDb = 45.0;
constexpr double kLeastGapSeconds = 0.2;
// A sound shorter than this is a click, not a tone.
constexpr double kShortestSoundSeconds = 0.1;

// One sound of a recording: where it lies and what it is.
struct Sound {
    double begin = 0.0; // seconds from the start of the recording
    double end = 0.0;
    AnalysisResult result = ToneError::Empty;
    double pitch = 0.0; // with OutOfRange: the fundamental found, Hz
};

// Every sound of a recording at `rate` samples per second, in time order:
// the stretches set off by silence. Empty when the recording is silent.
std::vector<Sound> analyseRecording(const Channels &channels, double rate);

// A mono recording of one tone: the first sound's analysis.
AnalysisResult analyseTone(std::span<const float> samples, double rate);

// --- the steps, exposed for tests and benchmarks ---

struct SampleRange {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// The stretches of sound set off by silence (kSoundRangeDb, kLeastGapSeconds),
// judged on the power of all channels.
std::vector<SampleRange> findSounds(const Channels &channels, double rate);

// The stretch after the attack and before the release where the level of
// all channels together stays within a few dB, judged over frames of at
// least three periods of `pitch` (Hz; 0 when unknown) so that a low tone's
// own waves do not count as unsteadiness; at most kLongestWindowSeconds long (taken from the middle
// of a longer stable stretch). Nothing when no stretch of 0.1 s is stable.
std::optional<SampleRange> findSteadyWindow(const Channels &channels, double rate,
                                            double pitch = 0.0);
std::optional<SampleRange> findSteadyWindow(std::span<const float> samples, double rate,
                                            double pitch = 0.0);

// A first estimate of the fundamental (cumulative mean normalised difference
// function, computed through an FFT); nothing when the stretch shows no clear
// period between kLowestPitchHz and kHighestPitchHz.
std::optional<double> coarsePitch(std::span<const float> samples, double rate);

// The fundamental that maximises the energy of the first harmonics of the
// windowed stretch, searched near `coarse`.
double refinePitch(std::span<const float> samples, double rate, double coarse);

// The complex amplitude of a cosine of `frequency` Hz in `samples`, with the
// phase taken at the first sample: a*cos(2*pi*f*t + phi) gives a*exp(i*phi).
// Weighted with a four-term Blackman-Harris window, whose side lobes (below
// -92 dB) keep the neighbouring harmonics out.
std::complex<double> harmonicAmplitude(std::span<const float> samples, double rate,
                                       double frequency);

} // namespace analyse
