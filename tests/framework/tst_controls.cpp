// Controls: the list over its row model, the canvas picture and its repaint
// rule, labels as plain text, check boxes telling user clicks from code.
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>

using namespace platform;

namespace {

// The cases build a fresh registered window, add one control to it, drive that control from code
// and compare what it reports with its Qt widget, its callbacks or the recording desktop. They
// share the desktop double and the static list of open windows. Cleanup closes those windows after
// each case, while recorded drags are cleared by the case that reads them. Each case keeps the
// window's shared pointer in scope while it uses the raw pointer from addControl.
class Host : public Window {
public:
    // settings() runs before the Window base exists, so it has to be static and must not touch
    // members.
    Host() : Window(settings()) {}
    static WindowSettings settings() {
        WindowSettings s;
        s.title = QStringLiteral("Host");
        s.contentSize = QSize(640, 478);
        return s;
    }
};

// Registers only after make_shared has finished, because a constructor has no shared pointer to
// its own object to hand over.
std::shared_ptr<Host> makeHost() {
    auto w = std::make_shared<Host>();
    Window::registerWindow(w);
    return w;
}

// Four headings make four columns, so the cases below can use columns 0 to 3.
QStringList headings() {
    return {"Ton", "Nr.", "Name", "Pfad"};
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

    RecordingDesktop m_desk;

private slots:
    void cleanup() {
        for (auto &w : Window::openWindows())
            w->close();
        // Delivers events still queued after the closes, so that they do not arrive in the next
        // case.
        QCoreApplication::processEvents();
    }

    void listColumnWidths() {
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        // Widths apply from the left: 52 and 48 pixels, 0 hides its column, and the star fixes no
        // width, which columnWidth reports as -1.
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
        l->addRows({{"b", "2"}, {"c", "3", "x", "y"}});
        QCOMPARE(l->rowCount(), 3);
        QCOMPARE(l->cell(0, 0), "a4");
        QCOMPARE(l->cell(0, 1), QString()); // short rows have empty cells
        QCOMPARE(l->cell(2, 3), "y");
        l->setCell(0, 3, "/p/a4");
        QCOMPARE(l->cell(0, 3), "/p/a4");
        // Out-of-range access is harmless.
        l->setCell(7, 0, "z");
        l->setCell(0, 9, "z");
        QCOMPARE(l->cell(7, 0), QString());
        QCOMPARE(l->cell(-1, 0), QString());
        // Reads through the Qt model instead of cell(), so the view is known to get the same text:
        // row 2 is c, 3, x, y.
        QCOMPARE(l->view()->model()->data(l->view()->model()->index(2, 2)).toString(), "x");
    }

    void listSelectionAndCurrentRow_data() {
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<int>("qtCurrent");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("changes");
        QTest::newRow("nothing") << QList<int>{} << -1 << -1 << 0;
        QTest::newRow("one row") << QList<int>{2} << -1 << 2 << 1;
        QTest::newRow("several: the selected current one") << QList<int>{1, 3} << 3 << 3 << 2;
        // Row 0 is current for Qt but not selected, so it must not win; the answer is row 1,
        // although row 3 was selected first.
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
        // NoUpdate moves Qt's current index without selecting the row, so the two can disagree.
        // This comes before onChange is attached and so cannot add to the count.
        if (qtCurrent >= 0)
            l->view()->selectionModel()->setCurrentIndex(l->view()->model()->index(qtCurrent, 0),
                                                         QItemSelectionModel::NoUpdate);
        int seen = 0;
        // Selecting from code reports too: one call per setSelected, so rows 1 and 3 give two.
        l->onChange = [&] { ++seen; };
        for (int r : select)
            l->setSelected(r, true);
        QCOMPARE(seen, changes);
        QCOMPARE(l->currentRow(), current);
        // selectedRows must come back ascending whatever the order of selection: 3 then 1 is
        // compared as 1, 3.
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
        // The desktop double outlives the single data row and cleanup leaves it alone, so a drag
        // recorded by the first row would still be here for the second.
        m_desk.drags.clear();
        auto w = makeHost();
        auto *l = w->addControl<ListBox>("L", QRect(0, 0, 600, 400), AnchorAll, headings());
        l->addRows({{"eins"}, {"zwei"}});
        l->setCurrentRow(1);
        // -2 is neither a row nor the -1 for no row, so a handler that was not called fails the
        // check.
        int rowSeen = -2;
        // The handler fills the text by reference, and its result decides whether the drag starts.
        // When it refuses, nothing may be recorded even though the text is already set.
        l->onDragRow = [&](QString &text, int row) {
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
        // The row is read inside the handler, because it must be current by the time the handler
        // runs and not just afterwards.
        l->onDoubleClick = [&] { current = l->currentRow(); };
        l->doubleClick(2);
        QCOMPARE(current, 2);
    }

    void canvasPaintsOnlyWhenAsked() {
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 630, 300), AnchorAll);
        int paints = 0;
        c->onPaint = [&](Graphics &g) {
            ++paints;
            g.setForeColor({0, 0, 0});
            g.fillRect(0, 0, g.width(), g.height());
        };
        // A new canvas starts out due for painting, so the first paintNow calls onPaint; later
        // ones do so only after a refresh.
        QVERIFY(c->needsPaint());
        c->paintNow();
        QCOMPARE(paints, 1);
        QCOMPARE(c->pixel(10, 10), (Rgb{0, 0, 0}));
        // Drawing outside a paint stays in the picture through later exposes.
        {
            // The block ends the life of g before paintNow and the repaint below.
            Graphics g = c->graphics();
            g.setForeColor({255, 255, 255});
            g.fillRect(48, 220, 120, 60);
        }
        c->paintNow();
        c->widget()->repaint();
        QCOMPARE(paints, 1);
        // The white rectangle covers x 48 to 167 and y 220 to 279, so this pixel shows whether the
        // drawing survived.
        QCOMPARE(c->pixel(50, 230), (Rgb{255, 255, 255}));
        // A refresh repaints the whole picture.
        c->refresh();
        c->paintNow();
        QCOMPARE(paints, 2);
        // onPaint fills the whole picture, so a refresh also wipes what was drawn outside a paint.
        QCOMPARE(c->pixel(50, 230), (Rgb{0, 0, 0}));
        // Valid x runs from 0 to 629, so -1 and 630 lie just outside on either side; both read as
        // black.
        QCOMPARE(c->pixel(-1, 0), (Rgb{0, 0, 0}));
        QCOMPARE(c->pixel(630, 0), (Rgb{0, 0, 0}));
    }

