// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Canvas.h"

#include "platform/accessibility/Accessible.h"
#include "platform/controls/CanvasAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// The picture pixel under the pointer. On a high-DPI screen the pointer
// lands between logical pixels: at 200 % a press on the right half of a
// one-pixel line reads x + 0.5, which still belongs to that line's pixel.
QPoint pixelAt(const QPointF &position) {
    return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

// Where in the widget the pointer is, to the screen pixel. Qt hands a
// widget its position rounded to whole logical pixels (x + 0.5 arrives as
// x + 1, the next pixel), but keeps the exact position within the window.
QPointF exactPosition(const QWidget *widget, const QMouseEvent *e) {
    const QPointF offset = widget->mapTo(widget->window(), QPointF(0, 0));
    const QPointF exact = e->scenePosition() - offset;
    // An event made up without a window position (as tests may) carries
    // only the widget one.
    const QPointF diff = exact - e->position();
    if (std::abs(diff.x()) > 0.5 || std::abs(diff.y()) > 0.5)
        return e->position();
    return exact;
}

// The frame that shows the keyboard focus: on the screen only, never in the
// picture, whose pixels the program reads back; two pixels wide along the
// edges, over the background only, so it covers nothing drawn.
constexpr int kFocusFrame = 2;

class CanvasWidget : public QWidget, public AccessibleWidget {
public:
    CanvasWidget(Canvas *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

    QAccessibleInterface *makeAccessible() override { return new CanvasAccessible(this, m_owner); }

protected:
    void paintEvent(QPaintEvent *e) override {
        m_owner->paintNow();
        QPainter p(this);
        // One picture pixel per logical pixel; on high-DPI screens Qt scales
        // without smoothing, so lines stay crisp.
        p.drawImage(e->rect(), m_owner->image(), e->rect());
        if (hasFocus())
            paintFocusFrame(p);
    }

    // Only over the background: a line that reaches the edge (a level at
    // 0 dB reaches the top) stays whole on the screen.
    void paintFocusFrame(QPainter &p) {
        const QImage &picture = m_owner->image();
        const base::Rgb bg = m_owner->background();
        const QRgb background = qRgb(bg.r, bg.g, bg.b);
        const QColor frame = palette().color(QPalette::Active, QPalette::Highlight);
        const int w = std::min(width(), picture.width());
        const int h = std::min(height(), picture.height());
        auto isBackground = [&](int x, int y) {
            return (picture.pixel(x, y) & 0xffffff) == (background & 0xffffff);
        };
        // Runs of background along each row of the frame.
        auto fillRow = [&](int y, int from, int to) {
            for (int x = from; x < to;) {
                if (!isBackground(x, y)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < to && isBackground(end, y))
                    ++end;
                p.fillRect(QRect(x, y, end - x, 1), frame);
                x = end;
            }
        };
        for (int k = 0; k < kFocusFrame && k < h; ++k) {
            fillRow(k, 0, w);
            if (h - 1 - k >= kFocusFrame)
                fillRow(h - 1 - k, 0, w);
        }
        for (int y = kFocusFrame; y < h - kFocusFrame; ++y) {
            fillRow(y, 0, std::min(kFocusFrame, w));
            fillRow(y, std::max(w - kFocusFrame, kFocusFrame), w);
        }
    }
    void focusInEvent(QFocusEvent *e) override {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (m_owner->on.keyDown && m_owner->on.keyDown(e->key())) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void resizeEvent(QResizeEvent *e) override { m_owner->handleResize(e->size()); }
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton || m_tracking)
            return;
        const QPoint p = pixelAt(exactPosition(this, e));
        m_tracking = m_owner->on.mouseDown && m_owner->on.mouseDown(p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!m_tracking)
            return;
        const QPoint p = pixelAt(exactPosition(this, e));
        if (m_owner->on.mouseDrag)
            m_owner->on.mouseDrag(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (!m_tracking || e->button() != Qt::LeftButton)
            return;
        m_tracking = false;
        const QPoint p = pixelAt(exactPosition(this, e));
        if (m_owner->on.mouseUp)
            m_owner->on.mouseUp(p.x(), p.y());
    }

private:
    Canvas *m_owner;
    bool m_tracking = false;
};

const QColor kErase(255, 255, 255);

// Rows of a picture start an odd number of cache lines apart. With Qt's
// plain stride a row of 1024 pixels is exactly 4 KiB, every pixel of a
// column falls into the same cache set, and a tall line keeps evicting its
// own pixels: a full repaint of 999 harmonics at 1024 x 800 then takes
// 5.3 ms instead of 2.3 ms (bench_spectrum, BM_PaintSpectrumPlain against
// BM_PaintSpectrum).
constexpr qsizetype kCacheLine = 64;

qsizetype paddedStride(int width) {
    qsizetype bytes = (qsizetype(width) * 4 + kCacheLine - 1) / kCacheLine * kCacheLine;
    if (bytes / kCacheLine % 2 == 0)
        bytes += kCacheLine;
    return bytes;
}

// Contents undefined.
QImage newPicture(const QSize &size) {
    const qsizetype stride = paddedStride(size.width());
    void *data = std::malloc(std::size_t(stride) * std::size_t(size.height()));
    if (!data)
        return QImage(size, QImage::Format_RGB32); // null unless Qt finds the memory
    return QImage(
        static_cast<uchar *>(data), size.width(), size.height(), stride, QImage::Format_RGB32,
        [](void *p) { std::free(p); }, data);
}

} // namespace

Canvas::Canvas(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors)
    : HandledControl(parent, name, geometry, anchors),
      m_picture(newPicture(geometry.size().expandedTo(QSize(1, 1)))) {
    m_picture.fill(kErase);
    setWidget(new CanvasWidget(this, parent));
}

Canvas::~Canvas() = default;

int Canvas::width() const {
    return m_picture.width();
}
int Canvas::height() const {
    return m_picture.height();
}

void Canvas::refresh() {
    m_dirty = true;
    widget()->update();
}

void Canvas::setBackground(base::Rgb c) {
    m_background = c;
}

void Canvas::ownPicture(bool keepContents) {
    if (m_picture.isNull() ||
        (m_picture.isDetached() && m_picture.bytesPerLine() == paddedStride(m_picture.width())))
        return;
    QImage own = newPicture(m_picture.size());
    if (keepContents) {
        QPainter p(&own);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_picture);
    }
    m_picture = std::move(own);
}

