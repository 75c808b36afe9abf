#include "platform/FolderDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace platform {

namespace {

// Qt 6.4's own dialog can answer a path typed into its name field (full path,
// no trailing "/", then Return) with the folder it was showing instead of the
// typed one. The text in the field at the moment of acceptance is what the
// user meant, so it wins whenever it names an existing folder.
class FolderChooser : public QFileDialog {
public:
    explicit FolderChooser(QWidget *parent) : QFileDialog(parent) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        setOption(QFileDialog::DontUseNativeDialog, true);
    }

    QString chosenFolder() const { return m_chosen; }

    void accept() override {
        const QString typed = typedFolder();
        QFileDialog::accept();
        if (result() != QDialog::Accepted)
            return; // the dialog went on (e.g. it opened a folder): nothing chosen yet
        if (!typed.isEmpty()) {
            m_chosen = typed;
            return;
        }
        const QStringList files = selectedFiles();
        m_chosen = files.isEmpty() ? QString() : QDir::cleanPath(files.first());
    }

private:
    // The folder named by the name field, resolved against the folder shown;
    // empty when the field names no existing folder.
    QString typedFolder() const {
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return {};
        const QString text = edit->text();
        if (text.trimmed().isEmpty())
            return {};
        const QFileInfo info(QDir(directory()).absoluteFilePath(text));
        if (!info.isDir())
            return {};
        return QDir::cleanPath(info.absoluteFilePath());
    }

    QString m_chosen;
};

} // namespace

FolderItem runFolderDialog() {
    FolderChooser dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFolder().isEmpty())
        return {};
    return FolderItem(dialog.chosenFolder());
}

} // namespace platform
