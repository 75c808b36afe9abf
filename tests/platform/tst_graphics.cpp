// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Graphics.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <algorithm>
#include <limits>
#include <vector>

using namespace platform;
using namespace base;

namespace {
// Draws lines, rectangles and text through Graphics into small in-memory pictures and compares the
// result pixel by pixel with hand-computed regions or with QPainter's own output. Each slot ending
// in _data fills a table, and its namesake runs once per row. A callback handed to Graphics
// gathers the rectangles it reports as changed, and these are held against what was really
// painted. The text tests share one piece of global state, the application font: they change it
// and put it back before they check anything, because a failed check leaves the function at once.
constexpr int W = 20;
constexpr int H = 16;
constexpr Rgb White{255, 255, 255};
constexpr Rgb Red{255, 0, 0};
} // namespace

class TestGraphics : public QObject {
    Q_OBJECT
private slots:
    void shapes_data();
    void shapes();
    void pixelOutsideIsBlack_data();
    void pixelOutsideIsBlack();
    void otherImageFormatsAreConverted();
    void text();
    void textSizeIgnoresDesktopFontSize();
    void textDrawnAgainIsLaidOutForItsTextAndFont_data();
    void textDrawnAgainIsLaidOutForItsTextAndFont();
};

// The meaning of a to d depends on isLine: two end points for a line, or position and size for a
// rectangle. Expected regions hold only what falls inside the 20 x 16 picture, so an empty region
// means that nothing may be painted or reported.
void TestGraphics::shapes_data() {
    QTest::addColumn<bool>("isLine");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("penHeight");
    QTest::addColumn<QRegion>("expected");

    // Fits in an int, but the distance from -big to big is 4000000000 and does not, so rows using
    // both signs fail if a length is computed in 32 bits.
    const int big = 2000000000;
    const int maxI = std::numeric_limits<int>::max();
    const int minI = std::numeric_limits<int>::min();

    // Lines: (a, b) to (c, d).
    QTest::newRow("vertical, width 1") << true << 5 << 2 << 5 << 9 << 1 << 1 << QRegion(5, 2, 1, 8);
    // The pen grows to the right of the given column and is not centred on it: x = 5 with width 3
    // paints columns 5 to 7. Both end points belong to the line, so rows 2 to 9 make 8 rows.
    QTest::newRow("vertical, width 3") << true << 5 << 2 << 5 << 9 << 3 << 1 << QRegion(5, 2, 3, 8);
    QTest::newRow("vertical, reversed")
        << true << 5 << 9 << 5 << 2 << 3 << 1 << QRegion(5, 2, 3, 8);
    // The pen also grows downwards, so the last point at row 9 adds rows 10 and 11: 8 + 2 = 10
    // rows.
    QTest::newRow("vertical, pen height 3")
        << true << 5 << 2 << 5 << 9 << 1 << 3 << QRegion(5, 2, 1, 10);
    // Columns -1, 0 and 1 are covered and the first is cut off, which leaves a width of 2.
    // Clipping must not move the rest of the pen.
    QTest::newRow("vertical over the left edge")
        << true << -1 << 3 << -1 << 8 << 3 << 1 << QRegion(0, 3, 2, 6);
    QTest::newRow("vertical over the right edge")
        << true << 18 << 3 << 18 << 8 << 3 << 1 << QRegion(18, 3, 2, 6);
    QTest::newRow("vertical from the first row through the bottom edge")
        << true << 7 << 0 << 7 << 30 << 1 << 1 << QRegion(7, 0, 1, H);
    QTest::newRow("vertical ending on the last row")
        << true << 7 << 10 << 7 << 15 << 1 << 1 << QRegion(7, 10, 1, 6);
    // The pen would reach row 16, one past the last row, so the 6 rows 10 to 15 remain.
    QTest::newRow("vertical, pen height 2 past the last row")
        << true << 7 << 10 << 7 << 15 << 1 << 2 << QRegion(7, 10, 1, 6);
    QTest::newRow("vertical just below the picture")
        << true << 7 << 16 << 7 << 20 << 1 << 1 << QRegion();
    // Columns -3 to -1 are covered, so the pen stops exactly one column short of the picture.
    QTest::newRow("vertical left of the picture, pen ending at its edge")
        << true << -3 << 2 << -3 << 5 << 3 << 1 << QRegion();
    // Pen width lengthens a horizontal line and does not thicken it: the pen at x = 10 reaches
    // column 12, giving 11 columns from 2. Thickness comes from the pen height alone.
    QTest::newRow("horizontal, width 3 keeps height 1")
        << true << 2 << 4 << 10 << 4 << 3 << 1 << QRegion(2, 4, 11, 1);
    QTest::newRow("horizontal, reversed, pen height 2")
        << true << 10 << 4 << 2 << 4 << 1 << 2 << QRegion(2, 4, 9, 2);
    // A line whose ends coincide still paints one stamp of the pen.
    QTest::newRow("zero length, pen 1")
        << true << 0 << 0 << 0 << 0 << 1 << 1 << QRegion(0, 0, 1, 1);
    QTest::newRow("zero length, pen 2 x 3")
        << true << 7 << 7 << 7 << 7 << 2 << 3 << QRegion(7, 7, 2, 3);
    QTest::newRow("pen hanging over the edge")
        << true << 19 << 15 << 19 << 15 << 3 << 3 << QRegion(19, 15, 1, 1);
    QTest::newRow("from far above")
        << true << 4 << -big << 4 << 200 << 3 << 1 << QRegion(4, 0, 3, H);
    QTest::newRow("across, far outside both sides")
        << true << -big << 3 << big << 3 << 1 << 1 << QRegion(0, 3, W, 1);
    // The ends are 4294967295 columns apart in a row far above the picture; the clipping has to
    // reject this without overflowing.
    QTest::newRow("extreme ends") << true << minI << minI << maxI << minI << 1 << 1 << QRegion();
    QTest::newRow("wholly outside") << true << 30 << 30 << 40 << 50 << 3 << 3 << QRegion();
    QTest::newRow("wholly above") << true << 3 << -10 << 9 << -2 << 1 << 1 << QRegion();

    QRegion diagonal;
    for (int i = 1; i <= 5; ++i)
        diagonal += QRect(i, i, 1, 1);
    QTest::newRow("diagonal") << true << 1 << 1 << 5 << 5 << 1 << 1 << diagonal;
    QTest::newRow("diagonal, reversed") << true << 5 << 5 << 1 << 1 << 1 << 1 << diagonal;

    // i * 2 / 6 rounded half up for i = 0..6: 0 0 1 1 1 2 2.
    const QRegion shallow = QRegion(0, 0, 2, 1) + QRegion(2, 1, 3, 1) + QRegion(5, 2, 2, 1);
    QTest::newRow("shallow") << true << 0 << 0 << 6 << 2 << 1 << 1 << shallow;
    QTest::newRow("shallow, reversed") << true << 6 << 2 << 0 << 0 << 1 << 1 << shallow;
    // The rows are 12 - i / 3 for i = 0..6, rounded: 12 12 11 11 11 10 10.
    QTest::newRow("shallow, rising")
        << true << 0 << 12 << 6 << 10 << 1 << 1
        << QRegion(0, 12, 2, 1) + QRegion(2, 11, 3, 1) + QRegion(5, 10, 2, 1);
    // A step exactly halfway rounds up, the same way from either end.
    const QRegion tie = QRegion(0, 0, 2, 1) + QRegion(2, 1, 3, 1);
    QTest::newRow("halfway step") << true << 0 << 0 << 4 << 1 << 1 << 1 << tie;
    QTest::newRow("halfway step, reversed") << true << 4 << 1 << 0 << 0 << 1 << 1 << tie;
    // The exact row at x = 2 is 3.5 and row 3 is expected. In the falling case above, 0.5 gives
    // row 1. Both times the tie goes to the row nearer the right-hand end, which is why swapping
    // the ends changes nothing.
    const QRegion tieRising = QRegion(0, 4, 2, 1) + QRegion(2, 3, 3, 1);
    QTest::newRow("halfway step, rising") << true << 0 << 4 << 4 << 3 << 1 << 1 << tieRising;
    QTest::newRow("halfway step, rising, reversed")
        << true << 4 << 3 << 0 << 4 << 1 << 1 << tieRising;
    // Here y is the longer axis, so a tie goes to the column nearer the lower end: at y = 2 the
    // exact column is 0.5 and column 1 is painted.
    const QRegion tieSteep = QRegion(0, 0, 1, 2) + QRegion(1, 2, 1, 3);
    QTest::newRow("halfway step, steep") << true << 0 << 0 << 1 << 4 << 1 << 1 << tieSteep;
    QTest::newRow("halfway step, steep, reversed")
        << true << 1 << 4 << 0 << 0 << 1 << 1 << tieSteep;
    QTest::newRow("steep, reversed")
        << true << 2 << 10 << 0 << 4 << 1 << 1
        << QRegion(0, 4, 1, 2) + QRegion(1, 6, 1, 3) + QRegion(2, 9, 1, 2);
    // A slanted line is the union of pen stamps, one at each step, so neighbouring stamps overlap.
    QTest::newRow("diagonal, pen 2 x 2")
        << true << 1 << 1 << 3 << 3 << 2 << 2
        << QRegion(1, 1, 2, 2) + QRegion(2, 2, 2, 2) + QRegion(3, 3, 2, 2);
    QTest::newRow("steep, pen 3 x 1")
        << true << 2 << 0 << 3 << 3 << 3 << 1 << QRegion(2, 0, 3, 2) + QRegion(3, 2, 3, 2);
    QTest::newRow("shallow, pen 1 x 2")
        << true << 0 << 0 << 3 << 1 << 1 << 2 << QRegion(0, 0, 2, 2) + QRegion(2, 1, 2, 2);
    // The line enters three steps after its start, at (0, 5). Clipping has to keep the original
    // slope and phase and not restart the line at the edge.
    QTest::newRow("diagonal entering at the left edge")
        << true << -3 << 2 << 3 << 8 << 1 << 1
        << QRegion(0, 5, 1, 1) + QRegion(1, 6, 1, 1) + QRegion(2, 7, 1, 1) + QRegion(3, 8, 1, 1);
    // At x = 0 three of twelve steps are done, so the row is 4 + 3 * 2 / 12 = 4.5, a tie that
    // gives 5. The next tie, at x = 6, gives row 6.
    QTest::newRow("shallow entering at the left edge")
        << true << -3 << 4 << 9 << 6 << 1 << 1 << QRegion(0, 5, 6, 1) + QRegion(6, 6, 4, 1);
    // The pen of the step just left of the picture reaches into it.
    QTest::newRow("shallow entering at the left edge, pen 2 x 1")
        << true << -3 << 4 << 9 << 6 << 2 << 1
        << QRegion(0, 4, 1, 1) + QRegion(0, 5, 7, 1) + QRegion(6, 6, 5, 1);
    // At y = 1 the exact column is 5.5, and the tie goes to column 5, on the side of the lower
    // end. At y = 0 it is 5.75, which rounds to 6.
    QTest::newRow("steep, leaving through the top")
        << true << 5 << 3 << 7 << -5 << 1 << 1 << QRegion(6, 0, 1, 1) + QRegion(5, 1, 1, 3);
    QTest::newRow("diagonal leaving at the bottom right")
        << true << 17 << 13 << 22 << 18 << 1 << 1
        << QRegion(17, 13, 1, 1) + QRegion(18, 14, 1, 1) + QRegion(19, 15, 1, 1);
    QRegion hugeDiagonal;
    for (int i = 0; i < H; ++i)
        hugeDiagonal += QRect(i, i, 1, 1);
    QTest::newRow("huge diagonal") << true << -big << -big << big << big << 1 << 1 << hugeDiagonal;
    // The step from row 0 to row 1 falls exactly at x = 0: only 128-bit
    // arithmetic places it there.
    QTest::newRow("huge shallow") << true << -big << 0 << big << 1 << 1 << 1 << QRegion(0, 1, W, 1);

    // Rectangles: (a, b) with width c and height d.
    QTest::newRow("rect inside") << false << 2 << 3 << 4 << 5 << 1 << 1 << QRegion(2, 3, 4, 5);
    QTest::newRow("rect over the top left")
        << false << -5 << -5 << 10 << 8 << 1 << 1 << QRegion(0, 0, 5, 3);
    QTest::newRow("rect over the bottom right")
        << false << 18 << 14 << 10 << 10 << 1 << 1 << QRegion(18, 14, 2, 2);
    QTest::newRow("rect of width 0") << false << 3 << 3 << 0 << 5 << 1 << 1 << QRegion();
    QTest::newRow("rect of negative height") << false << 3 << 3 << 5 << -1 << 1 << 1 << QRegion();
    // The right edge x + width exceeds the range of int; if it wrapped to a negative number, the
    // clipping would go wrong.
    QTest::newRow("rect far right") << false << maxI - 1 << 0 << maxI << 5 << 1 << 1 << QRegion();
    // The right edge is -2000000000 + 2147483647 = 147483647, still far right of the picture, so
    // whole rows are filled.
    QTest::newRow("rect from far left")
        << false << -big << 2 << maxI << 3 << 1 << 1 << QRegion(0, 2, W, 3);
    // The smallest int plus the largest is -1, so the rectangle ends before column 0 and row 0.
    QTest::newRow("rect ending left of the picture")
        << false << minI << minI << maxI << maxI << 1 << 1 << QRegion();
}

