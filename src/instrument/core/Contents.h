#pragma once
// The CONTENTS file of an instrument folder, the matching of its tone names to
// the files of the folder, and the text summary of selected tones. Plain
// functions over plain data, so the window only moves text in and out.

#include <QString>
#include <QStringList>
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
constexpr int kListColumnCount = column::kPfad + 1;

// Cuts one CONTENTS line into its nine fields. The tone name loses the blanks
// in front of it and keeps those behind it; every other field is taken as it
// stands. A field past the end of the line is empty, one that reaches past
// the end is short.
QStringList splitContentsLine(const QString &line);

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
