// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument folders reached through symbolic links: a folder is accepted
// when it lies directly inside "klano ƒ" as chosen or once the links are
// resolved, and keeps the name it was chosen by.

#include "../support/KlanoFixture.h"

#include "../support/RecordingDesktop.h"
#include "app/App.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"

#include <QFile>
#include <QtTest>

namespace {
const QString oneLine =
    QStringLiteral("Bitte wählen Sie einen Instrumentenordner im Ordner \"klano ƒ\"");
const QString twoLines = QStringLiteral("Konnte die 'CONTENTS'-Daten nicht finden\r") + oneLine;
} // namespace

class TstLinks : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;
    KlanoFixture fx;

    // A symbolic link at rel (relative to the fixture) to target (relative
    // to the fixture too, or absolute).
    void link(const QString &target, const QString &rel) {
        QVERIFY(fx.makeDir(QFileInfo(fx.path(rel)).path().mid(fx.path().size() + 1)));
        QVERIFY2(QFile::link(target.startsWith(u'/') ? target : fx.path(target), fx.path(rel)),
                 qPrintable(rel));
    }

private slots:
    void initTestCase() {
        QVERIFY(fx.isValid());
        startTestApplication();
        // A plain name for the top folder, and what else links lead to.
        link("klano ƒ", "kdb");
        QVERIFY(fx.writeFile("Datenbank/Bratsche/CONTENTS", KlanoFixture::contentsLine() + "\n"));
        link("Datenbank", "links/klano ƒ");
        link("klano ƒ/Violine", "woanders/Geige");
        link("klano ƒ/Violine/Sub", "woanders/Tief");
        link("klano/Oboe", "woanders/Oboe");
        link("klano ƒ/Gibtsnicht", "woanders/Weg");
        link("woanders/Schleife2", "woanders/Schleife1");
        link("woanders/Schleife1", "woanders/Schleife2");
        link("woanders/Schleife1", "kdb-schleife/Violine");
    }

    void cleanup() {
        closeAllWindows();
        desk.folderAnswers.clear();
        desk.messages.clear();
        desk.beeps = 0;
    }

    void linkedFolders_data() {
        QTest::addColumn<QString>("chosen");  // relative to the fixture
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("title");

        QTest::newRow("a plain name linked to the top folder")
            << "kdb/Violine" << QString() << "Violine";
        QTest::newRow("a link named \"klano ƒ\" to another folder")
            << "links/klano ƒ/Bratsche" << QString() << "Bratsche";
        QTest::newRow("a link to the instrument folder from elsewhere")
            << "woanders/Geige" << QString() << "Geige";
        QTest::newRow("the top folder through its plain name") << "kdb" << oneLine << QString();
        QTest::newRow("a link two levels down") << "woanders/Tief" << oneLine << QString();
        QTest::newRow("through the plain name, two levels down")
            << "kdb/Violine/Sub" << oneLine << QString();
        QTest::newRow("a link into a top folder without ƒ")
            << "woanders/Oboe" << oneLine << QString();
        QTest::newRow("through the plain name, no CONTENTS") << "kdb/Ohne" << twoLines << QString();
        QTest::newRow("through the plain name, empty CONTENTS")
            << "kdb/Leer" << twoLines << QString();
        QTest::newRow("a dangling link") << "woanders/Weg" << oneLine << QString();
        QTest::newRow("a loop of links") << "woanders/Schleife1" << oneLine << QString();
        QTest::newRow("a loop of links under a plain name")
            << "kdb-schleife/Violine" << oneLine << QString();
    }

    void linkedFolders() {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(QString, title);
        desk.folderAnswers.push_back(fx.item(chosen));

        QVERIFY(App()->_AblageÖffnen_Action());

        const auto wins = KlanoFixture::instrWindows();
        if (!message.isEmpty()) {
            QCOMPARE(desk.messages, QStringList{message});
            QCOMPARE(desk.beeps, 1);
            QCOMPARE(int(wins.size()), 0);
            return;
        }
        QCOMPARE(desk.messages, QStringList());
        QCOMPARE(desk.beeps, 0);
        QCOMPARE(int(wins.size()), 1);
        // The folder keeps the name and path it was chosen by.
        QCOMPARE(wins[0]->title(), title);
        QCOMPARE(wins[0]->InstrFolder, fx.item(chosen));
        QCOMPARE(App()->ContentFile, fx.item(chosen + "/CONTENTS"));
        auto *list = wins[0]->control<platform::ListBox>("ListBox1");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 1);
    }
};

QTEST_MAIN(TstLinks)
#include "tst_links.moc"
