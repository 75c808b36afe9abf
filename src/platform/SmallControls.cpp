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
    : Control(parent, name, geometry, anchors) {
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] {
        if (onAction)
            onAction();
    });
    setWidget(b);
}

void PushButton::setDefault(bool on) {
    static_cast<QPushButton *>(widget())->setDefault(on);
}

bool PushButton::isDefault() const {
    return static_cast<QPushButton *>(widget())->isDefault();
}

QString PushButton::caption() const {
    return static_cast<QPushButton *>(widget())->text();
}

void PushButton::push() {
    if (isEnabled() && onAction)
        onAction();
}

// --------------------------------------------------------------- CheckBox

CheckBox::CheckBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
                   const QString &caption)
    : Control(parent, name, geometry, anchors) {
    auto *c = new QCheckBox(caption, parent);
    // clicked comes from the user only, never from setChecked.
    QObject::connect(c, &QCheckBox::clicked, c, [this] {
        if (onAction)
            onAction();
    });
    setWidget(c);
}

QString CheckBox::caption() const {
    return static_cast<QCheckBox *>(widget())->text();
}
bool CheckBox::value() const {
    return static_cast<QCheckBox *>(widget())->isChecked();
}
void CheckBox::setValue(bool on) {
    static_cast<QCheckBox *>(widget())->setChecked(on);
}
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
        if (m_owner->onMouseEnter)
            m_owner->onMouseEnter();
        QLabel::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override {
        if (m_owner->onMouseExit)
            m_owner->onMouseExit();
        QLabel::leaveEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override {
        const QPoint p = e->position().toPoint();
        if (m_owner->onMouseDown && m_owner->onMouseDown(p.x(), p.y()))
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
    : Control(parent, name, geometry, anchors) {
    auto *l = new LabelWidget(this, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(multiline);
    l->setAlignment(multiline ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    setWidget(l);
    setText(text);
    setTextColor(m_color);
}

void Label::setText(const QString &text) {
    m_text = text;
    static_cast<QLabel *>(widget())->setText(screenText(text));
}

void Label::setTextColor(Rgb c) {
    m_color = c;
    QPalette p = widget()->palette();
    p.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b));
    widget()->setPalette(p);
}

} // namespace platform