void TestGraphics::shapes() {
    QFETCH(bool, isLine);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    QFETCH(int, penWidth);
    QFETCH(int, penHeight);
    QFETCH(QRegion, expected);

    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    QRegion touched;
    // Reported rectangles must already be clipped to the picture. QVERIFY inside the lambda
    // returns from the lambda only: the failure is recorded, while the drawing goes on.
    Graphics g(image, [&](const QRect &r) {
        QVERIFY(QRect(0, 0, W, H).contains(r));
        touched += r;
    });
    g.setForeColor(Red);
    g.setPenWidth(penWidth);
    g.setPenHeight(penHeight);
    if (isLine)
        g.drawLine(a, b, c, d);
    else
        g.fillRect(a, b, c, d);

    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Every pixel is checked in both directions, so paint outside the expected region
            // fails just as a gap inside it does.
            const bool painted = expected.contains(QPoint(x, y));
            QVERIFY2(g.pixel(x, y) == (painted ? Red : White),
                     qPrintable(QStringLiteral("pixel (%1, %2) should be %3")
                                    .arg(x)
                                    .arg(y)
                                    .arg(painted ? "painted" : "untouched")));
        }
    }
    // Only the bounding rectangles are compared, so Graphics is free to report a slanted line as
    // one rectangle or as several. For an empty expectation, no rectangle with any area may have
    // been reported.
    QCOMPARE(touched.boundingRect(), expected.boundingRect());

    // The same shape on a picture whose rows are padded, alone and while a
    // copy of it is held: the same pixels, nothing written into the padding
    // and nothing into the copy.
    const qsizetype stride = W * 4 + 64;
    for (const bool shared : {false, true}) {
        // Each row takes 144 bytes, 80 of pixels and 64 of padding. The 0xab bytes mark the
        // padding so that a stray write shows. QImage does not own this memory, so the vector is
        // declared first and outlives the picture.
        std::vector<uchar> buffer(std::size_t(stride * H), 0xab);
        QImage padded(buffer.data(), W, H, stride, QImage::Format_RGB32);
        padded.fill(Qt::white);
        // Copying a QImage shares its pixels until one side is written to, so drawing into the
        // padded picture has to detach it first or the held copy would turn red as well.
        const QImage held = shared ? padded : QImage();
        Graphics p(padded);
        p.setForeColor(Red);
        p.setPenWidth(penWidth);
        p.setPenHeight(penHeight);
        if (isLine)
            p.drawLine(a, b, c, d);
        else
            p.fillRect(a, b, c, d);
        // QImage compares pixels and ignores the row length, so a padded picture can equal the
        // tightly packed one.
        QVERIFY2(padded == image, shared ? "shared" : "alone");
        for (int y = 0; y < H; ++y) {
            const uchar *pad = buffer.data() + y * stride + W * 4;
            QVERIFY(std::all_of(pad, pad + (stride - W * 4), [](uchar v) { return v == 0xab; }));
        }
        if (shared) {
            QImage white(W, H, QImage::Format_RGB32);
            white.fill(Qt::white);
            QVERIFY(held == white);
        }
    }
}

