#pragma once
// The small controls: push button, check box and label.

#include "platform/Control.h"
#include "platform/Rgb.h"

#include <QString>
#include <functional>

namespace platform {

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

} // namespace platform
