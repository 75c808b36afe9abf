#pragma once
// Drawing into a canvas picture. Lines and rectangles are written pixel by
// pixel without antialiasing; the pen is a rectangle of penWidth x penHeight
// hanging right and down from the point, and a line paints every pixel that
// rectangle covers while its corner moves from one end to the other.

#include "platform/Rgb.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

namespace platform {

class Graphics {
public:
    // touched is told every rectangle that changed, so a caller drawing
    // outside a paint can update just that part of the screen.
    explicit Graphics(QImage &image, std::function<void(const QRect &)> touched = {});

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
    // Left end at x, baseline at y, in the application's default font.
    void drawString(const QString &text, int x, int y);

    // Colour of one pixel of the picture; outside the picture: black.
    Rgb pixel(int x, int y) const;

private:
    friend class Canvas;
    // A canvas's paint starts by erasing its picture, and most paint handlers
    // start by filling it all over again. The erase is therefore put off
    // until the picture is first touched, and dropped when that touch is a
    // fill of the whole picture. The state belongs to the canvas, so copies
    // of this object and the canvas's own readers see the same picture.
    struct PendingErase {
        bool pending = false;
        QRgb color = 0;
    };
    Graphics(QImage &image, PendingErase *erase);
    void eraseIfPending() const;

    void fillClipped(qint64 x, qint64 y, qint64 w, qint64 h);

    QImage &m_image;
    PendingErase *m_erase = nullptr;
    std::function<void(const QRect &)> m_touched;
    Rgb m_color{0, 0, 0};
    int m_penWidth = 1;
    int m_penHeight = 1;
};

} // namespace platform
