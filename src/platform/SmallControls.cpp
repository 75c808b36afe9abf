// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SmallControls.h"

#include "platform/Desktop.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace platform {

// ------------------------------------------------------------- PushButton

PushButton::PushButton(QWidget *parent, const QString &name, const QRect &geometry,
                       unsigned anchors, const QString &caption)
    : HandledControl(parent, name, geometry, anchors) {
    auto *b = new QPushButton(caption, parent);
    // Qt makes buttons inside a dialog auto-default, so one with focus would take over the Enter
    // key; with this off, only setDefault chooses the default button.
    b->setAutoDefault(false);
    // The handler is looked up at each click, so it may be set, replaced or cleared after
    // construction. With the button as context object, the connection ends when the button is
    // destroyed.
    QObject::connect(b, &QPushButton::clicked, b, [this] {
        if (on.action)
            on.action();
    });
    setWidget(b);
}

void PushButton::setDefault(bool isDefault) {
    static_cast<QPushButton *>(widget())->setDefault(isDefault);
}

bool PushButton::isDefault() const {
    return static_cast<QPushButton *>(widget())->isDefault();
}

QString PushButton::caption() const {
    return static_cast<QPushButton *>(widget())->text();
}

// Calls the handler directly instead of going through Qt's click, so the button emits no clicked
// signal.
void PushButton::push() {
    if (isEnabled() && on.action)
        on.action();
}

// --------------------------------------------------------------- CheckBox

CheckBox::CheckBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
                   const QString &caption)
    : HandledControl(parent, name, geometry, anchors) {
    auto *c = new QCheckBox(caption, parent);
    // clicked comes from the user only, never from setChecked.
    QObject::connect(c, &QCheckBox::clicked, c, [this] {
        if (on.action)
            on.action();
    });
    setWidget(c);
}

QString CheckBox::caption() const {
    return static_cast<QCheckBox *>(widget())->text();
}
bool CheckBox::value() const {
    return static_cast<QCheckBox *>(widget())->isChecked();
}
void CheckBox::setValue(bool checked) {
    static_cast<QCheckBox *>(widget())->setChecked(checked);
}
// Qt flips the box before it emits clicked, so on an unchecked box the handler already reads
// value() as true. A disabled box ignores the call.
void CheckBox::click() {
    static_cast<QCheckBox *>(widget())->click();
}

// ------------------------------------------------------------------ Label

namespace {

class LabelWidget : public QLabel {
public:
    LabelWidget(Label *owner, QWidget *parent) : QLabel(parent), m_owner(owner) {}

protected:
    void enterEvent(QEnterEvent *e) override {
        if (m_owner->on.mouseEnter)
            m_owner->on.mouseEnter();
        QLabel::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override {
        if (m_owner->on.mouseExit)
            m_owner->on.mouseExit();
        QLabel::leaveEvent(e);
    }
    // The position is relative to the label and rounded to whole pixels, so 10.6 becomes 11.
    // Without a handler, or when it returns false, the press is ignored and Qt offers it to the
    // parent widget.
    void mousePressEvent(QMouseEvent *e) override {
        const QPoint p = e->position().toPoint();
        if (m_owner->on.mouseDown && m_owner->on.mouseDown(p.x(), p.y()))
            e->accept();
        else
            e->ignore();
    }

private:
    Label *m_owner;
};

} // namespace

Label::Label(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
             const QString &text, bool multiline)
    : HandledControl(parent, name, geometry, anchors) {
    auto *l = new LabelWidget(this, parent);
    // Qt's default would guess the format and render text such as "<b>" as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(multiline);
    l->setAlignment(multiline ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    // Must come before the two setters below, which reach the label through widget().
    setWidget(l);
    setText(text);
    // Puts the initial colour into the palette, so that the label shows what textColor() reports
    // rather than the theme's colour.
    setTextColor(m_color);
}

void Label::setText(const QString &text) {
    // Keeps the text as given for text(); only the widget gets the converted form.
    m_text = text;
    static_cast<QLabel *>(widget())->setText(screenText(text));
}

void Label::setTextColor(base::Rgb c) {
    m_color = c;
    QPalette p = widget()->palette();
    // Without a colour group this sets all of them, so a disabled label keeps the same colour too.
    p.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b));
    widget()->setPalette(p);
}

} // namespace platform
