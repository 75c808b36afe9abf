// SPDX-License-Identifier: GPL-3.0-or-later
// The real folder chooser, driven through its widgets: what the user types or
// does in it decides the folder that comes back; it speaks German, changes
// nothing on disk and keeps nothing between runs.

#include "../support/TestDatabase.h"
#include "platform/application/Main.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FolderDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

using base::FolderItem;

namespace {

QFileDialog *openDialog() {
    return qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
}

// Types like a user, one key per character (keyClicks cannot type "ƒ").
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Every file below folder, as paths relative to it.
QStringList filesBelow(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// Every entry below folder, folders included.
QStringList entriesBelow(const QString &folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// Runs the real chooser showing folder `shown`, lets `act` work on it while it
// is open, cancels it if it is still open, and returns what it answered.
FolderItem runWith(const QString &shown, const std::function<void(QFileDialog *)> &act,
                   bool *sawDialog) {
    *sawDialog = false;
    // The timer goes with this call: should the dialog not open, it must not
    // fire later, in another test, on what this call has left.
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        QFileDialog *dialog = openDialog();
        if (!dialog)
            return;
        *sawDialog = true;
        dialog->setDirectory(shown);
        act(dialog);
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != dialog)
            modal->close();
        if (openDialog() == dialog)
            dialog->reject();
    });
    return platform::runFolderDialog();
}

QString buttonText(QFileDialog *dialog, QDialogButtonBox::StandardButton which) {
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QPushButton *b = box ? box->button(which) : nullptr;
    return b ? b->text().remove(u'&') : QString();
}

} // namespace

class TestFolderDialog : public QObject {
    Q_OBJECT

public:
    // home: the user's home folder for this run, with its configuration
    // folder (XDG_CONFIG_HOME) inside.
    TestFolderDialog(const QString &home, const QString &config) : m_home(home), m_config(config) {}

private slots:
    void initTestCase();
    void answer_data();
    void answer();
    void germanTexts();
    void questionCancelsInGerman();
    void changesNothing_data();
    void changesNothing();
    void keepsNothing();

private:
    TestDatabase m_dir;
    QString m_top; // <tmp>/klano ƒ with instrument folders and one file
    QString m_home;
    QString m_config;
};

void TestFolderDialog::initTestCase() {
    platform::configureToolkit();
    QVERIFY(m_dir.isValid());
    m_top = m_dir.path(QStringLiteral("klano ƒ"));
    QVERIFY(m_dir.makeDir(QStringLiteral("klano ƒ/Violine")));
    QVERIFY(m_dir.makeDir(QStringLiteral("klano ƒ/Oboe")));
    QVERIFY(m_dir.writeFile(QStringLiteral("klano ƒ/notes.txt"), QByteArray()));
}

// shown: the folder the dialog is showing when the user starts typing.
// typed: the text typed into the name field ("" types nothing).
// key: Return accepts, Escape cancels.
// expected: the folder that must come back, "" for none.
void TestFolderDialog::answer_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    const QString top = QStringLiteral("@");
    QTest::newRow("full path of another folder")
        << QStringLiteral("@/Oboe") << QStringLiteral("@/Violine") << int(Qt::Key_Return)
        << QStringLiteral("@/Violine");
    QTest::newRow("full path from the parent")
        << top << QStringLiteral("@/Violine") << int(Qt::Key_Return) << QStringLiteral("@/Violine");
    QTest::newRow("full path with trailing slash")
        << QStringLiteral("@/Oboe") << QStringLiteral("@/Violine/") << int(Qt::Key_Return)
        << QStringLiteral("@/Violine");
    QTest::newRow("name relative to the shown folder")
        << top << QStringLiteral("Oboe") << int(Qt::Key_Return) << QStringLiteral("@/Oboe");
    QTest::newRow("nothing typed takes the shown folder")
        << QStringLiteral("@/Oboe") << QString() << int(Qt::Key_Return) << QStringLiteral("@/Oboe");
    QTest::newRow("cancel after typing")
        << top << QStringLiteral("@/Violine") << int(Qt::Key_Escape) << QString();
    QTest::newRow("a file is not taken")
        << top << QStringLiteral("@/notes.txt") << int(Qt::Key_Return) << QString();
}

