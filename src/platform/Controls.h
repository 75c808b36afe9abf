#pragma once
// The controls a window holds. Each forwards its events to handlers that the
// window binds when it creates it; all texts are shown as plain text.

#include "platform/Graphics.h"
#include "platform/Rgb.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QTableView;
class QPushButton;
class QCheckBox;

namespace platform {

enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };
constexpr unsigned AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;

enum class CursorShape { Arrow, FourWayArrow, PointingHand, Cross };

class Control {
public:
    Control(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors);
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    const QString &name() const { return m_name; }
    QWidget *widget() const { return m_widget; }
    QRect geometry() const;
    bool isEnabled() const;
    void setEnabled(bool on);
    bool isVisible() const; // as set by setVisible
    void setVisible(bool on);
    void setCursor(CursorShape shape);
    CursorShape cursor() const { return m_cursor; }
    void setFontPointSize(int points); // 0: the system's size

    // Called once its window has closed: a control may let go of what only
    // matters on screen.
    virtual void windowClosed() {}
    // Drops every bound handler, before the window that bound them goes.
    virtual void clearHandlers() = 0;

    // Repositions the control for a new size of its parent: an anchored edge
    // keeps its distance to the same edge of the parent.
    void applyAnchors(const QSize &parentSize);

protected:
    void setWidget(QWidget *w); // takes ownership via Qt parenting
    virtual void sizeChanged(const QSize &) {}

private:
    QString m_name;
    QWidget *m_widget = nullptr;
    QRect m_initial;
    QSize m_parentInitial;
    unsigned m_anchors;
    bool m_visible = true;
    CursorShape m_cursor = CursorShape::Arrow;
};

class PushButton : public Control {
public:
    PushButton(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
               const QString &caption);
    QString caption() const;
    // Drawn as the window's default button (set through the window).
    void setDefault(bool on);
    bool isDefault() const;
    void push(); // as a click: runs onAction when enabled
    std::function<void()> onAction;
    void clearHandlers() override { onAction = nullptr; }
};

class CheckBox : public Control {
public:
    CheckBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
             const QString &caption);
    QString caption() const;
    bool value() const;
    // Setting the value in code does not run onAction; a user's click does.
    void setValue(bool on);
    void click(); // as the user's click
    std::function<void()> onAction;
    void clearHandlers() override { onAction = nullptr; }
};

class Label : public Control {
public:
    Label(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
          const QString &text, bool multiline = false);
    QString text() const { return m_text; }
    void setText(const QString &text); // carriage returns show as line breaks
    Rgb textColor() const { return m_color; }
    void setTextColor(Rgb c);

    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    // True claims the press.
    std::function<bool(int x, int y)> onMouseDown;
    void clearHandlers() override {
        onMouseEnter = nullptr;
        onMouseExit = nullptr;
        onMouseDown = nullptr;
    }

private:
    QString m_text;
    Rgb m_color{0, 0, 0};
};

// A multi-column list over a model of text rows: no item object per cell.
class ListBox : public Control {
public:
    ListBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
            const QStringList &headings);

    int columnCount() const;
    // "52,48,*": pixels per column, "*" takes what is left.
    void setColumnWidths(const QString &text);
    int columnWidth(int column) const; // as set by the width text; -1 for "*"

    void addRow(const QString &cell0);
    void addRows(std::vector<QStringList> rows); // many rows at once
    int rowCount() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);

    bool isSelected(int row) const;
    void setSelected(int row, bool on);
    int selectedCount() const;
    std::vector<int> selectedRows() const; // in list order
    void clearSelection();
    int currentRow() const; // -1 when none
    void setCurrentRow(int row);

    // As the user starting to drag rows: asks onDragRow for the text and,
    // when it agrees, drags that text.
    void startDrag();
    // As the user's double-click on row: the handler sees that row as the
    // current one.
    void doubleClick(int row);

    std::function<void()> onChange;
    std::function<void()> onDoubleClick;
    // Set the text to drag; return true to let the drag go ahead.
    std::function<bool(QString &text, int row)> onDragRow;
    void clearHandlers() override {
        onChange = nullptr;
        onDoubleClick = nullptr;
        onDragRow = nullptr;
    }

    QTableView *view() const;

private:
    class Model;
    Model *m_model = nullptr;
    void runDoubleClick(int row);

    std::vector<int> m_widths;
    int m_doubleClicked = -1;
};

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
