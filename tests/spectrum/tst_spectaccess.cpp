// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window to a screen reader and the keyboard: its role and
// name, the canvas named after its tone, its table of harmonics, and the
// harmonic stepping with Left, Right, Home and End, whose readout is the
// mouse's and whose announcement names the harmonic's values.

#include "SpectTestSupport.h"
#include "base/FolderItem.h"
#include "spectrum/core/Spoken.h"

#include "../support/AccessibilityOn.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QtTest>

using namespace spectest;

namespace {

// The window's readout area at 630 x 300.
const QRect kArea(48, 220, 120, 60);

struct Said {
    QAccessible::Event type;
    QString name;
    QString description;
};
std::vector<Said> &said() {
    static std::vector<Said> events;
    return events;
}
void record(QAccessibleEvent *event) {
    QAccessibleInterface *iface = event->accessibleInterface();
    said().push_back({event->type(), iface ? iface->text(QAccessible::Name) : QString(),
                      iface ? iface->text(QAccessible::Description) : QString()});
}

// The last thing the screen reader was told has the keyboard focus.
QString lastFocusDescription() {
    for (auto it = said().rbegin(); it != said().rend(); ++it)
        if (it->type == QAccessible::Focus)
            return it->description;
    return {};
}

// A number as the user's locale writes it: the suites run under C and German.
QString local(QString text) {
    return text.replace(u'.', QLocale::system().decimalPoint());
}

// Three harmonics of 440 Hz at x = 314, 377 and 414, and a spare row.
Tone violin(bool phase) {
    Tone t;
    t.freq = 440;
    t.werte = {{-12.0, 1.0}, {-6.0, -0.5}, {-20.0, 0.25}, {-99.0, 3.0}};
    t.phase = phase;
    return t;
}

std::shared_ptr<SpectWindow> shown(const Tone &tone) {
    auto w = SpectWindow::create();
    w->TonFile = base::FolderItem(QStringLiteral("/nowhere/Violine a4.txt"));
    w->Freq = tone.freq;
    w->Werte = tone.werte;
    w->Anzahl = std::int32_t(tone.werte.size()) - 1;
    w->Phase = tone.phase;
    w->activate();
    canvasOf(*w)->paintNow();
    return w;
}

QAccessibleInterface *accessibleOf(QWidget *w) {
    return QAccessible::queryAccessibleInterface(w);
}

QImage readoutOf(const SpectWindow &w) {
    return canvasOf(w)->image().copy(kArea);
}

} // namespace

class TstSpectAccess : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

