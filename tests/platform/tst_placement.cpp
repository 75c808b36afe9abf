// SPDX-License-Identifier: GPL-3.0-or-later
// Where windows open and how they fit the screen, as plain arithmetic: the
// cascade over a parent, a frame larger than the free area, and the first
// size on a small screen.
#include "platform/window/Placement.h"

#include <QTest>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Spots = std::vector<QPoint>;

} // namespace

Q_DECLARE_METATYPE(Spots)

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    // Frames of 100 x 50 over a parent frame on a 400 x 300 area at 0,0.
    void cascadePosition_data() {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<Spots>("taken");
        QTest::addColumn<QPoint>("expected");
        const QRect mid(50, 40, 200, 150);
        QTest::newRow("first: one step right of and below the parent")
            << mid << Spots{} << QPoint(72, 62);
        QTest::newRow("next spot while the first is taken")
            << mid << Spots{{72, 62}} << QPoint(94, 84);
        QTest::newRow("a closed gap is filled again")
            << mid << Spots{{72, 62}, {116, 106}} << QPoint(94, 84);
        // 72 + 22k + 100 <= 400 and 62 + 22k + 50 <= 300 allow k up to 8.
        Spots run;
        for (int k = 0; k <= 8; ++k)
            run.push_back(QPoint(72 + 22 * k, 62 + 22 * k));
        QTest::newRow("the run ends at the edge: starts again, shifted")
            << mid << run << QPoint(72 + 7, 62);
        QTest::newRow("parent at the right edge: kept inside")
            << QRect(380, 10, 200, 150) << Spots{} << QPoint(300, 32);
        QTest::newRow("parent above the area: kept inside")
            << QRect(-60, -90, 200, 150) << Spots{} << QPoint(0, 0);
        // No step fits below the first spot, so runs near the parent would
        // all be held to it.
        QTest::newRow("parent at the bottom edge, spot taken: next run at the top left")
            << QRect(10, 280, 200, 150) << Spots{{32, 250}} << QPoint(7, 0);
        QTest::newRow("parent at the right edge, spot taken: next run at the top left")
            << QRect(380, 10, 200, 150) << Spots{{300, 32}} << QPoint(7, 0);
        QTest::newRow("next run at the top left goes on cascading")
            << QRect(380, 10, 200, 150) << Spots{{300, 32}, {7, 0}} << QPoint(29, 22);
    }
    void cascadePosition() {
        QFETCH(QRect, parent);
        QFETCH(Spots, taken);
        QFETCH(QPoint, expected);
        const QRect available(0, 0, 400, 300);
        const QPoint p =
            platform::cascadePosition(parent, QSize(100, 50), available, [&](const QPoint &q) {
                return std::find(taken.begin(), taken.end(), q) != taken.end();
            });
        QCOMPARE(p, expected);
        QVERIFY(available.contains(QRect(p, QSize(100, 50))));
    }

    // Wherever the parent is, the windows of a batch open at spots of their
    // own, so that each one's title bar shows.
    void cascadeNeverPilesUp_data() {
        QTest::addColumn<QRect>("parent");
        QTest::newRow("middle") << QRect(100, 100, 640, 500);
        QTest::newRow("right half") << QRect(640, 40, 640, 500);
        QTest::newRow("bottom") << QRect(100, 500, 640, 500);
        QTest::newRow("bottom right corner") << QRect(900, 700, 640, 500);
        QTest::newRow("off the top left") << QRect(-300, -200, 640, 500);
    }
    void cascadeNeverPilesUp() {
        QFETCH(QRect, parent);
        const QRect available(0, 0, 1280, 800);
        const QSize frame(632, 352);
        std::set<std::pair<int, int>> taken;
        for (int i = 0; i < 34; ++i) {
            const QPoint p =
                platform::cascadePosition(parent, frame, available, [&](const QPoint &q) {
                    return taken.count({q.x(), q.y()}) != 0;
                });
            QVERIFY2(available.contains(QRect(p, frame)), qPrintable(QString::number(i)));
            QVERIFY2(taken.insert({p.x(), p.y()}).second,
                     qPrintable(QStringLiteral("window %1 on a taken spot").arg(i)));
        }
    }

    // However many windows are open, every new one lies on the screen.
    void cascadeStaysInside() {
        const QRect available(0, 0, 800, 600);
        const QSize frame(632, 320);
        std::set<std::pair<int, int>> taken;
        for (int i = 0; i < 120; ++i) {
            const QPoint p = platform::cascadePosition(QRect(100, 200, 640, 500), frame, available,
                                                       [&](const QPoint &q) {
                                                           return taken.count({q.x(), q.y()}) != 0;
                                                       });
            QVERIFY2(available.contains(QRect(p, frame)), qPrintable(QString::number(i)));
            taken.insert({p.x(), p.y()});
        }
    }

    // A frame larger than the free area (a large desktop scale on a small
    // screen) keeps its top left corner on the area, where its title
    // begins, wherever its parent is; it overhangs right and below.
    void frameLargerThanTheAreaKeepsItsTopLeftInside_data() {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("expected");
        // The area is 400 x 300 at 100,50.
        QTest::newRow("wider, parent in the middle")
            << QRect(150, 90, 200, 150) << QSize(500, 50) << QPoint(100, 112);
        QTest::newRow("wider, parent off the left edge")
            << QRect(-300, 90, 200, 150) << QSize(500, 50) << QPoint(100, 112);
        QTest::newRow("taller, parent in the middle")
            << QRect(150, 90, 200, 150) << QSize(100, 400) << QPoint(172, 50);
        QTest::newRow("wider and taller, parent off the bottom right")
            << QRect(600, 500, 200, 150) << QSize(500, 400) << QPoint(100, 50);
    }
    void frameLargerThanTheAreaKeepsItsTopLeftInside() {
        QFETCH(QRect, parent);
        QFETCH(QSize, frame);
        QFETCH(QPoint, expected);
        const QRect available(100, 50, 400, 300);
        const QPoint p = platform::cascadePosition(parent, frame, available, nullptr);
        QCOMPARE(p, expected);
    }

    void fittedContentSize_data() {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("expected");
        // A minimum of 640 x 300 throughout.
        QTest::newRow("fits") << QSize(640, 478) << QSize(1280, 960) << QSize(640, 478);
        QTest::newRow("fits exactly") << QSize(640, 478) << QSize(640, 478) << QSize(640, 478);
        QTest::newRow("too tall: cut to the room")
            << QSize(640, 478) << QSize(960, 420) << QSize(640, 420);
        QTest::newRow("too wide: cut to the room")
            << QSize(900, 478) << QSize(700, 600) << QSize(700, 478);
        QTest::newRow("room below the minimum: the minimum")
            << QSize(640, 478) << QSize(600, 250) << QSize(640, 300);
    }
    void fittedContentSize() {
        QFETCH(QSize, content);
        QFETCH(QSize, room);
        QFETCH(QSize, expected);
        QCOMPARE(platform::fittedContentSize(content, QSize(640, 300), room), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
