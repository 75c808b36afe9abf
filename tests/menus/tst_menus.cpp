// SPDX-License-Identifier: GPL-3.0-or-later
// The one menu bar: its items as built, lookup by name, routing of commands
// and the enabling pass, also when reached by keyboard shortcut.

#include "../support/KlanoFixture.h"
#include "../support/TestSession.h"

#include "../support/RecordingDesktop.h"
#include "about/UeberFenster.h"
#include "app/App.h"
#include "menus/Menu1.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QtTest>

using platform::MenuItem;
using platform::MenuItemKind;

// Makes the enum storable in a QVariant, the form in which QTest::addColumn and QFETCH pass the
// "kind" column. The macro specialises a template of Qt's, so it stays at global scope, before the
// anonymous namespace.
Q_DECLARE_METATYPE(platform::MenuItemKind)

namespace {

using Accessor = MenuItem *(MenuAccessors::*)() const;

// A window that serves the +20 dB command, to see shortcuts reach the front
// window's handler through the enabling pass.
class ProbeWindow : public platform::Window, public MenuAccessors {
public:
    // The handler is registered under the item's name, so "BearbeitendB" must match the name in
    // the menu bar. Each run adds one to dBCalls, which lets a test tell a command that reached
    // this window from one that went to another.
    ProbeWindow() : platform::Window(settings()) {
        AddMenuHandler("BearbeitendB", [this] {
            ++dBCalls;
            return false;
        });
    }
    int dBCalls = 0;

private:
    // Static because it runs in the constructor's initialiser list, before the base class exists.
    static platform::WindowSettings settings() {
        platform::WindowSettings s;
        s.title = "Probe";
        s.contentSize = QSize(200, 100);
        return s;
    }
};

// The menus of a window's own bar, in order.
QList<QMenu *> menusOf(QWidget *window) {
    // Goes through the actions of the first menu bar found below the window and skips those that
    // open no menu. A window without a bar gives an empty list.
    QList<QMenu *> menus;
    if (auto *bar = window->findChild<QMenuBar *>())
        for (QAction *a : bar->actions())
            if (a->menu())
                menus << a->menu();
    return menus;
}

// Compares object names, not the titles on screen: the menu titled "Bearbeiten" is found as
// "UntitledMenu0". With no match the result is null, so callers test it before use.
QMenu *menuOf(QWidget *window, const QString &name) {
    for (QMenu *m : menusOf(window))
        if (m->objectName() == name)
            return m;
    return nullptr;
}

} // namespace

// Drives the shared menu bar through real windows and the application's event loop, while desk
// supplies the folder dialog's answers and records messages, beeps, modal runs and the clipboard.
// Qt Test runs the slots in the order they are declared, and that order counts: items() checks the
// items as built, so it stands before any test that enables or routes them, and quitEndsTheLoop()
// comes last. The items are shared by all the tests, so a test that checks one has to uncheck it
// again.
class TstMenus : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;
    KlanoFixture fx;

    // The answer has to be queued before the command runs, since with an empty queue the dialog
    // counts as cancelled. The first instrument window is returned, which is the new one as long
    // as none was open before; cleanup() sees to that between tests. Null means that no window
    // opened.
    std::shared_ptr<InstrWindow> openViolin() {
        desk.folderAnswers.push_back(fx.item("klano ƒ/Violine"));
        App()->_AblageÖffnen_Action();
        const auto wins = KlanoFixture::instrWindows();
        return wins.empty() ? nullptr : wins.front();
    }

    // Runs the application's event loop; should nothing end it within ten
    // seconds, it ends with code 1.
    static int runGuarded() {
        // The guard is a local, so it goes when the run returns and cannot end the loop of a later
        // test. It starts before run(), so the start-up counts towards the ten seconds. Exit code
        // 1 is kept for this timeout; the tests below use other codes for their own failures.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        return App()->run();
    }

    // Reads the state the item has at the moment and runs no enabling pass, so a test calls
    // runEnablingPass() first. The result of find() is used unchecked: the name must be that of an
    // existing item.
    static bool enabled(const char *name) {
        return Menu1::instance().find(QString::fromUtf8(name))->isEnabled();
    }

