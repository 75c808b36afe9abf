// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/SmallControls.h"

#include "platform/accessibility/Accessible.h"
#include "platform/desktop/Desktop.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

namespace platform {

// ------------------------------------------------------------- PushButton

PushButton::PushButton(QWidget *parent, const QString &name, const QRect &geometry,
                       unsigned anchors, const QString &caption)
    : HandledControl(parent, name, geometry, anchors) {
    auto *b = new QPushButton(caption, parent);
    // In a QDialog, Qt makes push buttons auto-default, so a focused one would take over the
    // default role. With that off, the role moves only through setDefault.
    b->setAutoDefault(false);
    // The button is also the context object, so the connection ends when the button is destroyed.
    // on.action is read at each click, so a handler may be set or replaced after construction.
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

// Calls the handler directly rather than through the Qt button, so no clicked signal is sent. Qt's
// own check for a disabled button is bypassed too, hence the isEnabled test here.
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
// Goes through Qt, unlike PushButton::push: the box toggles first and then emits clicked, so
// on.action already sees the new value. A disabled box ignores it.
void CheckBox::click() {
    static_cast<QCheckBox *>(widget())->click();
}

// ------------------------------------------------------------------ Label

namespace {

// A link label to a screen reader: a link named by its text, pressed by its
// action as by Return.
class LinkAccessible : public QAccessibleWidget {
public:
    LinkAccessible(QLabel *w, Label *owner)
        : QAccessibleWidget(w, QAccessible::Link), m_owner(owner) {}

    // An accessible name set on the widget wins; the label's text is only the fallback.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names{pressAction()};
        names += QAccessibleWidget::actionNames();
        return names;
    }
    void doAction(const QString &name) override {
        if (name == pressAction()) {
            // A press on a disabled link is dropped here and not handed to the base class.
            if (widget()->isEnabled())
                m_owner->follow();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        if (name == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return {};
    }

private:
    Label *m_owner;
};

// Forwards its events to the owning Label and asks it for isLink each time, so one widget serves
// as plain label or link and can change between them. The owner must be alive whenever an event
// arrives.
class LabelWidget : public QLabel, public AccessibleWidget {
public:
    LabelWidget(Label *owner, QWidget *parent) : QLabel(parent), m_owner(owner) {}

    // Plain labels are Qt's; a link is ours.
    QAccessibleInterface *makeAccessible() override {
        return m_owner->isLink() ? new LinkAccessible(this, m_owner) : nullptr;
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // The keypad's Enter carries KeypadModifier, so that flag is masked out and the key still
        // counts as plain. Shift+Return or Ctrl+Space does not, and goes on to QLabel.
        const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (m_owner->isLink() && plain &&
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
             e->key() == Qt::Key_Space)) {
            // An accepted key stops here. Passed on to the parent, Return could also press a
            // dialog's default button.
            e->accept();
            m_owner->follow();
            return;
        }
        QLabel::keyPressEvent(e);
    }
    // A focused link shows the style's focus frame around its text.
    void paintEvent(QPaintEvent *e) override {
        QLabel::paintEvent(e);
        if (!m_owner->isLink() || !hasFocus())
            return;
        QPainter p(this);
        QStyleOptionFocusRect option;
        // initFrom sets the rect to the whole widget, so the narrower one must be assigned after
        // it. For contents 100 wide from x 0 and left-aligned text 40 wide, the frame runs from -2
        // to 41 and is clipped to 0 to 41.
        option.initFrom(this);
        // Around the link's text, not the whole width of its label.
        option.rect = fontMetrics()
                          .boundingRect(contentsRect(), int(alignment()), text())
                          .adjusted(-2, 0, 2, 0) &
                      contentsRect();
        option.backgroundColor = palette().color(backgroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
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
    // The handler gets the position relative to the label. An unclaimed press is ignored, which
    // makes Qt offer it to the parent widget.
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
    // Without this, Qt would guess the format, and text that looks like markup would be rendered
    // as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(multiline);
    l->setAlignment(multiline ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    setWidget(l);
    // Must follow setWidget, because setText writes through widget().
    setText(text);
}

// m_text keeps the text as given, so text() returns its carriage returns unchanged. Only the
// widget gets the converted form: "a\r\nb" is shown from "a\nb".
void Label::setText(const QString &text) {
    m_text = text;
    static_cast<QLabel *>(widget())->setText(screenText(text));
}

// m_link is set before the old interface is dropped, since makeAccessible reads it to choose the
// kind of the next one.
void Label::setLink(bool on) {
    m_link = on;
    widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    // Qt may have made the label's interface already (setting its text
    // tells assistive technology); the next one asked for is of its kind.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget()))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Both the key handler and the screen reader's press action end here, so the link and enabled
// checks hold for either. A mouse press does not come this way; it goes to on.mouseDown.
void Label::follow() {
    if (m_link && isEnabled() && on.follow)
        on.follow();
}

base::Rgb Label::textColor() const {
    const QColor c = widget()->palette().color(QPalette::WindowText);
    return base::Rgb{c.red(), c.green(), c.blue()};
}

// Changes a copy of the widget's current palette, so its other colours stay. setColor without a
// colour group covers all groups, so a disabled label has this colour too.
void Label::setTextColor(base::Rgb c) {
    QPalette p = widget()->palette();
    p.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b));
    widget()->setPalette(p);
}

} // namespace platform
