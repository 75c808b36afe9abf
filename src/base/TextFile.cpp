// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TextFile.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace base {

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;

// Counts line ends in bytes while they arrive in pieces. A CR ends its line at
// once; an LF right after a CR belongs to that same line end, also when the
// two arrive in different pieces.
class LineEndCounter {
public:
    // Feeds bytes[from, size) and returns the offset just past the line end
    // that completes line number `limit`, or -1 when that line is not complete.
    qsizetype feed(QByteArrayView bytes, qsizetype from, qsizetype limit) {
        for (qsizetype i = from; i < bytes.size(); ++i) {
            const char c = bytes[i];
            const bool afterCr = m_lastWasCr;
            m_lastWasCr = c == '\r';
            if (c == '\r' || (c == '\n' && !afterCr)) {
                if (limit >= 0 && ++m_lines >= limit)
                    return i + 1;
            }
        }
        return -1;
    }

private:
    qsizetype m_lines = 0;
    bool m_lastWasCr = false;
};

QString decode(QByteArrayView bytes) {
    static constexpr char bom[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(QByteArrayView(bom, 3)))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QStringList splitDecoded(const QString &text) {
    QStringList lines;
    const QChar *data = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(data + start, i - start));
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString(data + start, n - start));
    return lines;
}

} // namespace

QStringList splitTextLines(const QByteArray &bytes, qsizetype maxLines) {
    if (maxLines == 0)
        return {};
    qsizetype used = bytes.size();
    if (maxLines > 0) {
        LineEndCounter counter;
        const qsizetype end = counter.feed(bytes, 0, maxLines);
        if (end >= 0)
            used = end;
    }
    // Only the bytes that make up the wanted lines decide the encoding.
    return splitDecoded(decode(QByteArrayView(bytes.constData(), used)));
}

namespace {

// Opens only plain files: QFile opens a folder for reading without
// complaint on some systems, opening a named pipe waits for a writer that
// may never come, and a device such as /dev/zero never ends. The opened file
// itself is looked at, so a pipe put in the place of a file a moment after
// it was listed cannot hold the program either.
bool openPlainFile(QFile &file, const QString &path) {
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    if (!QFileInfo(path).isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

} // namespace

std::optional<QStringList> readTextLines(const QString &path, qsizetype maxLines) {
    QFile file;
    if (!openPlainFile(file, path))
        return std::nullopt;

    if (maxLines == 0)
        return QStringList();

    QByteArray bytes;
    if (maxLines < 0 && file.size() > 0)
        bytes.reserve(std::min(qsizetype(file.size()), kMaxTextFileBytes) + kChunkSize);
    LineEndCounter counter;
    bool cut = false;
    while (true) {
        if (bytes.size() >= kMaxTextFileBytes) {
            cut = !file.atEnd();
            break;
        }
        const qsizetype old = bytes.size();
        const qsizetype want = std::min(kChunkSize, kMaxTextFileBytes - old);
        bytes.resize(old + want);
        const qint64 got = file.read(bytes.data() + old, want);
        if (got < 0)
            return std::nullopt;
        bytes.resize(old + qsizetype(got));
        if (got == 0)
            break;
        if (maxLines >= 0) {
            const qsizetype end = counter.feed(bytes, old, maxLines);
            if (end >= 0) {
                bytes.truncate(end);
                break;
            }
        }
    }
    // A line the limit falls into is left out rather than read short (a
    // number cut in two, a character cut in half).
    if (cut) {
        const qsizetype lastEnd = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        if (lastEnd >= 0)
            bytes.truncate(lastEnd + 1);
    }
    return splitTextLines(bytes, maxLines);
}

} // namespace base