    void canvasFollowsWindowSize() {
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 640, 478), AnchorAll);
        // The canvas fills the content and is anchored on all sides, so it takes the new size
        // exactly. Its stored image has to grow as well, not just the widget.
        w->resizeContent(QSize(1024, 800));
        QCOMPARE(c->width(), 1024);
        QCOMPARE(c->height(), 800);
        QCOMPARE(c->image().size(), QSize(1024, 800));
    }

    void labelIsPlainTextWithLineBreaks() {
        auto w = makeHost();
        auto *l = w->addControl<Label>("T", QRect(0, 0, 300, 60), AnchorLeft | AnchorTop,
                                       "<b>eins</b>\rzwei", true);
        QCOMPARE(l->text(), "<b>eins</b>\rzwei"); // the text keeps its carriage return
        auto *q = qobject_cast<QLabel *>(l->widget());
        QCOMPARE(q->textFormat(), Qt::PlainText);
        // The carriage return becomes a newline only in the Qt label, and the plain text format
        // keeps the tags as visible characters.
        QCOMPARE(q->text(), "<b>eins</b>\nzwei");
        l->setTextColor({0, 0, 255});
        QCOMPARE(q->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void checkBoxTellsClicksFromCode() {
        auto w = makeHost();
        auto *c = w->addControl<CheckBox>("P", QRect(0, 0, 130, 20), AnchorLeft | AnchorTop,
                                          "Phasen anzeigen");
        int actions = 0;
        c->onAction = [&] { ++actions; };
        c->setValue(true);
        // Setting the value from code changes the state without an action; the click below flips
        // it from true to false and reports once.
        QCOMPARE(actions, 0);
        QVERIFY(c->value());
        c->click();
        QCOMPARE(actions, 1);
        QVERIFY(!c->value());
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
