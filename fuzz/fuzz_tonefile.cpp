// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a tone file, read into a table whose row count comes
// from the first byte: the table always has exactly that many rows, every
// value is finite, and lines beyond the table are never looked at.

#include "base/TextFile.h"
#include "spectrum/core/ToneFile.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::int32_t anzahl = std::int32_t(std::int8_t(data[0])); // negative counts too
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::int32_t harmonics = spectrum::boundedHarmonicCount(anzahl);
    if (harmonics < 0)
        std::abort();
    const qsizetype rows = qsizetype(harmonics) + 1;
    const spectrum::ToneTable table =
        spectrum::toneTableFromLines(base::splitTextLines(bytes, rows), rows);
    if (table.size() != size_t(rows))
        std::abort();
    for (const auto &row : table)
        if (!std::isfinite(row[0]) || !std::isfinite(row[1]))
            std::abort();
    return 0;
}
