// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Graphics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Products of two coordinate differences (each below 2^32) need more than 64 bits.
__extension__ typedef __int128 Int128;

// Offset along the minor axis after `i` steps along the major axis, for a line
// that moves `minor` along the minor axis over `major` steps: i * minor / major
// rounded half up. 0 <= minor <= major, major > 0, 0 <= i <= major.
qint64 minorOffset(qint64 i, qint64 minor, qint64 major) {
    return qint64((Int128(2) * i * minor + major) / (Int128(2) * major));
}

QColor toColor(base::Rgb c) {
    return QColor(std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255));
}

// The ink may reach a pixel past the advance and the font's height
// (antialiased edges, overhanging glyphs): one pixel more all round.
QRect measuredBounds(const QFontMetrics &metrics, const QString &text) {
    const QRect advance(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.height());
    return metrics.boundingRect(text).united(advance).adjusted(-1, -1, 1, 1);
}

} // namespace

Graphics::Graphics(QImage &image, std::function<void(const QRect &)> touched)
    : m_image(image), m_touched(std::move(touched)) {
    // In a picture of fewer bits per colour a pixel read would not return
    // the colour drawn.
    if (!m_image.isNull() && m_image.format() != QImage::Format_RGB32 &&
        m_image.format() != QImage::Format_ARGB32)
        m_image.convertTo(QImage::Format_RGB32);
}

int Graphics::width() const {
    return m_image.width();
}

int Graphics::height() const {
    return m_image.height();
}

// Starting a painter costs about as much as drawing a short line, which is
// why a canvas keeps one over its whole paint.
template <typename Draw> void Graphics::paint(Draw draw) {
    if (m_image.paintingActive()) {
        draw(*m_image.paintEngine()->painter());
        return;
    }
    QPainter painter(&m_image);
    draw(painter);
}

void Graphics::fillClipped(qint64 x, qint64 y, qint64 w, qint64 h) {
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    const qint64 right = std::min<qint64>(x + w, m_image.width());
    const qint64 bottom = std::min<qint64>(y + h, m_image.height());
    if (left >= right || top >= bottom)
        return;
    const QRect r(int(left), int(top), int(right - left), int(bottom - top));
    paint([&](QPainter &p) { p.fillRect(r, toColor(m_color)); });
    if (m_touched)
        m_touched(r);
}

void Graphics::fillRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0)
        return;
    fillClipped(x, y, w, h);
}

void Graphics::drawLine(int x1, int y1, int x2, int y2) {
    if (x1 != x2 && y1 != y2) {
        drawSlantedLine(x1, y1, x2, y2);
        return;
    }
    // Vertical and horizontal lines are the pen's rectangle stretched from
    // one end to the other.
    const qint64 left = std::min(x1, x2);
    const qint64 top = std::min(y1, y2);
    fillClipped(left, top, std::max(x1, x2) - left + m_penWidth,
                std::max(y1, y2) - top + m_penHeight);
}

// The pen's corner steps along the major axis one pixel at a time, moving
// along the minor axis by the rounded offset; the corners at one minor
// coordinate form a run, and the pen rectangles of a run are one rectangle.
// Qt's line rasteriser rounds halfway steps of rising lines the other way,
// so the steps are taken here. Only the steps whose pen can reach the picture
// are visited, however far outside it the ends lie.
void Graphics::drawSlantedLine(qint64 ax, qint64 ay, qint64 bx, qint64 by) {
    const qint64 w = m_penWidth;
    const qint64 h = m_penHeight;
    const bool xMajor = std::llabs(bx - ax) >= std::llabs(by - ay);
    // Walk along the major axis in increasing order, so a line and its reverse
    // give the same pixels.
    if ((xMajor && ax > bx) || (!xMajor && ay > by)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const qint64 n = xMajor ? bx - ax : by - ay;
    const qint64 minor = xMajor ? std::llabs(by - ay) : std::llabs(bx - ax);
    const qint64 minorStart = xMajor ? ay : ax;
    const qint64 minorSign = (xMajor ? by > ay : bx > ax) ? 1 : -1;
    const qint64 majorStart = xMajor ? ax : ay;
    const qint64 majorPen = xMajor ? w : h;
    const qint64 majorSize = xMajor ? m_image.width() : m_image.height();
    const qint64 first = std::max<qint64>(0, 1 - majorPen - majorStart);
    const qint64 last = std::min<qint64>(n, majorSize - 1 - majorStart);

    const auto minorAt = [&](qint64 i) {
        return minorStart + minorSign * minorOffset(i, minor, n);
    };
    // Steps runStart .. runEnd, all at minor coordinate m.
    const auto fillRun = [&](qint64 runStart, qint64 runEnd, qint64 m) {
        const qint64 major = majorStart + runStart;
        const qint64 length = runEnd - runStart + majorPen;
        if (xMajor)
            fillClipped(major, m, length, h);
        else
            fillClipped(m, major, w, length);
    };
    if (first > last)
        return;
    qint64 runStart = first;
    qint64 runMinor = minorAt(first);
    for (qint64 i = first + 1; i <= last; ++i) {
        const qint64 m = minorAt(i);
        if (m != runMinor) {
            fillRun(runStart, i - 1, runMinor);
            runStart = i;
            runMinor = m;
        }
    }
    fillRun(runStart, last, runMinor);
}

QFont Graphics::textFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(kTextPixelSize);
    return font;
}

QRect Graphics::textBounds(const QString &text, int x, int y) {
    if (text.isEmpty())
        return {};
    return measuredBounds(QFontMetrics(textFont()), text).translated(x, y);
}

QRect Graphics::drawString(const QString &text, int x, int y) {
    if (m_image.isNull() || text.isEmpty())
        return {};
    QRect bounds;
    paint([&](QPainter &p) {
        const QFont font = textFont();
        if (p.font() != font)
            p.setFont(font);
        p.setPen(toColor(m_color));
        p.drawText(QPoint(x, y), text);
        bounds = measuredBounds(p.fontMetrics(), text).translated(x, y);
    });
    const QRect clipped = bounds.intersected(m_image.rect());
    if (m_touched && !clipped.isEmpty())
        m_touched(clipped);
    return clipped;
}

base::Rgb Graphics::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return base::Rgb{0, 0, 0};
    const QRgb p = m_image.pixel(x, y);
    return base::Rgb{qRed(p), qGreen(p), qBlue(p)};
}

} // namespace platform
