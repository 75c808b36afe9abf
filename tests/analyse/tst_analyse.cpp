// SPDX-License-Identifier: GPL-3.0-or-later
// klano-analyse: the measurement of synthetic tones whose harmonics are
// known, the files it writes read back by the viewer's own readers, and every
// input it must refuse.

#include "../support/TestDatabase.h"
#include "RunAnalyse.h"
#include "ToneSynth.h"
#include "ViewerRead.h"
#include "analyse/Analyse.h"
#include "analyse/core/ToneAnalysis.h"
#include "analyse/core/ToneOutput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <numbers>
#include <sstream>

Q_DECLARE_METATYPE(synth::ToneSpec)

namespace {

constexpr double kPi = std::numbers::pi;

double wrap(double phase) {
    double p = std::remainder(phase, 2.0 * kPi);
    return p <= -kPi ? p + 2.0 * kPi : p;
}

// Phases do not depend on where the window starts once each is taken
// relative to the fundamental: phi_n - n * phi_1.
double relativePhase(const std::vector<double> &phases, std::size_t n) {
    return wrap(phases[n] - double(n + 1) * phases[0]);
}

double expectedLevel(const synth::ToneSpec &t, std::size_t n) {
    return t.levelsDb[n] - *std::max_element(t.levelsDb.begin(), t.levelsDb.end());
}

double expectedRmsDb(const synth::ToneSpec &t) {
    double power = 0.0;
    for (std::size_t n = 0; n < t.levelsDb.size(); ++n)
        power += synth::amplitude(t, n) * synth::amplitude(t, n) / 2.0;
    return 10.0 * std::log10(power);
}

double expectedCentroid(const synth::ToneSpec &t) {
    double weighted = 0.0, sum = 0.0;
    for (std::size_t n = 0; n < t.levelsDb.size(); ++n) {
        weighted += double(n + 1) * t.f0 * synth::amplitude(t, n);
        sum += synth::amplitude(t, n);
    }
    return weighted / sum;
}

synth::ToneSpec tone(double f0, std::vector<double> levels, std::vector<double> phases) {
    synth::ToneSpec t;
    t.f0 = f0;
    t.levelsDb = std::move(levels);
    t.phases = std::move(phases);
    return t;
}

// a4 with ten harmonics, the second the strongest.
synth::ToneSpec a4() {
    return tone(440.0, {-2.5, 0.0, -6.0, -3.5, -20.0, -15.0, -30.0, -25.0, -40.0, -35.0},
                {0.3, -1.2, 2.9, -3.0, 1.0, 0.0, -0.7, 2.2, -2.4, 1.6});
}

// A low, slightly flat g2 with 24 harmonics falling by 1.5 dB each.
synth::ToneSpec g2() {
    std::vector<double> levels, phases;
    for (int n = 0; n < 24; ++n) {
        levels.push_back(-1.5 * n + (n % 3 == 1 ? 4.0 : 0.0));
        phases.push_back(wrap(0.9 * n * n - 2.0));
    }
    synth::ToneSpec t = tone(97.3, levels, phases);
    t.peak = 0.06; // the sum of the 24 stays below full scale
    return t;
}

// A high d#6 (a little flat) with eight harmonics up to 9.88 kHz.
synth::ToneSpec ds6() {
    return tone(1234.5, {0.0, -8.0, -4.0, -16.0, -12.0, -24.0, -20.0, -33.0},
                {-2.0, 2.5, 0.4, -0.4, 1.4, -2.8, 3.0, 0.9});
}

// For failure messages: which refusal an analysis gave.
const char *describe(const analyse::AnalysisResult &result) {
    if (std::holds_alternative<analyse::ToneAnalysis>(result))
        return "a tone";
    switch (std::get<analyse::ToneError>(result)) {
    case analyse::ToneError::Empty:
        return "Empty";
    case analyse::ToneError::Silent:
        return "Silent";
    case analyse::ToneError::TooShort:
        return "TooShort";
    case analyse::ToneError::TooManyChannels:
        return "TooManyChannels";
    case analyse::ToneError::NoSteadyTone:
        return "NoSteadyTone";
    case analyse::ToneError::NoPitch:
        return "NoPitch";
    case analyse::ToneError::SeveralTones:
        return "SeveralTones";
    case analyse::ToneError::OutOfRange:
        return "OutOfRange";
    }
    return "?";
}

} // namespace

