// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch and partial stages called directly, each on inputs made by hand: the
// first pitch estimate, the spectrum read between the bins of one FFT,
// reading between samples, the pitch track, the harmonics and their noise
// floor, the one-tone evidence and judgement at the boundaries of their
// rules; then recordings of known truth through the whole analysis:
// plucked and struck tones with an inharmonic attack, chords in a room,
// sawtooths with aliases and band-limited, pink noise.

#include "ToneSynth.h"
#include "analyse/core/Harmonics.h"
#include "analyse/core/OneTone.h"
#include "analyse/core/Pitch.h"
#include "analyse/core/PitchTrack.h"
#include "analyse/core/ReadAlong.h"
#include "analyse/core/Spectral.h"
#include "analyse/core/ToneAnalysis.h"
#include "analyse/core/Tuning.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <sndfile.h>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

double cents(double f, double c) {
    return f * std::pow(2.0, c / 1200.0);
}

// Steady partials (Hz, dB re an amplitude of 0.3) for `seconds`, with
// white noise `noiseDb` re full scale.
struct Partial {
    double hz;
    double db;
};
std::vector<float> partials(const std::vector<Partial> &list, double seconds,
                            double noiseDb = -200.0) {
    std::vector<float> x(std::size_t(seconds * kRate));
    synth::Noise noise(7);
    const double noiseScale = std::pow(10.0, noiseDb / 20.0) * std::sqrt(3.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0.0;
        for (std::size_t k = 0; k < list.size(); ++k)
            v += 0.3 * std::pow(10.0, list[k].db / 20.0) *
                 std::cos(2.0 * kPi * list[k].hz * t + 0.9 * double(k * k));
        x[i] = float(v + noiseScale * noise.next());
    }
    return x;
}

// A harmonic tone: `count` harmonics falling `slopeDb` each.
std::vector<Partial> harmonic(double f0, int count, double slopeDb) {
    std::vector<Partial> list;
    for (int n = 1; n <= count; ++n)
        list.push_back({n * f0, -slopeDb * (n - 1)});
    return list;
}

std::vector<Partial> operator+(std::vector<Partial> a, const std::vector<Partial> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The one-tone judgement of a steady stretch.
analyse::Verdict judged(const std::vector<float> &x, double f0) {
    const analyse::Channels window{std::span<const float>(x)};
    const analyse::Measurement m = analyse::measureHarmonics(window, 0, kRate, f0);
    return analyse::judgeOneTone(m, window[0]);
}

// Levels (dB) of harmonics 1, 2, ... as amplitudes.
std::vector<double> magnitudes(std::initializer_list<double> db) {
    std::vector<double> m;
    for (const double d : db)
        m.push_back(std::pow(10.0, d / 20.0));
    return m;
}

// A sawtooth of `f0` made sample by sample from its phase: every harmonic
// above the Nyquist frequency folds back as an alias (as `sox synth`
// makes it).
std::vector<float> aliasedSawtooth(double f0, double seconds) {
    std::vector<float> x(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double phase = std::fmod(f0 * double(i) / kRate, 1.0);
        x[i] = float(0.5 * (2.0 * phase - 1.0));
    }
    return x;
}

// A plucked or struck tone: harmonic partials (dB, harmonic 1 first)
// decaying `dbPerSecond` from a 3-ms attack, with an inharmonic attack
// (partials at `attackRatios` times f0, dying within 50 ms), its level
// swinging `swingDb` `swingHz` times a second, 0.2 s of silence around.
std::vector<float> plucked(double f0, const std::vector<double> &levels, double dbPerSecond,
                           const std::vector<double> &attackRatios, double swingDb,
                           double swingHz) {
    const double lead = 0.2, seconds = 2.5;
    std::vector<float> x(std::size_t((lead + seconds + 0.3) * kRate));
    synth::Noise noise(31);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate - lead;
        double v = 0.0;
        if (t >= 0.0 && t < seconds) {
            const double attack = std::min(1.0, t / 0.003);
            const double swing = std::pow(10.0, swingDb / 20.0 * std::sin(2.0 * kPi * swingHz * t));
            const double decay = std::pow(10.0, -dbPerSecond * t / 20.0) * attack * swing;
            for (std::size_t n = 0; n < levels.size(); ++n)
                v += 0.3 * std::pow(10.0, levels[n] / 20.0) * decay *
                     std::cos(2.0 * kPi * double(n + 1) * f0 * t + 0.7 * double(n * n));
            for (std::size_t k = 0; k < attackRatios.size(); ++k)
                v += 0.25 * attack * std::pow(10.0, -1200.0 * t / 20.0) *
                     std::cos(2.0 * kPi * attackRatios[k] * f0 * t);
        }
        x[i] = float(v + 1e-5 * noise.next());
    }
    return x;
}

// Held tones sounding together, 2 s, with attack and release, each
// harmonic at its level (dB, harmonic 1 first); each tone sung or bowed by
// `layers` players 7 cents apart (a section).
std::vector<float> chord(const std::vector<double> &roots, const std::vector<double> &levels,
                         int layers = 1) {
    std::vector<float> all;
    std::uint64_t seed = 41;
    std::vector<double> voices;
    for (const double root : roots)
        for (int l = 0; l < layers; ++l)
            voices.push_back(cents(root, 7.0 * (l - 0.5 * (layers - 1))));
    for (const double f : voices) {
        synth::ToneSpec t;
        t.f0 = f;
        for (std::size_t n = 0; n < levels.size(); ++n) {
            t.levelsDb.push_back(levels[n]);
            t.phases.push_back(0.5 * double(n * n) + f * 0.01);
        }
        t.peak = 0.15;
        t.sustain = 2.0;
        // Each voice's level swings a little at its own pace, as players'
        // and a sampled instrument's loops do.
        t.tremoloDb = 1.0;
        t.vibratoHz = 2.0 + 0.7 * double(seed % 5);
        const std::vector<float> part = synth::render(t, kRate, seed++);
        all.resize(std::max(all.size(), part.size()), 0.0f);
        for (std::size_t i = 0; i < part.size(); ++i)
            all[i] += part[i];
    }
    return all;
}

// `count` harmonics falling `slopeDb` each.
std::vector<float> chord(const std::vector<double> &roots, int count, double slopeDb) {
    std::vector<double> levels;
    for (int n = 0; n < count; ++n)
        levels.push_back(-slopeDb * n);
    return chord(roots, levels);
}

