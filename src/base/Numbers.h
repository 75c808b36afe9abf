// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text-to-number and number-to-text rules shared by every reader and by the
// value readout. Reading never depends on the locale; numbers shown to the
// user take the group and decimal separators of the user's locale.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace base {

// The decimal number at the start of the text (blanks before it skipped;
// sign, digits, decimal point, exponent); the rest is ignored. Text that does
// not start with a number gives 0. "inf", "nan", hex and a lone sign are not
// numbers.
double lenientNumber(QStringView text);

// A double as an Int32, truncated toward zero. NaN gives 0; values outside
// the Int32 range are clamped first, since converting them is undefined.
std::int32_t toInteger(double v);

struct NumberSeparators {
    QString group = QStringLiteral(",");
    QString decimal = QStringLiteral(".");
};

// The separators of the user's locale ("." and "," under German, "," and "."
// under English or C), for numbers shown on screen.
NumberSeparators shownNumberSeparators();

// Pattern "#,##0.0": thousands grouped, one decimal.
QString formatGrouped1(double v, const NumberSeparators &separators);
// Pattern "-0.00": a minus sign only for negative values, two decimals.
QString formatFixed2(double v, const NumberSeparators &separators);

// The same with the user's separators.
QString formatGrouped1(double v);
QString formatFixed2(double v);

// Characters [pos1, pos1 + count) of a line, with pos1 counted from 1 as in
// fixed-column file layouts. Past the end gives the characters that are there.
QString columnText(const QString &line, int pos1, int count);

} // namespace base
