#pragma once
// The canvas: a drawing surface that owns its picture.

#include "platform/Control.h"
#include "platform/Graphics.h"
#include "platform/Rgb.h"

#include <QImage>
#include <QSize>
#include <functional>

namespace platform {

// A drawing surface that owns its picture. Painting runs onPaint into the
// picture when it needs redrawing; drawing outside a paint goes into the same
// picture and updates only what it touched.
class Canvas : public Control {
public:
    Canvas(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors);

    int width() const;
    int height() const;

    // Marks the picture for a full repaint (erasing first) and schedules it.
    void refresh();
    // The colour of what a resize uncovers until the next paint; white
    // unless set.
    void setBackground(Rgb c);
    // Runs the paint handler into the picture now when a repaint is pending.
    void paintNow();
    bool needsPaint() const { return m_dirty; }

    // For drawing outside a paint: touched rectangles are updated on screen.
    Graphics graphics();
    Rgb pixel(int x, int y) const;
    const QImage &image() const;

    std::function<void(Graphics &g)> onPaint;
    std::function<bool(int x, int y)> onMouseDown; // true claims the press
    std::function<void(int x, int y)> onMouseDrag;
    std::function<void(int x, int y)> onMouseUp;
    void clearHandlers() override {
        onPaint = nullptr;
        onMouseDown = nullptr;
        onMouseDrag = nullptr;
        onMouseUp = nullptr;
    }

    // Called by the widget.
    void handleResize(const QSize &size);

protected:
    void sizeChanged(const QSize &size) override { handleResize(size); }
    // A closed window may be kept as a list entry for a long time; its picture
    // is never shown again.
    void windowClosed() override;

private:
    // Readers during a paint see the picture as drawn so far: erased, and
    // with every line written. No text painter stays on the picture, since
    // a reader may keep a copy of it and the canvas may replace it.
    void settle() const;

    mutable QImage m_image;
    mutable Graphics::Deferred m_deferred;
    bool m_dirty = true;
    Rgb m_background{255, 255, 255};
};

} // namespace platform
