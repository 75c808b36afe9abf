// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/FreedMemory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

// Asks glibc to give free heap pages back, at once or from a zero timer; without glibc nothing is
// trimmed.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnFreedMemorySoon(QObject *context) {
    QTimer::singleShot(0, context, [] { returnFreedMemory(); });
}

} // namespace platform
