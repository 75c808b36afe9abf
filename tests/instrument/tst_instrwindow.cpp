// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument window end to end: opening a folder, matching tone files,
// the show command, information box, copy and drag, and phases.
#include "InstrTestSupport.h"

using namespace instrtest;

// Tests the instrument window by building folders with a CONTENTS list and tone files, opening
// them and working the window's controls. Where the input varies, a slot ending in _data supplies
// the rows and the slot of the same name without that ending reads them with QFETCH. Effects
// outside the window, such as messages, questions, clipboard text and drags, are read back from
// the shared desk object. Spectrum windows are found in the instrument window's win vector, where
// entry 0 stays empty and the first opened window stands at index 1. Several tests share the oboe
// folder, in which row 3 has no tone file.
class TestInstrWindow : public QObject, public OboeSession {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and cleanup() after each test function and
    // each data row. A failed check returns early from its test, but endOboeCase() still runs
    // before the next one.
    void initTestCase() { startOboeSession(); }
    void cleanup() { endOboeCase(); }

    void layout();
    void openFillsFieldsAndCount();
    void matchesToneFiles_data();
    void matchesToneFiles();
    void badContents_data();
    void badContents();
    void contentsGoneBeforeOpening_data();
    void contentsGoneBeforeOpening();
    void contentsBeyondTheRowLimitIsCut_data();
    void contentsBeyondTheRowLimitIsCut();

    void selectionSetsButtonAndHint();
    void showOpensOneWindowPerSelectedRow();
    void showStopsAtRowWithoutFile_data();
    void showStopsAtRowWithoutFile();
    void showSameRowTwice();
    void listRowsFollowTheListFontNotTheDesktops();
    void phaseCheckBoxGivesNewWindowsPhases();
    void newWindowsOpenFilledInOverTheInstrumentWindow();
    void bigSelectionAsksFirst_data();
    void bigSelectionAsksFirst();
    void phaseMenuCommandTogglesCheckBox();

    void informationBox();
    void summaryCopyAndDrag_data();
    void summaryCopyAndDrag();
    void nothingWithoutCurrentRow();
};

// Looks at a window made by create() alone, with no folder opened: the list is empty and the count
// label carries no number yet.
void TestInstrWindow::layout() {
    auto w = InstrWindow::create();
    QCOMPARE(w->title(), QStringLiteral("Instrument"));
    QCOMPARE(w->contentSize(), QSize(640, 478));
    QVERIFY(w->isVisible());
    // One empty entry is there from the start, so the number of spectrum windows is win.size() -
    // 1.
    QCOMPARE(w->win.size(), std::size_t(1));
    QVERIFY(!w->win[0]);
    QVERIFY(!w->closeSpect);

    auto *list = listOf(w);
    QCOMPARE(list->geometry(), QRect(20, 14, 600, 430));
    QCOMPARE(list->rowCount(), 0);
    const auto *model = list->widget()->findChild<QAbstractItemModel *>();
    QVERIFY(model);
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings << model->headerData(c, Qt::Horizontal).toString();
    // The parentheses around the list keep the commas inside its braces from splitting the macro's
    // arguments.
    QCOMPARE(headings, (QStringList{"Ton", "Nr.", "Obertöne", "Pegel", "Frequenz", "(gemessen)",
                                    "Start", "Dauer", "Spektral", "Name", "Pfad"}));
    const std::vector<int> widths{52, 48, 68, 56, 82, 82, 68, 68, 82, 0, -1};
    for (int c = 0; c < 11; ++c)
        QCOMPARE(list->columnWidth(c), widths[std::size_t(c)]);

    auto *button = w->control<PushButton>(QStringLiteral("ButtonZeigen"));
    QCOMPARE(button->geometry(), QRect(20, 452, 110, 20));
    QCOMPARE(button->caption(), QStringLiteral("Zeigen"));
    // With nothing selected the button is off and the hint is shown; selectionSetsButtonAndHint()
    // covers the change to the opposite state.
    QVERIFY(!button->isEnabled());
    auto *hint = w->control<Label>(QStringLiteral("StaticText3"));
    QCOMPARE(hint->geometry(), QRect(149, 453, 160, 20));
    QCOMPARE(hint->text(), QStringLiteral("(Bitte Ton /Töne wählen)"));
    QVERIFY(hint->isVisible());
    auto *phase = w->control<CheckBox>(QStringLiteral("Phase"));
    QCOMPARE(phase->geometry(), QRect(321, 453, 130, 20));
    QCOMPARE(phase->caption(), QStringLiteral("Phasen anzeigen"));
    QVERIFY(!phase->value());
    auto *count = w->control<Label>(QStringLiteral("StaticText1"));
    QCOMPARE(count->geometry(), QRect(462, 453, 160, 20));
    QCOMPARE(count->text(), QStringLiteral("Anzahl der Töne:"));

    // 12-point texts, at the 72 dpi of the window design: 12 pixels.
    for (const char *name : {"ListBox1", "StaticText3", "Phase", "StaticText1"})
        QVERIFY2(w->control<platform::Control>(name)->widget()->font().pixelSize() == 12, name);

    // The list follows every edge, the row below keeps to the bottom left.
    w->resizeContent(QSize(1000, 600));
    // The content grew by 360 in width and 122 in height, so the list goes from 600 x 430 to 960 x
    // 552. The row below moves down by the same 122, from 452 to 574 and from 453 to 575, and
    // keeps its x positions.
    QCOMPARE(list->geometry(), QRect(20, 14, 960, 552));
    QCOMPARE(button->geometry(), QRect(20, 574, 110, 20));
    QCOMPARE(count->geometry(), QRect(462, 575, 160, 20));
}