private slots:
    void initTestCase() {
        startTestApplication();
        QVERIFY(switchAccessibilityOn(&record));
    }
    void init() { said().clear(); }
    void cleanup() { closeAllWindows(); }
    void cleanupTestCase() {
        QAccessible::installUpdateHandler(nullptr);
        _Shutdown();
    }

    void windowAndCanvasNames() {
        auto w = shown(violin(false));
        QAccessibleInterface *window = accessibleOf(w->widget());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Violine a4.txt"));
        QVERIFY(!window->state().modal);

        QAccessibleInterface *canvas = accessibleOf(canvasOf(*w)->widget());
        QVERIFY(canvas);
        QCOMPARE(canvas->role(), QAccessible::Table);
        // The strongest is the second harmonic: 880 Hz.
        QCOMPARE(canvas->text(QAccessible::Name),
                 local(QStringLiteral("Spektrum Violine a4, 3 Obertöne, stärkster bei 880.00 Hz")));
        QVERIFY(canvas->state().focusable);
        QVERIFY(canvas->parent());
        QCOMPARE(canvas->parent()->object(), canvasOf(*w)->widget()->parentWidget());
    }

    void noHarmonicsNamed() {
        Tone t = violin(false);
        t.freq = 0;
        auto w = shown(t);
        QAccessibleInterface *canvas = accessibleOf(canvasOf(*w)->widget());
        QCOMPARE(canvas->text(QAccessible::Name),
                 QStringLiteral("Spektrum Violine a4, keine Obertöne"));
        QCOMPARE(canvas->tableInterface()->rowCount(), 0);
        QTest::keyClick(canvasOf(*w)->widget(), Qt::Key_Right);
        QCOMPARE(canvasOf(*w)->currentRow(), -1);
    }

    void harmonicTable() {
        auto w = shown(violin(false));
        QAccessibleTableInterface *table = accessibleOf(canvasOf(*w)->widget())->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3); // the spare row is not drawn
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->columnDescription(0), QStringLiteral("Frequenz"));
        QCOMPARE(table->columnDescription(1), QStringLiteral("Pegel"));
        QCOMPARE(table->columnDescription(2), QStringLiteral("Phase"));
        QCOMPARE(table->rowDescription(2), QStringLiteral("Oberton 3"));
        const QStringList row2{local("Frequenz 880.00 Hz"), local("Pegel -6.00 dB"),
                               local("Phase -28.65 Grad")};
        for (int c = 0; c < 3; ++c) {
            QAccessibleInterface *cell = table->cellAt(1, c);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), row2[c]);
            QCOMPARE(cell->parent(), accessibleOf(canvasOf(*w)->widget()));
        }
        QVERIFY(!table->cellAt(3, 0));
    }

    // The focus frame is on the screen only, two pixels wide along the edges
    // and only over the background: the picture the program reads keeps its
    // pixels, and a line that reaches the edge shows whole.
    void tabAndFocusFrame() {
        Tone loud = violin(false);
        loud.werte[0][0] = 20.0; // drawn up to the top edge
        auto w = shown(loud);
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        QWidget *canvas = canvasOf(*w)->widget();
        QVERIFY(canvas->focusPolicy() & Qt::TabFocus);
        canvas->setFocus(Qt::TabFocusReason);
        QVERIFY(canvas->hasFocus());
        const QImage screen = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage &picture = canvasOf(*w)->image();
        QCOMPARE(screen.size(), picture.size());
        const int x440 = w->scale().x(440.0);
        QVERIFY(w->scale().levelTop(20.0, false) <= 0);
        QCOMPARE(rgbAt(picture, x440, 0), blue);
        const QRect inside = picture.rect().adjusted(2, 2, -2, -2);
        const base::Rgb frame = rgbAt(screen, 0, 0);
        QVERIFY(frame != black);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const base::Rgb shown = rgbAt(screen, x, y), drawn = rgbAt(picture, x, y);
                const bool onFrame = !inside.contains(x, y) && drawn == black;
                QVERIFY2(shown == (onFrame ? frame : drawn),
                         qPrintable(QStringLiteral("at (%1, %2)").arg(x).arg(y)));
            }

        canvas->clearFocus();
        const QImage unfocused = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(differenceIn(unfocused, picture, picture.rect()), QString());
    }

    void stepping_data() {
        QTest::addColumn<bool>("phase");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("announced");
        for (const bool phase : {false, true}) {
            const char *p = phase ? "phases" : "levels";
            const QString phases[] = {QStringLiteral(", Phase 57.30 Grad"),
                                      QStringLiteral(", Phase -28.65 Grad"),
                                      QStringLiteral(", Phase 14.32 Grad")};
            const QString levels[] = {QStringLiteral("Oberton 1: 440.00 Hz, Pegel -12.00 dB"),
                                      QStringLiteral("Oberton 2: 880.00 Hz, Pegel -6.00 dB"),
                                      QStringLiteral("Oberton 3: 1320.00 Hz, Pegel -20.00 dB")};
            auto text = [&](int r) { return levels[r] + (phase ? phases[r] : QString()); };
            QTest::addRow("%s: Right starts at the first", p)
                << phase << QList<int>{Qt::Key_Right} << 0 << text(0);
            QTest::addRow("%s: Left starts at the first", p)
                << phase << QList<int>{Qt::Key_Left} << 0 << text(0);
            QTest::addRow("%s: Right, Right", p)
                << phase << QList<int>{Qt::Key_Right, Qt::Key_Right} << 1 << text(1);
            QTest::addRow("%s: End", p) << phase << QList<int>{Qt::Key_End} << 2 << text(2);
            QTest::addRow("%s: Right stops at the last", p)
                << phase << QList<int>{Qt::Key_End, Qt::Key_Right} << 2 << text(2);
            QTest::addRow("%s: End, Left", p)
                << phase << QList<int>{Qt::Key_End, Qt::Key_Left} << 1 << text(1);
            QTest::addRow("%s: Left stops at the first", p)
                << phase << QList<int>{Qt::Key_Right, Qt::Key_Left} << 0 << text(0);
            QTest::addRow("%s: End, Home", p)
                << phase << QList<int>{Qt::Key_End, Qt::Key_Home} << 0 << text(0);
        }
    }

    void stepping() {
        QFETCH(bool, phase);
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        QFETCH(QString, announced);

        auto w = shown(violin(phase));
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        QWidget *canvas = canvasOf(*w)->widget();
        canvas->setFocus(Qt::TabFocusReason);
        QVERIFY(canvas->hasFocus());
        said().clear();
        for (int key : keys)
            QTest::keyClick(canvas, Qt::Key(key));

        QCOMPARE(canvasOf(*w)->currentRow(), row);
        QCOMPARE(lastFocusDescription(), local(announced));

        // The readout is what a press on that harmonic's line writes.
        const QImage byKeys = readoutOf(*w);
        QVERIFY(!allBlack(byKeys, byKeys.rect()));
        auto pressed = shown(violin(phase));
        const int x = pressed->scale().x(440.0 * (row + 1));
        QVERIFY(pressed->Canvas1_MouseDown(x, 150));
        pressed->Canvas1_MouseUp(x, 150);
        QCOMPARE(differenceIn(byKeys, readoutOf(*pressed), byKeys.rect()), QString());
    }

    // Keys that do not step leave the readout and the row alone, and reach
    // the window (Return, the menus' shortcuts).
    void otherKeysPass() {
        auto w = shown(violin(false));
        QVERIFY(!w->Canvas1_KeyDown(Qt::Key_Up));
        QVERIFY(!w->Canvas1_KeyDown(Qt::Key_Return));
        QCOMPARE(canvasOf(*w)->currentRow(), -1);
        QVERIFY(allBlack(readoutOf(*w), readoutOf(*w).rect()));
    }

    // Without the focus the screen reader is not moved, but the readout is
    // written all the same.
    void noAnnouncementWithoutFocus() {
        auto w = shown(violin(false));
        canvasOf(*w)->widget()->clearFocus();
        said().clear();
        QVERIFY(w->Canvas1_KeyDown(Qt::Key_Right));
        QCOMPARE(canvasOf(*w)->currentRow(), 0);
        QCOMPARE(lastFocusDescription(), QString());
        QVERIFY(!allBlack(readoutOf(*w), readoutOf(*w).rect()));
    }
};

QTEST_MAIN(TstSpectAccess)
#include "tst_spectaccess.moc"
