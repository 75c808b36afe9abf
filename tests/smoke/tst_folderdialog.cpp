// The real folder chooser, driven through its widgets: what the user types or
// does in it decides the folder that comes back.

#include "platform/FolderDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using platform::FolderItem;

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

} // namespace

class TestFolderDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answer_data();
    void answer();

private:
    QTemporaryDir m_dir;
    QString m_top; // <tmp>/klano ƒ with instrument folders and one file
};

void TestFolderDialog::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir root(m_dir.path());
    m_top = root.filePath(QStringLiteral("klano ƒ"));
    QVERIFY(QDir().mkpath(m_top + QStringLiteral("/Violine")));
    QVERIFY(QDir().mkpath(m_top + QStringLiteral("/Oboe")));
    QFile file(m_top + QStringLiteral("/notes.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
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
    QTimer::singleShot(0, this, [&] {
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

QTEST_MAIN(TestFolderDialog)
#include "tst_folderdialog.moc"
