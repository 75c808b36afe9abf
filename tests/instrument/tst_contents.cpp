// SPDX-License-Identifier: GPL-3.0-or-later
// The CONTENTS line layout, the matching of tone names to folder entries and
// the row summary, tested as plain functions.

#include "instrument/core/Contents.h"

#include <QtTest>

using instrument::firstEntryContaining;
using instrument::formatRowSummary;
using instrument::matchToneFiles;
using instrument::splitContentsLine;
using instrument::ToneList;
namespace column = instrument::column;

using Cells = QStringList;
using Indices = std::vector<int>;
using Rows = std::vector<QStringList>;
// The data tables carry their columns as QVariant, so both vector types are declared to the
// meta-type system.
Q_DECLARE_METATYPE(Indices)
Q_DECLARE_METATYPE(Rows)

class TestContents : public QObject {
    Q_OBJECT

private slots:
    void splitLine_data();
    void splitLine();
    // Qt Test finds a slot's table by the suffix _data, so handing on to splitLine_data runs the
    // list against the same lines and the same expected cells. A row added there tests both.
    void toneListCutsAsSplitDoes_data() { splitLine_data(); }
    void toneListCutsAsSplitDoes();
    void toneListNamesAndPaths();
    void match_data();
    void match();
    void foldingAgreesWithContainsOverTheBmp();
    void summary_data();
    void summary();
    void summaryOfMoreRowsThanA16BitCounter();
};

// A line in the exact columns: every field filled, marker text in the
// unread positions 4, 8, 12, 18, 27, 36-45, 52, 59 and from 68 on.
static const QString FullLine =
    QStringLiteral("C#4|  7|12 |-12.5|  277.18|  278.40XXXXXXXXXX 0.125| 1.500| 12345.6ZZZZ");

void TestContents::splitLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<Cells>("cells");

    // The markers stand between the fields, so a field cut one place too early or too late picks
    // one up. Counted from 1, the cells are 1-3, 5-7, 9-11, 13-17, 19-26, 28-35, 46-51, 53-58 and
    // 60-67.
    QTest::newRow("all fields, three-character name")
        << FullLine << Cells{"C#4",      "  7",    "12 ",    "-12.5",   "  277.18",
                             "  278.40", " 0.125", " 1.500", " 12345.6"};
    // The name's raw cell is " C4" and loses its leading blank; number and harmonics keep theirs.
    // Fields beyond the line's 11 characters come back empty, so the result still has nine
    // entries.
    QTest::newRow("one blank before a two-character name")
        << QStringLiteral(" C4   1  12") << Cells{"C4", "  1", " 12", "", "", "", "", "", ""};
    // Positions 1 to 3 hold "C4 ", and a trailing blank stays. It later decides which file the
    // name matches, see match_data.
    QTest::newRow("two-character name from position 1 keeps its blank")
        << QStringLiteral("C4    1  12") << Cells{"C4 ", "  1", " 12", "", "", "", "", "", ""};
    QTest::newRow("name of blanks only")
        << QStringLiteral("      1") << Cells{"", "  1", "", "", "", "", "", "", ""};
    // Cell 5 ends at position 35 and "abcd" sits at 37 to 40, inside the unread stretch 36-45, so
    // it shows up in no cell.
    QTest::newRow("40 characters fill cells 0 to 5")
        << QStringLiteral("A4    1  10 -20.0   440.00   441.50 abcd")
        << Cells{"A4 ", "  1", " 10", "-20.0", "  440.00", "  441.50", "", "", ""};
    // The line has 31 characters and cell 5 starts at 28, so what is left of it is returned as a
    // short cell rather than dropped.
    QTest::newRow("field cut by the line end")
        << QStringLiteral("A4    1  10 -20.0   440.00   44")
        << Cells{"A4 ", "  1", " 10", "-20.0", "  440.00", "  44", "", "", ""};
    QTest::newRow("blank line") << QString() << Cells{"", "", "", "", "", "", "", "", ""};
    QTest::newRow("100 000 characters")
        << QString(100000, u'x') << Cells{"xxx",      "xxx",    "xxx",    "xxxxx",   "xxxxxxxx",
                                          "xxxxxxxx", "xxxxxx", "xxxxxx", "xxxxxxxx"};
    // The byte count is passed because the NUL would otherwise end the literal. Ä takes two bytes,
    // so 7 bytes make 6 characters; columns count characters, which puts the blank at position 4
    // and "12" at 5 and 6.
    QTest::newRow("NUL and non-ASCII characters are text like any other")
        << QString::fromUtf8("Ä\0b 12", 7)
        << Cells{QString::fromUtf8("Ä\0b", 4), "12", "", "", "", "", "", "", ""};
}

