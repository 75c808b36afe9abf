// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones with known harmonics, made by the tests themselves: silence with a
// little noise, an attack, a steady stretch, a release and silence again,
// written as audio files through libsndfile.

#include <fftw3.h>
#include <sndfile.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace synth {

struct ToneSpec {
    double f0 = 440.0;
    std::vector<double> levelsDb; // harmonic 1 first; the strongest need not be 0
    std::vector<double> phases;   // of each cosine at time 0, radians
    double peak = 0.3;            // amplitude of a 0 dB harmonic
    double lead = 0.15;           // seconds of noise before the attack
    double attack = 0.08;
    double sustain = 1.6;
    double release = 0.25;
    double tail = 0.15;
    double noiseDb = -80.0; // RMS of the noise, re a sample value of 1
    // Level falling by this many dB per second through the sustain (a
    // plucked or struck tone instead of a held one).
    double decayDbPerSecond = 0.0;
    // Vibrato: the pitch swings this many cents either way, this many times
    // a second, from the first sample on (a sine, rising first).
    double vibratoCents = 0.0;
    double vibratoHz = 5.5;
    // Stretched partials, as a stiff string has them: partial n stands at
    // n * f0 * sqrt((1 + B n^2) / (1 + B)), so partial 1 stays at f0.
    double stretching = 0.0;
    // The level swings this many dB either way in step with the vibrato (a
    // bowed string's or a room's wobble).
    double tremoloDb = 0.0;
    // Added to every sample, silence included.
    double offset = 0.0;
};

// splitmix64, so the noise is the same on every run.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : m_state(seed) {}
    double next() { // uniform in [-1, 1)
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
    }

private:
    std::uint64_t m_state;
};

inline double amplitude(const ToneSpec &t, std::size_t n) {
    return t.peak * std::pow(10.0, t.levelsDb[n] / 20.0);
}

inline double envelope(const ToneSpec &t, double time) {
    const double a = t.lead, b = a + t.attack, c = b + t.sustain, d = c + t.release;
    if (time < a || time >= d)
        return 0.0;
    if (time < b)
        return (time - a) / t.attack;
    if (time < c)
        return std::pow(10.0, -t.decayDbPerSecond * (time - b) / 20.0);
    return std::pow(10.0, -t.decayDbPerSecond * t.sustain / 20.0) * (d - time) / t.release;
}

// Where partial n (from 1) of a tone stands, as a multiple of f0.
inline double partialRatio(const ToneSpec &t, std::size_t n) {
    const double k = double(n);
    return k * std::sqrt((1.0 + t.stretching * k * k) / (1.0 + t.stretching));
}

inline std::vector<float> render(const ToneSpec &t, double rate, std::uint64_t seed = 1) {
    const double seconds = t.lead + t.attack + t.sustain + t.release + t.tail;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    // Uniform noise in [-1, 1) has an RMS of 1/sqrt(3).
    const double noiseScale = std::pow(10.0, t.noiseDb / 20.0) * std::sqrt(3.0);
    const bool plain = t.vibratoCents == 0.0 && t.stretching == 0.0;
    Noise noise(seed);
    std::vector<float> out(frames);
    std::vector<double> amplitudes, ratios;
    for (std::size_t n = 0; n < t.levelsDb.size(); ++n) {
        amplitudes.push_back(amplitude(t, n));
        ratios.push_back(partialRatio(t, n + 1));
    }
    double cycles = 0.0; // of the fundamental, for a moving pitch
    for (std::size_t i = 0; i < frames; ++i) {
        const double time = double(i) / rate;
        double v = 0.0;
        for (std::size_t n = 0; n < t.levelsDb.size(); ++n) {
            const double angle = plain ? 2.0 * std::numbers::pi * double(n + 1) * t.f0 * time
                                       : 2.0 * std::numbers::pi * ratios[n] * cycles;
            v += amplitudes[n] * std::cos(angle + t.phases[n]);
        }
        // The pitch over the next sample, taken at its middle.
        const double middle = (double(i) + 0.5) / rate;
        cycles += t.f0 *
                  std::pow(2.0, t.vibratoCents / 1200.0 *
                                    std::sin(2.0 * std::numbers::pi * t.vibratoHz * middle)) /
                  rate;
        const double tremolo =
            t.tremoloDb == 0.0
                ? 1.0
                : std::pow(10.0, t.tremoloDb / 20.0 *
                                     std::sin(2.0 * std::numbers::pi * t.vibratoHz * time));
        out[i] = static_cast<float>(v * envelope(t, time) * tremolo + noiseScale * noise.next() +
                                    t.offset);
    }
    return out;
}

// A room: the impulse response of a direct sound followed, after 5 ms, by
// noise whose level falls by 60 dB in `rt60` seconds, carrying `reverbShare`
// times the direct sound's energy. The noise is seeded, so the room is the
// same on every run.
inline std::vector<double> roomResponse(double rate, double rt60, double reverbShare,
                                        std::uint64_t seed) {
    const auto length = static_cast<std::size_t>(rt60 * rate);
    std::vector<double> h(length, 0.0);
    h[0] = 1.0;
    Noise noise(seed);
    double energy = 0.0;
    for (std::size_t i = static_cast<std::size_t>(0.005 * rate); i < length; ++i) {
        const double t = double(i) / rate;
        h[i] = noise.next() * std::pow(10.0, -3.0 * t / rt60);
        energy += h[i] * h[i];
    }
    const double scale = std::sqrt(reverbShare / energy);
    for (std::size_t i = 1; i < length; ++i)
        h[i] *= scale;
    return h;
}

