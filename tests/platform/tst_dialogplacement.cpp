// SPDX-License-Identifier: GPL-3.0-or-later
// Where dialogs open: centred on their window, inside the screen's free
// area, cut down to it when they are larger.

#include "platform/desktop/DialogPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestDialogPlacement : public QObject {
    Q_OBJECT

private slots:
    void centredPosition_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("expected");
        // The free area of a 1280 x 800 screen below a 30-pixel panel.
        QTest::newRow("on its window")
            << QRect(100, 100, 600, 400) << QSize(200, 100) << QPoint(300, 250);
        QTest::newRow("no window: the free area's centre")
            << QRect() << QSize(200, 100) << QPoint(540, 365);
        QTest::newRow("a window at the top left: kept inside")
            << QRect(0, 30, 100, 80) << QSize(300, 200) << QPoint(0, 30);
        QTest::newRow("a window at the bottom right: kept inside")
            << QRect(1200, 750, 200, 200) << QSize(300, 200) << QPoint(980, 600);
        QTest::newRow("larger than the area: its top left stays visible")
            << QRect(100, 100, 600, 400) << QSize(1400, 900) << QPoint(0, 30);
        QTest::newRow("a window under a new one still being placed at 0,0")
            << QRect(0, 0, 640, 520) << QSize(500, 100) << QPoint(70, 210);
    }
    void centredPosition() {
        QFETCH(QRect, owner);
        QFETCH(QSize, frame);
        QFETCH(QPoint, expected);
        const QRect available(0, 30, 1280, 770);
        QCOMPARE(platform::centredPosition(owner, frame, available), expected);
    }

    // A dialog larger than the screen opens cut down to it, though not below
    // what its layout needs, centred on its window.
    void largeDialogFitsTheScreen() {
        const QRect available = QApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        owner.setGeometry(available.left() + 10, available.top() + 10, 300, 200);
        owner.show();
        QWidget dialog(nullptr, Qt::Dialog);
        dialog.resize(available.size() + QSize(300, 300));
        dialog.setMinimumSize(100, 80);
        platform::placeDialog(&dialog, &owner);
        // Not framed yet, the dialog reckons with its window's borders.
        const QSize borders = owner.frameGeometry().size() - owner.size();
        QCOMPARE(dialog.size(), available.size() - borders);
        QVERIFY(available.contains(QRect(dialog.pos(), dialog.size() + borders)));

        dialog.resize(120, 90);
        platform::placeDialog(&dialog, &owner);
        QCOMPARE(dialog.size(), QSize(120, 90));
        QCOMPARE(QRect(dialog.pos(), dialog.size() + borders).center(),
                 owner.frameGeometry().center());
    }

    // A window that the window manager places only after its dialog has
    // opened takes the dialog along.
    void dialogFollowsItsWindowWhileShown() {
        const QRect available = QApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        owner.setGeometry(available.left(), available.top(), 400, 300);
        owner.show();
        QWidget dialog(nullptr, Qt::Dialog);
        dialog.resize(100, 60);
        platform::keepDialogOnOwner(&dialog, &owner);
        platform::placeDialog(&dialog, &owner);
        dialog.show();
        owner.move(available.left() + 200, available.top() + 100);
        QCOMPARE(dialog.frameGeometry().center(), owner.frameGeometry().center());
        // Hidden, it stays where it is.
        dialog.hide();
        const QPoint at = dialog.pos();
        owner.move(available.left() + 10, available.top() + 20);
        QCOMPARE(dialog.pos(), at);
    }
};

QTEST_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