void TestFolderDialog::answer() {
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, expected);
    shown.replace(QLatin1Char('@'), m_top);
    typed.replace(QLatin1Char('@'), m_top);
    expected.replace(QLatin1Char('@'), m_top);

    bool sawDialog = false;
    bool stayedOpen = false;
    QObject scope; // the timer goes with the test
    QTimer::singleShot(0, &scope, [&] {
        QFileDialog *dialog = openDialog();
        if (!dialog)
            return;
        sawDialog = true;
        dialog->setDirectory(shown);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (edit) {
            edit->setFocus();
            typeText(edit, typed);
            QTest::keyClick(edit, Qt::Key(key));
        }
        // Whatever the dialog did not take, the user cancels.
        if (openDialog() == dialog) {
            stayedOpen = true;
            dialog->reject();
        }
    });
    const FolderItem answer = platform::runFolderDialog();

    QVERIFY(sawDialog);
    if (expected.isEmpty()) {
        QVERIFY2(answer.isNone(), qPrintable(answer.absolutePath()));
    } else {
        QVERIFY(!stayedOpen);
        QCOMPARE(answer.absolutePath(), expected);
    }
}

void TestFolderDialog::germanTexts() {
    QString title, lookIn, choose, cancel, warning;
    bool saw = false;
    // The warning's timer goes with the test: where no warning comes (the
    // dialog took the typed folder instead), it would otherwise fire in the
    // next test and write to `warning` gone by then.
    QObject scope;
    runWith(
        m_top,
        [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel")))
                lookIn = label->text();
            choose = buttonText(dialog, QDialogButtonBox::Open);
            cancel = buttonText(dialog, QDialogButtonBox::Cancel);
            // A folder that is not there: Qt's own warning, shown modally.
            // Looked for until it is up: the dialog handles events before
            // it opens the warning, too.
            auto *poll = new QTimer(&scope);
            QObject::connect(poll, &QTimer::timeout, poll, [&warning, poll] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    poll->stop();
                    warning = box->text();
                    box->accept();
                }
            });
            poll->start(5);
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setFocus();
            typeText(edit, m_top + QStringLiteral("/Fagott"));
            QTest::keyClick(edit, Qt::Key_Return);
        },
        &saw);
    QVERIFY(saw);
    QCOMPARE(title, QStringLiteral("Verzeichnis suchen"));
    QCOMPARE(lookIn, QStringLiteral("Suchen in:"));
    QCOMPARE(choose, QStringLiteral("Auswählen"));
    QCOMPARE(cancel, QStringLiteral("Abbrechen"));
    QVERIFY2(warning.contains(QStringLiteral("Das Verzeichnis konnte nicht gefunden werden")),
             qPrintable(warning));

    // The context menu of a text field, as in the dialog's name field.
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text().remove(u'&').section(u'\t', 0, 0);
    QVERIFY2(entries.contains(QStringLiteral("Kopieren")) &&
                 entries.contains(QStringLiteral("Alles auswählen")),
             qPrintable(entries.join(u'|')));
}

// What a user might try on the instrument folder "Violine" shown in the list:
// each must leave the database as it was.
void TestFolderDialog::changesNothing_data() {
    QTest::addColumn<QString>("attempt");
    QTest::newRow("new folder button") << QStringLiteral("new folder button");
    QTest::newRow("new folder from the context menu") << QStringLiteral("new folder action");
    QTest::newRow("rename with F2") << QStringLiteral("F2");
    QTest::newRow("rename from the context menu") << QStringLiteral("rename action");
    QTest::newRow("Delete key") << QStringLiteral("Delete");
    QTest::newRow("delete from the context menu") << QStringLiteral("delete action");
}