void Canvas::paintNow() {
    if (!m_dirty || m_picture.isNull())
        return;
    m_dirty = false;
    ownPicture(false);
    // One painter for the whole paint: every graphics on the picture,
    // the handler's and any other, draws through it meanwhile.
    QPainter painter(&m_picture);
    painter.fillRect(m_picture.rect(), kErase);
    if (!on.paint)
        return;
    Graphics g(m_picture);
    on.paint(g);
}

void Canvas::setFocusable(bool on) {
    m_focusable = on;
    widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

bool Canvas::hasFocus() const {
    return widget()->hasFocus();
}

void Canvas::setAccessibleTable(std::shared_ptr<const CanvasTable> table) {
    m_table = std::move(table);
    m_currentRow = -1;
    m_announcement.clear();
    QAccessibleTableModelChangeEvent event(widget(), QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

void Canvas::setCurrentRow(int row, const QString &announcement) {
    const int rows = m_table ? m_table->rowCount() : 0;
    m_currentRow = row >= 0 && row < rows ? row : -1;
    m_announcement = m_currentRow >= 0 ? announcement : QString();
    if (m_currentRow < 0 || !widget()->hasFocus())
        return;
    announceFocusedChild(widget(), CanvasAccessible::childIndex(*m_table, m_currentRow, 0));
}

void Canvas::windowClosed() {
    m_dirty = false;
    m_picture = QImage();
}

const QImage &Canvas::image() const {
    return m_picture;
}

Graphics Canvas::graphics() {
    // During a paint the picture is already the canvas's own, and the
    // paint's painter is on it.
    if (!m_picture.paintingActive())
        ownPicture(true);
    QWidget *w = widget();
    return Graphics(m_picture, [w](const QRect &r) { w->update(r); });
}

base::Rgb Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_picture.width() || y >= m_picture.height())
        return base::Rgb{0, 0, 0};
    const QRgb c = m_picture.pixel(x, y);
    return base::Rgb{qRed(c), qGreen(c), qBlue(c)};
}

void Canvas::handleResize(const QSize &size) {
    const QSize s = size.expandedTo(QSize(1, 1));
    if (s == m_picture.size() || m_picture.isNull())
        return;
    // Until the window handles the resize, show the old picture where it fits.
    QImage next = newPicture(s);
    next.fill(QColor(m_background.r, m_background.g, m_background.b));
    {
        QPainter p(&next);
        p.drawImage(0, 0, m_picture);
    }
    m_picture = std::move(next);
}

} // namespace platform