// `reverbShare`: the reverb's energy against the direct sound's.
std::vector<float> inRoom(const std::vector<float> &x, double rt60, double reverbShare = 1.0) {
    return synth::throughRoom(x, synth::roomResponse(kRate, rt60, reverbShare, 19));
}

// A measurement made by hand, as the harmonics stage leaves it: a spectrum
// of half-hertz bins at `floorDb` with single-bin peaks (at `ratio` times
// f0, dB), and 12 harmonics read from it where `place` (a ratio of n f0)
// puts them.
struct Peak {
    double ratio;
    double db;
};
analyse::Measurement handMade(double f0, const std::vector<Peak> &peaks, double floorDb,
                              const std::function<double(int)> &place = {}) {
    analyse::Measurement m;
    m.f0 = f0;
    auto &s = m.spectrum;
    s.rate = kRate;
    s.bin = 0.5;
    s.lobe = 1.0;
    s.power.assign(std::size_t(0.5 * kRate / s.bin), std::pow(10.0, floorDb / 10.0));
    const auto at = [&](double f) -> double & {
        return s.power[std::size_t(std::lround(f / s.bin))];
    };
    for (const Peak &p : peaks)
        at(p.ratio * f0) = std::pow(10.0, p.db / 10.0);
    for (int n = 1; n <= 12; ++n) {
        const double f = n * f0 * (place ? place(n) : 1.0);
        m.frequencies.push_back(f);
        m.magnitudes.push_back(std::sqrt(at(f)));
    }
    m.explained = 1.0;
    return m;
}

// Harmonics 1 to 12 of f0 at `db(n)`, those at which it is NaN left out.
std::vector<Peak> series(const std::function<double(int)> &db) {
    std::vector<Peak> list;
    for (int n = 1; n <= 12; ++n)
        if (!std::isnan(db(n)))
            list.push_back({double(n), db(n)});
    return list;
}

const char *describe(const analyse::AnalysisResult &result) {
    if (std::holds_alternative<analyse::ToneAnalysis>(result))
        return "a tone";
    static const char *const names[] = {"Empty",        "Silent",  "TooShort",     "TooLong",
                                        "NoSteadyTone", "NoPitch", "SeveralTones", "OutOfRange"};
    return names[int(std::get<analyse::ToneError>(result))];
}

