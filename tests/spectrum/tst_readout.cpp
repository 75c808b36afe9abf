// SPDX-License-Identifier: GPL-3.0-or-later
// The value readout under the mouse: which harmonic a press reads, and what
// the window writes below the axis.

#include "SpectTestSupport.h"
#include "base/Numbers.h"
#include "menus/Menu1.h"
#include "spectrum/core/Readout.h"
#include "spectrum/core/SpectrumScale.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

using namespace spectest;
using spectrum::PlotLayout;
using spectrum::ToneTable;

// Tone travels through test data tables by value, so Qt's meta-type system must know it before
// addColumn<Tone>() and QFETCH(Tone, ...) are compiled. The macro has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(Tone)

namespace {

// The window's readout area at 630 x 300.
const QRect kArea(48, 220, 120, 60);

// Three harmonics of 440 Hz at x = 314, 377 and 414, and the spare row.
Tone a440(bool phase = false, bool fine = true) {
    // anzahl keeps its default of -1, so paintedSpectrum() derives it from the table: four rows
    // give 3, the three harmonics without the spare row.
    Tone t;
    t.freq = 440;
    // Each row is {level in dB, phase in radians}. The spare row's -99 and 3.0 differ from the
    // values of the real harmonics, so a readout that slipped onto it would show up in the text
    // comparison.
    t.werte = {{-6.02, 1.57}, {-12.5, -0.5}, {-30.0, 1.0}, {-99.0, 3.0}};
    t.phase = phase;
    t.fine = fine;
    return t;
}

// Harmonics of 100 Hz up to 9.9 kHz, all at -10 dB: above 5 kHz the lines
// lie one or two pixels apart, so broad lines overlap.
ToneTable crowded() {
    // Row 99 is the spare one, which leaves 99 harmonics. Equal levels make the overlap cases
    // depend on drawing order alone, until a test changes single rows.
    return ToneTable(100, {-10.0, 0.0});
}

// Builds the layout without a window, for calling readoutRow() directly or for finding columns. It
// uses the same size and axis position (32) as the painted windows, so the columns agree with
// theirs. anzahl is taken as given; the caller subtracts the spare row.
PlotLayout layout630(double freq, std::int32_t anzahl, bool fine, bool phase = false,
                     bool plus20 = false) {
    PlotLayout l;
    l.scale = spectrum::computeScale(630, 300, 32);
    l.freq = freq;
    l.anzahl = anzahl;
    l.fineLine = fine;
    l.phase = phase;
    l.plus20 = plus20;
    return l;
}

// Row 0 holds the fundamental, so row r stands for harmonic r + 1: at 440 Hz, row 1 gives 880 Hz
// and column 377. For a broad line this is the leftmost of its three columns.
int columnOf(const PlotLayout &l, int row) {
    return l.scale.x((row + 1) * l.freq);
}

// One replacement in an otherwise uniform tone table, applied after the table has been filled and
// sized. row must therefore be below the number of rows of the test case.
struct RowChange {
    int row;
    double level;
    double phase;
};

} // namespace

// Lets a data column carry a whole list of changes. The type contains a comma-free name, so it can
// be passed to the macro as it stands.
Q_DECLARE_METATYPE(std::vector<RowChange>)

