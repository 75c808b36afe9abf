// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrum/core/Spoken.h"

#include "spectrum/core/SpectrumScale.h"

#include <algorithm>

namespace spectrum {

// Builds the German texts spoken for a spectrum: its name, one harmonic, and the headings and
// cells of the table. Announcement and cells share the same small formatters, so a value sounds
// alike in both. Rows count from 0 and are spoken as row + 1. A row outside the table gives
// harmonicAnnouncement and harmonicCell an empty text.
QString toneNameOfFile(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in first place is no extension: ".txt" stays whole, while "a.b.txt" loses only its
    // last part and gives "a.b".
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString spectrumName(const QString &tone, const ToneTable &werte, std::size_t rows, double freq,
                     const base::NumberSeparators &separators) {
    QString name = QStringLiteral("Spektrum ") + tone;
    // Keeps the search below inside the table when more rows are claimed than it holds.
    rows = std::min(rows, werte.size());
    // Written as a negation so that a NaN frequency also counts as having no harmonics.
    if (rows == 0 || !(freq > 0.0))
        return name + QStringLiteral(", keine Obertöne");
    std::size_t strongest = 0;
    // Only a strictly greater level takes over, so levels -6, -3, -3 leave row 1 as the strongest.
    for (std::size_t i = 1; i < rows; ++i)
        if (werte[i][0] > werte[strongest][0])
            strongest = i;
    name += QStringLiteral(", ") + QString::number(rows) +
            (rows == 1 ? QStringLiteral(" Oberton") : QStringLiteral(" Obertöne"));
    return name + QStringLiteral(", stärkster bei ") +
           harmonicFrequency(strongest, freq, separators);
}

QString harmonicFrequency(std::size_t row, double freq, const base::NumberSeparators &separators) {
    return base::formatFixed2(double(row + 1) * freq, separators) + QStringLiteral(" Hz");
}

QString spokenLevel(double level, const base::NumberSeparators &separators) {
    return base::formatFixed2(level, separators) + QStringLiteral(" dB");
}

QString spokenPhase(double phase, const base::NumberSeparators &separators) {
    // Shares its divisor with phaseText, so the spoken angle agrees with the one drawn in the
    // readout.
    return base::formatFixed2(180.0 * phase / kDegreeDivisor, separators) + QStringLiteral(" Grad");
}

QString harmonicAnnouncement(std::size_t row, const ToneTable &werte, double freq, bool phase,
                             const base::NumberSeparators &separators) {
    if (row >= werte.size())
        return {};
    QString said = harmonicRowHeading(row) + QStringLiteral(": ") +
                   harmonicFrequency(row, freq, separators) + QStringLiteral(", Pegel ") +
                   spokenLevel(werte[row][0], separators);
    if (phase)
        said += QStringLiteral(", Phase ") + spokenPhase(werte[row][1], separators);
    return said;
}

QString harmonicColumnHeading(int column) {
    switch (column) {
    case kFrequencyColumn:
        return QStringLiteral("Frequenz");
    case kLevelColumn:
        return QStringLiteral("Pegel");
    case kPhaseColumn:
        return QStringLiteral("Phase");
    default:
        return {};
    }
}

QString harmonicRowHeading(std::size_t row) {
    return QStringLiteral("Oberton ") + QString::number(row + 1);
}

QString harmonicCell(std::size_t row, int column, const ToneTable &werte, double freq,
                     const base::NumberSeparators &separators) {
    // Checked before the switch, since the level and phase columns index werte directly.
    if (row >= werte.size())
        return {};
    QString value;
    switch (column) {
    case kFrequencyColumn:
        value = harmonicFrequency(row, freq, separators);
        break;
    case kLevelColumn:
        value = spokenLevel(werte[row][0], separators);
        break;
    case kPhaseColumn:
        value = spokenPhase(werte[row][1], separators);
        break;
    default:
        return {};
    }
    return harmonicColumnHeading(column) + u' ' + value;
}

} // namespace spectrum
