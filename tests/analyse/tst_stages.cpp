// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis stage by stage, each on synthetic sounds whose truth is known
// and each with what it must hand on: the sounds of a recording, the pitch,
// the stretch that is measured, the harmonics' levels, the one-tone
// decision. The tones are played as they are recorded: with vibrato, in a
// room, with an offset before digital silence, struck and decaying, several
// at once.

#include "ToneSynth.h"
#include "analyse/core/NoteFinder.h"
#include "analyse/core/Sounds.h"
#include "analyse/core/Stretch.h"
#include "analyse/core/ToneAnalysis.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

Q_DECLARE_METATYPE(synth::ToneSpec)

namespace {

constexpr int kRate = 44100;

double equalTempered(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

double cents(double f, double c) {
    return f * std::pow(2.0, c / 1200.0);
}

// A held tone with `count` harmonics falling by `slopeDb` each, every third
// one a little stronger, phases spread over the circle.
synth::ToneSpec held(double f0, int count, double slopeDb) {
    synth::ToneSpec t;
    t.f0 = f0;
    for (int n = 0; n < count; ++n) {
        t.levelsDb.push_back(-slopeDb * n + (n % 3 == 2 ? 3.0 : 0.0));
        t.phases.push_back(std::remainder(0.7 * n * n + 0.4, 2.0 * std::numbers::pi));
    }
    t.peak = 0.5 / std::sqrt(double(count));
    return t;
}

synth::ToneSpec withVibrato(synth::ToneSpec t, double centsEitherWay, double hz) {
    t.vibratoCents = centsEitherWay;
    t.vibratoHz = hz;
    return t;
}

// Struck: the level falls from the attack on, partials stretched as a
// stiff string's.
synth::ToneSpec struck(double f0, int count, double dbPerSecond, double stretching) {
    synth::ToneSpec t = held(f0, count, 3.0);
    t.attack = 0.005;
    t.sustain = 2.0;
    t.release = 0.05;
    t.decayDbPerSecond = dbPerSecond;
    t.stretching = stretching;
    return t;
}

// Tones sounding at once.
std::vector<float> together(const std::vector<synth::ToneSpec> &tones) {
    std::vector<float> all;
    std::uint64_t seed = 5;
    for (const synth::ToneSpec &t : tones) {
        const std::vector<float> part = synth::render(t, kRate, seed++);
        all.resize(std::max(all.size(), part.size()), 0.0f);
        for (std::size_t i = 0; i < part.size(); ++i)
            all[i] += part[i];
    }
    return all;
}

// Tones one after another.
std::vector<float> joined(const std::vector<synth::ToneSpec> &tones) {
    std::vector<float> all;
    std::uint64_t seed = 11;
    for (const synth::ToneSpec &t : tones) {
        const std::vector<float> part = synth::render(t, kRate, seed++);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A tone with an offset on every sample up to its end, then `zeros`
// seconds of digital silence: how an editor leaves a trimmed recording.
std::vector<float> offsetThenZeros(synth::ToneSpec t, double offset, double zeros) {
    t.offset = offset;
    t.noiseDb = -200.0; // the tail holds exactly the offset
    std::vector<float> samples = synth::render(t, kRate, 3);
    samples.resize(samples.size() + std::size_t(zeros * kRate), 0.0f);
    return samples;
}

const char *describe(const analyse::AnalysisResult &result) {
    if (std::holds_alternative<analyse::ToneAnalysis>(result))
        return "a tone";
    static const char *const names[] = {"Empty",           "Silent",       "TooShort",
                                        "TooManyChannels", "NoSteadyTone", "NoPitch",
                                        "SeveralTones",    "OutOfRange"};
    return names[int(std::get<analyse::ToneError>(result))];
}

double centsBetween(double a, double b) {
    return 1200.0 * std::log2(a / b);
}

// What the level meter hands the note finder, made by hand: stretches of
// hops of 10 ms, each with its level (dB, a function of the time within
// it) and its pitch (Hz, likewise; 0: none).
struct Stretch {
    double seconds;
    std::function<double(double)> db;
    std::function<double(double)> hz;
};

analyse::NoteFrames handMade(const std::vector<Stretch> &stretches) {
    analyse::NoteFrames frames;
    for (const Stretch &s : stretches)
        for (int k = 0; k < int(std::lround(s.seconds / frames.hopSeconds)); ++k) {
            const double t = k * frames.hopSeconds;
            frames.power.push_back(std::pow(10.0, s.db(t) / 10.0));
            frames.pitch.push_back(s.hz(t));
        }
    return frames;
}

std::function<double(double)> constant(double v) {
    return [v](double) { return v; };
}

} // namespace

class TestStages : public QObject {
    Q_OBJECT

private slots:
    // Sounds: each sound of a recording found once, an offset and digital
    // silence never a sound of their own, a short dip inside a note no
    // gap, a soft note among loud ones still a note.
    void sounds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<int>("tones");

        QTest::newRow("a4 with vibrato, offset 0.003, then digital zeros") << "offset3" << 1 << 1;
        QTest::newRow("a4 with vibrato, offset 0.001, then digital zeros") << "offset1" << 1 << 1;
        QTest::newRow("a4 with vibrato, offset -0.0004, then digital zeros")
            << "negative" << 1 << 1;
        QTest::newRow("a4 with vibrato, offset 0.01, then digital zeros") << "offset10" << 1 << 1;
        QTest::newRow("a4 held for 90 s") << "long" << 1 << 1;
        QTest::newRow("a note with a 0.15 s dip (a bow change)") << "dip" << 1 << 1;
        QTest::newRow("three notes, the third 35 dB softer") << "soft" << 3 << 3;
        QTest::newRow("a note whose fading tail rises 2 dB above its end again")
            << "wobble" << 1 << 1;
    }

    void sounds() {
        QFETCH(QString, kind);
        QFETCH(int, sounds);
        QFETCH(int, tones);
        const double a4 = 440.0;
        std::vector<float> samples;
        if (kind == "offset3" || kind == "offset1" || kind == "offset10" || kind == "negative") {
            // The note fades to the offset, which holds for a while before
            // the zeros: with the whole file's mean taken off, that silence
            // or the zeros became a sound.
            synth::ToneSpec t = withVibrato(held(a4, 12, 2.0), 20.0, 5.5);
            t.peak = kind == "negative" ? 0.02 : 0.05;
            t.tail = kind == "negative" ? 2.0 : 0.5;
            samples = offsetThenZeros(t,
                                      kind == "offset3"    ? 0.003
                                      : kind == "offset10" ? 0.01
                                      : kind == "offset1"  ? 0.001
                                                           : -0.0004,
                                      2.0);
        } else if (kind == "long") {
            synth::ToneSpec t = held(a4, 6, 3.0);
            t.sustain = 90.0;
            samples = synth::render(t, kRate, 3);
        } else if (kind == "dip") {
            synth::ToneSpec t = held(a4, 8, 3.0);
            samples = synth::render(t, kRate, 3);
            const auto from = std::size_t((t.lead + t.attack + 0.7) * kRate);
            for (std::size_t i = from; i < from + std::size_t(0.15 * kRate); ++i)
                samples[i] *= 0.003f; // 50 dB down
        } else if (kind == "wobble") {
            // A room's reverb fading out: 48 dB under the note for 0.3 s,
            // then 43 dB for 60 ms, then 50 dB, then nothing.
            synth::ToneSpec t = held(a4, 8, 3.0);
            t.release = 0.02;
            t.tail = 0.0;
            samples = synth::render(t, kRate, 3);
            const auto steady = std::size_t((t.lead + t.attack + 0.5) * kRate);
            std::size_t from = steady;
            for (const auto &[seconds, db] :
                 {std::pair{0.3, -48.0}, {0.06, -43.0}, {0.5, -50.0}, {0.5, -400.0}}) {
                const auto count = std::size_t(seconds * kRate);
                for (std::size_t i = 0; i < count; ++i)
                    samples.push_back(samples[from + i] * float(std::pow(10.0, db / 20.0)));
                from += count;
            }
        } else if (kind == "soft") {
            std::vector<synth::ToneSpec> notes{held(equalTempered(-9), 8, 3.0),
                                               held(equalTempered(-5), 8, 3.0),
                                               held(equalTempered(-2), 8, 3.0)};
            notes[2].peak *= std::pow(10.0, -35.0 / 20.0);
            for (synth::ToneSpec &n : notes)
                n.sustain = 0.8;
            samples = joined(notes);
        }
        const analyse::Channels channels{samples};
        QCOMPARE(int(analyse::findNotes(channels, kRate).size()), sounds);
        const std::vector<analyse::Sound> found = analyse::analyseRecording(channels, kRate);
        QCOMPARE(int(found.size()), sounds);
        const auto good = std::count_if(found.begin(), found.end(), [](const analyse::Sound &s) {
            return std::holds_alternative<analyse::ToneAnalysis>(s.result);
        });
        QCOMPARE(int(good), tones);
    }

    // Note finding on its own, from hand-made levels and pitches: where
    // each note begins (seconds), and from when on the second is measured.
    void notes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<double>>("onsets"); // of the notes after the first
        QTest::addColumn<double>("settled");       // of the second note, s; < 0: not asked

        QTest::newRow("c4 to c#4 legato, dry") << "legato" << QList<double>{1.5} << 0.1;
        QTest::newRow("c4 to c#4 legato in a hall of 30 dB/s")
            << "legato hall" << QList<double>{1.5} << 0.67;
        QTest::newRow("c4 with vibrato of 50 cents either way")
            << "vibrato" << QList<double>{} << -1.0;
        QTest::newRow("c4 with a tremolo of 6 dB either way, 6 Hz")
            << "tremolo" << QList<double>{} << -1.0;
        QTest::newRow("c4 struck again after a 0.6-s pause that a hall fills")
            << "restrike" << QList<double>{2.1} << -1.0;
        QTest::newRow("c4 with a bow change: 50 dB down for 0.15 s, 0.11 s in the level frames")
            << "bow change" << QList<double>{} << -1.0;
        QTest::newRow("c4 whose fading tail reads its third partial for 0.3 s")
            << "misread tail" << QList<double>{} << -1.0;
        QTest::newRow("c4 with a passing d4 of 0.1 s") << "passing" << QList<double>{} << -1.0;
        QTest::newRow(
            "c4 to c#4 legato in a hall, 0.1 s read at their common period, 0.2 s at none")
            << "common period" << QList<double>{1.5} << -1.0;
        QTest::newRow("c4 gliding to c#4 over 0.3 s, as a room blends a slur")
            << "glide" << QList<double>{1.6} << -1.0;
        QTest::newRow("c4 then e4 after silence") << "silence" << QList<double>{2.0} << 0.0;
        QTest::newRow("c#6, its tail reading its octave in 2 of 5 frames, then d6 without a dip")
            << "octave tail" << QList<double>{2.1} << -1.0;
        QTest::newRow("c4, then e4 while the hall still holds c4 10 dB down")
            << "pause in a hall" << QList<double>{2.0} << 0.34;
        // A room's tail after the release falls on while its modes read as
        // pitches of their own; it begins no note, while a next note that
        // rises out of it, or holds its level under it, does.
        QTest::newRow("c2 released into a room, 7 dB down in 0.1 s, whose tail falls on at 8 dB/s, "
                      "read as a#4")
            << "mode tail" << QList<double>{} << -1.0;
        QTest::newRow("f1 released into a room whose tail holds for 0.2 s between falls, read as "
                      "d2 and a2 by turns")
            << "plateau tail" << QList<double>{} << -1.0;
        QTest::newRow("c2's tail read as a#4 for 1 s, then a softer d2 rising 7 dB out of it")
            << "rise from tail" << QList<double>{2.6} << -1.0;
        QTest::newRow("c4 released into a hall, e4 entering 1 dB under its tail and held")
            << "under a hall tail" << QList<double>{1.8} << -1.0;
        QTest::newRow("c4 struck, fading 40 dB/s then 8 dB/s, d4 struck into it only 4 dB up")
            << "struck" << QList<double>{1.0} << -1.0;
        QTest::newRow("a#2 swelling 4 dB at 3.3 Hz, each swell read 45 to 75 cents above its "
                      "fourth partial")
            << "swell partial" << QList<double>{} << -1.0;
    }

    void notes() {
        QFETCH(QString, kind);
        QFETCH(QList<double>, onsets);
        QFETCH(double, settled);
        const double c4 = equalTempered(-9), cs4 = equalTempered(-8), d4 = equalTempered(-7),
                     e4 = equalTempered(-5);
        const auto falling = [](double from, double dbPerSecond) {
            return [=](double t) { return from - dbPerSecond * t; };
        };
        const auto none = constant(0.0);
        std::vector<Stretch> stretches;
        // Every recording ends with its last note fading into silence at a
        // room's rate: 30 dB/s in a hall, 150 dB/s dry.
        const bool hall = kind.contains("hall");
        const Stretch fade{1.0, falling(-20.0, hall ? 30.0 : 150.0), constant(e4)};
        const Stretch quiet{1.0, constant(-120.0), none};
        if (kind.startsWith("legato")) {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {1.5, constant(-20.0), constant(cs4)}};
            stretches.back().hz = constant(cs4);
            stretches.push_back({1.0, falling(-20.0, hall ? 30.0 : 150.0), constant(cs4)});
        } else if (kind == "vibrato") {
            stretches = {{2.0, constant(-20.0),
                          [&](double t) {
                              return c4 *
                                     std::pow(2.0, 50.0 / 1200.0 *
                                                       std::sin(2.0 * std::numbers::pi * 5.5 * t));
                          }},
                         fade};
            stretches.back().hz = constant(c4);
        } else if (kind == "tremolo") {
            stretches = {
                {2.0,
                 [](double t) { return -20.0 + 6.0 * std::sin(2.0 * std::numbers::pi * 6.0 * t); },
                 constant(c4)},
                fade};
            stretches.back().hz = constant(c4);
        } else if (kind == "restrike") {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {0.6, falling(-23.0, 30.0), constant(c4)},
                         {1.5, constant(-20.0), constant(c4)},
                         fade};
            stretches.back().hz = constant(c4);
        } else if (kind == "bow change") {
            stretches = {{1.0, constant(-20.0), constant(c4)},
                         {0.11, constant(-70.0), none},
                         {1.0, constant(-20.0), constant(c4)},
                         fade};
            stretches.back().hz = constant(c4);
        } else if (kind == "misread tail") {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {0.3, falling(-25.0, 30.0), constant(3.0 * c4)},
                         {0.5, falling(-34.0, 30.0), constant(c4)}};
        } else if (kind == "passing") {
            stretches = {{1.0, constant(-20.0), constant(c4)},
                         {0.1, constant(-20.0), constant(d4)},
                         {1.0, constant(-20.0), constant(c4)},
                         fade};
            stretches.back().hz = constant(c4);
        } else if (kind == "common period") {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {0.1, constant(-20.0), constant(cs4 / 17.0)},
                         {0.2, constant(-20.0), none},
                         {1.2, constant(-20.0), constant(cs4)},
                         fade};
            stretches.back().hz = constant(cs4);
        } else if (kind == "glide") {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {0.3, constant(-20.0),
                          [&](double t) { return c4 * std::pow(2.0, t / 0.3 / 12.0); }},
                         {1.2, constant(-20.0), constant(cs4)},
                         fade};
            stretches.back().hz = constant(cs4);
        } else if (kind == "silence") {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {0.5, constant(-120.0), none},
                         {1.5, constant(-20.0), constant(e4)},
                         fade};
        } else if (kind == "octave tail") {
            // A hall blurs the pitch of c#6's tail in a shallow pause (50
            // cents either way), and two of its frames (30 ms) in five read
            // its octave.
            const double cs6 = equalTempered(16), d6 = equalTempered(17);
            stretches = {{1.5, constant(-20.0), constant(cs6)},
                         {0.6, falling(-23.0, 10.0),
                          [=](double t) {
                              const int frame = int(std::floor(t / 0.03 + 1e-9)) % 5;
                              if (frame == 1 || frame == 3)
                                  return 2.0 * cs6;
                              const double cents = frame == 0 ? 50.0 : frame == 2 ? -50.0 : 0.0;
                              return cs6 * std::pow(2.0, cents / 1200.0);
                          }},
                         {1.5, constant(-20.0), constant(d6)},
                         fade};
            stretches.back().hz = constant(d6);
        } else if (kind == "pause in a hall") {
            stretches = {{1.5, constant(-20.0), constant(c4)},
                         {0.5, falling(-25.0, 10.0), constant(c4)},
                         {1.5, constant(-20.0), constant(e4)},
                         fade};
        }
        const double c2 = equalTempered(-33), d2 = equalTempered(-31), f1 = equalTempered(-40),
                     a2 = equalTempered(-24), as2 = equalTempered(-23), as4 = equalTempered(1);
        if (kind == "mode tail") {
            stretches = {{1.5, constant(-20.0), constant(c2)},
                         {0.1, falling(-20.0, 70.0), constant(c2)},
                         {2.5, falling(-27.0, 8.0), constant(as4)}};
        } else if (kind == "plateau tail") {
            // Each 0.4 s: 0.2 s level, 0.2 s falling 20 dB/s.
            stretches = {{1.5, constant(-20.0), constant(f1)},
                         {0.1, falling(-20.0, 70.0), constant(f1)},
                         {3.0,
                          [](double t) {
                              const double period = std::floor(t / 0.4);
                              const double within = t - 0.4 * period;
                              return -27.0 - 4.0 * period - 20.0 * std::max(0.0, within - 0.2);
                          },
                          [=](double t) { return int(std::floor(t / 0.3)) % 2 ? a2 : d2; }}};
        } else if (kind == "rise from tail") {
            stretches = {{1.5, constant(-20.0), constant(c2)},
                         {0.1, falling(-20.0, 70.0), constant(c2)},
                         {1.0, falling(-27.0, 8.0), constant(as4)},
                         {1.5, constant(-28.0), constant(d2)},
                         fade};
            stretches.back().hz = constant(d2);
        } else if (kind == "under a hall tail") {
            // The tail, 29 dB down when e4 enters at -30 dB, falls 30 dB/s
            // beneath it: the level of both goes on falling for 0.3 s.
            const auto sum = [](double a, double b) {
                return 10.0 * std::log10(std::pow(10.0, a / 10.0) + std::pow(10.0, b / 10.0));
            };
            stretches = {
                {1.5, constant(-20.0), constant(c4)},
                {0.3, falling(-20.0, 30.0), constant(c4)},
                {1.5, [=](double t) { return sum(-29.0 - 30.0 * t, -30.0); }, constant(e4)},
                {1.0, falling(-30.0, 30.0), constant(e4)}};
        } else if (kind == "struck") {
            // A struck tone fades from its attack on and has no release.
            const auto struck = [](double peak) {
                return [=](double t) {
                    return peak - 40.0 * std::min(t, 0.2) - 8.0 * std::max(0.0, t - 0.2);
                };
            };
            stretches = {{1.0, struck(-20.0), constant(c4)}, {1.5, struck(-30.0), constant(d4)}};
        } else if (kind == "swell partial") {
            // As a bassoon's a#2 in a hall reads, 30 ms a frame: five at its
            // pitch while its level rises, then five at its fourth partial,
            // 45 to 75 cents sharp, about the top of each swell; so half of
            // any 0.3 s reads the partial.
            const auto frame = [](double t) { return int(std::floor(t / 0.03 + 1e-9)) % 10; };
            stretches = {{3.0,
                          [](double t) {
                              return -28.0 +
                                     2.0 * std::sin(2.0 * std::numbers::pi * (t / 0.3 - 0.3));
                          },
                          [=](double t) {
                              static const double sharp[] = {45.0, 75.0, 60.0, 50.0, 70.0};
                              const int f = frame(t);
                              return f < 5 ? as2 : 4.0 * as2 * std::pow(2.0, sharp[f - 5] / 1200.0);
                          }},
                         {1.0, falling(-28.0, 30.0), constant(as2)}};
        }
        stretches.push_back(quiet);
        const std::vector<analyse::NoteSpan> notes = analyse::findNotes(handMade(stretches));
        QList<double> got;
        for (std::size_t n = 1; n < notes.size(); ++n)
            got.append(notes[n].begin * 0.01);
        QCOMPARE(got.size(), onsets.size());
        for (qsizetype n = 0; n < onsets.size(); ++n)
            QVERIFY2(std::abs(got[n] - onsets[n]) <= 0.055,
                     qPrintable(QStringLiteral("note %1 begins at %2 s").arg(n + 2).arg(got[n])));
        // Nothing between two notes is lost but silence.
        for (std::size_t n = 1; n < notes.size(); ++n)
            if (kind != "silence")
                QCOMPARE(notes[n].begin, notes[n - 1].end);
        if (settled >= 0.0)
            QVERIFY2(std::abs(notes[1].settled * 0.01 - settled) <= 0.05,
                     qPrintable(QString::number(notes[1].settled * 0.01)));
    }

    // The note finder's pitch, frame by frame: the period, not a strong
    // partial's fraction of it, for each channel combined; nothing for
    // noise and below the frame's reach.
    void framePitch_data() {
        QTest::addColumn<synth::ToneSpec>("spec");
        QTest::addColumn<bool>("opposite"); // a second channel in opposite polarity
        QTest::addColumn<double>("truth");  // Hz; 0: no pitch

        QTest::newRow("a4") << held(440.0, 8, 3.0) << false << 440.0;
        synth::ToneSpec clarinet = held(equalTempered(3), 9, 0.0);
        clarinet.levelsDb = {-12.0, -40.0, 0.0, -40.0, -30.0, -40.0, -30.0, -40.0, -30.0};
        QTest::newRow("c5, its third partial 12 dB above its first")
            << clarinet << false << clarinet.f0;
        QTest::newRow("a2, two channels in opposite polarity")
            << held(110.0, 16, 2.0) << true << 110.0;
        QTest::newRow("a1") << held(55.0, 30, 1.0) << false << 55.0;
        synth::ToneSpec hiss = held(440.0, 0, 0.0);
        hiss.noiseDb = -20.0;
        QTest::newRow("noise") << hiss << false << 0.0;
    }

    void framePitch() {
        QFETCH(synth::ToneSpec, spec);
        QFETCH(bool, opposite);
        QFETCH(double, truth);
        const std::vector<float> left = synth::render(spec, kRate, 3);
        std::vector<float> right(left.size());
        std::transform(left.begin(), left.end(), right.begin(), [](float v) { return -v; });
        const std::size_t from = std::size_t(0.8 * kRate), width = 2048;
        analyse::Channels frame{std::span<const float>(left).subspan(from, width)};
        if (opposite)
            frame.push_back(std::span<const float>(right).subspan(from, width));
        const double got = analyse::framePitch(frame, kRate);
        if (truth == 0.0) {
            QCOMPARE(got, 0.0);
            return;
        }
        QVERIFY2(std::abs(centsBetween(got, truth)) < 10.0, qPrintable(QString::number(got)));
    }

    // Where a sound lies: from the first level frame (50 ms, every 10 ms)
    // that holds any of it to the end of the last such frame.
    void soundSpan() {
        std::vector<float> samples(std::size_t(2.0 * kRate), 0.0f);
        synth::Noise noise(3);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i) / kRate;
            samples[i] = float(1e-6 * noise.next());
            if (t >= 0.5 && t < 1.51)
                samples[i] += float(0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
        }
        const auto notes = analyse::findNotes(analyse::Channels{samples}, kRate);
        QCOMPARE(notes.size(), std::size_t(1));
        QCOMPARE(double(notes[0].range.begin) / kRate, 0.46);
        QCOMPARE(double(notes[0].range.begin + notes[0].range.length) / kRate, 1.55);
    }

    // Pitch: f0 against the truth, at the ends of the range, with a weak
    // first partial in a room, and the stretched-partial path only where
    // the partials do stretch.
    void pitch_data() {
        QTest::addColumn<synth::ToneSpec>("spec");
        QTest::addColumn<bool>("room");
        QTest::addColumn<double>("truth"); // Hz
        QTest::addColumn<double>("toleranceCents");

        const double a0Flat = cents(27.5, -10.0);
        QTest::newRow("a0 10 cents flat") << held(a0Flat, 40, 0.8) << false << a0Flat << 0.1;
        const double c8Sharp = cents(4186.0, 45.0);
        QTest::newRow("c8 45 cents sharp") << held(c8Sharp, 2, 6.0) << false << c8Sharp << 0.1;
        // A horn's low note: its first partial 80 dB below the strong ones.
        synth::ToneSpec horn = held(equalTempered(-28), 20, 1.5);
        horn.levelsDb[0] -= 80.0;
        QTest::newRow("f2, first partial 80 dB down, in a room") << horn << true << horn.f0 << 2.0;
        synth::ToneSpec piano = held(equalTempered(-21), 30, 1.0);
        piano.stretching = 0.0004;
        QTest::newRow("c3, partials stretched") << piano << false << piano.f0 << 0.1;
        // A clarinet's low register: the first estimate may take the third
        // partial for the fundamental; the note finder's pitch tells.
        synth::ToneSpec clarinet = held(equalTempered(-14), 9, 0.0);
        clarinet.levelsDb = {-12.0, -40.0, 0.0, -40.0, -30.0, -40.0, -30.0, -40.0, -30.0};
        QTest::newRow("g3, its third partial 12 dB above its first")
            << clarinet << false << clarinet.f0 << 2.0;
    }

    void pitch() {
        QFETCH(synth::ToneSpec, spec);
        QFETCH(bool, room);
        QFETCH(double, truth);
        QFETCH(double, toleranceCents);
        std::vector<float> samples = synth::render(spec, kRate, 3);
        if (room)
            samples = synth::throughRoom(samples, synth::roomResponse(kRate, 0.8, 1.0, 17));
        const auto result = analyse::analyseTone(samples, kRate);
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        const double f0 = std::get<analyse::ToneAnalysis>(result).f0;
        QVERIFY2(std::abs(centsBetween(f0, truth)) < toleranceCents,
                 qPrintable(QStringLiteral("%1 Hz, %2 cents off")
                                .arg(f0, 0, 'f', 4)
                                .arg(centsBetween(f0, truth), 0, 'f', 2)));
    }

    // Stretch: what kind of stretch each tone gets and where. A decaying
    // tone: kDecayingSeconds from kDecayingDelaySeconds after its loudest
    // moment, whatever its pitch. A vibrato tone: whole cycles, at least
    // two, however much its level wobbles, and "(gemessen)" the vibrato's
    // centre.
    void stretch_data() {
        QTest::addColumn<synth::ToneSpec>("spec");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("leastCycles"); // of the vibrato; 0 without
        QTest::addColumn<double>("rt60");     // of a room the tone is heard through; 0: dry

        QTest::newRow("piano c7, 25 dB/s") << struck(equalTempered(27), 4, 25.0, 0.0005)
                                           << int(analyse::StretchKind::Decaying) << 0 << 0.0;
        QTest::newRow("piano c5, 12 dB/s") << struck(equalTempered(3), 12, 12.0, 0.0003)
                                           << int(analyse::StretchKind::Decaying) << 0 << 0.0;
        QTest::newRow("harp c3, 8 dB/s") << struck(equalTempered(-21), 16, 8.0, 0.0)
                                         << int(analyse::StretchKind::Decaying) << 0 << 0.0;
        synth::ToneSpec violin = withVibrato(held(equalTempered(3), 12, 2.0), 25.0, 5.5);
        violin.tremoloDb = 5.0;
        QTest::newRow("c5, vibrato, level wobbling 5 dB either way")
            << violin << int(analyse::StretchKind::Vibrato) << 5 << 0.0;
        synth::ToneSpec slow = withVibrato(held(equalTempered(-9), 12, 2.0), 30.0, 2.2);
        slow.tremoloDb = 3.0;
        QTest::newRow("c4, slow vibrato") << slow << int(analyse::StretchKind::Vibrato) << 2 << 0.0;
        QTest::newRow("c4, held") << held(equalTempered(-9), 8, 3.0)
                                  << int(analyse::StretchKind::Steady) << 0 << 0.0;
        // Held tones whose level moves: measured over their held part, not
        // right after the attack as a decaying tone is.
        synth::ToneSpec tremolo = held(equalTempered(-9), 8, 3.0);
        tremolo.tremoloDb = 6.0;
        tremolo.vibratoHz = 6.0; // the tremolo's rate; the pitch stays
        QTest::newRow("c4, tremolo of 6 dB either way at 6 Hz")
            << tremolo << int(analyse::StretchKind::Steady) << 0 << 0.0;
        synth::ToneSpec crescendo = held(equalTempered(0), 8, 3.0);
        crescendo.decayDbPerSecond = -12.0; // rising
        crescendo.peak *= 0.05;
        QTest::newRow("a4, crescendo of 12 dB/s")
            << crescendo << int(analyse::StretchKind::Steady) << 0 << 0.0;
        QTest::newRow("piano c4, 7 dB/s") << struck(equalTempered(-9), 16, 7.0, 0.0003)
                                          << int(analyse::StretchKind::Decaying) << 0 << 0.0;
        // A pizzicato's string takes longer to reach its top than to lose
        // its first 15 dB: it decays all the same.
        synth::ToneSpec pizzicato = struck(equalTempered(10), 8, 150.0, 0.0);
        pizzicato.attack = 0.15;
        QTest::newRow("pizzicato g5, 0.15-s pluck, 150 dB/s")
            << pizzicato << int(analyse::StretchKind::Decaying) << 0 << 0.0;
        // A pitch that barely moves is no vibrato, however much the pitch of
        // a room's tail after the release wavers: a held tone, measured
        // before its release (a clarinet d3 in a room was measured 31 cents
        // sharp in that tail, as the "cycles" of a vibrato).
        synth::ToneSpec roomy = withVibrato(held(equalTempered(-19), 12, 2.0), 1.0, 5.0);
        roomy.tail = 1.2;
        QTest::newRow("d3, pitch swinging 1 cent either way, in a room of 1.5 s")
            << roomy << int(analyse::StretchKind::Steady) << 0 << 1.5;
        synth::ToneSpec shallow = withVibrato(held(equalTempered(-19), 12, 2.0), 5.0, 5.0);
        shallow.tail = 1.2;
        QTest::newRow("d3, vibrato of 5 cents either way, in a room of 1.5 s")
            << shallow << int(analyse::StretchKind::Vibrato) << 2 << 1.5;
    }

    void stretch() {
        QFETCH(synth::ToneSpec, spec);
        QFETCH(int, kind);
        QFETCH(int, leastCycles);
        QFETCH(double, rt60);
        std::vector<float> samples = synth::render(spec, kRate, 3);
        if (rt60 > 0.0)
            samples = synth::throughRoom(samples, synth::roomResponse(kRate, rt60, 1.0, 23));
        const analyse::Channels channels{samples};
        const auto notes = analyse::findNotes(channels, kRate);
        QCOMPARE(notes.size(), std::size_t(1));
        const analyse::SampleRange range = notes[0].range;
        const analyse::Channels sound{channels[0].subspan(range.begin, range.length)};
        const auto stretch = analyse::findStretch(sound, 0, kRate, spec.f0);
        QVERIFY(stretch);
        QCOMPARE(int(stretch->kind), kind);

        const auto result = analyse::analyseTone(samples, kRate);
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        const auto &got = std::get<analyse::ToneAnalysis>(result);
        QVERIFY(std::abs(got.start - double(range.begin + stretch->range.begin) / kRate) < 0.02);
        if (kind == int(analyse::StretchKind::Decaying)) {
            // The loudest moment of a struck tone is the end of its attack.
            const double attackEnd = spec.lead + spec.attack;
            QVERIFY2(std::abs(got.start - (attackEnd + analyse::kDecayingDelaySeconds)) < 0.03,
                     qPrintable(QString::number(got.start)));
            QVERIFY2(std::abs(got.duration - analyse::kDecayingSeconds) < 0.001,
                     qPrintable(QString::number(got.duration)));
        }
        if (kind == int(analyse::StretchKind::Steady)) {
            // Within the held part (at most the release's first 50 ms), and
            // well after the attack.
            const double attackEnd = spec.lead + spec.attack;
            QVERIFY2(got.start >= attackEnd + 0.2, qPrintable(QString::number(got.start)));
            QVERIFY2(got.start + got.duration <= attackEnd + spec.sustain + 0.06,
                     qPrintable(QString::number(got.start + got.duration)));
            QVERIFY2(got.duration >= 3.0 * analyse::kShortestSteadySeconds - 1e-9,
                     qPrintable(QString::number(got.duration)));
        }
        if (leastCycles > 0) {
            // Within the held part: the release and a room's tail after it
            // are no vibrato.
            QVERIFY2(got.start + got.duration <= spec.lead + spec.attack + spec.sustain + 0.06,
                     qPrintable(QString::number(got.start + got.duration)));
            const double cycles = got.duration * spec.vibratoHz;
            QVERIFY2(cycles >= leastCycles - 0.05, qPrintable(QString::number(cycles)));
            QVERIFY2(std::abs(cycles - std::round(cycles)) < 0.1,
                     qPrintable(QString::number(cycles)));
            QVERIFY(got.duration <= analyse::kLongestWindowSeconds + 1e-9);
            QVERIFY2(std::abs(centsBetween(got.f0, spec.f0)) < 1.0,
                     qPrintable(QString::number(centsBetween(got.f0, spec.f0))));
        }
    }

    // Harmonics: each level the power of its partial over the stretch,
    // against the truth: each harmonic rendered alone, through the same
    // room, its mean square over the stretch the analysis chose.
    void harmonics_data() {
        QTest::addColumn<synth::ToneSpec>("spec");
        QTest::addColumn<double>("rt60"); // 0: dry
        QTest::addColumn<double>("tolerance");

        QTest::newRow("a4, vibrato 18 cents, room")
            << withVibrato(held(440.0, 12, 2.0), 18.0, 5.5) << 0.8 << 1.5;
        QTest::newRow("d4, vibrato 30 cents, room")
            << withVibrato(held(equalTempered(-7), 16, 1.5), 30.0, 5.0) << 1.2 << 1.5;
        QTest::newRow("c6, vibrato 20 cents, room")
            << withVibrato(held(equalTempered(15), 8, 3.0), 20.0, 6.0) << 0.6 << 1.5;
        QTest::newRow("c4, vibrato 3 cents, 30 harmonics")
            << withVibrato(held(equalTempered(-9), 30, 1.2), 3.0, 5.5) << 0.0 << 0.5;
        QTest::newRow("a4, held, dry") << held(440.0, 12, 2.0) << 0.0 << 0.1;
    }

    void harmonics() {
        QFETCH(synth::ToneSpec, spec);
        QFETCH(double, rt60);
        QFETCH(double, tolerance);
        const std::vector<double> room =
            rt60 > 0.0 ? synth::roomResponse(kRate, rt60, 1.0, 23) : std::vector<double>{1.0};
        const std::vector<float> samples = synth::throughRoom(synth::render(spec, kRate, 3), room);
        const auto result = analyse::analyseTone(samples, kRate);
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        const auto &got = std::get<analyse::ToneAnalysis>(result);
        QVERIFY(got.harmonics.size() >= spec.levelsDb.size());

        const auto from = std::size_t(std::lround(got.start * kRate));
        const auto count = std::size_t(std::lround(got.duration * kRate));
        std::vector<double> truth;
        for (std::size_t n = 0; n < spec.levelsDb.size(); ++n) {
            synth::ToneSpec alone = spec;
            for (std::size_t m = 0; m < alone.levelsDb.size(); ++m)
                if (m != n)
                    alone.levelsDb[m] = -400.0;
            alone.noiseDb = -400.0;
            const std::vector<float> part = synth::throughRoom(synth::render(alone, kRate), room);
            double power = 0.0;
            for (std::size_t i = from; i < from + count; ++i)
                power += double(part[i]) * part[i];
            truth.push_back(10.0 * std::log10(power / double(count)));
        }
        const double strongest = *std::max_element(truth.begin(), truth.end());
        for (std::size_t n = 0; n < truth.size(); ++n) {
            if (truth[n] - strongest < -40.0)
                continue;
            QVERIFY2(std::abs(got.harmonics[n].levelDb - (truth[n] - strongest)) < tolerance,
                     qPrintable(QStringLiteral("harmonic %1: %2 dB, its power %3 dB")
                                    .arg(n + 1)
                                    .arg(got.harmonics[n].levelDb, 0, 'f', 2)
                                    .arg(truth[n] - strongest, 0, 'f', 2)));
        }
    }

    // The one-tone decision: several series refused whatever their common
    // divisor; one tone accepted under its name however weak its
    // fundamental or its even harmonics.
    void oneTone_data() {
        QTest::addColumn<QList<synth::ToneSpec>>("tones");
        QTest::addColumn<QString>("name"); // empty: refused as several tones

        const double c3 = equalTempered(-21), c4 = equalTempered(-9), e4 = equalTempered(-5),
                     f4 = equalTempered(-4), g4 = equalTempered(-2), c5 = equalTempered(3),
                     cs4 = equalTempered(-8);
        const auto voice = [](double f) { return held(f, 10, 3.0); };
        QTest::newRow("fifth c4 g4") << QList{voice(c4), voice(g4)} << QString();
        QTest::newRow("fourth c4 f4") << QList{voice(c4), voice(f4)} << QString();
        QTest::newRow("fifth and octave c4 g4 c5")
            << QList{voice(c4), voice(g4), voice(c5)} << QString();
        QTest::newRow("triad c4 e4 g4") << QList{voice(c4), voice(e4), voice(g4)} << QString();
        QTest::newRow("triad with sub-octave c3 c4 e4 g4")
            << QList{voice(c3), voice(c4), voice(e4), voice(g4)} << QString();
        const double eb4 = equalTempered(-6);
        QTest::newRow("minor triad c4 eb4 g4")
            << QList{voice(c4), voice(eb4), voice(g4)} << QString();
        // Its third's partials lie between the harmonics of c4, too weak to
        // spoil the share that c4 explains.
        synth::ToneSpec softThird = voice(eb4);
        softThird.peak *= std::pow(10.0, -15.0 / 20.0);
        QTest::newRow("minor third c4 eb4, the upper 15 dB softer")
            << QList{voice(c4), softThird} << QString();
        // The strongest partials of a piano's g4 bb4 d5 rendered in a hall,
        // read off its spectrum: they fit a low divisor's harmonics only 44
        // to 68 cents off.
        QList<synth::ToneSpec> minorInHall;
        for (const auto &[f, db] : {std::pair{392.0, 0.0},
                                    {466.2, -3.0},
                                    {587.3, -10.0},
                                    {784.0, -20.0},
                                    {932.3, -22.0},
                                    {1174.7, -18.0},
                                    {1568.0, -25.0},
                                    {2376.0, -17.0},
                                    {2826.0, -17.0}}) {
            synth::ToneSpec partial = held(f, 1, 0.0);
            partial.levelsDb = {db};
            partial.decayDbPerSecond = 8.0;
            minorInHall.append(partial);
        }
        QTest::newRow("piano g4 bb4 d5 in a hall, its partials loosely over a divisor")
            << minorInHall << QString();
        // A room can shift one partial's peak that far (a clarinet's d3: its
        // first, 48 cents): one tone still.
        QList<synth::ToneSpec> oneOff;
        for (int n = 1; n <= 10; ++n) {
            synth::ToneSpec partial =
                held(n * equalTempered(-12) * (n == 3 ? cents(1.0, 45.0) : 1.0), 1, 0.0);
            partial.levelsDb = {-2.0 * (n - 1)};
            oneOff.append(partial);
        }
        QTest::newRow("a3, its third partial 45 cents off") << oneOff << "a3";
        synth::ToneSpec softer = voice(cs4);
        softer.peak *= std::pow(10.0, -3.0 / 20.0);
        // Stiff strings: each tone's partials stretched, so the pair reads as
        // one stretched tone over their common divisor.
        const auto struck = [&](double f) {
            synth::ToneSpec t = voice(f);
            t.stretching = 4e-4;
            t.decayDbPerSecond = 8.0;
            return t;
        };
        QTest::newRow("piano fifth c4 g4, stretched partials")
            << QList{struck(c4), struck(g4)} << QString();
        QTest::newRow("c4 c#4, the upper 3 dB softer") << QList{voice(c4), softer} << QString();
        synth::ToneSpec shortLow = voice(c4), shortHigh = voice(cs4);
        shortLow.sustain = shortHigh.sustain = 0.3;
        QTest::newRow("c4 c#4 held 0.3 s") << QList{shortLow, shortHigh} << QString();
        synth::ToneSpec wobbling = withVibrato(voice(cs4), 10.0, 6.1);
        wobbling.peak *= std::pow(10.0, -2.0 / 20.0);
        QTest::newRow("c4 c#4 with vibrato, 2 dB apart")
            << QList{withVibrato(voice(c4), 10.0, 5.5), wobbling} << QString();

        synth::ToneSpec sine = held(220.0, 1, 0.0);
        sine.peak = held(440.0, 10, 3.0).peak * std::pow(10.0, -25.0 / 20.0);
        QTest::newRow("a4 with a 220 Hz sine 25 dB down")
            << QList{held(440.0, 10, 3.0), sine} << "a4";
        const auto weakFirst = [](double f, int count, double firstDb) {
            synth::ToneSpec t = held(f, count, 1.0);
            t.levelsDb[0] -= firstDb;
            return t;
        };
        QTest::newRow("horn f2, first partial 60 dB down")
            << QList{weakFirst(equalTempered(-28), 20, 60.0)} << "f2";
        QTest::newRow("tuba f1, first partial 25 dB down")
            << QList{weakFirst(equalTempered(-40), 30, 25.0)} << "f1";
        QTest::newRow("bassoon a#1, first partial 30 dB down")
            << QList{weakFirst(equalTempered(-35), 30, 30.0)} << "a#1";
        QTest::newRow("double bass e1, first partial 20 dB down")
            << QList{weakFirst(equalTempered(-41), 40, 20.0)} << "e1";
        synth::ToneSpec clarinet = held(equalTempered(-14), 16, 1.5);
        for (std::size_t n = 1; n < clarinet.levelsDb.size(); n += 2)
            clarinet.levelsDb[n] -= 30.0;
        QTest::newRow("clarinet g3, even harmonics 30 dB down") << QList{clarinet} << "g3";
        // A bow's level swinging 2 dB 9.4 times a second puts sidebands 5 %
        // either side of each partial, 19 dB down: one tone still.
        synth::ToneSpec bowed = held(equalTempered(-14), 12, 2.0);
        bowed.tremoloDb = 2.0;
        bowed.vibratoHz = 9.4;
        QTest::newRow("cello g3, its level swinging 9.4 times a second") << QList{bowed} << "g3";
        // Levels read off recorded notes whose third and fifth lie 20 to 26 dB
        // under the second: weak partials of one tone, not a gap between two.
        const auto measured = [](double f, std::initializer_list<double> levels) {
            synth::ToneSpec t = held(f, int(levels.size()), 0.0);
            t.levelsDb.assign(levels);
            return t;
        };
        QTest::newRow("double bass g#1, weak first, third and fifth")
            << QList{measured(equalTempered(-37),
                              {-23.8, 0.0, -22.1, -6.4, -26.0, -24.4, -16.2, -21.1, -24.4, -32.6,
                               -24.9, -45.0, -36.3, -38.5})}
            << "g#1";
        QTest::newRow("bassoon a#3, weak first and third")
            << QList{measured(equalTempered(-11),
                              {-23.6, 0.0, -20.9, -15.8, -27.5, -31.0, -40.2, -35.2, -37.9, -50.7})}
            << "a#3";
        // Levels read off a piano triad rendered in a roomy hall: the room
        // fills the divisor's first partial to 19 dB under its neighbours.
        QTest::newRow("piano triad c4 e4 g4 in a room, as c2")
            << QList{measured(equalTempered(-33), {-21.0, -17.3, -27.7, -2.2, -3.1, 0.0, -32.1,
                                                   -2.5, -34.5, -12.7, -41.8, -19.6})}
            << QString();
        // Plucked: each partial decaying from a 3-ms attack; an inharmonic
        // attack at 1.41 and 3.3 f0 dying within 30 ms; and beside it what
        // `extra` adds, decaying as the string does.
        const auto pluck = [](double f, double dbPerSecond, std::initializer_list<double> levels,
                              const QList<std::pair<double, double>> &extra) {
            QList<synth::ToneSpec> parts;
            const auto partial = [&](double at, double db, double decay) {
                synth::ToneSpec t = held(at, 1, 0.0);
                t.levelsDb = {db};
                t.peak = 0.2;
                t.attack = 0.003;
                t.sustain = 2.0;
                t.decayDbPerSecond = decay;
                parts.append(t);
            };
            int n = 1;
            for (const double db : levels)
                partial(n++ * f, db, dbPerSecond);
            for (const double ratio : {1.41, 3.3})
                partial(ratio * f, -3.0, 2000.0);
            for (const auto &[ratio, db] : extra)
                partial(ratio * f, db, dbPerSecond);
            return parts;
        };
        const double c6 = equalTempered(15);
        const std::initializer_list<double> pizzicato{0.0,   -14.0, -17.0, -20.0,
                                                      -26.0, -30.0, -34.0, -40.0};
        const std::initializer_list<double> harp{0.0, -18.0, -1.0, -32.0, -20.0, -34.0};
        // Under the fundamental, alone: the body's resonance, which lasts
        // as the string does.
        QTest::newRow("pizzicato-like g4, a resonance at 0.83 f0 18 dB down")
            << pluck(g4, 25.0, pizzicato, {{0.83, -18.0}}) << "g4";
        QTest::newRow("harp-like c6, a partial at 0.57 f0 15 dB down that does not fade")
            << pluck(c6, 12.0, harp, {{0.57, -15.0}}) << "c6";
        // The same peak with its own octave is a lower tone.
        QTest::newRow("pizzicato-like g4 and a tone at 0.83 f0 with its octave, 15 dB down")
            << pluck(g4, 25.0, pizzicato, {{0.83, -15.0}, {1.66, -21.0}}) << QString();
        // A sampled pizzicato's two layers a few cents apart, beating, each
        // taking 0.15 s to reach its top: one tone.
        QList<synth::ToneSpec> unison;
        for (const double detune : {0.0, 4.0}) {
            synth::ToneSpec layer = ::struck(cents(equalTempered(10), detune), 8, 150.0, 0.0);
            layer.peak *= 0.7;
            layer.attack = 0.15;
            unison.append(layer);
        }
        QTest::newRow("detuned unison g5, layers 4 cents apart, a 0.15-s pluck") << unison << "g5";
    }

    void oneTone() {
        QFETCH(QList<synth::ToneSpec>, tones);
        QFETCH(QString, name);
        const auto result =
            analyse::analyseTone(together(std::vector(tones.begin(), tones.end())), kRate);
        if (name.isEmpty()) {
            QVERIFY2(std::holds_alternative<analyse::ToneError>(result) &&
                         std::get<analyse::ToneError>(result) == analyse::ToneError::SeveralTones,
                     std::holds_alternative<analyse::ToneAnalysis>(result)
                         ? qPrintable(QStringLiteral("a tone of %1 Hz")
                                          .arg(std::get<analyse::ToneAnalysis>(result).f0))
                         : describe(result));
            return;
        }
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        const double f0 = std::get<analyse::ToneAnalysis>(result).f0;
        const int midi = int(std::lround(69.0 + 12.0 * std::log2(f0 / 440.0)));
        static const char *const names[] = {"c",  "c#", "d",  "d#", "e",  "f",
                                            "f#", "g",  "g#", "a",  "a#", "h"};
        QCOMPARE(QString::fromLatin1(names[midi % 12]) + QString::number(midi / 12 - 1), name);
    }
};

QTEST_GUILESS_MAIN(TestStages)
#include "tst_stages.moc"
