// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/SystemMemory.h"

#include <QFile>

#include <limits>

namespace platform {

// Scans the kernel's memory report line by line for one key and turns its figure into bytes. The
// first line with that key decides; a file that won't open, a bad or negative number or an unknown
// unit all give -1.
qint64 memAvailableFromMeminfo(QByteArrayView meminfo) {
    static constexpr QByteArrayView key("MemAvailable:");
    qsizetype at = 0;
    while (at < meminfo.size()) {
        qsizetype end = meminfo.indexOf('\n', at);
        if (end < 0)
            end = meminfo.size();
        const QByteArrayView line = meminfo.sliced(at, end - at);
        // Advanced before the key test, so that continue goes on to the next line instead of
        // repeating this one.
        at = end + 1;
        if (!line.startsWith(key))
            continue;
        // "MemAvailable:   12345678 kB"
        const QByteArrayView rest = line.sliced(key.size()).trimmed();
        const qsizetype digits = rest.indexOf(' ');
        const QByteArrayView number = digits < 0 ? rest : rest.first(digits);
        const QByteArrayView unit = digits < 0 ? QByteArrayView() : rest.sliced(digits).trimmed();
        bool ok = false;
        const qint64 value = number.toLongLong(&ok);
        if (!ok || value < 0)
            return -1;
        if (unit.isEmpty())
            return value;
        // The shift multiplies by 1024, so 2 kB gives 2048; a value too large for that gives -1
        // instead of overflowing.
        if (unit == "kB")
            return value > (std::numeric_limits<qint64>::max() >> 10) ? -1 : value << 10;
        return -1;
    }
    return -1;
}

qint64 systemAvailableMemory() {
#ifdef Q_OS_LINUX
    // A proc file reports size 0: read it to its end, not by its size.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return memAvailableFromMeminfo(f.readAll());
#else
    return -1;
#endif
}

} // namespace platform
