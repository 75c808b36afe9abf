// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's life: activation, resizing, menu enabling, closing
// alone or with its siblings, and the three display commands.

#include "SpectTestSupport.h"
#include "instrument/InstrWindow.h"
#include "menus/Menu1.h"
#include "platform/application/Application.h"
#include "platform/application/MenuBar.h"
#include "spectrum/core/SpectrumScale.h"

#include <QMenu>
#include <QtTest>

using namespace spectest;

namespace {

// Looks the item up in the one menu bar that all cases share. The names hold ß, so they are read
// as UTF-8. Callers use the result unchecked, so the name must exist.
platform::MenuItem *item(const char *name) {
    return Menu1::instance().find(QString::fromUtf8(name));
}

// An instrument window with n spectrum windows, entered in its list the way
// its show command enters them.
struct Family {
    std::shared_ptr<InstrWindow> instr;
    std::vector<std::shared_ptr<SpectWindow>> spects;
};

// Opens the instrument window and its n spectrum windows, linked both ways: each child points to
// its owner through mywin, and the owner lists the child in win. Slot 0 is a placeholder, so
// spects[i] sits at win[i + 1]: openFamily(2) gives {null, s0, s1}.
Family openFamily(int n) {
    Family f;
    f.instr = InstrWindow::create();
    if (f.instr->win.empty())
        f.instr->win.push_back(nullptr);
    for (int i = 0; i < n; ++i) {
        auto s = SpectWindow::create();
        s->mywin = f.instr;
        s->TonFile = base::FolderItem(QStringLiteral("/klano/Flöte/A%1").arg(i + 1));
        s->Anzahl = 1;
        // The display cases read pixels around x 314, so Freq and the -60 dB level below fix what
        // they see. The numbers fit a logarithmic axis: 10 kHz at x 598 with yAxis -240 gives 838
        // / 4 = 209.5 pixels a decade, and log10(440) * 209.5 - 240 is about 314.
        s->Freq = 440;
        s->Werte = {{-60.0, 1.0}, {0.0, 0.0}};
        f.instr->win.push_back(s);
        f.spects.push_back(s);
    }
    return f;
}

// Open means both listed by the framework and not marked closed. The list is copied first so that
// begin and end belong to the same container.
bool isOpen(const std::shared_ptr<platform::Window> &w) {
    const auto open = platform::Window::openWindows();
    return std::find(open.begin(), open.end(), w) != open.end() && !w->isClosed();
}

// Paints at once instead of waiting for the event loop, so a case can read pixels on its next
// line.
void paint(SpectWindow &w) {
    canvasOf(w)->paintNow();
}

} // namespace

// Each case builds its own windows, but the application, the menu items and the desktop double
// live for the whole run. State left in those reaches the next case unless cleanup() resets it. As
// a member, desk is installed before initTestCase() starts the application.
class TestSpectWindow : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

