// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading text files line by line: LF, CR and CR LF all end a line; UTF-8 is
// decoded, and text that is not valid UTF-8 is read as Latin-1.

#include <QString>
#include <QStringList>
#include <optional>

namespace base {

// Bytes read from one file at most; what follows is ignored as if the file
// ended there. The biggest real file, an index of 32 767 tones, is about 3 MB.
constexpr qsizetype kMaxTextFileBytes = 16 * 1024 * 1024;

// All lines of the file (without their line ends), or nothing when the file
// cannot be opened or read (missing, a folder, a pipe or device, no
// permission). A final line end does not start another line. With
// maxLines >= 0 reading stops once that many lines are complete, so a huge
// file costs no more than its first lines.
std::optional<QStringList> readTextLines(const QString &path, qsizetype maxLines = -1);

// The same rule applied to bytes already in memory.
QStringList splitTextLines(const QByteArray &bytes, qsizetype maxLines = -1);

} // namespace base
