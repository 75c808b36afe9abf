// SPDX-License-Identifier: GPL-3.0-or-later
// Window behaviour the program relies on: close handling exactly once,
// content sizes below the menu bar, anchoring, resize events, front window
// tracking and the default button.
#include "../support/CloseWindows.h"
#include "../support/RecordingDesktop.h"
#include "platform/application/Application.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"
#include "platform/windowsystem/FocusGrab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>

using namespace platform;

namespace {

WindowSettings docSettings() {
    WindowSettings s;
    s.title = QStringLiteral("Test");
    s.contentSize = QSize(640, 478);
    s.minimumSize = QSize(640, 300);
    s.maximumSize = QSize(1280, 800);
    return s;
}

class Probe : public Window {
public:
    explicit Probe(const WindowSettings &s = docSettings()) : Window(s) {
        auto *list = addControl<ListBox>(QStringLiteral("List"), QRect(20, 14, 600, 430), AnchorAll,
                                         QStringList{QStringLiteral("A")});
        auto *button = addControl<PushButton>(QStringLiteral("Button"), QRect(20, 452, 110, 20),
                                              AnchorLeft | AnchorBottom, QStringLiteral("Go"));
        button->on.action = [this] { ++pushes; };
        setTabOrder({list, button});
        setDefaultButton(QStringLiteral("Button"));
    }
    void Event_Close() override {
        ++closes;
        if (onClose)
            onClose();
    }
    void Event_Resized() override { ++resizes; }
    void Event_Activate() override { ++activations; }
    void Event_BeforeShow() override {
        ++beforeShows;
        titleWhenFirstShown = title();
        visibleInBeforeShow = isVisible();
    }

    int beforeShows = 0;
    QString titleWhenFirstShown;
    bool visibleInBeforeShow = true;
    int closes = 0;
    int resizes = 0;
    int activations = 0;
    int pushes = 0;
    std::function<void()> onClose;
};

std::shared_ptr<Probe> makeProbe(const WindowSettings &s = docSettings()) {
    auto w = std::make_shared<Probe>(s);
    Window::registerWindow(w);
    return w;
}

WindowSettings hiddenSettings() {
    WindowSettings s = docSettings();
    s.contentSize = QSize(630, 300);
    s.minimumSize = QSize(630, 300);
    s.visibleAtCreation = false;
    return s;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    RecordingDesktop m_desk;
    MenuBar m_bar;

private slots:
    void initTestCase() {
        auto menu = std::make_unique<MenuItem>(MenuItemKind::Plain, QStringLiteral("M"));
        menu->setCaption(QStringLiteral("Menu"));
        m_bar.append(std::move(menu));
        MenuBar::setCurrent(&m_bar);
    }
    void cleanup() { closeAllWindows(); }

    void closeRunsHandlingOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close twice") << "twice";
        QTest::newRow("close from inside the close handling") << "nested";
        QTest::newRow("close box, then close") << "closebox";
    }
    void closeRunsHandlingOnce() {
        QFETCH(QString, how);
        auto w = makeProbe();
        if (how == "nested")
            w->onClose = [raw = w.get()] { raw->close(); };
        if (how == "closebox")
            w->widget()->close();
        w->close();
        w->close();
        QCOMPARE(w->closes, 1);
        QVERIFY(w->isClosed());
        QVERIFY(!w->isVisible());
        QVERIFY(Window::openWindows().empty());
        QCOMPARE(Window::frontWindow(), nullptr);
        // The object stays usable while referenced: its controls still answer.
        QCOMPARE(w->control<ListBox>("List")->columnCount(), 1);
    }

    void quitFromInsideCloseHandlingClosesTheRest() {
        Application app;
        auto first = makeProbe();
        auto second = makeProbe();
        first->onClose = [&app] { app.quit(); };
        first->close();
        QCOMPARE(first->closes, 1);
        QCOMPARE(second->closes, 1);
        QVERIFY(Window::openWindows().empty());
    }

    void contentSizeExcludesMenuBar() {
        auto w = makeProbe();
        QCOMPARE(w->contentSize(), QSize(640, 478));
        QVERIFY(w->widget()->height() >= 478);
        QCOMPARE(w->control<ListBox>("List")->geometry(), QRect(20, 14, 600, 430));
    }

