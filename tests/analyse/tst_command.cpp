// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own suite: how files of any length and files cut short
// are read and told, how options are spelled, and what the status says;
// adding to an instrument over several runs, choosing among takes, folders
// as input, and runs cut short by a kill or a full disk. Each run on files
// written here and read back as the viewer reads them.

#include "../support/TestDatabase.h"
#include "RunAnalyse.h"
#include "ToneSynth.h"
#include "ViewerRead.h"
#include "analyse/Analyse.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// CONTENTS lines of the analyser's layout, as this and earlier versions
// wrote them (tone, number, harmonics, level, frequency, measured, archive
// code, start, length, centroid).
const QByteArray kC4Row = " c4   1   2 -20.0   261.63   261.50[HO-0001]  0.450  1.000    400.0";
const QByteArray kA4Row = " a4   2   2 -18.5   440.00   440.20[HO-0002]  0.450  1.000    700.0";

QByteArrayList contentsLines(const QString &folder) {
    QByteArray bytes = fileBytes(folder + "/CONTENTS");
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes.split('\n');
}

// The names the viewer lists in a folder (hidden ones left out).
QStringList viewerEntries(const QString &folder) {
    QStringList names;
    for (const base::FolderItem &e : base::FolderItem(folder).entries())
        names << e.name();
    return names;
}

QStringList temporaries(const QString &folder) {
    return QDir(folder).entryList({".klano-analyse-*"}, QDir::Files | QDir::Hidden);
}

// Each row of a folder the viewer opens finds a tone file that holds its
// harmonics.
void checkReadable(const QString &folder) {
    const viewer::Folder read = viewer::read(folder);
    QVERIFY(read.contentsRead);
    for (const viewer::Row &row : read.rows) {
        QVERIFY2(!row.file.isEmpty(), qPrintable(row.cells[0]));
        QCOMPARE(row.table.size(), std::size_t(row.harmonics) + 1);
    }
}

struct RealRun {
    QProcess::ExitStatus exit;
    int status;
    QString err;
};

// The real program, with the fault injection preloaded and `faults` set.
RealRun runReal(const QStringList &arguments, const QStringList &faults) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", KLANO_FAULT_INJECTION);
    // A sanitized build wants its runtime first; the preloaded library
    // intercepts nothing it needs.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") +
                                   (env.contains("ASAN_OPTIONS") ? ":" : "") +
                                   "verify_asan_link_order=0");
    for (const QString &fault : faults)
        env.insert(fault.section('=', 0, 0), fault.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(KLANO_ANALYSE, arguments);
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitStatus(), process.exitCode(),
            QString::fromUtf8(process.readAllStandardError())};
}

// An MP3 at a constant bitrate without the tag frame that would count its
// samples, as sox writes one: libsndfile's own, with that first frame cut
// off.
enum class Mp3 { Written, NotSupported, Failed };
Mp3 writeUntaggedMp3(const QString &path, const std::vector<float> &samples) {
    SF_INFO info{};
    info.samplerate = int(kRate);
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE *out = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!out)
        return Mp3::NotSupported;
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(out, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    const sf_count_t written = sf_writef_float(out, samples.data(), sf_count_t(samples.size()));
    if (sf_close(out) != 0 || written != sf_count_t(samples.size()))
        return Mp3::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Mp3::Failed;
    QByteArray bytes = file.readAll();
    file.close();
    // The first frame's length from its header: MPEG-1 layer III at 44.1 kHz.
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    if (bytes.size() < 40 || quint8(bytes[0]) != 0xFF || (quint8(bytes[2]) >> 4) > 14)
        return Mp3::Failed;
    const int frame =
        144 * kbps[quint8(bytes[2]) >> 4] * 1000 / int(kRate) + ((quint8(bytes[2]) >> 1) & 1);
    if (!bytes.left(frame).contains("Info") && !bytes.left(frame).contains("Xing"))
        return Mp3::Failed;
    bytes.remove(0, frame);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(bytes) == bytes.size()
               ? Mp3::Written
               : Mp3::Failed;
}

} // namespace

