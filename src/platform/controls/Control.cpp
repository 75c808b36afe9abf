// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Control.h"

#include <QHeaderView>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace platform {

Control::Control(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors)
    : m_name(name), m_initial(geometry), m_parentInitial(parent ? parent->size() : QSize()),
      m_anchors(anchors) {}

Control::~Control() = default; // the widget belongs to its parent widget

void Control::setWidget(QWidget *w) {
    m_widget = w;
    m_widget->setObjectName(m_name);
    m_widget->setGeometry(m_initial);
}

QRect Control::geometry() const {
    return m_widget->geometry();
}
bool Control::isEnabled() const {
    return m_widget->isEnabled();
}
void Control::setEnabled(bool on) {
    m_widget->setEnabled(on);
}
bool Control::isVisible() const {
    return m_visible;
}

void Control::setVisible(bool on) {
    m_visible = on;
    m_widget->setVisible(on);
}

void Control::setCursor(CursorShape shape) {
    m_cursor = shape;
    Qt::CursorShape q = Qt::ArrowCursor;
    switch (shape) {
    case CursorShape::Arrow:
        q = Qt::ArrowCursor;
        break;
    case CursorShape::FourWayArrow:
        q = Qt::SizeAllCursor;
        break;
    case CursorShape::PointingHand:
        q = Qt::PointingHandCursor;
        break;
    case CursorShape::Cross:
        q = Qt::CrossCursor;
        break;
    }
    m_widget->setCursor(q);
}

void Control::setFontPointSize(int points) {
    QFont f = m_widget->font();
    // Sizes are those of the window designs, made at 72 dpi where a point is
    // a pixel. Taken as pixels they keep to the documented control geometry
    // at any screen resolution; taken as points, 12 pt text outgrows its
    // label on a 96 dpi screen and is cut off.
    if (points > 0)
        f.setPixelSize(points);
    else
        f = QFont();
    m_widget->setFont(f);
    // A list's rows are as high as its text, not as the desktop's.
    if (auto *list = qobject_cast<QTableView *>(m_widget))
        list->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
}

void Control::setAccessibleName(const QString &name) {
    m_widget->setAccessibleName(name);
}

void Control::setAccessibleDescription(const QString &description) {
    m_widget->setAccessibleDescription(description);
}

void Control::applyAnchors(const QSize &parentSize) {
    const int dw = parentSize.width() - m_parentInitial.width();
    const int dh = parentSize.height() - m_parentInitial.height();
    QRect r = m_initial;
    const bool l = m_anchors & AnchorLeft, rt = m_anchors & AnchorRight;
    const bool t = m_anchors & AnchorTop, b = m_anchors & AnchorBottom;
    if (l && rt)
        r.setWidth(std::max(0, r.width() + dw));
    else if (rt)
        r.moveLeft(r.left() + dw);
    else if (!l)
        r.moveLeft(r.left() + dw / 2);
    if (t && b)
        r.setHeight(std::max(0, r.height() + dh));
    else if (b)
        r.moveTop(r.top() + dh);
    else if (!t)
        r.moveTop(r.top() + dh / 2);
    m_widget->setGeometry(r);
    sizeChanged(r.size());
}

} // namespace platform
