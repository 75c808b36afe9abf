// SPDX-License-Identifier: GPL-3.0-or-later
// klano-analyse on what real recordings hold: vibrato, the orchestra's whole
// range, stretched partials, several channels, an offset, clipping, several
// notes in one file, many files at once, other formats; and the refusal of
// whatever is not one tone (a chord, a tone out of range, noise, a click).
// Every tone is synthesised here, so the truth is known.

#include "../support/TestDatabase.h"
#include "RunAnalyse.h"
#include "ToneSynth.h"
#include "ViewerRead.h"
#include "analyse/Analyse.h"
#include "analyse/core/ToneAnalysis.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <numbers>
#include <sstream>

Q_DECLARE_METATYPE(synth::ToneSpec)

namespace {

constexpr double kPi = std::numbers::pi;

double wrap(double phase) {
    double p = std::remainder(phase, 2.0 * kPi);
    return p <= -kPi ? p + 2.0 * kPi : p;
}

double equalTempered(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A held tone with `count` harmonics falling by `slopeDb` each, every third
// one a little stronger, phases spread over the circle.
synth::ToneSpec held(double f0, int count, double slopeDb) {
    synth::ToneSpec t;
    t.f0 = f0;
    for (int n = 0; n < count; ++n) {
        t.levelsDb.push_back(-slopeDb * n + (n % 3 == 2 ? 3.0 : 0.0));
        t.phases.push_back(wrap(0.7 * n * n + 0.4));
    }
    // The sum of the harmonics stays below full scale.
    t.peak = 0.5 / std::sqrt(double(count));
    return t;
}

synth::ToneSpec withVibrato(synth::ToneSpec t, double cents, double hz) {
    t.vibratoCents = cents;
    t.vibratoHz = hz;
    return t;
}

synth::ToneSpec fading(synth::ToneSpec t, double dbPerSecond) {
    t.decayDbPerSecond = dbPerSecond;
    return t;
}

synth::ToneSpec stretched(synth::ToneSpec t, double b) {
    t.stretching = b;
    return t;
}

// The samples of several tones, one after another.
std::vector<float> joined(const std::vector<synth::ToneSpec> &tones, double rate) {
    std::vector<float> all;
    std::uint64_t seed = 11;
    for (const synth::ToneSpec &t : tones) {
        const std::vector<float> part = synth::render(t, rate, seed++);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Samples added one to another (a chord).
std::vector<float> mixed(const std::vector<synth::ToneSpec> &tones, double rate) {
    std::vector<float> all;
    std::uint64_t seed = 5;
    for (const synth::ToneSpec &t : tones) {
        const std::vector<float> part = synth::render(t, rate, seed++);
        all.resize(std::max(all.size(), part.size()), 0.0f);
        for (std::size_t i = 0; i < part.size(); ++i)
            all[i] += part[i];
    }
    return all;
}

// Every file of a folder with its bytes, for comparing two folders.
QMap<QString, QByteArray> folderBytes(const QString &folder) {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files[name] = fileBytes(folder + '/' + name);
    return files;
}

} // namespace

class TestRecordings : public QObject, private AnalyseFolders {
    Q_OBJECT

    void writeMono(const QString &name, const std::vector<float> &samples, int rate = 44100,
                   int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
        QVERIFY2(synth::writeChannels(input(name), {samples}, rate, format), qPrintable(name));
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir().mkpath(tmp.path() + "/in"));
    }

    // The measurement on the samples: f0 (relative to the vibrato's
    // centre), the level of every harmonic within 40 dB of the strongest,
    // and every such harmonic's phase relative to the fundamental.
    void measuresTonesAsPlayed_data() {
        QTest::addColumn<synth::ToneSpec>("spec");
        QTest::addColumn<double>("f0Tolerance"); // relative
        QTest::addColumn<double>("levelTolerance");
        QTest::addColumn<double>("phaseTolerance");

        const double c2 = equalTempered(-33), c4 = equalTempered(-9), c6 = equalTempered(15);
        // Vibrato as strings, winds and voices play it: the level of each
        // harmonic is its mean over the stretch, f0 the vibrato's centre.
        for (const double cents : {20.0, 50.0}) {
            QTest::addRow("c2, vibrato +-%g cents", cents)
                << withVibrato(held(c2, 16, 2.0), cents, 5.5) << 1e-3 << 1.5 << 0.1;
            QTest::addRow("c4, vibrato +-%g cents", cents)
                << withVibrato(held(c4, 12, 2.5), cents, 5.5) << 1e-3 << 1.5 << 0.1;
            QTest::addRow("c6, vibrato +-%g cents", cents)
                << withVibrato(held(c6, 8, 4.0), cents, 5.5) << 1e-3 << 1.5 << 0.1;
        }
        QTest::newRow("c4, vibrato +-50 cents, 8 Hz")
            << withVibrato(held(c4, 12, 2.5), 50.0, 8.0) << 1e-3 << 1.5 << 0.1;
        QTest::newRow("c2, vibrato +-50 cents, 4 Hz")
            << withVibrato(held(c2, 16, 2.0), 50.0, 4.0) << 1e-3 << 1.5 << 0.1;
        QTest::newRow("c4, vibrato +-5 cents, 30 harmonics")
            << withVibrato(held(c4, 30, 1.2), 5.0, 5.5) << 1e-3 << 1.5 << 0.1;
        // The bottom of the orchestra, as exact as the middle, while the
        // tone loses 3 dB a second as a bowed or blown one may.
        QTest::newRow("a0") << fading(held(27.5, 40, 0.8), 3.0) << 1e-5 << 0.02 << 0.005;
        QTest::newRow("c1") << fading(held(equalTempered(-45), 40, 0.8), 3.0) << 1e-5 << 0.02
                            << 0.005;
        QTest::newRow("e1") << fading(held(equalTempered(-41), 8, 6.0), 3.0) << 1e-5 << 0.02
                            << 0.005;
        QTest::newRow("c8") << held(4186.0, 2, 6.0) << 1e-5 << 0.02 << 0.005;
        // Stretched partials, as a piano has them: f0 is the first partial.
        QTest::newRow("c4, partials stretched, B = 0.001")
            << stretched(held(c4, 20, 1.5), 0.001) << 1e-5 << 0.05 << 0.01;
        QTest::newRow("c4, partials stretched, B = 0.0002")
            << stretched(held(c4, 30, 1.0), 0.0002) << 1e-5 << 0.05 << 0.01;
        QTest::newRow("a0, partials stretched, B = 0.0005")
            << stretched(held(27.5, 60, 0.6), 0.0005) << 1e-5 << 0.05 << 0.01;
    }

    void measuresTonesAsPlayed() {
        QFETCH(synth::ToneSpec, spec);
        QFETCH(double, f0Tolerance);
        QFETCH(double, levelTolerance);
        QFETCH(double, phaseTolerance);
        const int rate = 44100;
        const auto result = analyse::analyseTone(synth::render(spec, rate, 3), rate);
        QVERIFY(std::holds_alternative<analyse::ToneAnalysis>(result));
        const auto &got = std::get<analyse::ToneAnalysis>(result);
        QVERIFY2(std::abs(got.f0 / spec.f0 - 1.0) < f0Tolerance,
                 qPrintable(QString::number(got.f0, 'f', 4)));
        const double held = spec.lead + spec.attack;
        QVERIFY(got.start >= held - 0.01);
        QVERIFY(got.start + got.duration <= held + spec.sustain + 0.01);

        QVERIFY(got.harmonics.size() >= spec.levelsDb.size());
        const double strongest = *std::max_element(spec.levelsDb.begin(), spec.levelsDb.end());
        for (std::size_t n = 0; n < spec.levelsDb.size(); ++n) {
            const double expected = spec.levelsDb[n] - strongest;
            if (expected < -40.0)
                continue;
            QVERIFY2(std::abs(got.harmonics[n].levelDb - expected) < levelTolerance,
                     qPrintable(QStringLiteral("harmonic %1: %2 dB, not %3")
                                    .arg(n + 1)
                                    .arg(got.harmonics[n].levelDb)
                                    .arg(expected)));
            // The phase of a cosine at the start of the stretch. Under
            // vibrato that start's phase is not known, but relative to the
            // fundamental's the phases of the harmonics are.
            double phase = got.harmonics[n].phase, truth = 0.0;
            if (spec.vibratoCents == 0.0) {
                truth = wrap(2.0 * kPi * synth::partialRatio(spec, n + 1) * spec.f0 * got.start +
                             spec.phases[n]);
            } else {
                phase = wrap(phase - double(n + 1) * got.harmonics[0].phase);
                truth = wrap(spec.phases[n] - double(n + 1) * spec.phases[0]);
            }
            QVERIFY2(std::abs(wrap(phase - truth)) < phaseTolerance,
                     qPrintable(QStringLiteral("harmonic %1: phase %2, not %3")
                                    .arg(n + 1)
                                    .arg(phase)
                                    .arg(truth)));
        }
    }

    // One note as sampled instruments play it: copies of the tone a few
    // cents apart, each with its own vibrato, in one channel or one in
    // each; a tone whose odd harmonics are weak (not its octave). Each is
    // one tone, named after the note played, its fundamental between the
    // copies' own.
    void hearsLayersAsOneTone_data() {
        QTest::addColumn<QList<synth::ToneSpec>>("left");
        QTest::addColumn<QList<synth::ToneSpec>>("right"); // empty: a mono file
        QTest::addColumn<QString>("tone");

        const double fs5 = equalTempered(9), a5 = equalTempered(12), c4 = equalTempered(-9);
        const auto cents = [](double f, double c) { return f * std::pow(2.0, c / 1200.0); };
        const auto layer = [&](double f0, double vibratoCents, double vibratoHz) {
            synth::ToneSpec t = withVibrato(held(f0, 12, 3.0), vibratoCents, vibratoHz);
            t.peak *= 0.5;
            return t;
        };
        QTest::newRow("f#5, two copies 20 cents apart, in one channel")
            << QList{layer(cents(fs5, -10), 12, 5.5), layer(cents(fs5, 10), 15, 6.3)}
            << QList<synth::ToneSpec>{} << "f#5";
        QTest::newRow("f#5, two copies 12 cents apart, vibrato +-25 cents")
            << QList{layer(cents(fs5, -6), 25, 5.5), layer(cents(fs5, 6), 25, 4.9)}
            << QList<synth::ToneSpec>{} << "f#5";
        QTest::newRow("a5, a copy in each channel, 30 cents apart")
            << QList{layer(cents(a5, -15), 12, 5.5)} << QList{layer(cents(a5, 15), 15, 6.1)}
            << "a5";
        QTest::newRow("a5, two copies in each channel")
            << QList{layer(cents(a5, -8), 12, 5.5), layer(cents(a5, 7), 10, 4.7)}
            << QList{layer(cents(a5, 12), 15, 6.1), layer(cents(a5, -3), 20, 5.2)} << "a5";

        // Odd harmonics 15 to 25 dB below the even ones: the first estimate
        // of the pitch hears the octave above.
        const auto oddWeak = [](double f0, int count, double oddDb) {
            synth::ToneSpec t = held(f0, count, 2.0);
            for (std::size_t n = 0; n < t.levelsDb.size(); n += 2)
                t.levelsDb[n] -= oddDb;
            return t;
        };
        QTest::newRow("c4, odd harmonics 15 dB weaker, in layers")
            << QList{withVibrato(oddWeak(cents(c4, -5), 16, 15.0), 8, 5.0)}
            << QList{withVibrato(oddWeak(cents(c4, 5), 16, 15.0), 8, 5.7)} << "c4";
        QTest::newRow("d4, odd harmonics 20 dB weaker")
            << QList{oddWeak(equalTempered(-7), 16, 20.0)} << QList<synth::ToneSpec>{} << "d4";
        QTest::newRow("f#1, odd harmonics 25 dB weaker")
            << QList{fading(oddWeak(equalTempered(-39), 40, 25.0), 2.0)} << QList<synth::ToneSpec>{}
            << "f#1";
    }

    void hearsLayersAsOneTone() {
        QFETCH(QList<synth::ToneSpec>, left);
        QFETCH(QList<synth::ToneSpec>, right);
        QFETCH(QString, tone);
        const int rate = 44100;
        std::vector<std::vector<float>> channels{
            mixed(std::vector<synth::ToneSpec>(left.begin(), left.end()), rate)};
        if (!right.isEmpty())
            channels.push_back(
                mixed(std::vector<synth::ToneSpec>(right.begin(), right.end()), rate));
        const std::size_t length = std::max(channels.front().size(), channels.back().size());
        for (auto &channel : channels)
            channel.resize(length, 0.0f);
        const QString name = QStringLiteral("lagen%1.wav").arg(runs);
        QVERIFY(synth::writeChannels(input(name), channels, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Geige", "-o", top, input(name)});
        QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
        const viewer::Folder read = viewer::read(top + "/Geige");
        QCOMPARE(viewer::tones(read), QStringList{tone});
        double lowest = std::numeric_limits<double>::max(), highest = 0.0;
        for (const auto &layers : {left, right})
            for (const synth::ToneSpec &t : layers) {
                lowest = std::min(lowest, t.f0);
                highest = std::max(highest, t.f0);
            }
        const double slack = std::pow(2.0, 3.0 / 1200.0); // 3 cents
        const double measured = read.rows.front().measured;
        QVERIFY2(measured > lowest / slack && measured < highest * slack,
                 qPrintable(QStringLiteral("%1 Hz, not within %2 to %3 Hz")
                                .arg(measured)
                                .arg(lowest)
                                .arg(highest)));
    }

    // What is not one tone is named with its reason, nothing is written for
    // it, the status is 1, and the good file beside it is written.
    void refusesWhatIsNotOneTone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        QTest::newRow("chord c4 e4 g4") << "akkord.wav"
                                        << "enthält mehrere gleichzeitige Töne.";
        QTest::newRow("c4 and f#4") << "tritonus.wav"
                                    << "enthält mehrere gleichzeitige Töne.";
        // Copies of a tone a few cents apart are one tone (above); two tones
        // a semitone apart are two.
        QTest::newRow("c4 and c#4") << "halbton.wav"
                                    << "enthält mehrere gleichzeitige Töne.";
        QTest::newRow("sine of 6 kHz")
            << "6khz.wav"
            << "der Grundton (6000,0 Hz) liegt außerhalb von 27,5 Hz – 4,2 kHz (a0 bis c8).";
        QTest::newRow("tone of 15 Hz")
            << "15hz.wav"
            << "der Grundton (15,0 Hz) liegt außerhalb von 27,5 Hz – 4,2 kHz (a0 bis c8).";
        QTest::newRow("noise") << "rauschen.wav"
                               << "keine Tonhöhe gefunden (Rauschen";
        // Pink noise has most of its power in its lowest bins, which once
        // passed for a chord's few strong peaks.
        QTest::newRow("pink noise") << "rosa.wav"
                                    << "keine Tonhöhe gefunden (Rauschen";
        QTest::newRow("click") << "knacks.wav"
                               << "enthält nur ein kurzes Geräusch (ein Knacken?)";
        QTest::newRow("samples that are no numbers")
            << "nan.wav"
            << "enthält 3 ungültige Samples (NaN oder unendlich)";
    }

    void refusesWhatIsNotOneTone() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const double c4 = equalTempered(-9);
        if (!QFileInfo::exists(input("gut.wav"))) {
            writeMono("gut.wav", synth::render(held(equalTempered(0), 8, 3.0), 44100));
            writeMono("akkord.wav", mixed({held(c4, 8, 3.0), held(equalTempered(-5), 8, 3.0),
                                           held(equalTempered(-2), 8, 3.0)},
                                          44100));
            writeMono("tritonus.wav",
                      mixed({held(c4, 8, 3.0), held(equalTempered(-3), 8, 3.0)}, 44100));
            writeMono("halbton.wav", mixed({withVibrato(held(c4, 8, 3.0), 10, 5.5),
                                            withVibrato(held(equalTempered(-8), 8, 3.0), 10, 6.1)},
                                           44100));
            writeMono("6khz.wav", synth::render(held(6000.0, 1, 0.0), 44100));
            synth::ToneSpec low = held(15.0, 30, 1.0);
            low.attack = 0.3;
            writeMono("15hz.wav", synth::render(low, 44100));
            synth::ToneSpec hiss = held(440.0, 0, 0.0);
            hiss.noiseDb = -20.0;
            writeMono("rauschen.wav", synth::render(hiss, 44100));
            writeMono("rosa.wav", synth::pinkNoise(3.0, 0.1, 44100, 6));
            std::vector<float> click(44100, 0.0f);
            for (std::size_t i = 0; i < 40; ++i)
                click[22050 + i] = 0.8f * std::exp(-float(i) / 8.0f);
            writeMono("knacks.wav", click);
            std::vector<float> broken = synth::render(held(c4, 8, 3.0), 44100);
            broken[30000] = std::numeric_limits<float>::quiet_NaN();
            broken[30001] = std::numeric_limits<float>::infinity();
            broken[50000] = std::numeric_limits<float>::quiet_NaN();
            writeMono("nan.wav", broken);
        }
        const QString top = freshTop();
        const Run run =
            runCommand({"-i", "Horn", "-o", top, "-j", "1", input(name), input("gut.wav")});
        QCOMPARE(run.status, analyse::kExitSomeFailed);
        QVERIFY2(run.err.contains(QStringLiteral("„%1“: ").arg(input(name)) + message),
                 qPrintable(run.err));
        const viewer::Folder read = viewer::read(top + "/Horn");
        QCOMPARE(viewer::tones(read), QStringList{"a4"});
        QCOMPARE(QDir(top + "/Horn").entryList(QDir::Files).size(), 2);
    }

    // Channels that would cancel or comb-filter each other when averaged
    // are combined by power: levels and f0 as in one channel.
    void combinesChannelsByPower_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("levelDb"); // the recording's expected "Pegel" shift
        QTest::newRow("opposite polarity") << "opposite" << 0.0;
        QTest::newRow("one channel 1 ms late") << "late" << 0.0;
        QTest::newRow("one channel 6 dB quieter")
            << "quieter" << 10.0 * std::log10((1.0 + 0.25) / 2.0);
    }

    void combinesChannelsByPower() {
        QFETCH(QString, how);
        QFETCH(double, levelDb);
        const synth::ToneSpec spec = held(equalTempered(-9), 24, 1.5);
        const int rate = 48000;
        const std::vector<float> left = synth::render(spec, rate, 9);
        std::vector<float> right(left.size());
        const std::size_t delay = how == "late" ? std::size_t(rate / 1000) : 0;
        for (std::size_t i = delay; i < left.size(); ++i)
            right[i] = left[i - delay] * (how == "opposite"  ? -1.0f
                                          : how == "quieter" ? 0.5f
                                                             : 1.0f);
        const QString name = "stereo-" + how + ".flac";
        QVERIFY(synth::writeChannels(input(name), {left, right}, rate,
                                     SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Oboe", "-o", top, input(name)});
        QCOMPARE(run.status, analyse::kExitOk);
        const viewer::Folder read = viewer::read(top + "/Oboe");
        QCOMPARE(viewer::tones(read), QStringList{"c4"});
        const viewer::Row &row = read.rows.front();
        QVERIFY(std::abs(row.measured - spec.f0) < 0.01);
        double power = 0.0;
        for (std::size_t n = 0; n < spec.levelsDb.size(); ++n)
            power += synth::amplitude(spec, n) * synth::amplitude(spec, n) / 2.0;
        QVERIFY2(std::abs(row.cells[3].toDouble() - 10.0 * std::log10(power) - levelDb) < 0.06,
                 qPrintable(row.cells[3]));
        const double strongest = *std::max_element(spec.levelsDb.begin(), spec.levelsDb.end());
        QCOMPARE(row.harmonics, int(spec.levelsDb.size()));
        for (std::size_t n = 0; n < spec.levelsDb.size(); ++n)
            QVERIFY2(std::abs(row.table[n][0] - (spec.levelsDb[n] - strongest)) < 0.03,
                     qPrintable(QStringLiteral("harmonic %1: %2").arg(n + 1).arg(row.table[n][0])));
    }

    // An offset is no sound: "Pegel" is the level of the tone alone, and
    // the silence around the tone stays silence.
    void offsetLeftOut() {
        synth::ToneSpec spec = held(equalTempered(3), 6, 4.0);
        spec.peak = 0.05;
        spec.offset = 0.3;
        const auto result = analyse::analyseTone(synth::render(spec, 44100), 44100);
        QVERIFY(std::holds_alternative<analyse::ToneAnalysis>(result));
        const auto &got = std::get<analyse::ToneAnalysis>(result);
        double power = 0.0;
        for (std::size_t n = 0; n < spec.levelsDb.size(); ++n)
            power += synth::amplitude(spec, n) * synth::amplitude(spec, n) / 2.0;
        QVERIFY2(std::abs(got.rmsDbfs - 10.0 * std::log10(power)) < 0.05,
                 qPrintable(QString::number(got.rmsDbfs)));
        QCOMPARE(got.harmonics.size(), spec.levelsDb.size());
        QVERIFY(std::abs(got.harmonics[3].levelDb - (spec.levelsDb[3] - spec.levelsDb[0])) < 0.02);
    }

    // A clipped recording is still analysed, and named.
    void warnsOfClipping() {
        synth::ToneSpec spec = held(equalTempered(-12), 6, 3.0);
        spec.peak = 0.6; // the harmonics add up beyond full scale
        std::vector<float> samples = synth::render(spec, 44100);
        QVERIFY(*std::max_element(samples.begin(), samples.end()) > 1.0f);
        for (float &v : samples)
            v = std::clamp(v, -1.0f, 1.0f);
        writeMono("laut.wav", samples, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeMono("leise.wav", synth::render(held(equalTempered(-10), 6, 3.0), 44100), 44100,
                  SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const QString top = freshTop();
        const Run run =
            runCommand({"-i", "Horn", "-o", top, input("laut.wav"), input("leise.wav")});
        QCOMPARE(run.status, analyse::kExitOk);
        QVERIFY2(run.err.contains(
                     QStringLiteral("Warnung: „%1“ ist übersteuert (").arg(input("laut.wav"))),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(input("leise.wav") + "“ ist übersteuert"), qPrintable(run.err));
        QCOMPARE(viewer::tones(viewer::read(top + "/Horn")), (QStringList{"a3", "h3"}));
    }

    // A run of notes set off by silence gives one tone each, "Start" its
    // time in the file; dips shorter than the least gap do not split a tone.
    void severalNotesInOneFile() {
        std::vector<synth::ToneSpec> notes{held(equalTempered(-9), 8, 3.0),
                                           held(equalTempered(-5), 8, 3.0),
                                           held(equalTempered(-2), 8, 3.0)};
        for (synth::ToneSpec &n : notes) {
            n.sustain = 0.8;
            n.tail = 0.35;
        }
        // The second note stops for 0.1 s in its middle: still one tone.
        std::vector<float> samples = joined(notes, 44100);
        const double secondStart =
            notes[0].lead + notes[0].attack + notes[0].sustain + notes[0].release + notes[0].tail;
        const double noteLength = secondStart;
        const std::size_t gapFrom = std::size_t((secondStart + notes[1].lead + 0.45) * 44100);
        for (std::size_t i = gapFrom; i < gapFrom + 4410; ++i)
            samples[i] *= 1e-4f;
        writeMono("lauf.wav", samples);
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Flöte", "-o", top, input("lauf.wav")});
        QCOMPARE(run.status, analyse::kExitOk);
        QVERIFY2(run.err.contains("3 Töne: c4 e4 g4"), qPrintable(run.err));
        const viewer::Folder read = viewer::read(top + "/Flöte");
        QCOMPARE(viewer::tones(read), (QStringList{"c4", "e4", "g4"}));
        for (int k = 0; k < 3; ++k) {
            const double start = read.rows[std::size_t(k)].cells[6].toDouble();
            const double heldFrom = k * noteLength + notes[0].lead + notes[0].attack;
            QVERIFY2(start >= heldFrom - 0.01 && start < heldFrom + notes[0].sustain,
                     qPrintable(QStringLiteral("%1: %2").arg(k).arg(start)));
            QCOMPARE(read.rows[std::size_t(k)].filesContaining, 1);
        }
    }

    // Every note of a run is found and accounted for: a chromatic scale in
    // a hall (a noise impulse response falling 60 dB in 2 s) with short
    // pauses and legato, and dry with pauses too short to be silence; one
    // row per note, named as played, and the summary says so. A chord in
    // the middle is named at its time and counted as not written.
    void findsEveryNote_data() {
        QTest::addColumn<int>("notes");
        QTest::addColumn<double>("pause"); // s; 0: legato
        QTest::addColumn<double>("rt60");  // s; 0: dry
        QTest::addColumn<int>("chordAt");  // the note that is a chord; -1: none
        QTest::newRow("40 notes in a hall, 0.6-s pauses") << 40 << 0.6 << 2.0 << -1;
        QTest::newRow("40 notes in a hall, legato") << 40 << 0.0 << 2.0 << -1;
        QTest::newRow("40 notes dry, 0.15-s pauses") << 40 << 0.15 << 0.0 << -1;
        QTest::newRow("12 notes dry, legato, the 6th a chord") << 12 << 0.0 << 0.0 << 5;
    }

    void findsEveryNote() {
        QFETCH(int, notes);
        QFETCH(double, pause);
        QFETCH(double, rt60);
        QFETCH(int, chordAt);
        const int rate = 44100;
        std::vector<float> samples;
        QStringList played;
        static const char *const names[] = {"c",  "c#", "d",  "d#", "e",  "f",
                                            "f#", "g",  "g#", "a",  "a#", "h"};
        for (int k = 0; k < notes; ++k) {
            // A clarinet's kind of tone: its even harmonics weak.
            const int midi = 48 + k;
            synth::ToneSpec t = held(equalTempered(midi - 69), 12, 1.5);
            for (std::size_t n = 1; n < t.levelsDb.size(); n += 2)
                t.levelsDb[n] -= 12.0;
            t.lead = 0.0;
            t.attack = 0.05;
            t.release = pause > 0.0 ? 0.1 : 0.02;
            t.sustain = 1.5 - t.attack - t.release;
            t.tail = pause;
            std::vector<synth::ToneSpec> voices{t};
            if (k == chordAt) {
                synth::ToneSpec fifth = t;
                fifth.f0 *= std::pow(2.0, 7.0 / 12.0);
                voices.push_back(fifth);
            } else {
                played << QString::fromLatin1(names[midi % 12]) + QString::number(midi / 12 - 1);
            }
            const std::vector<float> note = mixed(voices, rate);
            samples.insert(samples.end(), note.begin(), note.end());
        }
        samples.resize(samples.size() + std::size_t(2 * rate), 0.0f);
        if (rt60 > 0.0)
            samples = synth::throughRoom(samples, synth::roomResponse(rate, rt60, 1.0, 17));
        const QString name = QStringLiteral("tonleiter%1.wav").arg(runs);
        writeMono(name, samples);
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Klarinette", "-o", top, input(name)});
        const int written = int(played.size());
        QVERIFY2(run.status == (chordAt < 0 ? analyse::kExitOk : analyse::kExitSomeFailed),
                 qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("%1 Töne gefunden, %2 geschrieben, %3 nicht "
                                                 "geschrieben.")
                                      .arg(notes)
                                      .arg(written)
                                      .arg(notes - written)),
                 qPrintable(run.out + run.err));
        if (chordAt >= 0) {
            // Named at its onset, within a few hops.
            const QRegularExpression refusal(
                QRegularExpression::escape("„" + input(name) + " (bei ") +
                "(\\d+),(\\d\\d) s\\)“: enthält mehrere gleichzeitige Töne\\.");
            const QRegularExpressionMatch match = refusal.match(run.err);
            QVERIFY2(match.hasMatch(), qPrintable(run.err));
            const double at = match.captured(1).toDouble() + match.captured(2).toDouble() / 100.0;
            QVERIFY2(std::abs(at - 1.5 * chordAt) < 0.06, qPrintable(run.err));
        }
        QCOMPARE(viewer::tones(viewer::read(top + "/Klarinette")), played);
    }

    // The offset tone of the stage table written as a 16-bit file and run
    // through the command: the offset comes off the note as the file is
    // read. And a tone whose offset ends in a step into digital zeros: the
    // end of the note, not a click.
    void offsetsThroughTheCommand_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("zeros"); // s of digital silence after it
        QTest::newRow("c5, peak 0.05, offset 0.3") << 0.3 << 0.0;
        QTest::newRow("c5, offset 0.003, then digital zeros") << 0.003 << 2.0;
        QTest::newRow("c5, offset 0.01, then digital zeros") << 0.01 << 2.0;
    }

    void offsetsThroughTheCommand() {
        QFETCH(double, offset);
        QFETCH(double, zeros);
        synth::ToneSpec spec = withVibrato(held(equalTempered(3), 6, 4.0), 15.0, 5.5);
        spec.peak = 0.05;
        spec.offset = offset;
        std::vector<float> samples = synth::render(spec, 44100);
        samples.resize(samples.size() + std::size_t(zeros * 44100), 0.0f);
        const QString name = QStringLiteral("versatz%1.wav").arg(runs);
        writeMono(name, samples, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Horn", "-o", top, input(name)});
        QCOMPARE(run.status, analyse::kExitOk);
        QVERIFY2(!run.err.contains("Knacken"), qPrintable(run.err));
        const viewer::Folder read = viewer::read(top + "/Horn");
        QCOMPARE(viewer::tones(read), QStringList{"c5"});
        double power = 0.0;
        for (std::size_t n = 0; n < spec.levelsDb.size(); ++n)
            power += synth::amplitude(spec, n) * synth::amplitude(spec, n) / 2.0;
        QVERIFY2(std::abs(read.rows.front().cells[3].toDouble() - 10.0 * std::log10(power)) < 0.1,
                 qPrintable(read.rows.front().cells[3]));
    }

    // Without --force an existing tone file is kept as it is, even when
    // there is no CONTENTS; with it, the tone files of an earlier run that
    // the new CONTENTS does not list are kept and named.
    void keepsEarlierToneFiles() {
        writeMono("a4.wav", synth::render(held(440.0, 6, 3.0), 44100));
        writeMono("c5.wav", synth::render(held(equalTempered(3), 6, 3.0), 44100));
        const QString top = freshTop();
        QVERIFY(QDir().mkpath(top + "/Horn"));
        QFile old(top + "/Horn/Horn a4.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("0.00      0.0000    \n");
        old.close();

        Run run = runCommand({"-i", "Horn", "-o", top, input("a4.wav"), input("c5.wav")});
        QCOMPARE(run.status, analyse::kExitSomeFailed);
        QVERIFY2(run.err.contains("/Horn/Horn a4.txt“ gibt es schon; sie wird nur mit --force "
                                  "überschrieben."),
                 qPrintable(run.err));
        QCOMPARE(fileBytes(top + "/Horn/Horn a4.txt"), QByteArray("0.00      0.0000    \n"));
        QCOMPARE(viewer::tones(viewer::read(top + "/Horn")), QStringList{"c5"});

        // A new run with --force that has no a4 keeps the old file.
        QFile::remove(top + "/Horn/CONTENTS");
        run = runCommand({"-i", "Horn", "-o", top, "--force", input("c5.wav")});
        QCOMPARE(run.status, analyse::kExitOk);
        QVERIFY2(run.err.contains("/Horn/Horn a4.txt“ bleibt erhalten, steht aber nicht in der "
                                  "neuen CONTENTS."),
                 qPrintable(run.err));
        QCOMPARE(fileBytes(top + "/Horn/Horn a4.txt"), QByteArray("0.00      0.0000    \n"));
    }

    // Several workers write the same folder, byte for byte, and report in
    // the same order as one.
    void parallelRunsWriteTheSame() {
        QStringList files;
        for (int k = 0; k < 6; ++k) {
            synth::ToneSpec t = withVibrato(held(equalTempered(-21 + 5 * k), 10, 2.0), 15.0, 5.0);
            t.sustain = 0.7;
            const QString name = QStringLiteral("lauf%1.wav").arg(k);
            writeMono(name, synth::render(t, 44100, std::uint64_t(k + 1)));
            files << input(name);
        }
        const QString one = freshTop(), two = freshTop();
        const Run single = runCommand(QStringList{"-i", "Violine", "-o", one, "-j", "1"} + files);
        const Run several = runCommand(QStringList{"-i", "Violine", "-o", two, "--jobs=3"} + files);
        QCOMPARE(single.status, analyse::kExitOk);
        QCOMPARE(several.status, analyse::kExitOk);
        const auto a = folderBytes(one + "/Violine"), b = folderBytes(two + "/Violine");
        QCOMPARE(a.size(), 7);
        QVERIFY(a == b);
        QCOMPARE(several.err, single.err);
        QVERIFY2(single.err.contains("6/6"), qPrintable(single.err));

        const Run wrong = runCommand(QStringList{"-i", "Violine", "-o", two, "-j", "0"} + files);
        QCOMPARE(wrong.status, analyse::kExitUsage);
        QVERIFY(wrong.err.contains("Die Option „-j“ braucht eine Zahl von 1 bis 256."));
    }

    // Compressed formats the installed libsndfile writes are read as well.
    void readsCompressedFormats_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::newRow("Ogg Vorbis") << "ton.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 44100;
        QTest::newRow("Opus") << "ton.opus" << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 48000;
        QTest::newRow("MP3") << "ton.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 44100;
    }

    void readsCompressedFormats() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(int, rate);
        const synth::ToneSpec spec = held(equalTempered(-2), 6, 4.0);
        writeMono(name, synth::render(spec, rate), rate, format);
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Horn", "-o", top, input(name)});
        QCOMPARE(run.status, analyse::kExitOk);
        const viewer::Folder read = viewer::read(top + "/Horn");
        QCOMPARE(viewer::tones(read), QStringList{"g4"});
        QVERIFY(std::abs(read.rows.front().measured - spec.f0) < 0.05);
        // Lossy coding keeps the strong harmonics' levels within a few tenths.
        for (std::size_t n = 0; n < 4; ++n)
            QVERIFY2(std::abs(read.rows.front().table[n][0] -
                              (spec.levelsDb[n] - spec.levelsDb[0])) < 0.5,
                     qPrintable(QStringLiteral("harmonic %1").arg(n + 1)));
    }
};

QTEST_GUILESS_MAIN(TestRecordings)
#include "tst_recordings.moc"
