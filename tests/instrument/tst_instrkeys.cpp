// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument window from the keyboard: Return, Tab, Space, Home and End,
// the arrow keys, with the selection each leaves.
#include "InstrTestSupport.h"

using namespace instrtest;

class TestInstrKeys : public QObject, public OboeSession {
    Q_OBJECT

    std::shared_ptr<InstrWindow> oboeWithMiddleRowsSelected();

private slots:
    void initTestCase() { startOboeSession(); }
    void cleanup() { endOboeCase(); }

    void returnKeyShowsWhileButtonEnabled_data();
    void returnKeyShowsWhileButtonEnabled();
    void tabMovesBetweenControlsKeepingTheSelection_data();
    void tabMovesBetweenControlsKeepingTheSelection();
    void spaceShowsAndToggles();
    void homeAndEndSelectFirstAndLast_data();
    void homeAndEndSelectFirstAndLast();
    void sidewaysKeysMoveNothing_data();
    void sidewaysKeysMoveNothing();
    void firstDownSelectsTheFirstTone();
};

void TestInstrKeys::returnKeyShowsWhileButtonEnabled_data() {
    QTest::addColumn<QString>("focus"); // the control that has the keyboard focus
    QTest::newRow("window") << QString();
    QTest::newRow("list") << QStringLiteral("ListBox1");
    QTest::newRow("check box") << QStringLiteral("Phase");
}

// Return reaches the default button from whichever control holds the focus.
void TestInstrKeys::returnKeyShowsWhileButtonEnabled() {
    QFETCH(QString, focus);
    auto w = open(oboe);
    w->activate();
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
    QWidget *receiver =
        focus.isEmpty() ? w->widget() : w->control<platform::Control>(focus)->widget();
    receiver->setFocus();
    QTest::keyClick(receiver, Qt::Key_Return);
    QCOMPARE(w->win.size(), std::size_t(1));

    select(w, {2});
    QTest::keyClick(receiver, Qt::Key_Return);
    QCOMPARE(w->win.size(), std::size_t(2));
    QCOMPARE(w->win[1]->TonFile.name(), QStringLiteral("oboe d4.txt"));
}

namespace {

// The window in front with the keyboard, as after the user has opened it.
void activateForKeys(const std::shared_ptr<InstrWindow> &w) {
    w->activate();
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
}

// The name of the control holding the keyboard focus.
QString focusedControl() {
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *f = QApplication::focusWidget();
    QVERIFY(f);
    QTest::keyClick(f, Qt::Key(key), modifiers);
}

} // namespace

// The focus goes list, "Zeigen", "Phasen anzeigen" and round again (the
// other way with Shift+Tab), skipping the button while it is disabled.
void TestInstrKeys::tabMovesBetweenControlsKeepingTheSelection_data() {
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("focus"); // after each key, starting at the list
    QTest::newRow("Tab") << std::vector<int>{0, 2, 4} << int(Qt::NoModifier)
                         << QStringList{"ButtonZeigen", "Phase", "ListBox1", "ButtonZeigen"};
    QTest::newRow("Shift+Tab") << std::vector<int>{0, 2, 4} << int(Qt::ShiftModifier)
                               << QStringList{"Phase", "ButtonZeigen", "ListBox1", "Phase"};
    QTest::newRow("nothing selected: button disabled")
        << std::vector<int>{} << int(Qt::NoModifier) << QStringList{"Phase", "ListBox1", "Phase"};
}

void TestInstrKeys::tabMovesBetweenControlsKeepingTheSelection() {
    QFETCH(std::vector<int>, selected);
    QFETCH(int, modifiers);
    QFETCH(QStringList, focus);
    auto w = open(oboe);
    activateForKeys(w);
    auto *list = listOf(w);
    list->widget()->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedControl(), QStringLiteral("ListBox1"));
    list->clearSelection();
    for (int r : selected)
        list->setSelected(r, true);

    for (const QString &expected : focus) {
        press(modifiers ? Qt::Key_Backtab : Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focusedControl(), expected);
        QCOMPARE(list->selectedRows(), selected);
    }
}

