// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands memory the program has freed back to the system. The allocator keeps
// freed blocks for reuse; after a burst of large temporaries (a folder
// listing, the pictures of a batch of closed windows) that can be tens of
// megabytes resident that nothing uses. Private to the framework.

class QObject;

namespace platform {

// Now: call it once the burst is over, never inside a loop.
void returnFreedMemory();
// Once the event being handled has finished (context ends the wait early
// when it goes).
void returnFreedMemorySoon(QObject *context);

} // namespace platform
