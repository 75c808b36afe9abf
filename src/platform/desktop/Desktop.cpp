// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Launcher.h"

#include "platform/accessibility/Accessible.h"
#include "platform/desktop/DialogPlacement.h"
#include "platform/desktop/FolderDialog.h"
#include "platform/desktop/SystemMemory.h"
#include "platform/desktop/ToolkitSettings.h"
#include "platform/windowsystem/LastFrame.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>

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

FrontWindowFinder &frontWindowFinder() {
    static FrontWindowFinder finder = nullptr;
    return finder;
}

QWidget *frontWindowWidget() {
    return frontWindowFinder() ? frontWindowFinder()() : nullptr;
}

// A box stands over the program's front window: the window opened last by
// a command that now reports something, else the active one. A window
// manager keeps a box and its parent together in front, so a box over the
// instrument window would bury the spectrum window just opened beneath it.
QWidget *boxParent() {
    if (QWidget *front = frontWindowWidget())
        return front;
    return QApplication::activeWindow();
}

// A dialog that opens centred on the window it belongs to and inside the
// screen, and stays on that window while the window manager places it. It
// waits for its last picture where the toolkit needs that (LastFrame.h): a
// progress repaints with every step.
template <class Dialog> class Placed : public WaitsForLastFrame<Dialog> {
public:
    Placed(QWidget *owner, QWidget *parent) : WaitsForLastFrame<Dialog>(parent), m_owner(owner) {
        keepDialogOnOwner(this, owner);
    }

protected:
    void showEvent(QShowEvent *e) override {
        Dialog::showEvent(e); // sizes the dialog to its contents
        placeDialog(this, m_owner);
    }

private:
    QPointer<QWidget> m_owner;
};

// Natively on Wayland no window can place itself, nor stay above others: a
// compositor keeps a window above the one it is transient for, so every
// dialog is. (On X11 a widget's parent makes it so; the progress has none
// there.)
void makeTransientFor(QWidget *dialog, QWidget *owner) {
    if (!dialog || !owner || windowsStayAboveByThemselves())
        return;
    dialog->winId();
    owner->winId();
    if (QWindow *window = dialog->windowHandle())
        window->setTransientParent(owner->windowHandle());
}

// A message box is its window's child.
QMessageBox *newMessageBox(QWidget *owner) {
    installAccessibleRoles(); // a dialog, modal, to a screen reader too
    return new Placed<QMessageBox>(owner, owner);
}

// A progress is centred on its owner, but not its child: a window manager
// keeps a dialog's parent just below it, which would bury the windows of a
// batch under their instrument window.
QProgressDialog *newProgressDialog(QWidget *owner) {
    return new Placed<QProgressDialog>(owner, nullptr);
}