void TestGraphics::pixelOutsideIsBlack_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("left") << -1 << 0;
    QTest::newRow("above") << 0 << -1;
    // W and H are the first coordinates outside, since the last column is W - 1 and the last row H
    // - 1.
    QTest::newRow("right") << W << 0;
    QTest::newRow("below") << 0 << H;
    QTest::newRow("far away") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
}

void TestGraphics::pixelOutsideIsBlack() {
    QFETCH(int, x);
    QFETCH(int, y);
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    const Graphics g(image);
    QCOMPARE(g.pixel(x, y), (Rgb{0, 0, 0}));
    // A pixel inside still reads white, so the black above comes from the range check and not from
    // a picture that reads black everywhere.
    QCOMPARE(g.pixel(0, 0), White);
}

void TestGraphics::otherImageFormatsAreConverted() {
    QImage image(W, H, QImage::Format_RGB888);
    image.fill(Qt::white);
    Graphics g(image);
    // Three different channel values, so swapping red and blue in the conversion would show.
    g.setForeColor(Rgb{0, 126, 255});
    g.fillRect(1, 1, 2, 2);
    QCOMPARE(g.pixel(2, 2), (Rgb{0, 126, 255}));
    QCOMPARE(g.pixel(3, 3), White);
    // Read from the caller's image while the Graphics still exists: the drawing has to reach that
    // image itself, not just a converted copy.
    QCOMPARE(image.pixelColor(1, 1), QColor(0, 126, 255));
}

