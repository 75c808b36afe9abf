// SPDX-License-Identifier: GPL-3.0-or-later
// Closing an instrument window and its spectrum windows: its own only, with
// and without the Option key, on request from the window manager, and what
// closed windows keep.
#include "InstrTestSupport.h"

using namespace instrtest;

class TestInstrClose : public QObject, public OboeSession {
    Q_OBJECT

private slots:
    void initTestCase() { startOboeSession(); }
    void cleanup() { endOboeCase(); }

    void closingClosesOwnSpectrumWindowsOnly_data();
    void closingClosesOwnSpectrumWindowsOnly();
    void closingAfterCloseallChangesNothingElse();
    void optionCloseOfSpectrumWindowClosesSiblings();
    void closeRequestFromWindowManagerClosesOneWindow_data();
    void closeRequestFromWindowManagerClosesOneWindow();
    void closedSpectrumWindowsGiveUpTheirWidgets();
};

void TestInstrClose::closingClosesOwnSpectrumWindowsOnly_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("menu command") << QStringLiteral("menu");
    QTest::newRow("Ctrl+W") << QStringLiteral("shortcut");
}

void TestInstrClose::closingClosesOwnSpectrumWindowsOnly() {
    QFETCH(QString, how);

    auto a = open(oboe);
    auto b = open(oboe);
    for (const auto &w : {a, b}) {
        select(w, {0, 1});
        w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    }
    const auto ownWindows = spectWindows(a);
    const auto otherWindows = spectWindows(b);
    a->activate();
    QCOMPARE(platform::Window::frontWindow(), a.get());

    if (how == QStringLiteral("close")) {
        // As the window system asks when the close box is clicked.
        QVERIFY(!a->widget()->close());
    } else if (how == QStringLiteral("menu")) {
        QVERIFY(platform::Application::instance()->routeMenuCommand("AblageSchließen"));
    } else {
        QVERIFY(QTest::qWaitForWindowActive(a->widget()));
        QTest::keyClick(a->widget(), Qt::Key_W, Qt::ControlModifier);
    }

    QVERIFY(a->isClosed());
    for (const auto &s : ownWindows)
        QVERIFY(s->isClosed() && s->away);
    QCOMPARE(spectWindows(a), ownWindows);
    QVERIFY(!b->isClosed());
    for (const auto &s : otherWindows)
        QVERIFY(!s->isClosed() && !s->away);
    QVERIFY(!a->closeSpect);
}

void TestInstrClose::closingAfterCloseallChangesNothingElse() {
    auto a = open(oboe);
    auto b = open(oboe);
    for (const auto &w : {a, b}) {
        select(w, {0, 2});
        w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    }
    const auto ownWindows = spectWindows(a);

    a->Closeall();
    QVERIFY(!a->isClosed());
    QCOMPARE(spectWindows(a), ownWindows);
    for (const auto &s : ownWindows)
        QVERIFY(s->isClosed());
    QVERIFY(!a->closeSpect);

    a->close();
    QVERIFY(a->isClosed());
    QCOMPARE(spectWindows(a), ownWindows);
    for (const auto &s : spectWindows(b))
        QVERIFY(!s->isClosed());
    QCOMPARE(platform::Window::openWindows().size(), std::size_t(3));
    QVERIFY(desk.messages.isEmpty());
}

// The spectrum window's Option-close calls back into Closeall, which closes
// that same window again and, nested, its siblings.
void TestInstrClose::optionCloseOfSpectrumWindowClosesSiblings() {
    auto a = open(oboe);
    auto b = open(oboe);
    for (const auto &w : {a, b}) {
        select(w, {0, 1, 2});
        w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    }
    const auto ownWindows = spectWindows(a);

    desk.option = true;
    ownWindows[1]->close();
    desk.option = false;

    for (const auto &s : ownWindows)
        QVERIFY(s->isClosed());
    QCOMPARE(spectWindows(a), ownWindows);
    QVERIFY(!a->closeSpect);
    QVERIFY(!a->isClosed());
    for (const auto &s : spectWindows(b))
        QVERIFY(!s->isClosed());

    a->close();
    QCOMPARE(spectWindows(a), ownWindows);
    QCOMPARE(platform::Window::openWindows().size(), std::size_t(4));
}

// Alt+F4 holds Alt, the Option key: a close request from the window manager
// still closes one window, and only the menu command closes them all.
void TestInstrClose::closeRequestFromWindowManagerClosesOneWindow_data() {
    QTest::addColumn<bool>("option");
    QTest::newRow("Alt held (Alt+F4)") << true;
    QTest::newRow("no Alt (close box)") << false;
}

void TestInstrClose::closeRequestFromWindowManagerClosesOneWindow() {
    QFETCH(bool, option);
    auto w = open(oboe);
    select(w, {0, 2, 4});
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    const auto spects = spectWindows(w);
    desk.option = option;
    spects[1]->widget()->close(); // the window manager's request
    QVERIFY(spects[1]->isClosed());
    QVERIFY(!spects[0]->isClosed() && !spects[2]->isClosed());
    QCOMPARE(w->win.size(), std::size_t(3));
    QCOMPARE(w->win[1], spects[0]);
    QCOMPARE(w->win[2], spects[2]);
    QVERIFY(!w->closeSpect);
    // The menu command with Alt held still closes the rest.
    desk.option = true;
    spects[0]->_AblageSchließen_Action();
    QVERIFY(spects[0]->isClosed() && spects[2]->isClosed());
    QCOMPARE(w->win.size(), std::size_t(3));
}

// Option-closed windows stay entries of win but hold no widgets or pictures:
// round after round of showing and closing them all keeps the widget count
// where one round leaves it.
void TestInstrClose::closedSpectrumWindowsGiveUpTheirWidgets() {
    auto w = open(oboe);
    QCoreApplication::processEvents();
    const int base = int(QApplication::allWidgets().size());
    for (int round = 1; round <= 8; ++round) {
        select(w, {0, 1, 2, 4});
        w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
        QVERIFY(int(QApplication::allWidgets().size()) > base);
        desk.option = true;
        w->win.back()->_AblageSchließen_Action();
        desk.option = false;
        QCoreApplication::processEvents();
        QCOMPARE(int(w->win.size()), 1 + 4 * round);
        QCOMPARE(int(QApplication::allWidgets().size()), base);
    }
    for (const auto &s : spectWindows(w)) {
        QVERIFY(s->isClosed());
        QCOMPARE(s->widget(), nullptr);
        QCOMPARE(s->control<platform::Canvas>(QStringLiteral("Canvas1")), nullptr);
    }
}

QTEST_MAIN(TestInstrClose)
#include "tst_instrclose.moc"
