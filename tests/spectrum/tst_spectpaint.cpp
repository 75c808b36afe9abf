// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum picture, pixel by pixel, through a real spectrum window.

#include "SpectTestSupport.h"
#include "menus/Menu1.h"
#include "spectrum/core/SpectrumScale.h"

#include <QtTest>

using namespace spectest;
using base::Rgb;
using spectrum::ToneTable;

// Paints tones in a real spectrum window and checks the resulting canvas image. A test usually
// describes a Tone, sets the +20 dB switch if it matters, lets paintedSpectrum open and paint the
// window, and reads the image through canvasOf. The expectation is a list of single pixels, a
// picture holding only the text in question, or a second picture built with the window's own
// drawing methods. The +20 dB switch outlives a window, so it has to be set before painting and is
// reset after each test. The metatype declarations let the test tables hold these types as
// columns.
Q_DECLARE_METATYPE(base::Rgb)

namespace {

// One expected pixel, counted from the top left corner of the canvas. The rows list pixels just
// outside a line as well as on it, so that a line one pixel too long or too wide also fails.
struct Px {
    int x;
    int y;
    Rgb color;
};
using Pixels = std::vector<Px>;

// One harmonic at 440 Hz, at x = 314 in the 630 x 300 picture.
Tone single(double level, double phase = 0.0, bool phaseOn = false, bool fine = true) {
    Tone t;
    t.freq = 440;
    // The second row is a spare that is not drawn. If it were, a 0 dB line would stand at 880 Hz,
    // x = 377.
    t.werte = {{level, phase}, {0, 0}};
    t.phase = phaseOn;
    t.fine = fine;
    return t;
}

} // namespace

// The macro specialises a Qt template and so has to stand outside any namespace, and before the
// first addColumn or QFETCH with the type.
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(Pixels)

class TestSpectPaint : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

