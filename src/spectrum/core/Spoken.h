// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader says of a spectrum, which it cannot see: the plot's
// name, a harmonic as the keyboard reaches it, and the cells of the table of
// harmonics. Numbers in the user's format, each with its unit.

#include "base/Numbers.h"
#include "spectrum/core/ToneFile.h"

#include <QString>
#include <cstddef>

namespace spectrum {

// The tone a tone file holds, by the file's name: "Violine a4.txt" gives
// "Violine a4".
QString toneNameOfFile(const QString &fileName);

// "Spektrum Violine a4, 22 Obertöne, stärkster bei 440,00 Hz": the tone, the
// harmonics drawn (rows of werte) and the frequency of the strongest, the
// first of equals. A tone with none: "Spektrum Violine a4, keine Obertöne".
QString spectrumName(const QString &tone, const ToneTable &werte, std::size_t rows, double freq,
                     const base::NumberSeparators &separators);

// Harmonic row + 1 at (row + 1) * freq, to 0.01 Hz: "1320,00 Hz".
QString harmonicFrequency(std::size_t row, double freq, const base::NumberSeparators &separators);
// "-12,34 dB"
QString spokenLevel(double level, const base::NumberSeparators &separators);
// The phase in degrees as the readout converts it: "45,00 Grad".
QString spokenPhase(double phase, const base::NumberSeparators &separators);

// "Oberton 3: 1320,00 Hz, Pegel -12,34 dB", with ", Phase 45,00 Grad" when
// phases are shown.
QString harmonicAnnouncement(std::size_t row, const ToneTable &werte, double freq, bool phase,
                             const base::NumberSeparators &separators);

// The table of harmonics: one row per harmonic, these columns.
enum HarmonicColumn : int { kFrequencyColumn = 0, kLevelColumn, kPhaseColumn, kHarmonicColumns };
QString harmonicColumnHeading(int column);   // "Frequenz", "Pegel", "Phase"
QString harmonicRowHeading(std::size_t row); // "Oberton 3"
// The cell with its column: "Frequenz 1320,00 Hz", "Pegel -12,34 dB".
QString harmonicCell(std::size_t row, int column, const ToneTable &werte, double freq,
                     const base::NumberSeparators &separators);

} // namespace spectrum
