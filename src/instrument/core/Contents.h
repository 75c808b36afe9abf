// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CONTENTS file of an instrument folder, the matching of its tone names to
// the files of the folder, and the text summary of selected tones. Plain
// functions over plain data, so the window only moves text in and out.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

namespace instrument {

// The columns of the instrument list, named after their headings. Cells 0 to
// 8 are the fields of a CONTENTS line in line order; "Name" and "Pfad" are
// filled from the folder listing.
namespace column {
enum : int {
    kTon = 0,
    kNr = 1,
    kObertöne = 2,
    kPegel = 3,
    kFrequenz = 4,
    kGemessen = 5, // "(gemessen)"
    kStart = 6,
    kDauer = 7,
    kSpektral = 8,
    kName = 9,
    kPfad = 10,
};
} // namespace column

constexpr int kContentsFieldCount = column::kSpektral + 1;

// Rows of one instrument list at most: the show command and the row summary
// count rows in 16 bits. Lines of CONTENTS beyond it are not listed.
constexpr int kMaxTones = 32767;
constexpr int kListColumnCount = column::kPfad + 1;

// Cuts one CONTENTS line into its nine fields. The tone name loses the blanks
// in front of it and keeps those behind it; every other field is taken as it
// stands. A field past the end of the line is empty, one that reaches past
// the end is short.
QStringList splitContentsLine(const QString &line);

// The rows of the instrument list, held compactly: each CONTENTS line once,
// its fields cut out when a cell is asked for, and the folder listing's names
// once, each row keeping the number of its tone file's entry. A folder of
// 32 767 tones costs about its CONTENTS text, names and paths; eleven strings
// per row cost several times that.
class ToneList {
public:
    ToneList() = default;
    // One row per line, in line order.
    explicit ToneList(const QStringList &lines);

    int rowCount() const { return int(m_lineStart.size()) - 1; }
    // The text of a cell as the list shows it; empty outside the list.
    QString cell(int row, int col) const;
    // The tone names ("Ton" cells) of every row, in row order.
    QStringList tones() const;

    // Gives the rows their tone files: entry match[r] of the listing (names
    // in listing order, each entry's path is folderPrefix followed by its
    // name), none where match[r] < 0.
    void setToneFiles(const QStringList &entryNames, const QString &folderPrefix,
                      const std::vector<int> &match);

private:
    QStringView line(int row) const;
    QStringView entryName(int row) const;

    QString m_text;                        // the lines, as far as fields reach
    std::vector<qsizetype> m_lineStart{0}; // row r is [start[r], start[r + 1])
    QString m_names;                       // the listing's names, one after another
    std::vector<qsizetype> m_nameStart{0}; // entry j is [start[j], start[j + 1])
    QString m_folderPrefix;                // an entry's path is this plus its name
    std::vector<std::int32_t> m_entry;     // per row: its entry, or -1
};

// The index of the first entry (in listing order) whose name contains `tone`,
// letters compared without regard to case; -1 when none does. An empty or
// all-blank tone names no tone and matches nothing, though it is contained
// in every name. Compares with every entry in turn.
int firstEntryContaining(const QString &tone, const QStringList &entryNames);

// The result of firstEntryContaining for every tone, in tone order. Names of
// up to three characters (all that a CONTENTS line can hold) are looked up in
// an index built in one pass over the listing; longer ones are scanned.
std::vector<int> matchToneFiles(const QStringList &tones, const QStringList &entryNames);

// The row summary handed to the clipboard and to drags. `cell(row, column)`
// reads the instrument list. With at most one row selected it is the line of
// that row (the selected one, else the current one) with the tone name cut to
// three characters; with several, the lines of all selected rows in list
// order with names cut to four. Every line begins with a carriage return.
// Empty when there is no row to describe.
QString formatRowSummary(const QString &folderName,
                         const std::function<QString(int row, int column)> &cell,
                         const std::vector<int> &selectedRows, int currentRow);

} // namespace instrument