private slots:
    void initTestCase() { startTestApplication(); }
    // Runs after every data row, not just once per test method. Without the reset a row with +20
    // dB would shift the levels and colour the ticks yellow in the tests that follow.
    void cleanup() {
        closeAllWindows();
        setPlus20(false);
    }

    // The colours every pixel check below takes from the painting's own
    // definition, held to their values.
    void plotColours_data() {
        QTest::addColumn<Rgb>("colour");
        QTest::addColumn<Rgb>("expected");
        QTest::newRow("background black") << black << Rgb{0, 0, 0};
        QTest::newRow("readout frequency white") << white << Rgb{255, 255, 255};
        QTest::newRow("level lines blue") << blue << Rgb{0, 126, 255};
        QTest::newRow("phases red") << red << Rgb{255, 0, 0};
        QTest::newRow("axes green") << green << Rgb{0, 255, 0};
        QTest::newRow("+20 dB yellow") << yellow << Rgb{255, 255, 0};
    }
    void plotColours() {
        QFETCH(Rgb, colour);
        QFETCH(Rgb, expected);
        QCOMPARE(colour, expected);
    }

    void pixels_data() {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<bool>("plus20");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Pixels>("pixels");
        const QSize small(630, 300), large(1024, 800);

        // A level of -100 dB lies under the scale, so the harmonic shrinks to a point that the
        // axis covers. The axes keep 4 pixels from the edges, 630 - 4 = 626 and 300 - 4 = 296. The
        // pixel left of the level axis is taken at y = 140 because a tick crosses x = 31 at y =
        // 150.
        QTest::newRow("axes") << single(-100) << false << small
                              << Pixels{{4, 200, green},   {626, 200, green}, {3, 200, black},
                                        {627, 200, black}, {32, 4, green},    {32, 296, green},
                                        {32, 3, black},    {32, 297, black},  {33, 150, black},
                                        {31, 140, black},  {300, 201, black}, {300, 199, black}};
        // Ticks run from vert - 2 to vert + 5 at 20, 200, 500 Hz, 5 and 10 kHz.
        Pixels ticks;
        // 20 Hz is missing here because its tick falls on the level axis at x = 32, where the
        // pixel above the tick is green too. The side pixels are read at y = 198 and 203, clear of
        // the green frequency axis at y = 200.
        for (int x : {242, 325, 535, 598})
            ticks.insert(ticks.end(), {{x, 198, green},
                                       {x, 205, green},
                                       {x, 197, black},
                                       {x + 1, 198, black},
                                       {x - 1, 203, black}});
        ticks.insert(ticks.end(), {{32, 205, green}, {33, 203, black}});
        QTest::newRow("frequency ticks") << single(-100) << false << small << ticks;
        Pixels levelTicks;
        // The ticks divide vert into eight parts, 200 / 8 = 25, and run from x = 26 up to the axis
        // at 32. The rows directly above and below have to be black, which holds each tick to one
        // pixel in height.
        for (int y : {25, 50, 75, 100, 125, 150, 175})
            levelTicks.insert(levelTicks.end(), {{26, y, green},
                                                 {31, y, green},
                                                 {25, y, black},
                                                 {28, y - 1, black},
                                                 {28, y + 1, black}});
        QTest::newRow("level ticks") << single(-100) << false << small << levelTicks;
        // Only the level ticks turn yellow. Both axes and the frequency ticks stay green, since
        // the switch changes the level scale alone.
        QTest::newRow("level ticks yellow with +20 dB") << single(-100) << true << small
                                                        << Pixels{{26, 25, yellow},
                                                                  {31, 175, yellow},
                                                                  {32, 90, green},
                                                                  {100, 200, green},
                                                                  {242, 198, green}};
        // Over the broad level axis (x = 32 ... 34) the ticks stay one pixel wide.
        QTest::newRow("broad axes, +20 dB ticks 1 wide")
            << single(-100, 0, false, false) << true << small
            << Pixels{{26, 25, yellow}, {32, 25, yellow},  {33, 25, green},
                      {34, 25, green},  {35, 25, black},   {28, 24, black},
                      {28, 26, black},  {32, 175, yellow}, {33, 175, green}};

        // The line ends at 199 to the eye because the axes are painted after the harmonics, and
        // their green covers row 200.
        QTest::newRow("0 dB from y = 4")
            << single(0) << false << small
            << Pixels{{314, 4, blue},    {314, 199, blue},  {314, 3, black},
                      {315, 100, black}, {313, 100, black}, {314, 200, green}};
        QTest::newRow("-40 dB from y = 102")
            << single(-40) << false << small << Pixels{{314, 102, blue}, {314, 101, black}};
        // levelToY gives 200 for -80 dB, so the line is one pixel long and disappears under the
        // axis.
        QTest::newRow("-80 dB only a point on the axis")
            << single(-80) << false << small << Pixels{{314, 199, black}, {314, 200, green}};
        QTest::newRow("+20 dB: -60 dB yellow from 102")
            << single(-60) << true << small << Pixels{{314, 102, yellow}, {314, 101, black}};
        // The top would be row -20. Clipping has to keep the visible part, so row 0 is still blue.
        QTest::newRow("+10 dB leaves the canvas at the top")
            << single(10) << false << small << Pixels{{314, 0, blue}};
        // A broad line grows to the right of its column, covering 314 to 316, and is not centred
        // on it. The axes widen the same way, 32 to 34 and up to x = 628, while the frequency tick
        // at 242 stays one pixel wide.
        QTest::newRow("broad lines 3 pixels wide")
            << single(0, 0, false, false) << false << small
            << Pixels{{313, 150, black}, {314, 150, blue}, {316, 150, blue},  {317, 150, black},
                      {34, 140, green},  {35, 140, black}, {628, 200, green}, {629, 200, black},
                      {31, 140, black},  {243, 203, black}};

        // Phase lines start at the axis and go up for positive values, here from 200 to row 100.
        // Row 201 stays black, so nothing is drawn on the other side.
        QTest::newRow("phase +3.1415 up to the +pi line")
            << single(-100, 3.1415, true) << false << small
            << Pixels{{314, 100, red},
                      {314, 150, red},
                      {314, 199, red},
                      {314, 99, black},
                      {314, 201, black}};
        // The end of the line is row 300, one past the canvas, so the last visible pixel is 299.
        // The red pixel at y = 100 belongs to the +pi line, which crosses this column whatever the
        // phase is.
        QTest::newRow("phase -3.1415 down to the bottom")
            << single(-100, -3.1415, true) << false << small
            << Pixels{{314, 201, red}, {314, 299, red}, {314, 199, black}, {314, 100, red}};
        // A phase of 1.0 reaches 100 / 3.1415 = 31.8 rows up, to y = 168. From there down red
        // covers the blue level line, so phases have to be painted after levels.
        QTest::newRow("phase line over the level line")
            << single(0, 1.0, true) << false << small
            << Pixels{{314, 199, red}, {314, 168, red}, {314, 167, blue}, {314, 4, blue}};
        // The +pi line starts at the level axis, yet x = 32 is green because the axis is painted
        // last.
        QTest::newRow("+pi line") << single(-100, 0, true) << false << small
                                  << Pixels{{33, 100, red},   {626, 100, red},  {627, 100, black},
                                            {32, 100, green}, {100, 99, black}, {100, 101, black}};
        // The broad pen lengthens the horizontal +pi line by two columns, to x = 628, but does not
        // make it thicker: row 101 stays black.
        QTest::newRow("broad phase lines")
            << single(-100, 1.0, true, false) << false << small
            << Pixels{{314, 180, red}, {316, 180, red},   {317, 180, black},
                      {628, 100, red}, {629, 100, black}, {100, 101, black}};
        // With the +20 dB switch on, a phase of 3.1415 still ends at row 100. The shift belongs to
        // levels only.
        QTest::newRow("phases never shifted by +20 dB")
            << single(-100, 3.1415, true) << true << small
            << Pixels{{314, 100, red}, {314, 99, black}};
        // The ends of these lines are clamped to the limits of int. Clipping must cut them without
        // moving them sideways, so columns 313 and 317 on either side of the broad line stay
        // black.
        QTest::newRow("far out of range values stay in their column")
            << single(1e300, -1e300, true, false) << false << small
            << Pixels{{314, 0, blue},  {316, 150, blue}, {314, 201, red},
                      {316, 299, red}, {317, 0, black},  {313, 299, black}};

        // With vert = 533 the ticks run from 531 to 538, and the first level tick is at 533 / 8 =
        // 66.6, cut to 66. The 10 kHz tick stands at x = 992.
        QTest::newRow("1024 x 800 axes")
            << single(-100) << false << large
            << Pixels{{4, 533, green},   {1020, 533, green}, {1021, 533, black},
                      {32, 796, green},  {32, 797, black},   {992, 531, green},
                      {992, 538, green}, {992, 530, black},  {26, 66, green}};
        Tone at20;
        at20.freq = 20;
        // The level is above 0 dB on purpose. The level axis covers this column from y = 4 down,
        // so the blue line can only be seen in the rows above it.
        at20.werte = {{10, 0}, {0, 0}};
        QTest::newRow("20 Hz on the level axis at 1024 x 800")
            << at20 << false << large << Pixels{{32, 3, blue}, {32, 0, blue}, {31, 3, black}};
        Tone at10k = single(0);
        at10k.freq = 10000;
        QTest::newRow("10 kHz at x = 992")
            << at10k << false << large
            << Pixels{{992, 4, blue}, {992, 520, blue}, {991, 300, black}, {993, 300, black}};
        // Half of 533 is 266.5, and both the top of the phase line and the +pi line have to cut it
        // to 266. 440 Hz falls on x = 510 at this width.
        QTest::newRow("phases at 1024 x 800")
            << single(-100, 3.1415, true) << false << large
            << Pixels{{510, 266, red}, {510, 265, black}, {1020, 266, red}, {1021, 266, black}};
        QTest::newRow("negative phase at 1024 x 800")
            << single(-100, -3.1415, true) << false << large
            << Pixels{{510, 799, red}, {510, 534, red}};
    }
    void pixels() {
        QFETCH(Tone, tone);
        QFETCH(bool, plus20);
        QFETCH(QSize, size);
        QFETCH(Pixels, pixels);
        // The switch has to be set before the next line, because paintedSpectrum returns a window
        // that is already painted.
        setPlus20(plus20);
        auto w = paintedSpectrum(tone, size);
        auto *c = canvasOf(*w);
        // A wrong size would shift all the expected places, so it is checked before any pixel is
        // read.
        QCOMPARE(c->image().size(), size);
        for (const auto &p : pixels)
            QVERIFY2(c->pixel(p.x, p.y) == p.color,
                     qPrintable(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y)));
    }

    // The texts of the axes and the phase scale, against the same drawing
    // calls on a black picture.
    void labels_data() {
        QTest::addColumn<bool>("plus20");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<Rgb>("color");
        QTest::addColumn<QRect>("area");
        const QSize small(630, 300), large(1024, 800);
        // The text stands 5 rows below its tick: 25 + 5 = 30. The area ends at x = 24, before the
        // tick begins at 26, so that only the label's own pixels are compared.
        QTest::newRow("-10") << false << small << "-10" << QPoint(4, 30) << green
                             << QRect(0, 18, 25, 6 + 12);
        QTest::newRow("-70") << false << small << "-70" << QPoint(4, 180) << green
                             << QRect(0, 168, 25, 18);
        // With +20 dB the same place shows -30 where -10 stood, since each label moves by 20 with
        // the scale, and it takes the yellow of the ticks.
        QTest::newRow("-30 with +20 dB")
            << true << small << "-30" << QPoint(4, 30) << yellow << QRect(0, 18, 25, 18);
        QTest::newRow("-90 with +20 dB")
            << true << small << "-90" << QPoint(4, 180) << yellow << QRect(0, 168, 25, 18);
        QTest::newRow("20") << false << small << "20" << QPoint(35, 217) << green
                            << QRect(35, 207, 20, 16);
        // Frequency labels start 6 pixels left of their tick, 598 - 6 = 592. The area runs from
        // there to the last column, 629.
        QTest::newRow("10kHz") << false << small << "10kHz" << QPoint(592, 217) << green
                               << QRect(592, 207, 38, 16);
        QTest::newRow("1k stays green with +20 dB")
            << true << small << "1k" << QPoint(383, 217) << green << QRect(383, 207, 12, 16);
        // The seventh tick is at 7 * 533 / 8 = 466.4, cut to 466, and 5 more give the text row
        // 471.
        QTest::newRow("-70 at 1024 x 800")
            << false << large << "-70" << QPoint(4, 471) << green << QRect(0, 459, 25, 18);
    }
    void labels() {
        QFETCH(bool, plus20);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        QFETCH(Rgb, color);
        QFETCH(QRect, area);
        setPlus20(plus20);
        auto w = paintedSpectrum(single(-100), size);
        const QImage expected = textPicture(size, {{text, at.x(), at.y(), color}});
        // Guards the comparison below: if the text missed the area, two black areas would match
        // and the test would prove nothing.
        QVERIFY(!allBlack(expected, area));
        const QString diff = differenceIn(canvasOf(*w)->image(), expected, area);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Every text of the plot keeps to its place at the smallest window, also
    // under a large desktop font: frequency labels between the ticks and the
    // readout area, "10kHz" inside the canvas, level labels and the phase
    // texts left of the level ticks and axis.
    void textsFitTheirPlaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("place");
        const auto s = spectrum::computeScale(630, 300, 32);
        const auto x = [&](double f) { return spectrum::frequencyToX(f, s.factor, s.yAxis); };
        // Below the ticks (which end at y = 205), above the readout area
        // (from y = 220), and short of the next label.
        const int top = 206, bottom = 219;
        // QRect built from two points includes both. Ending at nextLeft - 2 therefore keeps at
        // least one empty column before the next label.
        const auto between = [&](int left, int nextLeft) {
            return QRect(QPoint(left, top), QPoint(nextLeft - 2, bottom));
        };
        // This label is placed 3 pixels right of its tick, not 6 left as the others are, because
        // the level axis runs down through x = 32. Its place begins just right of that axis.
        QTest::newRow("20") << "20" << QPoint(x(20) + 3, 217) << between(x(20) + 1, x(50) - 6);
        QTest::newRow("50") << "50" << QPoint(x(50) - 6, 217) << between(x(50) - 6, x(100) - 6);
        QTest::newRow("500") << "500" << QPoint(x(500) - 6, 217)
                             << between(x(500) - 6, x(1000) - 6);
        QTest::newRow("5k") << "5k" << QPoint(x(5000) - 6, 217)
                            << between(x(5000) - 6, x(10000) - 6);
        // Inside the canvas, which ends at x = 629.
        QTest::newRow("10kHz") << "10kHz" << QPoint(x(10000) - 6, 217)
                               << between(x(10000) - 6, 631);
        // Left of the level ticks at x = 26, between the neighbouring ticks.
        QTest::newRow("-90") << "-90" << QPoint(4, 180) << QRect(0, 151, 26, 49);
        // The place covers rows 0 to 49 and so ends right above the tick at y = 50. Columns 0 to
        // 25 end right before the ticks.
        QTest::newRow("-30") << "-30" << QPoint(4, 30) << QRect(0, 0, 26, 50);
        QTest::newRow("π") << "π" << QPoint(16, 105) << QRect(9, 76, 17, 49);
        // Left of the level axis at x = 32, inside the canvas.
        QTest::newRow("-π") << "-π" << QPoint(9, 296) << QRect(0, 276, 32, 24);
    }
    void textsFitTheirPlaces() {
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        QFETCH(QRect, place);
        // The large font has to stay in force until the end of the test, because the ink
        // measurement, the window and the comparison picture must all use the same font.
        LargeDesktopFont large;
        const QRect ink = inkOf(text, at.x(), at.y());
        // An empty rectangle would mean that no text was drawn, and the loop further down would
        // then have no pixel to check.
        QVERIFY(!ink.isEmpty());
        QVERIFY2(place.contains(ink), qPrintable(QStringLiteral("ink at x %1-%2, y %3-%4")
                                                     .arg(ink.left())
                                                     .arg(ink.right())
                                                     .arg(ink.top())
                                                     .arg(ink.bottom())));
        // And the window draws it there, in that size, under the same font.
        setPlus20(text.startsWith(QLatin1String("-")) && text.size() == 3);
        // Phases are switched on so that both pi texts are drawn. The yellow -30 and -90 at the
        // first and last tick appear only with +20 dB, which the line above turns on for
        // three-character texts with a minus sign, and so not for "-π".
        auto w = paintedSpectrum(single(-100, 0, true));
        const QImage &img = canvasOf(*w)->image();
        // The colour is irrelevant here: white merely marks where ink belongs, as the loop asks
        // only whether the window's pixel is black. That lets one test serve green, yellow and red
        // texts.
        const QImage alone = textPicture(img.size(), {{text, at.x(), at.y(), white}});
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                if (rgbAt(alone, x, y) != black && rgbAt(img, x, y) == black)
                    QFAIL(qPrintable(QStringLiteral("no ink at (%1, %2)").arg(x).arg(y)));
    }

    void phaseScaleTexts() {
        auto w = paintedSpectrum(single(-100, 0, true));
        const QImage &img = canvasOf(*w)->image();
        // The baseline is 5 rows below the +pi line at y = 100. The compared area stops at x = 25,
        // before the tick that crosses the same rows.
        const QImage pi = textPicture(img.size(), {{QStringLiteral("π"), 16, 105, red}});
        // Left of the level ticks, which cross y = 100 from x = 26.
        const QRect piArea(9, 92, 17, 16);
        QVERIFY(!allBlack(pi, piArea));
        QVERIFY(differenceIn(img, pi, piArea).isEmpty());
        const QImage minusPi = textPicture(img.size(), {{QStringLiteral("-π"), 9, 296, red}});
        // Rows 284 to 299 reach the bottom edge of the canvas, so a text that is cut off there
        // differs from the expected picture only if the two are clipped differently.
        const QRect minusArea(0, 284, 26, 16);
        QVERIFY(!allBlack(minusPi, minusArea));
        const QString diff = differenceIn(img, minusPi, minusArea);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Without harmonics to place, the plot is black apart from the axes,
    // their ticks and labels (and, with phases, the +pi line and its texts).
    void axesOnly_data() {
        QTest::addColumn<Tone>("tone");
        Tone none = single(0, 1.0, true);
        // The table still holds a 0 dB row, so the count alone has to keep it from being drawn.
        none.anzahl = 0;
        QTest::newRow("Anzahl = 0") << none;
        Tone noFreq = single(0, 1.0, true);
        noFreq.freq = 0;
        QTest::newRow("Freq = 0") << noFreq;
        Tone negFreq = single(0, 1.0, true);
        negFreq.freq = -440;
        QTest::newRow("Freq < 0") << negFreq;
        Tone shortTable = single(0, 1.0, true);
        shortTable.werte = {};
        // The count promises five harmonics while the table is empty. Painting has to stop at the
        // rows that exist, or it would read past the end.
        shortTable.anzahl = 5;
        QTest::newRow("no rows to draw") << shortTable;
        Tone huge = single(0, 1.0, true, false);
        // The first harmonic already maps far right of the canvas, and twice 1e308 exceeds the
        // range of double. Its column is clamped to the largest int, where adding the two further
        // columns of the broad pen would overflow.
        huge.freq = 1e308; // the second harmonic is infinite
        // The added row makes the second harmonic count, as the last row of a table is a spare.
        huge.werte.push_back({0, 1.0});
        QTest::newRow("harmonics beyond the canvas") << huge;
    }
    void axesOnly() {
        QFETCH(Tone, tone);
        auto w = paintedSpectrum(tone);
        const QImage &img = canvasOf(*w)->image();
        // The three areas leave out what is allowed to show: the +pi line at row 100, and the
        // ticks, axis and labels in rows 198 to 219. They start at x = 40, right of the level axis
        // and its texts.
        QVERIFY(allBlack(img, QRect(40, 0, 590, 100)));
        QVERIFY(allBlack(img, QRect(40, 101, 590, 97)));
        QVERIFY(allBlack(img, QRect(40, 220, 590, 80)));
        // The +pi line proves that the window did paint. A canvas left black would pass the area
        // checks above.
        QCOMPARE(canvasOf(*w)->pixel(100, 100), red);
    }

    // Larger pictures for a person to look at.
    // Crowded high harmonics share pixel columns; the picture must be the
    // one the plain algorithm gives: every harmonic's line drawn in order.
    void crowdedHarmonicsAsEveryLineDrawn_data() {
        QTest::addColumn<bool>("fine");
        QTest::addColumn<bool>("phases");
        QTest::addColumn<bool>("plus20");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fine, levels") << true << false << false << QSize(630, 300);
        QTest::newRow("broad, phases") << false << true << false << QSize(630, 300);
        QTest::newRow("fine, phases, +20 dB, large") << true << true << true << QSize(1024, 800);
        QTest::newRow("broad, phases, +20 dB, large") << false << true << true << QSize(1024, 800);
    }
    void crowdedHarmonicsAsEveryLineDrawn() {
        QFETCH(bool, fine);
        QFETCH(bool, phases);
        QFETCH(bool, plus20);
        QFETCH(QSize, size);
        setPlus20(plus20);
        Tone tone;
        // Harmonics lie about 91 / n columns apart at width 630, so from roughly the 91st on they
        // share columns, and at width 1024 from about the 154th. The 1000th would be at 23.7 kHz,
        // right of the canvas, so lines beyond the edge are covered too.
        tone.freq = 23.7;
        tone.fine = fine;
        tone.phase = phases;
        // Levels from above 0 dB to below the scale, phases beyond ±π.
        quint32 seed = 12345;
        // A fixed seed gives the same tone in each run, so a failure can be repeated. The unsigned
        // product wraps at 32 bits by definition, and the upper 24 bits divided by 2^24 give a
        // value from 0 to just under 1.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        tone.werte.clear();
        // Levels range from -95 to 5 dB and phases from -3.6 to 3.6. Some lines therefore end at
        // the axis, some leave the canvas at the top, and some phases pass the +pi line or the
        // bottom edge.
        for (int i = 0; i < 1000; ++i)
            tone.werte.push_back({-95.0 + 100.0 * next(), -3.6 + 7.2 * next()});
        auto w = paintedSpectrum(tone, size);

        QImage expected(size, QImage::Format_RGB32);
        platform::Graphics g(expected);
        g.setForeColor(black);
        // A new QImage has undefined contents, so the black background has to be painted before
        // anything is compared.
        g.fillRect(0, 0, size.width(), size.height());
        g.setForeColor(blue);
        g.setPenWidth(fine ? 1 : 3);
        // Calls the window's own drawFreq once per harmonic, with the first row at 1 * Freq and
        // not at 0. Using the window's Anzahl leaves out the same spare row as its painting does.
        // Blue is the only colour set here, also for the +20 dB rows.
        for (int i = 0; i < w->Anzahl; ++i)
            w->drawFreq(g, w->Werte[i][0], (i + 1) * w->Freq);
        // This block has to follow the level lines, because red covers blue where both share a
        // column. It keeps the pen width set above, so the +pi line is two columns longer in broad
        // mode.
        if (phases) {
            g.setForeColor(red);
            const int yPi = int(w->vert / 2.0);
            g.drawLine(32, yPi, size.width() - 4, yPi);
            g.drawString(QStringLiteral("π"), 16, int(w->vert / 2.0 + 5));
            g.drawString(QStringLiteral("-π"), 9, size.height() - 4);
            for (int j = 0; j < w->Anzahl; ++j)
                w->drawPhase(g, w->Werte[j][1], (j + 1) * w->Freq);
        }
        // The axes come last and cover the ends of the harmonics. The pen goes back to 1 first, so
        // that no broad pen is carried over into drawAxis.
        g.setPenWidth(1);
        w->drawAxis(g);
        // Compares the whole picture, so one pixel that a shortcut for shared columns gets wrong
        // is enough to fail.
        QVERIFY(canvasOf(*w)->image() == expected);
    }

    // Checks only that the files can be written; what they show is left to the eye.
    void savePictures() {
        Tone t;
        t.freq = 110;
        t.phase = true;
        t.werte.clear();
        // Forty harmonics fall from 0 to -74.1 dB, which stays within the 80 dB scale, and the
        // sine keeps the phases within 3.1415 either way.
        for (int i = 0; i < 40; ++i)
            t.werte.push_back({-1.9 * i, std::sin(i * 0.7) * 3.1415});
        // The spare last row, without which the fortieth harmonic would not be drawn.
        t.werte.push_back({0, 0});
        for (const QSize size : {QSize(630, 300), QSize(1024, 800)}) {
            auto w = paintedSpectrum(t, size);
            const QString path = QStringLiteral(KLANO_BUILD_DIR "/spectrum-%1x%2.png")
                                     .arg(size.width())
                                     .arg(size.height());
            QVERIFY(canvasOf(*w)->image().save(path));
            w->close();
        }
        t.fine = false;
        t.phase = false;
        // The switch is not reset here, because cleanup does that after the test, also when a
        // check fails.
        setPlus20(true);
        auto w = paintedSpectrum(t);
        QVERIFY(canvasOf(*w)->image().save(KLANO_BUILD_DIR "/spectrum-630x300-broad-20dB.png"));
    }
};

QTEST_MAIN(TestSpectPaint)
#include "tst_spectpaint.moc"
