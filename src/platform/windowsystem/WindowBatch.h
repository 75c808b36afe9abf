// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run of new windows that one command opens, kept in step with the window
// system. While a batch lasts, its windows come up without each asking the
// window manager for the keyboard: a window manager works through such
// requests one by one and went on changing the front window long after the
// last one had opened. The next window waits until the window system has
// shown the one before. On XWayland, whose connection to the compositor
// breaks when the compositor falls behind (taking the X server down with
// every program on it), the next window also waits until the compositor has
// taken the one before, where it says so by giving that window the
// keyboard, else a little longer past the first few windows. When the batch
// ends, the last window it opened comes to the front, once.
//
// The break was seen with XWayland 22.1 (Debian 12); XWayland 24.1 (Debian
// 13) has not been shown to be free of it (an unpaced batch surviving a run
// proves nothing: two did on 22.1), so the
// pacing runs wherever the server is XWayland, of any version, and nowhere
// else (classifyWindowSystem).

#include <QElapsedTimer>
#include <QtGlobal>
#include <memory>

class QWidget;

namespace platform {

// A window of a batch, as the batch sees it: the window core's windows are
// such windows, and the batch knows nothing else of them.
class BatchWindow {
public:
    virtual ~BatchWindow() = default;
    virtual bool batchClosed() const = 0;
    // Whether the window system has shown it.
    virtual bool batchOnScreen() const = 0;
    // Its top-level widget; nullptr once it has none.
    virtual QWidget *batchWidget() const = 0;
    // Asks once for the keyboard and the front, as the batch ends.
    virtual void batchToFront() = 0;
};

// How long the next window of a batch waits, on each window system. Plain
// numbers, so the rule can be checked without one.
struct BatchPacing {
    // Windows that open at full speed, each once the one before is shown.
    int freeWindows;
    // The least time from one window to the next after those, in ms.
    int intervalMs;
    // The longest wait for the window system to show a window, in ms: a
    // window it never shows (minimised at once, a window manager that hangs)
    // must not stop the batch.
    int showTimeoutMs;
    // Whether the next window waits for the one before to be shown at all.
    bool waitForShow;
    // The longest wait, in ms, for the window manager to give the window
    // before the keyboard; 0: no such wait. Once it has let focusTrials
    // windows in a row go without (a compositor that keeps new windows from
    // the keyboard, as asked, never gives it), the interval above paces the
    // rest of the batch.
    int focusTimeoutMs = 0;
    int focusTrials = 0;
};

// What a window tells the batch running now, if any, without knowing it:
// whether one runs (its windows come up without asking for the keyboard),
// and that a window has been shown for the first time. Returns whether a
// batch took the news; elsewhere the window comes to the front itself.
bool batchRunning();
bool tellBatchWindowShown(std::weak_ptr<BatchWindow> w);

// The pacing on the window system the program runs on.
BatchPacing batchPacing();
// The pacing on XWayland, on a plain X server or natively on Wayland, and
// headless.
BatchPacing xwaylandPacing();
BatchPacing directPacing();
BatchPacing headlessPacing();

// The window of a batch opened last, as the next one's wait sees it.
struct LastWindowState {
    bool closed = false;
    bool onScreen = false; // the window system has shown it
    bool focused = false;  // the window manager has given it the keyboard
};

// The pacing's decisions, on plain values and a clock the caller reads, so
// that they can be followed for any sequence of windows without any.
class BatchPacer {
public:
    BatchPacer(const BatchPacing &pacing, bool seesFocus)
        : m_pacing(pacing), m_seesFocus(seesFocus) {}

    // A window of the batch has been shown (asked to): the next one's wait
    // counts from here.
    void windowShown() { ++m_opened; }
    int opened() const { return m_opened; }

    // Before the next window: decides what it waits for.
    void beginWait();
    // Whether the next window waits on, `sinceShown` ms after the last one
    // was shown.
    bool waiting(const LastWindowState &last, qint64 sinceShown);
    // After the wait: counts the windows in a row that went without the
    // keyboard.
    void endWait(const LastWindowState &last);

private:
    BatchPacing m_pacing;
    bool m_seesFocus;
    int m_opened = 0;
    // Windows in a row, up to the last, that did not get the keyboard in
    // time.
    int m_unfocusedInRow = 0;
    bool m_awaitFocus = false;
    bool m_paced = false;
    // When the last window was on screen, as the wait first saw it; -1: not
    // yet.
    qint64 m_shownAfter = -1;
};

class WindowBatch {
public:
    explicit WindowBatch(const BatchPacing &pacing = batchPacing());
    ~WindowBatch();
    WindowBatch(const WindowBatch &) = delete;
    WindowBatch &operator=(const WindowBatch &) = delete;

    // Call before opening each window: waits as the pacing says, handling
    // the window system's events meanwhile (the user's too while a modal
    // progress is up, so that it can be stopped; else none of them).
    void beforeNextWindow();
    // How many windows the batch has opened so far.
    int opened() const { return m_pacer.opened(); }

    // The batch running now; nullptr when none.
    static WindowBatch *current();
    // Called by a window as it is first shown; `w` is empty for a window
    // that nothing holds, which the next one does not wait for.
    void windowShown(std::weak_ptr<BatchWindow> w);

    class FocusWatch;

private:
    // Whether the window manager has given the window the keyboard since it
    // was shown; false where that cannot be seen.
    bool focusReached(const BatchWindow &w) const;

    LastWindowState lastState(const BatchWindow &w) const;

    std::unique_ptr<FocusWatch> m_focus;
    BatchPacer m_pacer;
    WindowBatch *m_outer;
    std::weak_ptr<BatchWindow> m_last;
    QElapsedTimer m_sinceLast;
};

} // namespace platform