void TestContents::splitLine() {
    QFETCH(QString, line);
    QFETCH(Cells, cells);
    const QStringList got = splitContentsLine(line);
    QCOMPARE(got, cells);
    for (const QString &cell : got) {
        // These three are the markers of FullLine. The search minds case, so the row of small x
        // passes.
        QVERIFY(!cell.contains(u'|'));
        QVERIFY(!cell.contains(u'X'));
        QVERIFY(!cell.contains(u'Z'));
    }
}

// The list's rows cut each cell from the line they keep, as the line would
// be split; the row after it keeps its own text.
void TestContents::toneListCutsAsSplitDoes() {
    QFETCH(QString, line);
    QFETCH(Cells, cells);
    // FullLine follows as a second row so that a cell reaching past the end of a short first line
    // would be caught showing its neighbour's text.
    const ToneList rows(QStringList{line, FullLine});
    QCOMPARE(rows.rowCount(), 2);
    Cells got;
    for (int c = 0; c < instrument::kContentsFieldCount; ++c)
        got << rows.cell(0, c);
    QCOMPARE(got, cells);
    // Name and path come from setToneFiles, not from the line, so they are empty until it has been
    // called.
    QCOMPARE(rows.cell(0, column::kName), QString());
    QCOMPARE(rows.cell(0, column::kPfad), QString());
    QCOMPARE(rows.cell(1, column::kTon), QStringLiteral("C#4"));
    QCOMPARE(rows.cell(1, column::kSpektral), QStringLiteral(" 12345.6"));
    QCOMPARE(rows.tones(), (QStringList{cells[column::kTon], QStringLiteral("C#4")}));
}

void TestContents::toneListNamesAndPaths() {
    ToneList rows(QStringList{"A4", "B3", "C5"});
    // The last argument holds one index into the file names per row, with -1 for a tone without a
    // file: row 2 takes index 1, "y C5.txt". The path is the folder text followed directly by the
    // name, so the folder has to end in a slash.
    rows.setToneFiles({"x A4.txt", "y C5.txt"}, QStringLiteral("/db/klano ƒ/Oboe/"), {0, -1, 1});
    QCOMPARE(rows.cell(0, column::kName), QStringLiteral("x A4.txt"));
    QCOMPARE(rows.cell(0, column::kPfad), QStringLiteral("/db/klano ƒ/Oboe/x A4.txt"));
    QCOMPARE(rows.cell(1, column::kName), QString());
    QCOMPARE(rows.cell(1, column::kPfad), QString());
    QCOMPARE(rows.cell(2, column::kName), QStringLiteral("y C5.txt"));
    QCOMPARE(rows.cell(2, column::kPfad), QStringLiteral("/db/klano ƒ/Oboe/y C5.txt"));

    // Outside the rows and columns every cell is empty.
    for (const auto &[row, col] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 11}})
        QCOMPARE(rows.cell(row, col), QString());

    // Matching again replaces the earlier files.
    rows.setToneFiles({"z"}, QStringLiteral("/p/"), {-1, -1, 0});
    // Row 0 had a file before and has -1 now, so its old name must go; row 2 now points at index 0
    // of the new list.
    QCOMPARE(rows.cell(0, column::kName), QString());
    QCOMPARE(rows.cell(2, column::kPfad), QStringLiteral("/p/z"));
}

