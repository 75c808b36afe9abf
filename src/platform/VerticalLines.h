#pragma once
// Writing many vertical lines of one colour into a 32-bit picture at once.
// Drawn one by one, tall lines side by side visit every row once per line,
// each time in another cache line, and broad pens one column apart write
// most pixels three times. Gathered, they are written row by row, each pixel
// once; the result is the same as drawing them one by one.

#include <QImage>
#include <QRgb>
#include <vector>

namespace platform {

// Columns [left, right) and rows [top, bottom), inside the picture, not empty.
struct VerticalLine {
    int left, right, top, bottom;
};

// Fills width x height pixels with `fill`, then draws `lines` in `color`,
// in one pass over the rows.
void fillWithVerticalLines(uchar *bits, qsizetype stride, int width, int height, QRgb fill,
                           const std::vector<VerticalLine> &lines, QRgb color);

// Draws `lines` in `color` over what the picture holds.
void drawVerticalLines(uchar *bits, qsizetype stride, const std::vector<VerticalLine> &lines,
                       QRgb color);

// Fills `rows` rows of `width` pixels starting at p.
void fillPixels(uchar *p, qsizetype stride, qint64 rows, qint64 width, QRgb value);

} // namespace platform
