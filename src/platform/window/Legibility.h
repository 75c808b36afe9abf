// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that stay readable whatever the desktop's colours and font: a
// window that fixes its texts' colours fixes the colour behind them too, and
// a button keeps its caption inside its fixed height.

#include "base/Rgb.h"

namespace platform {

class Control;
class Window;

// Paints the window's whole background in colour, whatever the colour
// scheme; its controls' own parts (a button's face and caption) keep the
// scheme's colours, which belong together.
void fixBackground(Window &window, base::Rgb colour);

// Keeps a control's text in the desktop's font, and at the desktop's size
// while the text fits the control's height; a larger desktop font is cut
// down to the largest size that fits, so no line is cut off at the bottom.
void fitTextToHeight(Control &control);

} // namespace platform
