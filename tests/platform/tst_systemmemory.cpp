// SPDX-License-Identifier: GPL-3.0-or-later
// The system's free memory as Linux reports it in /proc/meminfo.

#include "platform/desktop/SystemMemory.h"

#include <QtTest>

// Checks the reading of free memory twice over: the parser on fixed texts, then the live query on
// the running system. Both give bytes, with -1 for a figure that cannot be had, so that 0 remains
// a genuine reading.
class TestSystemMemory : public QObject {
    Q_OBJECT

private slots:
    void memAvailable_data() {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("bytes");
        // Widened before multiplying, as the product 24739053568 does not fit 32 bits.
        QTest::newRow("a real file's lines")
            << QByteArray("MemTotal:       24683520 kB\nMemFree:        22484480 kB\n"
                          "MemAvailable:   24159232 kB\nBuffers:          102400 kB\n")
            << qint64(24159232) * 1024;
        QTest::newRow("first line, no line end")
            << QByteArray("MemAvailable: 1 kB") << qint64(1024);
        QTest::newRow("zero") << QByteArray("MemAvailable: 0 kB\n") << qint64(0);
        QTest::newRow("MemFree is not MemAvailable")
            << QByteArray("MemTotal: 100 kB\nMemFree: 50 kB\n") << qint64(-1);
        QTest::newRow("a kernel before MemAvailable") << QByteArray() << qint64(-1);
        QTest::newRow("no number") << QByteArray("MemAvailable: viel kB\n") << qint64(-1);
        QTest::newRow("negative") << QByteArray("MemAvailable: -5 kB\n") << qint64(-1);
        QTest::newRow("an unknown unit") << QByteArray("MemAvailable: 5 MB\n") << qint64(-1);
        // The number itself still fits qint64, but times 1024 it would overflow.
        QTest::newRow("too large for bytes")
            << QByteArray("MemAvailable: 9223372036854775807 kB\n") << qint64(-1);
        // The name must match from the start of the line: 3 * 1024 = 3072, where a plain substring
        // search would find the 7 first.
        QTest::newRow("a line that only starts alike")
            << QByteArray("XMemAvailable: 7 kB\nMemAvailable: 3 kB\n") << qint64(3072);
    }
    void memAvailable() {
        QFETCH(QByteArray, meminfo);
        QFETCH(qint64, bytes);
        QCOMPARE(platform::memAvailableFromMeminfo(meminfo), bytes);
    }

    // This system tells (the tests run on Linux), and it has some memory.
    void theSystemsFigure() {
#ifdef Q_OS_LINUX
        // Being above 0 also rules out the -1 of a failed reading.
        QVERIFY(platform::systemAvailableMemory() > 0);
#else
        QCOMPARE(platform::systemAvailableMemory(), qint64(-1));
#endif
    }
};

// Creates no application object, so the tested functions have to work without one.
QTEST_APPLESS_MAIN(TestSystemMemory)
#include "tst_systemmemory.moc"