class TestReadout : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

    // Paints white around and over the readout area, so that both what the
    // readout erases and what it leaves alone show.
    static void markArea(SpectWindow &w, const QRect &area = kArea) {
        // The marked rectangle is one pixel larger on every side: for kArea it covers x 47 to 168
        // and y 219 to 280. That rim is what aroundUnchanged() compares later. It lies below the
        // row at vert - 3 that the hit test reads, so marking does not change which line is found.
        auto g = canvasOf(w)->graphics();
        g.setForeColor(white);
        g.fillRect(area.x() - 1, area.y() - 1, area.width() + 2, area.height() + 2);
    }

    // The texts on black, their baselines 36, 56 and 76 pixels below the axis.
    static QImage expectedReadout(const QStringList &texts, QSize size = QSize(630, 300),
                                  int vert = 200) {
        // The order is fixed: frequency in white, level in blue, phase in red. There are three
        // colours, so a caller may pass at most three texts.
        const base::Rgb colors[] = {white, blue, red};
        std::vector<Text> drawn;
        for (int i = 0; i < texts.size(); ++i)
            drawn.push_back({texts[i], 48, vert + 36 + 20 * i, colors[i]});
        // The background stays black although markArea() made the real area white. A match
        // therefore proves that the readout erased its area before writing, and that no further
        // line was written.
        return textPicture(size, drawn);
    }

    // The pixels just outside the area are as they were.
    static QString aroundUnchanged(const QImage &img, const QImage &before, const QRect &area) {
        // Grows the area by the one-pixel rim that markArea() painted. QRect's right() and
        // bottom() are the last pixels inside, so the four strips below cover exactly that rim,
        // with the corners compared twice.
        const QRect border = area.adjusted(-1, -1, 1, 1);
        for (const QRect &edge : {QRect(border.left(), border.top(), 1, border.height()),
                                  QRect(border.right(), border.top(), 1, border.height()),
                                  QRect(border.left(), border.top(), border.width(), 1),
                                  QRect(border.left(), border.bottom(), border.width(), 1)}) {
            // The first strip that differs ends the search, and its coordinates become the failure
            // message. An empty string means agreement, as in differenceIn().
            const QString diff = differenceIn(img, before, edge);
            if (!diff.isEmpty())
                return diff;
        }
        return {};
    }