void TestInstrWindow::openFillsFieldsAndCount() {
    // The first line fills all fields by position: three characters of name, then fields of fixed
    // width with one blank between them. The ten X stand in a gap before the start time and the
    // tail comes after the last field, so neither may turn up in a cell.
    const QByteArray contents =
        " A4   1  12 -20.0   440.00   440.50XXXXXXXXXX 0.100  1.500   1234.5tail\n"
        "Bb3   2  10 -18.0   233.08   233.00\n"
        "\n"
        "C5    3   8\n";
    auto w = open(db.instrument(QStringLiteral("Fields"), contents));
    auto *list = listOf(w);
    // The empty third line counts as a row of its own, while the line end after the last line adds
    // no fifth row.
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(countText(w), QStringLiteral("Anzahl der Töne: 4"));

    QStringList row0;
    for (int c = 0; c < 11; ++c)
        row0 << list->cell(0, c);
    // The name loses its leading blank, but the numbers keep their padding. The last two cells are
    // empty because this folder was given no tone files to match.
    QCOMPARE(row0, (QStringList{"A4", "  1", " 12", "-20.0", "  440.00", "  440.50", " 0.100",
                                " 1.500", "  1234.5", "", ""}));
    QCOMPARE(list->cell(1, 0), QStringLiteral("Bb3"));
    QCOMPARE(list->cell(1, 5), QStringLiteral("  233.00"));
    // This line ends after the measured frequency, so the fields past its end come out empty
    // instead of failing.
    QCOMPARE(list->cell(1, 6), QString());
    QCOMPARE(list->cell(2, 0), QString());
    // Only leading blanks are dropped from a name. The trailing one stays, and it matters when
    // files are matched.
    QCOMPARE(list->cell(3, 0), QStringLiteral("C5 "));
    QCOMPARE(list->cell(3, 2), QStringLiteral("  8"));
    // Only the CONTENTS fields: "Pfad" holds a temporary folder's random name.
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < 9; ++c)
            QVERIFY(!list->cell(r, c).contains(u'X') && !list->cell(r, c).contains("tail"));
}

void TestInstrWindow::matchesToneFiles_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names"); // cell "Name" of every row

    // All three names contain A4. The order of creation would give "b A4.txt" and plain byte order
    // would give "A4"; the expected "a a4.txt" comes first when case is ignored, since a blank
    // sorts before a 4. An exact match gets no preference.
    QTest::newRow("first entry in listing order wins")
        << line(" A4", "  1", "") << QStringList{"b A4.txt", "a a4.txt", "A4"}
        << QStringList{"a a4.txt"};
    QTest::newRow("letters without regard to case")
        << line("c#4", "  1", "") + line("Fis", "  1", "") << QStringList{"OBOE C#4", "x fis y"}
        << QStringList{"OBOE C#4", "x fis y"};
    // The first line's name is read as "A4 " with its blank, which "A4.txt" does not contain, so
    // it takes the later file. The second line's name is plain "A4" and takes the first entry.
    QTest::newRow("a name ending in a blank needs the blank")
        << line("A4", "  1", "") + line(" A4", "  1", "") << QStringList{"A4.txt", "z a4 .txt"}
        << QStringList{"z a4 .txt", "A4.txt"};
    QTest::newRow("no entry contains the name")
        << line(" G2", "  1", "") << QStringList{"G3.txt"} << QStringList{""};
    // The entry "sub b2/x" makes a folder with a file in it, and the folder itself is the match
    // for B2. The hidden entry contains b1 but is passed over, so that row stays without a file.
    QTest::newRow("folders count as entries, hidden ones do not")
        << line(" B1", "  1", "") + line(" B2", "  1", "") << QStringList{".b1 hidden", "sub b2/x"}
        << QStringList{"", "sub b2"};
    // Any file name contains the empty string, so blank tone names have to be kept out of the
    // search; otherwise these three rows would each take a file.
    QTest::newRow("blank and all-blank lines match no file")
        << QByteArray("\n   \n \t \n") << QStringList{"a.txt", "  x"} << QStringList{"", "", ""};
}