void TestInstrKeys::spaceShowsAndToggles() {
    auto w = open(oboe);
    activateForKeys(w);
    auto *list = listOf(w);
    list->widget()->setFocus(Qt::TabFocusReason);
    select(w, {0, 2});

    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("ButtonZeigen"));
    press(Qt::Key_Space);
    QCOMPARE(w->win.size(), std::size_t(3));
    QCOMPARE(w->win[2]->TonFile.name(), QStringLiteral("oboe d4.txt"));
    QVERIFY(!w->win[1]->Phase);

    w->activate();
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->widget()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("Phase"));
    press(Qt::Key_Space);
    QVERIFY(w->control<CheckBox>(QStringLiteral("Phase"))->value());
    QVERIFY(phaseItem()->isChecked());
    press(Qt::Key_Space);
    QVERIFY(!w->control<CheckBox>(QStringLiteral("Phase"))->value());
    QVERIFY(!phaseItem()->isChecked());
    QCOMPARE(list->selectedRows(), (std::vector<int>{0, 2}));
}

// From a selection in the middle, scrolled as far right as the list goes.
// The oboe's window in front, its list focused, rows 1 to 3 selected and
// row 2 current.
std::shared_ptr<InstrWindow> TestInstrKeys::oboeWithMiddleRowsSelected() {
    auto w = open(oboe);
    activateForKeys(w);
    auto *list = listOf(w);
    list->widget()->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(2);
    select(w, {1, 2, 3});
    return w;
}

void TestInstrKeys::homeAndEndSelectFirstAndLast_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row");
    QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << 0;
    QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier) << 4;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 4;
}

void TestInstrKeys::homeAndEndSelectFirstAndLast() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    auto w = oboeWithMiddleRowsSelected();
    auto *list = listOf(w);

    press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(list->selectedRows(), std::vector<int>{row});
    QCOMPARE(list->currentRow(), row);
    // The list stays with its first columns in view.
    QCOMPARE(list->view()->horizontalScrollBar()->value(), 0);
    press(key == Qt::Key_Home ? Qt::Key_End : Qt::Key_Home);
    QCOMPARE(list->selectedRows(), std::vector<int>{4 - row});
    QCOMPARE(list->view()->horizontalScrollBar()->value(), 0);
}

void TestInstrKeys::sidewaysKeysMoveNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fromLastColumn");
    QTest::addColumn<std::vector<int>>("selected");
    QTest::newRow("Right") << int(Qt::Key_Right) << false << std::vector<int>{1, 2, 3};
    QTest::newRow("Left") << int(Qt::Key_Left) << false << std::vector<int>{1, 2, 3};
    QTest::newRow("Right in the last column")
        << int(Qt::Key_Right) << true << std::vector<int>{1, 2, 3};
    // After a click on a cell far right, Qt's table keeps that column when
    // moving up and down and scrolls it into view.
    QTest::newRow("Down from the last column") << int(Qt::Key_Down) << true << std::vector<int>{3};
}

void TestInstrKeys::sidewaysKeysMoveNothing() {
    QFETCH(int, key);
    QFETCH(bool, fromLastColumn);
    QFETCH(std::vector<int>, selected);
    auto w = oboeWithMiddleRowsSelected();
    auto *list = listOf(w);
    if (fromLastColumn) {
        QTableView *view = list->view();
        view->selectionModel()->setCurrentIndex(
            view->model()->index(2, instrument::column::kSpektral), QItemSelectionModel::NoUpdate);
    }

    for (int i = 0; i < 10; ++i) {
        press(key);
        if (key == Qt::Key_Down)
            break;
    }
    QCOMPARE(list->selectedRows(), selected);
    QCOMPARE(list->view()->horizontalScrollBar()->value(), 0);
    QCOMPARE(list->view()->horizontalHeader()->logicalIndexAt(0), int(instrument::column::kTon));
}

void TestInstrKeys::firstDownSelectsTheFirstTone() {
    auto w = open(oboe);
    activateForKeys(w);
    // The window gives the list the focus when it comes to the front.
    QCOMPARE(focusedControl(), QStringLiteral("ListBox1"));
    auto *list = listOf(w);
    QCOMPARE(list->selectedCount(), 0);
    press(Qt::Key_Down);
    QCOMPARE(list->selectedRows(), std::vector<int>{0});
    press(Qt::Key_Down);
    QCOMPARE(list->selectedRows(), std::vector<int>{1});
    QVERIFY(w->control<PushButton>(QStringLiteral("ButtonZeigen"))->isEnabled());
    // "Zeigen" is drawn as the window's default button.
    QVERIFY(w->control<PushButton>(QStringLiteral("ButtonZeigen"))->isDefault());
    // Escape is no way to "Zeigen".
    press(Qt::Key_Escape);
    QCOMPARE(w->win.size(), std::size_t(1));
    QVERIFY(w->isVisible());
}

QTEST_MAIN(TestInstrKeys)
#include "tst_instrkeys.moc"