private slots:
    void initTestCase() { startTestApplication(); }
    void cleanup() {
        // Option has to be released before the windows are closed: with it held, a closing window
        // also asks its owner to close the siblings. The check marks and the caption belong to
        // shared menu items, so closing windows does not reset them.
        desk.option = false;
        closeAllWindows();
        item("BearbeitendB")->setChecked(false);
        item("BearbeitenPhase")->setChecked(false);
        item("BearbeitenFein")->setCaption(QStringLiteral("Breit"));
    }

    void opensWithItsLayout() {
        auto w = SpectWindow::create();
        QCOMPARE(w->title(), QStringLiteral("Spektrum"));
        QCOMPARE(w->contentSize(), QSize(630, 300));
        QCOMPARE(canvasOf(*w)->geometry(), QRect(0, 0, 630, 300));
        QVERIFY(!w->FineLine);
        QVERIFY(!w->Phase);
        QCOMPARE(w->Werte.size(), std::size_t(1));
    }

    void activationTitlesScalesAndThinsLines() {
        auto f = openFamily(1);
        auto &w = *f.spects[0];
        // Clears the pending paint, so that the one found after activate() can only come from the
        // activation.
        canvasOf(w)->paintNow();
        QVERIFY(!canvasOf(w)->needsPaint());
        w.activate();
        QCOMPARE(w.title(), QStringLiteral("A1"));
        QVERIFY(w.FineLine);
        // vert is two thirds of the content height, in whole pixels: 300 gives 200, and below 500
        // gives 333 and 800 gives 533.
        QCOMPARE(w.vert, 200);
        QCOMPARE(w.yAxis, -240);
        QVERIFY(canvasOf(w)->needsPaint());
    }

    void resizeRescalesAndRepaints_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("tenKHz");
        // The 10 kHz position stays 32 pixels short of the right edge: 1024 - 32 = 992 and 630 -
        // 32 = 598.
        QTest::newRow("largest") << QSize(1024, 800) << 533 << 992;
        QTest::newRow("back to the smallest") << QSize(630, 300) << 200 << 598;
    }
    void resizeRescalesAndRepaints() {
        QFETCH(QSize, size);
        QFETCH(int, vert);
        QFETCH(int, tenKHz);
        auto f = openFamily(1);
        auto &w = *f.spects[0];
        w.activate();
        // A detour through a third size: the window opens at 630 x 300, so without it the "back to
        // the smallest" row would not change anything. The paint that follows clears the pending
        // one, so needsPaint() below speaks for the second resize alone.
        w.resizeContent(QSize(800, 500));
        paint(w);
        w.resizeContent(size);
        QCOMPARE(w.vert, vert);
        QCOMPARE(spectrum::frequencyToX(10000, w.factor, w.yAxis), tenKHz);
        QVERIFY(canvasOf(w)->needsPaint());
        paint(w);
        // The numbers alone could be right with a stale picture, so the drawn scale is read too,
        // just above the new vert.
        QCOMPARE(canvasOf(w)->pixel(tenKHz, vert - 2), green);
    }

    // While the user drags an edge, what the larger canvas uncovers is the
    // plot's black, not white, until the window rescales when the drag ends.
    void resizeUncoversBlackUntilRescaled() {
        auto f = openFamily(1);
        auto &w = *f.spects[0];
        w.activate();
        paint(w);
        // The widget is taller than its content by this much. Adding it to 500 makes the canvas
        // come out at 900 x 500.
        const int bar = w.widget()->height() - w.contentSize().height();
        w.widget()->resize(900, 500 + bar); // as the user's drag delivers it
        QCOMPARE(canvasOf(w)->width(), 900);
        QCOMPARE(w.vert, 200); // not rescaled yet
        // One point to the right of the old 630 x 300 picture, one below it, and the last pixel of
        // the new corner.
        for (const QPoint p : {QPoint(700, 100), QPoint(100, 400), QPoint(899, 499)})
            QCOMPARE(canvasOf(w)->pixel(p.x(), p.y()), black);
        QCOMPARE(canvasOf(w)->pixel(32, 100), green); // the old picture stays
        // The rescale comes later from the event loop, so this check keeps processing events until
        // vert is 500 * 2 / 3 = 333.
        QTRY_COMPARE(w.vert, 333);
    }

    void enablingNamesTheCloseCommand_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("plain") << false << "Schließen"
                               << "Cmd-W";
        QTest::newRow("Option held") << true << "Alle Schließen"
                                     << "Cmd-Alt-W";
    }
    void enablingNamesTheCloseCommand() {
        QFETCH(bool, option);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        auto f = openFamily(1);
        f.spects[0]->activate();
        QCOMPARE(platform::Window::frontWindow(), f.spects[0].get());
        const char *items[] = {"AblageSchließen", "BearbeitenPhase", "BearbeitendB",
                               "BearbeitenFein"};
        // Everything the handler should set is first put wrong, disabled and captioned "x", so
        // leftovers from an earlier case cannot pass the checks.
        for (const char *name : items)
            item(name)->setEnabled(false);
        item("AblageSchließen")->setCaption(QStringLiteral("x"));
        desk.option = option;

        f.spects[0]->Event_EnableMenuItems();
        QCOMPARE(item("AblageSchließen")->caption(), caption);
        QCOMPARE(item("AblageSchließen")->shortcutText(), shortcut);
        for (const char *name : items)
            QVERIFY2(item(name)->isEnabled(), name);
        QVERIFY(!item("BearbeitendB")->isChecked());

        // The same through the menu bar's pass before a menu opens.
        item("AblageSchließen")->setCaption(QStringLiteral("x"));
        platform::MenuBar::current()->runEnablingPass();
        QCOMPARE(item("AblageSchließen")->caption(), caption);
    }

    // Alt pressed while the menu is open shows the option variant at once
    // and keeps the menu open; letting go shows the plain one again.
    void altInTheOpenMenuNamesTheCloseCommand() {
        auto f = openFamily(1);
        f.spects[0]->activate();
        QMenu *menu = Menu1::instance().menuNamed(QStringLiteral("FileMenu"))->menu();
        menu->popup(QPoint(0, 0));
        // The menu has to be on screen before keys are sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(item("AblageSchließen")->caption(), QStringLiteral("Schließen"));

        // Both parts are needed: the key event tells the menu that something changed, while
        // desk.option is what the program hears when it asks for the Option key.
        desk.option = true;
        QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
        QVERIFY(menu->isVisible());
        QCOMPARE(item("AblageSchließen")->caption(), QStringLiteral("Alle Schließen"));
        // The QAction carries the text that Qt draws in the open menu, so it is checked besides
        // the item's own caption.
        QCOMPARE(item("AblageSchließen")->action()->text(), QStringLiteral("Alle Schließen"));

        desk.option = false;
        QTest::keyRelease(menu, Qt::Key_Alt);
        QVERIFY(menu->isVisible());
        QCOMPARE(item("AblageSchließen")->caption(), QStringLiteral("Schließen"));
        menu->hide();
    }

    void closingRemovesOnlyItsOwnEntry_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("first, close box") << 0 << false;
        QTest::newRow("middle, close box") << 1 << false;
        QTest::newRow("last, menu command") << 2 << true;
    }
    void closingRemovesOnlyItsOwnEntry() {
        QFETCH(int, which);
        QFETCH(bool, byMenu);
        auto f = openFamily(3);
        // A shared pointer of its own keeps the window alive, so it can still be asked after
        // closing.
        auto target = f.spects[which];
        if (byMenu) {
            // The routed command names no window, so the target has to be the active one.
            target->activate();
            QVERIFY(platform::Application::instance()->routeMenuCommand("AblageSchließen"));
        } else {
            target->close();
        }
        QVERIFY(target->isClosed());
        // The list should close up around the removed window and keep its placeholder: closing
        // which = 1 turns {null, s0, s1, s2} into {null, s0, s2}.
        std::vector<std::shared_ptr<SpectWindow>> expected{nullptr};
        for (int i = 0; i < 3; ++i)
            if (i != which) {
                expected.push_back(f.spects[i]);
                QVERIFY(isOpen(f.spects[i]));
            }
        QCOMPARE(f.instr->win, expected);
        QVERIFY(!f.instr->closeSpect);
        QVERIFY(isOpen(f.instr));
    }

    // Entry 0 is never looked at, even if it held this very window.
    void entryZeroIsNotLookedAt() {
        auto f = openFamily(2);
        // The list is now {s0, s0, s1}. Closing s0 takes out the entry at index 1 and leaves the
        // one at index 0, giving {s0, s1}.
        f.instr->win[0] = f.spects[0];
        f.spects[0]->close();
        QCOMPARE(f.instr->win,
                 (std::vector<std::shared_ptr<SpectWindow>>{f.spects[0], f.spects[1]}));
    }

    // With Option still held, every sibling closed by the owner asks for
    // Closeall again, nested; the end state is the same.
    void optionCloseClosesTheSiblings_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("close box") << false;
        QTest::newRow("menu command") << true;
    }
    void optionCloseClosesTheSiblings() {
        QFETCH(bool, byMenu);
        auto mine = openFamily(3);
        // A second family shows that the sweep stops at the owner's own children.
        auto other = openFamily(2);
        const auto listBefore = mine.instr->win;
        const auto otherBefore = other.instr->win;
        desk.option = true;
        auto target = mine.spects[1];
        if (byMenu) {
            target->activate();
            QVERIFY(platform::Application::instance()->routeMenuCommand("AblageSchließen"));
        } else {
            target->close();
        }
        for (const auto &s : mine.spects)
            QVERIFY(s->isClosed());
        for (const auto &s : other.spects)
            QVERIFY(isOpen(s));
        QVERIFY(isOpen(mine.instr));
        QVERIFY(!mine.instr->closeSpect);
        // Unlike a plain close, which takes its entry out, this one leaves the list at full
        // length, now holding closed windows.
        QCOMPARE(mine.instr->win, listBefore);
        QCOMPARE(other.instr->win, otherBefore);

        // Closing the instrument window later walks those entries again,
        // harmlessly.
        desk.option = false;
        mine.instr->close();
        QCOMPARE(mine.instr->win, listBefore);
        for (const auto &s : other.spects)
            QVERIFY(isOpen(s));
    }

    void closeHandlingRunsOnce() {
        auto f = openFamily(2);
        auto a = f.spects[0];
        a->close();
        QCOMPARE(f.instr->win.size(), std::size_t(2));
        // Were the handling to run again, it would remove this entry.
        f.instr->win.push_back(a);
        // The list is {null, b, a} here. Neither closing a directly again nor the owner's walk
        // over the list may take a out, and b, closed by that walk, keeps its entry as well.
        a->close();
        f.instr->Closeall();
        QCOMPARE(f.instr->win.size(), std::size_t(3));
        QCOMPARE(f.instr->win[2], a);
    }

    // When the owner closes its children, they are marked away and do not remove themselves, so
    // the list keeps its length while it is being walked.
    void closedByTheOwnerKeepsTheList() {
        auto f = openFamily(3);
        const auto before = f.instr->win;
        f.instr->close();
        for (const auto &s : f.spects) {
            QVERIFY(s->isClosed());
            QVERIFY(s->away);
        }
        QCOMPARE(f.instr->win, before);
    }

    void broadLinesLastUntilActivation() {
        auto f = openFamily(1);
        auto &w = *f.spects[0];
        w.activate();
        paint(w);
        // The line stands at x 314. Its neighbour at 315 is covered only when lines are broad, so
        // this pixel tells the two widths apart.
        QCOMPARE(canvasOf(w)->pixel(315, 180), black);

        // False does not mean that the command went unheard: the checks below show that it acted.
        // The display actions return false when called directly, too.
        QVERIFY(!platform::Application::instance()->routeMenuCommand("BearbeitenFein"));
        QVERIFY(!w.FineLine);
        QCOMPARE(item("BearbeitenFein")->caption(), QStringLiteral("Fein"));
        QVERIFY(canvasOf(w)->needsPaint());
        paint(w);
        QCOMPARE(canvasOf(w)->pixel(315, 180), blue);

        // Activation makes the lines fine again but leaves the caption alone. Only the action
        // writes it, naming the width that the next call would bring.
        w.activate();
        QVERIFY(w.FineLine);
        QCOMPARE(item("BearbeitenFein")->caption(), QStringLiteral("Fein"));
        paint(w);
        QCOMPARE(canvasOf(w)->pixel(315, 180), black);

        w._BearbeitenFein_Action();
        QVERIFY(!w.FineLine);
        QCOMPARE(item("BearbeitenFein")->caption(), QStringLiteral("Fein"));
        QVERIFY(!w._BearbeitenFein_Action());
        QVERIFY(w.FineLine);
        QCOMPARE(item("BearbeitenFein")->caption(), QStringLiteral("Breit"));
    }

    // One switch for all windows, each showing it at its next paint.
    void plus20IsShared() {
        auto f = openFamily(2);
        auto &a = *f.spects[0];
        auto &b = *f.spects[1];
        b.activate();
        paint(b);
        a.activate();
        paint(a);
        // -60 dB reaches y = 151, or y = 102 with +20 dB.
        QCOMPARE(canvasOf(b)->pixel(314, 120), black);

        QVERIFY(!platform::Application::instance()->routeMenuCommand("BearbeitendB"));
        QVERIFY(item("BearbeitendB")->isChecked());
        // With +20 dB the top of the line rises from y 151 to 102, or 49 pixels. Only a is painted
        // here, so b still shows its old picture although the switch is already on.
        paint(a);
        QCOMPARE(canvasOf(a)->pixel(314, 102), yellow);
        QCOMPARE(canvasOf(b)->pixel(314, 120), black);
        QCOMPARE(canvasOf(b)->pixel(314, 160), blue);

        b.activate();
        paint(b);
        QCOMPARE(canvasOf(b)->pixel(314, 102), yellow);

        // Called on b, this turns off what was turned on through a, since there is just the one
        // switch.
        QVERIFY(!b._BearbeitendB_Action());
        QVERIFY(!item("BearbeitendB")->isChecked());
        paint(b);
        QCOMPARE(canvasOf(b)->pixel(314, 160), blue);
    }

    void phaseTogglesOnlyItsWindow() {
        auto f = openFamily(2);
        auto &a = *f.spects[0];
        auto &b = *f.spects[1];
        // The two windows start with different settings, so a command that changed both, or the
        // wrong one, would show.
        b.Phase = true;
        b.activate();
        paint(b);
        a.activate();
        paint(a);
        QCOMPARE(canvasOf(a)->pixel(314, 180), blue);

        QVERIFY(!platform::Application::instance()->routeMenuCommand("BearbeitenPhase"));
        QVERIFY(a.Phase);
        QVERIFY(b.Phase);
        QVERIFY(item("BearbeitenPhase")->isChecked());
        paint(a);
        QCOMPARE(canvasOf(a)->pixel(314, 180), red);

        b.activate();
        QVERIFY(item("BearbeitenPhase")->isChecked());
        QVERIFY(!b._BearbeitenPhase_Action());
        QVERIFY(!b.Phase);
        QVERIFY(a.Phase);
        QVERIFY(!item("BearbeitenPhase")->isChecked());
        // The check mark follows the last command, not the activated window: a still has Phase set
        // and paints red while the item stays unchecked.
        a.activate();
        QVERIFY(!item("BearbeitenPhase")->isChecked());
        paint(a);
        QCOMPARE(canvasOf(a)->pixel(314, 180), red);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestSpectWindow)
#include "tst_spectwindow.moc"
