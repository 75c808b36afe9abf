#include "platform/Canvas.h"

#include "platform/PaintBatch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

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

} // namespace

Canvas::Canvas(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors)
    : HandledControl(parent, name, geometry, anchors),
      m_paint(std::make_unique<PaintBatch>(geometry.size().expandedTo(QSize(1, 1)))) {
    // Erased when first looked at; a first paint erases it anyway, so a new
    // window writes its picture once, not twice.
    m_paint->putOffFill(kErase.rgb());
    setWidget(new CanvasWidget(this, parent));
}

Canvas::~Canvas() = default;

int Canvas::width() const {
    return m_paint->picture().width();
}
int Canvas::height() const {
    return m_paint->picture().height();
}

void Canvas::refresh() {
    m_dirty = true;
    widget()->update();
}

void Canvas::setBackground(base::Rgb c) {
    m_background = c;
}

void Canvas::paintNow() {
    if (!m_dirty || m_paint->picture().isNull())
        return;
    m_dirty = false;
    // The paint erases the whole picture: an erase still waiting is moot.
    m_paint->dropFill();
    // A text painter of an earlier graphics may still be on the picture.
    m_paint->settledPicture();
    ownPicture(m_paint->picture(), false);
    if (!on.paint) {
        m_paint->picture().fill(kErase);
        return;
    }
    m_paint->startPaint(kErase.rgb());
    Graphics g(*m_paint, true);
    on.paint(g);
    m_paint->settledPicture();
}

void Canvas::windowClosed() {
    m_dirty = false;
    m_paint->release();
}

const QImage &Canvas::image() const {
    return m_paint->settledPicture();
}

Graphics Canvas::graphics() {
    m_paint->settledPicture();
    ownPicture(m_paint->picture(), true);
    QWidget *w = widget();
    return Graphics(*m_paint, false, [w](const QRect &r) { w->update(r); });
}

base::Rgb Canvas::pixel(int x, int y) const {
    const QImage &picture = m_paint->settledPicture();
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return base::Rgb{0, 0, 0};
    const QRgb c = picture.pixel(x, y);
    return base::Rgb{qRed(c), qGreen(c), qBlue(c)};
}

void Canvas::handleResize(const QSize &size) {
    const QSize s = size.expandedTo(QSize(1, 1));
    QImage &picture = m_paint->picture();
    if (s == picture.size() || picture.isNull())
        return;
    m_paint->settledPicture();
    // Until the window handles the resize, show the old picture where it fits.
    QImage next = newPicture(s);
    next.fill(QColor(m_background.r, m_background.g, m_background.b));
    {
        QPainter p(&next);
        p.drawImage(0, 0, picture);
    }
    picture = std::move(next);
}

} // namespace platform
