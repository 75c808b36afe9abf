// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/FolderDialog.h"

#include "platform/desktop/DialogPlacement.h"
#include "platform/desktop/ToolkitSettings.h"
#include "platform/windowsystem/Activation.h"
#include "platform/windowsystem/LastFrame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QtGlobal>

namespace platform {

namespace {

// Within one run only: where the chooser was when the user last chose.
QString &lastChoiceFolder() {
    static QString folder;
    return folder;
}

QStringList &places() {
    static QStringList folders;
    return folders;
}

// Qt's own folder dialog (Qt 6.4 to 6.8; both ends are checked by the typed
// paths of tst_folderdialog, which tell when a newer Qt needs this too)
// mirrors the text of its name field into the
// selection of its list and, after every change of that selection, writes the
// selected names back into the field unless the field has the keyboard focus.
// The old selection is only dropped while the field has the focus, too. When
// keys reach the field while Qt counts the dialog as inactive (no window
// manager, e.g. on a virtual X server, or input focus left elsewhere), a typed
// path such as "/home/…" piles up the selection "/", "/home" … and the field
// turns into '"/" "home"/…'; Return then answers with "/" instead of the typed
// folder. (It waits for its last picture where the toolkit needs that,
// LastFrame.h: its text cursor blinks.) So a key for the field first makes the dialog active and
// gives the field the focus, as it has when a user types into it on a desktop. The activation is
// the window system's answer to a request and comes later, so the key waits for it: the field's
// focus counts only in an active window.
class FolderChooser : public WaitsForLastFrame<QFileDialog> {
public:
    explicit FolderChooser(QWidget *parent)
        : WaitsForLastFrame<QFileDialog>(parent), m_owner(parent) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        setOption(QFileDialog::DontUseNativeDialog, true);
        // The viewer only ever reads the database: no new folders, no
        // renaming (F2) and no deleting from inside the chooser.
        setOption(QFileDialog::ReadOnly, true);
        // The option alone leaves "New Folder" working; its button and menu
        // action go, and the actions that change the disk lose their work.
        if (auto *newFolder = findChild<QToolButton *>(QStringLiteral("newFolderButton"))) {
            newFolder->setEnabled(false);
            newFolder->hide();
        }
        for (const char *name : {"qt_new_folder_action", "qt_rename_action", "qt_delete_action"}) {
            if (auto *action = findChild<QAction *>(QLatin1String(name))) {
                action->setEnabled(false);
                action->setVisible(false);
                action->disconnect();
            }
        }
#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0) // checked on 6.4 and 6.8
        m_nameField = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (m_nameField)
            m_nameField->installEventFilter(this);
#endif
        keepDialogOnOwner(this, parent);
    }

protected:
    // A large desktop scale or font leaves less room than the dialog's own
    // first size: it opens cut down to the screen's free area.
    void showEvent(QShowEvent *e) override {
        QFileDialog::showEvent(e);
        placeDialog(this, m_owner);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_nameField && event->type() == QEvent::KeyPress &&
            !m_nameField->hasFocus()) {
            activateBeforeGoingOn(this);
            m_nameField->setFocus(Qt::OtherFocusReason);
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QLineEdit *m_nameField = nullptr;
    QPointer<QWidget> m_owner;
};

} // namespace

base::FolderItem runFolderDialog() {
    // Qt's dialog reads its history when it is made and writes it back when
    // it goes: both must find the settings sent nowhere first.
    keepNoToolkitSettings();
    installGermanToolkitTexts();
    // On the heap and watched: should its parent window go while the dialog
    // runs, Qt deletes the dialog with it.
    QPointer<FolderChooser> dialog = new FolderChooser(QApplication::activeWindow());
    if (const QString &last = lastChoiceFolder(); !last.isEmpty() && QFileInfo(last).isDir())
        dialog->setDirectory(last);
    QList<QUrl> sideBar = dialog->sidebarUrls();
    for (const QString &place : places()) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(place).absoluteFilePath());
        if (QFileInfo(place).isDir() && !sideBar.contains(url))
            sideBar.append(url);
    }
    dialog->setSidebarUrls(sideBar);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return {};
    const QStringList chosen = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    if (chosen.isEmpty())
        return {};
    lastChoiceFolder() = QFileInfo(chosen.first()).absolutePath();
    return base::FolderItem(chosen.first());
}

void setFolderDialogPlaces(const QStringList &folders) {
    places() = folders;
}

} // namespace platform