void TestInstrWindow::matchesToneFiles() {
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);

    // The tag of the data row doubles as the folder's name, which gives each row a folder of its
    // own.
    const QString folderName = QString::fromLatin1(QTest::currentDataTag());
    const FolderItem folder = db.instrument(folderName, contents, files, "0\n");

    auto w = open(folder);
    auto *list = listOf(w);
    QCOMPARE(list->rowCount(), names.size());
    // What the list shows on screen, asked of its view's model.
    const QAbstractItemModel *shown = list->view()->model();
    QCOMPARE(shown->rowCount(), names.size());
    for (int r = 0; r < list->rowCount(); ++r) {
        QCOMPARE(list->cell(r, 9), names[r]);
        const QString expectedPath =
            names[r].isEmpty() ? QString() : folder.child(names[r]).absolutePath();
        QCOMPARE(list->cell(r, 10), expectedPath);
        QCOMPARE(shown->index(r, 9).data().toString(), names[r]);
        QCOMPARE(shown->index(r, 10).data().toString(), expectedPath);
        if (!expectedPath.isEmpty())
            QVERIFY(FolderItem(list->cell(r, 10)).exists());
    }
    // A row without a matching file is no error at this point. The message comes only when the
    // show command reaches such a row, see showStopsAtRowWithoutFile().
    QVERIFY(desk.messages.isEmpty());
}

void TestInstrWindow::badContents_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("tones");

    // A lone CR ends a line, and the last line counts although no line end follows it.
    QTest::newRow("CR line ends") << QByteArray(" C4\r D4\r E4") << QStringList{"C4", "D4", "E4"};
    // CR LF has to count as one line end. Taken as two, it would put an empty row after each tone.
    QTest::newRow("CR LF line ends, final one")
        << QByteArray(" C4\r\n D4\r\n") << QStringList{"C4", "D4"};
    // Read from the left: LF ends the C4 line, the first CR ends an empty line, CR LF ends a
    // second empty line, and D4 follows. That makes four rows.
    QTest::newRow("mixed line ends with empty lines")
        << QByteArray(" C4\n\r\r\n D4") << QStringList{"C4", "", "", "D4"};
    // The length 12 is given because the constructor would otherwise stop at the first NUL. NUL is
    // not treated as a blank, so the second line's name is three NUL characters and not empty.
    QTest::newRow("NUL bytes") << QByteArray("A\0B   1\n\0\0\0\n", 12)
                               << QStringList{QString::fromLatin1("A\0B", 3), QString(3, QChar(0))};
    // The byte C4 announces a two-byte UTF-8 character, but 31 cannot continue it. The contents
    // are then read as Latin-1, where each byte is one character.
    QTest::newRow("invalid UTF-8 is read as Latin-1")
        << QByteArray("\xC4\x31 \n\xFF\xFE\xFD") << QStringList{"Ä1 ", "ÿþý"};
    // Fields are counted in characters, not bytes: Ä and ƒ take two bytes each in UTF-8, yet the
    // names are still three characters long.
    QTest::newRow("UTF-8") << QByteArray("Ä1 \nƒ  ") << QStringList{"Ä1 ", "ƒ  "};
    // The first three characters are blank and give an empty name, and the x lies far beyond the
    // last field. The long line must not disturb the one after it.
    QTest::newRow("100 000 characters")
        << QByteArray(100000, ' ') + "x\n A4" << QStringList{"", "A4"};
}

