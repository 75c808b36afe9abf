// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/DocumentWindow.h"

#include "platform/window/Window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {

QPointer<QWidget> &theWindow() {
    static QPointer<QWidget> w;
    return w;
}

QTextBrowser *browserOf(QWidget *w) {
    return w ? w->findChild<QTextBrowser *>() : nullptr;
}

QWidget *makeWindow(QWidget *parent) {
    auto *w = new QWidget(parent, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("documentWindow"));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *browser = new QTextBrowser(w);
    browser->setReadOnly(true);
    // Nothing leaves the page: links within it scroll, any other is left
    // alone (a link of the page to the web would need the missing browser).
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl &url) {
        const QUrl page = browser->source();
        if (url.hasFragment() && (url.isRelative() ? url.path().isEmpty()
                                                   : url.adjusted(QUrl::RemoveFragment) ==
                                                         page.adjusted(QUrl::RemoveFragment)))
            browser->scrollToAnchor(url.fragment());
    });
    layout->addWidget(browser);
    // Closed like a dialog, as well as by its close box.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(close, &QShortcut::activated, w, &QWidget::close);
    // Room for the pictures at their size, within the screen.
    QSize size(760, 640);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    w->resize(size);
    return w;
}

} // namespace

bool showDocumentWindow(const QString &htmlFile, const QString &title, Window *over) {
    const QFileInfo file(htmlFile);
    if (!file.isFile() || !file.isReadable())
        return false;
    QWidget *parent = over ? over->widget() : nullptr;
    QPointer<QWidget> &w = theWindow();
    // It belongs to the window it was opened over; over another, a new one.
    if (w && w->parentWidget() != parent) {
        w->close();
        delete w;
    }
    if (!w) {
        w = makeWindow(parent);
        // Where the window system lets a program place its windows, over the
        // window it was opened from and inside that window's screen.
        if (parent) {
            QRect frame(QPoint(0, 0), w->size());
            frame.moveCenter(parent->frameGeometry().center());
            if (const QScreen *screen = parent->screen()) {
                const QRect room = screen->availableGeometry();
                frame.moveLeft(std::clamp(frame.left(), room.left(),
                                          std::max(room.left(), room.right() - frame.width())));
                frame.moveTop(std::clamp(frame.top(), room.top(),
                                         std::max(room.top(), room.bottom() - frame.height())));
            }
            w->move(frame.topLeft());
        }
    }
    w->setWindowTitle(title);
    QTextBrowser *browser = browserOf(w);
    browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    browser->setAccessibleName(title);
    w->show();
    w->raise();
    w->activateWindow();
    browser->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget *documentWindow() {
    return theWindow();
}

} // namespace platform