// The progress of a batch in an application-modal dialog: while it runs,
// the user can reach no other window, so nothing a batch works on goes
// away under it.
class QtProgress : public Progress {
public:
    explicit QtProgress(int total) {
        installGermanToolkitTexts(); // the cancel button's caption
        m_owner = boxParent();
        m_dialog = newProgressDialog(m_owner);
        m_dialog->setWindowTitle(QApplication::applicationDisplayName());
        // Its one-line label makes it narrow, and a frame drawn by the
        // toolkit (natively on Wayland) centres the bold title between the
        // icon and three buttons of about a line's height each, cutting off
        // what does not fit.
        QFont titleFont = m_dialog->font();
        titleFont.setBold(true);
        const QFontMetrics title(titleFont);
        m_dialog->setMinimumWidth(title.horizontalAdvance(m_dialog->windowTitle()) +
                                  14 * title.height());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // The window manager puts each window the batch opens on top as it
        // maps it, after the program has raised the progress: only a
        // progress kept above other windows stays in sight.
        m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        makeTransientFor(m_dialog, m_owner);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setRange(0, std::max(total, 1));
        // The cancel button, Escape and the close box all stop the batch.
        QObject::connect(m_dialog, &QProgressDialog::canceled, [this] { m_cancelled = true; });
        QObject::connect(m_dialog, &QDialog::rejected, [this] { m_cancelled = true; });
        // Each window a batch opens takes the keyboard as it comes up, and
        // the toolkit drops the keys that reach a window the progress
        // blocks: Escape stops the batch in whichever of the program's
        // windows it is pressed.
        // The dialog's own Escape (its cancel shortcut) is widened to the
        // whole program; a second one would make the key ambiguous.
        bool ownEscape = false;
        for (QShortcut *shortcut : m_dialog->findChildren<QShortcut *>()) {
            if (shortcut->key() == QKeySequence(Qt::Key_Escape)) {
                shortcut->setContext(Qt::ApplicationShortcut);
                ownEscape = true;
            }
        }
        if (!ownEscape) {
            auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_dialog);
            escape->setContext(Qt::ApplicationShortcut);
            QObject::connect(escape, &QShortcut::activated, [this] { m_cancelled = true; });
        }
        m_dialog->show();
        m_shownAt.start();
    }
    ~QtProgress() override {
        // Hidden first, through the dialog's own setVisible: deleting a
        // shown window hides it without calling that.
        if (m_dialog)
            m_dialog->hide();
        delete m_dialog;
    }
    QtProgress(const QtProgress &) = delete;
    QtProgress &operator=(const QtProgress &) = delete;

    void step(int done, const QString &text) override {
        if (!m_dialog) {
            m_cancelled = true;
            return;
        }
        m_dialog->setLabelText(text);
        m_dialog->setValue(done);
        surface(done);
        QCoreApplication::processEvents();
    }
    bool cancelled() override { return m_cancelled || !m_dialog || m_dialog->wasCanceled(); }

private:
    // A compositor puts each new window on top, and a program cannot raise
    // its own: four times a second the progress opens again, over the
    // window opened last, which the compositor then keeps it above. (On
    // X11 it stays on top by itself.) Every window would slow a batch down
    // to a third. A compositor that takes windows as fast as they come
    // (kwin 5.27: some 170 a second) would bury it under 40 windows between
    // two of those times, so it also comes back once a few windows have
    // opened over it: kwin had it 4 to 54 windows down, under the 10 to 22
    // newest most of the time, out of sight.
    void surface(int done) {
        static constexpr int kResurfaceMs = 250;
        static constexpr int kResurfaceWindows = 4;
        if (windowsStayAboveByThemselves() ||
            (m_shownAt.elapsed() < kResurfaceMs && done - m_doneAtShow < kResurfaceWindows))
            return;
        QWidget *front = frontWindowWidget();
        if (!front)
            return;
        m_dialog->hide();
        m_dialog->windowHandle()->setTransientParent(front->windowHandle());
        m_dialog->show();
        m_shownAt.start();
        m_doneAtShow = done;
    }

    QPointer<QWidget> m_owner;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
    QElapsedTimer m_shownAt;
    // How many windows the batch had opened when the progress last came up.
    int m_doneAtShow = 0;
};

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
    QPointer<QMessageBox> box = newMessageBox(boxParent());
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(screenText(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
    delete box;
}

bool QtDesktop::ask(const QString &text, const QString &acceptCaption) {
    QPointer<QMessageBox> box = newMessageBox(boxParent());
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

bool QtDesktop::openUrl(const QString &url) {
    const QUrl address(url);
    if (address.isLocalFile() && !launcherShowsFile(address.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(address);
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

void QtDesktop::runModal(ModalWindow &window) {
    QWidget *w = window.modalWidget();
    if (!w)
        return;
    QPointer<QWidget> guard(w);
    // Over the window it was called from, like a message box.
    QWidget *owner = boxParent();
    if (owner == w)
        owner = nullptr;
    if (!window.modalVisible()) {
        w->ensurePolished();
        placeDialog(w, owner);
    }
    keepDialogOnOwner(w, owner);
    makeTransientFor(w, owner);
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(w, &loop);
    window.modalShow();
    w->activateWindow();
    if (w->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->setWindowModality(Qt::NonModal);
}

std::unique_ptr<Progress> QtDesktop::beginProgress(int total) {
    return std::make_unique<QtProgress>(total);
}

qint64 QtDesktop::availableMemory() {
    return systemAvailableMemory();
}

void setFrontWindowFinder(FrontWindowFinder finder) {
    frontWindowFinder() = finder;
}

} // namespace platform
