// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every control a window holds, for code that works with several kinds.

#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/ListBox.h"
#include "platform/SmallControls.h"