// `dry` heard through the room `h`, as long as `dry` (a linear convolution
// through FFTW).
inline std::vector<float> throughRoom(const std::vector<float> &dry, const std::vector<double> &h) {
    std::size_t size = 1;
    while (size < dry.size() + h.size())
        size *= 2;
    const std::size_t bins = size / 2 + 1;
    double *a = fftw_alloc_real(size), *b = fftw_alloc_real(size);
    fftw_complex *fa = fftw_alloc_complex(bins), *fb = fftw_alloc_complex(bins);
    const fftw_plan pa = fftw_plan_dft_r2c_1d(int(size), a, fa, FFTW_ESTIMATE);
    const fftw_plan pb = fftw_plan_dft_r2c_1d(int(size), b, fb, FFTW_ESTIMATE);
    const fftw_plan back = fftw_plan_dft_c2r_1d(int(size), fa, a, FFTW_ESTIMATE);
    std::fill(a, a + size, 0.0);
    std::fill(b, b + size, 0.0);
    std::copy(dry.begin(), dry.end(), a);
    std::copy(h.begin(), h.end(), b);
    fftw_execute(pa);
    fftw_execute(pb);
    for (std::size_t k = 0; k < bins; ++k) {
        const double re = fa[k][0] * fb[k][0] - fa[k][1] * fb[k][1];
        const double im = fa[k][0] * fb[k][1] + fa[k][1] * fb[k][0];
        fa[k][0] = re / double(size);
        fa[k][1] = im / double(size);
    }
    fftw_execute(back);
    std::vector<float> wet(dry.size());
    for (std::size_t i = 0; i < wet.size(); ++i)
        wet[i] = static_cast<float>(a[i]);
    fftw_destroy_plan(pa);
    fftw_destroy_plan(pb);
    fftw_destroy_plan(back);
    fftw_free(a);
    fftw_free(b);
    fftw_free(fa);
    fftw_free(fb);
    return wet;
}

// Pink noise: white noise shaped by 1/sqrt(f) down to the lowest bin.
inline std::vector<float> pinkNoise(double seconds, double rms, double rate, std::uint64_t seed) {
    const std::size_t n = std::size_t(seconds * rate);
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    const std::size_t bins = size / 2 + 1;
    double *x = fftw_alloc_real(size);
    fftw_complex *spectrum = fftw_alloc_complex(bins);
    const fftw_plan back = fftw_plan_dft_c2r_1d(int(size), spectrum, x, FFTW_ESTIMATE);
    Noise noise(seed);
    spectrum[0][0] = spectrum[0][1] = 0.0;
    for (std::size_t k = 1; k < bins; ++k) {
        const double scale = 1.0 / std::sqrt(double(k));
        spectrum[k][0] = noise.next() * scale;
        spectrum[k][1] = noise.next() * scale;
    }
    fftw_execute(back);
    double power = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        power += x[i] * x[i];
    const double gain = rms / std::sqrt(power / double(n));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Faded in and out over 50 ms, as a recording starts and stops.
        const double t = double(i) / rate, u = double(n - i) / rate;
        out[i] = float(x[i] * gain * std::min({1.0, t / 0.05, u / 0.05}));
    }
    fftw_destroy_plan(back);
    fftw_free(x);
    fftw_free(spectrum);
    return out;
}

// Channels of equal length, one frame after another, through libsndfile.
inline bool writeChannels(const QString &path, const std::vector<std::vector<float>> &channels,
                          int rate, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = int(channels.size());
    info.format = format;
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const std::size_t length = channels.front().size();
    std::vector<float> frames(length * channels.size());
    for (std::size_t i = 0; i < length; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            frames[i * channels.size() + c] = channels[c][i];
    const sf_count_t written = sf_writef_float(file, frames.data(), sf_count_t(length));
    return sf_close(file) == 0 && written == sf_count_t(length);
}

// Writes mono samples to `channels` channels (all the same signal; two are
// scaled by 1.25 and 0.75, so that they differ in level, by 0.26 dB in the
// mean of their powers, stereoPowerDb); `format` e.g. SF_FORMAT_WAV |
// SF_FORMAT_FLOAT. False when libsndfile refuses.
inline bool writeAudio(const QString &path, const std::vector<float> &samples, int rate, int format,
                       int channels = 1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> frames(samples.size() * std::size_t(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        for (int c = 0; c < channels; ++c) {
            // Two channels: 1.25 and 0.75 times the signal, mean the signal.
            const double scale = channels == 2 ? (c == 0 ? 1.25 : 0.75) : 1.0;
            frames[i * std::size_t(channels) + std::size_t(c)] = float(samples[i] * scale);
        }
    const sf_count_t written = sf_writef_float(file, frames.data(), sf_count_t(samples.size()));
    return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

// What the two channels of writeAudio add to the level of the signal.
inline double stereoPowerDb() {
    return 10.0 * std::log10((1.25 * 1.25 + 0.75 * 0.75) / 2.0);
}

} // namespace synth
