// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Graphics.h"

#include <QPainter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Columns [left, right) and rows [top, bottom), inside the picture, not empty.
struct VerticalLine {
    int left, right, top, bottom;
};
using Lines = std::vector<VerticalLine>;

} // namespace

Q_DECLARE_METATYPE(Lines)

namespace {

constexpr QRgb kFill = 0xff000000;
constexpr QRgb kColor = 0xff007eff;
constexpr uchar kGuard = 0xab;
constexpr int kPadding = 48; // bytes after each row that nothing may touch

// A picture in a buffer with padded rows, holding a pattern that shows
// whether a pixel was written.
struct Picture {
    int width, height;
    qsizetype stride;
    std::vector<uchar> bytes;

    Picture(int w, int h)
        : width(w), height(h), stride(qsizetype(w) * 4 + kPadding),
          bytes(std::size_t(stride * h), kGuard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = qRgb(x % 251, y % 241, 7);
    }
    QRgb &at(int x, int y) { return reinterpret_cast<QRgb *>(bytes.data() + y * stride)[x]; }
    uchar *bits() { return bytes.data(); }

    // Where two pictures differ, empty when they agree; also checks the padding.
    QString differenceTo(Picture &other) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                if (at(x, y) != other.at(x, y))
                    return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
            const uchar *pad = bytes.data() + y * stride + width * 4;
            if (!std::all_of(pad, pad + kPadding, [](uchar v) { return v == kGuard; }))
                return QStringLiteral("padding of row %1").arg(y);
        }
        return {};
    }
};

// A line's columns and rows written pixel by pixel.
void oneByOne(Picture &p, const Lines &lines) {
    for (const auto &l : lines)
        for (int y = l.top; y < l.bottom; ++y)
            for (int x = l.left; x < l.right; ++x)
                p.at(x, y) = kColor;
}

// Lines of the given widths, spread at random over the picture.
Lines randomLines(quint32 seed, int count, int maxWidth, int width, int height) {
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    Lines lines;
    for (int i = 0; i < count; ++i) {
        const int w = 1 + next(maxWidth);
        const int left = next(width - w + 1);
        const int top = next(height);
        const int bottom = top + 1 + next(height - top);
        lines.push_back({left, left + w, top, bottom});
    }
    return lines;
}

// The lines drawn through Graphics with the pen as wide as each line, all
// under one painter, as a canvas paints them.
void throughGraphics(Picture &p, const Lines &lines, bool fillFirst) {
    QImage image(p.bits(), p.width, p.height, p.stride, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::Graphics g(image);
    if (fillFirst) {
        g.setForeColor({qRed(kFill), qGreen(kFill), qBlue(kFill)});
        g.fillRect(0, 0, p.width, p.height);
    }
    g.setForeColor({qRed(kColor), qGreen(kColor), qBlue(kColor)});
    for (const auto &l : lines) {
        g.setPenWidth(l.right - l.left);
        g.drawLine(l.left, l.top, l.left, l.bottom - 1);
    }
}

} // namespace

class TestVerticalLines : public QObject {
    Q_OBJECT
private slots:
    // Vertical lines, one pen wide each, cover exactly their columns from
    // the top end through the bottom end, however they overlap, on rows
    // with padding that nothing may touch.
    void sameAsOneByOne_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Lines>("lines");

        QTest::newRow("none") << 40 << 10 << Lines{};
        QTest::newRow("one line") << 40 << 10 << Lines{{5, 8, 2, 9}};
        QTest::newRow("one broad line") << 40 << 10 << Lines{{5, 17, 0, 10}};
        QTest::newRow("side by side, not overlapping")
            << 40 << 10 << Lines{{0, 3, 0, 10}, {3, 6, 4, 10}, {6, 9, 9, 10}};
        QTest::newRow("broad lines one column apart")
            << 40 << 20
            << Lines{{10, 13, 3, 15}, {11, 14, 8, 15}, {12, 15, 1, 15}, {13, 16, 12, 20}};
        // Stretches of one column that do not meet: the column is covered,
        // uncovered and covered again.
        QTest::newRow("one column, separate stretches")
            << 30 << 30
            << Lines{{10, 11, 0, 5}, {10, 11, 10, 15}, {9, 12, 14, 20}, {10, 11, 25, 30}};
        QTest::newRow("identical lines") << 20 << 10 << Lines{{4, 7, 2, 8}, {4, 7, 2, 8}};
        QTest::newRow("one line inside another") << 20 << 10 << Lines{{4, 9, 1, 9}, {5, 6, 3, 4}};
        QTest::newRow("edges of the picture")
            << 20 << 10 << Lines{{0, 2, 0, 10}, {1, 20, 0, 1}, {18, 20, 9, 10}};
        QTest::newRow("broad and narrow lines overlapping")
            << 200 << 12 << Lines{{62, 66, 0, 12}, {64, 128, 2, 10},  {126, 131, 1, 11},
                                  {65, 70, 5, 6},  {190, 200, 0, 12}, {180, 195, 3, 4}};
        QTest::newRow("two broad lines in one row")
            << 130 << 3 << Lines{{0, 64, 1, 2}, {60, 130, 1, 2}};
        // Overlapping in columns but far apart in rows.
        Lines stairs;
        for (int i = 0; i < 60; ++i)
            stairs.push_back({2 * i, 2 * i + 3, i * 3, i * 3 + 1});
        QTest::newRow("staircase") << 130 << 200 << stairs;
        QTest::newRow("random, fine") << 300 << 120 << randomLines(7, 400, 1, 300, 120);
        QTest::newRow("random, broad") << 300 << 120 << randomLines(11, 400, 3, 300, 120);
        QTest::newRow("random, mixed widths") << 257 << 64 << randomLines(23, 150, 40, 257, 64);
        QTest::newRow("random, few") << 1024 << 50 << randomLines(5, 6, 3, 1024, 50);
    }

    void sameAsOneByOne() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Lines, lines);

        Picture expected(width, height);
        oneByOne(expected, lines);
        Picture drawn(width, height);
        throughGraphics(drawn, lines, false);
        QVERIFY2(drawn.differenceTo(expected).isEmpty(), qPrintable(drawn.differenceTo(expected)));

        Picture filledExpected(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                filledExpected.at(x, y) = kFill;
        oneByOne(filledExpected, lines);
        Picture filled(width, height);
        throughGraphics(filled, lines, true);
        QVERIFY2(filled.differenceTo(filledExpected).isEmpty(),
                 qPrintable(filled.differenceTo(filledExpected)));
    }
};

QTEST_MAIN(TestVerticalLines)
#include "tst_verticallines.moc"
