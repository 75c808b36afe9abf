// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrum/core/ToneFile.h"

#include "base/Numbers.h"
#include "base/ToneFileLayout.h"

#include <algorithm>

namespace spectrum {

// Turns a tone file into a table of levels and phases. readToneFile bounds the claimed count and
// reads the lines, and toneTableFromLines sizes the table and has parseToneLine fill it row by
// row.
std::int32_t boundedHarmonicCount(std::int32_t anzahl) {
    return std::clamp<std::int32_t>(anzahl, 0, kMaxHarmonics);
}

std::array<double, 2> parseToneLine(const QString &line) {
    using namespace tonefile;
    return {base::lenientNumber(base::columnText(line, kLevel.pos1, kLevel.width)),
            base::lenientNumber(base::columnText(line, kPhase.pos1, kPhase.width))};
}

ToneTable toneTableFromLines(const QStringList &lines, qsizetype rows) {
    // At least one row, so row 0 exists even for an empty file.
    ToneTable table(static_cast<std::size_t>(std::max<qsizetype>(rows, 1)), {0.0, 0.0});
    const qsizetype n = std::min<qsizetype>(lines.size(), static_cast<qsizetype>(table.size()));
    for (qsizetype i = 0; i < n; ++i)
        table[static_cast<std::size_t>(i)] = parseToneLine(lines[i]);
    return table;
}

std::optional<ToneTable> readToneFile(const base::FolderItem &file, std::int32_t anzahl) {
    // A claim of 12 reads up to 13 lines, a claim of -5 just one.
    const qsizetype rows = qsizetype(boundedHarmonicCount(anzahl)) + 1;
    const auto lines = file.readLines(rows);
    if (!lines)
        return std::nullopt;
    return toneTableFromLines(*lines, rows);
}

} // namespace spectrum
