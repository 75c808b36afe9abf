#include "instrument/core/Contents.h"

#include "platform/Numbers.h"

#include <QHashFunctions>
#include <QStringView>
#include <unordered_map>

namespace instrument {

namespace {

struct Field {
    int pos1;
    int width;
};

// Positions count from 1, as in the file's layout.
constexpr Field kFields[kContentsFieldCount] = {
    {1, 3},  // "Ton"
    {5, 3},  // "Nr."
    {9, 3},  // "Obertöne"
    {13, 5}, // "Pegel"
    {19, 8}, // "Frequenz"
    {28, 8}, // "(gemessen)"
    {46, 6}, // "Start"
    {53, 6}, // "Dauer"
    {60, 8}, // "Spektral"
};

// Tone names are at most this long in a CONTENTS line.
constexpr qsizetype kIndexedLength = 3;

QString withoutLeadingBlanks(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString withoutBlanks(const QString &s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

// Lets the index be probed with views into a name, so only substrings that
// are new cost an allocation.
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(QStringView v) const noexcept { return qHash(v); }
};

using SubstringIndex = std::unordered_map<QString, int, ViewHash, std::equal_to<>>;

// Case folding maps every code unit to one code unit, the same mapping that
// the case-insensitive containment test applies, so "folded name contains
// folded tone" is exactly that test.
SubstringIndex buildIndex(const QStringList &entryNames) {
    SubstringIndex index;
    index.reserve(std::size_t(entryNames.size()) * 4);
    for (qsizetype j = 0; j < entryNames.size(); ++j) {
        const QString folded = entryNames[j].toCaseFolded();
        const QStringView view(folded);
        for (qsizetype len = 1; len <= kIndexedLength; ++len) {
            for (qsizetype i = 0; i + len <= view.size(); ++i) {
                const QStringView part = view.sliced(i, len);
                if (index.find(part) == index.end())
                    index.emplace(part.toString(), int(j));
            }
        }
    }
    return index;
}

QString summaryLine(const QString &folderName, const QString &tone, const QString &measured,
                    const QString &harmonics, qsizetype toneWidth) {
    const QString padding(toneWidth - 2, u' ');
    return u'\r' + folderName + QStringLiteral(" - Ton: ") + (tone + padding).left(toneWidth) +
           QStringLiteral(", Frequenz: ") + withoutBlanks(measured) + QStringLiteral(" Hz, ") +
           harmonics + QStringLiteral(" Obertöne");
}

} // namespace

QStringList splitContentsLine(const QString &line) {
    QStringList cells;
    cells.reserve(kContentsFieldCount);
    for (const Field &f : kFields)
        cells.append(platform::columnText(line, f.pos1, f.width));
    cells[column::kTon] = withoutLeadingBlanks(cells[column::kTon]);
    return cells;
}

namespace {

// A name of no characters, or of blanks only, stands in every file name it is
// compared with: it names no tone, so it matches nothing.
bool namesNoTone(const QString &tone) {
    return tone.trimmed().isEmpty();
}

} // namespace

int firstEntryContaining(const QString &tone, const QStringList &entryNames) {
    if (namesNoTone(tone))
        return -1;
    for (qsizetype j = 0; j < entryNames.size(); ++j) {
        if (entryNames[j].contains(tone, Qt::CaseInsensitive))
            return int(j);
    }
    return -1;
}

std::vector<int> matchToneFiles(const QStringList &tones, const QStringList &entryNames) {
    std::vector<int> result;
    result.reserve(std::size_t(tones.size()));
    if (tones.isEmpty())
        return result;
    const SubstringIndex index = buildIndex(entryNames);
    for (const QString &tone : tones) {
        if (namesNoTone(tone) || tone.size() > kIndexedLength) {
            result.push_back(firstEntryContaining(tone, entryNames));
            continue;
        }
        const auto it = index.find(QStringView(tone.toCaseFolded()));
        result.push_back(it == index.end() ? -1 : it->second);
    }
    return result;
}

QString formatRowSummary(const QString &folderName,
                         const std::function<QString(int row, int column)> &cell,
                         const std::vector<int> &selectedRows, int currentRow) {
    const auto line = [&](int row, qsizetype toneWidth) {
        return summaryLine(folderName, cell(row, column::kTon), cell(row, column::kGemessen),
                           cell(row, column::kObertöne), toneWidth);
    };
    if (selectedRows.size() > 1) {
        QString text;
        for (int row : selectedRows)
            text += line(row, 4);
        return text;
    }
    const int row = selectedRows.size() == 1 ? selectedRows.front() : currentRow;
    if (row < 0)
        return QString();
    return line(row, 3);
}

} // namespace instrument
