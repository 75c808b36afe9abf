// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One top-level window of the program: its settings, its controls (reached by
// name), its menu handlers and the events the program handles. The window
// object outlives its widget while something refers to it, and closing is
// idempotent: the close handling runs exactly once.

#include "platform/desktop/Desktop.h"
#include "platform/window/WindowHost.h"
#include "platform/windowsystem/WindowBatch.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

class QScreen;

namespace platform {

class Control;
class WindowWidget;

enum class WindowFrame { Document, MovableModal };

// An aggregate: windows name, with designated initialisers, only what differs
// from these defaults.
struct WindowSettings {
    QString title;
    QSize contentSize;
    QSize minimumSize;
    QSize maximumSize;
    bool resizable = true;
    bool liveResize = true; // false: Event_Resized once, when the user ends a resize
    bool closeBox = true;
    bool minimizeBox = false;
    bool zoomBox = false;
    WindowFrame frame = WindowFrame::Document;
    bool visibleAtCreation = true;
    bool menuBarInWindow = true; // where menus sit inside windows
};

class Window : public std::enable_shared_from_this<Window>, public BatchWindow, public ModalWindow {
public:
    explicit Window(const WindowSettings &settings);
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    virtual void Event_Activate() {}
    virtual void Event_Resized() {}
    virtual void Event_EnableMenuItems() {}
    virtual void Event_Close() {}
    // Runs once, just before the window is first shown: what it shows from
    // its first moment on (title, scale) is set here.
    virtual void Event_BeforeShow() {}

    // Makes the window known to the window list and shows it if its settings
    // say so. Call once, right after construction, with the owning pointer.
    static void registerWindow(const std::shared_ptr<Window> &w);
    // Open windows, front first.
    static std::vector<std::shared_ptr<Window>> openWindows();
    // Closes every open window, front first, each running its close handling.
    static void closeEveryWindow();
    // The frontmost open, visible window; nullptr when none.
    static Window *frontWindow();

    QString title() const;
    // The title is also the window's name to a screen reader.
    void setTitle(const QString &title);
    // What a screen reader reads of the window after its name.
    void setAccessibleDescription(const QString &description);

    // The first show brings the window to the front as the active one; the
    // activation itself arrives later from the event loop.
    void show();
    // Shows a window that has not been shown yet over parent: a little right
    // of and below it, cascading from windows of the program already there,
    // wholly inside the available area of parent's screen.
    void showOver(const Window &parent);
    void hide();
    bool isVisible() const;
    // Brings the window to the front and raises Event_Activate.
    void activate();
    // Asks the window system to bring the window to the front with the
    // keyboard; the activation arrives later from the event loop.
    void requestFront();
    // Whether the window system has shown the window on screen yet.
    bool hasBeenShownOnScreen() const { return m_shownOnScreen; }

    // Runs the close handling once, then hides the window and leaves the
    // window list. Once the event loop has run, a closed window has given up
    // its widgets, controls and pictures; the object itself stays as long as
    // something refers to it (its controls are then not found by name).
    // Closing a window that is closed or closing does nothing.
    void close();
    bool isClosed() const { return m_closed; }
    bool isClosing() const { return m_closing; }
    // During the close handling: whether this close asks for every window of
    // its kind to close, that is the Option key is held. On Linux and Windows
    // the Option key is Alt, which is down whenever the user presses Alt+F4,
    // so a close request from the window manager (Alt+F4, the close box)
    // always closes just this window; there "close all" is a menu command.
    bool optionClose() const;

    // Size of the content area below any menu bar.
    QSize contentSize() const;
    // Resizes the content area and handles the resize at once, as if the user
    // had ended a resize at that size.
    void resizeContent(const QSize &size);
    // Asks every control to repaint, erasing first.
    void refresh();

    void AddMenuHandler(const QString &itemName, MenuHandler handler);
    bool hasMenuHandler(const QString &itemName) const;
    bool callMenuHandler(const QString &itemName);

    // The item of that name in the one menu bar.
    MenuItem *menuItem(const QString &name) const;

    // Controls are created by the window and reached by name.
    template <class T> T *control(const QString &name) const {
        auto it = m_controls.find(name);
        return it == m_controls.end() ? nullptr : dynamic_cast<T *>(it->second.get());
    }
    template <class T, class... Args> T *addControl(const QString &name, Args &&...args) {
        auto c = std::make_unique<T>(contentWidget(), name, std::forward<Args>(args)...);
        T *raw = c.get();
        m_controls[name] = std::move(c);
        return raw;
    }
    // The order in which the keyboard focus moves between controls.
    void setTabOrder(const std::vector<Control *> &order);
    // Pushed by Return while enabled, and drawn as the default button.
    void setDefaultButton(const QString &name);

    QWidget *widget() const;
    QWidget *contentWidget() const;

    // Called by the widget layer.
    void handleActivated();
    void handleDeactivated();
    void handleUserResize();
    bool handleReturnKey();
    void layoutControls(const QSize &contentSize);
    void handleSystemCloseRequest();
    void handleMenuBarPress();
    // Lets go of the widgets, controls and pictures of a closed window.
    void releaseWidgets();

    // Once the window manager has framed a new window: a frame that does
    // not fit the screen's free area is made to, as far as the minimum size
    // allows.
    void handleFirstExpose();

    // As a window of a batch.
    bool batchClosed() const override { return m_closed; }
    bool batchOnScreen() const override { return m_shownOnScreen; }
    QWidget *batchWidget() const override { return widget(); }
    void batchToFront() override { requestFront(); }
    // As a window the desktop shows modally.
    QWidget *modalWidget() const override { return widget(); }
    bool modalVisible() const override { return isVisible(); }
    void modalShow() override { show(); }

private:
    // Placement and fitting to the screen (Placement.cpp).
    void placeOver(const Window &parent);
    // Cuts the content down to what screen's free area leaves with frame
    // borders of that size, starting from wanted (the size the window
    // should have where there is room).
    void fitIntoScreen(const QSize &wanted, const QSize &frameBorders, const QScreen *screen);
    // Clears the controls' handlers, then deletes the widgets, then the
    // controls: the teardown of a closed window and of the destructor.
    void dropWidgets();

    WindowSettings m_settings;
    QString m_title;
    bool m_active = false;
    WindowWidget *m_widget = nullptr;
    QWidget *m_content = nullptr;
    std::map<QString, std::unique_ptr<Control>> m_controls;
    std::map<QString, MenuHandler> m_handlers;
    QString m_defaultButton;
    bool m_closing = false;
    bool m_closed = false;
    bool m_shownOnce = false;
    bool m_shownOnScreen = false;
    bool m_placed = false; // over a parent, on the parent's screen
    // The content size before a fit cut it down for its first showing.
    QSize m_sizeBeforeFit;
    bool m_systemClose = false;
};

} // namespace platform
