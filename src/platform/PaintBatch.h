#pragma once
// Fast painting of a canvas picture. Private to the framework: Graphics and
// Canvas use it, program code draws through Graphics alone and never
// includes this header.
//
// Contract. A canvas's picture lives in a PaintBatch together with the
// drawing put off while a paint handler runs: a fill of the whole picture
// (every paint starts with one, and most handlers begin with another) and
// the vertical lines of one colour drawn after it. Whoever looks at the
// picture, reads a pixel or draws anything else settles the batch first, so
// every reader sees exactly the pixels that drawing the same calls one by one
// would have given; settling twice changes nothing. Texts drawn one after
// another share one painter, ended before the picture is handed out or
// replaced. Pictures have padded rows (newPicture): writing to a shared copy
// first makes the picture its own again with that padding (ownPicture).
//
// Why. The spectrum window paints one vertical line per harmonic, up to 999
// of them, each up to the whole plot tall, over a fill of the whole picture.
// Drawn one by one, each tall line visits every row once more, each time in
// another cache line, and on rows of exactly 4 KiB (1 024 pixels) every pixel
// of a column falls into the same cache set and keeps evicting itself. Put
// off, the fill and the lines are written in one pass over the rows, each
// pixel once, on rows an odd number of cache lines long. A full repaint of
// 1 024 x 800 pixels with 999 harmonics (bench_spectrum, RelWithDebInfo, CPU
// time on a busy two-core machine): 0.65-0.95 ms batched (BM_PaintSpectrum)
// against 2.9-3.5 ms for the same handler drawing line by line into a plain
// picture (BM_PaintSpectrumPlain), about four times as long; filling the
// picture once takes 0.4-0.5 ms (BM_FillPicture). The simple way is more
// than twice as slow, so the batch stays.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRgb>
#include <QSize>
#include <memory>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- pictures

// An RGB32 picture whose rows start an odd number of cache lines apart; the
// picture frees its buffer when its last copy goes. Contents undefined.
QImage newPicture(const QSize &size);
// Before writing: a copy of the picture that someone still holds keeps the
// old contents, and writing would otherwise detach into a copy with Qt's
// plain stride. Without memory for a new picture the old one stays.
void ownPicture(QImage &image, bool keepContents);

// ------------------------------------------------------------ writing pixels

// Columns [left, right) and rows [top, bottom), inside the picture, not empty.
struct VerticalLine {
    int left, right, top, bottom;
};

// Fills width x height pixels with `fill`, then draws `lines` in `color`,
// in one pass over the rows.
void fillWithVerticalLines(uchar *bits, qsizetype stride, int width, int height, QRgb fill,
                           const std::vector<VerticalLine> &lines, QRgb color);

// Draws `lines` in `color` over what the picture holds, each pixel once.
void drawVerticalLines(uchar *bits, qsizetype stride, const std::vector<VerticalLine> &lines,
                       QRgb color);

// Fills `rows` rows of `width` pixels starting at p.
void fillPixels(uchar *p, qsizetype stride, qint64 rows, qint64 width, QRgb value);

// Called before writing pixels with SSE code; see PaintBatch.cpp.
void clearUpperVectorState();

// ---------------------------------------------------------------- the batch

class PaintBatch {
public:
    explicit PaintBatch(const QSize &size);
    PaintBatch(const PaintBatch &) = delete;
    PaintBatch &operator=(const PaintBatch &) = delete;

    // The picture as it stands: what waits is not written yet.
    QImage &picture() { return m_picture; }
    const QImage &picture() const { return m_picture; }
    // The picture with everything written and no painter on it.
    const QImage &settledPicture();

    // Writes the pending fill, then the pending lines.
    void settle();
    // Ends the shared text painter, before its picture may be replaced.
    void endText();

    // A fill of the whole picture in `color`, put off; what waited before
    // would be covered by it and is dropped.
    void putOffFill(QRgb color);
    // Drops the pending fill, keeping the lines that wait.
    void dropFill();
    // Drops the pending fill and lines.
    void dropPending();
    // Columns [left, right), rows [top, bottom) in `color`, put off; clipped
    // to the picture. Lines of another colour are written first.
    void putOffLine(qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb color);
    // The painter texts share, on the picture's current buffer, in `font`.
    QPainter &textPainter(const QFont &font);

    // A paint starts: whatever waited is dropped and the picture is erased
    // in `erase`, put off.
    void startPaint(QRgb erase);
    // Lets go of the picture and of everything waiting.
    void release();

private:
    QImage m_picture;
    bool m_fillPending = false;
    QRgb m_fillColor = 0;
    std::vector<VerticalLine> m_lines;
    QRgb m_lineColor = 0;
    std::unique_ptr<QPainter> m_textPainter;
    QFont m_textFont;
    // The picture whose pages were last asked for at once before a fill.
    qint64 m_prefaulted = 0;
};

} // namespace platform
