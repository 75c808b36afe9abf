// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything modal or system-wide goes through one interface, so tests can
// answer dialogs from a script instead of blocking on them (their double
// lives with the tests).

#include "base/FolderItem.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

class QWidget;

namespace platform {

// A window that the desktop shows modally: the window core's windows are
// such windows (it lies above the desktop).
class ModalWindow {
public:
    virtual ~ModalWindow() = default;
    // Its top-level widget; nullptr once it has none.
    virtual QWidget *modalWidget() const = 0;
    virtual bool modalVisible() const = 0;
    virtual void modalShow() = 0;
};

// A long run of steps that the user watches and may stop. It is shown from
// its creation until it is destroyed and keeps the user from working in the
// program's windows meanwhile.
class Progress {
public:
    virtual ~Progress() = default;
    // done of the total steps are finished; text says what is under way.
    // Handles the events that came meanwhile, so the display and the cancel
    // button respond between steps.
    virtual void step(int done, const QString &text) = 0;
    // Whether the user has asked to stop (its cancel button, Escape).
    virtual bool cancelled() = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Modal folder choice; none when the user cancels.
    virtual base::FolderItem chooseFolder() = 0;
    // Modal message box with an OK button. Carriage returns in the text are
    // line breaks on screen.
    virtual void messageBox(const QString &text) = 0;
    // Modal question with a button of acceptCaption and the toolkit's cancel
    // button, which is the default button and the answer of Escape; true when
    // accepted.
    virtual bool ask(const QString &text, const QString &acceptCaption) = 0;
    virtual void beep() = 0;
    // Hands the address to the desktop's launcher; false when none opens it.
    virtual bool openUrl(const QString &url) = 0;
    // Whether the Option (Alt) key is held at this moment.
    virtual bool optionKeyDown() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // Drags text out of a control; returns when the drag has ended.
    virtual void dragText(QWidget *source, const QString &text) = 0;
    // Shows a window modally; returns once the window is hidden again.
    virtual void runModal(ModalWindow &window) = 0;
    // Shows the progress of total steps, with the toolkit's cancel button.
    virtual std::unique_ptr<Progress> beginProgress(int total) = 0;
    // Bytes of memory the system can still hand out without swapping; -1
    // when the system does not tell.
    virtual qint64 availableMemory() = 0;
};

// Texts keep the program's carriage returns; on screen (message boxes,
// labels) each line end, CR or CR LF, becomes a line break.
QString screenText(const QString &text);

// The desktop in use: the Qt one unless a test has installed another.
Desktop &desktop();
// Installs d (not owned) as the desktop; nullptr restores the Qt one.
void setDesktop(Desktop *d);

// The top-level widget of the program's front window, which a message box
// or a progress belongs to; nullptr where none is open. The window core,
// which keeps the windows and lies above the desktop, tells it here.
using FrontWindowFinder = QWidget *(*)();
void setFrontWindowFinder(FrontWindowFinder finder);

class QtDesktop : public Desktop {
public:
    base::FolderItem chooseFolder() override;
    void messageBox(const QString &text) override;
    bool ask(const QString &text, const QString &acceptCaption) override;
    void beep() override;
    bool openUrl(const QString &url) override;
    bool optionKeyDown() override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void dragText(QWidget *source, const QString &text) override;
    void runModal(ModalWindow &window) override;
    std::unique_ptr<Progress> beginProgress(int total) override;
    qint64 availableMemory() override;
};

} // namespace platform
