#pragma once
// Drawing into a canvas picture. Lines and rectangles are written pixel by
// pixel without antialiasing; the pen is a rectangle of penWidth x penHeight
// hanging right and down from the point, and a line paints every pixel that
// rectangle covers while its corner moves from one end to the other.

#include "platform/Rgb.h"
#include "platform/VerticalLines.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Graphics {
public:
    // touched is told every rectangle that changed, so a caller drawing
    // outside a paint can update just that part of the screen.
    explicit Graphics(QImage &image, std::function<void(const QRect &)> touched = {});
    Graphics(const Graphics &) = default;
    Graphics &operator=(const Graphics &) = delete;
    ~Graphics();

    int width() const;
    int height() const;

    void setForeColor(Rgb c) { m_color = c; }
    Rgb foreColor() const { return m_color; }
    void setPenWidth(int w) { m_penWidth = w < 1 ? 1 : w; }
    int penWidth() const { return m_penWidth; }
    void setPenHeight(int h) { m_penHeight = h < 1 ? 1 : h; }
    int penHeight() const { return m_penHeight; }

    void drawLine(int x1, int y1, int x2, int y2);
    void fillRect(int x, int y, int w, int h);
    // Left end at x, baseline at y, in textFont(). Returns the part of the
    // picture that the text may have changed.
    QRect drawString(const QString &text, int x, int y);

    // The desktop's font family at a fixed pixel size, whatever size the
    // desktop gives its texts: the canvas texts are laid out in pixels (axis
    // labels between ticks, readout lines in their area) and must keep to
    // that layout at any desktop font size.
    static constexpr int kTextPixelSize = 11;
    static QFont textFont();
    // Every pixel that drawString(text, x, y) may change.
    static QRect textBounds(const QString &text, int x, int y);

    // Colour of one pixel of the picture; outside the picture: black.
    Rgb pixel(int x, int y) const;

private:
    friend class Canvas;
    // Work a canvas puts off while its paint handler runs. The state belongs
    // to the canvas, so copies of this object and the canvas's own readers
    // see the same picture: each of them settles it before looking.
    struct Deferred {
        // A paint starts by erasing the picture, and most paint handlers
        // start by filling it all over again: a fill of the whole picture
        // waits until the picture is next looked at or drawn on otherwise,
        // and is dropped when another such fill comes first.
        bool fillPending = false;
        QRgb fillColor = 0;
        // Vertical lines of one colour drawn after that fill, not yet
        // written; they are written together (see VerticalLines.h).
        std::vector<VerticalLine> lines;
        QRgb lineColor = 0;
        // Texts drawn one after another share one painter: starting a
        // painter and finding its font cost as much as a short text. It
        // ends when any graphics on the picture goes away and whenever the
        // canvas hands out or replaces the picture (see Canvas::settle), so
        // it always paints into the picture's current buffer.
        std::unique_ptr<QPainter> textPainter;
        QFont textFont;
    };
    // batchLines: vertical lines wait in `deferred` (a paint's graphics);
    // otherwise everything is written at once, after settling `deferred`.
    Graphics(QImage &image, Deferred *deferred, bool batchLines,
             std::function<void(const QRect &)> touched = {});
    // Brings the picture up to date: the pending fill, then pending lines.
    void settle() const;
    // Ends the shared text painter, before its picture may be replaced.
    void endText() const;
    bool batchVertical(qint64 left, qint64 top, qint64 right, qint64 bottom);

    void fillClipped(qint64 x, qint64 y, qint64 w, qint64 h);

    QImage &m_image;
    Deferred *m_deferred = nullptr;
    bool m_batchLines = false;
    std::function<void(const QRect &)> m_touched;
    Rgb m_color{0, 0, 0};
    int m_penWidth = 1;
    int m_penHeight = 1;
};

} // namespace platform
