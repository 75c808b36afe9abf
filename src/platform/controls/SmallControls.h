// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small controls: push button, check box and label.

#include "base/Rgb.h"
#include "platform/controls/Control.h"

#include <QString>
#include <functional>

namespace platform {

struct PushButtonHandlers {
    std::function<void()> action;
};

class PushButton : public HandledControl<PushButtonHandlers> {
public:
    PushButton(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
               const QString &caption);
    QString caption() const;
    // Drawn as the window's default button (set through the window).
    void setDefault(bool isDefault);
    bool isDefault() const;
    void push(); // as a click: runs on.action when enabled
};

struct CheckBoxHandlers {
    std::function<void()> action;
};

class CheckBox : public HandledControl<CheckBoxHandlers> {
public:
    CheckBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
             const QString &caption);
    QString caption() const;
    bool value() const;
    // Setting the value in code does not run on.action; a user's click does.
    void setValue(bool checked);
    void click(); // as the user's click
};

struct LabelHandlers {
    std::function<void()> mouseEnter;
    std::function<void()> mouseExit;
    // True claims the press.
    std::function<bool(int x, int y)> mouseDown;
    // A link label followed from the keyboard (Return, Space) or by a
    // screen reader's press action.
    std::function<void()> follow;
};

class Label : public HandledControl<LabelHandlers> {
public:
    Label(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
          const QString &text, bool multiline = false);
    QString text() const { return m_text; }
    void setText(const QString &text); // carriage returns show as line breaks
    // The colour the text is drawn in: the one set, else the palette's, so
    // that a label without a colour of its own stays readable on a dark
    // colour scheme.
    base::Rgb textColor() const;
    void setTextColor(base::Rgb c);
    // A link takes the keyboard focus (its window's tab order places it),
    // runs on.follow on Return and Space and is a link with a press action
    // to a screen reader.
    void setLink(bool on);
    bool isLink() const { return m_link; }
    void follow(); // as Return on the focused link: runs on.follow

private:
    QString m_text;
    bool m_link = false;
};

} // namespace platform