void TestInstrWindow::badContents() {
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, tones);

    auto w = open(db.instrument(
        QStringLiteral("Bad ") + QString::fromLatin1(QTest::currentDataTag()), contents));
    auto *list = listOf(w);
    QStringList got;
    for (int r = 0; r < list->rowCount(); ++r)
        got << list->cell(r, 0);
    QCOMPARE(got, tones);
    QCOMPARE(countText(w), QStringLiteral("Anzahl der Töne: %1").arg(tones.size()));
    QVERIFY(desk.messages.isEmpty());
}

void TestInstrWindow::contentsGoneBeforeOpening_data() {
    QTest::addColumn<QString>("becomes");
    QTest::newRow("removed") << "nothing";
    QTest::newRow("turned into a folder") << "folder";
    // Reading it would wait for a writer for ever.
    QTest::newRow("turned into a named pipe") << "pipe";
}

// The application checked CONTENTS, then it went away before the window read it.
void TestInstrWindow::contentsGoneBeforeOpening() {
    QFETCH(QString, becomes);
    const FolderItem folder =
        db.instrument(QStringLiteral("Gone ") + becomes, line(" A4", "  1", ""), {"a4.txt"});
    const QString contents = folder.child(QStringLiteral("CONTENTS")).absolutePath();
    // The file has to go first in all three cases, since mkdir and mkfifo both fail on a path that
    // exists.
    QVERIFY(QFile::remove(contents));
    if (becomes == u"folder")
        QVERIFY(QDir().mkdir(contents));
    if (becomes == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(contents).constData(), 0600), 0);

    auto w = open(folder);
    QCOMPARE(desk.messages, QStringList{"Die Datei 'CONTENTS' konnte nicht gelesen werden."});
    // A failed read is reported but does not close the window. It stays open with an empty list
    // and a count of 0.
    QVERIFY(!w->isClosed());
    QCOMPARE(listOf(w)->rowCount(), 0);
    QCOMPARE(countText(w), QStringLiteral("Anzahl der Töne: 0"));
}

void TestInstrWindow::contentsBeyondTheRowLimitIsCut_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("told");
    // The limit is 32767, the largest signed 16-bit number. The rows test the limit itself, one
    // line beyond it and three times as many, so that both the cut and the message are checked at
    // the edge.
    QTest::newRow("as many as the list holds") << instrument::kMaxTones << false;
    QTest::newRow("one more") << instrument::kMaxTones + 1 << true;
    QTest::newRow("far more") << 3 * instrument::kMaxTones << true;
}

// The show command and the summary count rows in 16 bits; lines beyond that
// are left out, and the user is told.
void TestInstrWindow::contentsBeyondTheRowLimitIsCut() {
    QFETCH(int, lines);
    QFETCH(bool, told);
    QByteArray contents;
    // Each line carries its own number, counted from 1, in the field for the measured frequency.
    // The last cell then shows which lines were kept: 32767 there means the first ones, with none
    // skipped.
    for (int i = 1; i <= lines; ++i)
        contents += line("A4", "1", QByteArray::number(i).constData());
    auto w = open(db.instrument(QStringLiteral("Long %1").arg(lines), contents));

    auto *list = listOf(w);
    QCOMPARE(list->rowCount(), instrument::kMaxTones);
    QCOMPARE(list->cell(instrument::kMaxTones - 1, instrument::column::kGemessen).trimmed(),
             QStringLiteral("32767"));
    QCOMPARE(countText(w), QStringLiteral("Anzahl der Töne: 32767"));
    const QStringList expected{
        "Die Datei 'CONTENTS' hat mehr als 32767 Zeilen; nur die ersten 32767 werden gezeigt."};
    QCOMPARE(desk.messages, told ? expected : QStringList());
}

void TestInstrWindow::selectionSetsButtonAndHint() {
    auto w = open(oboe);
    auto *button = w->control<PushButton>(QStringLiteral("ButtonZeigen"));
    auto *hint = w->control<Label>(QStringLiteral("StaticText3"));

    listOf(w)->setSelected(1, true);
    QVERIFY(button->isEnabled());
    QVERIFY(!hint->isVisible());
    // Selecting a second row and then giving up the first must leave the button on. Its state
    // depends on whether a row is still selected, not on what the last change was.
    listOf(w)->setSelected(3, true);
    listOf(w)->setSelected(1, false);
    QVERIFY(button->isEnabled());
    listOf(w)->setSelected(3, false);
    QVERIFY(!button->isEnabled());
    QVERIFY(hint->isVisible());
}

