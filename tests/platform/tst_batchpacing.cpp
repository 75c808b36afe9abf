// SPDX-License-Identifier: GPL-3.0-or-later
// How long each window of a batch waits for the one before, for a given
// sequence of windows that the window system showed and the window manager
// gave the keyboard, or did not. Followed on a clock of its own, a
// millisecond at a time, so short timeouts say the same as long ones.

#include "platform/windowsystem/WindowBatch.h"

#include <QList>
#include <QStringList>
#include <QtTest>

using platform::BatchPacer;
using platform::BatchPacing;
using platform::LastWindowState;

namespace {

// A window as the batch sees it after it was shown: on screen after
// `shownAt` ms, given the keyboard after `focusAt` ms (-1: never), closed
// after `closedAt` ms (-1: never).
struct Arrival {
    int shownAt = 0;
    int focusAt = -1;
    int closedAt = -1;
};

// "5/8": on screen at 5 ms, the keyboard at 8 ms; "5/-": never the
// keyboard; "-/-": never on screen; "5/-/12": closed at 12 ms.
QList<Arrival> arrivals(const QString &spec) {
    QList<Arrival> list;
    for (const QString &token : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u'/');
        const auto ms = [&](int i) {
            return i < parts.size() && parts[i] != QLatin1String("-") ? parts[i].toInt() : -1;
        };
        list.append({ms(0), ms(1), ms(2)});
    }
    return list;
}

// The wait before each next window, in ms, one per window that has one
// after it.
QList<int> waits(const BatchPacing &pacing, bool seesFocus, const QList<Arrival> &windows) {
    BatchPacer pacer(pacing, seesFocus);
    QList<int> result;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Arrival &w = windows[i];
        pacer.windowShown();
        const auto at = [&](int t) {
            const auto reached = [t](int when) { return when >= 0 && t >= when; };
            return LastWindowState{.closed = reached(w.closedAt),
                                   .onScreen = reached(w.shownAt),
                                   .focused = reached(w.focusAt)};
        };
        pacer.beginWait();
        int t = 0;
        while (pacer.waiting(at(t), t) && t < 100000)
            ++t;
        pacer.endWait(at(t));
        result.append(t);
    }
    return result;
}

// The pacing on XWayland, with short times.
constexpr BatchPacing kXWayland{.freeWindows = 3,
                                .intervalMs = 20,
                                .showTimeoutMs = 100,
                                .waitForShow = true,
                                .focusTimeoutMs = 50,
                                .focusTrials = 2};
constexpr BatchPacing kDirect{
    .freeWindows = 0, .intervalMs = 0, .showTimeoutMs = 100, .waitForShow = true};
constexpr BatchPacing kHeadless{
    .freeWindows = 0, .intervalMs = 0, .showTimeoutMs = 0, .waitForShow = false};

} // namespace

Q_DECLARE_METATYPE(BatchPacing)

class TestBatchPacing : public QObject {
    Q_OBJECT

private slots:
    void waits_data() {
        QTest::addColumn<BatchPacing>("pacing");
        QTest::addColumn<bool>("seesFocus");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QList<int>>("expected");

        QTest::newRow("keyboard each time: each waits for it")
            << kXWayland << true << "5/8 5/9 5/12 5/8 5/8" << QList<int>{8, 9, 12, 8, 8};
        QTest::newRow("keyboard only after the show: the show first")
            << kXWayland << true << "30/10 5/40" << QList<int>{30, 40};
        QTest::newRow("two without the keyboard: the interval paces the rest")
            << kXWayland << true << "5/8 5/- 5/- 5/- 5/8 5/-" << QList<int>{8, 50, 50, 20, 20, 20};
        QTest::newRow("the keyboard in between starts the count anew")
            << kXWayland << true << "5/- 5/8 5/- 5/8 5/- 5/-" << QList<int>{50, 8, 50, 8, 50, 50};
        QTest::newRow("a slow show doubles the pause")
            << kXWayland << true << "5/- 5/- 5/- 15/- 30/-" << QList<int>{50, 50, 20, 30, 60};
        QTest::newRow("never shown: the show's timeout, then twice that")
            << kXWayland << true << "5/- 5/- -/- 5/-" << QList<int>{50, 50, 200, 20};
        QTest::newRow("a window closed meanwhile stops the wait")
            << kXWayland << true << "5/-/12 5/8" << QList<int>{12, 8};
        QTest::newRow("focus not seen: free windows once shown, then the interval")
            << kXWayland << false << "2/8 2/8 2/8 2/8 2/8" << QList<int>{2, 2, 20, 20, 20};
        QTest::newRow("plain X11 or Wayland: until shown")
            << kDirect << true << "5/8 30/- -/-" << QList<int>{5, 30, 100};
        QTest::newRow("headless: no wait") << kHeadless << false << "-/- -/-" << QList<int>{0, 0};
    }
    void waits() {
        QFETCH(BatchPacing, pacing);
        QFETCH(bool, seesFocus);
        QFETCH(QString, windows);
        QFETCH(QList<int>, expected);
        QCOMPARE(::waits(pacing, seesFocus, arrivals(windows)), expected);
    }
};

QTEST_GUILESS_MAIN(TestBatchPacing)
#include "tst_batchpacing.moc"