QString nameOf(double f0) {
    const int midi = int(std::lround(69.0 + 12.0 * std::log2(f0 / 440.0)));
    static const char *const names[] = {"c",  "c#", "d",  "d#", "e",  "f",
                                        "f#", "g",  "g#", "a",  "a#", "h"};
    return QString::fromLatin1(names[midi % 12]) + QString::number(midi / 12 - 1);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(analyse::Verdict)
Q_DECLARE_METATYPE(analyse::Measurement)

class TestPartials : public QObject {
    Q_OBJECT

private slots:
    // The first estimate: the first dip of the normalised difference
    // under 0.15, else the deepest dip if under 0.35, else nothing. A
    // tone an octave below carries a share of its power in the odd
    // harmonics of the lower octave; noise fills every dip.
    void coarsePitch_data() {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<double>("expected"); // Hz; 0: no pitch

        const double c4 = note(-9);
        QTest::newRow("c4, ten harmonics") << partials(harmonic(c4, 10, 3.0), 0.3) << c4;
        QTest::newRow("a0, forty harmonics") << partials(harmonic(27.5, 40, 0.8), 0.5) << 27.5;
        // Its dip at the period of c4 lies between 0.15 and 0.30: not the
        // first dip taken, but the deeper one at twice that lag.
        QTest::newRow("c4 over c3's odd harmonics 10 dB down: c3")
            << partials(harmonic(c4, 10, 3.0) + std::vector<Partial>{{c4 / 2, -10.0},
                                                                     {1.5 * c4, -10.0},
                                                                     {2.5 * c4, -13.0}},
                        0.3)
            << c4 / 2;
        QTest::newRow("c4 over c3's odd harmonics 14 dB down: c4")
            << partials(harmonic(c4, 10, 3.0) + std::vector<Partial>{{c4 / 2, -14.0},
                                                                     {1.5 * c4, -14.0},
                                                                     {2.5 * c4, -17.0}},
                        0.3)
            << c4;
        // Its deepest dip lies between 0.35 and 0.70: noise, not a tone.
        QTest::newRow("c4 under white noise 2 dB stronger")
            << partials(harmonic(c4, 10, 3.0), 0.3, -8.5) << 0.0;
        QTest::newRow("c4 under white noise 12 dB weaker")
            << partials(harmonic(c4, 10, 3.0), 0.3, -22.5) << c4;
        QTest::newRow("white noise") << partials({}, 0.3, -20.0) << 0.0;
    }

    void coarsePitch() {
        QFETCH(std::vector<float>, samples);
        QFETCH(double, expected);
        const auto f0 = analyse::coarsePitch(samples, kRate);
        if (expected == 0.0) {
            QVERIFY2(!f0, qPrintable(QStringLiteral("%1 Hz").arg(f0.value_or(0.0))));
            return;
        }
        QVERIFY(f0);
        QVERIFY2(std::abs(*f0 / expected - 1.0) < 0.01, qPrintable(QString::number(*f0)));
    }

    // The spectrum read between the bins of one padded FFT agrees with the
    // direct sum over the samples at every frequency the searches ask for:
    // on a bin, between bins, next to 0 Hz and next to the Nyquist
    // frequency (where the bins past either end are mirrored), for a
    // stretch that fills half its transform (the least padding), one of
    // odd length and a short one; and its power is the padded spectrum's.
    void fineSpectrum_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("hz");
        const double rate = kRate;
        QTest::newRow("1 s, on a bin") << kRate << 131072 << 100.0 * rate / 131072.0;
        QTest::newRow("1 s, between bins") << kRate << 131072 << 440.37;
        QTest::newRow("1 s, next to 0 Hz") << kRate << 131072 << 0.13;
        QTest::newRow("1 s, next to the Nyquist frequency") << kRate << 131072 << 0.5 * rate - 0.21;
        QTest::newRow("half the transform, between bins") << 65536 << 131072 << 1318.91;
        QTest::newRow("odd length, between bins") << 30001 << 65536 << 2637.7;
        QTest::newRow("odd length, next to 0 Hz") << 30001 << 65536 << 0.9;
        QTest::newRow("short, between bins") << 1000 << 2048 << 9876.5;
    }

    void fineSpectrum() {
        QFETCH(int, length);
        QFETCH(int, size);
        QFETCH(double, hz);
        const std::vector<float> x =
            partials(harmonic(note(-12), 40, -1.5), double(length) / kRate + 0.01, -60.0);
        const std::span<const float> stretch(x.data(), std::size_t(length));
        const analyse::dsp::FineSpectrum fine(stretch, kRate, std::size_t(size));
        const analyse::dsp::Weighted w = analyse::dsp::weigh(stretch);
        // Against the largest amplitude, the first harmonic's.
        const double largest = std::abs(analyse::dsp::amplitudeAt(w, kRate, note(-12)));
        for (const double f : {hz, hz + 0.37, hz - 1.91}) {
            if (f <= 0.0 || f >= 0.5 * kRate)
                continue;
            const std::complex<double> direct = analyse::dsp::amplitudeAt(w, kRate, f);
            const std::complex<double> read = fine.amplitudeAt(f);
            QVERIFY2(std::abs(read - direct) < 1e-9 * largest,
                     qPrintable(QStringLiteral("%1 Hz: %2 %3i against %4 %5i")
                                    .arg(f)
                                    .arg(read.real())
                                    .arg(read.imag())
                                    .arg(direct.real())
                                    .arg(direct.imag())));
        }
        double energy = 0.0;
        for (int n = 1; n <= 10; ++n)
            energy += std::norm(analyse::dsp::amplitudeAt(w, kRate, n * note(-12) * 1.001));
        QVERIFY(std::abs(fine.harmonicEnergy(note(-12) * 1.001, 10) - energy) < 1e-9 * energy);
        const std::vector<double> power = fine.power();
        const std::vector<double> padded = analyse::dsp::powerSpectrum(stretch, std::size_t(size));
        QCOMPARE(power.size(), padded.size());
        const double top = *std::max_element(padded.begin(), padded.end());
        for (std::size_t k = 0; k < power.size(); ++k)
            QVERIFY2(std::abs(power[k] - padded[k]) < 1e-12 * top, qPrintable(QString::number(k)));
    }

    // Reading between the samples, as reading along the pitch does: a sum
    // of cosines up to 10 kHz read at any position gives its value there,
    // for the position just past a sample, a quarter, half and nearly a
    // whole sample on.
    void interpolator_data() {
        QTest::addColumn<double>("position");
        QTest::newRow("on a sample") << 20000.0;
        QTest::newRow("just past a sample") << 20000.001;
        QTest::newRow("a quarter sample on") << 20000.25;
        QTest::newRow("half a sample on") << 20000.5;
        QTest::newRow("nearly a sample on") << 20000.999;
    }

    void interpolator() {
        QFETCH(double, position);
        const std::vector<Partial> list{{311.1, 0.0}, {2217.0, -6.0}, {9876.5, -12.0}};
        const std::vector<float> x = partials(list, 1.0);
        const analyse::dsp::Interpolator &sinc = analyse::dsp::interpolator();
        long long whole = 0;
        double taps[analyse::dsp::Interpolator::kTaps];
        sinc.taps(position, whole, taps);
        QCOMPARE(whole, static_cast<long long>(std::floor(position)));
        const double read = analyse::dsp::Interpolator::apply(x, whole, taps);
        double expected = 0.0;
        for (std::size_t k = 0; k < list.size(); ++k)
            expected += 0.3 * std::pow(10.0, list[k].db / 20.0) *
                        std::cos(2.0 * kPi * list[k].hz * position / kRate + 0.9 * double(k * k));
        // Within 1e-5: the kernel's ripple lies near 1e-6, a table read
        // without interpolating between its steps some 2e-4 off.
        QVERIFY2(std::abs(read - expected) < 1e-5,
                 qPrintable(QStringLiteral("%1 against %2").arg(read).arg(expected)));
    }

    // The pitch track: a steady tone's spread under kSteadyPitchSpread, a
    // vibrato's above it, and the cycles counted at the tone's mean pitch.
    void trackPitch_data() {
        QTest::addColumn<double>("vibratoCents");
        QTest::addColumn<bool>("moves");
        QTest::newRow("c4 steady") << 0.0 << false;
        QTest::newRow("c4, vibrato of 1 cent") << 1.0 << true;
        QTest::newRow("c4, vibrato of 30 cents") << 30.0 << true;
    }

    void trackPitch() {
        QFETCH(double, vibratoCents);
        QFETCH(bool, moves);
        synth::ToneSpec t;
        t.f0 = note(-9);
        for (int n = 0; n < 8; ++n) {
            t.levelsDb.push_back(-3.0 * n);
            t.phases.push_back(0.3 * n);
        }
        t.vibratoCents = vibratoCents;
        t.noiseDb = -200.0;
        const std::vector<float> x = synth::render(t, kRate);
        const std::size_t from = std::size_t(0.5 * kRate), to = std::size_t(1.5 * kRate);
        const analyse::dsp::PitchTrack track = analyse::dsp::trackPitch(x, from, to, kRate, t.f0);
        QVERIFY(track.centre.size() > 100);
        QCOMPARE(track.spread > analyse::kSteadyPitchSpread, moves);
        // Over whole cycles of the 5.5-Hz vibrato the mean pitch is f0.
        const double cycles = 5.0 / 5.5 * kRate;
        analyse::dsp::CycleClock clock(track);
        const double a = clock.at(double(from)), b = clock.at(double(from) + cycles);
        const double mean = (b - a) * kRate / cycles;
        QVERIFY2(std::abs(1200.0 * std::log2(mean / t.f0)) < 0.5,
                 qPrintable(QString::number(mean)));
    }

    // The harmonics and the floor they must stand above: aliases, other
    // partials and a room's spread are not noise.
    void measureHarmonics_data() {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<double>("f0");
        QTest::addColumn<int>("kept"); // harmonics above the floor, from the first on
        QTest::addColumn<bool>("sawtoothLevels");

        // Every harmonic below 10 kHz, 1/n, its aliases between them.
        QTest::newRow("aliased sawtooth c4")
            << aliasedSawtooth(note(-9), 1.0) << note(-9) << int(10000.0 / note(-9)) << false;
        QTest::newRow("aliased sawtooth g4")
            << aliasedSawtooth(note(-2), 1.0) << note(-2) << int(10000.0 / note(-2)) << false;
        std::vector<Partial> limited;
        for (int n = 1; n <= 20; ++n)
            limited.push_back({n * note(-2), -20.0 * std::log10(n)});
        QTest::newRow("band-limited sawtooth g4, 20 harmonics, noise at -90 dB")
            << partials(limited, 1.0, -90.0) << note(-2) << 20 << true;
        // A room's spread fills the bins beside the partials, not all.
        QTest::newRow("a2, 60 equal harmonics under noise at -100 dB, in a room")
            << inRoom(partials(harmonic(note(-24), 60, 0.0), 1.5, -100.0), 0.6) << note(-24) << 60
            << false;
        // A high tone's first ten harmonics make its timbre, however far
        // above 10 kHz the ninth or tenth lies.
        QTest::newRow("c#6, 12 equal harmonics: the tenth at 11.1 kHz kept")
            << partials(harmonic(note(16), 12, 0.0), 1.0, -90.0) << note(16) << 10 << false;
    }

    void measureHarmonics() {
        QFETCH(std::vector<float>, samples);
        QFETCH(double, f0);
        QFETCH(int, kept);
        QFETCH(bool, sawtoothLevels);
        const std::span<const float> all(samples);
        const analyse::Channels window{all.subspan(samples.size() / 4, samples.size() / 2)};
        const analyse::Measurement m = analyse::measureHarmonics(window, 0, kRate, f0);
        QVERIFY(int(m.magnitudes.size()) >= kept);
        const double strongest = *std::max_element(m.magnitudes.begin(), m.magnitudes.end());
        int above = 0;
        while (above < int(m.magnitudes.size()) &&
               m.magnitudes[std::size_t(above)] >
                   std::sqrt(analyse::kAboveNoise) * m.noise[std::size_t(above)])
            ++above;
        QCOMPARE(std::min(above, kept), kept);
        if (sawtoothLevels) {
            // No harmonic past the twentieth stands above the floor.
            for (std::size_t n = std::size_t(kept); n < m.magnitudes.size(); ++n)
                QVERIFY2(m.magnitudes[n] <= std::sqrt(analyse::kAboveNoise) * m.noise[n],
                         qPrintable(QString::number(n + 1)));
            for (int n = 1; n <= kept; ++n) {
                const double db = 20.0 * std::log10(m.magnitudes[std::size_t(n - 1)] / strongest);
                QVERIFY2(std::abs(db + 20.0 * std::log10(n)) < 0.05,
                         qPrintable(QStringLiteral("h%1: %2 dB").arg(n).arg(db)));
            }
        }
    }

    // The series rules on harmonics' levels, each 1 dB either side of its
    // boundary. A fifth over its common divisor: 2, 3, 4, 6, 8, 9, 10, 12
    // present, 1, 5, 7, 11 missing.
    void severalSeries_data() {
        QTest::addColumn<std::vector<double>>("levels");
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("lowMissing");

        const auto fifth = [](double first, double gaps, double upper, double eleventh) {
            return magnitudes(
                {first, 0.0, upper, 0.0, gaps, upper, gaps, 0.0, upper, 0.0, eleventh, upper});
        };
        QTest::newRow("fifth, first 16 dB under its neighbours")
            << fifth(-16.0, -50.0, 0.0, -50.0) << true << false;
        QTest::newRow("fifth, first 14 dB under its neighbours")
            << fifth(-14.0, -50.0, 0.0, -50.0) << false << false;
        QTest::newRow("fifth, its gaps 31 dB down")
            << fifth(-40.0, -31.0, 0.0, -31.0) << true << false;
        QTest::newRow("fifth, its gaps 29 dB down")
            << fifth(-40.0, -29.0, 0.0, -29.0) << false << false;
        QTest::newRow("fifth, its upper tone 19 dB softer")
            << fifth(-40.0, -60.0, -19.0, -60.0) << true << false;
        QTest::newRow("fifth, its upper tone 21 dB softer (a harp's weak third)")
            << fifth(-40.0, -60.0, -21.0, -60.0) << false << false;
        // A harp's c3 measured: its eleventh stands out of the series.
        QTest::newRow("harp c3, first, fifth and seventh weak")
            << magnitudes({-16.5, 0.0, -23.9, -2.6, -40.7, -34.7, -42.7, -43.2, -31.7, -47.8, -28.6,
                           -35.4})
            << false << false;
        // A fifth's series, but its eleventh standing out of its neighbours.
        QTest::newRow("fifth whose eleventh stands out")
            << magnitudes({-40.0, 0.0, 0.0, 0.0, -60.0, 0.0, -60.0, 0.0, 0.0, -25.0, -10.0, -25.0})
            << false << false;
        QTest::newRow("fifth whose eleventh stays under its neighbours")
            << magnitudes({-40.0, 0.0, 0.0, 0.0, -60.0, 0.0, -60.0, 0.0, 0.0, -5.0, -10.0, -5.0})
            << true << false;
        // A triad's divisor: none of the first three within 30 dB.
        QTest::newRow("first three 31 dB under the strongest")
            << magnitudes({-31.0, -31.0, -31.0, 0.0, 0.0, 0.0, -40.0, 0.0}) << true << true;
        QTest::newRow("first three, the third 29 dB under the strongest")
            << magnitudes({-40.0, -34.0, -29.0, 0.0, 0.0, 0.0, -40.0, 0.0}) << true << false;
        // A fourth's divisor in a room (strings c4 f4 through a room read
        // as f2): neither of the first two within 35 dB.
        QTest::newRow("first two 36 dB under the strongest")
            << magnitudes({-36.0, -36.0, -10.0, 0.0, -3.0, -6.0, -9.0, -12.0}) << false << true;
        QTest::newRow("first two, the second 34 dB under the strongest")
            << magnitudes({-36.0, -34.0, -10.0, 0.0, -3.0, -6.0, -9.0, -12.0}) << false << false;
        QTest::newRow("bassoon a#3, weak first and third")
            << magnitudes({-23.6, 0.0, -20.9, -15.8, -27.5, -31.0, -40.2, -35.2, -37.9, -50.7})
            << false << false;
    }

    void severalSeries() {
        QFETCH(std::vector<double>, levels);
        QFETCH(bool, several);
        QFETCH(bool, lowMissing);
        QCOMPARE(analyse::severalSeries(levels), several);
        QCOMPARE(analyse::lowHarmonicsMissing(levels), lowMissing);
    }

    // A chord read as one tone, at the boundaries of its rules: over the
    // chord's common divisor; a stiff string's fit that took another
    // tone's partials for harmonics; another tone's series between the
    // harmonics. Spectra made by hand, floor and peaks in dB re the
    // strongest harmonic.
    void chordEvidence_data() {
        QTest::addColumn<analyse::Measurement>("measured");
        QTest::addColumn<bool>("overDivisor");
        QTest::addColumn<int>("displaced");
        QTest::addColumn<bool>("between");
        // The judgement: other rules see some of these as well (a stray
        // peak within 20 dB of the loudest, below 4.5 f0).
        QTest::addColumn<analyse::Verdict>("verdict");
        // The stretch itself, for the rules that follow partials through
        // it; most rows read the spectrum alone.
        QTest::addColumn<std::vector<float>>("stretch");
        using analyse::Verdict;
        const std::vector<float> noStretch;

        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A fifth over its divisor (g2 under g3 and d4): 2, 4, 6 ... the
        // lower tone, 3, 9 the upper, 1, 5, 7, 11 none's, at `gapDb`
        // (NaN: at the floor).
        const double g2 = note(-26);
        const auto fifth = [&](double floorDb, double gapDb) {
            return handMade(g2, series([&](int n) {
                                if (n % 2 == 0 || n % 3 == 0)
                                    return 0.0;
                                return gapDb;
                            }),
                            floorDb);
        };
        QTest::newRow("fifth, nothing between its tones 16 dB down")
            << fifth(-16.0, nan) << true << 0 << false << Verdict::SeveralTones << noStretch;
        // Filled this far, the gaps are no gaps to the series rule.
        QTest::newRow("fifth, nothing between its tones 22 dB down")
            << fifth(-22.0, nan) << true << 0 << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("fifth, nothing between its tones 14 dB down")
            << fifth(-14.0, nan) << false << 0 << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("fifth, weak partials between standing 9 dB")
            << fifth(-40.0, -31.0) << true << 0 << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("fifth, weak partials between standing 11 dB")
            << fifth(-40.0, -29.0) << false << 0 << false << Verdict::OneTone << noStretch;
        // A fourth (3, 4): the upper tone's series (4, 8, 12) at 0 dB,
        // the lower's (3, 6, 9) at `lowerDb`.
        const auto fourth = [&](double lowerDb) {
            return handMade(g2, series([&](int n) {
                                if (n % 4 == 0)
                                    return 0.0;
                                return n % 3 == 0 ? lowerDb : nan;
                            }),
                            -60.0);
        };
        QTest::newRow("fourth, its lower tone 19 dB down")
            << fourth(-19.0) << true << 0 << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("fourth, its lower tone 21 dB down")
            << fourth(-21.0) << false << 0 << false << Verdict::SeveralTones << noStretch;
        // Real tones whose first partial is weak: it stands out of the
        // spectrum beside it, or the fifth and seventh do.
        QTest::newRow("bassoon-like, first partial 24 dB down")
            << handMade(note(-23), series([](int n) {
                            static const double db[] = {-24, -10, 0,   -6,  -9,  -14,
                                                        -16, -20, -22, -26, -28, -30};
                            return db[n - 1];
                        }),
                        -60.0)
            << false << 0 << false << Verdict::OneTone << noStretch;
        QTest::newRow("low piano-like, no first partial")
            << handMade(note(-48), series([&](int n) { return n == 1 ? nan : -2.0 * n; }), -70.0)
            << false << 0 << false << Verdict::OneTone << noStretch;
        // Octave and fifth (g3 d4 g4) whose seventh and eleventh a stiff
        // fit put on the upper tones' partials (at 7.5 and 11.5): nothing
        // lies at their places.
        const auto moved = [](int n) { return n == 7 ? 7.5 / 7.0 : n == 11 ? 11.5 / 11.0 : 1.0; };
        std::vector<Peak> octaveAndFifth =
            series([&](int n) { return n % 2 == 0 || n % 3 == 0 ? -1.0 * n : nan; });
        octaveAndFifth.push_back({7.5, -12.0});
        octaveAndFifth.push_back({11.5, -15.0});
        QTest::newRow("octave and fifth, a stiff fit on the other tones' partials")
            << handMade(g2, octaveAndFifth, -60.0, moved) << true << 2 << false
            << Verdict::SeveralTones << noStretch;
        // Stiff strings: every partial on the stretch, or two strong ones
        // off it either side of kOffSeriesRatio (40 cents), or weak.
        const auto stiff = [](double offCents, double offDb) {
            const auto place = [=](int n) {
                const double stretch = std::sqrt(1.0 + 4e-4 * n * n);
                return n == 5 || n == 9 ? cents(stretch, offCents) : stretch;
            };
            std::vector<Peak> list;
            for (int n = 1; n <= 12; ++n)
                list.push_back({n * place(n), n == 5 || n == 9 ? offDb : -1.5 * (n - 1)});
            return handMade(note(-21), list, -70.0, place);
        };
        QTest::newRow("stiff string")
            << stiff(0.0, -10.0) << false << 0 << false << Verdict::OneTone << noStretch;
        QTest::newRow("stiff fit, two partials 50 cents off")
            << stiff(50.0, -19.0) << false << 2 << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("stiff fit, two partials 30 cents off")
            << stiff(30.0, -19.0) << false << 0 << false << Verdict::OneTone << noStretch;
        QTest::newRow("stiff fit, two partials 50 cents off, 21 dB down")
            << stiff(50.0, -21.0) << false << 0 << false << Verdict::OneTone << noStretch;
        // A triad read over its fifth's divisor (g3 b3 d4 as g2): the
        // third's partials at 2.5 and 7.5 between the harmonics, its
        // first 22 dB down; over g1 it is 4, 5, 6.
        std::vector<Peak> triad = series([&](int n) {
            if (n % 2 == 0)
                return n == 2 ? -16.0 : -6.0;
            return n % 3 == 0 ? -14.0 : nan;
        });
        for (const Peak p : {Peak{2.5, -22.0}, {5.0, 0.0}, {7.5, -12.0}, {10.0, -10.0}})
            triad.push_back(p);
        QTest::newRow("triad over its fifth's divisor")
            << handMade(g2, triad, -60.0) << true << 0 << false << Verdict::SeveralTones
            << noStretch;
        // The same, its third tempered (14 cents over 5/4), and f0 read
        // 26 cents flat, as the tones pull it: the other tone's partials
        // are found from the strongest harmonic's own peak.
        const double flat = cents(g2, -26.0), pull = g2 / flat;
        std::vector<Peak> tempered;
        for (const Peak &p : triad) {
            const bool third = std::abs(p.ratio - 2.5 * std::round(p.ratio / 2.5)) < 1e-9 &&
                               std::fmod(p.ratio, 2.0) != 0.0 && std::fmod(p.ratio, 3.0) != 0.0;
            // Its first partial 18 dB down, within reach of the rule for
            // another tone between the harmonics.
            tempered.push_back(
                {p.ratio * pull * (third ? cents(1.0, 14.0) : 1.0), p.ratio == 2.5 ? -18.0 : p.db});
        }
        QTest::newRow("triad over its fifth's divisor, f0 read flat")
            << handMade(flat, tempered, -60.0) << true << 0 << true << Verdict::SeveralTones
            << noStretch;
        // Another tone above c3 (a fifth: partials at 1.5, 4.5, 7.5,
        // 10.5 times f0; a fourth: 4/3, 8/3, 16/3 ...), over a spectrum at
        // `floorDb`.
        const double c3 = note(-21);
        const auto above = [&](std::vector<double> ratios, double db, double floorDb) {
            std::vector<Peak> list = series([](int n) { return -1.5 * (n - 1); });
            for (const double r : ratios)
                list.push_back({r, db});
            return handMade(c3, list, floorDb);
        };
        const std::vector<double> fifthAbove{1.5, 4.5, 7.5, 10.5};
        QTest::newRow("a fifth above, 19 dB down") << above(fifthAbove, -19.0, -60.0) << true << 0
                                                   << true << Verdict::SeveralTones << noStretch;
        QTest::newRow("a fifth above, 21 dB down") << above(fifthAbove, -21.0, -60.0) << true << 0
                                                   << false << Verdict::SeveralTones << noStretch;
        // Under the octave its first partial counts by its own level.
        QTest::newRow("a fifth above, 24 dB down") << above(fifthAbove, -24.0, -60.0) << true << 0
                                                   << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("a fifth above, 26 dB down") << above(fifthAbove, -26.0, -60.0) << false << 0
                                                   << false << Verdict::OneTone << noStretch;
        QTest::newRow("a fifth above, standing 11 dB")
            << above(fifthAbove, -18.0, -29.0) << true << 0 << true << Verdict::SeveralTones
            << noStretch;
        QTest::newRow("a fifth above, standing 9 dB")
            << above(fifthAbove, -18.0, -27.0) << false << 0 << false << Verdict::SeveralTones
            << noStretch;
        QTest::newRow("a fifth above, its partials past the stray peaks' reach")
            << above({7.5, 10.5}, -12.0, -60.0) << false << 0 << true << Verdict::SeveralTones
            << noStretch;
        QTest::newRow("one partial a fifth above") << above({1.5}, -10.0, -60.0) << true << 0
                                                   << false << Verdict::SeveralTones << noStretch;
        QTest::newRow("a fourth above")
            << above({4.0 / 3.0, 8.0 / 3.0, 16.0 / 3.0, 20.0 / 3.0}, -15.0, -60.0) << false << 0
            << true << Verdict::SeveralTones << noStretch;
        // A violin's f4 in a hall: a weak peak halfway between its first
        // two harmonics, whose octave is its own third.
        QTest::newRow("weak peak between the first two harmonics")
            << above({1.5}, -40.0, -60.0) << false << 0 << false << Verdict::OneTone << noStretch;
        // A tone an octave below, its odd partials weak: every
        // half-harmonic alike, none standing out of the others.
        std::vector<double> halves;
        for (int k = 0; k < 12; ++k)
            halves.push_back(k + 0.5);
        QTest::newRow("an octave below, weak odd partials")
            << above(halves, -20.0, -60.0) << false << 0 << false << Verdict::SeveralTones
            << noStretch;
        // A low pizzicato (d#2): its body rings at 4/3 and 16/3 f0, 17 and
        // 19 dB down, where a fourth above would have its first and fourth
        // partials, and dies with the pluck, `bodyFadeDb` more than the
        // harmonics from the first half of the stretch (0.5 s) to the
        // second. A piano chord's partials fall against each other by 4 dB
        // at most.
        const double ds2 = note(-30);
        const std::vector<double> pluckedDb{0.0,   -7.4,  -20.7, -11.2, -17.8, -29.1,
                                            -21.9, -28.9, -34.5, -34.2, -36.4, -36.8};
        const std::vector<Peak> bodyModes{{4.0 / 3.0, -16.7}, {16.0 / 3.0, -19.1}};
        std::vector<Peak> pizzicato = series([&](int n) { return pluckedDb[std::size_t(n - 1)]; });
        pizzicato.insert(pizzicato.end(), bodyModes.begin(), bodyModes.end());
        const auto pluckedStretch = [&](double bodyFadeDb) {
            const double seconds = 0.5, halvesApart = 0.25, decayDb = 10.0;
            std::vector<Partial> list;
            for (std::size_t n = 0; n < pluckedDb.size(); ++n)
                list.push_back({double(n + 1) * ds2, pluckedDb[n]});
            for (const Peak &b : bodyModes)
                list.push_back({b.ratio * ds2, b.db});
            std::vector<float> x(std::size_t(seconds * kRate));
            for (std::size_t i = 0; i < x.size(); ++i) {
                const double t = double(i) / kRate;
                double v = 0.0;
                for (std::size_t k = 0; k < list.size(); ++k) {
                    const double fade =
                        decayDb + (k < pluckedDb.size() ? 0.0 : bodyFadeDb / halvesApart);
                    v += 0.3 * std::pow(10.0, (list[k].db - fade * (t - 0.25)) / 20.0) *
                         std::cos(2.0 * kPi * list[k].hz * t + 0.9 * double(k * k));
                }
                x[i] = float(v);
            }
            return x;
        };
        QTest::newRow("pizzicato's body dying 7 dB more than its harmonics")
            << handMade(ds2, pizzicato, -50.0) << false << 0 << false << Verdict::OneTone
            << pluckedStretch(7.0);
        QTest::newRow("the same partials dying 4 dB more: a fourth above")
            << handMade(ds2, pizzicato, -50.0) << false << 0 << true << Verdict::SeveralTones
            << pluckedStretch(4.0);
    }

    void chordEvidence() {
        QFETCH(analyse::Measurement, measured);
        QFETCH(bool, overDivisor);
        QFETCH(int, displaced);
        QFETCH(bool, between);
        QFETCH(analyse::Verdict, verdict);
        QFETCH(std::vector<float>, stretch);
        QCOMPARE(analyse::chordOverDivisor(measured), overDivisor);
        QCOMPARE(analyse::displacedHarmonics(measured), displaced);
        QCOMPARE(analyse::seriesBetween(measured, stretch), between);
        QCOMPARE(analyse::judgeOneTone(measured, stretch), verdict);
    }

    // The evidence of other tones in the spectrum, each rule 1 dB either
    // side of its boundary, and the judgement it leads to. Levels are of
    // steady partials re the fundamental, the loudest.
    void oneTone_data() {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<double>("f0");
        QTest::addColumn<analyse::Verdict>("verdict");

        using analyse::Verdict;
        const double c4 = note(-9), c5 = note(3);
        const auto pair = [](double f, double c, double upperDb) {
            return partials(
                {{f, 0.0}, {2 * f, -6.0}, {cents(f, c), upperDb}, {2 * cents(f, c), upperDb - 6.0}},
                1.0);
        };
        QTest::newRow("c5 and a tone 70 cents higher, equally loud")
            << pair(c5, 70.0, 0.0) << c5 << Verdict::SeveralTones;
        QTest::newRow("c4 and a tone 70 cents higher, equally loud")
            << pair(c4, 70.0, 0.0) << c4 << Verdict::SeveralTones;
        QTest::newRow("c5 and a tone 70 cents higher, 9 dB softer")
            << pair(c5, 70.0, -9.0) << c5 << Verdict::SeveralTones;
        QTest::newRow("c5 and a tone 70 cents higher, 11 dB softer")
            << pair(c5, 70.0, -11.0) << c5 << Verdict::OneTone;
        QTest::newRow("c4 and a copy 25 cents higher (layers)")
            << pair(c4, 25.0, -1.0) << c4 << Verdict::OneTone;
        const std::vector<Partial> tone = harmonic(c4, 10, 3.0);
        const double e4 = note(-5);
        QTest::newRow("c4 and a partial at e4 19 dB down")
            << partials(tone + std::vector<Partial>{{e4, -19.0}}, 1.0) << c4
            << Verdict::SeveralTones;
        QTest::newRow("c4 and a partial at e4 21 dB down")
            << partials(tone + std::vector<Partial>{{e4, -21.0}}, 1.0) << c4 << Verdict::OneTone;
        // 165 cents above c4: a room's mode beside a partial, unless
        // nearly as loud as it.
        QTest::newRow("c4 and a partial 165 cents higher 9 dB down")
            << partials(tone + std::vector<Partial>{{cents(c4, 165.0), -9.0}}, 1.0) << c4
            << Verdict::SeveralTones;
        QTest::newRow("c4 and a partial 165 cents higher 11 dB down")
            << partials(tone + std::vector<Partial>{{cents(c4, 165.0), -11.0}}, 1.0) << c4
            << Verdict::OneTone;
        // 40 Hz either side of c4: sidebands of a swinging level when
        // mirrored within 10 dB.
        QTest::newRow("c4 with sidebands 40 Hz off, 15 and 24 dB down")
            << partials(tone + std::vector<Partial>{{c4 + 40.0, -15.0}, {c4 - 40.0, -24.0}}, 1.0)
            << c4 << Verdict::OneTone;
        QTest::newRow("c4 with peaks 40 Hz off, 15 and 26 dB down")
            << partials(tone + std::vector<Partial>{{c4 + 40.0, -15.0}, {c4 - 40.0, -26.0}}, 1.0)
            << c4 << Verdict::SeveralTones;
        // Two harmonics each split by a peak 70 cents below, 1 dB weaker:
        // another tone where they stand within 20 dB of the loudest, a
        // body's modes beside weak partials further down.
        const auto splitAt = [&](double db) {
            std::vector<Partial> list = harmonic(c4, 5, 3.0);
            for (const int n : {6, 7})
                list = list + std::vector<Partial>{{n * c4, db}, {cents(n * c4, -70.0), db - 1.0}};
            return partials(list, 1.0);
        };
        QTest::newRow("c4, its sixth and seventh split 19 dB down")
            << splitAt(-19.0) << c4 << Verdict::SeveralTones;
        QTest::newRow("c4, its sixth and seventh split 21 dB down")
            << splitAt(-21.0) << c4 << Verdict::OneTone;
        QTest::newRow("c4 and c#4, equally loud")
            << partials(tone + harmonic(note(-8), 10, 3.0), 1.0) << c4 << Verdict::SeveralTones;
        QTest::newRow("white noise") << partials({}, 1.0, -20.0) << c4 << Verdict::NoTone;
        QTest::newRow("pink noise")
            << synth::pinkNoise(1.0, 0.1, kRate, 23) << 40.0 << Verdict::NoTone;
    }

    void oneTone() {
        QFETCH(std::vector<float>, samples);
        QFETCH(double, f0);
        QFETCH(analyse::Verdict, verdict);
        QCOMPARE(int(judged(samples, f0)), int(verdict));
    }

    // Recordings of known truth through the whole analysis.
    void recordings_data() {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<QString>("name"); // empty: refused with `error`
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("harmonics"); // at least; 0: not judged

        const int several = int(analyse::ToneError::SeveralTones);
        // A pizzicato's partials: its body swings the level 30 times a
        // second, its attack rings at 1.17 and 2.43 times f0.
        const std::vector<double> pizzicato{0.0, -14.0, -18.0, -21.0, -26.0, -30.0, -34.0, -40.0};
        QTest::newRow("pizzicato-like c4, inharmonic attack, in a room")
            << inRoom(plucked(note(-9), pizzicato, 25.0, {1.17, 2.43}, 3.0, 30.0), 0.8) << "c4" << 0
            << 0;
        QTest::newRow("pizzicato-like g4, inharmonic attack")
            << plucked(note(-2), pizzicato, 25.0, {1.17, 2.43}, 3.0, 30.0) << "g4" << 0 << 0;
        // A harp's c3 as recorded: first, fifth and seventh weak.
        const std::vector<double> harp{-16.5, 0.0,   -23.9, -2.6,  -40.7, -34.7, -42.7,
                                       -43.2, -31.7, -47.8, -28.6, -35.4, -50.2, -46.6};
        QTest::newRow("harp-like c3, inharmonic attack, in a room")
            << inRoom(plucked(note(-21), harp, 12.0, {1.41, 3.3}, 1.0, 6.0), 0.8) << "c3" << 0 << 0;
        // A harp's high string fades within a second in a small room; what
        // rings on in the middle of the sound is the body's low resonance
        // (d#3 here), which the first estimate read there.
        std::vector<float> harpG5 =
            plucked(note(10), {0.0, -12.0, -20.0, -28.0, -34.0}, 90.0, {1.41, 3.3}, 0.5, 6.0);
        for (std::size_t i = std::size_t(0.2 * kRate); i < std::size_t(2.7 * kRate); ++i) {
            const double t = double(i) / kRate - 0.2;
            harpG5[i] += float(0.3 * std::pow(10.0, (-30.0 - 8.0 * t) / 20.0) *
                               std::min(1.0, t / 0.01) * std::sin(2.0 * kPi * note(-18) * t));
        }
        QTest::newRow("harp-like g5 fading fast, its body ringing on, in a room")
            << inRoom(harpG5, 0.8) << "g5" << 0 << 0;
        const auto voiced = [](std::initializer_list<int> keys) {
            std::vector<double> roots;
            for (const int k : keys)
                roots.push_back(note(k));
            return roots;
        };
        QTest::newRow("fifth g3 d4 in a room")
            << inRoom(chord(voiced({-14, -7}), 12, 2.5), 1.2) << QString() << several << 0;
        QTest::newRow("fourth g3 c4 in a room")
            << inRoom(chord(voiced({-14, -9}), 12, 2.5), 1.2) << QString() << several << 0;
        QTest::newRow("triad g3 h3 d4 in a room")
            << inRoom(chord(voiced({-14, -10, -7}), 12, 2.5), 1.2) << QString() << several << 0;
        QTest::newRow("triad c4 e4 g4 with c3, in a room")
            << inRoom(chord(voiced({-21, -9, -5, -2}), 12, 2.5), 1.2) << QString() << several << 0;
        // A choir section (three voices 7 cents apart on each note) singing
        // c3 and g3, weak first partials, through a long reverberant room:
        // read over their divisor c2, with a room's spread between.
        const std::vector<double> sung{-25.0, -12.0, 0.0,   -3.0,  -18.0, -12.0,
                                       -20.0, -14.0, -30.0, -35.0, -40.0, -40.0};
        QTest::newRow("choir section fifth c3 g3 in a long room")
            << inRoom(chord(voiced({-21, -14}), sung, 3), 2.5, 4.0) << QString() << several << 0;
        // Octave and fifth: a plain 1:2:3 series over g3, no partial of g2.
        QTest::newRow("octave and fifth g3 d4 g4 in a room")
            << inRoom(chord(voiced({-14, -7, -2}), 12, 2.5), 1.2) << QString() << several << 0;
        // One tone whose first partial lies 20 dB under its third, all
        // others present.
        QTest::newRow("bassoon-like a#2 in a room")
            << inRoom(chord(voiced({-23}), {-20.0, -8.0, 0.0, -4.0, -6.0, -10.0, -12.0, -16.0,
                                            -18.0, -22.0, -24.0, -28.0}),
                      1.2)
            << "a#2" << 0 << 12;
        QTest::newRow("aliased sawtooth c4")
            << aliasedSawtooth(note(-9), 2.0) << "c4" << 0 << int(10000.0 / note(-9));
        QTest::newRow("pink noise") << synth::pinkNoise(3.0, 0.1, kRate, 23) << QString()
                                    << int(analyse::ToneError::NoPitch) << 0;
    }

    void recordings() {
        QFETCH(std::vector<float>, samples);
        QFETCH(QString, name);
        QFETCH(int, error);
        QFETCH(int, harmonics);
        const auto result = analyse::analyseTone(samples, kRate);
        if (name.isEmpty()) {
            QVERIFY2(std::holds_alternative<analyse::ToneError>(result),
                     std::holds_alternative<analyse::ToneAnalysis>(result)
                         ? qPrintable(nameOf(std::get<analyse::ToneAnalysis>(result).f0))
                         : "");
            QCOMPARE(describe(result), describe(analyse::ToneError(error)));
            return;
        }
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        const auto &tone = std::get<analyse::ToneAnalysis>(result);
        QCOMPARE(nameOf(tone.f0), name);
        QVERIFY2(int(tone.harmonics.size()) >= harmonics,
                 qPrintable(QString::number(tone.harmonics.size())));
    }

    // Sampled instruments rendered in a reverberant room (tests/analyse/
    // recordings, their README says how), read as the program reads them:
    // a string or bar fading under the room's ringing is one tone, and a
    // plucked section whose pitch moves is read along it.
    void rendered_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // Read along its pitch track, which follows the room's ringing,
        // each kept under three quarters of its power near its harmonics.
        QTest::newRow("pizzicato g5 in a room") << "pizzicato g5, room.flac"
                                                << "g5";
        QTest::newRow("xylophone f4 in a room") << "xylophone f4, room.flac"
                                                << "f4";
        // Read along its pitch, which a section's plucks move: measured as
        // it sounds, its partials split.
        QTest::newRow("pizzicato g5 dry") << "pizzicato g5, dry.flac"
                                          << "g5";
    }

    void rendered() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        const QByteArray path = QByteArray(KLANO_TEST_RECORDINGS "/") + file.toUtf8();
        SF_INFO info{};
        SNDFILE *in = sf_open(path.constData(), SFM_READ, &info);
        QVERIFY2(in, path.constData());
        std::vector<float> interleaved(std::size_t(info.frames * info.channels));
        QCOMPARE(sf_readf_float(in, interleaved.data(), info.frames), info.frames);
        sf_close(in);
        std::vector<std::vector<float>> samples(std::size_t(info.channels),
                                                std::vector<float>(std::size_t(info.frames)));
        for (std::size_t i = 0; i < std::size_t(info.frames); ++i)
            for (std::size_t c = 0; c < samples.size(); ++c)
                samples[c][i] = interleaved[i * samples.size() + c];
        const analyse::Channels channels(samples.begin(), samples.end());
        const std::vector<analyse::Sound> sounds =
            analyse::analyseRecording(channels, double(info.samplerate));
        QCOMPARE(sounds.size(), std::size_t(1));
        const analyse::AnalysisResult &result = sounds.front().result;
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        QCOMPARE(nameOf(std::get<analyse::ToneAnalysis>(result).f0), name);
    }
};

QTEST_GUILESS_MAIN(TestPartials)
#include "tst_partials.moc"