class TestAnalyse : public QObject, private AnalyseFolders {
    Q_OBJECT

    void writeTone(const QString &name, const synth::ToneSpec &t, int rate = 44100,
                   int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, int channels = 1) {
        QVERIFY2(synth::writeAudio(input(name), synth::render(t, rate), rate, format, channels),
                 qPrintable(name));
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir().mkpath(tmp.path() + "/in"));
        writeTone("a4.wav", a4());
        // Stereo 16-bit, in the other two containers.
        writeTone("g2.flac", g2(), 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2);
        writeTone("ds6.aiff", ds6(), 44100, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2);
        synth::ToneSpec sharp = a4();
        sharp.f0 = 441.0; // still a4
        writeTone("a4-hoch.wav", sharp);
        writeTone("c4.wav", tone(261.7, {0.0, -6.0, -12.0}, {0.0, 1.0, 2.0}));
        writeTone("e4.wav", tone(329.5, {0.0, -6.0, -12.0}, {0.0, 1.0, 2.0}));

        QFile text(input("notiz.wav"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Dies ist keine Aufnahme, nur Text.\n");
        text.close();
        QFile empty(input("leer.wav"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(synth::writeAudio(input("ohne-samples.wav"), {}, 44100,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(synth::writeAudio(input("stumm.wav"), std::vector<float>(44100, 0.0f), 44100,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        // Struck, not held: 90 dB/s down from the attack on.
        synth::ToneSpec plucked = a4();
        plucked.decayDbPerSecond = 90.0;
        plucked.release = 0.02;
        writeTone("gezupft.wav", plucked);
        synth::ToneSpec brief = tone(30.87, {0.0, -3.0, -6.0}, {0.0, 0.0, 0.0});
        brief.attack = 0.02;
        brief.sustain = 0.12;
        brief.release = 0.02;
        writeTone("kurz-tief.wav", brief);
        // Steady noise: a stable level, but no period.
        synth::ToneSpec hiss = tone(440.0, {}, {});
        hiss.noiseDb = -20.0;
        writeTone("rauschen.wav", hiss);
    }

    // The measurement itself, on the samples: f0, every level, every phase
    // relative to the fundamental, the steady window, RMS and centroid.
    void measuresKnownTones_data() {
        QTest::addColumn<synth::ToneSpec>("spec");
        QTest::addColumn<int>("rate");
        QTest::newRow("a4, second harmonic strongest") << a4() << 44100;
        QTest::newRow("g2, 24 harmonics") << g2() << 48000;
        QTest::newRow("ds6, up to 10 kHz") << ds6() << 44100;
        synth::ToneSpec loud = a4();
        loud.noiseDb = -60.0;
        loud.levelsDb.resize(8);
        loud.phases.resize(8);
        QTest::newRow("a4, noise at -60 dB") << loud << 44100;
        synth::ToneSpec quick = ds6();
        quick.sustain = 0.35;
        quick.attack = 0.02;
        QTest::newRow("ds6, short") << quick << 22050;
    }

    void measuresKnownTones() {
        QFETCH(synth::ToneSpec, spec);
        QFETCH(int, rate);
        const std::vector<float> samples = synth::render(spec, rate, 7);
        const auto result = analyse::analyseTone(samples, rate);
        QVERIFY2(std::holds_alternative<analyse::ToneAnalysis>(result), describe(result));
        const auto &got = std::get<analyse::ToneAnalysis>(result);

        QVERIFY2(std::abs(got.f0 / spec.f0 - 1.0) < 1e-5, qPrintable(QString::number(got.f0)));
        // The window lies inside the held part: after the attack, before
        // the release.
        const double held = spec.lead + spec.attack;
        QVERIFY(got.start >= held - 0.01);
        QVERIFY(got.start + got.duration <= held + spec.sustain + 0.01);
        QVERIFY(got.duration >= std::min(0.5, spec.sustain * 0.6));

        QCOMPARE(got.harmonics.size(), spec.levelsDb.size());
        std::vector<double> phases;
        for (std::size_t n = 0; n < got.harmonics.size(); ++n) {
            const auto &h = got.harmonics[n];
            QVERIFY2(std::abs(h.levelDb - expectedLevel(spec, n)) < 0.02,
                     qPrintable(QStringLiteral("harmonic %1: %2 dB").arg(n + 1).arg(h.levelDb)));
            QVERIFY(h.phase > -kPi && h.phase <= kPi);
            phases.push_back(h.phase);
        }
        // A harmonic at -40 dB next to -60 dB noise is still within 0.02 rad.
        const double tolerance = spec.noiseDb > -70.0 ? 0.02 : 0.005;
        for (std::size_t n = 1; n < phases.size(); ++n)
            QVERIFY2(std::abs(wrap(relativePhase(phases, n) - relativePhase(spec.phases, n))) <
                         tolerance,
                     qPrintable(QStringLiteral("harmonic %1").arg(n + 1)));
        QVERIFY(std::abs(got.rmsDbfs - expectedRmsDb(spec)) < 0.05);
        QVERIFY(std::abs(got.centroid / expectedCentroid(spec) - 1.0) < 1e-3);
    }

    // Harmonics after the last one above the noise are left out; a weak
    // one in the middle stays.
    void stopsAtTheNoiseFloor() {
        synth::ToneSpec t =
            tone(330.0, {0.0, -10.0, -75.0, -20.0, -90.0, -95.0}, {0.0, 0.5, 1.0, 1.5, 2.0, 2.5});
        // Spread over a window of some 40000 samples the noise stands near
        // -90 dB in each harmonic: the last two drown in it.
        t.noiseDb = -50.0;
        const auto result = analyse::analyseTone(synth::render(t, 44100, 3), 44100);
        QVERIFY(std::holds_alternative<analyse::ToneAnalysis>(result));
        const auto &got = std::get<analyse::ToneAnalysis>(result);
        QCOMPARE(got.harmonics.size(), std::size_t(4));
        QVERIFY(std::abs(got.harmonics[3].levelDb + 20.0) < 0.05);
    }

    void noteNamesAndFields_data() {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("nominal");
        QTest::newRow("a4") << 440.0 << "a4" << 440.0;
        QTest::newRow("middle c") << 261.0 << "c4" << 261.6256;
        // Every pitch class of the octave from middle c, as a German
        // musician reads it: h is B natural, b and as would be flats.
        QTest::newRow("c#4") << 277.5 << "c#4" << 277.1826;
        QTest::newRow("d4") << 293.0 << "d4" << 293.6648;
        QTest::newRow("d#4") << 311.0 << "d#4" << 311.1270;
        QTest::newRow("e4") << 330.0 << "e4" << 329.6276;
        QTest::newRow("f4") << 349.0 << "f4" << 349.2282;
        QTest::newRow("f#4") << 370.0 << "f#4" << 369.9944;
        QTest::newRow("g4") << 392.0 << "g4" << 391.9954;
        QTest::newRow("g#4") << 415.0 << "g#4" << 415.3047;
        QTest::newRow("a#4") << 470.0 << "a#4" << 466.1638;
        QTest::newRow("h4") << 494.0 << "h4" << 493.8833;
        QTest::newRow("h below c") << 31.0 << "h0" << 30.8677;
        QTest::newRow("quarter tone rounds up") << 452.9 << "a#4" << 466.1638;
        QTest::newRow("a0") << 27.5 << "a0" << 27.5;
        QTest::newRow("c8") << 4186.0 << "c8" << 4186.0090;
        QTest::newRow("c0") << 16.4 << "c0" << 16.3516;
    }

    void noteNamesAndFields() {
        QFETCH(double, frequency);
        QFETCH(QString, name);
        QFETCH(double, nominal);
        const int midi = analyse::nearestMidi(frequency);
        QCOMPARE(QString::fromStdString(analyse::noteName(midi)), name);
        QVERIFY(std::abs(analyse::equalTemperedFrequency(midi) - nominal) < 1e-3);
    }

    // Every field at its columns, read back by the viewer's CONTENTS
    // reader; a value too wide for its field refuses the line.
    void contentsLineColumns() {
        analyse::ContentsRow row;
        row.tone = "c#4";
        row.number = 12;
        row.harmonics = 35;
        row.rmsDbfs = -23.456;
        row.nominal = 277.1826;
        row.measured = 277.61;
        row.archive = analyse::archiveCode("Flöte", 12);
        row.start = 0.4567;
        row.duration = 1.0;
        row.centroid = 1234.56;
        const auto line = analyse::contentsLine(row);
        QVERIFY(line);
        QCOMPARE(line->size(), std::size_t(67));
        QCOMPARE(QString::fromStdString(row.archive), QStringLiteral("[FL-0012] "));
        const QStringList cells = instrument::splitContentsLine(QString::fromStdString(*line));
        QCOMPARE(cells, (QStringList{"c#4", " 12", " 35", "-23.5", "  277.18", "  277.61", " 0.457",
                                     " 1.000", "  1234.6"}));
        row.tone = "g4";
        QCOMPARE(instrument::splitContentsLine(QString::fromStdString(*analyse::contentsLine(row)))
                     .front(),
                 QStringLiteral("g4"));

        analyse::ContentsRow wide = row;
        wide.number = 1000;
        QVERIFY(!analyse::contentsLine(wide));
        wide = row;
        wide.start = 1e7;
        QVERIFY(!analyse::contentsLine(wide));
        // Too many decimals for the field: fewer are written.
        wide = row;
        wide.rmsDbfs = -123.4;
        QCOMPARE(instrument::splitContentsLine(QString::fromStdString(*analyse::contentsLine(wide)))
                     .at(3),
                 QStringLiteral(" -123"));
    }

    // The tone-file lines, read back by the viewer's reader, whatever the
    // locale (a German one would write decimal commas through printf).
    void toneFileLines() {
        const std::vector<analyse::Harmonic> harmonics{
            {0.0, 0.0}, {-6.024, 1.5708}, {-123.456, -3.14159}, {-0.004, 3.14159}, {-45.5, -2.0}};
        const QString text = QString::fromStdString(analyse::toneFileText(harmonics));
        QVERIFY(!text.contains('\r'));
        QVERIFY(text.endsWith('\n'));
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[1], QStringLiteral("-6.02     1.5708    "));
        const spectrum::ToneTable table = spectrum::toneTableFromLines(lines, 5);
        const std::vector<std::array<double, 2>> expected{
            {0.0, 0.0}, {-6.02, 1.5708}, {-123.46, 3.1415}, {0.0, 3.1415}, {-45.5, -2.0}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(table[i][0], expected[i][0]);
            QCOMPARE(table[i][1], expected[i][1]);
            QVERIFY(table[i][1] > -kPi && table[i][1] <= kPi);
        }
    }

    // The command on files of three formats, given out of pitch order:
    // CONTENTS in pitch order with every column as the viewer reads it, each
    // row matched to its own file only, each file holding the levels and
    // phases.
    void writesWhatTheViewerReads() {
        const QString top = freshTop();
        const Run run = runCommand({"--instrument", "Flöte", "--out", top, input("a4.wav"),
                                    input("g2.flac"), input("ds6.aiff")});
        QCOMPARE(run.status, analyse::kExitOk);
        QVERIFY2(run.err.contains("1/3") && run.err.contains("3/3"), qPrintable(run.err));
        QVERIFY(run.out.contains("3 Töne geschrieben"));

        const QString folder = top + QStringLiteral("/Flöte");
        QVERIFY(fileBytes(folder + "/CONTENTS").endsWith("\n"));
        QVERIFY(!fileBytes(folder + "/CONTENTS").contains('\r'));
        const viewer::Folder read = viewer::read(folder);
        QVERIFY(read.contentsRead);
        const std::vector<synth::ToneSpec> specs{g2(), a4(), ds6()};
        const QStringList names{"g2", "a4", "d#6"};
        const QStringList nominals{"   98.00", "  440.00", " 1244.51"};
        QCOMPARE(read.rows.size(), specs.size());
        for (std::size_t r = 0; r < specs.size(); ++r) {
            const viewer::Row &row = read.rows[r];
            const synth::ToneSpec &spec = specs[r];
            QCOMPARE(row.cells[0], names[int(r)]);
            QCOMPARE(row.cells[1].trimmed().toInt(), int(r + 1));
            QCOMPARE(row.harmonics, int(spec.levelsDb.size()));
            // g2 and ds6 are stereo: their level is the mean of the channels' powers.
            const double stereo = names[int(r)] == "a4" ? 0.0 : synth::stereoPowerDb();
            QVERIFY(std::abs(row.cells[3].toDouble() - expectedRmsDb(spec) - stereo) < 0.06);
            QCOMPARE(row.cells[4], nominals[int(r)]);
            QVERIFY(std::abs(row.measured - spec.f0) <= 0.005 + 1e-9);
            // A held part of 1.6 s gives the longest window, one second,
            // from its middle.
            QCOMPARE(row.cells[7], QStringLiteral(" 1.000"));
            const double start = row.cells[6].toDouble();
            QVERIFY(start >= spec.lead + spec.attack - 0.01);
            QVERIFY(start + 1.0 <= spec.lead + spec.attack + spec.sustain + 0.01);
            QVERIFY(std::abs(row.cells[8].toDouble() / expectedCentroid(spec) - 1.0) < 1e-3);

            QCOMPARE(row.file, QStringLiteral("Flöte %1.txt").arg(names[int(r)]));
            QCOMPARE(row.filesContaining, 1);
            QCOMPARE(row.table.size(), spec.levelsDb.size() + 1);
            std::vector<double> phases;
            for (std::size_t n = 0; n < spec.levelsDb.size(); ++n) {
                QVERIFY2(std::abs(row.table[n][0] - expectedLevel(spec, n)) < 0.03,
                         qPrintable(QStringLiteral("%1, harmonic %2").arg(names[int(r)]).arg(n)));
                phases.push_back(row.table[n][1]);
            }
            for (std::size_t n = 1; n < phases.size(); ++n)
                QVERIFY(std::abs(wrap(relativePhase(phases, n) - relativePhase(spec.phases, n))) <
                        0.01);
            // The spare row after the harmonics stays empty: no extra line.
            QCOMPARE(row.table.back()[0], 0.0);
        }
    }

    // Each input that cannot give a tone is named with its reason; the
    // others are still written, and the status tells that not all were.
    void refusesBadInput_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QByteArray>("contentsBefore"); // empty: none
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("written"); // the tones in CONTENTS afterwards

        const QStringList none;
        const QByteArray noContents;
        QTest::newRow("not audio")
            << QStringList{"notiz.wav", "c4.wav"} << "Horn" << noContents << false << 1
            << "notiz.wav“: keine lesbare Audiodatei (WAV, FLAC, AIFF, Ogg Vorbis, Opus oder MP3)."
            << QStringList{"c4"};
        QTest::newRow("empty file")
            << QStringList{"c4.wav", "leer.wav"} << "Horn" << noContents << false << 1
            << "leer.wav“: die Datei ist leer." << QStringList{"c4"};
        QTest::newRow("no samples")
            << QStringList{"ohne-samples.wav", "e4.wav"} << "Horn" << noContents << false << 1
            << "ohne-samples.wav“: die Audiodatei enthält keine Samples." << QStringList{"e4"};
        QTest::newRow("missing") << QStringList{"fehlt.wav", "c4.wav"} << "Horn" << noContents
                                 << false << 1
                                 << "fehlt.wav“: Datei nicht gefunden oder keine gewöhnliche Datei."
                                 << QStringList{"c4"};
        QTest::newRow("silent") << QStringList{"stumm.wav", "c4.wav"} << "Horn" << noContents
                                << false << 1 << "stumm.wav“: die Aufnahme ist stumm."
                                << QStringList{"c4"};
        // A struck tone has no steady part, but its stretch after the
        // attack; a b0 of 0.12 s does not hold the ten periods a stretch
        // needs.
        QTest::newRow("struck tone") << QStringList{"gezupft.wav", "c4.wav"} << "Horn" << noContents
                                     << false << 0 << QString() << QStringList{"c4", "a4"};
        QTest::newRow("no steady tone")
            << QStringList{"kurz-tief.wav", "c4.wav"} << "Horn" << noContents << false << 1
            << "kurz-tief.wav“: kein gleichbleibender Ton gefunden" << QStringList{"c4"};
        QTest::newRow("no pitch")
            << QStringList{"rauschen.wav", "c4.wav"} << "Horn" << noContents << false << 1
            << "rauschen.wav“: keine Tonhöhe gefunden (Rauschen oder Geräusch, kein periodischer "
               "Ton)."
            << QStringList{"c4"};
        QTest::newRow("nothing usable")
            << QStringList{"stumm.wav"} << "Horn" << noContents << false << 1
            << "Kein Ton zu schreiben; nichts geschrieben." << none;
        // Two takes of a4 that differ only in their names: one is kept.
        QTest::newRow("same note twice")
            << QStringList{"a4.wav", "c4.wav", "a4-hoch.wav"} << "Horn" << noContents << false << 0
            << "a4.wav“: noch eine Aufnahme von a4, nicht genommen: " << QStringList{"c4", "a4"};
        // "Horn e4 c4.txt" holds "e4": the row e4 could get that file.
        QTest::newRow("name another file would match")
            << QStringList{"e4.wav", "c4.wav"} << "Horn e4" << noContents << false << 1
            << "e4.wav“: der Ton e4 steckt auch im Namen „Horn e4 c4.txt“" << QStringList{"c4"};
        QTest::newRow("existing CONTENTS")
            << QStringList{"c4.wav"} << "Horn" << QByteArray("alt\n") << false << 2
            << "/Horn/CONTENTS“ gibt es schon; sie wird nur mit --force überschrieben. Nichts "
               "geschrieben."
            << QStringList{"alt"};
        QTest::newRow("existing CONTENTS, --force")
            << QStringList{"c4.wav"} << "Horn" << QByteArray("alt\n") << true << 0 << QString()
            << QStringList{"c4"};
    }

    void refusesBadInput() {
        QFETCH(QStringList, inputs);
        QFETCH(QString, instrument);
        QFETCH(QByteArray, contentsBefore);
        QFETCH(bool, force);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QStringList, written);

        const QString top = freshTop();
        const QString folder = top + '/' + instrument;
        if (!contentsBefore.isEmpty())
            QVERIFY(tmp.writeFile(folder + "/CONTENTS", contentsBefore));
        QStringList args{"--instrument", instrument, "--out", top};
        if (force)
            args << "--force";
        for (const QString &i : inputs)
            args << input(i);
        const Run run = runCommand(args);
        QCOMPARE(run.status, status);
        if (message.isEmpty())
            QVERIFY2(!run.err.contains("klano-analyse:"), qPrintable(run.err));
        else
            QVERIFY2(run.err.contains(message), qPrintable(run.err));

        if (written.isEmpty()) {
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        const viewer::Folder read = viewer::read(folder);
        QStringList tones;
        for (const viewer::Row &row : read.rows) {
            tones << row.cells[0];
            if (row.cells[0] != "alt") {
                QCOMPARE(row.filesContaining, 1);
                QCOMPARE(row.table.size(), std::size_t(row.harmonics) + 1);
            }
        }
        QCOMPARE(tones, written);
        // Only the written tones have files.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(),
                 1 + (written == QStringList{"alt"} ? 0 : written.size()));
    }

    void refusesWrongCalls_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no instrument")
            << QStringList{"--out", "x", "a.wav"}
            << "Bitte den Namen des Instruments mit --instrument angeben.";
        QTest::newRow("no output folder")
            << QStringList{"-i", "Horn", "a.wav"} << "Bitte den Zielordner mit --out angeben.";
        QTest::newRow("no files") << QStringList{"-i", "Horn", "-o", "x"}
                                  << "Keine Aufnahme angegeben.";
        QTest::newRow("unknown option") << QStringList{"--laut", "-i", "Horn", "-o", "x", "a.wav"}
                                        << "Unbekannte Option „--laut“.";
        QTest::newRow("option without value")
            << QStringList{"a.wav", "--out"} << "Die Option „--out“ braucht einen Wert.";
        QTest::newRow("slash in the name") << QStringList{"-i", "Horn/F", "-o", "x", "a.wav"}
                                           << "Der Instrumentname „Horn/F“ taugt nicht";
        QTest::newRow("dot dot") << QStringList{"--instrument=..", "--out=x", "a.wav"}
                                 << "Der Instrumentname „..“ taugt nicht";
    }

    void refusesWrongCalls() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run run = runCommand(args);
        QCOMPARE(run.status, analyse::kExitUsage);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.err.contains("Hilfe: klano-analyse --help"));
        QVERIFY(run.out.isEmpty());
    }

    // From eight files on the progress is a bar, one step per file.
    void progressBarForManyFiles() {
        QStringList args{"-i", "Horn", "-o", freshTop()};
        const std::vector<double> f0s{130.8, 146.8, 164.8, 174.6, 196.0, 220.0, 246.9, 261.6};
        for (std::size_t i = 0; i < f0s.size(); ++i) {
            synth::ToneSpec t = tone(f0s[i], {0.0, -6.0}, {0.0, 0.0});
            t.sustain = 0.4;
            const QString name = QStringLiteral("ton%1.wav").arg(i);
            writeTone(name, t);
            args << input(name);
        }
        const Run run = runCommand(args);
        QCOMPARE(run.status, analyse::kExitOk);
        QVERIFY2(run.err.contains("[#         ] 1/8 c3"), qPrintable(run.err));
        QVERIFY2(run.err.contains("[#####     ] 4/8 f3"), qPrintable(run.err));
        QVERIFY2(run.err.contains("[##########] 8/8 c4"), qPrintable(run.err));
    }

    // The real program: help in German, and the status of a failed file.
    void realProgram() {
        QProcess help;
        help.start(KLANO_ANALYSE, {"--help"});
        QVERIFY(help.waitForFinished(60000));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(QString::fromUtf8(help.readAllStandardOutput())
                    .startsWith("Aufruf: klano-analyse --instrument NAME --out ORDNER"));

        QProcess bad;
        bad.start(KLANO_ANALYSE,
                  {"-i", "Horn", "-o", freshTop(), input("notiz.wav"), input("c4.wav")});
        QVERIFY(bad.waitForFinished(60000));
        QCOMPARE(bad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bad.exitCode(), analyse::kExitSomeFailed);
        QVERIFY(QString::fromUtf8(bad.readAllStandardError()).contains("keine lesbare Audiodatei"));
    }
};

QTEST_GUILESS_MAIN(TestAnalyse)
#include "tst_analyse.moc"
