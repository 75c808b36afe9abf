// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The top-level widget behind a platform::Window, private to the framework:
// the window's code and its placement reach its parts through it.

#include "platform/window/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace platform {

// The top-level widget: an optional menu bar on top, the content below it.
class WindowWidget : public QWidget {
public:
    WindowWidget(Window *owner, const WindowSettings &s) : m_owner(owner), m_settings(s) {
        Qt::WindowFlags f = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (s.frame == WindowFrame::MovableModal) {
            f |= Qt::Dialog;
        } else {
            f |= Qt::Window;
            if (s.closeBox)
                f |= Qt::WindowCloseButtonHint;
            if (s.minimizeBox)
                f |= Qt::WindowMinimizeButtonHint;
            if (s.zoomBox)
                f |= Qt::WindowMaximizeButtonHint;
        }
        setWindowFlags(f);
        m_resizeTimer.setSingleShot(true);
        m_resizeTimer.setInterval(250);
        QObject::connect(&m_resizeTimer, &QTimer::timeout, this, [this] {
            if (m_owner)
                m_owner->handleUserResize();
        });
    }

    void setParts(QMenuBar *bar, QWidget *content) {
        m_bar = bar;
        m_content = content;
    }
    int barHeight() const { return m_bar ? m_bar->sizeHint().height() : 0; }

    void applyLimits() {
        const int bh = barHeight();
        if (!m_settings.resizable) {
            setFixedSize(m_settings.contentSize + QSize(0, bh));
            return;
        }
        if (m_settings.minimumSize.isValid())
            setMinimumSize(m_settings.minimumSize + QSize(0, bh));
        if (m_settings.maximumSize.isValid())
            setMaximumSize(m_settings.maximumSize + QSize(0, bh));
    }

    // Lays out the bar and the content for the widget's current size and
    // returns whether the content size changed.
    bool layoutParts(const QSize &size) {
        const int bh = barHeight();
        if (m_bar)
            m_bar->setGeometry(0, 0, size.width(), bh);
        const QSize contentSize(size.width(), std::max(0, size.height() - bh));
        const bool changed = contentSize != m_content->size();
        m_content->setGeometry(0, bh, contentSize.width(), contentSize.height());
        if (m_owner)
            m_owner->layoutControls(contentSize);
        return changed;
    }

    void detach() {
        m_owner = nullptr;
        m_resizeTimer.stop();
        if (m_bar)
            m_bar->removeEventFilter(this);
    }
    void watchMenuBar() {
        if (m_bar)
            m_bar->installEventFilter(this);
    }
    void cancelPendingResize() { m_resizeTimer.stop(); }
    bool m_inProgrammaticResize = false;

protected:
    bool event(QEvent *e) override {
        if (e->type() == QEvent::WindowActivate && m_owner)
            m_owner->handleActivated();
        else if (e->type() == QEvent::WindowDeactivate && m_owner)
            m_owner->handleDeactivated();
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent *e) override {
        const bool changed = layoutParts(e->size());
        if (!changed || !m_owner || m_inProgrammaticResize || !isVisible())
            return;
        if (m_settings.liveResize)
            m_owner->handleUserResize();
        else
            m_resizeTimer.start(); // once, when the user has stopped resizing
    }
    // The program closes its windows itself and never through the widget, so
    // a close event is a request from outside: the window manager's close box
    // or close key.
    void closeEvent(QCloseEvent *e) override {
        if (m_owner && !m_owner->isClosed()) {
            e->ignore();
            if (!m_owner->isClosing())
                m_owner->handleSystemCloseRequest();
            return;
        }
        e->accept();
    }
    // A press in the menu bar of a window that is not in front makes it the
    // front window first, so the menu it opens is enabled for it and its
    // command goes to it.
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (watched == m_bar && m_owner && e->type() == QEvent::MouseButtonPress)
            m_owner->handleMenuBarPress();
        return QWidget::eventFilter(watched, e);
    }
    void keyPressEvent(QKeyEvent *e) override {
        const bool returnKey = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (e->key() == Qt::Key_F10 && plain && openFirstMenu(m_bar)) {
            e->accept();
            return;
        }
        if (returnKey && plain && m_owner && m_owner->handleReturnKey()) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    Window *m_owner;
    WindowSettings m_settings;
    QMenuBar *m_bar = nullptr;
    QWidget *m_content = nullptr;
    QTimer m_resizeTimer;
};

} // namespace platform
