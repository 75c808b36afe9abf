// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing into a canvas picture with QPainter, without antialiasing. The pen
// is a rectangle of penWidth x penHeight hanging right and down from the
// point, and a line paints every pixel that rectangle covers while its corner
// moves from one end to the other.

#include "base/Rgb.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace platform {

// Graphics may be copied and several may draw into one picture. While a
// painter is active on the picture (a canvas keeps one for the whole of its
// paint), they all draw through it; otherwise each call brings its own.
class Graphics {
public:
    // touched is told every rectangle that changed, so a caller drawing
    // outside a paint can update just that part of the screen.
    explicit Graphics(QImage &image, std::function<void(const QRect &)> touched = {});

    int width() const;
    int height() const;

    void setForeColor(base::Rgb c) { m_color = c; }
    base::Rgb foreColor() const { return m_color; }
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
    base::Rgb pixel(int x, int y) const;

private:
    template <typename Draw> void paint(Draw draw);
    // Fills the part of the rectangle inside the picture; coordinates may lie
    // far outside it.
    void fillClipped(qint64 x, qint64 y, qint64 w, qint64 h);
    void drawSlantedLine(qint64 ax, qint64 ay, qint64 bx, qint64 by);

    QImage &m_image;
    std::function<void(const QRect &)> m_touched;
    base::Rgb m_color{0, 0, 0};
    int m_penWidth = 1;
    int m_penHeight = 1;
};

} // namespace platform
