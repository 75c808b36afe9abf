// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser's places: within a run it opens where the user last
// chose a folder (the folder that held it), a cancel changes nothing, and
// its side bar offers the folders the program names where they exist.

#include "../support/TestDatabase.h"
#include "platform/desktop/FolderDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <functional>

namespace {

struct Seen {
    bool dialog = false;
    QString openedIn;
    QList<QUrl> sideBar;
};

// Runs the real chooser, notes where it opened and what its side bar
// offers, then lets act answer it (cancel when act leaves it open).
QString runWith(Seen &seen, const std::function<void(QFileDialog *)> &act) {
    seen = Seen{};
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.dialog = true;
        seen.openedIn = dialog->directory().absolutePath();
        seen.sideBar = dialog->sidebarUrls();
        act(dialog);
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    const base::FolderItem chosen = platform::runFolderDialog();
    return chosen ? chosen.absolutePath() : QString();
}

// Chooses folder as a user who went there and pressed "Auswählen".
std::function<void(QFileDialog *)> choose(const QString &folder) {
    return [folder](QFileDialog *d) {
        d->setDirectory(folder);
        QMetaObject::invokeMethod(d, &QDialog::accept);
    };
}

} // namespace

class TstFolderPlaces : public QObject {
    Q_OBJECT

    TestDatabase m_db;
    QString m_top;

private slots:
    void initTestCase() {
        m_top = QDir(m_db.path()).filePath(QStringLiteral("klano ƒ"));
        QVERIFY(QDir().mkpath(m_top + QStringLiteral("/Oboe")));
        QVERIFY(QDir().mkpath(m_top + QStringLiteral("/Horn")));
    }

    // First the order matters: nothing has been chosen in this run yet.
    void opensWhereTheLastChoiceWas() {
        Seen seen;
        runWith(seen, [](QFileDialog *) {});
        QVERIFY(seen.dialog);
        QCOMPARE(seen.openedIn, QDir::currentPath());

        QCOMPARE(runWith(seen, choose(m_top + QStringLiteral("/Oboe"))),
                 QDir::cleanPath(m_top + QStringLiteral("/Oboe")));
        runWith(seen, [](QFileDialog *) {});
        QCOMPARE(seen.openedIn, QDir::cleanPath(m_top));

        // A cancel, even after moving elsewhere, leaves the place as it was.
        runWith(seen, [](QFileDialog *d) { d->setDirectory(QDir::rootPath()); });
        runWith(seen, [](QFileDialog *) {});
        QCOMPARE(seen.openedIn, QDir::cleanPath(m_top));

        // A folder that has gone since: the chooser opens as it would at first.
        QTemporaryDir gone;
        QVERIFY(QDir().mkpath(gone.filePath(QStringLiteral("a/b"))));
        runWith(seen, choose(gone.filePath(QStringLiteral("a/b"))));
        QVERIFY(QDir(gone.filePath(QStringLiteral("a"))).removeRecursively());
        runWith(seen, [](QFileDialog *) {});
        QCOMPARE(seen.openedIn, QDir::currentPath());
    }

    void sideBarOffersThePlaces() {
        platform::setFolderDialogPlaces({m_top, m_db.path() + QStringLiteral("/nicht da")});
        Seen seen;
        runWith(seen, [](QFileDialog *) {});
        QVERIFY(seen.sideBar.contains(QUrl::fromLocalFile(m_top)));
        QVERIFY(!seen.sideBar.contains(QUrl::fromLocalFile(m_db.path() + "/nicht da")));
        // The toolkit's own places stay.
        QVERIFY(seen.sideBar.contains(QUrl::fromLocalFile(QDir::homePath())));

        platform::setFolderDialogPlaces({});
        runWith(seen, [](QFileDialog *) {});
        QVERIFY(!seen.sideBar.contains(QUrl::fromLocalFile(m_top)));
    }
};

QTEST_MAIN(TstFolderPlaces)
#include "tst_folderplaces.moc"
