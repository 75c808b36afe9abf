// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument window to a screen reader: a window named by its folder,
// the list "Töne" whose cells name their column and unit while showing the
// file's text, and the current row said on coming back to the list.

#include "InstrTestSupport.h"
#include "instrument/core/SpokenCells.h"

#include "../support/AccessibilityOn.h"

#include <QAccessible>
#include <QtTest>

using namespace instrtest;
namespace column = instrument::column;

namespace {

// One accessibility event, copied out while it is delivered. The row is -1 when the event is not
// about a table cell.
struct Said {
    QAccessible::Event type;
    QString name;
    int row;
};
// The update handler is a plain function without a context argument, so the events are kept in one
// static list that the tests share and init() empties.
std::vector<Said> &said() {
    static std::vector<Said> events;
    return events;
}
// The name is read at once, since the event and its interface are only good during the call. An
// event without an interface is still recorded, with an empty name and row -1.
void record(QAccessibleEvent *event) {
    QAccessibleInterface *iface = event->accessibleInterface();
    QAccessibleTableCellInterface *cell = iface ? iface->tableCellInterface() : nullptr;
    said().push_back({event->type(), iface ? iface->text(QAccessible::Name) : QString(),
                      cell ? cell->rowIndex() : -1});
}

// The second string is the decimal sign: with kGerman "-25.3" is spoken as "-25,3", with kEnglish
// it stays as it is.
const base::NumberSeparators kGerman{QStringLiteral("."), QStringLiteral(",")};
const base::NumberSeparators kEnglish{QStringLiteral(","), QStringLiteral(".")};

} // namespace

Q_DECLARE_METATYPE(base::NumberSeparators)

class TstInstrAccess : public QObject {
    Q_OBJECT

    OboeSession s;

private slots:
    void initTestCase() {
        s.startOboeSession();
        QVERIFY(switchAccessibilityOn(&record));
    }
    // Opening windows in one test leaves events behind; emptying the list keeps them out of the
    // next.
    void init() { said().clear(); }
    void cleanup() { s.endOboeCase(); }
    void cleanupTestCase() {
        // The handler goes first, so that events raised during the shutdown no longer reach
        // record().
        QAccessible::installUpdateHandler(nullptr);
        _Shutdown();
    }