    void resizeAnchorsAndClamps_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("content");
        QTest::newRow("larger") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("below minimum") << QSize(100, 100) << QSize(640, 300);
        QTest::newRow("above maximum") << QSize(5000, 5000) << QSize(1280, 800);
    }
    void resizeAnchorsAndClamps() {
        QFETCH(QSize, asked);
        QFETCH(QSize, content);
        auto w = makeProbe();
        w->resizeContent(asked);
        QCOMPARE(w->contentSize(), content);
        QCOMPARE(w->resizes, 1);
        const int dw = content.width() - 640, dh = content.height() - 478;
        QCOMPARE(w->control<ListBox>("List")->geometry(), QRect(20, 14, 600 + dw, 430 + dh));
        QCOMPARE(w->control<PushButton>("Button")->geometry(), QRect(20, 452 + dh, 110, 20));
    }

    void frontWindowFollowsActivation() {
        auto a = makeProbe();
        auto b = makeProbe();
        a->activate();
        QCOMPARE(Window::frontWindow(), a.get());
        b->activate();
        QCOMPARE(Window::frontWindow(), b.get());
        QVERIFY(a->activations >= 1);
        QVERIFY(b->activations >= 1);
        b->close();
        QCOMPARE(Window::frontWindow(), a.get());
    }

    void returnPushesEnabledDefaultButton_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("pushes");
        QTest::newRow("Return, enabled") << true << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter, enabled") << true << int(Qt::Key_Enter) << 1;
        QTest::newRow("Return, disabled") << false << int(Qt::Key_Return) << 0;
    }
    void returnPushesEnabledDefaultButton() {
        QFETCH(bool, enabled);
        QFETCH(int, key);
        QFETCH(int, pushes);
        auto w = makeProbe();
        w->control<PushButton>("Button")->setEnabled(enabled);
        // The list has the focus; it leaves Return to its window.
        QWidget *list = w->control<ListBox>("List")->widget();
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(w->pushes, pushes);
    }

    // A window whose first size is taller than the screen's free area (a
    // large desktop scale on a small screen) opens cut down to it, also when
    // it opens over a parent, and no smaller than its minimum.
    void firstShowFitsTheScreen_data() {
        QTest::addColumn<bool>("overParent");
        QTest::addColumn<int>("minimumHeight");
        QTest::newRow("on its own") << false << 300;
        QTest::newRow("over a parent") << true << 300;
        QTest::newRow("minimum taller than the screen") << false << 5000;
    }
    void firstShowFitsTheScreen() {
        QFETCH(bool, overParent);
        QFETCH(int, minimumHeight);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        WindowSettings s = hiddenSettings();
        s.contentSize = QSize(630, available.height() + 200);
        s.minimumSize = QSize(630, minimumHeight);
        s.maximumSize = QSize(1280, 10000);
        auto w = makeProbe(s);
        if (overParent) {
            auto parent = makeProbe();
            w->showOver(*parent);
        } else {
            w->show();
        }
        QCOMPARE(w->beforeShows, 1);
        if (minimumHeight > available.height()) {
            QCOMPARE(w->contentSize(), QSize(630, minimumHeight));
            return;
        }
        // Before the first window is framed its borders are not known: that
        // one is fitted again once it is shown.
        QTRY_VERIFY(available.contains(w->widget()->frameGeometry()));
        QCOMPARE(w->widget()->frameGeometry().height(), available.height());
    }

    // Focus events in the order the X server sends them; each row ends with
    // the window getting the activation.
    void focusBackFromAGrab_data() {
        QTest::addColumn<QString>("events"); // o/i: out of/into window 1 or 2
        QTest::addColumn<bool>("backFromGrab");
        // Moving or resizing it by its frame, its window menu, a window
        // switcher given up: all the same to the X server.
        QTest::newRow("held by the window manager, then back") << "o1g i1u" << true;
        QTest::newRow("to another window and back") << "o1n i2n o2n i1n" << false;
        QTest::newRow("window switcher: elsewhere, then back") << "o1g o1w i2w o2n i1n" << false;
        QTest::newRow("grab ends in another window") << "o1g i2u o2n i1n" << false;
        QTest::newRow("plain return") << "o1n i1n" << false;
    }
    void focusBackFromAGrab() {
        QFETCH(QString, events);
        QFETCH(bool, backFromGrab);
        FocusGrabs grabs;
        const auto mode = [](QChar c) {
            switch (c.unicode()) {
            case 'g':
                return FocusMode::Grab;
            case 'u':
                return FocusMode::Ungrab;
            case 'w':
                return FocusMode::WhileGrabbed;
            default:
                return FocusMode::Normal;
            }
        };
        for (const QString &e : events.split(u' ')) {
            const quintptr window = e[1].digitValue();
            if (e[0] == u'o')
                grabs.focusOut(window, mode(e[2]));
            else
                grabs.focusIn(window, mode(e[2]));
        }
        QCOMPARE(grabs.takeBackFromGrab(1), backFromGrab);
        QVERIFY(!grabs.takeBackFromGrab(1)); // asked once
        QVERIFY(!grabs.takeBackFromGrab(2));
    }

    // Back from the window manager's hold, a window is not activated again
    // (its broad lines, say, stay); back from another window it is.
    void backFromAGrabIsNoActivation_data() {
        QTest::addColumn<bool>("grab");
        QTest::newRow("moved by its frame") << true;
        QTest::newRow("back from another window") << false;
    }
    void backFromAGrabIsNoActivation() {
        QFETCH(bool, grab);
        auto w = makeProbe();
        const auto send = [&](QEvent::Type type) {
            QEvent e(type);
            QApplication::sendEvent(w->widget(), &e);
        };
        send(QEvent::WindowActivate);
        const int before = w->activations;
        QVERIFY(before >= 1);
        const quintptr id = quintptr(w->widget()->winId());
        focusGrabs().focusOut(id, grab ? FocusMode::Grab : FocusMode::Normal);
        send(QEvent::WindowDeactivate);
        focusGrabs().focusIn(id, grab ? FocusMode::Ungrab : FocusMode::Normal);
        send(QEvent::WindowActivate);
        QCOMPARE(w->activations, before + (grab ? 0 : 1));
        QCOMPARE(Window::frontWindow(), w.get());
    }

    // The first show runs the preparation once, before the window is visible
    // and whatever shows it; a window shown over a parent opens one cascade
    // step from it, the next one a step further.
    void firstShowPreparesAndPlaces() {
        auto parent = makeProbe();
        parent->widget()->move(40, 30);
        auto a = makeProbe(hiddenSettings());
        auto b = makeProbe(hiddenSettings());
        QCOMPARE(a->beforeShows, 0);
        QVERIFY(!a->isVisible());
        a->setTitle(QStringLiteral("a.txt"));
        a->showOver(*parent);
        b->showOver(*parent);
        QCOMPARE(a->beforeShows, 1);
        QVERIFY(!a->visibleInBeforeShow);
        QCOMPARE(a->titleWhenFirstShown, QStringLiteral("a.txt"));
        QVERIFY(a->isVisible() && b->isVisible());
        const QPoint origin = parent->widget()->frameGeometry().topLeft();
        QCOMPARE(a->widget()->frameGeometry().topLeft(), origin + QPoint(22, 22));
        QCOMPARE(b->widget()->frameGeometry().topLeft(), origin + QPoint(44, 44));
        const QRect available = parent->widget()->screen()->availableGeometry();
        QVERIFY(available.contains(b->widget()->frameGeometry()));
        a->hide();
        a->show();
        a->activate();
        QCOMPARE(a->beforeShows, 1);
    }

    // A close request from outside (the window manager's close box or
    // Alt+F4) never counts as an Option-close where Option is Alt; closing
    // in code with Alt held does.
    void optionCloseOnlyFromTheProgram_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("fromWindowManager");
        QTest::addColumn<bool>("optionClose");
        QTest::newRow("window manager, Alt held") << true << true << false;
        QTest::newRow("window manager, no Alt") << false << true << false;
        QTest::newRow("program, Alt held") << true << false << true;
        QTest::newRow("program, no Alt") << false << false << false;
    }
    void optionCloseOnlyFromTheProgram() {
        QFETCH(bool, option);
        QFETCH(bool, fromWindowManager);
        QFETCH(bool, optionClose);
        auto w = makeProbe();
        m_desk.option = option;
        bool seen = !optionClose;
        w->onClose = [&] { seen = w->optionClose(); };
        if (fromWindowManager)
            w->widget()->close(); // what the window manager's request arrives as
        else
            w->close();
        m_desk.option = false;
        QVERIFY(w->isClosed());
        QCOMPARE(w->closes, 1);
        QCOMPARE(seen, optionClose);
    }

    // A closed window that something still holds keeps its object but not
    // its widgets and controls, once the event loop has run.
    void closedWindowGivesUpItsWidgets() {
        const int before = int(QApplication::allWidgets().size());
        auto w = makeProbe();
        QVERIFY(int(QApplication::allWidgets().size()) > before);
        w->close();
        QVERIFY(w->control<ListBox>("List") != nullptr); // until the loop runs
        QCoreApplication::processEvents();
        QCOMPARE(w->widget(), nullptr);
        QCOMPARE(w->control<ListBox>("List"), nullptr);
        QCOMPARE(int(QApplication::allWidgets().size()), before);
        // Harmless on what is left.
        w->close();
        w->show();
        w->activate();
        w->refresh();
        QCOMPARE(w->contentSize(), QSize());
        QCOMPARE(w->closes, 1);
    }

    // A press in the menu bar of a window behind another makes it the front
    // window, so the command chosen there goes to it.
    void menuBarPressBringsItsWindowToFront() {
        auto a = makeProbe();
        auto b = makeProbe();
        a->activate();
        QCOMPARE(Window::frontWindow(), a.get());
        const int aActivations = a->activations;
        auto *bar = b->widget()->findChild<QMenuBar *>();
        QVERIFY(bar);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        QCOMPARE(Window::frontWindow(), b.get());
        // A press in the bar of the front window is no new activation.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        const int bActivations = b->activations;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        QCOMPARE(b->activations, bActivations);
        QCOMPARE(a->activations, aActivations);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