void TestFolderDialog::changesNothing() {
    QFETCH(QString, attempt);
    const QStringList before = entriesBelow(m_top);
    bool saw = false;
    bool buttonShown = true;
    runWith(
        m_top,
        [&](QFileDialog *dialog) {
            auto *newFolder = dialog->findChild<QToolButton *>(QStringLiteral("newFolderButton"));
            buttonShown = newFolder && newFolder->isVisible();
            // The list of the shown folder, with "Violine" current.
            QAbstractItemView *list = nullptr;
            for (auto *v : dialog->findChildren<QAbstractItemView *>())
                if (v->isVisible() && v->objectName() != QLatin1String("sidebar") &&
                    (!list || v->objectName() == QLatin1String("listView")))
                    list = v;
            QVERIFY(list);
            QTest::qWait(200); // the file system model lists the folder in a thread
            QModelIndex violine;
            QTRY_VERIFY((violine = list->model()
                                       ->match(list->model()->index(0, 0, list->rootIndex()),
                                               Qt::DisplayRole, QStringLiteral("Violine"))
                                       .value(0))
                            .isValid());
            list->setFocus();
            list->setCurrentIndex(violine);
            auto action = [&](const char *name) {
                auto *a = dialog->findChild<QAction *>(QLatin1String(name));
                if (a && a->isEnabled())
                    a->trigger();
            };
            if (attempt == QLatin1String("new folder button")) {
                if (newFolder && newFolder->isEnabled())
                    newFolder->click();
            } else if (attempt == QLatin1String("new folder action")) {
                action("qt_new_folder_action");
            } else if (attempt == QLatin1String("rename action")) {
                action("qt_rename_action");
            } else if (attempt == QLatin1String("delete action")) {
                action("qt_delete_action");
            } else if (attempt == QLatin1String("F2")) {
                QTest::keyClick(list, Qt::Key_F2);
            } else {
                QTest::keyClick(list, Qt::Key_Delete);
            }
            // A rename editor or a question, should one have opened: answer it.
            if (QWidget *editor = QApplication::focusWidget();
                editor && qobject_cast<QLineEdit *>(editor) &&
                editor->objectName() != QLatin1String("fileNameEdit")) {
                QTest::keyClicks(editor, QStringLiteral("Umbenannt"));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click()
                                              : box->accept();
            QTest::qWait(100);
        },
        &saw);
    QVERIFY(saw);
    QVERIFY(!buttonShown);
    QCOMPARE(entriesBelow(m_top), before);
}

// Qt's dialog keeps its history and last folder in QtProject.conf below the
// user's configuration folder, from where the next run would read them.
void TestFolderDialog::keepsNothing() {
    bool saw = false;
    runWith(
        m_top + QStringLiteral("/Oboe"),
        [](QFileDialog *dialog) { QMetaObject::invokeMethod(dialog, &QDialog::accept); }, &saw);
    QVERIFY(saw);
    runWith(
        m_top, [](QFileDialog *) {}, &saw);
    QCoreApplication::processEvents();
    QCOMPARE(filesBelow(m_config), QStringList());
    QCOMPARE(filesBelow(m_home + QStringLiteral("/.config")), QStringList());
}

// The desktop's yes-or-cancel question: its cancel button is the toolkit's,
// in German, the default and the answer of Escape.
void TestFolderDialog::questionCancelsInGerman() {
    QString accept, cancel;
    bool cancelIsDefault = false;
    QObject scope; // the timer goes with the test
    QTimer::singleShot(0, &scope, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *b : box->buttons())
            (box->buttonRole(b) == QMessageBox::RejectRole ? cancel : accept) =
                b->text().remove(u'&');
        cancelIsDefault =
            box->defaultButton() != nullptr && box->defaultButton() == box->escapeButton();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    platform::QtDesktop desktop;
    const bool accepted =
        desktop.ask(QStringLiteral("Sollen 40 Töne gezeigt werden?"), QStringLiteral("Zeigen"));
    QVERIFY(!accepted);
    QCOMPARE(accept, QStringLiteral("Zeigen"));
    QCOMPARE(cancel, QStringLiteral("Abbrechen"));
    QVERIFY(cancelIsDefault);
}

int main(int argc, char **argv) {
    // The user's home and configuration folders for this run, set before Qt
    // looks them up.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString config = home.filePath(QStringLiteral("config"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QApplication app(argc, argv);
    TestFolderDialog test(home.path(), config);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_folderdialog.moc"