void TestGraphics::text() {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QList<QRect> touched;
    Graphics g(image, [&](const QRect &r) { touched << r; });
    g.setForeColor(White);
    const int x = 10;
    const int baseline = 40;
    const QString text = QStringLiteral("HHH");
    const QRect drawn = g.drawString(text, x, baseline);

    // One call to drawString reports exactly one rectangle, however many glyphs it draws.
    QCOMPARE(touched.size(), 1);
    // The result of textBounds is not limited to a picture, so it is cut to this one before
    // comparing.
    const QRect expected = Graphics::textBounds(text, x, baseline).intersected(image.rect());
    QCOMPARE(touched.first(), expected);
    QCOMPARE(drawn, expected);

    // Capital H has no descender: ink lies on and above the baseline, from
    // the left end on, and only inside the reported rectangle.
    QRect ink;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            if (g.pixel(px, py) != Rgb{0, 0, 0})
                ink |= QRect(px, py, 1, 1);
    QVERIFY(!ink.isEmpty());
    // QRect::bottom() is the last row inside the rectangle, so with the baseline at 40 the lowest
    // ink may be in row 39, and the next check wants it no higher than row 38.
    QVERIFY2(ink.bottom() < baseline, qPrintable(QString::number(ink.bottom())));
    QVERIFY(ink.bottom() >= baseline - 2);
    QVERIFY(ink.left() >= x);
    QVERIFY(ink.left() <= x + 3);
    QVERIFY(expected.contains(ink));

    // Text running off the picture reports only the part inside it.
    touched.clear();
    QVERIFY(g.drawString(text, -1000, baseline).isEmpty());
    QVERIFY(touched.isEmpty());
}

