// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a CONTENTS file: every line cut into its fields, the
// "Ton" cells matched against a listing made of the same lines. The fast
// match must agree with the plain first-match scan on every row.

#include "base/TextFile.h"
#include "instrument/core/Contents.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = base::splitTextLines(bytes);

    QStringList tones;
    for (const QString &line : lines) {
        const QStringList fields = instrument::splitContentsLine(line);
        if (fields.size() != instrument::kContentsFieldCount)
            std::abort();
        if (fields[0].size() > 3 || fields[0].startsWith(u' '))
            std::abort();
        tones << fields[0];
    }

    // The lines themselves serve as entry names, so names and tones overlap.
    const std::vector<int> fast = instrument::matchToneFiles(tones, lines);
    if (fast.size() != size_t(tones.size()))
        std::abort();
    for (qsizetype r = 0; r < tones.size(); ++r)
        if (fast[size_t(r)] != instrument::firstEntryContaining(tones[r], lines))
            std::abort();
    return 0;
}
