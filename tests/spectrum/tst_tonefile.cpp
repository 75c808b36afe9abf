// SPDX-License-Identifier: GPL-3.0-or-later
// Reading tone files into the harmonic table.

#include "../support/TestDatabase.h"
#include "SpectTestSupport.h"
#include "spectrum/core/ToneFile.h"

#include <QtTest>
#include <clocale>
#include <cstring>
#include <limits>
#include <sys/stat.h>

using spectrum::ToneTable;
// Lets a table travel in a QVariant, which the test data columns need. The macro has to stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(ToneTable)

class TestToneFile : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;
    TestDatabase dir;

    // Ends the program on failure, because QVERIFY would need a bare return, which a function with
    // a result cannot have.
    base::FolderItem writeFile(const QString &name, const QByteArray &bytes) {
        if (!dir.writeFile(name, bytes))
            qFatal("cannot write %s", qPrintable(dir.path(name)));
        return dir.item(name);
    }

private slots:
    void initTestCase() {
        // The locale of the environment, as for a program started from a
        // desktop; the German run below proves the reader does not follow it.
        std::setlocale(LC_ALL, "");
        // Without this check a German run on a machine lacking that locale would fall back to the
        // decimal point and pass without testing anything.
        if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("de_DE")))
            QVERIFY2(std::strcmp(std::localeconv()->decimal_point, ",") == 0,
                     "the German locale is not installed");
        QVERIFY(dir.isValid());
        startTestApplication();
    }
    // Several cases check that no message was shown, so messages from an earlier case must not
    // remain.
    void cleanup() {
        closeAllWindows();
        desk.messages.clear();
    }

    // The level is in characters 0 to 9 and the phase in 10 to 19. The columns count, not the
    // blanks between the numbers.
    void parsesFixedColumns_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("phase");
        QTest::newRow("level and phase") << "-6.02     1.57" << -6.02 << 1.57;
        QTest::newRow("blanks before both") << "  -40.5      -3.14" << -40.5 << -3.14;
        // A line that ends inside or right after the first field has no phase, which then reads as
        // 0.
        QTest::newRow("8 characters") << "-12.5678" << -12.5678 << 0.0;
        QTest::newRow("exactly 10 characters") << "-20.000000" << -20.0 << 0.0;
        QTest::newRow("empty") << "" << 0.0 << 0.0;
        // The cut falls after ten characters whatever they are: 1234567890 is the level and the
        // remaining 123 the phase.
        QTest::newRow("fields run together") << "1234567890123" << 1234567890.0 << 123.0;
        // The phase field has room for 1.23456789; the final 5 is the 21st character and is
        // dropped.
        QTest::newRow("beyond position 20 ignored")
            << "-1        1.234567895" << -1.0 << 1.23456789;
        QTest::newRow("not numbers") << "abc       xyz" << 0.0 << 0.0;
        // The number at the start of a field counts and the text after it is ignored; a field that
        // starts with text gives 0.
        QTest::newRow("number then text") << "-7.5dB    0.5rad" << -7.5 << 0.5;
        QTest::newRow("exponent") << "-1e1      2.5E-1" << -10.0 << 0.25;
    }
    void parsesFixedColumns() {
        QFETCH(QString, line);
        QFETCH(double, level);
        QFETCH(double, phase);
        const auto v = spectrum::parseToneLine(line);
        // For doubles QCOMPARE allows a tiny relative difference, still far smaller than the
        // dropped digit in the row above position 20 would make.
        QCOMPARE(v[0], level);
        QCOMPARE(v[1], phase);
    }

    // What the file holds, how many harmonics the list claims, the table.
    void readsTable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<ToneTable>("expected");
        // The table has Anzahl + 1 rows, filled with zeros at first. Two lines with Anzahl 2 fill
        // rows 0 and 1 and leave row 2 untouched.
        QTest::newRow("Anzahl lines: spare row stays 0")
            << QByteArray("-1        0.1\n-2        0.2\n") << 2
            << ToneTable{{-1, 0.1}, {-2, 0.2}, {0, 0}};
        QTest::newRow("Anzahl + 1 lines fill the spare row")
            << QByteArray("-1        0.1\n-2        0.2\n-3        0.3\n") << 2
            << ToneTable{{-1, 0.1}, {-2, 0.2}, {-3, 0.3}};
        QTest::newRow("fewer lines leave zeros")
            << QByteArray("-1        0.1\n") << 3 << ToneTable{{-1, 0.1}, {0, 0}, {0, 0}, {0, 0}};
        QTest::newRow("more lines than rows are left unread")
            << QByteArray("-1\n-2\n-3\n-4\n-5\n") << 1 << ToneTable{{-1, 0}, {-2, 0}};
        // Rows follow line numbers, so a blank line leaves its row at zero and -3 lands in row 2,
        // not row 1.
        QTest::newRow("empty line uses up a row")
            << QByteArray("-1\n\n-3\n") << 3 << ToneTable{{-1, 0}, {0, 0}, {-3, 0}, {0, 0}};
        // -5 becomes 0, which still leaves the spare row, and the first line goes there.
        QTest::newRow("negative Anzahl counts as 0")
            << QByteArray("-1\n-2\n") << -5 << ToneTable{{-1, 0}};
        QTest::newRow("empty file") << QByteArray() << 2 << ToneTable{{0, 0}, {0, 0}, {0, 0}};
        QTest::newRow("classic Mac line ends")
            << QByteArray("-1        0.1\r-2        0.2\r") << 1 << ToneTable{{-1, 0.1}, {-2, 0.2}};
        // The pair has to count as one line end. Taken as two, it would put an empty line into row
        // 1 in place of -2.
        QTest::newRow("CR LF line ends") << QByteArray("-1        0.1\r\n-2        0.2\r\n") << 1
                                         << ToneTable{{-1, 0.1}, {-2, 0.2}};
    }
    void readsTable() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, anzahl);
        QFETCH(ToneTable, expected);
        const auto file = writeFile(QStringLiteral("tone.txt"), bytes);

        const auto table = spectrum::readToneFile(file, anzahl);
        QVERIFY(table);
        QCOMPARE(*table, expected);

        // The window's reader gives the same table and keeps the count it drew.
        auto w = SpectWindow::create();
        // The count has to be set before reading, since it decides how many rows the table gets.
        w->Anzahl = anzahl;
        w->ReadFile(file);
        QCOMPARE(w->Werte, expected);
        QCOMPARE(w->Anzahl, std::max(anzahl, 0));
        QVERIFY(desk.messages.isEmpty());
    }

    void hugeFileGivesOnlyTheTableRows() {
        QByteArray bytes;
        bytes.reserve(1000000 * 15);
        // Levels run 0, -1, -2 and so on, padded to the ten characters of their field, so each of
        // the first four rows can be told apart. A line takes 14 bytes, within the 15 reserved for
        // it.
        for (int i = 0; i < 1000000; ++i)
            bytes += QByteArray::number(-(i % 90)).leftJustified(10, ' ') + "0.5\n";
        const auto file = writeFile(QStringLiteral("million.txt"), bytes);

        const auto table = spectrum::readToneFile(file, 3);
        QVERIFY(table);
        QCOMPARE(*table, (ToneTable{{0, 0.5}, {-1, 0.5}, {-2, 0.5}, {-3, 0.5}}));
    }

    // Adding the spare row to the largest 32-bit count would overflow, and a table of that size
    // could not be held. The count is cut to kMaxHarmonics, and the line that does exist is still
    // read.
    void absurdCountIsBounded() {
        const auto file = writeFile(QStringLiteral("short.txt"), "-1\n");
        auto w = SpectWindow::create();
        w->Anzahl = std::numeric_limits<std::int32_t>::max();
        w->ReadFile(file);
        QCOMPARE(w->Anzahl, spectrum::kMaxHarmonics);
        QCOMPARE(w->Werte.size(), std::size_t(spectrum::kMaxHarmonics) + 1);
        QCOMPARE(w->Werte[0][0], -1.0);
    }

    void unreadableFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "gone.txt";
        QTest::newRow("a folder") << "folder";
        // Reading it would wait for a writer for ever.
        QTest::newRow("a named pipe") << "pipe.txt";
    }
    void unreadableFile() {
        QFETCH(QString, name);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        const QByteArray pipe = QFile::encodeName(dir.path(QStringLiteral("pipe.txt")));
        // The case runs once per data row in the same folder, and mkfifo fails if the name exists,
        // so the pipe is made only the first time.
        QVERIFY(QFileInfo::exists(QFile::decodeName(pipe)) ||
                ::mkfifo(pipe.constData(), 0600) == 0);
        const base::FolderItem file(dir.path(name));
        QVERIFY(!spectrum::readToneFile(file, 3));

        // The window shows no harmonics rather than rows of zeros, which
        // would draw as full-height lines; telling the user is the show
        // command's part, before any window opens.
        auto w = SpectWindow::create();
        // Starts from a count other than 0, so that the 0 expected below must come from the failed
        // read.
        w->Anzahl = 3;
        w->Freq = 440;
        w->ReadFile(file);
        QCOMPARE(desk.messages, QStringList());
        QCOMPARE(w->Anzahl, 0);
        // No harmonics still means one row, the spare one, just as in a new window.
        QCOMPARE(w->Werte, (ToneTable{{0, 0}}));
    }
};

QTEST_MAIN(TestToneFile)
#include "tst_tonefile.moc"
