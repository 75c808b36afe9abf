// SPDX-License-Identifier: GPL-3.0-or-later
// The shared menu bar: shortcut texts, routing to the front window or the
// application, the enabling pass, and shortcuts reaching handlers.
#include "../support/CloseWindows.h"
#include "../support/RecordingDesktop.h"
#include "platform/application/Application.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace platform;

namespace {

// Drives one menu bar, shared by an application object and short-lived test windows, and checks
// whose handler a command reaches. The bar is built once in initTestCase and kept for the whole
// run, so the state of its items carries over from test to test, while each window starts with
// counters of its own at zero. The handlers do little more than count. The tests send a command in
// by name, by key press or through its action, or run the enabling pass, and then compare the
// counts.
struct ItemDef {
    MenuItemKind kind;
    const char *name;
    const char *caption;
    const char *shortcut;
};

// Nothing here resets enablings, so a test has to compare it with the value it read beforehand.
class TestApp : public Application {
public:
    void Event_EnableMenuItems() override {
        ++enablings;
        // No handler is registered here for AppEnabled, so this call is what puts it into the
        // lists that enablingPass expects.
        if (auto *i = menuBar()->find(QStringLiteral("AppEnabled")))
            i->setEnabled(true);
    }
    int enablings = 0;
};

class TestWin : public Window {
public:
    TestWin() : Window(settings()) {
        // The label is the widget that shortcutsReachHandlers sends its keys to.
        addControl<Label>(QStringLiteral("L"), QRect(0, 0, 100, 20), AnchorLeft | AnchorTop,
                          QStringLiteral("x"));
        // Returns false, unlike the other handlers, and the tests that reach it still expect a
        // count of exactly one.
        AddMenuHandler(QStringLiteral("Plus"), [this] {
            ++plus;
            return false;
        });
        // The application registers the same name, so the two counters tell which side got the
        // command.
        AddMenuHandler(QStringLiteral("Shared"), [this] {
            ++shared;
            return true;
        });
    }
    static WindowSettings settings() {
        WindowSettings s;
        s.title = QStringLiteral("W");
        s.contentSize = QSize(300, 200);
        return s;
    }
    void Event_EnableMenuItems() override { ++enablings; }
    int plus = 0;
    int shared = 0;
    int enablings = 0;
};

} // namespace

class TestMenuBar : public QObject {
    Q_OBJECT

    RecordingDesktop m_desk;
    std::unique_ptr<TestApp> m_app;
    MenuBar m_bar;
    int m_appOpen = 0;
    int m_appShared = 0;

    // Registers the window before activating it and waits for activation, since routing depends on
    // which window is in front. A timeout only logs a warning and the test goes on. QVERIFY cannot
    // be used here, because it returns without a value.
    std::shared_ptr<TestWin> openWindow() {
        auto w = std::make_shared<TestWin>();
        Window::registerWindow(w);
        w->activate();
        if (!QTest::qWaitForWindowActive(w->widget()))
            qWarning("window did not become active");
        return w;
    }

private slots:
    void initTestCase() {
        m_app = std::make_unique<TestApp>();
        // The names cover the ways a command can be claimed: Open by the application, Plus by the
        // window, Shared by both, Nobody by neither. The order matters too, as enablingPass
        // compares names in this order.
        const ItemDef items[] = {
            {MenuItemKind::Plain, "Open", "Öffnen", "Cmd+O"},
            {MenuItemKind::Plain, "Shared", "Geteilt", "Cmd-Alt-W"},
            {MenuItemKind::Plain, "Plus", "+20 dB", "Cmd++"},
            {MenuItemKind::Plain, "Nobody", "Niemand", "Cmd+Z"},
            {MenuItemKind::Plain, "AppEnabled", "Vom Programm", ""},
            {MenuItemKind::Quit, "Quit", "Beenden", "Cmd+Q"},
        };
        auto menu = std::make_unique<MenuItem>(MenuItemKind::Plain, QStringLiteral("FileMenu"));
        menu->setCaption(QStringLiteral("Ablage"));
        for (const ItemDef &s : items) {
            // The literals hold UTF-8 bytes, as in "Öffnen", hence fromUtf8 for the texts.
            auto item = std::make_unique<MenuItem>(s.kind, QString::fromUtf8(s.name));
            item->setAutoEnable(true);
            item->setCaption(QString::fromUtf8(s.caption));
            item->setShortcutText(QString::fromUtf8(s.shortcut));
            menu->append(std::move(item));
        }
        // The local pointer is empty after this, so the tests look items up by name in m_bar.
        m_bar.append(std::move(menu));
        m_app->setMenuBar(&m_bar);
        m_app->AddMenuHandler(QStringLiteral("Open"), [this] {
            ++m_appOpen;
            return true;
        });
        m_app->AddMenuHandler(QStringLiteral("Shared"), [this] {
            ++m_appShared;
            return true;
        });
    }
    // QTest calls this after each data row as well, so every row of routing counts from zero.
    void cleanup() {
        closeAllWindows();
        m_appOpen = m_appShared = 0;
    }

