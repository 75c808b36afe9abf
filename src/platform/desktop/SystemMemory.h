// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much memory the system can still give the program.

#include <QByteArrayView>
#include <QtGlobal>

namespace platform {

// The figure "MemAvailable" of a Linux /proc/meminfo text, in bytes: what the
// kernel can hand out without swapping, page cache it may drop included; -1
// when the text has no such line.
qint64 memAvailableFromMeminfo(QByteArrayView meminfo);

// The memory the system can still hand out, in bytes; -1 where the system
// does not tell.
qint64 systemAvailableMemory();

} // namespace platform
