// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas: a drawing surface that owns its picture.

#include "base/Rgb.h"
#include "platform/controls/Control.h"
#include "platform/controls/Graphics.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

struct CanvasHandlers {
    std::function<void(Graphics &g)> paint;
    std::function<bool(int x, int y)> mouseDown; // true claims the press
    std::function<void(int x, int y)> mouseDrag;
    std::function<void(int x, int y)> mouseUp;
    // A key pressed while the canvas has the keyboard focus (a Qt::Key);
    // true when the handler used it.
    std::function<bool(int key)> keyDown;
};

// What the picture shows, as a table that assistive technology can read:
// a screen reader cannot see a picture. Cell texts name their column and
// unit, since a reader that reads a cell alone would not say them.
class CanvasTable {
public:
    virtual ~CanvasTable() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnHeading(int column) const = 0;
    virtual QString rowHeading(int row) const = 0;
    virtual QString cell(int row, int column) const = 0;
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
    // The colour of what a resize uncovers until the next paint, and what
    // the focus frame may cover; white unless set.
    void setBackground(base::Rgb c);
    base::Rgb background() const { return m_background; }
    // Runs the paint handler into the picture now when a repaint is pending.
    void paintNow();
    bool needsPaint() const { return m_dirty; }

    // For drawing outside a paint: touched rectangles are updated on screen.
    Graphics graphics();
    base::Rgb pixel(int x, int y) const;
    const QImage &image() const;

    // Whether Tab and a click give the canvas the keyboard focus, so that
    // keys reach on.keyDown; it shows a frame while it has it. Off unless set.
    void setFocusable(bool on);
    bool isFocusable() const { return m_focusable; }
    bool hasFocus() const;

    // The table a screen reader reads of the picture; none unless set.
    void setAccessibleTable(std::shared_ptr<const CanvasTable> table);
    const CanvasTable *accessibleTable() const { return m_table.get(); }
    // Makes row the one the keyboard is on and, while the canvas has the
    // focus, tells the screen reader so, which then says announcement: the
    // description of that row's first cell. -1: no row.
    void setCurrentRow(int row, const QString &announcement);
    int currentRow() const { return m_currentRow; }
    const QString &announcement() const { return m_announcement; }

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
    bool m_focusable = false;
    std::shared_ptr<const CanvasTable> m_table;
    int m_currentRow = -1;
    QString m_announcement;
    base::Rgb m_background{255, 255, 255};
};

} // namespace platform
