#include "platform/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The picture pixel under the pointer. On a high-DPI screen the pointer
// lands between logical pixels: at 200 % a press on the right half of a
// one-pixel line reads x + 0.5, which still belongs to that line's pixel.
QPoint pixelAt(const QPointF &position) {
    return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

class CanvasWidget : public QWidget {
public:
    CanvasWidget(Canvas *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        m_owner->paintNow();
        QPainter p(this);
        // One picture pixel per logical pixel; on high-DPI screens Qt scales
        // without smoothing, so lines stay crisp.
        p.drawImage(e->rect(), m_owner->image(), e->rect());
    }
    void resizeEvent(QResizeEvent *e) override { m_owner->handleResize(e->size()); }
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton || m_tracking)
            return;
        const QPoint p = pixelAt(e->position());
        m_tracking = m_owner->onMouseDown && m_owner->onMouseDown(p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!m_tracking)
            return;
        const QPoint p = pixelAt(e->position());
        if (m_owner->onMouseDrag)
            m_owner->onMouseDrag(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (!m_tracking || e->button() != Qt::LeftButton)
            return;
        m_tracking = false;
        const QPoint p = pixelAt(e->position());
        if (m_owner->onMouseUp)
            m_owner->onMouseUp(p.x(), p.y());
    }

private:
    Canvas *m_owner;
    bool m_tracking = false;
};

const QColor kErase(255, 255, 255);

// Rows of the picture start an odd number of cache lines apart. With the
// plain stride a 1024-pixel row is exactly 4 KiB, so every pixel of a
// vertical line falls into the same cache set and a tall line keeps evicting
// itself; an odd stride spreads a column over all sets.
constexpr qsizetype kCacheLine = 64;

qsizetype pictureStride(int width) {
    qsizetype bytes = (qsizetype(width) * 4 + kCacheLine - 1) / kCacheLine * kCacheLine;
    if (bytes / kCacheLine % 2 == 0)
        bytes += kCacheLine;
    return bytes;
}

void releasePicture(void *data) {
    std::free(data);
}

// An RGB32 picture of the size with the stride above; the image frees its
// buffer when its last copy goes. Contents undefined.
QImage newPicture(const QSize &size) {
    const qsizetype stride = pictureStride(size.width());
    void *data = std::aligned_alloc(std::size_t(kCacheLine), std::size_t(stride * size.height()));
    if (!data)
        return QImage(size, QImage::Format_RGB32); // null unless Qt finds the memory
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), stride,
                  QImage::Format_RGB32, releasePicture, data);
}

// Before writing: a copy of the picture that someone still holds keeps the
// old contents, and writing would otherwise detach into a copy with Qt's
// plain stride. Without memory for a new picture the old one stays.
void ownPicture(QImage &image, bool keepContents) {
    if (image.isNull())
        return; // a closed window's canvas has no picture to own
    if (image.isDetached() && image.bytesPerLine() == pictureStride(image.width()))
        return;
    QImage own = newPicture(image.size());
    if (own.isNull())
        return;
    if (keepContents) {
        const std::size_t rowBytes = std::size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(own.scanLine(y), image.constScanLine(y), rowBytes);
    }
    image = std::move(own);
}

} // namespace

Canvas::Canvas(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors)
    : Control(parent, name, geometry, anchors) {
    m_image = newPicture(geometry.size().expandedTo(QSize(1, 1)));
    // Erased when first looked at; a first paint erases it anyway, so a new
    // window writes its picture once, not twice.
    m_deferred.fillPending = true;
    m_deferred.fillColor = kErase.rgb();
    setWidget(new CanvasWidget(this, parent));
}

int Canvas::width() const {
    return m_image.width();
}
int Canvas::height() const {
    return m_image.height();
}

void Canvas::refresh() {
    m_dirty = true;
    widget()->update();
}

void Canvas::setBackground(Rgb c) {
    m_background = c;
}

void Canvas::paintNow() {
    if (!m_dirty || m_image.isNull())
        return;
    m_dirty = false;
    // The paint erases the whole picture: an erase still waiting is moot.
    m_deferred.fillPending = false;
    settle(); // a text painter of an earlier graphics may still be on the picture
    ownPicture(m_image, false);
    if (!onPaint) {
        m_image.fill(kErase);
        return;
    }
    m_deferred = {};
    m_deferred.fillPending = true;
    m_deferred.fillColor = kErase.rgb();
    Graphics g(m_image, &m_deferred, true);
    onPaint(g);
    settle();
}

void Canvas::settle() const {
    Graphics g(m_image, &m_deferred, false);
    g.settle();
    g.endText();
}

void Canvas::windowClosed() {
    m_dirty = false;
    m_deferred = {};
    m_image = QImage();
}

const QImage &Canvas::image() const {
    settle();
    return m_image;
}

Graphics Canvas::graphics() {
    settle();
    ownPicture(m_image, true);
    QWidget *w = widget();
    return Graphics(m_image, &m_deferred, false, [w](const QRect &r) { w->update(r); });
}

Rgb Canvas::pixel(int x, int y) const {
    settle();
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return Rgb{0, 0, 0};
    const QRgb c = m_image.pixel(x, y);
    return Rgb{qRed(c), qGreen(c), qBlue(c)};
}

void Canvas::handleResize(const QSize &size) {
    const QSize s = size.expandedTo(QSize(1, 1));
    if (s == m_image.size() || m_image.isNull())
        return;
    settle();
    // Until the window handles the resize, show the old picture where it fits.
    QImage next = newPicture(s);
    next.fill(QColor(m_background.r, m_background.g, m_background.b));
    {
        QPainter p(&next);
        p.drawImage(0, 0, m_image);
    }
    m_image = std::move(next);
}

} // namespace platform
