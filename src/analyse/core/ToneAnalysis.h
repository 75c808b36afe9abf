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
// The fundamentals the pitch search looks for.
constexpr double kLowestPitchHz = 20.0;
constexpr double kHighestPitchHz = 5000.0;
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
    NoSteadyTone, // the level never stays stable long enough
    NoPitch,      // no periodicity in the steady stretch
};

using AnalysisResult = std::variant<ToneAnalysis, ToneError>;

// The whole analysis of a mono recording at `rate` samples per second.
AnalysisResult analyseTone(std::span<const float> samples, double rate);

// --- the steps, exposed for tests and benchmarks ---

struct SampleRange {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// The stretch after the attack and before the release where the level stays
// within a few dB, at most kLongestWindowSeconds long (taken from the middle
// of a longer stable stretch). Nothing when no stretch of 0.1 s is stable.
std::optional<SampleRange> findSteadyWindow(std::span<const float> samples, double rate);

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
