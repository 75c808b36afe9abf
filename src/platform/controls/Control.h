// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of every control a window holds: a named widget placed by its
// anchors. Each control forwards its events to handlers that the window binds
// when it creates it; all texts are shown as plain text.

#include <QRect>
#include <QString>
#include <functional>

class QWidget;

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
    // What a screen reader calls the control, and what it says of it besides.
    void setAccessibleName(const QString &name);
    void setAccessibleDescription(const QString &description);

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

// A control whose event handlers are the members of Handlers: the window
// binds them through `on`, and clearHandlers drops them all in one, so an
// event added to Handlers is cleared with the others.
template <typename Handlers> class HandledControl : public Control {
public:
    using Control::Control;
    Handlers on;
    void clearHandlers() final { on = Handlers{}; }
};

} // namespace platform