void TestInstrWindow::showOpensOneWindowPerSelectedRow() {
    auto w = open(oboe);
    // The rows are selected out of order on purpose; the windows are expected in list order, as
    // rows 0, 2 and 4.
    select(w, {4, 0, 2});
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();

    QVERIFY(desk.messages.isEmpty());
    QCOMPARE(w->win.size(), std::size_t(4));
    QVERIFY(!w->win[0]);
    const auto spects = spectWindows(w);
    const QStringList files{"oboe c4.txt", "oboe d4.txt", "oboe f4.txt"};
    const std::vector<int> harmonics{12, 7, 20};
    const std::vector<double> freqs{261.5, 293.7, 349.2};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto &s = spects[i];
        QVERIFY(!s->isClosed());
        QCOMPARE(s->TonFile, oboe.child(files[qsizetype(i)]));
        // The spectrum window refers back to its instrument window through a weak pointer, so
        // lock() is needed to compare the two.
        QCOMPARE(s->mywin.lock(), w);
        QCOMPARE(s->Anzahl, harmonics[i]);
        QCOMPARE(s->Freq, freqs[i]);
        QVERIFY(!s->Phase);
        // Werte is one longer than the number of harmonics, so 12 harmonics give 13 entries, and
        // the value checked here stands at index 1.
        QCOMPARE(s->Werte.size(), std::size_t(harmonics[i] + 1));
        QCOMPARE(s->Werte[1][0], -12.0);
    }
    // Opened in list order: the later ones lie in front.
    const auto order = platform::Window::openWindows();
    // openWindows() runs from front to back, so a smaller position means further in front. The
    // window opened last must have the smallest of the three.
    const auto pos = [&](const std::shared_ptr<SpectWindow> &s) {
        return std::find(order.begin(), order.end(), s) - order.begin();
    };
    QVERIFY(pos(spects[2]) < pos(spects[1]) && pos(spects[1]) < pos(spects[0]));
}

void TestInstrWindow::showStopsAtRowWithoutFile_data() {
    // noFileLine: a CONTENTS line put in as row 3 instead of the tone without
    // a file (none: that tone stays).
    QTest::addColumn<QByteArray>("noFileLine");
    // What became of row 2's file after the list was read: "" nothing.
    QTest::addColumn<QString>("fileBecame");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file matched")
        << QByteArray() << QString() << QStringLiteral("Keine zugehörige Datei gefunden");
    // The line end keeps this value from being empty, which would mean that row 3 stays as it is.
    // The test cuts it off again before putting the line in.
    QTest::newRow("blank line") << QByteArray("\n") << QString()
                                << QStringLiteral("Keine zugehörige Datei gefunden");
    QTest::newRow("all-blank tone name") << QByteArray("   123 45\n") << QString()
                                         << QStringLiteral("Keine zugehörige Datei gefunden");
    QTest::newRow("file removed since")
        << QByteArray() << QStringLiteral("removed")
        << QStringLiteral("Die Datei oboe d4.txt wurde nicht gefunden.");
    // A folder or a pipe of that name does exist, so the message is about reading, unlike the one
    // for a removed file.
    QTest::newRow("a folder in its place")
        << QByteArray() << QStringLiteral("folder")
        << QStringLiteral("Die Tondatei oboe d4.txt konnte nicht gelesen werden.");
    QTest::newRow("a named pipe in its place")
        << QByteArray() << QStringLiteral("pipe")
        << QStringLiteral("Die Tondatei oboe d4.txt konnte nicht gelesen werden.");
}

