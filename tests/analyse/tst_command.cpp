// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own suite: how files of any length and files cut short
// are read and told, how options are spelled, and what the status says,
// each run on files written here and read back as the viewer reads them.

#include "../support/TestDatabase.h"
#include "RunAnalyse.h"
#include "ToneSynth.h"
#include "ViewerRead.h"
#include "analyse/Analyse.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cmath>

namespace {

constexpr int kRate = 44100;

double equalTempered(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

synth::ToneSpec held(double f0, double seconds) {
    synth::ToneSpec t;
    t.f0 = f0;
    for (int n = 0; n < 8; ++n) {
        t.levelsDb.push_back(-3.0 * n);
        t.phases.push_back(0.5 * n);
    }
    t.peak = 0.15;
    t.sustain = seconds;
    return t;
}

} // namespace

class TestCommand : public QObject, private AnalyseFolders {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir().mkpath(tmp.path() + "/in"));
        QVERIFY(synth::writeAudio(input("a4.wav"), synth::render(held(440.0, 1.2), kRate), kRate,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(synth::writeAudio(input("c4.wav"),
                                  synth::render(held(equalTempered(-9), 1.2), kRate), kRate,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }

    // Twenty notes a semitone apart, each 4 s with its silence: 80 s in
    // one file, every note a row.
    void longFileGivesEveryNote() {
        std::vector<float> all;
        QStringList expected;
        for (int k = 0; k < 20; ++k) {
            synth::ToneSpec t = held(equalTempered(-21 + k), 2.5);
            t.tail = 4.0 - (t.lead + t.attack + t.sustain + t.release);
            const std::vector<float> part = synth::render(t, kRate, std::uint64_t(k + 1));
            all.insert(all.end(), part.begin(), part.end());
        }
        QVERIFY(all.size() >= std::size_t(80 * kRate) - 10);
        QVERIFY(
            synth::writeAudio(input("lang.flac"), all, kRate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Klarinette", "-o", top, input("lang.flac")});
        QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
        const viewer::Folder read = viewer::read(top + "/Klarinette");
        QCOMPARE(read.rows.size(), std::size_t(20));
        // Each note's "Start" lies in its own four seconds.
        for (int k = 0; k < 20; ++k)
            QVERIFY2(std::floor(read.rows[std::size_t(k)].cells[6].toDouble() / 4.0) == k,
                     qPrintable(read.rows[std::size_t(k)].cells[6]));
    }

    // A WAV whose header promises more than it holds is named; one that
    // is whole is not.
    void namesATruncatedFile_data() {
        QTest::addColumn<double>("kept"); // share of the bytes left
        QTest::addColumn<bool>("warned");
        QTest::newRow("whole") << 1.0 << false;
        QTest::newRow("cut to two thirds") << 0.67 << true;
        QTest::newRow("cut to a third") << 0.34 << true;
    }

    void namesATruncatedFile() {
        QFETCH(double, kept);
        QFETCH(bool, warned);
        const QString name = QStringLiteral("kurz%1.wav").arg(int(kept * 100));
        QVERIFY(synth::writeAudio(input(name), synth::render(held(440.0, 2.0), kRate), kRate,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QFile file(input(name));
        QVERIFY(file.resize(qint64(double(file.size()) * kept)));
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Horn", "-o", top, input(name)});
        QCOMPARE(
            run.err.contains(QStringLiteral("Warnung: „%1“ ist unvollständig").arg(input(name))),
            warned);
    }

    // Clipping at either side of full scale is named.
    void warnsOfClippingOnEitherSide_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("positive") << 1;
        QTest::newRow("negative") << -1;
    }

    void warnsOfClippingOnEitherSide() {
        QFETCH(int, side);
        synth::ToneSpec spec = held(equalTempered(-12), 1.2);
        spec.peak = 0.6;
        std::vector<float> samples = synth::render(spec, kRate);
        // The waveform's peaks pass full scale upwards; turned over, they
        // pass it downwards, while the other side stays below.
        for (float &v : samples)
            v = side > 0 ? std::min(std::max(v, -0.9f), 1.0f) : std::min(-std::min(v, 1.0f), 0.9f);
        const QString name = QStringLiteral("clip%1.wav").arg(side);
        QVERIFY(synth::writeAudio(input(name), samples, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Horn", "-o", top, input(name)});
        QVERIFY2(
            run.err.contains(QStringLiteral("Warnung: „%1“ ist übersteuert (").arg(input(name))),
            qPrintable(run.err));
    }

    // Both spellings of the number of workers, and what is no number.
    void jobsSpelledEitherWay_data() {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<int>("status");
        QTest::newRow("-j3") << QStringList{"-j3"} << analyse::kExitOk;
        QTest::newRow("-j 3") << QStringList{"-j", "3"} << analyse::kExitOk;
        QTest::newRow("--jobs=3") << QStringList{"--jobs=3"} << analyse::kExitOk;
        QTest::newRow("--jobs 3") << QStringList{"--jobs", "3"} << analyse::kExitOk;
        QTest::newRow("-j0") << QStringList{"-j0"} << analyse::kExitUsage;
        QTest::newRow("--jobs=drei") << QStringList{"--jobs=drei"} << analyse::kExitUsage;
    }

    void jobsSpelledEitherWay() {
        QFETCH(QStringList, option);
        QFETCH(int, status);
        const QString top = freshTop();
        const Run run = runCommand(QStringList{"-i", "Horn", "-o", top} + option +
                                   QStringList{input("a4.wav"), input("c4.wav")});
        QCOMPARE(run.status, status);
        if (status == analyse::kExitOk)
            QCOMPARE(viewer::tones(viewer::read(top + "/Horn")), (QStringList{"c4", "a4"}));
        else
            QVERIFY2(run.err.contains("Die Option „-j“ braucht eine Zahl von 1 bis 256."),
                     qPrintable(run.err));
    }

    // An instrument "folder" that is a file: nothing written, status 2.
    void folderThatIsAFile() {
        const QString top = freshTop();
        QVERIFY(tmp.writeFile(top + "/Horn", "kein Ordner\n"));
        const Run run = runCommand({"-i", "Horn", "-o", top, input("a4.wav")});
        QCOMPARE(run.status, analyse::kExitUsage);
        QVERIFY2(run.err.contains("ist eine Datei, kein Ordner. Nichts geschrieben."),
                 qPrintable(run.err));
        QCOMPARE(fileBytes(top + "/Horn"), QByteArray("kein Ordner\n"));
    }

    // A tone file that exists is kept without --force and named once:
    // as refused, not again as left over.
    void keptToneFileNamedOnce() {
        const QString top = freshTop();
        QVERIFY(runCommand({"-i", "Horn", "-o", top, input("a4.wav")}).status == analyse::kExitOk);
        QFile::remove(top + "/Horn/CONTENTS");
        const Run run = runCommand({"-i", "Horn", "-o", top, input("a4.wav"), input("c4.wav")});
        QCOMPARE(run.status, analyse::kExitSomeFailed);
        QCOMPARE(run.err.count("Horn a4.txt"), 1);
        QVERIFY2(run.err.contains("gibt es schon; sie wird nur mit --force überschrieben."),
                 qPrintable(run.err));
        QCOMPARE(viewer::tones(viewer::read(top + "/Horn")), QStringList{"c4"});
    }
};

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
