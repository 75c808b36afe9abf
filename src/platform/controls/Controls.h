// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every control a window holds, for code that works with several kinds.

#include "platform/controls/Canvas.h"
#include "platform/controls/Control.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/SmallControls.h"
