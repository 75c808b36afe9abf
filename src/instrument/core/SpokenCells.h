// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader says for a cell of the instrument list: it reads a
// cell without its column, so the text names the column and the unit and
// writes numbers as the user reads them ("Pegel -25,3 dB").

#include "base/Numbers.h"

#include <QString>

namespace instrument {

// The spoken text of a cell of list column `column` (instrument::column)
// holding `text` as shown. A number keeps its digits and takes the user's
// decimal separator; a text that is no plain number is said as it stands,
// without a unit; an empty cell is said as its column's name alone.
QString spokenCell(int column, const QString &text, const base::NumberSeparators &separators);
// The same with the user's separators.
QString spokenCell(int column, const QString &text);

} // namespace instrument
