#include "platform/Desktop.h"

#include "platform/FolderDialog.h"
#include "platform/Window.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDrag>
#include <QEventLoop>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

namespace platform {

namespace {

Desktop *g_installed = nullptr;

// Ends a local event loop once the watched widget is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget *w, QEventLoop *loop) : m_loop(loop) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy)
            m_loop->quit();
        return QObject::eventFilter(watched, e);
    }

private:
    QEventLoop *m_loop;
};

// A box stands over the program's front window: the window opened last by
// a command that now reports something, else the active one. A window
// manager keeps a box and its parent together in front, so a box over the
// instrument window would bury the spectrum window just opened beneath it.
QWidget *boxParent() {
    if (Window *front = Window::frontWindow(); front && front->widget())
        return front->widget();
    return QApplication::activeWindow();
}

} // namespace

QString screenText(const QString &text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

Desktop &desktop() {
    static QtDesktop qt;
    return g_installed ? *g_installed : qt;
}

void setDesktop(Desktop *d) {
    g_installed = d;
}

// ------------------------------------------------------------- QtDesktop

base::FolderItem QtDesktop::chooseFolder() {
    return runFolderDialog();
}

void QtDesktop::messageBox(const QString &text) {
    // On the heap and watched: should its parent window go while the box is
    // shown, Qt deletes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(boxParent());
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(screenText(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
    delete box;
}

bool QtDesktop::ask(const QString &text, const QString &acceptCaption) {
    QPointer<QMessageBox> box = new QMessageBox(boxParent());
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setText(screenText(text));
    QPushButton *accept = box->addButton(acceptCaption, QMessageBox::AcceptRole);
    // The toolkit's own cancel button: its caption comes with Qt's German
    // texts, like those of the toolkit's dialogs.
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->exec();
    const bool accepted = box && box->clickedButton() == accept;
    delete box;
    return accepted;
}

void QtDesktop::beep() {
    QApplication::beep();
}

void QtDesktop::openUrl(const QString &url) {
    QDesktopServices::openUrl(QUrl(url));
}

bool QtDesktop::optionKeyDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void QtDesktop::setClipboardText(const QString &text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString QtDesktop::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void QtDesktop::dragText(QWidget *source, const QString &text) {
    auto *drag = new QDrag(source);
    auto *mime = new QMimeData;
    mime->setText(text);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void QtDesktop::runModal(Window &window) {
    QWidget *w = window.widget();
    if (!w)
        return;
    QPointer<QWidget> guard(w);
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(w, &loop);
    window.show();
    w->activateWindow();
    if (w->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->setWindowModality(Qt::NonModal);
}

} // namespace platform