void TestContents::match_data() {
    QTest::addColumn<QStringList>("tones");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<Indices>("expected");

    // The expected numbers below are positions in this list, so inserting or reordering an entry
    // shifts them.
    const QStringList oboe{"a4.txt", "A4 lang.txt", "b3 .txt", "c#4.txt", "CONTENTS", "xA4.txt"};
    QTest::newRow("first entry in listing order wins")
        << QStringList{"A4", "4.t"} << oboe << Indices{0, 0};
    QTest::newRow("letters compared without regard to case")
        << QStringList{"C#4", "conten", "LaN"} << oboe << Indices{3, 4, 1};
    // "A4 " passes over "a4.txt", where no blank follows, and lands on "A4 lang.txt"; "c#4 " finds
    // nothing although "c#4.txt" is listed.
    QTest::newRow("a name ending in a blank needs that blank")
        << QStringList{"A4 ", "B3 ", "c#4 "} << oboe << Indices{1, 2, -1};
    QTest::newRow("no entry contains the name")
        << QStringList{"D5", "A44", "#"} << oboe << Indices{-1, -1, 3};
    // A plain substring search would find the empty name in entry 0, and the two added entries
    // would take the blank ones, so such names have to be ruled out on their own.
    QTest::newRow("an empty or blank name matches nothing")
        << QStringList{"", " ", "  ", "\t", " \t"} << (oboe + QStringList{" ", "\t"})
        << Indices{-1, -1, -1, -1, -1};
    QTest::newRow("empty listing") << QStringList{"", "A4"} << QStringList{} << Indices{-1, -1};
    QTest::newRow("names longer than three characters are scanned")
        << QStringList{"A4 lang", "4.TXT", "a4 lang.txt!"} << oboe << Indices{1, 0, -1};
    // With full case folding ß would become ss and match "Strasse" at 0. Folding one character to
    // one character makes it match "Straße" at 1.
    QTest::newRow("sharp s folds to itself, not to ss")
        << QStringList{"ß", "ss", "SS", "ẞ"} << QStringList{"Strasse", "Straße", "STRAẞE"}
        << Indices{1, 0, 0, 1};
    QTest::newRow("f with hook matches its capital")
        << QStringList{"ƒ", "Ƒ", "f"} << QStringList{"klano Ƒ", "klano ƒ", "f"} << Indices{0, 0, 2};
    QTest::newRow("Greek final and capital sigma")
        << QStringList{"\u03C2", "\u03C3", "\u03A3"}
        << QStringList{"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"} << Indices{0, 0, 0};
    QTest::newRow("dotted and dotless i stay apart from i")
        << QStringList{"İ", "ı", "I"} << QStringList{"ix", "İx", "ıx", "Ix"} << Indices{1, 2, 0};
    QTest::newRow("Kelvin and Angstrom signs")
        << QStringList{"k", "å", "K"} << QStringList{"xx", "\u212A", "\u212B"} << Indices{1, 2, 1};
    // U+10428 is the small form of U+10400, so it matches entry 1 before its exact copy in entry
    // 2. The last tone is a lone high surrogate, the first half of both characters, and is found
    // as a plain UTF-16 unit.
    QTest::newRow("characters outside the BMP")
        << QStringList{"\U00010428", "\U00010400a", QString(QChar(0xD801))}
        << QStringList{"x", "y\U00010400A", "\U00010428"} << Indices{1, 1, 1};
}

// The index gives what the plain scan gives, and both give the expectation.
void TestContents::match() {
    QFETCH(QStringList, tones);
    QFETCH(QStringList, entries);
    QFETCH(Indices, expected);

    Indices scanned;
    for (const QString &tone : tones)
        scanned.push_back(firstEntryContaining(tone, entries));
    QCOMPARE(scanned, expected);
    QCOMPARE(matchToneFiles(tones, entries), expected);
}

// Every BMP character against its upper, lower and title forms, inside longer
// names, in small groups so the plain scan stays cheap.
void TestContents::foldingAgreesWithContainsOverTheBmp() {
    // A group gives at most 192 tones and 128 entries to compare. 0x10000 is a multiple of 64, so
    // the last group ends exactly at 0xFFFF.
    constexpr char32_t group = 64;
    for (char32_t first = 0; first < 0x10000; first += group) {
        QStringList tones;
        QStringList entries;
        for (char32_t cp = first; cp < first + group; ++cp) {
            // Surrogates are halves of a pair, not characters of their own. Groups wholly in this
            // range leave both lists empty and compare equal.
            if (cp >= 0xD800 && cp < 0xE000)
                continue;
            const QString s = QString::fromUcs4(&cp, 1);
            // An upper-case form can be longer than its character, as ß gives SS; the cut holds it
            // to three, the width of a name cell.
            tones << s << s.toUpper().left(3) << u'a' + s;
            entries << u'x' + s.toUpper() + u'y' << s.toLower() + u'A';
        }
        Indices scanned;
        for (const QString &tone : tones)
            scanned.push_back(firstEntryContaining(tone, entries));
        const Indices indexed = matchToneFiles(tones, entries);
        if (indexed != scanned) {
            for (qsizetype i = 0; i < tones.size(); ++i)
                QVERIFY2(indexed[std::size_t(i)] == scanned[std::size_t(i)],
                         qPrintable(QStringLiteral("tone U+%1")
                                        .arg(tones[i][0].unicode(), 4, 16, QLatin1Char('0'))));
        }
    }
}