// Texts keep their pixel size whatever size the desktop gives its font: the
// same picture under the default font and under a large one.
void TestGraphics::textSizeIgnoresDesktopFontSize() {
    const QFont desktopFont = QGuiApplication::font();
    auto picture = [] {
        QImage image(120, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        Graphics g(image);
        g.setForeColor(White);
        g.drawString(QStringLiteral("10kHz -90"), 4, 25);
        return image;
    };
    const QImage normal = picture();
    QFont large = desktopFont;
    large.setPointSize(14);
    QGuiApplication::setFont(large);
    const QImage withLarge = picture();
    // Restored before the checks, so that a failure here cannot leave the large font to the tests
    // that follow.
    QGuiApplication::setFont(desktopFont);
    // Two null images would compare equal, so this makes sure there was a picture to compare.
    QVERIFY(normal != QImage());
    QCOMPARE(withLarge, normal);
    QCOMPARE(Graphics::textFont().pixelSize(), Graphics::kTextPixelSize);
}

// A text is laid out and measured once, and both are kept for the next time
// the same text is drawn in the same font. Every drawing, the first and any
// later one, wherever it lands, gives the pixels QPainter::drawText gives;
// another text, or the same text after the desktop font changed, is laid
// out and measured anew: its ink lies inside the bounds it reports.
void TestGraphics::textDrawnAgainIsLaidOutForItsTextAndFont_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("secondX");
    QTest::addColumn<bool>("fixedFontSecond");
    QTest::addColumn<int>("textsBetween"); // other texts drawn in between

    // Texts no other test draws, so the first drawing lays them out.
    QTest::newRow("the same text again")
        << QStringLiteral("Wqj 7,5") << QStringLiteral("Wqj 7,5") << 5 << false << 0;
    QTest::newRow("the same text elsewhere, partly outside")
        << QStringLiteral("Hz 9,75") << QStringLiteral("Hz 9,75") << -4 << false << 0;
    QTest::newRow("a longer text")
        << QStringLiteral("iiW") << QStringLiteral("iiWWWWWW") << 5 << false << 0;
    // 331 characters. Drawn at -1500 its beginning lies far to the left, so the picture shows a
    // piece from further along the text.
    const QString digits =
        QStringLiteral("p = 1") + QString(320, QLatin1Char('0')) + QStringLiteral(".00 dB");
    QTest::newRow("a text far wider than the picture") << digits << digits << -1500 << false << 0;
    QTest::newRow("glyphs from another font")
        << QStringLiteral("π ≈ 3,14 日本") << QStringLiteral("π ≈ 3,14 日本") << 7 << false << 0;
    // More texts than are kept: the first has been let go by then.
    QTest::newRow("the same text after many others")
        << QStringLiteral("Hz 9,75 dB") << QStringLiteral("Hz 9,75 dB") << 5 << false << 600;
    QTest::newRow("the same text in a wider font")
        << QStringLiteral("iiiiiiiiii.") << QStringLiteral("iiiiiiiiii.") << 5 << true << 0;
}