// Rows 2 and 4 have files, row 3 has none (or lost it); the command stops there.
void TestInstrWindow::showStopsAtRowWithoutFile() {
    QFETCH(QByteArray, noFileLine);
    QFETCH(QString, fileBecame);
    QFETCH(QString, message);

    QByteArray contents = oboeContents();
    if (!noFileLine.isEmpty()) {
        // CONTENTS has no heading line, so the index of a line is also the number of its row.
        QList<QByteArray> lines = contents.split('\n');
        lines[3] = noFileLine.chopped(1);
        contents = lines.join('\n');
    }
    const FolderItem folder =
        db.instrument(QStringLiteral("Stop ") + QString::fromLatin1(QTest::currentDataTag()),
                      contents, OboeFiles);
    auto w = open(folder);
    const QString d4 = folder.child(QStringLiteral("oboe d4.txt")).absolutePath();
    // This happens after open(), so the list already holds the path of the file that is now
    // removed or replaced.
    if (!fileBecame.isEmpty())
        QVERIFY(QFile::remove(d4));
    if (fileBecame == u"folder")
        QVERIFY(QDir().mkdir(d4));
    if (fileBecame == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(d4).constData(), 0600), 0);
    // With a lost file the command stops at row 2 and the selection is 1, 2 and 4; otherwise it
    // stops at row 3 and the selection is 2, 3 and 4. Either way one window opens before the stop,
    // and row 4 must not open.
    const int noFileRow = fileBecame.isEmpty() ? 3 : 2;
    select(w, {noFileRow - 1, noFileRow, 4});
    int windowsAtMessage = -1;
    // The window opened before the message is on screen while the message
    // is up, and shows its tone, not "Spektrum" over an unscaled plot.
    bool shownAtMessage = false;
    QString titleAtMessage;
    std::int32_t vertAtMessage = 0;
    // The hook runs while the message is up and only records what it sees. A failed check in here
    // would leave the lambda but not the test, so the comparisons come after push().
    desk.onMessage = [&](const QString &) {
        windowsAtMessage = int(w->win.size()) - 1;
        // Without an opened window there is no win[1] to look at.
        if (windowsAtMessage < 1)
            return;
        shownAtMessage = w->win[1]->isVisible();
        titleAtMessage = w->win[1]->title();
        vertAtMessage = w->win[1]->vert;
    };
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    // The hook holds references to this function's local variables, so it is taken out before they
    // go away.
    desk.onMessage = nullptr;

    QCOMPARE(desk.messages, QStringList{message});
    QCOMPARE(windowsAtMessage, 1);
    QVERIFY(shownAtMessage);
    QCOMPARE(titleAtMessage, listOf(w)->cell(noFileRow - 1, 9));
    QCOMPARE(vertAtMessage, 200);
    QCOMPARE(w->win.size(), std::size_t(2));
    QCOMPARE(w->win[1]->TonFile.name(), listOf(w)->cell(noFileRow - 1, 9));
    QVERIFY(!w->win[1]->isClosed());
}

void TestInstrWindow::showSameRowTwice() {
    auto w = open(oboe);
    select(w, {0});
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    // The empty entry and two windows: showing a row again opens a second window on the same file
    // instead of bringing the first to the front.
    QCOMPARE(w->win.size(), std::size_t(3));
    QVERIFY(w->win[1] != w->win[2]);
    QCOMPARE(w->win[1]->TonFile, w->win[2]->TonFile);
    QVERIFY(!w->win[1]->isClosed() && !w->win[2]->isClosed());
}

// The list's text has a fixed size; its rows fit that text whatever size the
// desktop gives its own.
void TestInstrWindow::listRowsFollowTheListFontNotTheDesktops() {
    const int normal = listOf(open(oboe))->view()->rowHeight(0);
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPointSize(14);
    QApplication::setFont(large);
    auto w = open(oboe);
    // The larger font is in force only while the second window is built. It is put back before the
    // first comparison, because a failed one returns early and would leave 14 points for the tests
    // that follow.
    QApplication::setFont(saved);
    QTableView *view = listOf(w)->view();
    QCOMPARE(view->font().pixelSize(), 12);
    QCOMPARE(view->rowHeight(0), normal);
    // A row is the height of the list's own font plus 4 pixels.
    QCOMPARE(view->rowHeight(0), view->fontMetrics().height() + 4);
}

void TestInstrWindow::phaseCheckBoxGivesNewWindowsPhases() {
    auto w = open(oboe);
    auto *phase = w->control<CheckBox>(QStringLiteral("Phase"));
    auto *button = w->control<PushButton>(QStringLiteral("ButtonZeigen"));
    select(w, {0});

    // One click has to change the box and the menu's mark together.
    phase->click();
    QVERIFY(phase->value());
    QVERIFY(phaseItem()->isChecked());
    button->push();
    QVERIFY(w->win[1]->Phase);

    phase->click();
    QVERIFY(!phaseItem()->isChecked());
    button->push();
    // The first window keeps its phases after the box is cleared. A window takes the setting when
    // it is opened, and later clicks do not reach it.
    QVERIFY(w->win[1]->Phase);
    QVERIFY(!w->win[2]->Phase);
}

