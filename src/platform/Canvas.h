// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas: a drawing surface that owns its picture.

#include "base/Rgb.h"
#include "platform/Control.h"
#include "platform/Graphics.h"

#include <QImage>
#include <QSize>
#include <functional>

namespace platform {

struct CanvasHandlers {
    std::function<void(Graphics &g)> paint;
    std::function<bool(int x, int y)> mouseDown; // true claims the press
    std::function<void(int x, int y)> mouseDrag;
    std::function<void(int x, int y)> mouseUp;
};

// A drawing surface that owns its picture. Painting runs on.paint into the
// picture when it needs redrawing; drawing outside a paint goes into the same
// picture and updates only what it touched.
class Canvas : public HandledControl<CanvasHandlers> {
public:
    Canvas(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors);
    ~Canvas() override;

    int width() const;
    int height() const;

    // Marks the picture for a full repaint (erasing first) and schedules it.
    void refresh();
    // The colour of what a resize uncovers until the next paint; white
    // unless set.
    void setBackground(base::Rgb c);
    // Runs the paint handler into the picture now when a repaint is pending.
    void paintNow();
    bool needsPaint() const { return m_dirty; }

    // For drawing outside a paint: touched rectangles are updated on screen.
    Graphics graphics();
    base::Rgb pixel(int x, int y) const;
    const QImage &image() const;

    // Called by the widget.
    void handleResize(const QSize &size);

protected:
    void sizeChanged(const QSize &size) override { handleResize(size); }
    // A closed window may be kept as a list entry for a long time; its picture
    // is never shown again.
    void windowClosed() override;

private:
    // Before drawing into the picture: a copy someone holds keeps what it
    // shows, and the picture keeps its padded rows.
    void ownPicture(bool keepContents);

    QImage m_picture;
    bool m_dirty = true;
    base::Rgb m_background{255, 255, 255};
};

} // namespace platform
