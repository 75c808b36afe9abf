// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a text file: split into lines, then every line through
// the number conversion, the number formats and the fixed-column cuts, as
// the tone file and CONTENTS readers do.

#include "base/Numbers.h"
#include "base/TextFile.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = base::splitTextLines(bytes);

    // Stopping after some lines must give exactly that many.
    if (size > 0) {
        const qsizetype limit = qsizetype(data[0]) % (lines.size() + 2);
        const QStringList some = base::splitTextLines(bytes, limit);
        if (some.size() != std::min(limit, lines.size()))
            std::abort();
    }

    for (const QString &line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
        const double v = base::lenientNumber(line);
        if (!std::isfinite(v))
            std::abort();
        (void)base::toInteger(v);
        if (base::formatGrouped1(v).isEmpty() || base::formatFixed2(v).isEmpty())
            std::abort();

        // The tone file's two fields, then a window placed by the line itself.
        const QString level = base::columnText(line, 1, 10);
        const QString phase = base::columnText(line, 11, 10);
        if (level.size() > 10 || phase.size() > 10)
            std::abort();
        (void)base::lenientNumber(phase);
        const int pos = line.isEmpty() ? 0 : int(line.front().unicode()) - 100;
        const int count = int(line.size()) - 50;
        if (base::columnText(line, pos, count).size() > std::max(count, 0))
            std::abort();
    }
    return 0;
}