private slots:
    void initTestCase() { startTestApplication(); }
    // Qt Test runs this after every test function and every data row. The +20 dB mark belongs to
    // the shared menu rather than to a window, so without the reset a row that switches it on
    // would raise the lines of the rows that follow.
    void cleanup() {
        closeAllWindows();
        setPlus20(false);
    }

    // The run under German (tst_readout_de) checks the German separators,
    // the plain run (LC_ALL=C) the English ones.
    void texts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("german");
        // Frequencies have one decimal and grouped thousands: 1234.56 becomes 1,234.6.
        QTest::newRow("frequency") << "f" << 438.27633919 << "f = 438.3 Hz"
                                   << "f = 438,3 Hz";
        QTest::newRow("frequency grouped") << "f" << 1234.56 << "f = 1,234.6 Hz"
                                           << "f = 1.234,6 Hz";
        QTest::newRow("frequency millions") << "f" << 12345678.94 << "f = 12,345,678.9 Hz"
                                            << "f = 12.345.678,9 Hz";
        QTest::newRow("frequency below 1") << "f" << 0.04 << "f = 0.0 Hz"
                                           << "f = 0,0 Hz";
        QTest::newRow("level") << "p" << -6.02 << "p = -6.02 dB"
                               << "p = -6,02 dB";
        QTest::newRow("level 0") << "p" << 0.0 << "p = 0.00 dB"
                                 << "p = 0,00 dB";
        QTest::newRow("level positive") << "p" << 3.14159 << "p = 3.14 dB"
                                        << "p = 3,14 dB";
        QTest::newRow("level -100") << "p" << -100.0 << "p = -100.00 dB"
                                    << "p = -100,00 dB";
        // Unlike frequencies, levels are not grouped: 1234.5 keeps its four digits together in
        // both languages.
        QTest::newRow("level without grouping") << "p" << 1234.5 << "p = 1234.50 dB"
                                                << "p = 1234,50 dB";
        // The result depends on the constant used for half a turn. 1.57 * 180 / 3.14157 is
        // 89.95502, which rounds to 89.96; with the exact value of pi it would be 89.9544 and
        // print as 89.95.
        QTest::newRow("phase with 3.14157") << "ph" << 1.57 << "π = 89.96°"
                                            << "π = 89,96°";
        // This too tells the constants apart: 3.1415 * 180 / 3.14157 is 179.996 and rounds to
        // 180.00, while exact pi would give 179.99.
        QTest::newRow("phase -3.1415") << "ph" << -3.1415 << "π = -180.00°"
                                       << "π = -180,00°";
        QTest::newRow("phase 0") << "ph" << 0.0 << "π = 0.00°"
                                 << "π = 0,00°";
        QTest::newRow("phase -0.5") << "ph" << -0.5 << "π = -28.65°"
                                    << "π = -28,65°";
    }
    void texts() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, german);
        // The expected language comes from the environment variable, not from the formatted
        // result, so a formatter that ignores the locale fails instead of choosing its own
        // expectation.
        const QString locale = qEnvironmentVariable("LC_ALL");
        const bool isGerman = locale.startsWith(QLatin1String("de_DE"));
        // Only two sets of expected texts exist. A run in another locale with a decimal comma
        // would match neither of them for sure, so it is skipped rather than failed.
        if (!isGerman && QLocale::system().decimalPoint() != QLatin1String("."))
            QSKIP("run with LC_ALL set to de_DE.UTF-8, C or an English locale");
        // Any kind other than "f" and "p" is formatted as a phase; the data rows use "ph" for it.
        const QString got = kind == "f"   ? spectrum::frequencyText(value)
                            : kind == "p" ? spectrum::levelText(value)
                                          : spectrum::phaseText(value);
        QCOMPARE(got, isGerman ? german : text);
    }

    // The row read at a column, given the pressed pixel passed the hit test.
    void rowOfColumn_data() {
        QTest::addColumn<double>("freq");
        QTest::addColumn<int>("rows"); // table rows; Anzahl is one less
        QTest::addColumn<bool>("fine");
        QTest::addColumn<bool>("phase");
        QTest::addColumn<bool>("plus20");
        QTest::addColumn<std::vector<RowChange>>("changes");
        QTest::addColumn<int>("lineRow");  // x is this row's column ...
        QTest::addColumn<int>("dx");       // ... plus dx (-1: the level axis at x = 32)
        QTest::addColumn<int>("expected"); // -1: no row
        using C = std::vector<RowChange>;
        QTest::newRow("fine: fundamental")
            << 440.0 << 4 << true << false << false << C{} << 0 << 0 << 0;
        QTest::newRow("fine: second harmonic")
            << 440.0 << 4 << true << false << false << C{} << 1 << 0 << 1;
        QTest::newRow("fine: third harmonic")
            << 440.0 << 4 << true << false << false << C{} << 2 << 0 << 2;
        // Broad lines are three pixels wide, starting at the harmonic's own column. The cases with
        // dx 0, 1 and 2 pin all three columns to the same row.
        QTest::newRow("broad: left column")
            << 440.0 << 4 << false << false << false << C{} << 0 << 0 << 0;
        QTest::newRow("broad: middle column")
            << 440.0 << 4 << false << false << false << C{} << 0 << 1 << 0;
        QTest::newRow("broad: right column")
            << 440.0 << 4 << false << false << false << C{} << 0 << 2 << 0;
        QTest::newRow("broad: second harmonic, right column")
            << 440.0 << 4 << false << false << false << C{} << 1 << 2 << 1;
        QTest::newRow("broad: right of the last harmonic")
            << 440.0 << 4 << false << false << false << C{} << 2 << 2 << 2;
        // A line whose top lies exactly on the tested row, vert - 3 = 197:
        // -79 dB gives 4 + 79 * 196 / 80 = 197.55, cut to 197. Right of its
        // column the frequency would name the next row.
        QTest::newRow("broad: level line's top at vert - 3")
            << 440.0 << 4 << false << false << false << C{{1, -79, 0}} << 1 << 2 << 1;
        // The stored -99 dB is drawn as -79 dB, so the top falls on row 197 as in the case above.
        // The row search has to apply the same 20 dB as the painting, or it would take this line
        // for one that is too short.
        QTest::newRow("broad: level line raised by +20 dB to vert - 3")
            << 440.0 << 4 << false << false << true << C{{1, -99, 0}} << 1 << 2 << 1;
        // At -100 dB the level line does not reach the tested row, so the small positive phase
        // alone decides that row 1 is found.
        QTest::newRow("broad: phase line's top at vert - 3")
            << 440.0 << 4 << false << true << false << C{{1, -100, 0.0785}} << 1 << 2 << 1;
        QTest::newRow("level axis") << 440.0 << 4 << true << false << false << C{} << 0 << -1 << 0;
        // The axis lies near 20 Hz, about the twentieth harmonic of 1 Hz, far past a table of four
        // rows. The result is held at the last row, 3, so that the caller can index the table with
        // it.
        QTest::newRow("level axis beyond the table")
            << 1.0 << 4 << true << false << false << C{} << 0 << -1 << 3;
        QTest::newRow("broad level axis beyond the table")
            << 1.0 << 4 << false << false << false << C{} << 0 << -1 << 3;
        QTest::newRow("crowded: the later line")
            << 100.0 << 100 << false << false << false << C{} << 60 << 0 << 60;
        QTest::newRow("crowded: the earlier line's own column")
            << 100.0 << 100 << false << false << false << C{} << 59 << 0 << 59;
        QTest::newRow("crowded: later line only a point")
            << 100.0 << 100 << false << false << false << C{{60, -90, 0}} << 60 << 0 << 59;
        QTest::newRow("crowded: later line raised by +20 dB")
            << 100.0 << 100 << false << false << true << C{{60, -95, 0}} << 60 << 0 << 60;
        // A phase line lies over the level lines, even those of later rows: row 59's phase wins at
        // row 60's column. The two cases after this one remove the effect, first by switching
        // phases off and then by making the phase negative.
        QTest::newRow("crowded: earlier phase over later level")
            << 100.0 << 100 << false << true << false << C{{59, -10, 1.0}} << 60 << 0 << 59;
        QTest::newRow("crowded: phases off")
            << 100.0 << 100 << false << false << false << C{{59, -10, 1.0}} << 60 << 0 << 60;
        QTest::newRow("crowded: negative phase does not rise")
            << 100.0 << 100 << false << true << false << C{{59, -10, -1.0}} << 60 << 0 << 60;
        QTest::newRow("phase line of a point level")
            << 440.0 << 4 << true << true << false << C{{0, -100, 0.5}} << 0 << 0 << 0;
        // Without a positive fundamental no harmonic can be assigned to a column, so the result is
        // empty even on the axis, where a row would otherwise be given.
        QTest::newRow("no fundamental")
            << 0.0 << 4 << true << false << false << C{} << 0 << -1 << -1;
        QTest::newRow("negative fundamental")
            << -440.0 << 4 << true << false << false << C{} << 0 << -1 << -1;
        QTest::newRow("no rows") << 440.0 << 0 << true << false << false << C{} << 0 << -1 << -1;
    }
    void rowOfColumn() {
        QFETCH(double, freq);
        QFETCH(int, rows);
        QFETCH(bool, fine);
        QFETCH(bool, phase);
        QFETCH(bool, plus20);
        QFETCH(std::vector<RowChange>, changes);
        QFETCH(int, lineRow);
        QFETCH(int, dx);
        QFETCH(int, expected);
        // The exact comparison is sound because 100.0 comes unchanged from the data table. The -6
        // dB of the other tables is tall enough for every unchanged line to reach the tested row.
        ToneTable werte = freq == 100.0 ? crowded() : ToneTable(rows, {-6.0, 0.0});
        werte.resize(rows);
        for (const auto &c : changes)
            werte[c.row] = {c.level, c.phase};
        // An empty table would give -1 here; the lower limit of 0 keeps the count valid, so that
        // the "no rows" case tests the empty table itself.
        const PlotLayout l = layout630(freq, std::max(rows - 1, 0), fine, phase, plus20);
        if (freq == 100.0) // the premise: these lines overlap when broad
            QCOMPARE(columnOf(l, 60) - columnOf(l, 59), 1);
        // The axis cases don't depend on a harmonic. They press at x = 32 with fine lines and at x
        // = 34 with broad ones.
        const int x = dx < 0 ? 32 + (fine ? 0 : 2) : columnOf(l, lineRow) + dx;

        const auto row = spectrum::readoutRow(x, werte, l);
        // A missing row is an empty optional, distinct from row 0, which is a valid hit on the
        // fundamental.
        if (expected < 0) {
            QVERIFY(!row);
        } else {
            QVERIFY(row);
            QCOMPARE(int(*row), expected);
        }
    }

    // What a press or drag writes, compared with the same texts drawn on
    // black; an empty list: nothing written.
    void writes_data() {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<bool>("plus20");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("texts");
        const QStringList row0{"f = 438.3 Hz", "p = -6.02 dB"};
        // The frequency belongs to the pressed column, not to the harmonic: column 314 stands for
        // 438.3 Hz although the line is drawn for 440 Hz. The level comes from the table row.
        QTest::newRow("fundamental") << a440() << false << "down" << QPoint(314, 150) << row0;
        QTest::newRow("second harmonic") << a440() << false << "down" << QPoint(377, 150)
                                         << QStringList{"f = 875.3 Hz", "p = -12.50 dB"};
        // The line at -6.02 dB begins at y = 18, so y = 1 is above its top. The press still reads
        // it, because the hit test looks at a fixed row near the axis in the pressed column.
        QTest::newRow("only x matters") << a440() << false << "down" << QPoint(314, 1) << row0;
        QTest::newRow("with phases") << a440(true) << false << "down" << QPoint(314, 150)
                                     << QStringList{"f = 438.3 Hz", "p = -6.02 dB", "π = 89.96°"};
        // The 20 dB shift only the drawing: the line stands higher, but the text gives -6.02 dB
        // and not 13.98 dB.
        QTest::newRow("+20 dB shows the stored level")
            << a440() << true << "down" << QPoint(314, 150) << row0;
        Tone phaseOnly = a440(true);
        phaseOnly.werte[0] = {-100, 1.57};
        QTest::newRow("positive phase line")
            << phaseOnly << false << "down" << QPoint(314, 150)
            << QStringList{"f = 438.3 Hz", "p = -100.00 dB", "π = 89.96°"};
        // A negative phase points away from the tested row, and a level of -100 dB does not reach
        // it either. The column therefore counts as background although the tone has a harmonic
        // there.
        Tone negative = a440(true);
        negative.werte[0] = {-100, -1.57};
        QTest::newRow("negative phase line is no hit")
            << negative << false << "down" << QPoint(314, 150) << QStringList{};
        QTest::newRow("level axis") << a440() << false << "down" << QPoint(32, 150)
                                    << QStringList{"f = 19.8 Hz", "p = -6.02 dB"};
        // The axis is still a hit and its frequency is known from the column, but there is no row
        // to take a level from. One line is written, and the rest of the area must be erased.
        Tone noFreq = a440();
        noFreq.freq = 0;
        QTest::newRow("level axis without fundamental")
            << noFreq << false << "down" << QPoint(32, 150) << QStringList{"f = 19.8 Hz"};
        QTest::newRow("background")
            << a440() << false << "down" << QPoint(345, 150) << QStringList{};
        QTest::newRow("on the axis")
            << a440() << false << "down" << QPoint(314, 200) << QStringList{};
        QTest::newRow("below the axis")
            << a440() << false << "down" << QPoint(314, 250) << QStringList{};
        QTest::newRow("left of the canvas")
            << a440() << false << "down" << QPoint(-3, 150) << QStringList{};
        // Two pixels to the right, the frequency moves on to 448.0 Hz while the level stays that
        // of the fundamental.
        QTest::newRow("broad: right column")
            << a440(false, false) << false << "down" << QPoint(316, 150)
            << QStringList{"f = 448.0 Hz", "p = -6.02 dB"};
        QTest::newRow("broad: second harmonic, right column")
            << a440(false, false) << false << "down" << QPoint(379, 150)
            << QStringList{"f = 894.7 Hz", "p = -12.50 dB"};
        QTest::newRow("broad: right of the last harmonic")
            << a440(false, false) << false << "down" << QPoint(416, 150)
            << QStringList{"f = 1,343.2 Hz", "p = -30.00 dB"};
        QTest::newRow("drag on a line") << a440() << false << "drag" << QPoint(314, 1) << row0;
        // Together with the case above, this fixes the upper limit of a drag: y = 1 still reads
        // the line, y = 0 does not.
        QTest::newRow("drag at y = 0")
            << a440() << false << "drag" << QPoint(314, 0) << QStringList{};
        QTest::newRow("drag above the canvas")
            << a440() << false << "drag" << QPoint(314, -20) << QStringList{};
        // Columns run from 0 to 629, so 630 is the first one outside the picture.
        QTest::newRow("drag at the canvas width")
            << a440() << false << "drag" << QPoint(630, 150) << QStringList{};
        QTest::newRow("drag on the axis")
            << a440() << false << "drag" << QPoint(314, 200) << QStringList{};
        QTest::newRow("drag below the axis")
            << a440() << false << "drag" << QPoint(314, 260) << QStringList{};
        QTest::newRow("drag left of the canvas")
            << a440() << false << "drag" << QPoint(-40, 150) << QStringList{};
    }
    void writes() {
        QFETCH(Tone, tone);
        QFETCH(bool, plus20);
        QFETCH(QString, action);
        QFETCH(QPoint, at);
        QFETCH(QStringList, texts);
        // The mark has to be set before the window is painted, since the lines take their height
        // from it at that moment.
        setPlus20(plus20);
        auto w = paintedSpectrum(tone);
        markArea(*w);
        // copy() gives the picture its own pixels, so what the press draws later cannot reach it.
        // It is taken after markArea() so that the white marking counts as the state before.
        const QImage before = canvasOf(*w)->image().copy();

        // Canvas1_MouseDown() must return true even where nothing is read, such as on the
        // background or left of the canvas. The drag has no result to check.
        if (action == "down")
            QVERIFY(w->Canvas1_MouseDown(at.x(), at.y()));
        else
            w->Canvas1_MouseDrag(at.x(), at.y());

        const QImage &img = canvasOf(*w)->image();
        // When nothing is to be written, the whole picture is compared, which is stricter than
        // looking at the area: an erased area alone would already fail.
        if (texts.isEmpty()) {
            QCOMPARE(img, before);
            return;
        }
        const QString diff = differenceIn(img, expectedReadout(texts), kArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Nothing around the area is touched.
        const QString around = aroundUnchanged(img, before, kArea);
        QVERIFY2(around.isEmpty(), qPrintable(around));
    }

    // The longest lines a readout writes (the frequency at the right edge of
    // the largest window, a level of -100 dB, a phase of -180 degrees), in
    // English and German number formats, stay inside the readout area under
    // a large desktop font.
    void longestReadoutFitsTheArea() {
        LargeDesktopFont large;
        // The frequency is taken from a window of 1024 x 800, but the texts are measured at the
        // place they have at 630 x 300. That is enough because the area keeps its size of 120 x 60
        // and its distance from the axis in both.
        const auto s = spectrum::computeScale(1024, 800, 32);
        const double highest = spectrum::xToFrequency(1023, s.factor, s.yAxis);
        // Makes sure the frequency has five digits before the decimal point and a group separator,
        // as the widest text needs.
        QVERIFY(highest > 10000.0);
        // The separators are given explicitly, so both number formats are measured in one run,
        // whatever the locale.
        const base::NumberSeparators english, german{QStringLiteral("."), QStringLiteral(",")};
        for (const auto &sep : {english, german}) {
            const QStringList lines{
                QStringLiteral("f = ") + base::formatGrouped1(highest, sep) + QStringLiteral(" Hz"),
                QStringLiteral("p = ") + base::formatFixed2(-100.0, sep) + QStringLiteral(" dB"),
                QStringLiteral("π = ") + base::formatFixed2(-180.0, sep) + QStringLiteral("°")};
            for (int i = 0; i < lines.size(); ++i) {
                const QRect ink = inkOf(lines[i], 48, 236 + 20 * i);
                // Without this check a text that drew nothing would pass as fitting.
                QVERIFY(!ink.isEmpty());
                QVERIFY2(kArea.contains(ink),
                         qPrintable(lines[i] + QStringLiteral(": ink at x %1-%2, y %3-%4")
                                                   .arg(ink.left())
                                                   .arg(ink.right())
                                                   .arg(ink.top())
                                                   .arg(ink.bottom())));
            }
        }
        // The texts the window writes for that column are among them.
        QCOMPARE(spectrum::phaseText(-3.14157), QStringLiteral("π = -180.00°"));
    }

    // A readout far wider than its area (a level of 1e308 prints 309 digits),
    // then a short one: not a digit of the long one stays.
    void longReadoutLeavesNothingBehind() {
        Tone t = a440();
        t.werte[0][0] = 1e308;
        auto w = paintedSpectrum(t);
        auto *c = canvasOf(*w);
        // Everything below the readout area's top, right of its left edge.
        const QRect below(kArea.left(), kArea.top(), 630 - kArea.left(), 300 - kArea.top());
        // The later comparison covers this whole strip, so it must be free of other drawing from
        // the start.
        QVERIFY(allBlack(c->image(), below));

        QVERIFY(w->Canvas1_MouseDown(314, 150));
        // Confirms that the long text really runs past the area's last column, 167. Otherwise the
        // second press would have nothing extra to erase and the test would prove nothing.
        QVERIFY(inkIn(c->image(), below).right() > kArea.right());
        QVERIFY(w->Canvas1_MouseDown(377, 150));
        const QString f = spectrum::frequencyText(spectrum::xToFrequency(377, w->factor, w->yAxis));
        // Compares the strip up to the picture's right and bottom edges. Erasing just the 120 x 60
        // area would leave digits behind further right and fail here.
        const QString diff = differenceIn(c->image(), expectedReadout({f, "p = -12.50 dB"}), below);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Area and baselines follow the axis: 1024 x 800 puts it at y = 533.
    void writesBelowTheAxisOfALargeWindow() {
        const QSize size(1024, 800);
        auto w = paintedSpectrum(a440(true), size);
        QCOMPARE(w->vert, 533);
        const QRect area(48, 553, 120, 60);
        markArea(*w, area);
        const QImage before = canvasOf(*w)->image().copy();
        // The column is computed with the window's own scale, as the wider picture moves the
        // lines. Turning it back into a frequency below gives the value of that whole pixel, which
        // need not be exactly 880 Hz.
        const int x = spectrum::frequencyToX(880, w->factor, w->yAxis);

        QVERIFY(w->Canvas1_MouseDown(x, 400));
        const QImage &img = canvasOf(*w)->image();
        const QString f = spectrum::frequencyText(spectrum::xToFrequency(x, w->factor, w->yAxis));
        const QImage expected = expectedReadout({f, "p = -12.50 dB", "π = -28.65°"}, size, 533);
        QString diff = differenceIn(img, expected, area);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        diff = aroundUnchanged(img, before, area);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // At 200 % a press on the right half of the one-pixel line at x = 314
    // arrives as x = 314.5; it reads that line, not the background at 315.
    void pressBetweenScreenPixelsReadsTheLineUnderIt() {
        auto w = paintedSpectrum(a440());
        QWidget *c = canvasOf(*w)->widget();
        const QPointF at(314.5, 150.25);
        QMouseEvent press(QEvent::MouseButtonPress, at, c->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Goes through the widget's event handling instead of calling Canvas1_MouseDown(), because
        // the conversion of the fractional position is what is tested. sendEvent() returns after
        // the event has been handled, so the picture can be compared at once.
        QApplication::sendEvent(c, &press);
        const QString diff = differenceIn(canvasOf(*w)->image(),
                                          expectedReadout({"f = 438.3 Hz", "p = -6.02 dB"}), kArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QMouseEvent release(QEvent::MouseButtonRelease, at, c->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &release);
    }

    // A press or drag that hits nothing leaves the last readout standing. The calls miss in
    // different ways: background during a drag, a line's column but below the axis, and a new
    // press on background after the release.
    void missKeepsEarlierReadout() {
        auto w = paintedSpectrum(a440());
        w->Canvas1_MouseDown(377, 150);
        w->Canvas1_MouseDrag(345, 150); // background
        w->Canvas1_MouseDrag(377, 210); // below the axis
        w->Canvas1_MouseUp(377, 210);
        w->Canvas1_MouseDown(350, 100);
        const QString diff = differenceIn(
            canvasOf(*w)->image(), expectedReadout({"f = 875.3 Hz", "p = -12.50 dB"}), kArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A drag reads anew at each line it meets, and the miss at 340 in between does not end it.
    // Comparing the full area also shows that the second harmonic's texts are gone.
    void dragFollowsTheLines() {
        auto w = paintedSpectrum(a440(true));
        w->Canvas1_MouseDown(377, 150);
        w->Canvas1_MouseDrag(340, 150);
        w->Canvas1_MouseDrag(314, 120);
        const QString diff =
            differenceIn(canvasOf(*w)->image(),
                         expectedReadout({"f = 438.3 Hz", "p = -6.02 dB", "π = 89.96°"}), kArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The hit test reads the picture, and the row follows what the picture
    // shows until it is painted again: after another window has switched
    // +20 dB, or after an activation or a command whose repaint has not run.
    void readsThePictureAsPainted_data() {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("lineRow");
        QTest::addColumn<int>("dx");
        QTest::addColumn<QString>("before"); // level read from the old picture
        QTest::addColumn<QString>("after");  // ... from the new one; empty: no hit

        Tone raised;
        raised.freq = 100;
        raised.werte = crowded();
        raised.werte[60] = {-95, 0};
        raised.fine = false;
        QTest::newRow("+20 dB switched by another window")
            << raised << "plus20" << 60 << 0 << "p = -10.00 dB"
            << "p = -95.00 dB";
        // Column 316 is the right edge of the broad line at 314. After the repaint the line is one
        // pixel wide, and the same press meets background.
        QTest::newRow("activation thins the lines")
            << a440(false, false) << "activate" << 0 << 2 << "p = -6.02 dB" << QString();
        Tone phased = raised;
        phased.werte[60] = {-10, 0};
        phased.werte[59] = {-20, 1.0};
        phased.phase = true;
        // While phases are shown, row 59's phase line covers row 60's column, so -20 dB is read.
        // Without it the level line of row 60 is on top, with -10 dB.
        QTest::newRow("phases switched off") << phased << "phase" << 60 << 0 << "p = -20.00 dB"
                                             << "p = -10.00 dB";
    }
    void readsThePictureAsPainted() {
        QFETCH(Tone, tone);
        QFETCH(QString, change);
        QFETCH(int, lineRow);
        QFETCH(int, dx);
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto w = paintedSpectrum(tone);
        auto *c = canvasOf(*w);
        // Serves only to find the column. Phase and +20 dB are left at their defaults, as
        // columnOf() uses nothing but the scale and the fundamental.
        const PlotLayout l = layout630(tone.freq, int(tone.werte.size()) - 1, tone.fine);
        const int x = columnOf(l, lineRow) + dx;
        const QString f = spectrum::frequencyText(spectrum::xToFrequency(x, w->factor, w->yAxis));

        if (change == "plus20") {
            setPlus20(true);
        } else {
            if (change == "activate")
                w->activate();
            else
                w->_BearbeitenPhase_Action();
            // Proves that a repaint is pending and has not run, so the first press really meets an
            // outdated picture.
            QVERIFY(c->needsPaint());
        }
        w->Canvas1_MouseDown(x, 150);
        QString diff = differenceIn(c->image(), expectedReadout({f, before}), kArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        c->refresh(); // as the other window's switch reaches this one at its next paint
        c->paintNow();
        w->Canvas1_MouseDown(x, 150);
        // Painting again clears the earlier readout, so when the second press hits nothing the
        // area must be entirely black: an empty list stands for that.
        const QStringList texts = after.isEmpty() ? QStringList{} : QStringList{f, after};
        diff = differenceIn(c->image(), expectedReadout(texts), kArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The cursor depends on the button being held, not on a hit, so a press below the axis has to
    // behave like one on a line.
    void cursorWhileHeld_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("on a line") << QPoint(314, 150);
        QTest::newRow("below the axis") << QPoint(314, 250);
    }
    void cursorWhileHeld() {
        QFETCH(QPoint, at);
        auto w = paintedSpectrum(a440());
        auto *c = canvasOf(*w);
        QCOMPARE(c->cursor(), platform::CursorShape::Arrow);
        QVERIFY(w->Canvas1_MouseDown(at.x(), at.y()));
        QCOMPARE(c->cursor(), PickCursor());
        QCOMPARE(PickCursor(), platform::CursorShape::Cross);
        // x lies far outside the 630 pixel wide canvas; the cursor must keep its shape there until
        // the release.
        w->Canvas1_MouseDrag(at.x() + 900, at.y());
        QCOMPARE(c->cursor(), platform::CursorShape::Cross);
        w->Canvas1_MouseUp(at.x(), at.y());
        QCOMPARE(c->cursor(), platform::CursorShape::Arrow);
    }
};

// Creates the application object and runs the private slots. The moc output is included at the end
// because the class with Q_OBJECT is defined in a .cpp file, and its meta-object code needs that
// definition.
QTEST_MAIN(TestReadout)
#include "tst_readout.moc"