class TestCommand : public QObject, private AnalyseFolders {
    Q_OBJECT

    bool writeTake(const QString &name, const synth::ToneSpec &spec) {
        return synth::writeAudio(input(name), synth::render(spec, kRate), kRate,
                                 SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }

    // A folder "Horn" in a fresh top folder, with `contents` and a tone
    // file of two harmonics for each of `files`.
    QString seedFolder(const QByteArray &contents, const QStringList &files) {
        const QString folder = freshTop() + "/Horn";
        if (!tmp.writeFile(folder + "/CONTENTS", contents))
            return {};
        for (const QString &f : files)
            if (!tmp.writeFile(folder + '/' + f, TestDatabase::twoHarmonics()))
                return {};
        return folder;
    }

    // Every file of a folder and its sub-folders with its bytes, hidden
    // ones too.
    static QMap<QString, QByteArray> snapshot(const QString &folder) {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
        }
        return files;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir().mkpath(tmp.path() + "/in"));
        QVERIFY(synth::writeAudio(input("a4.wav"), synth::render(held(440.0, 1.2), kRate), kRate,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(synth::writeAudio(input("c4.wav"),
                                  synth::render(held(equalTempered(-9), 1.2), kRate), kRate,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        // Notes to add, and takes of a4 that differ in one measure each.
        const std::pair<const char *, int> notes[] = {
            {"a3.wav", -12}, {"e4.wav", -5}, {"g4.wav", -2}, {"c5.wav", 3}};
        for (const auto &[name, semitones] : notes)
            QVERIFY(writeTake(name, held(equalTempered(semitones), 1.2)));
        synth::ToneSpec shortTake = held(440.0, 0.5);
        QVERIFY(writeTake("a4-kurz.wav", shortTake));
        QVERIFY(writeTake("a4-lang.wav", held(440.0, 2.0)));
        // Weak upper harmonics, which only stand above a low noise.
        synth::ToneSpec clean = held(440.0, 1.2);
        clean.levelsDb[6] = -50.0;
        clean.levelsDb[7] = -53.0;
        QVERIFY(writeTake("a4-sauber.wav", clean));
        synth::ToneSpec noisy = clean;
        noisy.noiseDb = -45.0;
        QVERIFY(writeTake("a4-rauschen.wav", noisy));
        synth::ToneSpec quiet = held(440.0, 1.2);
        quiet.peak = 0.05;
        QVERIFY(writeTake("a4-leise.wav", quiet));
        QVERIFY(QFile::copy(input("a4.wav"), input("A4-gleich.wav")));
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
    // is whole is not, nor a whole MP3 without the tag that counts its
    // samples, whose length libsndfile can only estimate from its size.
    void namesATruncatedFile_data() {
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<double>("kept"); // share of the bytes left
        QTest::addColumn<bool>("warned");
        QTest::newRow("whole") << false << 1.0 << false;
        QTest::newRow("cut to two thirds") << false << 0.67 << true;
        QTest::newRow("cut to a third") << false << 0.34 << true;
        QTest::newRow("MP3 without a length tag, whole") << true << 1.0 << false;
    }

    void namesATruncatedFile() {
        QFETCH(bool, mp3);
        QFETCH(double, kept);
        QFETCH(bool, warned);
        const QString name =
            QStringLiteral("kurz%1.%2").arg(int(kept * 100)).arg(mp3 ? "mp3" : "wav");
        const std::vector<float> samples = synth::render(held(440.0, 2.0), kRate);
        if (mp3) {
            const Mp3 written = writeUntaggedMp3(input(name), samples);
            if (written == Mp3::NotSupported)
                QSKIP("This libsndfile writes no MP3 (built without MPEG support)");
            QCOMPARE(int(written), int(Mp3::Written));
        } else {
            QVERIFY(
                synth::writeAudio(input(name), samples, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        }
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

    // --add keeps every row a folder had, from this version, an earlier one
    // or a hand that edited it, and puts the new rows among them in pitch
    // order, all numbered anew. "+e4 2" stands for a row this run writes.
    void addingKeepsEveryRow_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("toneFiles");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QByteArrayList>("after");
        QTest::addColumn<QString>("summary");
        const QStringList files{"Horn c4.txt", "Horn a4.txt"};
        QTest::newRow("between the rows there are")
            << kC4Row + "\n" + kA4Row + "\n"
            << files << QStringList{"e4.wav"}
            << QByteArrayList{kC4Row, "+e4 2",
                              QByteArray(kA4Row).replace(4, 3, "  3").replace(35, 10, "[HO-0003] ")}
            << "Hinzugefügt: e4. CONTENTS hat jetzt 3 Zeilen.";
        QTest::newRow("below and above them")
            << kC4Row + "\n" + kA4Row + "\n"
            << files << QStringList{"c5.wav", "a3.wav"}
            << QByteArrayList{"+a3 1",
                              QByteArray(kC4Row).replace(4, 3, "  2").replace(35, 10, "[HO-0002] "),
                              QByteArray(kA4Row).replace(4, 3, "  3").replace(35, 10, "[HO-0003] "),
                              "+c5 4"}
            << "Hinzugefügt: a3, c5. CONTENTS hat jetzt 4 Zeilen.";
        // An earlier, shorter layout without stretch and centroid; a row
        // made by hand, too short for its number (blanks behind the tone
        // would become part of its name, and it would find no file); a row
        // without a pitch, which goes last; a blank row, which stays blank.
        QTest::newRow("rows by hand")
            << QByteArray(" a4  17   2 -20.0   440.00   441.00 von Hand\n"
                          "g3\n"
                          "Tri  5  Triangel, ohne Tonhöhe\n"
                          "\n"
                          " c4   3   2 -20.0   261.63   261.50[HO-0003] \n")
            << QStringList{"Horn a4.txt", "Horn g3.txt", "Triangel.txt", "Horn c4.txt"}
            << QStringList{"e4.wav"}
            << QByteArrayList{" g3   1",
                              " c4   2   2 -20.0   261.63   261.50[HO-0002] ",
                              "+e4 3",
                              " a4   4   2 -20.0   440.00   441.00 von Hand",
                              "Tri   5 Triangel, ohne Tonhöhe",
                              ""}
            << "Hinzugefügt: e4. CONTENTS hat jetzt 5 Zeilen.";
        // Written on a classic Mac: CR line ends, Latin-1, whose "§" would
        // be a byte inside a character in UTF-8; the bytes stay, the
        // columns count characters.
        QTest::newRow("Latin-1, CR line ends")
            << QByteArray("\xa7x   9\r"
                          " a4   1   2 -20.0   440.00   440.00 K\xe4se\r"
                          " c4   2   2 -20.0   261.63   261.50\r")
            << files << QStringList{"e4.wav"}
            << QByteArrayList{" c4   1   2 -20.0   261.63   261.50", "+e4 2",
                              " a4   3   2 -20.0   440.00   440.00 K\xe4se", "\xa7x    4"}
            << "Hinzugefügt: e4. CONTENTS hat jetzt 4 Zeilen.";
    }

    void addingKeepsEveryRow() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, toneFiles);
        QFETCH(QStringList, inputs);
        QFETCH(QByteArrayList, after);
        QFETCH(QString, summary);
        const QString folder = seedFolder(before, toneFiles);
        QVERIFY(!folder.isEmpty());
        // The file each old row finds before, by its tone.
        QMap<QString, QString> fileOf;
        for (const viewer::Row &row : viewer::read(folder).rows)
            fileOf.insert(row.cells[0], row.file);
        const QMap<QString, QByteArray> old = snapshot(folder);

        QStringList args{"-i", "Horn", "-o", QFileInfo(folder).path(), "--add"};
        for (const QString &i : inputs)
            args << input(i);
        const Run run = runCommand(args);
        QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
        QVERIFY2(run.out.contains(summary), qPrintable(run.out));

        const QByteArrayList lines = contentsLines(folder);
        QCOMPARE(lines.size(), after.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (after[i].startsWith('+')) {
                const QList<QByteArray> toneAndNumber = after[i].mid(1).split(' ');
                QVERIFY2(lines[i].startsWith(toneAndNumber[0].rightJustified(3) + ' ' +
                                             toneAndNumber[1].rightJustified(3)),
                         lines[i].constData());
                QCOMPARE(lines[i].size(), 67);
            } else {
                QCOMPARE(lines[i], after[i]);
            }
        }
        // Every file is still there as it was, every old row finds the
        // file it found, each new one its own.
        const QMap<QString, QByteArray> now = snapshot(folder);
        for (auto f = old.begin(); f != old.end(); ++f)
            if (f.key() != "CONTENTS")
                QCOMPARE(now.value(f.key()), f.value());
        for (const viewer::Row &row : viewer::read(folder).rows) {
            if (fileOf.contains(row.cells[0])) {
                QCOMPARE(row.file, fileOf.value(row.cells[0]));
            } else {
                QCOMPARE(row.file, "Horn " + row.cells[0] + ".txt");
                QCOMPARE(row.table.size(), std::size_t(row.harmonics) + 1);
            }
        }
        QVERIFY(!QFileInfo::exists(folder + "/Ersetzt"));
    }

    // A new file that the viewer would give an old row instead of its own
    // is not written: "Horn a#4.txt" comes before "Horn a.txt" in the
    // listing, and holds the hand-made row's tone "a".
    void addingKeepsEachRowsFile() {
        const QByteArray contents = "  a   1\n";
        const QString folder = seedFolder(contents, {"Horn a.txt"});
        QVERIFY(!folder.isEmpty());
        QVERIFY(writeTake("ais4.wav", held(equalTempered(1), 1.2)));
        const Run run =
            runCommand({"-i", "Horn", "-o", QFileInfo(folder).path(), "--add", input("ais4.wav")});
        QCOMPARE(run.status, analyse::kExitSomeFailed);
        QVERIFY2(run.err.contains("„" + input("ais4.wav") +
                                  "“: die Zeile „a“ der CONTENTS bekäme sonst die Datei „Horn "
                                  "a#4.txt“ statt „Horn a.txt“. Nicht geschrieben."),
                 qPrintable(run.err));
        QCOMPARE(fileBytes(folder + "/CONTENTS"), contents);
        QCOMPARE(viewerEntries(folder), (QStringList{"CONTENTS", "Horn a.txt"}));
    }

    // A note the folder has: --add keeps it as it is, --replace puts this
    // run's take in its place and keeps the old file and the old CONTENTS in
    // "Ersetzt", numbered where a name is taken there; --force starts a new
    // CONTENTS and keeps the old one there too.
    void aNoteTheFolderHas_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("runs"); // of the second sitting
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("keptCopies");
        QTest::addColumn<QString>("lastA4Copy");
        QTest::addColumn<QStringList>("tones");
        const QStringList all{"c4", "e4", "a4"};
        QTest::newRow("--add keeps it")
            << "--add" << 1
            << "Hinzugefügt: e4. Behalten, wie sie waren: a4 (ersetzen mit --replace)."
            << QStringList{} << QString() << all;
        QTest::newRow("--replace replaces it")
            << "--replace" << 1 << "Hinzugefügt: e4. Ersetzt: a4."
            << QStringList{"CONTENTS", "Horn a4.txt"} << "Horn a4.txt" << all;
        QTest::newRow("--replace twice keeps both earlier takes")
            << "--replace" << 2 << "Hinzugefügt: keiner. Ersetzt: e4, a4."
            << QStringList{"CONTENTS", "CONTENTS (2)", "Horn a4 (2).txt", "Horn a4.txt",
                           "Horn e4.txt"}
            << "Horn a4 (2).txt" << all;
        QTest::newRow("--force starts anew")
            << "--force" << 1 << "/Horn c4.txt“ bleibt erhalten, steht aber nicht in der neuen "
            << QStringList{"CONTENTS", "Horn a4.txt"} << "Horn a4.txt" << QStringList{"e4", "a4"};
    }

    void aNoteTheFolderHas() {
        QFETCH(QString, option);
        QFETCH(int, runs);
        QFETCH(QString, summary);
        QFETCH(QStringList, keptCopies);
        QFETCH(QString, lastA4Copy);
        QFETCH(QStringList, tones);
        const QString top = freshTop(), folder = top + "/Horn";
        QVERIFY(
            runCommand({"-i", "Horn", "-o", top, input("c4.wav"), input("a4-kurz.wav")}).status ==
            analyse::kExitOk);
        const QByteArray oldContents = fileBytes(folder + "/CONTENTS");
        const QByteArray oldA4 = fileBytes(folder + "/Horn a4.txt");
        const QByteArray oldA4Row = contentsLines(folder)[1];

        Run run;
        for (int k = 0; k < runs; ++k) {
            run = runCommand(
                {"-i", "Horn", "-o", top, option, input("a4-lang.wav"), input("e4.wav")});
            QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
        }
        QVERIFY2(run.out.contains(summary) || run.err.contains(summary),
                 qPrintable(run.out + run.err));
        const viewer::Folder read = viewer::read(folder);
        QCOMPARE(viewer::tones(read), tones);
        const QByteArray a4Row = contentsLines(folder).constLast();
        QCOMPARE(a4Row.mid(4, 3), QByteArray::number(tones.size()).rightJustified(3));
        if (keptCopies.isEmpty()) {
            QCOMPARE(fileBytes(folder + "/Horn a4.txt"), oldA4);
            QCOMPARE(a4Row.left(4) + a4Row.mid(7, 28) + a4Row.mid(45),
                     oldA4Row.left(4) + oldA4Row.mid(7, 28) + oldA4Row.mid(45));
            QVERIFY(!QFileInfo::exists(folder + "/Ersetzt"));
            return;
        }
        // The long take's stretch is longer than the short one's.
        QVERIFY2(a4Row.mid(52, 6).toDouble() > oldA4Row.mid(52, 6).toDouble(), a4Row.constData());
        QCOMPARE(QDir(folder + "/Ersetzt").entryList(QDir::Files), keptCopies);
        QCOMPARE(fileBytes(folder + "/Ersetzt/Horn a4.txt"), oldA4);
        QCOMPARE(fileBytes(folder + "/Ersetzt/CONTENTS"), oldContents);
        QVERIFY2(run.out.contains("Die bisherige „Horn a4.txt“ liegt jetzt in „" + folder +
                                  "/Ersetzt/" + lastA4Copy + "“."),
                 qPrintable(run.out));
        QCOMPARE(read.rows.back().file, "Horn a4.txt");
    }

    // Of two takes of a4, the one the rule keeps, whichever comes first;
    // the other is named with the reason. Each better take has the name
    // that the last criterion, the name, would not choose.
    void takeRule_data() {
        QTest::addColumn<QString>("better");
        QTest::addColumn<QString>("worse");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the longer steady stretch") << "a4-lang.wav"
                                                   << "a4-kurz.wav"
                                                   << "ihr ruhiger Teil ist kürzer (";
        QTest::newRow("more harmonics above the noise")
            << "a4-sauber.wav"
            << "a4-rauschen.wav"
            << "sie hat weniger Obertöne über dem Rauschen (";
        QTest::newRow("the higher level") << "a4.wav"
                                          << "a4-leise.wav"
                                          << "sie ist leiser (";
        // "A" comes before "a" in byte order.
        QTest::newRow("the same take: the name first in byte order")
            << "A4-gleich.wav"
            << "a4.wav"
            << "sie ist gleich gut, und bei gleich guten entscheidet der Name der Datei";
    }

    void takeRule() {
        QFETCH(QString, better);
        QFETCH(QString, worse);
        QFETCH(QString, reason);
        const QString alone = freshTop();
        QVERIFY(runCommand({"-i", "Horn", "-o", alone, input(better)}).status == analyse::kExitOk);
        const QByteArray expected = fileBytes(alone + "/Horn/CONTENTS");
        for (const QStringList &order : {QStringList{better, worse}, QStringList{worse, better}}) {
            const QString top = freshTop();
            const Run run = runCommand({"-i", "Horn", "-o", top, input(order[0]), input(order[1])});
            QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
            QCOMPARE(fileBytes(top + "/Horn/CONTENTS"), expected);
            QVERIFY2(run.err.contains("„" + input(worse) +
                                      "“: noch eine Aufnahme von a4, nicht genommen: " + reason),
                     qPrintable(run.err));
            QVERIFY2(run.err.contains("; genommen wird „" + input(better) + "“."),
                     qPrintable(run.err));
        }
    }

    // Takes of several notes, in any order and with any number of workers,
    // give the same folder byte for byte.
    void takesWhateverTheOrder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("jobs");
        const QStringList files{"a4-kurz.wav", "c4.wav",       "a4-lang.wav",
                                "e4.wav",      "a4-leise.wav", "a4-rauschen.wav"};
        QStringList reversed = files;
        std::reverse(reversed.begin(), reversed.end());
        const QStringList shuffled{"e4.wav", "a4-rauschen.wav", "a4-lang.wav",
                                   "c4.wav", "a4-leise.wav",    "a4-kurz.wav"};
        QTest::newRow("in order, -j 1") << files << "1";
        QTest::newRow("in order, -j 4") << files << "4";
        QTest::newRow("reversed, -j 1") << reversed << "1";
        QTest::newRow("reversed, -j 4") << reversed << "4";
        QTest::newRow("shuffled, -j 4") << shuffled << "4";
    }

    void takesWhateverTheOrder() {
        QFETCH(QStringList, files);
        QFETCH(QString, jobs);
        if (m_takesReference.isEmpty()) {
            const QString top = freshTop();
            QVERIFY(runCommand({"-i", "Horn", "-o", top, "-j", "1", input("c4.wav"),
                                input("e4.wav"), input("a4-lang.wav")})
                        .status == analyse::kExitOk);
            m_takesReference = snapshot(top + "/Horn");
        }
        const QString top = freshTop();
        QStringList args{"-i", "Horn", "-o", top, "-j", jobs};
        for (const QString &f : files)
            args << input(f);
        const Run run = runCommand(args);
        QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
        QCOMPARE(run.err.count("noch eine Aufnahme von a4, nicht genommen"), 3);
        QCOMPARE(snapshot(top + "/Horn"), m_takesReference);
    }

    // A folder gives its audio files sorted by name, letters without regard
    // to case ("a" before "B", which byte order puts first); a sub-folder
    // and a file of another kind are named and
    // skipped, a hidden file passed over without a word.
    void folderArgument_data() {
        QTest::addColumn<QString>("spelling"); // of the folder on the command line
        QTest::newRow("folder") << "aufnahmen";
        QTest::newRow("folder/") << "aufnahmen/";
    }

    void folderArgument() {
        QFETCH(QString, spelling);
        const QString dir = input("aufnahmen");
        if (!QFileInfo::exists(dir)) {
            QVERIFY(QDir().mkpath(dir + "/unter"));
            QVERIFY(QFile::copy(input("a4.wav"), dir + "/B-a4.wav"));
            QVERIFY(QFile::copy(input("c4.wav"), dir + "/a-c4.WAV"));
            QVERIFY(QFile::copy(input("e4.wav"), dir + "/unter/e4.wav"));
            QVERIFY(tmp.writeFile(dir + "/notiz.txt", "zweite Sitzung\n"));
            QVERIFY(tmp.writeFile(dir + "/._B-a4.wav", "Mac"));
        }
        const QString top = freshTop();
        const Run run = runCommand({"-i", "Horn", "-o", top, input(spelling)});
        QVERIFY2(run.status == analyse::kExitOk, qPrintable(run.err));
        QCOMPARE(viewer::tones(viewer::read(top + "/Horn")), (QStringList{"c4", "a4"}));
        const QString prefix = input("aufnahmen") + '/';
        const qsizetype first = run.err.indexOf("1/2 " + prefix + "a-c4.WAV: c4");
        QVERIFY2(first >= 0 && run.err.indexOf("2/2 " + prefix + "B-a4.wav: a4") > first,
                 qPrintable(run.err));
        QCOMPARE(run.err.count("klano-analyse: „" + prefix +
                               "notiz.txt“: keine Audiodatei (nach der Endung des Namens); "
                               "übersprungen.\n"),
                 1);
        QCOMPARE(run.err.count("klano-analyse: „" + prefix +
                               "unter“: ein Unterordner; Unterordner werden nicht gelesen.\n"),
                 1);
        QVERIFY2(!run.err.contains("._B-a4.wav"), qPrintable(run.err));
    }

    // A run killed after its tone files are in place and before CONTENTS
    // is leaves a folder whose rows all find their files; its temporary
    // file is hidden from the viewer, and the next run clears it away and
    // finishes the job.
    void interruptedWrite_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("inputs");
        QTest::newRow("--add") << "--add" << QStringList{"e4.wav"};
        QTest::newRow("--replace") << "--replace" << QStringList{"e4.wav", "a4-lang.wav"};
    }

    void interruptedWrite() {
        QFETCH(QString, option);
        QFETCH(QStringList, inputs);
        const QString top = freshTop(), folder = top + "/Horn";
        QVERIFY(
            runCommand({"-i", "Horn", "-o", top, input("c4.wav"), input("a4-kurz.wav")}).status ==
            analyse::kExitOk);
        const QByteArray oldContents = fileBytes(folder + "/CONTENTS");
        QStringList args{"-i", "Horn", "-o", top, option};
        for (const QString &i : inputs)
            args << input(i);

        const RealRun killed = runReal(args, {"KLANO_FAULT_KILL_AT=CONTENTS"});
        QCOMPARE(killed.exit, QProcess::CrashExit);
        QCOMPARE(fileBytes(folder + "/CONTENTS"), oldContents);
        checkReadable(folder);
        QCOMPARE(viewer::tones(viewer::read(folder)), (QStringList{"c4", "a4"}));
        QStringList expected{"CONTENTS", "Horn a4.txt", "Horn c4.txt", "Horn e4.txt"};
        if (option == "--replace")
            expected.insert(1, "Ersetzt");
        QCOMPARE(viewerEntries(folder), expected);
        QCOMPARE(temporaries(folder).size(), 1); // the new CONTENTS, never in place

        const Run again = runCommand(args);
        QVERIFY2(again.status == analyse::kExitOk, qPrintable(again.err));
        checkReadable(folder);
        QCOMPARE(viewer::tones(viewer::read(folder)), (QStringList{"c4", "e4", "a4"}));
        QCOMPARE(temporaries(folder), QStringList{});
    }

    // A second run into a folder that another holds waits, says so, and
    // adds to what the holder left, so that no row is lost.
    void secondRunWaits() {
        const QString top = freshTop(), folder = top + "/Horn";
        QVERIFY(runCommand({"-i", "Horn", "-o", top, input("c4.wav")}).status == analyse::kExitOk);
        const int held =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        QProcess second;
        second.setReadChannel(QProcess::StandardError);
        second.start(KLANO_ANALYSE, {"-i", "Horn", "-o", top, "--add", input("e4.wav")});
        QByteArray err;
        while (!err.contains("sobald er fertig ist.\n") && second.waitForReadyRead(30000))
            err += second.readAllStandardError();
        QVERIFY2(err.contains("klano-analyse: Ein anderer Lauf schreibt gerade in „" +
                              QFile::encodeName(folder) +
                              "“; es geht weiter, sobald er fertig ist."),
                 err.constData());
        QCOMPARE(second.state(), QProcess::Running);
        // Meanwhile the holder adds a row of its own, by hand.
        const QByteArray added = fileBytes(folder + "/CONTENTS") + " a4   2\n";
        QVERIFY(tmp.writeFile(folder + "/CONTENTS", added));
        ::close(held);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), analyse::kExitOk);
        QCOMPARE(viewer::tones(viewer::read(folder)), (QStringList{"c4", "e4", "a4"}));
    }

    // A disk that fills up while the new files are written: named as
    // such, status 1, and the folder as it was, without leftovers. On a
    // small tmpfs where a mount of one's own is allowed (a user namespace),
    // and a sync that reports a full disk, as late-allocating and network
    // file systems do.
    void fullDisk_data() {
        QTest::addColumn<int>("tmpfsKiB"); // 0: the sync reports it
        QTest::addColumn<QString>("unwritten");
        // The seed takes three pages of 4 KiB, each new file one.
        QTest::newRow("tmpfs: a tone file does not fit") << 16 << "Horn g4.txt";
        QTest::newRow("tmpfs: CONTENTS does not fit") << 20 << "CONTENTS";
        QTest::newRow("the sync finds the disk full") << 0 << "Horn e4.txt";
    }

    void fullDisk() {
        QFETCH(int, tmpfsKiB);
        QFETCH(QString, unwritten);
        const QString seedTop = freshTop();
        QVERIFY(
            runCommand({"-i", "Horn", "-o", seedTop, input("c4.wav"), input("a4.wav")}).status ==
            analyse::kExitOk);
        const QMap<QString, QByteArray> before = snapshot(seedTop + "/Horn");
        const QString top = freshTop(), folder = top + "/Horn";
        const QStringList args{"-i", "Horn", "-o", top, "--add", input("e4.wav"), input("g4.wav")};
        RealRun run;
        if (tmpfsKiB == 0) {
            QVERIFY(QDir().mkpath(folder));
            for (auto f = before.begin(); f != before.end(); ++f)
                QVERIFY(tmp.writeFile(folder + '/' + f.key(), f.value()));
            run = runReal(args, {"KLANO_FAULT_FULL_AT_SYNC=1"});
        } else {
            // The tmpfs lives as long as its namespace: the folder is
            // copied in before the run and out after it.
            const QString out = freshTop();
            // sh -c SCRIPT sh MOUNT SEED OUT PROGRAM ARGUMENTS…
            const QString script = QStringLiteral("m=$1 s=$2 o=$3; shift 3\n"
                                                  "mount -t tmpfs -o size=%1k tmpfs \"$m\" || "
                                                  "exit 99\n"
                                                  "cp -a \"$s/Horn\" \"$m/\" || exit 98\n"
                                                  "\"$@\"; status=$?\n"
                                                  "cp -a \"$m/Horn\" \"$o/\" || exit 98\n"
                                                  "exit $status\n")
                                       .arg(tmpfsKiB);
            QProcess probe;
            probe.start("unshare", {"-rm", "true"});
            if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit ||
                probe.exitCode() != 0)
                QSKIP("No mount namespace of our own here (unshare -rm fails); the sync row "
                      "still covers a full disk.");
            QProcess process;
            process.start("unshare", QStringList{"-rm", "sh", "-c", script, "sh", top, seedTop, out,
                                                 KLANO_ANALYSE} +
                                         args);
            QVERIFY(process.waitForFinished(120000));
            run = {process.exitStatus(), process.exitCode(),
                   QString::fromUtf8(process.readAllStandardError())};
            QVERIFY2(run.status != 99 && run.status != 98, qPrintable(run.err));
            QVERIFY(QDir(folder).removeRecursively() || !QFileInfo::exists(folder));
            QVERIFY(QDir().rename(out + "/Horn", folder));
        }
        QCOMPARE(run.exit, QProcess::NormalExit);
        QCOMPARE(run.status, analyse::kExitSomeFailed);
        QVERIFY2(run.err.contains("klano-analyse: Der Datenträger ist voll: „" + folder + '/' +
                                  unwritten +
                                  "“ lässt sich nicht schreiben. Nichts geschrieben; „" + folder +
                                  "“ bleibt, wie er war.\n"),
                 qPrintable(run.err));
        QCOMPARE(snapshot(folder), before);
        checkReadable(folder);
    }

private:
    QMap<QString, QByteArray> m_takesReference;
};

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