    void parseShortcutText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QKeySequence>>("expected");
        // On macOS Qt's ControlModifier stands for the Command key, elsewhere for Ctrl, so "Cmd"
        // is expected as this modifier.
        const auto C = Qt::ControlModifier, A = Qt::AltModifier;
        QTest::newRow("Cmd+O") << "Cmd+O" << QList<QKeySequence>{QKeySequence(C | Qt::Key_O)};
        QTest::newRow("Cmd-W") << "Cmd-W" << QList<QKeySequence>{QKeySequence(C | Qt::Key_W)};
        QTest::newRow("Cmd-Alt-W")
            << "Cmd-Alt-W" << QList<QKeySequence>{QKeySequence(C | A | Qt::Key_W)};
        QTest::newRow("lower-case key")
            << "Cmd+f" << QList<QKeySequence>{QKeySequence(C | Qt::Key_F)};
        // The first plus separates, the second is the key. The list comparison is sensitive to
        // order, so the plain, shifted and keypad forms must come in this sequence.
        QTest::newRow("Cmd++ is the plus key, typed or keypad")
            << "Cmd++"
            << QList<QKeySequence>{QKeySequence(C | Qt::Key_Plus),
                                   QKeySequence(C | Qt::ShiftModifier | Qt::Key_Plus),
                                   QKeySequence(C | Qt::KeypadModifier | Qt::Key_Plus)};
        QTest::newRow("Cmd+- is the minus key")
            << "Cmd+-" << QList<QKeySequence>{QKeySequence(C | Qt::Key_Minus)};
        QTest::newRow("empty") << "" << QList<QKeySequence>{};
        // A modifier alone must give an empty list, not a sequence without a key.
        QTest::newRow("modifier without key") << "Cmd+" << QList<QKeySequence>{};
    }
    void parseShortcutText() {
        QFETCH(QString, text);
        QFETCH(QList<QKeySequence>, expected);
        // The qualifier is needed: inside the class the slot of the same name hides the function.
        QCOMPARE(platform::parseShortcutText(text), expected);
    }

    void routing_data() {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("appOpen");
        QTest::addColumn<int>("appShared");
        QTest::addColumn<int>("winShared");
        QTest::newRow("no window: application handles") << false << "Shared" << true << 0 << 1 << 0;
        // The application's count of 0 shows that a command the window has handled goes no
        // further.
        QTest::newRow("front window first") << true << "Shared" << true << 0 << 0 << 1;
        QTest::newRow("window lacks it: application") << true << "Open" << true << 1 << 0 << 0;
        QTest::newRow("nobody") << true << "Nobody" << false << 0 << 0 << 0;
    }
    void routing() {
        QFETCH(bool, window);
        QFETCH(QString, item);
        QFETCH(bool, result);
        std::shared_ptr<TestWin> w = window ? openWindow() : nullptr;
        QCOMPARE(m_app->routeMenuCommand(item), result);
        // QTEST compares with the column of that name in the current row.
        QTEST(m_appOpen, "appOpen");
        QTEST(m_appShared, "appShared");
        QTEST(w ? w->shared : 0, "winShared");
    }

    void enablingPass_data() {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QStringList>("enabled");
        // Plus is missing here because only a window handles it; Nobody is missing from both rows.
        QTest::newRow("no window") << false << QStringList{"Open", "Shared", "AppEnabled", "Quit"};
        QTest::newRow("window in front")
            << true << QStringList{"Open", "Shared", "Plus", "AppEnabled", "Quit"};
    }
    void enablingPass() {
        QFETCH(bool, window);
        QFETCH(QStringList, enabled);
        std::shared_ptr<TestWin> w = window ? openWindow() : nullptr;
        const int appBefore = m_app->enablings;
        m_bar.runEnablingPass();
        QStringList actual;
        m_bar.forEach([&](MenuItem &i) {
            // Leaves out FileMenu, which has children, so that only commands are listed.
            if (i.children().empty() && i.isEnabled())
                actual << i.name();
        });
        QCOMPARE(actual, enabled);
        QCOMPARE(m_app->enablings, appBefore + 1);
        // The window is new, so a count of 1 also means that opening and activating it ran no
        // pass.
        if (w)
            QCOMPARE(w->enablings, 1);
    }

    void shortcutsReachHandlers_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("plus");
        QTest::addColumn<int>("appOpen");
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 0 << 1;
        QTest::newRow("Ctrl+Plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 1 << 0;
        QTest::newRow("Ctrl+Shift+Plus (US layout)")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
        QTest::newRow("Ctrl+keypad Plus")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1 << 0;
        // The item Nobody carries this shortcut, so the key matches an item but must reach no
        // handler.
        QTest::newRow("Ctrl+Z: no handler, nothing")
            << int(Qt::Key_Z) << int(Qt::ControlModifier) << 0 << 0;
    }
    void shortcutsReachHandlers() {
        QFETCH(int, key);
        QFETCH(int, mods);
        auto w = openWindow();
        // Every item starts disabled until the enabling pass before the
        // shortcut is matched says otherwise.
        m_bar.forEach([](MenuItem &i) {
            if (i.children().empty())
                i.setEnabled(false);
        });
        // The key goes to a child of the window, not to the bar, as it does when a control has the
        // focus.
        QTest::keyClick(w->control<Label>("L")->widget(), Qt::Key(key),
                        Qt::KeyboardModifiers(mods));
        QTEST(w->plus, "plus");
        QTEST(m_appOpen, "appOpen");
    }

    void menusStayReachableWithNoWindowOpen() {
        // Visible top-level widgets whose bar shows the "Ablage" menu: a menu
        // of the bar's own holding the shared items.
        auto hostsShowingMenus = [this] {
            int n = 0;
            // Menus are compared by their action pointers, so a bar with a different QMenu object
            // counts as long as it holds the same shared actions. An empty list is ruled out
            // below, or any empty menu would match.
            const QList<QAction *> items =
                m_bar.find(QStringLiteral("FileMenu"))->menu()->actions();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (QMenuBar *bar : top->findChildren<QMenuBar *>())
                    for (QAction *a : bar->actions())
                        if (a->menu() && !items.isEmpty() && a->menu()->actions() == items)
                            ++n;
            }
            return n;
        };
        // No count can be -1, so a callback that never ran fails the comparisons after run().
        int withNone = -1, withWindow = -1, afterClose = -1;
        // Queued before run() queues the start-up events: look after those.
        QTimer::singleShot(0, this, [&] {
            // The inner timer is queued only when the outer one fires, which puts it behind the
            // events run() has queued by then.
            QTimer::singleShot(0, this, [&] {
                withNone = hostsShowingMenus();
                auto w = openWindow(); // carries the menus itself
                withWindow = hostsShowingMenus();
                w->close();
                afterClose = hostsShowingMenus();
                // A failure here only leaves the lambda; the guard timer then ends the loop.
                QVERIFY(m_app->routeMenuCommand(QStringLiteral("Quit")));
            });
        });
        QTimer guard;
        guard.setSingleShot(true);
        // Ends a hanging event loop after ten seconds with code 1, where a normal quit is expected
        // to give 0.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(m_app->run(), 0);
        // Exactly one host at each stage: the one that shows the menus without a window must give
        // way when a window opens and be back once it closes.
        QCOMPARE(withNone, 1);
        QCOMPARE(withWindow, 1);
        QCOMPARE(afterClose, 1);
        QCOMPARE(hostsShowingMenus(), 0); // quitting takes the menu window away
    }

    void triggeringKeepsTheHandlersCheckMark() {
        MenuItem *plus = m_bar.find(QStringLiteral("Plus"));
        auto w = openWindow();
        plus->setChecked(true);
        // Qt does not trigger a disabled action, and earlier tests may have left this item
        // disabled.
        plus->setEnabled(true);
        // Qt flips the mark of a checkable action when it is triggered, so the item must still be
        // checked afterwards.
        plus->action()->trigger();
        QCOMPARE(w->plus, 1);
        QVERIFY(plus->isChecked()); // only handlers change check marks
        // The bar outlives this test, so the mark is taken off again.
        plus->setChecked(false);
    }
};

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