void TestInstrWindow::phaseMenuCommandTogglesCheckBox() {
    auto w = open(oboe);
    auto *phase = w->control<CheckBox>(QStringLiteral("Phase"));
    // The menu command has to act on this window, so it is brought to the front and that is
    // checked first.
    w->activate();
    QCOMPARE(platform::Window::frontWindow(), w.get());

    QVERIFY(platform::Application::instance()->routeMenuCommand("BearbeitenPhase"));
    QVERIFY(phase->value());
    QVERIFY(phaseItem()->isChecked());
    QVERIFY(platform::Application::instance()->routeMenuCommand("BearbeitenPhase"));
    QVERIFY(!phase->value());
    QVERIFY(!phaseItem()->isChecked());

    // The mark is one state shared with spectrum windows: the command inverts
    // the mark as it stands, independently of the box.
    phaseItem()->setChecked(true);
    QVERIFY(platform::Application::instance()->routeMenuCommand("BearbeitenPhase"));
    // The box was off and goes on, while the mark was set and is cleared. The two now disagree,
    // which shows that neither is copied from the other.
    QVERIFY(phase->value());
    QVERIFY(!phaseItem()->isChecked());

    // The enabled states are worked out in this pass, so it has to run before they are read.
    platform::MenuBar::current()->runEnablingPass();
    auto *closeItem = platform::MenuBar::current()->find("AblageSchließen");
    QVERIFY(closeItem->isEnabled());
    QCOMPARE(closeItem->caption(), QStringLiteral("Schließen"));
    QCOMPARE(closeItem->shortcutText(), QStringLiteral("Cmd-W"));
    QVERIFY(phaseItem()->isEnabled());
    QVERIFY(platform::MenuBar::current()->find("EditCopy")->isEnabled());
}

void TestInstrWindow::informationBox() {
    auto w = open(oboe);
    // A double-click with the mouse names the row under the pointer, whatever
    // was selected before.
    select(w, {0, 4});
    QTableView *view = listOf(w)->view();
    // The mouse events go to the middle of row 1, which is not among the selected rows 0 and 4.
    const QRect row1 = view->visualRect(view->model()->index(1, 0));
    // What the window system delivers: press, release, double-click, release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, row1.center());
    // Row 3 has no tone file. The box still appears, with the name and the path left empty.
    listOf(w)->doubleClick(3);
    QCOMPARE(desk.messages,
             (QStringList{QStringLiteral("Filename:\rOboe C#4.txt\r\rPath:\r") +
                              oboe.child(QStringLiteral("Oboe C#4.txt")).absolutePath(),
                          QStringLiteral("Filename:\r\r\rPath:\r")}));
    // Only the instrument window is open: a double-click shows information and opens no spectrum.
    QCOMPARE(platform::Window::openWindows().size(), std::size_t(1));
}

void TestInstrWindow::summaryCopyAndDrag_data() {
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<QString>("summary");

    QTest::newRow("one row, two-character name")
        << std::vector<int>{0}
        << QStringLiteral("\rOboe - Ton: C4 , Frequenz: 261.50 Hz,  12 Obertöne");
    QTest::newRow("one row, three-character name")
        << std::vector<int>{1}
        << QStringLiteral("\rOboe - Ton: C#4, Frequenz: 277.20 Hz,   9 Obertöne");
    // Selected as 3, 0, 1 and written as 0, 1, 3. The name is padded to four characters here, but
    // to three when a single row is selected. E4 is included although it has no tone file.
    QTest::newRow("several rows from the first, in list order")
        << std::vector<int>{3, 0, 1}
        << QStringLiteral("\rOboe - Ton: C4  , Frequenz: 261.50 Hz,  12 Obertöne"
                          "\rOboe - Ton: C#4 , Frequenz: 277.20 Hz,   9 Obertöne"
                          "\rOboe - Ton: E4  , Frequenz: 329.60 Hz,   5 Obertöne");
}