void TestContents::summary_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Indices>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");

    // Cell 5, the measured frequency, is what the summary prints; its blanks stand on different
    // sides because the text shows it trimmed. The harmonics in cell 2 keep theirs, hence the two
    // blanks before 12.
    const Rows rows{
        {"C4", "  1", " 12", "", "", "  261.50 ", "", "", ""},
        {"C#4", "  2", "  9", "", "", " 277.20", "", "", ""},
        {"D4 ", "  3", "  7", "", "", "293.70  ", "", "", ""},
        {"", "", "", "", "", "", "", "", ""},
    };
    const QString c4 = QStringLiteral("Oboe - Ton: C4 , Frequenz: 261.50 Hz,  12 Obertöne");
    // Alone, a name shorter than three characters gets one blank before the comma: "C4" gives "C4
    // ,", while "C#4" gives "C#4,".
    QTest::newRow("one row, two-character name") << rows << Indices{0} << 0 << u'\r' + c4;
    QTest::newRow("one row, three-character name")
        << rows << Indices{1} << 1
        << QStringLiteral("\rOboe - Ton: C#4, Frequenz: 277.20 Hz,   9 Obertöne");
    QTest::newRow("one row, name with its blank")
        << rows << Indices{2} << 2
        << QStringLiteral("\rOboe - Ton: D4 , Frequenz: 293.70 Hz,   7 Obertöne");
    QTest::newRow("one row selected, another current") << rows << Indices{0} << 3 << u'\r' + c4;
    QTest::newRow("no row selected: the current row") << rows << Indices{} << 0 << u'\r' + c4;
    // Without a selection and with -1 as the current row the result is empty, without even the
    // leading carriage return.
    QTest::newRow("no row at all") << rows << Indices{} << -1 << QString();
    QTest::newRow("blank row") << rows << Indices{3} << 3
                               << QStringLiteral("\rOboe - Ton:  , Frequenz:  Hz,  Obertöne");
    // With several rows each name gets one more blank than it has alone, "C4  ," instead of "C4
    // ,".
    QTest::newRow("several rows, first included, in list order")
        << rows << Indices{0, 1, 2} << 2
        << QStringLiteral("\rOboe - Ton: C4  , Frequenz: 261.50 Hz,  12 Obertöne"
                          "\rOboe - Ton: C#4 , Frequenz: 277.20 Hz,   9 Obertöne"
                          "\rOboe - Ton: D4  , Frequenz: 293.70 Hz,   7 Obertöne");
    QTest::newRow("two rows, current row not among them")
        << rows << Indices{1, 3} << 0
        << QStringLiteral("\rOboe - Ton: C#4 , Frequenz: 277.20 Hz,   9 Obertöne"
                          "\rOboe - Ton:   , Frequenz:  Hz,  Obertöne");
}

void TestContents::summary() {
    QFETCH(Rows, rows);
    QFETCH(Indices, selected);
    QFETCH(int, current);
    QFETCH(QString, expected);
    // The row is used as an index directly, so formatRowSummary must not ask for a cell when the
    // current row is -1.
    const auto cell = [&rows](int row, int column) { return rows[std::size_t(row)][column]; };
    QCOMPARE(formatRowSummary(QStringLiteral("Oboe"), cell, selected, current), expected);
}

void TestContents::summaryOfMoreRowsThanA16BitCounter() {
    // 40000 is above 32767, the largest signed 16-bit number, so a counter of that width would
    // overflow before the last row.
    constexpr int count = 40000;
    Indices selected(count);
    for (int i = 0; i < count; ++i)
        selected[std::size_t(i)] = i;
    const auto cell = [](int row, int column) {
        return column == 0 ? QString::number(row % 1000) : QString::number(row);
    };
    const QString text = formatRowSummary(QStringLiteral("Horn"), cell, selected, 0);
    // One carriage return per row shows that none was lost. The last row is 39999: its name is
    // 39999 % 1000 = 999, its other cells hold 39999 itself.
    QCOMPARE(text.count(u'\r'), count);
    QVERIFY(
        text.endsWith(QStringLiteral("\rHorn - Ton: 999 , Frequenz: 39999 Hz, 39999 Obertöne")));
}

QTEST_GUILESS_MAIN(TestContents)
#include "tst_contents.moc"
