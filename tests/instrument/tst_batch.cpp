// SPDX-License-Identifier: GPL-3.0-or-later
// Long batches of the show command: their progress and its cancel button,
// the stop when the system's memory runs short, and closing all of the
// largest batch that memory allows at once.

#include "../support/RecordingDesktop.h"
#include "../support/TestDatabase.h"
#include "../support/TestSession.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"
#include "spectrum/SpectWindow.h"

#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <cstdint>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// n CONTENTS rows of the same tone, all matched to its one file.
QByteArray sameTone(int n) {
    const QByteArray line =
        QByteArrayLiteral(" C4   1  12 -12.0   261.63   261.50          0.100  1.500   1234.5\n");
    QByteArray contents;
    contents.reserve(line.size() * n);
    for (int i = 0; i < n; ++i)
        contents += line;
    return contents;
}

QString progressText(int window, int total) {
    return QStringLiteral("Spektrumfenster %1 von %2 …").arg(window).arg(total);
}

QString memoryMessage(int opened, int total) {
    return QStringLiteral("Für weitere Spektrumfenster ist nicht genug Arbeitsspeicher frei. "
                          "Geöffnet wurden %1 von %2.")
        .arg(opened)
        .arg(total);
}

// The memory figure with which the show command opens exactly `windows`
// windows when each takes what it reckons with.
qint64 memoryFor(int windows) {
    return InstrWindow::kMemoryReserve + windows * InstrWindow::kWindowMemory;
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;
    TestDatabase db;

    // An instrument window of `rows` rows of one tone, every row selected.
    std::shared_ptr<InstrWindow> openSelected(int rows) {
        const base::FolderItem folder =
            db.instrument(QStringLiteral("Viele %1").arg(rows), sameTone(rows), {"oboe c4.txt"});
        auto w = InstrWindow::create();
        w->setTitle(folder.name());
        w->InstrFolder = folder;
        w->OpenInstrument(folder.child(QStringLiteral("CONTENTS")));
        // At once, as Ctrl+A selects: row by row, each selection change
        // would count the whole selection again.
        w->control<platform::ListBox>(QStringLiteral("ListBox1"))->view()->selectAll();
        return w;
    }
    static void show(const std::shared_ptr<InstrWindow> &w) {
        w->control<platform::PushButton>(QStringLiteral("ButtonZeigen"))->push();
    }
    static int openSpectWindows() {
        int n = 0;
        for (const auto &w : platform::Window::openWindows())
            n += std::dynamic_pointer_cast<SpectWindow>(w) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() { startTestApplication(); }

    void cleanup() {
        desk.option = false;
        desk.onOptionKey = nullptr;
        desk.onMessage = nullptr;
        closeAllWindows();
        desk.messages.clear();
        desk.questions.clear();
        desk.answer = false;
        desk.progressSteps.clear();
        desk.cancelAfterSteps = -1;
        desk.memory = -1;
        desk.memoryPerQuery = 0;
        desk.memoryQueries = 0;
    }

    // From the question's threshold on, every window of the batch is
    // announced before it opens; below it nothing shows progress.
    void progressFromTheQuestionOn_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("withProgress");
        QTest::newRow("100 rows: no question, no progress") << 100 << false;
        QTest::newRow("101 rows") << 101 << true;
        QTest::newRow("150 rows") << 150 << true;
    }
    void progressFromTheQuestionOn() {
        QFETCH(int, rows);
        QFETCH(bool, withProgress);
        auto w = openSelected(rows);
        desk.answer = true;
        show(w);
        QCOMPARE(int(w->win.size()) - 1, rows);
        QVERIFY(!desk.progressShown);
        if (!withProgress) {
            QCOMPARE(desk.progressSteps.size(), std::size_t(0));
            return;
        }
        QCOMPARE(desk.progressSteps.size(), std::size_t(1));
        const QStringList &steps = desk.progressSteps.front();
        QCOMPARE(steps.size(), rows);
        QCOMPARE(steps.front(), progressText(1, rows));
        QCOMPARE(steps.back(), progressText(rows, rows));
        QVERIFY(desk.messages.isEmpty());
    }

    // "Abbrechen" stops the batch after the window being opened; the windows
    // opened so far stay, and no more open afterwards.
    void cancelledBatchKeepsItsWindows_data() {
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("before the first window") << 0;
        QTest::newRow("after one window") << 1;
        QTest::newRow("after 40 windows") << 40;
        QTest::newRow("before the last window") << 149;
    }
    void cancelledBatchKeepsItsWindows() {
        QFETCH(int, cancelAfter);
        auto w = openSelected(150);
        desk.answer = true;
        desk.cancelAfterSteps = cancelAfter;
        show(w);
        QCOMPARE(int(w->win.size()) - 1, cancelAfter);
        QCOMPARE(desk.progressSteps.size(), std::size_t(1));
        QCOMPARE(desk.progressSteps.front().size(), cancelAfter + 1);
        QCOMPARE(desk.progressSteps.front().back(), progressText(cancelAfter + 1, 150));
        QVERIFY(!desk.progressShown);
        QVERIFY(desk.messages.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(openSpectWindows(), cancelAfter);
        QCOMPARE(int(w->win.size()) - 1, cancelAfter);
        for (std::size_t i = 1; i < w->win.size(); ++i) {
            QVERIFY(w->win[i]->isVisible());
            QCOMPARE(w->win[i]->title(), QStringLiteral("oboe c4.txt"));
        }
    }

    // Before each window the show command asks how much memory the system
    // has left; one that would leave too little is not opened, and the user
    // is told how many were.
    void memoryStopsTheBatch_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("memory"); // -1: the system does not tell
        QTest::addColumn<qint64>("perWindow");
        QTest::addColumn<int>("windows");

        QTest::newRow("not told: every window") << 3 << qint64(-1) << qint64(0) << 3;
        QTest::newRow("plenty") << 3 << memoryFor(1000) << InstrWindow::kWindowMemory << 3;
        QTest::newRow("room for exactly three")
            << 3 << memoryFor(3) << InstrWindow::kWindowMemory << 3;
        QTest::newRow("room for two of three")
            << 3 << memoryFor(2) << InstrWindow::kWindowMemory << 2;
        QTest::newRow("a byte short of one") << 3 << memoryFor(1) - 1 << qint64(0) << 0;
        QTest::newRow("no memory at all") << 3 << qint64(0) << qint64(0) << 0;
        QTest::newRow("a long batch, room for 60")
            << 150 << memoryFor(60) << InstrWindow::kWindowMemory << 60;
        // 1 GiB free and 10 MiB less before each window: before the 52nd
        // 514 MiB are left, less than 512 MiB and a window's 4 MiB.
        QTest::newRow("others take memory meanwhile") << 150 << 1024 * kMiB << 10 * kMiB << 51;
    }
    void memoryStopsTheBatch() {
        QFETCH(int, rows);
        QFETCH(qint64, memory);
        QFETCH(qint64, perWindow);
        QFETCH(int, windows);
        auto w = openSelected(rows);
        desk.answer = true;
        desk.memory = memory;
        desk.memoryPerQuery = perWindow;
        bool progressAtMessage = true;
        desk.onMessage = [&](const QString &) { progressAtMessage = desk.progressShown; };
        show(w);
        QCOMPARE(int(w->win.size()) - 1, windows);
        QCOMPARE(openSpectWindows(), windows);
        // Asked before every window opened, and before the one refused.
        QCOMPARE(desk.memoryQueries, std::min(windows + 1, rows));
        if (windows == rows) {
            QVERIFY(desk.messages.isEmpty());
        } else {
            QCOMPARE(desk.messages, QStringList{memoryMessage(windows, rows)});
            // The message is not hidden behind the progress.
            QVERIFY(!progressAtMessage);
        }
        QVERIFY(!desk.progressShown);
    }

    // The largest batch the memory check lets a typical machine open (16 GB,
    // 12 GiB of it free), closed at once with the Option key held all the
    // time: every window closed runs Closeall again. It finishes with every
    // window closed and win as it was, and the stack it needs does not grow
    // with the batch.
    void closingAllOfTheLargestBatchFinishes() {
        const qint64 typicalFree = 12 * 1024 * kMiB;
        const int largest =
            int((typicalFree - InstrWindow::kMemoryReserve) / InstrWindow::kWindowMemory);
        QVERIFY(largest > 2000);
        auto w = openSelected(largest + 10);
        desk.answer = true;
        desk.memory = typicalFree;
        desk.memoryPerQuery = InstrWindow::kWindowMemory;
        show(w);
        QCOMPARE(desk.messages, QStringList{memoryMessage(largest, largest + 10)});
        QCOMPARE(int(w->win.size()) - 1, largest);
        const auto before = w->win;

        // Where the stack stands each time a close asks for the Option key.
        std::uintptr_t deepest = UINTPTR_MAX;
        std::uintptr_t shallowest = 0;
        int asked = 0;
        desk.onOptionKey = [&] {
            // The frame itself, not a local's address: AddressSanitizer may
            // keep locals on a stack of its own, apart from the thread's.
            const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            deepest = std::min(deepest, at);
            shallowest = std::max(shallowest, at);
            ++asked;
        };
        desk.option = true;
        QVERIFY(w->win[1]->_AblageSchließen_Action());
        desk.option = false;

        QCOMPARE(asked, largest);
        for (std::size_t i = 1; i < before.size(); ++i)
            QVERIFY2(w->win[i]->isClosed(), qPrintable(QString::number(i)));
        QVERIFY(w->win == before);
        QVERIFY(!w->closeSpect);
        QVERIFY(!w->isClosed());
        QCOMPARE(openSpectWindows(), 0);
        // Nested one level per window, thousands of windows would need
        // megabytes; one close inside another needs a few kilobytes.
        QVERIFY2(shallowest - deepest < 64 * 1024,
                 qPrintable(QStringLiteral("stack spread %1 bytes").arg(shallowest - deepest)));
    }
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
