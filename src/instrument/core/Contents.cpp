// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/core/Contents.h"

#include "base/ContentsLayout.h"
#include "base/Numbers.h"

#include <QStringView>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace instrument {

namespace {

using contents::kFields;
// The column constants index cells cut in the order of kFields, and ToneList::cell passes its
// column straight to cutField, so a field added on one side only has to stop the build.
static_assert(kContentsFieldCount == contents::kFieldCount);

// Tone names are at most this long in a CONTENTS line.
constexpr qsizetype kIndexedLength = qsizetype(contents::kLongestToneName);

QString withoutLeadingBlanks(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

// Strips U+0020 only, so a tab stays. Needed because fields other than the tone name keep the
// blanks that fill their column.
QString withoutBlanks(const QString &s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

// A substring of up to three code units as one number, its length in the
// highest bits: the index costs no string per substring, and probing it
// hashes an integer.
quint64 substringKey(QStringView part) {
    // "c1" gives 2, then 0x20063, then 0x200630031. With three units the length sits in the top 16
    // bits; a fourth would push it out, and keys of different lengths could then collide. Callers
    // therefore keep to kIndexedLength.
    quint64 key = quint64(part.size());
    for (const QChar c : part)
        key = key << 16 | c.unicode();
    return key;
}

using SubstringIndex = std::unordered_map<quint64, int>;

// Case folding maps every code unit to one code unit, the same mapping that
// the case-insensitive containment test applies, so "folded name contains
// folded tone" is exactly that test.
SubstringIndex buildIndex(const QStringList &entryNames) {
    SubstringIndex index;
    index.reserve(std::size_t(entryNames.size()) * 2);
    // Entries go in by ascending j and try_emplace never overwrites, so a substring found in
    // several names keeps the lowest entry number, the answer a scan in listing order gives. For
    // "Readme", "C1.aif", "c1b.aif" the key of "c1" maps to 1.
    for (qsizetype j = 0; j < entryNames.size(); ++j) {
        const QString folded = entryNames[j].toCaseFolded();
        const QStringView view(folded);
        for (qsizetype len = 1; len <= kIndexedLength; ++len) {
            // A name shorter than len adds nothing for that length; a folded name of six units
            // adds at most 6 + 5 + 4 keys.
            for (qsizetype i = 0; i + len <= view.size(); ++i)
                index.try_emplace(substringKey(view.sliced(i, len)), int(j)); // first wins
        }
    }
    return index;
}

QString summaryLine(const QString &folderName, const QString &tone, const QString &measured,
                    const QString &harmonics, qsizetype toneWidth) {
    // The padding fills names of two or more characters to toneWidth, and left() cuts longer ones:
    // at width 3, "C1" becomes "C1 " and "C#1" stays as it is. A single character ends up one
    // short of the width.
    const QString padding(toneWidth - 2, u' ');
    return u'\r' + folderName + QStringLiteral(" - Ton: ") + (tone + padding).left(toneWidth) +
           QStringLiteral(", Frequenz: ") + withoutBlanks(measured) + QStringLiteral(" Hz, ") +
           harmonics + QStringLiteral(" Obertöne");
}

// Field i of a line, as base::columnText cuts it; the tone name without
// the blanks in front of it.
QStringView fieldOf(QStringView line, int i) {
    // The result is a view into the caller's line, so it is valid only while that text is
    // unchanged. The cut is made against the line's real length because sliced() needs a range
    // that lies inside it.
    const contents::Cut cut = contents::cutField(i, std::size_t(line.size()));
    QStringView text = line.sliced(qsizetype(cut.begin), qsizetype(cut.length));
    if (i == column::kTon) {
        while (!text.isEmpty() && text.front() == u' ')
            text = text.sliced(1);
    }
    return text;
}

// Nothing past the last field is ever shown.
constexpr qsizetype kLineReach = contents::kLineLength;

} // namespace

QStringList splitContentsLine(const QString &line) {
    QStringList cells;
    cells.reserve(kContentsFieldCount);
    for (const contents::Field &f : kFields)
        cells.append(base::columnText(line, f.pos1, f.width));
    // Stripped after the cut: the blanks count towards the field's width, and removing them
    // earlier would shift every later column.
    cells[column::kTon] = withoutLeadingBlanks(cells[column::kTon]);
    return cells;
}

ToneList::ToneList(const QStringList &lines) {
    // Sums the clipped lengths first so that m_text is allocated once; the loop below must clip in
    // the same way.
    qsizetype total = 0;
    for (const QString &l : lines)
        total += std::min(l.size(), kLineReach);
    m_text.reserve(total);
    // m_lineStart already holds its leading 0, so n lines make n + 1 offsets. Lines of 5 and 3
    // characters give 0, 5, 8, and row 1 is [5, 8).
    m_lineStart.reserve(std::size_t(lines.size()) + 1);
    for (const QString &l : lines) {
        m_text.append(QStringView(l).first(std::min(l.size(), kLineReach)));
        m_lineStart.push_back(m_text.size());
    }
    // Until setToneFiles runs, every row has no entry, and its name and path cells are empty.
    m_entry.assign(std::size_t(lines.size()), -1);
}

// Does not check the row: cell() tests it first, and tones() stays below rowCount().
QStringView ToneList::line(int row) const {
    const std::size_t r = std::size_t(row);
    return QStringView(m_text).sliced(m_lineStart[r], m_lineStart[r + 1] - m_lineStart[r]);
}

// A null view means that the row has no entry.
QStringView ToneList::entryName(int row) const {
    const std::int32_t j = m_entry[std::size_t(row)];
    if (j < 0)
        return {};
    return QStringView(m_names).sliced(
        m_nameStart[std::size_t(j)], m_nameStart[std::size_t(j) + 1] - m_nameStart[std::size_t(j)]);
}

QString ToneList::cell(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0)
        return QString();
    if (col < kContentsFieldCount)
        return fieldOf(line(row), col).toString();
    if (col == column::kName)
        return entryName(row).toString();
    if (col == column::kPfad) {
        const QStringView name = entryName(row);
        // Without this test a row with no file would show the bare folder prefix as its path, and
        // the show command, which tests for an empty path, would take it for a file.
        if (name.isNull())
            return QString();
        QString path;
        path.reserve(m_folderPrefix.size() + name.size());
        return path.append(m_folderPrefix).append(name);
    }
    return QString();
}

QStringList ToneList::tones() const {
    QStringList result;
    result.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r)
        result.append(fieldOf(line(r), column::kTon).toString());
    return result;
}

