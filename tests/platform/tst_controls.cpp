// SPDX-License-Identifier: GPL-3.0-or-later
// Controls: the list over its row model, labels as plain text, check boxes
// telling user clicks from code.
#include "../support/CloseWindows.h"
#include "../support/RecordingDesktop.h"
#include "HostWindow.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <utility>

using namespace platform;
using namespace base;

namespace {

// Four headings give the list four columns, so column indexes run from 0 to 3. The tests rely on
// that: column 3 is the last valid one and column 9 is out of range.
QStringList headings() {
    return {"Ton", "Nr.", "Name", "Pfad"};
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, running it once per row. Every test makes its own host and control; only the desktop
// recorder is shared between them.
class TestControls : public QObject {
    Q_OBJECT

    RecordingDesktop m_desk;

private slots:
    // Qt Test calls this after every test function and every data row, so no window is left open
    // for the next one.
    void cleanup() { closeAllWindows(); }

    void listColumnWidths() {
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        // One entry per column, in order: pixels for the first two, 0 to hide the third, and a
        // star for the last, which has no fixed width and therefore reports -1 below.
        l->setColumnWidths("52,48,0,*");
        QCOMPARE(l->columnCount(), 4);
        QCOMPARE(l->view()->columnWidth(0), 52);
        QCOMPARE(l->view()->columnWidth(1), 48);
        QVERIFY(l->view()->isColumnHidden(2)); // zero pixels: never visible
        QCOMPARE(l->columnWidth(3), -1);
    }

    void listRowsAndCells() {
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        l->addRow("a4");
        // These are appended after "a4", so "b" becomes row 1 and "c" row 2.
        l->addRows({{"b", "2"}, {"c", "3", "x", "y"}});
        QCOMPARE(l->rowCount(), 3);
        QCOMPARE(l->cell(0, 0), "a4");
        QCOMPARE(l->cell(0, 1), QString()); // short rows have empty cells
        QCOMPARE(l->cell(2, 3), "y");
        // Row 0 was added with one text only, so writing to column 3 has to extend it.
        l->setCell(0, 3, "/p/a4");
        QCOMPARE(l->cell(0, 3), "/p/a4");
        // Out-of-range access is harmless.
        l->setCell(7, 0, "z");
        l->setCell(0, 9, "z");
        QCOMPARE(l->cell(7, 0), QString());
        QCOMPARE(l->cell(-1, 0), QString());
        // Read through the view's model instead of the list, to show that both give the same
        // texts.
        QCOMPARE(l->view()->model()->data(l->view()->model()->index(2, 2)).toString(), "x");
    }

    // Rows held elsewhere are asked for every cell the list shows or reads.
    void listRowsHeldElsewhere() {
        // Builds each text from its position, so 1000 rows need no storage: row 5, column 1 gives
        // "r5:1". Changing the prefix changes every cell at once.
        struct Numbered : ListRows {
            QString prefix = QStringLiteral("r");
            int rowCount() const override { return 1000; }
            QString cell(int row, int column) const override {
                return prefix + QString::number(row) + u':' + QString::number(column);
            }
        };
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        // Added before the other rows take over, so the end of the test can tell whether it
        // survived.
        l->addRow("own");
        auto rows = std::make_shared<Numbered>();
        l->setRows(rows);
        const QAbstractItemModel *shown = l->view()->model();
        QCOMPARE(l->rowCount(), 1000);
        QCOMPARE(shown->rowCount(), 1000);
        QCOMPARE(l->cell(999, 3), "r999:3");
        QCOMPARE(shown->data(shown->index(5, 1)).toString(), "r5:1");

        // Texts changed where they are held: the whole list is told.
        QSignalSpy changed(shown, &QAbstractItemModel::dataChanged);
        // Assigning the prefix notifies nobody; the list learns of it through the call that
        // follows.
        rows->prefix = QStringLiteral("s");
        l->rowsChanged();
        // One signal spans the whole table, from the first cell to row 999, column 3, instead of
        // one signal per row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), shown->index(0, 0));
        QCOMPARE(changed[0][1].toModelIndex(), shown->index(999, 3));
        QCOMPARE(shown->data(shown->index(5, 1)).toString(), "s5:1");

        // Meanwhile the list's own rows stay as they were, and come back.
        l->addRows({{"more"}});
        // While other rows are shown, adding and setting are dropped, not saved up: afterwards
        // there is still one own row, and it still reads "own".
        l->setCell(0, 0, "changed");
        QCOMPARE(l->rowCount(), 1000);
        l->setRows(nullptr);
        QCOMPARE(l->rowCount(), 1);
        QCOMPARE(l->cell(0, 0), "own");
    }

    // The rows in "select" are selected in the order given. A "qtCurrent" of -1 leaves the view's
    // current index alone, a "current" of -1 means no current row, and "changes" counts the calls
    // of the change handler.
    void listSelectionAndCurrentRow_data() {
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<int>("qtCurrent");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("changes");
        QTest::newRow("nothing") << QList<int>{} << -1 << -1 << 0;
        QTest::newRow("one row") << QList<int>{2} << -1 << 2 << 1;
        QTest::newRow("several: the selected current one") << QList<int>{1, 3} << 3 << 3 << 2;
        // Index 0 is current in the view but not selected, so the answer comes from the selection.
        // Row 1 is both the lowest and the last selected here, so this case does not settle which
        // of the two decides.
        QTest::newRow("unselected current index does not count") << QList<int>{3, 1} << 0 << 1 << 2;
        QTest::newRow("current index but no selection") << QList<int>{} << 2 << -1 << 0;
    }
    void listSelectionAndCurrentRow() {
        QFETCH(QList<int>, select);
        QFETCH(int, qtCurrent);
        QFETCH(int, current);
        QFETCH(int, changes);
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        l->addRows({{"0"}, {"1"}, {"2"}, {"3"}});
        // NoUpdate moves the current index without selecting it; otherwise that row would join the
        // selection and spoil the expected results.
        if (qtCurrent >= 0)
            l->view()->selectionModel()->setCurrentIndex(l->view()->model()->index(qtCurrent, 0),
                                                         QItemSelectionModel::NoUpdate);
        int seen = 0;
        // Connected only after the rows and the current index are set up, so just the selecting
        // below is counted, once per row.
        l->on.change = [&] { ++seen; };
        for (int r : select)
            l->setSelected(r, true);
        QCOMPARE(seen, changes);
        QCOMPARE(l->currentRow(), current);
        // Selected rows come back in ascending order, whatever the order of selecting: 3 then 1
        // gives 1, 3.
        std::vector<int> sorted(select.begin(), select.end());
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(l->selectedRows(), sorted);
        QCOMPARE(l->selectedCount(), int(select.size()));
    }

    void listDragAsksForText_data() {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QStringList>("drags");
        QTest::newRow("handler agrees") << true << QStringList{"\rzwei"};
        QTest::newRow("handler refuses") << false << QStringList{};
    }
    void listDragAsksForText() {
        QFETCH(bool, agree);
        QFETCH(QStringList, drags);
        // The recorder outlives a data row, so a drag from the previous one would otherwise be
        // compared here too.
        m_desk.drags.clear();
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        l->addRows({{"eins"}, {"zwei"}});
        l->setCurrentRow(1);
        // Starts at -2 because -1 already means "no row"; a handler that never ran stays
        // recognisable.
        int rowSeen = -2;
        // The handler fills in the text and its return value decides whether the drag starts. The
        // text is set even when refusing, so a refusal does not depend on an empty text.
        l->on.dragRow = [&](QString &text, int row) {
            rowSeen = row;
            text = "\r" + l->cell(row, 0);
            return agree;
        };
        l->startDrag();
        QCOMPARE(rowSeen, 1);
        QCOMPARE(m_desk.drags, drags);
    }

    void doubleClickMakesTheRowCurrent() {
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        l->addRows({{"a"}, {"b"}, {"c"}});
        int current = -2;
        l->on.doubleClick = [&] { current = l->currentRow(); };
        l->doubleClick(2);
        QCOMPARE(current, 2);
    }

    void doubleClickedRowIsCurrentForTheHandler() {
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        l->addRows({{"a"}, {"b"}, {"c"}});
        // Selects a different row from the one double-clicked, so the two possible answers, 0 and
        // 2, can be told apart.
        l->setSelected(0, true);
        int current = -2;
        l->on.doubleClick = [&] { current = l->currentRow(); };
        // However the selection came out of the clicks, the handler is about
        // the row that was double-clicked.
        emit l->view()->doubleClicked(l->view()->model()->index(2, 0));
        QCOMPARE(current, 2);
        QCOMPARE(l->currentRow(), 0); // afterwards the selection speaks again
    }

    void labelIsPlainTextWithLineBreaks() {
        auto w = makeHost();
        auto *l = w->addControl<Label>("T", QRect(0, 0, 300, 60), AnchorLeft | AnchorTop,
                                       "<b>eins</b>\rzwei", true);
        QCOMPARE(l->text(), "<b>eins</b>\rzwei"); // the text keeps its carriage return
        auto *q = qobject_cast<QLabel *>(l->widget());
        QCOMPARE(q->textFormat(), Qt::PlainText);
        // Only the widget's copy has the carriage return turned into a line feed, and the tags
        // appear as typed.
        QCOMPARE(q->text(), "<b>eins</b>\nzwei");
        l->setTextColor({0, 0, 255});
        QCOMPARE(q->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void checkBoxTellsClicksFromCode() {
        auto w = makeHost();
        auto *c = w->addControl<CheckBox>("P", QRect(0, 0, 130, 20), AnchorLeft | AnchorTop,
                                          "Phasen anzeigen");
        int actions = 0;
        c->on.action = [&] { ++actions; };
        // Setting the value from code changes the state without calling the action handler.
        c->setValue(true);
        QCOMPARE(actions, 0);
        QVERIFY(c->value());
        // A click flips the box from true to false and calls the handler once.
        c->click();
        QCOMPARE(actions, 1);
        QVERIFY(!c->value());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
