// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/core/SpokenCells.h"

#include "instrument/core/Contents.h"

#include <iterator>

namespace instrument {

namespace {

struct SpokenColumn {
    const char16_t *name;
    const char16_t *unit; // nullptr: a name or a count, said without a unit
    bool number;          // the text is a number in the file's format
};

// In list order. "(gemessen)" is the measured frequency; its brackets would
// be read out as such.
constexpr SpokenColumn kSpoken[] = {
    {u"Ton", nullptr, false},  {u"Nr.", nullptr, true},    {u"Obertöne", nullptr, true},
    {u"Pegel", u"dB", true},   {u"Frequenz", u"Hz", true}, {u"Frequenz gemessen", u"Hz", true},
    {u"Start", u"s", true},    {u"Dauer", u"s", true},     {u"Spektral", u"Hz", true},
    {u"Name", nullptr, false}, {u"Pfad", nullptr, false},
};
static_assert(std::size(kSpoken) == std::size_t(kListColumnCount));

// Digits with an optional sign and one decimal point, as the file writes
// numbers: nothing else is taken for a number.
bool isPlainNumber(const QString &text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128)
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

QString spokenCell(int column, const QString &text, const base::NumberSeparators &separators) {
    if (column < 0 || column >= kListColumnCount)
        return text;
    const SpokenColumn &c = kSpoken[column];
    const QString name = QString::fromUtf16(c.name);
    QString value = text.trimmed();
    if (value.isEmpty())
        return name;
    if (!c.number || !isPlainNumber(value))
        return name + u' ' + value;
    value.replace(u'.', separators.decimal);
    QString said = name + u' ' + value;
    if (c.unit)
        said += u' ' + QString::fromUtf16(c.unit);
    return said;
}

QString spokenCell(int column, const QString &text) {
    return spokenCell(column, text, base::shownNumberSeparators());
}

} // namespace instrument
