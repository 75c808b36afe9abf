// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: what the program does, who made it and its database, and
// a link to the installed user guide. One window serves the whole run; the
// About command shows it modally and its OK button hides it again.

#include "base/Rgb.h"
#include "menus/Menu1.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

#include <QString>
#include <memory>

class UeberFenster : public platform::Window, public MenuAccessors {
public:
    // The one About window, created hidden on first use (and again if the
    // previous one has been closed).
    static std::shared_ptr<UeberFenster> instance();
    // Closes and drops the window at shut-down.
    static void release();

    // The description shown in Label1: four paragraphs joined by CR.
    static QString descriptionText();

    void PushButton1_Action();
    void StaticText2_MouseEnter();
    void StaticText2_MouseExit();
    bool StaticText2_MouseDown(int x, int y);
    // Return or Space on the link, or a screen reader's press.
    void StaticText2_Follow();

    // The colours of the texts, and of the ground behind them.
    static const base::Rgb kText;
    static const base::Rgb kLink;
    static const base::Rgb kBackground;
    // The title of the reader's own window on the handbook.
    static const QString kGuideTitle;
    // What the user is told when the handbook at guideUrl is not there.
    static QString missingGuideText(const QString &guideUrl);

    void Event_Close() override;

    UeberFenster();

private:
    platform::Label *link() const; // StaticText2
    // Opens the handbook: by the desktop's launcher, else in a window of the
    // reader's own; says where it belongs when it is missing.
    void OpenGuide();
};

// The cursor shown over the link label.
platform::CursorShape HandCursor();