void ToneList::setToneFiles(const QStringList &entryNames, const QString &folderPrefix,
                            const std::vector<int> &match) {
    // Starts afresh, so a repeated call replaces the earlier listing. The single 0 is the start of
    // the first name.
    m_names.clear();
    m_nameStart.assign(1, 0);
    qsizetype total = 0;
    for (const QString &n : entryNames)
        total += n.size();
    m_names.reserve(total);
    m_nameStart.reserve(std::size_t(entryNames.size()) + 1);
    for (const QString &n : entryNames) {
        m_names.append(n);
        m_nameStart.push_back(m_names.size());
    }
    m_folderPrefix = folderPrefix;
    // entryName() indexes m_nameStart unchecked, so anything outside the listing becomes -1 here:
    // a match list shorter than the rows, a negative number, or 3 when there are three names.
    for (std::size_t r = 0; r < m_entry.size(); ++r) {
        const int j = r < match.size() ? match[r] : -1;
        m_entry[r] = j >= 0 && j < entryNames.size() ? j : -1;
    }
}

namespace {

// Borrows the string's buffer: the QString must outlive the view and stay unmodified.
std::u16string_view view(const QString &s) {
    return {reinterpret_cast<const char16_t *>(s.utf16()), std::size_t(s.size())};
}

bool namesNoTone(const QString &tone) {
    return contents::namesNoTone(view(tone));
}

// Case folding by QString, which folds a character outside the BMP whole,
// as the case-insensitive comparison does; what is left is plain equality.
char16_t unchanged(char16_t c) {
    return c;
}

} // namespace

int firstEntryContaining(const QString &tone, const QStringList &entryNames) {
    const QString foldedTone = tone.toCaseFolded();
    QStringList folded;
    folded.reserve(entryNames.size());
    for (const QString &name : entryNames)
        folded.append(name.toCaseFolded());
    // Taken only once folded is complete, since the views point into the strings it holds.
    std::vector<std::u16string_view> names;
    names.reserve(std::size_t(folded.size()));
    for (const QString &name : folded)
        names.push_back(view(name));
    return contents::firstNameContaining(view(foldedTone), names, unchanged);
}

std::vector<int> matchToneFiles(const QStringList &tones, const QStringList &entryNames) {
    std::vector<int> result;
    result.reserve(std::size_t(tones.size()));
    // With no tones to look up, indexing the whole folder would be wasted work.
    if (tones.isEmpty())
        return result;
    const SubstringIndex index = buildIndex(entryNames);
    for (const QString &tone : tones) {
        // A blank tone must not reach the index, where it would hit any file name with a blank in
        // it. A tone longer than kIndexedLength has no key there, so a lookup would miss files
        // that do contain it.
        if (namesNoTone(tone) || tone.size() > kIndexedLength) {
            result.push_back(firstEntryContaining(tone, entryNames));
            continue;
        }
        // The index holds folded text, so the tone is folded before its key is made.
        const auto it = index.find(substringKey(tone.toCaseFolded()));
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
        // No separator is needed, as each line brings its own leading carriage return.
        for (int row : selectedRows)
            text += line(row, 4);
        return text;
    }
    // A single selected row wins over the current row, which counts only when nothing is selected.
    // If that is negative too, the empty result tells the callers to start no drag and leave the
    // clipboard alone.
    const int row = selectedRows.size() == 1 ? selectedRows.front() : currentRow;
    if (row < 0)
        return QString();
    return line(row, 3);
}

} // namespace instrument
