// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/Placement.h"

#include "platform/window/Window.h"
#include "platform/window/WindowWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <set>
#include <utility>

namespace platform {

QSize knownFrameBorders(const std::vector<std::shared_ptr<Window>> &windows) {
    for (const auto &w : windows) {
        QWidget *widget = w->widget();
        if (!widget || !widget->isVisible())
            continue;
        const QSize borders = widget->frameGeometry().size() - widget->geometry().size();
        // A title bar without side borders counts too.
        if (borders.width() > 0 || borders.height() > 0)
            return borders;
    }
    return QSize(0, 0);
}

QScreen *likelyScreen() {
    if (QScreen *s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    return QGuiApplication::primaryScreen();
}

void Window::fitIntoScreen(const QSize &wanted, const QSize &frameBorders, const QScreen *screen) {
    if (!m_widget || !m_settings.resizable || !screen)
        return;
    const QSize room =
        screen->availableGeometry().size() - frameBorders - QSize(0, m_widget->barHeight());
    const QSize fitted = fittedContentSize(wanted, m_settings.minimumSize, room);
    if (fitted == contentSize())
        return;
    if (fitted != wanted && !m_sizeBeforeFit.isValid())
        m_sizeBeforeFit = wanted;
    resizeContent(fitted);
}

void Window::handleFirstExpose() {
    m_shownOnScreen = true;
    if (m_closed || !m_widget || !m_widget->isVisible())
        return;
    QScreen *screen = m_widget->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Cut down before showing for another screen than the one it opened
    // on, it may take back what this one has room for.
    const QSize wanted = m_sizeBeforeFit.isValid() ? m_sizeBeforeFit : contentSize();
    if (available.contains(m_widget->frameGeometry()) && wanted == contentSize())
        return;
    fitIntoScreen(wanted, m_widget->frameGeometry().size() - m_widget->geometry().size(), screen);
    const QRect frame = m_widget->frameGeometry();
    const QPoint inside = keptInside(frame.topLeft(), frame.size(), available);
    if (inside != frame.topLeft())
        m_widget->move(inside);
}

void Window::placeOver(const Window &parent) {
    if (!parent.m_widget || !m_widget)
        return;
    const QRect parentFrame = parent.m_widget->frameGeometry();
    // This window's frame is not known before it is shown: take the
    // parent's frame borders, drawn by the same window manager.
    const QSize borders = parentFrame.size() - parent.m_widget->geometry().size();
    const QSize frameSize = m_widget->size() + borders;
    QScreen *screen = parent.m_widget->screen();
    const QRect available = screen ? screen->availableGeometry() : parentFrame;
    // Hundreds of windows may be open: their spots are taken down once.
    std::set<std::pair<int, int>> taken;
    for (const auto &other : Window::openWindows())
        if (other.get() != this && other->isVisible()) {
            const QPoint p = other->m_widget->frameGeometry().topLeft();
            taken.insert({p.x(), p.y()});
        }
    const QPoint at = cascadePosition(parentFrame, frameSize, available, [&](const QPoint &p) {
        return taken.count({p.x(), p.y()}) != 0;
    });
    // A top-level widget's position is that of its frame.
    m_widget->move(at);
}

} // namespace platform