private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip the test functions, so they can rely on the fixture
        // without checking it again.
        QVERIFY(fx.isValid());
        startTestApplication();
    }

    void cleanup() {
        // Runs after each data row, not just after each test function. The windows are closed
        // first, so that whatever their closing records on desk is wiped as well and the next row
        // counts from zero.
        closeAllWindows();
        desk.folderAnswers.clear();
        desk.messages.clear();
        desk.beeps = 0;
        desk.modalRuns = 0;
        desk.clipboard.clear();
    }

    void cleanupTestCase() {
        _Shutdown();
        QCoreApplication::processEvents();
    }

    void items_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<MenuItemKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");

        const auto P = MenuItemKind::Plain;
        const auto A = MenuItemKind::ApplicationMenu;
        const auto Q = MenuItemKind::Quit;
        struct Row {
            const char *menu;
            const char *name;
            MenuItemKind kind;
            const char *caption;
            const char *shortcut;
        };
        // The rows of one menu stay together and in menu order, because an item's expected index
        // is worked out from its place here. A new item needs its row in the right position and a
        // new entry count in menus().
        const Row rows[] = {
            {"FileMenu", "AblageÖffnen", P, "Öffnen", "Cmd+O"},
            {"FileMenu", "AblageSchließen", P, "Schließen", "Cmd+W"},
            {"FileMenu", "UntitledSeparator0", P, "-", ""},
            {"FileMenu", "FileQuit", Q, "Beenden", "Cmd+Q"},
            {"FileMenu", "UntitledSeparator", P, "-", ""},
            {"FileMenu", "Ueber", A, "Über KLANO Reader", ""},
            {"FileMenu", "UntitledSeparator3", A, "-", ""},
            {"UntitledMenu0", "EditUndo", P, "Rückgängig", "Cmd+Z"},
            {"UntitledMenu0", "UntitledSeparator1", P, "-", ""},
            {"UntitledMenu0", "EditCut", P, "Ausschneiden", "Cmd+X"},
            {"UntitledMenu0", "EditCopy", P, "Kopieren", "Cmd+C"},
            {"UntitledMenu0", "EditPaste", P, "Einfügen", "Cmd+V"},
            {"UntitledMenu0", "EditClear", P, "Löschen", ""},
            {"UntitledMenu0", "UntitledSeparator2", P, "-", ""},
            {"UntitledMenu0", "BearbeitenPhase", P, "Phase", "Cmd+P"},
            {"UntitledMenu0", "BearbeitendB", P, "+20 dB", "Cmd++"},
            {"UntitledMenu0", "BearbeitenFein", P, "Breit", "Cmd+F"},
        };
        QString last;
        int index = 0;
        for (const Row &r : rows) {
            const QString menu = QString::fromUtf8(r.menu);
            // The index counts up while the menu stays the same and starts again at 0 when it
            // changes. "AblageÖffnen" gets 0 and "UntitledSeparator3" 6; then "EditUndo", the
            // first row of "UntitledMenu0", gets 0 and "BearbeitenFein" 9.
            index = menu == last ? index + 1 : 0;
            last = menu;
            QTest::newRow(r.name) << menu << index << QString::fromUtf8(r.name) << r.kind
                                  << QString::fromUtf8(r.caption) << QString::fromUtf8(r.shortcut);
        }
    }

    // Run before any enabling pass or command has touched the items.
    void items() {
        QFETCH(QString, menu);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(MenuItemKind, kind);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);

        MenuItem *m = Menu1::instance().menuNamed(menu);
        QVERIFY(m);
        // A failed QVERIFY leaves the function, so a menu with too few entries fails here instead
        // of being indexed past its end.
        QVERIFY(index < int(m->children().size()));
        MenuItem *item = m->children()[std::size_t(index)].get();
        QCOMPARE(item->name(), name);
        QCOMPARE(item->kind(), kind);
        QCOMPARE(item->caption(), caption);
        QCOMPARE(item->shortcutText(), shortcut);
        QCOMPARE(item->isSeparator(), caption == "-");
        QVERIFY(item->autoEnable());
        QVERIFY(!item->isChecked());
        QVERIFY(item->children().empty());
        // Compares pointers: the lookup by name must give the very object that sits in the menu,
        // so an item name found twice in the bar would show up here.
        QCOMPARE(Menu1::instance().find(name), item);
    }

    void menus() {
        const Menu1 &bar = Menu1::instance();
        // Has to hold before the loop, which indexes exactly two menus. The entry counts, 7 and
        // 10, include the separators and add up to the 17 rows of items_data().
        QCOMPARE(int(bar.menus().size()), 2);
        const struct {
            const char *name, *caption;
            int entries;
        } expected[] = {{"FileMenu", "Ablage", 7}, {"UntitledMenu0", "Bearbeiten", 10}};
        for (std::size_t i = 0; i < 2; ++i) {
            const MenuItem &m = *bar.menus()[i];
            QCOMPARE(m.name(), QString::fromUtf8(expected[i].name));
            QCOMPARE(m.caption(), QString::fromUtf8(expected[i].caption));
            QCOMPARE(m.kind(), MenuItemKind::Plain);
            QCOMPARE(m.shortcutText(), QString());
            QVERIFY(m.autoEnable());
            QCOMPARE(int(m.children().size()), expected[i].entries);
        }
        QCOMPARE(&Menu1::instance(), &bar);
        QCOMPARE(bar.find("Gibtsnicht"), nullptr);
    }

    void accessorsFindTheSharedItems_data() {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("name");
// One token gives the row's title, the member pointer and the name to look up, so the three cannot
// drift apart. The conversion to Accessor fixes the type that QFETCH asks for. The 19 rows are the
// 17 items and the two menus.
#define ROW(n) QTest::newRow(#n) << Accessor(&MenuAccessors::n) << QString::fromUtf8(#n)
        ROW(FileMenu);
        ROW(AblageÖffnen);
        ROW(AblageSchließen);
        ROW(UntitledSeparator0);
        ROW(FileQuit);
        ROW(UntitledSeparator);
        ROW(Ueber);
        ROW(UntitledSeparator3);
        ROW(UntitledMenu0);
        ROW(EditUndo);
        ROW(UntitledSeparator1);
        ROW(EditCut);
        ROW(EditCopy);
        ROW(EditPaste);
        ROW(EditClear);
        ROW(UntitledSeparator2);
        ROW(BearbeitenPhase);
        ROW(BearbeitendB);
        ROW(BearbeitenFein);
#undef ROW
    }

    // Whichever window asks, the same item object comes back.
    void accessorsFindTheSharedItems() {
        QFETCH(Accessor, accessor);
        QFETCH(QString, name);
        MenuItem *item = Menu1::instance().find(name);
        QVERIFY(item);
        QCOMPARE(item->name(), name);

        auto instr = openViolin();
        QVERIFY(instr);
        auto about = UeberFenster::instance();
        auto probe = std::make_shared<ProbeWindow>();
        platform::Window::registerWindow(probe);
        // The outer parentheses are needed, because a call binds tighter than .* does. The windows
        // are of three unrelated kinds, yet each must hand back the pointer that the bar's own
        // lookup gave.
        QCOMPARE((static_cast<MenuAccessors &>(*instr).*accessor)(), item);
        QCOMPARE((static_cast<MenuAccessors &>(*about).*accessor)(), item);
        QCOMPARE(((*probe).*accessor)(), item);
    }

    void noWindow() {
        QCOMPARE(platform::Window::frontWindow(), nullptr);
        // The pass is run by hand, since enabled() shows what the last pass left. With no window
        // in front, what stays enabled are the three items that the application itself serves.
        platform::MenuBar::current()->runEnablingPass();
        QVERIFY(enabled("AblageÖffnen"));
        QVERIFY(enabled("Ueber"));
        QVERIFY(enabled("FileQuit"));
        for (const char *off : {"AblageSchließen", "EditUndo", "EditCut", "EditCopy", "EditPaste",
                                "EditClear", "BearbeitenPhase", "BearbeitendB", "BearbeitenFein"})
            QVERIFY2(!enabled(off), off);

        // "Öffnen" runs the folder dialog; cancelled, it says so.
        QVERIFY(platform::Application::instance()->routeMenuCommand("AblageÖffnen"));
        // No folder answer is queued here, so the dialog counts as cancelled. The beep and the
        // message are compared with 1, which works because cleanup() set both records back.
        QCOMPARE(desk.beeps, 1);
        QCOMPARE(desk.messages.size(), 1);

        // An item nobody serves does nothing.
        QVERIFY(!platform::Application::instance()->routeMenuCommand("EditCopy"));
        QVERIFY(desk.clipboard.isEmpty());

        // "Über" shows the About window modally.
        QVERIFY(platform::Application::instance()->routeMenuCommand("Ueber"));
        // The desktop records the modal run and returns with the window still showing. That is why
        // the test can go on, look at the menus with the window in front and push its button
        // itself.
        QCOMPARE(desk.modalRuns, 1);
        auto about = UeberFenster::instance();
        QVERIFY(about->isVisible());

        // With it in front the application's items still work.
        platform::MenuBar::current()->runEnablingPass();
        QVERIFY(enabled("AblageÖffnen"));
        QVERIFY(enabled("Ueber"));
        QVERIFY(!enabled("EditCopy"));
        about->control<platform::PushButton>("PushButton1")->push();
        QVERIFY(!about->isVisible());
    }

    void instrumentWindowInFront() {
        auto w = openViolin();
        QVERIFY(w);
        w->activate();
        QCOMPARE(platform::Window::frontWindow(), w.get());
        auto *list = w->control<platform::ListBox>("ListBox1");
        QVERIFY(list && list->rowCount() > 0);
        // The selected rows and the current row are separate states of the list, so both are set,
        // before the enabling pass looks at the window.
        list->setSelected(0, true);
        list->setCurrentRow(0);

        platform::MenuBar::current()->runEnablingPass();
        for (const char *on : {"AblageÖffnen", "Ueber", "FileQuit", "AblageSchließen", "EditCopy",
                               "BearbeitenPhase"})
            QVERIFY2(enabled(on), on);
        // The +20 dB command is off here because the instrument window does not serve it. Tests
        // that need this command in a front window use ProbeWindow instead.
        for (const char *off :
             {"EditUndo", "EditCut", "EditPaste", "EditClear", "BearbeitendB", "BearbeitenFein"})
            QVERIFY2(!enabled(off), off);

        QVERIFY(platform::Application::instance()->routeMenuCommand("EditCopy"));
        QVERIFY2(desk.clipboard.contains("Violine - Ton: "), qPrintable(desk.clipboard));
        // Still handled by the application while the window is in front.
        QVERIFY(platform::Application::instance()->routeMenuCommand("AblageÖffnen"));
        // One beep in all: openViolin() used up its queued answer without a beep, and the command
        // just routed found the queue empty and was cancelled.
        QCOMPARE(desk.beeps, 1);
    }

    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // Qt reports the character that the keys produce, so Shift with "=" arrives as the plus
        // key with Shift still held. The three rows differ in their modifiers alone.
        QTest::newRow("Cmd+Shift+= on a US layout")
            << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Cmd+keypad plus")
            << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("Cmd+plus") << int(Qt::Key_Plus)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    // "Cmd++" is the plus key with Command, however the keyboard produces
    // the plus; the enabling pass runs before the shortcut is matched.
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto probe = std::make_shared<ProbeWindow>();
        platform::Window::registerWindow(probe);
        probe->activate();
        QVERIFY(QTest::qWaitForWindowActive(probe->widget()));
        // Switched off on purpose. Qt does not trigger a disabled action by its shortcut, so the
        // count can reach 1 only if the enabling pass runs between the key press and the matching.
        probe->BearbeitendB()->setEnabled(false);

        QTest::keyClick(probe->widget(), Qt::Key(key), modifiers);
        QCOMPARE(probe->dBCalls, 1);
        QVERIFY(probe->BearbeitendB()->isEnabled());
        // A second modifier is another shortcut, not "Cmd++".
        QTest::keyClick(probe->widget(), Qt::Key(key), modifiers | Qt::AltModifier);
        QCOMPARE(probe->dBCalls, 1);
    }

    void copyShortcutReachesTheInstrumentWindow() {
        auto w = openViolin();
        QVERIFY(w);
        w->activate();
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        auto *list = w->control<platform::ListBox>("ListBox1");
        list->setSelected(0, true);
        list->setCurrentRow(0);
        // Disabled for the same reason as in shortcuts(): the copy gets through only when the
        // enabling pass comes first.
        w->EditCopy()->setEnabled(false);
        QTest::keyClick(w->widget(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(desk.clipboard.contains("Violine - Ton: "), qPrintable(desk.clipboard));
    }

    // The menus open from the keyboard: F10 opens the first, Alt with a
    // menu's first letter that menu.
    void keyboardOpensTheMenus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "FileMenu";
        // The letters are the initials of the captions "Ablage" and "Bearbeiten", so a changed
        // caption needs a changed row here.
        QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "FileMenu";
        QTest::newRow("Alt+B") << int(Qt::Key_B) << int(Qt::AltModifier) << "UntitledMenu0";
    }
    void keyboardOpensTheMenus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        auto w = openViolin();
        QVERIFY(w);
        w->activate();
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        // Looked up in the window's own bar and not in Menu1, since each window shows menu objects
        // of its own and it is this one that must open.
        QMenu *expected = menuOf(w->widget(), menu);
        QVERIFY(expected);
        QVERIFY(!expected->isVisible());
        QTest::keyClick(w->widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Polls with the event loop running, as the menu need not be on screen yet when keyClick()
        // returns.
        QTRY_VERIFY(expected->isVisible());
        // Opened from the keyboard, the menu is enabled as for the mouse.
        QVERIFY(Menu1::instance().find("AblageSchließen")->isEnabled());
        // An open popup takes the keyboard, so it is closed before the next row sends its keys.
        expected->hide();
    }

    // Each window's bar has menus of its own, which name that bar as their
    // parent to assistive technology, around the same item actions: every
    // item exists once, and every shortcut belongs to one action.
    void eachWindowHasItsOwnMenus() {
        auto first = std::make_shared<ProbeWindow>();
        platform::Window::registerWindow(first);
        auto second = std::make_shared<ProbeWindow>();
        platform::Window::registerWindow(second);
        const QList<QMenu *> a = menusOf(first->widget());
        const QList<QMenu *> b = menusOf(second->widget());
        QCOMPARE(a.size(), 2);
        QCOMPARE(b.size(), 2);
        // Its shortcut, one for every window, serves the window in front.
        QVERIFY(QTest::qWaitForWindowExposed(first->widget()));
        QVERIFY(QTest::qWaitForWindowExposed(second->widget()));
        // Lets events still waiting from the showing of both windows run first, so that they do
        // not disturb the activation that follows.
        QCoreApplication::processEvents();
        second->activate();
        QCOMPARE(platform::Window::frontWindow(), second.get());
        QTest::keyClick(second->widget(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(second->dBCalls, 1);
        QCOMPARE(first->dBCalls, 0);

        // Collecting from the first window's menus is enough, because both windows' action lists
        // are compared with the shared ones just below.
        QSet<QAction *> actions;
        for (int i = 0; i < a.size(); ++i) {
            QVERIFY(a[i] != b[i]);
            const QMenu *shared = Menu1::instance().menus()[std::size_t(i)]->menu();
            QCOMPARE(a[i]->actions(), shared->actions());
            QCOMPARE(b[i]->actions(), shared->actions());
            QCOMPARE(a[i]->title(), shared->title());
            for (const auto &[menu, window] :
                 {std::pair{a[i], first->widget()}, std::pair{b[i], second->widget()}}) {
                // Up from the menu (through the bar's item that opens it) to
                // the first bar.
                QAccessibleInterface *up = QAccessible::queryAccessibleInterface(menu);
                QVERIFY(up);
                QMenuBar *bar = nullptr;
                // The first step up reaches the bar's item and the second the bar itself. The
                // limit of three, and the stop at a null parent, leave bar null when the tree is
                // built otherwise, and the check after the loop then fails.
                for (int level = 0; level < 3 && !bar && up; ++level) {
                    up = up->parent();
                    bar = up ? qobject_cast<QMenuBar *>(up->object()) : nullptr;
                }
                QVERIFY(bar);
                QCOMPARE(bar->window(), window);
            }
            for (QAction *act : a[i]->actions())
                actions.insert(act);
        }
        // The set holds each action once, so a count above 1 means that two different actions
        // claim the same keys. The check for an empty map keeps the loop from passing with nothing
        // to look at.
        QMap<QKeySequence, int> owners;
        for (QAction *act : std::as_const(actions))
            for (const QKeySequence &k : act->shortcuts())
                ++owners[k];
        QVERIFY(!owners.isEmpty());
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key().toString()));

        // The shared state shows in both: one action per item.
        MenuItem *dB = Menu1::instance().find(QStringLiteral("BearbeitendB"));
        dB->setChecked(true);
        for (QMenu *m : {a[1], b[1]})
            QVERIFY(m->actions().contains(dB->action()) && dB->action()->isChecked());
        // The item outlives this test and is shared with the ones that follow, so the check mark
        // is taken off again.
        dB->setChecked(false);
    }

    // With no window open, a small window keeps the menu bar on screen, and
    // "Öffnen", "Über KLANO Reader" and "Beenden" work from it as from any
    // window: by their shortcuts and from the opened menu.
    void idleMenuWindowOpensAboutAndQuits() {
        // A QPointer turns null when its widget is destroyed, which is how the end of the test
        // sees that the menu window is gone. The flags beside it start with values that fail: a
        // QVERIFY in the callback would leave just the callback, so results are noted there and
        // checked after the loop.
        QPointer<QWidget> host;
        bool hostFound = false;
        bool hiddenWhileInstrumentOpen = false;
        bool backAfterInstrumentClosed = false;
        bool aboutEnabled = false;
        bool f10Opened = false;
        int instrumentWindows = -1;
        const auto visibleTopLevels = [] {
            QList<QWidget *> shown;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    shown << w;
            return shown;
        };
        // At start the folder dialog is cancelled; what follows runs once the
        // start-up is over and the menu window is up.
        bool started = false;
        desk.onMessage = [&](const QString &) {
            // exchange() returns the old value and sets the new one: the first message finds false
            // and goes on, later ones find true and return. The steps below are thus scheduled
            // once, however many messages follow.
            if (std::exchange(started, true))
                return;
            QTimer::singleShot(0, this, [&] {
                const QList<QWidget *> shown = visibleTopLevels();
                // Each early way out has its own exit code, so a failed comparison of the code
                // names the step: 2 for the lone window with a menu bar, 3, 5 and 4 for the three
                // activations in turn, 6 for the file menu. A normal quit gives 0.
                if (shown.size() != 1 || !shown.front()->findChild<QMenuBar *>())
                    return QCoreApplication::exit(2);
                host = shown.front();
                hostFound = true;
                host->activateWindow();
                if (!QTest::qWaitForWindowActive(host))
                    return QCoreApplication::exit(3);

                // Queued before the shortcut is sent, as the folder dialog asks for its answer
                // while the key press is being handled. The events run afterwards give the menu
                // window the chance to hide.
                desk.folderAnswers.push_back(fx.item("klano ƒ/Violine"));
                QTest::keyClick(host, Qt::Key_O, Qt::ControlModifier);
                instrumentWindows = int(KlanoFixture::instrWindows().size());
                QCoreApplication::processEvents();
                hiddenWhileInstrumentOpen = !host->isVisible();
                closeAllWindows();
                QCoreApplication::processEvents();
                backAfterInstrumentClosed = host->isVisible();

                // The menu as the user opens it: its items are enabled then.
                for (QAction *menuAction : host->findChild<QMenuBar *>()->actions()) {
                    QMenu *menu = menuAction->menu();
                    if (!menu)
                        continue;
                    // Emitting the signal runs what is tied to the opening of the menu without
                    // putting a popup on screen.
                    emit menu->aboutToShow();
                    for (QAction *a : menu->actions())
                        if (a->text() == QStringLiteral("Über KLANO Reader")) {
                            // Noted before the trigger, because triggering a disabled action does
                            // nothing and would leave no trace of the reason.
                            aboutEnabled = a->isEnabled();
                            a->trigger();
                        }
                }
                // The recorded modal run returns with the About window still showing, so it is
                // hidden here before the menu window is made active again.
                if (auto about = UeberFenster::instance())
                    about->hide();
                // F10 opens its first menu, as in any window.
                host->activateWindow();
                if (!QTest::qWaitForWindowActive(host))
                    return QCoreApplication::exit(5);
                QMenu *file = menuOf(host, QStringLiteral("FileMenu"));
                if (!file)
                    return QCoreApplication::exit(6);
                QTest::keyClick(host, Qt::Key_F10);
                // The outcome is stored and the steps go on, so a menu that does not open still
                // leads to the quit and is reported after the loop. The menu is then hidden, since
                // an open popup would take the Ctrl+Q.
                f10Opened = QTest::qWaitFor([file] { return file->isVisible(); }, 2000);
                file->hide();
                host->activateWindow();
                if (!QTest::qWaitForWindowActive(host))
                    return QCoreApplication::exit(4);
                QTest::keyClick(host, Qt::Key_Q, Qt::ControlModifier);
            });
        };
        const int code = runGuarded();
        // The callback refers to locals of this function, so it is removed before the first check:
        // a failing check returns at once and would leave it behind with dangling references.
        desk.onMessage = nullptr;

        QCOMPARE(code, 0);
        QVERIFY(hostFound);
        QVERIFY2(!host, "the menu window outlived the quit");
        QCOMPARE(instrumentWindows, 1);
        QVERIFY(hiddenWhileInstrumentOpen);
        QVERIFY(backAfterInstrumentClosed);
        QVERIFY(aboutEnabled);
        QVERIFY(f10Opened);
        QCOMPARE(desk.modalRuns, 1);
        QVERIFY(platform::Window::openWindows().empty());
    }

    // "Beenden" quits from the start, with no window open, and closes every
    // window there is, running its close handling. Run last: it ends the
    // application's event loop.
    void quitEndsTheLoop_data() {
        QTest::addColumn<bool>("withWindow");
        QTest::newRow("no window") << false;
        QTest::newRow("instrument window open") << true;
    }
    void quitEndsTheLoop() {
        QFETCH(bool, withWindow);
        // Opened before the message callback is set and with an answer queued, so the one message
        // counted at the end is that of the start-up's cancelled dialog.
        auto w = withWindow ? openViolin() : nullptr;
        QCOMPARE(bool(w), withWindow);
        // At start the folder dialog is cancelled; then the user quits.
        desk.onMessage = [](const QString &) {
            // A failure here is recorded but leaves just the callback. If the quit does not take
            // effect, the guard ends the loop with code 1.
            QVERIFY(platform::Application::instance()->routeMenuCommand("FileQuit"));
        };
        const int code = runGuarded();
        desk.onMessage = nullptr;
        QCOMPARE(code, 0);
        QCOMPARE(desk.messages.size(), 1);
        QVERIFY(platform::Window::openWindows().empty());
        // The shared pointer keeps the window object alive after the quit, so it can still be
        // asked whether it was closed.
        if (w)
            QVERIFY(w->isClosed());
    }
};

QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
