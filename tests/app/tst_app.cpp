// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: start-up, the folder check and the opening of
// instrument windows.

#include "../support/KlanoFixture.h"

#include "../support/RecordingDesktop.h"
#include "app/App.h"
#include "instrument/InstrWindow.h"
#include "menus/Menu1.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"

#include <QtTest>

namespace {
// Expected when the choice is cancelled or the folder is refused for its place or name; CONTENTS
// has not been looked at then.
const QString oneLine =
    QStringLiteral("Bitte wählen Sie einen Instrumentenordner im Ordner \"klano ƒ\"");
// Expected when the folder lies in the right place but its CONTENTS is missing, empty or itself a
// folder. A carriage return parts the two lines.
const QString twoLines = QStringLiteral("Konnte die 'CONTENTS'-Daten nicht finden\r") + oneLine;
// Marker for the contentFile column, not a path: openFolder compares with it and then expects
// ContentFile to keep its earlier value.
const QString unchanged = QStringLiteral("<unchanged>");
} // namespace

// Drives one application object through all cases, with the recording desktop answering folder
// requests and noting beeps and messages. Qt Test runs the slots in the order they are declared,
// and that order matters: initTestCase creates the application, the start-up case reads the state
// it left, and the shutdown case has to stay last because App() is null afterwards.
class TstApp : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;
    KlanoFixture fx;

    // Answers left in the queue would be handed to the next case, and old beeps and messages would
    // spoil its counts.
    void resetDesk() {
        desk.folderAnswers.clear();
        desk.messages.clear();
        desk.beeps = 0;
        desk.modalRuns = 0;
        // The hooks capture locals of their test function by reference, so none may outlive it.
        desk.onMessage = nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(fx.isValid());
        _NewAppInstance();
        _ApplicationAddMenuHandlers();
        QVERIFY(App());
        // Rand is 0 until the open event; the start-up case then finds 32.
        QCOMPARE(App()->Rand, 0);
        App()->Event_Open();
    }

    // Qt Test calls this after each data row too, so every row of openFolder starts without
    // windows and with an empty record.
    void cleanup() {
        closeAllWindows();
        resetDesk();
    }

    void startupInstallsTheOneMenuBarAndTheHandlers() {
        QCOMPARE(platform::Application::instance(), static_cast<platform::Application *>(App()));
        QCOMPARE(App()->menuBar(), &Menu1::instance());
        QCOMPARE(platform::MenuBar::current(), &Menu1::instance());
        QVERIFY(App()->hasMenuHandler("Ueber"));
        QVERIFY(App()->hasMenuHandler("AblageÖffnen"));
        // These commands must find no handler at the application itself.
        for (const char *other : {"AblageSchließen", "FileQuit", "EditCopy", "BearbeitendB"})
            QVERIFY2(!App()->hasMenuHandler(QString::fromUtf8(other)), other);
        QCOMPARE(App()->Rand, 32);
        QCOMPARE(AblageÖffnen(), Menu1::instance().find("AblageÖffnen"));
        QCOMPARE(Ueber(), Menu1::instance().find("Ueber"));
    }

    // The rows fall into three groups. A folder refused for its place leaves ContentFile alone;
    // one in the right place with unusable CONTENTS has already set ContentFile when the message
    // comes; a valid one sets it and opens a window.
    void openFolder_data() {
        QTest::addColumn<QString>("chosen");  // relative to the fixture; null: cancelled
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("windows");
        QTest::addColumn<QString>("contentFile"); // relative, or unchanged

        // A null string queues no answer, which the desktop double treats as a cancelled dialog;
        // it brings the same message as a wrong folder.
        QTest::newRow("cancelled") << QString() << oneLine << 0 << unchanged;
        QTest::newRow("a file") << "klano ƒ/Violine/CONTENTS" << oneLine << 0 << unchanged;
        QTest::newRow("missing folder") << "klano ƒ/Gibtsnicht" << oneLine << 0 << unchanged;
        QTest::newRow("the top folder itself") << "klano ƒ" << oneLine << 0 << unchanged;
        // Sub has no CONTENTS either, yet the one-line message is expected: the place is checked
        // first.
        QTest::newRow("two levels down") << "klano ƒ/Violine/Sub" << oneLine << 0 << unchanged;
        // This folder holds a good CONTENTS line, so only the name of its parent can cause the
        // refusal.
        QTest::newRow("top folder without ƒ") << "klano/Oboe" << oneLine << 0 << unchanged;
        QTest::newRow("no CONTENTS") << "klano ƒ/Ohne" << twoLines << 0 << "klano ƒ/Ohne/CONTENTS";
        QTest::newRow("empty CONTENTS")
            << "klano ƒ/Leer" << twoLines << 0 << "klano ƒ/Leer/CONTENTS";
        QTest::newRow("CONTENTS is a folder")
            << "klano ƒ/Ordner" << twoLines << 0 << "klano ƒ/Ordner/CONTENTS";
        QTest::newRow("valid") << "klano ƒ/Violine" << QString() << 1 << "klano ƒ/Violine/CONTENTS";
        // The top folder's name is compared without regard to case, and the next row shows that
        // this includes the hooked f.
        QTest::newRow("top folder in capitals")
            << "KLANO ƒ/Horn" << QString() << 1 << "KLANO ƒ/Horn/CONTENTS";
        QTest::newRow("capital hooked f")
            << "KLANO Ƒ/Tuba" << QString() << 1 << "KLANO Ƒ/Tuba/CONTENTS";
    }

    void openFolder() {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(int, windows);
        QFETCH(QString, contentFile);

        // Nothing is created at this path; it only gives ContentFile a known value, so that a
        // change can be told from none.
        const base::FolderItem before(fx.path("vorher/CONTENTS"));
        App()->ContentFile = before;
        if (!chosen.isNull())
            desk.folderAnswers.push_back(fx.item(chosen));
        // The beep comes before the message box.
        int beepsAtMessage = -1;
        desk.onMessage = [&](const QString &) { beepsAtMessage = desk.beeps; };

        // The action counts as handled even when the choice is cancelled or refused.
        QVERIFY(App()->_AblageÖffnen_Action());

        // An empty queue shows that the answer was really asked for.
        QVERIFY(desk.folderAnswers.empty());
        if (message.isEmpty()) {
            QCOMPARE(desk.messages, QStringList());
            QCOMPARE(desk.beeps, 0);
        } else {
            QCOMPARE(desk.messages, QStringList{message});
            QCOMPARE(desk.beeps, 1);
            QCOMPARE(beepsAtMessage, 1);
        }
        QCOMPARE(int(KlanoFixture::instrWindows().size()), windows);
        const base::FolderItem expected = contentFile == unchanged ? before : fx.item(contentFile);
        QCOMPARE(App()->ContentFile.absolutePath(), expected.absolutePath());
    }

    void checkAlone_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("valid") << "klano ƒ/Violine" << true;
        QTest::newRow("empty CONTENTS") << "klano ƒ/Leer" << false;
        QTest::newRow("volume root") << "/" << false;
    }

    // check opens nothing by itself: it only answers, and tells the user.
    void checkAlone() {
        QFETCH(QString, chosen);
        QFETCH(bool, accepted);
        // The root is passed as it stands, since fx.item would put the temporary folder in front
        // of it; null becomes an item without a path.
        const base::FolderItem item = chosen.isNull()          ? base::FolderItem()
                                      : chosen.startsWith('/') ? base::FolderItem(chosen)
                                                               : fx.item(chosen);
        QCOMPARE(App()->check(item), accepted);
        QCOMPARE(desk.beeps, accepted ? 0 : 1);
        QCOMPARE(desk.messages.size(), accepted ? 0 : 1);
        QCOMPARE(int(KlanoFixture::instrWindows().size()), 0);
    }

    void newWindowTakesTheFolderNameAndFolder() {
        desk.folderAnswers.push_back(fx.item("klano ƒ/Violine"));
        App()->Event_NewDocument();
        const auto wins = KlanoFixture::instrWindows();
        QCOMPARE(int(wins.size()), 1);
        QCOMPARE(wins[0]->title(), QStringLiteral("Violine"));
        QCOMPARE(wins[0]->InstrFolder, fx.item("klano ƒ/Violine"));
        QVERIFY(wins[0]->isVisible());
        // OpenInstrument got the CONTENTS file: its one line is one row.
        auto *list = wins[0]->control<platform::ListBox>("ListBox1");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 1);
    }

    void sameFolderTwiceGivesTwoWindows() {
        desk.folderAnswers.push_back(fx.item("klano ƒ/Violine"));
        desk.folderAnswers.push_back(fx.item("klano ƒ/Violine"));
        // Goes by the command's name through the installed handler, where openFolder calls the
        // action directly.
        QVERIFY(App()->routeMenuCommand("AblageÖffnen"));
        QVERIFY(App()->routeMenuCommand("AblageÖffnen"));
        const auto wins = KlanoFixture::instrWindows();
        QCOMPARE(int(wins.size()), 2);
        QVERIFY(wins[0] != wins[1]);
        for (const auto &w : wins)
            QCOMPARE(w->title(), QStringLiteral("Violine"));
        QCOMPARE(desk.beeps, 0);
    }

    void enablingTurnsOnOpenAndAboutOnly() {
        Menu1 &bar = Menu1::instance();
        // Starting with everything off shows which items get enabled. A failing QVERIFY2 leaves
        // only the lambda, so the remaining items are still checked.
        bar.forEach([](platform::MenuItem &i) { i.setEnabled(false); });
        App()->Event_EnableMenuItems();
        bar.forEach([](platform::MenuItem &i) {
            const bool expected = i.name() == "AblageÖffnen" || i.name() == "Ueber";
            QVERIFY2(i.isEnabled() == expected, qPrintable(i.name()));
        });
        // It disables nothing.
        bar.forEach([](platform::MenuItem &i) { i.setEnabled(true); });
        App()->Event_EnableMenuItems();
        bar.forEach([](platform::MenuItem &i) { QVERIFY2(i.isEnabled(), qPrintable(i.name())); });
    }

    // The event loop starts with the open event, then the new-document
    // event, which asks for a folder before any window exists.
    void runAsksForAFolderFirst() {
        // Cleared so that the 32 below proves run() sent the open event itself.
        App()->Rand = 0;
        int windowsAtMessage = -1;
        desk.onMessage = [&](const QString &) {
            windowsAtMessage = int(platform::Window::openWindows().size());
            // Ends the event loop from inside the message; without it run() would not return. No
            // folder answer is queued, so the request counts as cancelled and the message is sure
            // to come.
            App()->quit();
        };
        App()->run();
        QCOMPARE(App()->Rand, 32);
        QCOMPARE(desk.messages, QStringList{oneLine});
        QCOMPARE(desk.beeps, 1);
        // A value of -1 would mean no message came; 0 means no window of any kind was open at that
        // moment.
        QCOMPARE(windowsAtMessage, 0);
    }

    void shutdownReleasesEverything() {
        _Shutdown();
        // Lets events still queued by the shutdown run before the pointers are checked.
        QCoreApplication::processEvents();
        QCOMPARE(App(), nullptr);
        QCOMPARE(platform::Application::instance(), nullptr);
        QCOMPARE(platform::MenuBar::current(), nullptr);
    }
};

QTEST_MAIN(TstApp)
#include "tst_app.moc"
