// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DialogPlacement.h"

#include "platform/desktop/ScreenFit.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

QSize bordersOf(const QWidget *w) {
    if (!w)
        return QSize(0, 0);
    const QSize borders = w->frameGeometry().size() - w->geometry().size();
    return borders.expandedTo(QSize(0, 0));
}

QScreen *screenFor(const QWidget *dialog, const QWidget *owner) {
    if (owner && owner->isVisible())
        if (QScreen *s = owner->screen())
            return s;
    if (QScreen *s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    if (dialog && dialog->screen())
        return dialog->screen();
    return QGuiApplication::primaryScreen();
}

// The frame of the owner as the user sees it; empty when there is none to
// stand on.
QRect ownerFrame(const QWidget *owner) {
    if (!owner || !owner->isVisible())
        return QRect();
    return owner->frameGeometry();
}

class OwnerFollower : public QObject {
public:
    static constexpr const char *kName = "klanoOwnerFollower";

    OwnerFollower(QWidget *dialog, QWidget *owner)
        : QObject(dialog), m_dialog(dialog), m_owner(owner) {
        setObjectName(kName);
        dialog->installEventFilter(this);
        if (owner)
            owner->installEventFilter(this);
    }
    ~OwnerFollower() override {
        if (m_owner)
            m_owner->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (!m_dialog || !m_dialog->isVisible())
            return QObject::eventFilter(watched, e);
        const bool moved = e->type() == QEvent::Move || e->type() == QEvent::Resize;
        if (moved && watched == m_owner.data())
            recentre();
        else if (moved && watched == m_dialog.data())
            keepInside();
        return QObject::eventFilter(watched, e);
    }

private:
    void recentre() {
        QScreen *screen = screenFor(m_dialog, m_owner);
        if (!screen)
            return;
        m_centredFrame = m_dialog->frameGeometry().size();
        const QPoint at = centredPosition(ownerFrame(m_owner), m_dialog->frameGeometry().size(),
                                          screen->availableGeometry());
        if (at != m_dialog->frameGeometry().topLeft())
            m_dialog->move(at);
    }
    // Framed by the window manager, the dialog may turn out larger than
    // reckoned with (with no window framed before it, its borders were not
    // known): it is fitted again with its own borders, or centred again with
    // its frame. A dialog the user moves keeps its place.
    void keepInside() {
        QScreen *screen = m_dialog->screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        if (!available.contains(m_dialog->frameGeometry())) {
            placeDialog(m_dialog, m_owner);
            m_centredFrame = m_dialog->frameGeometry().size();
        } else if (m_dialog->frameGeometry().size() != m_centredFrame) {
            recentre();
        }
    }

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
    // The frame size the dialog was last centred with.
    QSize m_centredFrame;
};

} // namespace

QPoint centredPosition(const QRect &ownerFrame, const QSize &frameSize, const QRect &available) {
    const QRect around = ownerFrame.isEmpty() ? available : ownerFrame;
    const QPoint p(around.left() + (around.width() - frameSize.width()) / 2,
                   around.top() + (around.height() - frameSize.height()) / 2);
    return keptInside(p, frameSize, available);
}

void placeDialog(QWidget *dialog, QWidget *owner) {
    if (!dialog)
        return;
    QScreen *screen = screenFor(dialog, owner);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Framed already (shown before), the dialog knows its borders; else
    // those of its owner, framed by the same window manager, stand in.
    QSize borders = bordersOf(dialog);
    if (borders.isNull())
        borders = bordersOf(owner);
    const QSize room = (available.size() - borders).expandedTo(QSize(0, 0));
    // The layout's minimum cannot be undercut, but a dialog may shrink to it.
    QSize minimum = dialog->minimumSize();
    if (QLayout *layout = dialog->layout())
        minimum = minimum.expandedTo(layout->totalMinimumSize());
    const QSize size = fittedContentSize(dialog->size(), minimum, room);
    if (size != dialog->size())
        dialog->resize(size);
    dialog->move(centredPosition(ownerFrame(owner), dialog->size() + borders, available));
}

void keepDialogOnOwner(QWidget *dialog, QWidget *owner) {
    if (!dialog)
        return;
    // A dialog shown again (the About window) follows its latest owner only.
    // Found by name as plain objects: Qt 6.8 refuses findChildren of a class
    // without its own meta-object.
    const auto earlier = dialog->findChildren<QObject *>(QLatin1String(OwnerFollower::kName),
                                                         Qt::FindDirectChildrenOnly);
    for (QObject *f : earlier)
        delete f;
    new OwnerFollower(dialog, owner);
}

} // namespace platform
