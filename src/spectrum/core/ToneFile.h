// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a tone file into the table of a spectrum window: one line per
// harmonic, positions 1-10 the level in dB, 11-20 the phase in radians.

#include "base/FolderItem.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace spectrum {

// Row i holds harmonic i + 1: column 0 its level in dB, column 1 its phase.
using ToneTable = std::vector<std::array<double, 2>>;

// A list entry may claim any number of harmonics; a table sized from a
// malformed one (negative, or "9e9" in a three-character field) would be
// invalid or exhaust memory. No real tone comes near this bound: a 20 Hz
// fundamental passes 10 kHz at its 500th harmonic.
constexpr std::int32_t kMaxHarmonics = 100000;

// The number of harmonics a window can hold for a claimed count: below 0
// counts as 0, above kMaxHarmonics as kMaxHarmonics.
std::int32_t boundedHarmonicCount(std::int32_t anzahl);

// Level and phase of one line. A line of 10 characters or fewer has an empty
// phase field; characters after position 20 are ignored.
std::array<double, 2> parseToneLine(const QString &line);

// A table of rows rows (at least 1), filled from the lines in order; rows
// without a line stay 0.0 / 0.0 and lines beyond the last row are ignored.
ToneTable toneTableFromLines(const QStringList &lines, qsizetype rows);

// The table for a tone of anzahl harmonics: boundedHarmonicCount(anzahl) + 1
// rows, the last one a spare that is filled but never drawn. The file is read
// only as far as the table has rows. Nothing when the file cannot be read.
std::optional<ToneTable> readToneFile(const base::FolderItem &file, std::int32_t anzahl);

} // namespace spectrum