void TestGraphics::textDrawnAgainIsLaidOutForItsTextAndFont() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, secondX);
    QFETCH(bool, fixedFontSecond);
    QFETCH(int, textsBetween);

    const QFont desktopFont = QGuiApplication::font();
    // One drawing with all that is checked about it later; reported, measured and ink are all in
    // picture coordinates.
    struct Drawn {
        QImage image;
        QImage byPainter; // the same text drawn by QPainter::drawText
        QRect reported;
        QRect measured;
        QRect ink;
    };
    auto draw = [](const QString &text, int x) {
        const int baseline = 25;
        Drawn d{QImage(200, 40, QImage::Format_RGB32),
                QImage(200, 40, QImage::Format_RGB32),
                {},
                {},
                {}};
        d.image.fill(Qt::black);
        d.byPainter.fill(Qt::black);
        Graphics g(d.image);
        g.setForeColor(White);
        d.reported = g.drawString(text, x, baseline);
        // Measured after drawing, so both the rectangle drawString returned and this separate
        // measurement are available to compare.
        d.measured = Graphics::textBounds(text, x, baseline).intersected(d.image.rect());
        QPainter p(&d.byPainter);
        // The font is asked for at each drawing, so QPainter follows a change of the application
        // font just as Graphics has to.
        p.setFont(Graphics::textFont());
        p.setPen(Qt::white);
        p.drawText(QPoint(x, baseline), text);
        for (int y = 0; y < d.image.height(); ++y)
            for (int px = 0; px < d.image.width(); ++px)
                if (d.image.pixel(px, y) != qRgb(0, 0, 0))
                    d.ink |= QRect(px, y, 1, 1);
        return d;
    };

    const Drawn a = draw(first, 5);
    // The numbers run from 1000 up, so no text repeats and each has to be laid out afresh. They
    // are compared with QPainter too, which covers drawing while older texts are being dropped.
    for (int i = 0; i < textsBetween; ++i) {
        const Drawn other = draw(QStringLiteral("f = %1 Hz").arg(1000 + i), 5);
        QCOMPARE(other.image, other.byPainter);
    }
    if (fixedFontSecond) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // QFontInfo names the family really used, not the one asked for. If both are the same, the
        // second drawing could not differ; skipping here is harmless to later tests because the
        // font has not been changed yet.
        if (QFontInfo(fixed).family() == QFontInfo(desktopFont).family())
            QSKIP("no fixed-width font apart from the desktop's");
        QGuiApplication::setFont(fixed);
    }
    const Drawn b = draw(second, secondX);
    QGuiApplication::setFont(desktopFont);

    for (const Drawn *d : {&a, &b}) {
        QVERIFY(!d->ink.isEmpty());
        QCOMPARE(d->image, d->byPainter);
        QCOMPARE(d->reported, d->measured);
        QVERIFY2(d->reported.contains(d->ink),
                 qPrintable(QStringLiteral("ink right %1, reported right %2")
                                .arg(d->ink.right())
                                .arg(d->reported.right())));
    }
    // With the same text, font and position, the second drawing must repeat the first exactly,
    // whether its layout was kept or made again.
    if (first == second && !fixedFontSecond && secondX == 5) {
        QCOMPARE(b.reported, a.reported);
        QCOMPARE(b.image, a.image);
    }
    // A longer text or a wider font must push the right edge outwards; bounds kept from the first
    // drawing would leave it where it was. The edges are cut to the picture, so the first text has
    // to end before the last column for this to hold.
    if (first != second || fixedFontSecond)
        QVERIFY(b.reported.right() > a.reported.right());
}

// Creates the application object before any slot runs; the text tests depend on it because they
// read and set the application font.
QTEST_MAIN(TestGraphics)
#include "tst_graphics.moc"
