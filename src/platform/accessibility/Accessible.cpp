// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/accessibility/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

namespace platform {

namespace {

// A top-level window: a document window is a window (a frame to the screen
// reader), a window of the dialog kind a dialog. A dialog says that it is
// modal while it is, so the screen reader reads it in full and keeps to it.
class TopLevelAccessible : public QAccessibleWidget {
public:
    TopLevelAccessible(QWidget *w, QAccessible::Role role, bool alwaysModal)
        : QAccessibleWidget(w, role), m_alwaysModal(alwaysModal) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::Dialog &&
            (m_alwaysModal || widget()->isModal() || widget()->windowModality() != Qt::NonModal))
            s.modal = true;
        if (widget()->isActiveWindow())
            s.active = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        // A message box's text is what it says: its description, so the
        // screen reader reads it with the box's title.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
            if (auto *box = qobject_cast<const QMessageBox *>(widget())) {
                QString said = box->text();
                if (!box->informativeText().isEmpty())
                    said += QLatin1Char('\n') + box->informativeText();
                return said;
            }
        }
        return QAccessibleWidget::text(t);
    }

private:
    bool m_alwaysModal;
};

// The property that marks a framework window's top-level widget.
constexpr const char *kFrameworkWindow = "klanoFrameworkWindow";

QAccessibleInterface *rolesFactory(const QString &, QObject *object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *own = dynamic_cast<AccessibleWidget *>(object))
        return own->makeAccessible();
    auto *w = static_cast<QWidget *>(object);
    if (w->property(kFrameworkWindow).toBool()) {
        // The framework's dialog frame is a modal dialog's, whenever it shows.
        const bool dialog = w->windowType() == Qt::Dialog;
        return new TopLevelAccessible(w, dialog ? QAccessible::Dialog : QAccessible::Window,
                                      dialog);
    }
    if (qobject_cast<QDialog *>(w))
        return new TopLevelAccessible(w, QAccessible::Dialog, false);
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = (QAccessible::installFactory(&rolesFactory), true);
    (void)installed;
}

void announceFocusedChild(QWidget *widget, int child) {
    if (!widget || child < 0)
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void markFrameworkWindow(QWidget *widget) {
    if (widget)
        widget->setProperty(kFrameworkWindow, true);
}

} // namespace platform