void TestInstrWindow::summaryCopyAndDrag() {
    QFETCH(std::vector<int>, rows);
    QFETCH(QString, summary);

    auto w = open(oboe);
    // Starts from an empty selection, so that the rows of the data are the only ones in the text.
    listOf(w)->clearSelection();
    for (int r : rows)
        listOf(w)->setSelected(r, true);
    QCOMPARE(w->FormatRow(), summary);

    w->activate();
    QVERIFY(platform::Application::instance()->routeMenuCommand("EditCopy"));
    QCOMPARE(desk.clipboard, summary);
    // Dragged with the mouse from the last selected row: the text describes
    // the selection, not the row under the pointer.
    QTableView *view = listOf(w)->view();
    const QPoint from = view->visualRect(view->model()->index(rows.back(), 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // Qt starts a drag only once the pointer has moved a certain distance. This move of 2 pixels
    // is meant to stay below it and the next one to pass it, and exactly one drag must be
    // recorded.
    QTest::mouseMove(view->viewport(), from + QPoint(2, 0));
    QTest::mouseMove(view->viewport(), from + QPoint(60, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
    QCOMPARE(desk.drags, QStringList{summary});
}

void TestInstrWindow::nothingWithoutCurrentRow() {
    auto w = open(oboe);
    listOf(w)->clearSelection();
    // A known text in the clipboard shows that copying without a selection leaves the old content
    // alone instead of replacing it with an empty string.
    desk.clipboard = QStringLiteral("vorher");
    w->activate();

    QVERIFY(platform::Application::instance()->routeMenuCommand("EditCopy"));
    QCOMPARE(desk.clipboard, QStringLiteral("vorher"));
    listOf(w)->startDrag();
    QVERIFY(desk.drags.isEmpty());
    QString text;
    // The handlers are also called directly, with -1 as the row, since a mouse click would first
    // select one. Both must give up without text or message.
    QVERIFY(!w->ListBox1_DragRow(text, -1));
    w->ListBox1_DoubleClick();
    QVERIFY(desk.messages.isEmpty());
}

// Before the event loop has activated any of them, the windows of a batch
// are on screen with their titles and scale, cascading from the instrument
// window and inside the screen.
void TestInstrWindow::newWindowsOpenFilledInOverTheInstrumentWindow() {
    auto w = open(oboe);
    // A place near the top left corner leaves room for the cascade inside the screen.
    w->widget()->move(30, 20);
    select(w, {0, 2, 4});
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();

    const auto spects = spectWindows(w);
    QCOMPARE(spects.size(), std::size_t(3));
    const QRect available = w->widget()->screen()->availableGeometry();
    // Each window lies 22 pixels further right and down than the one before. With the instrument
    // window at (30, 20) the three are expected at (52, 42), (74, 64) and (96, 86).
    QPoint expected = w->widget()->frameGeometry().topLeft();
    for (const auto &s : spects) {
        QVERIFY(s->isVisible());
        QCOMPARE(s->title(), s->TonFile.name());
        QCOMPARE(s->vert, 200);
        QVERIFY(s->factor > 0.0);
        QVERIFY(s->FineLine);
        expected += QPoint(22, 22);
        QCOMPARE(s->widget()->frameGeometry().topLeft(), expected);
        QVERIFY(available.contains(s->widget()->frameGeometry()));
    }
}

void TestInstrWindow::bigSelectionAsksFirst_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("windows");
    // The answer is set to no here on purpose: if the question were asked after all, the command
    // would be cancelled and the 100 windows would be missing.
    QTest::newRow("100 rows: no question") << 100 << false << QString() << 100;
    QTest::newRow("101 rows, cancelled")
        << 101 << false << QStringLiteral("Sollen 101 Spektrumfenster geöffnet werden?") << 0;
    QTest::newRow("101 rows, accepted")
        << 101 << true << QStringLiteral("Sollen 101 Spektrumfenster geöffnet werden?") << 101;
}

void TestInstrWindow::bigSelectionAsksFirst() {
    QFETCH(int, rows);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(int, windows);
    // All rows name the same tone and so match the one file, which is enough for any number of
    // windows.
    QByteArray contents;
    for (int i = 0; i < rows; ++i)
        contents += line(" C4", " 12", "  261.50");
    auto w = open(db.instrument(QStringLiteral("Many %1").arg(rows), contents, {"oboe c4.txt"}));
    for (int r = 0; r < rows; ++r)
        listOf(w)->setSelected(r, true);
    // The question is asked and answered inside push(), so the answer has to be in place before
    // it.
    desk.answer = answer;
    w->control<PushButton>(QStringLiteral("ButtonZeigen"))->push();
    QCOMPARE(desk.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(int(w->win.size()) - 1, windows);
    QVERIFY(desk.messages.isEmpty());
}

// The test needs an application object for its windows, and this macro supplies main() with one.
// The include after it brings in the code moc generates for the class; since the class is defined
// in a .cpp file, the program would not link without it.
QTEST_MAIN(TestInstrWindow)
#include "tst_instrwindow.moc"