    void spokenCells_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<base::NumberSeparators>("separators");
        QTest::addColumn<QString>("spoken");
        // The casts are needed because Qt Test wants each value in exactly the type its column was
        // declared with.
        QTest::newRow("tone") << int(column::kTon) << "g#3" << kGerman << "Ton g#3";
        QTest::newRow("number") << int(column::kNr) << "  2" << kGerman << "Nr. 2";
        QTest::newRow("harmonics") << int(column::kObertöne) << " 35" << kGerman << "Obertöne 35";
        QTest::newRow("level, German")
            << int(column::kPegel) << "-25.3" << kGerman << "Pegel -25,3 dB";
        QTest::newRow("level, English")
            << int(column::kPegel) << "-25.3" << kEnglish << "Pegel -25.3 dB";
        QTest::newRow("frequency")
            << int(column::kFrequenz) << "  207.65" << kGerman << "Frequenz 207,65 Hz";
        QTest::newRow("measured") << int(column::kGemessen) << "  207.59" << kGerman
                                  << "Frequenz gemessen 207,59 Hz";
        QTest::newRow("start") << int(column::kStart) << " 1.781" << kGerman << "Start 1,781 s";
        QTest::newRow("duration") << int(column::kDauer) << " 0.732" << kGerman << "Dauer 0,732 s";
        QTest::newRow("centroid") << int(column::kSpektral) << "  1204.8" << kGerman
                                  << "Spektral 1204,8 Hz";
        QTest::newRow("name") << int(column::kName) << "Violine g#3.txt" << kGerman
                              << "Name Violine g#3.txt";
        // The decimal sign is exchanged in numbers alone; a path or file name has to be spoken as
        // it is written.
        QTest::newRow("path keeps its points")
            << int(column::kPfad) << "/a/b.1/c.txt" << kGerman << "Pfad /a/b.1/c.txt";
        // Blank text counts as empty: the column's name is left, without a unit or a trailing
        // blank.
        QTest::newRow("empty cell: the column")
            << int(column::kPegel) << "     " << kGerman << "Pegel";
        QTest::newRow("no number: no unit")
            << int(column::kPegel) << "laut" << kGerman << "Pegel laut";
        // Text that is no number is passed on untouched, so its points stay points even with
        // German separators, and no unit follows.
        QTest::newRow("two points: no number")
            << int(column::kFrequenz) << "1.2.3" << kGerman << "Frequenz 1.2.3";
        QTest::newRow("sign alone: no number")
            << int(column::kPegel) << "-" << kGerman << "Pegel -";
    }
    void spokenCells() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(base::NumberSeparators, separators);
        QFETCH(QString, spoken);
        QCOMPARE(instrument::spokenCell(column, text, separators), spoken);
    }

    void windowAndListNames() {
        auto w = open(s.oboe);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w->widget());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Oboe"));

        // The list is asked for its table interface below because that is how a screen reader
        // reaches single cells.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(listOf(w)->widget());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Töne"));
        QVERIFY(list->tableInterface());
    }

    // The cells of a row as a screen reader reads them, one by one; the list
    // still shows the file's own text.
    void rowOfCells() {
        auto w = open(s.oboe);
        QAccessibleTableInterface *table =
            QAccessible::queryAccessibleInterface(listOf(w)->widget())->tableInterface();
        // The window speaks with the system's decimal sign, so the expectation is built from the
        // same locale and holds on a German as on an English machine.
        const QString point = QLocale::system().decimalPoint();
        // The text is taken by value, so replace() works on a copy. "Nr. 1" is left out of this
        // below, as its point is not a decimal sign.
        auto local = [&](QString t) { return t.replace(u'.', point); };
        const QStringList expected{QStringLiteral("Ton C#4"),
                                   QStringLiteral("Nr. 1"),
                                   QStringLiteral("Obertöne 9"),
                                   local(QStringLiteral("Pegel -12.0 dB")),
                                   local(QStringLiteral("Frequenz 261.63 Hz")),
                                   local(QStringLiteral("Frequenz gemessen 277.20 Hz")),
                                   local(QStringLiteral("Start 0.100 s")),
                                   local(QStringLiteral("Dauer 1.500 s")),
                                   local(QStringLiteral("Spektral 1234.5 Hz"))};
        for (int c = 0; c < expected.size(); ++c) {
            QAccessibleInterface *cell = table->cellAt(1, c);
            QVERIFY2(cell, qPrintable(QString::number(c)));
            QCOMPARE(cell->text(QAccessible::Name), expected[c]);
        }
        QCOMPARE(listOf(w)->cell(1, column::kPegel), QStringLiteral("-12.0"));
        const QAbstractItemModel *model = listOf(w)->view()->model();
        // The model still gives the measured frequency with its two leading blanks and its point,
        // although the spoken name has neither.
        QCOMPARE(model->data(model->index(1, column::kGemessen)).toString(),
                 QStringLiteral("  277.20"));
    }

    // Coming back to the list with Tab (or Shift+Tab), the row the user was
    // on is said, not only the list's size.
    void enteringSaysTheCurrentRow() {
        auto w = open(s.oboe);
        w->activate();
        // Keyboard focus takes effect in the active window, so the test waits for activation
        // before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        listOf(w)->setCurrentRow(2);
        // The focus has to leave the list first, or setting it there again would be no change and
        // raise no event.
        w->control<PushButton>(QStringLiteral("ButtonZeigen"))
            ->widget()
            ->setFocus(Qt::TabFocusReason);
        // Events from opening, choosing the row and leaving the list are dropped, so what follows
        // comes from the return alone.
        said().clear();
        listOf(w)->widget()->setFocus(Qt::BacktabFocusReason);
        QVERIFY(listOf(w)->widget()->hasFocus());
        // The row comes last, after the list itself.
        const auto lastFocus = [] {
            // Searching from the back finds the newest focus event, which is the one a screen
            // reader is left with.
            return std::find_if(said().rbegin(), said().rend(),
                                [](const Said &e) { return e.type == QAccessible::Focus; });
        };
        // The row's event may arrive after setFocus has returned, so the condition is tried
        // repeatedly until the last focus event belongs to a cell.
        QTRY_VERIFY(lastFocus() != said().rend() && lastFocus()->row >= 0);
        const auto focus = lastFocus();
        QCOMPARE(focus->row, 2);
        QCOMPARE(focus->name, QStringLiteral("Ton D4"));
    }

    // With no row picked yet the list itself is said.
    void enteringWithoutRowSaysNoRow() {
        auto w = open(s.oboe);
        w->activate();
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        w->control<CheckBox>(QStringLiteral("Phase"))->widget()->setFocus(Qt::TabFocusReason);
        said().clear();
        listOf(w)->widget()->setFocus(Qt::TabFocusReason);
        // Absence cannot be waited for, so pending events are run once before the list is judged;
        // a late row event would then be included.
        QCoreApplication::processEvents();
        // Without this check the loop below would also pass if nothing had been said.
        QVERIFY(!said().empty());
        for (const Said &e : said())
            QCOMPARE(e.row, -1);
    }
};

QTEST_MAIN(TstInstrAccess)
#include "tst_instraccess.moc"
