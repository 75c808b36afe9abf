// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace base {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// from_chars reports a value too large or too small for a double without
// telling which; the decimal order of the scanned text decides it.
// intDigits/fracDigits are the mantissa digits, exponent the (clamped) exponent.
bool isOverflow(const std::string &intDigits, const std::string &fracDigits, qint64 exponent) {
    const auto firstInt = intDigits.find_first_not_of('0');
    qint64 order = 0;
    if (firstInt != std::string::npos) {
        order = qint64(intDigits.size() - firstInt) - 1;
    } else {
        const auto firstFrac = fracDigits.find_first_not_of('0');
        if (firstFrac == std::string::npos)
            return false; // zero never overflows
        order = -qint64(firstFrac) - 1;
    }
    return order + exponent > 0;
}

// The value rounded to `decimals` places, half away from zero, as digit
// strings. The shortest text that reads back as the same double is rounded,
// so a value prints the way it was written: 1.45 becomes 1.5, not 1.4 as
// its binary neighbour 1.4499999999999999556 would give.
struct Decimal {
    bool negative = false;
    std::string intDigits;
    std::string fracDigits;
};

Decimal roundDecimal(double v, int decimals) {
    // The longest shortest-fixed text of a double is that of the smallest
    // subnormal: "0." followed by 324 digits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    const std::string text(buf, res.ptr);
    Decimal d;
    const auto dot = text.find('.');
    d.intDigits = text.substr(0, dot);
    if (dot != std::string::npos)
        d.fracDigits = text.substr(dot + 1);
    if (d.intDigits.empty())
        d.intDigits = "0";

    if (d.fracDigits.size() > std::size_t(decimals)) {
        const bool up = d.fracDigits[std::size_t(decimals)] >= '5';
        d.fracDigits.resize(std::size_t(decimals));
        if (up) {
            bool carry = true;
            for (auto i = d.fracDigits.size(); carry && i-- > 0;) {
                carry = d.fracDigits[i] == '9';
                d.fracDigits[i] = carry ? '0' : char(d.fracDigits[i] + 1);
            }
            for (auto i = d.intDigits.size(); carry && i-- > 0;) {
                carry = d.intDigits[i] == '9';
                d.intDigits[i] = carry ? '0' : char(d.intDigits[i] + 1);
            }
            if (carry)
                d.intDigits.insert(d.intDigits.begin(), '1');
        }
    } else {
        d.fracDigits.append(std::size_t(decimals) - d.fracDigits.size(), '0');
    }

    // A value that rounds to zero prints without a sign.
    const auto nonZero = [](const std::string &s) {
        return s.find_first_not_of('0') != std::string::npos;
    };
    d.negative = v < 0 && (nonZero(d.intDigits) || nonZero(d.fracDigits));
    return d;
}

QString nonFiniteText(double v) {
    if (std::isnan(v))
        return QStringLiteral("nan");
    return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

} // namespace

// Too large for a double ("1e999") gives the largest finite double with the
// number's sign, never infinity, so later arithmetic stays finite; too small
// ("1e-999") gives 0.
double lenientNumber(QStringView text) {
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && (text[p] == u' ' || text[p] == u'\t'))
        ++p;

    bool negative = false;
    if (p < n && (text[p] == u'+' || text[p] == u'-')) {
        negative = text[p] == u'-';
        ++p;
    }

    std::string intDigits;
    while (p < n && isAsciiDigit(text[p]))
        intDigits.push_back(char(text[p++].unicode()));
    std::string fracDigits;
    if (p < n && text[p] == u'.') {
        ++p;
        while (p < n && isAsciiDigit(text[p]))
            fracDigits.push_back(char(text[p++].unicode()));
    }
    if (intDigits.empty() && fracDigits.empty())
        return 0.0;

    // The exponent counts only when at least one digit follows: "1e" and
    // "1e+" are the number 1 followed by other text.
    std::string exponentText;
    qint64 exponent = 0;
    if (p < n && (text[p] == u'e' || text[p] == u'E')) {
        qsizetype q = p + 1;
        bool expNegative = false;
        if (q < n && (text[q] == u'+' || text[q] == u'-')) {
            expNegative = text[q] == u'-';
            ++q;
        }
        if (q < n && isAsciiDigit(text[q])) {
            exponentText = expNegative ? "e-" : "e";
            while (q < n && isAsciiDigit(text[q])) {
                const int digit = text[q].unicode() - u'0';
                exponent = std::min<qint64>(exponent * 10 + digit, 1'000'000'000);
                exponentText.push_back(char(text[q++].unicode()));
            }
            if (expNegative)
                exponent = -exponent;
        }
    }

    std::string number = intDigits;
    if (!fracDigits.empty())
        number += '.' + fracDigits;
    number += exponentText;

    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value,
                                     std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        value =
            isOverflow(intDigits, fracDigits, exponent) ? std::numeric_limits<double>::max() : 0.0;
    } else if (res.ec != std::errc()) {
        return 0.0;
    }
    if (value == 0.0)
        return 0.0; // no negative zero
    return negative ? -value : value;
}

std::int32_t toInteger(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (v <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (v >= hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v); // truncates toward zero
}

NumberSeparators shownNumberSeparators() {
    // The system locale, not Qt's default one: the user's own format, whatever
    // language the interface speaks.
    const QLocale user = QLocale::system();
    return {user.groupSeparator(), user.decimalPoint()};
}

QString formatGrouped1(double v, const NumberSeparators &separators) {
    if (!std::isfinite(v))
        return nonFiniteText(v);
    const Decimal d = roundDecimal(v, 1);
    QString out;
    out.reserve(qsizetype(d.intDigits.size() * 2 + 4));
    if (d.negative)
        out += u'-';
    const std::size_t len = d.intDigits.size();
    for (std::size_t i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0)
            out += separators.group;
        out += QLatin1Char(d.intDigits[i]);
    }
    out += separators.decimal;
    out += QLatin1String(d.fracDigits.data(), qsizetype(d.fracDigits.size()));
    return out;
}

QString formatFixed2(double v, const NumberSeparators &separators) {
    if (!std::isfinite(v))
        return nonFiniteText(v);
    const Decimal d = roundDecimal(v, 2);
    QString out;
    if (d.negative)
        out += u'-';
    out += QLatin1String(d.intDigits.data(), qsizetype(d.intDigits.size()));
    out += separators.decimal;
    out += QLatin1String(d.fracDigits.data(), qsizetype(d.fracDigits.size()));
    return out;
}

QString formatGrouped1(double v) {
    return formatGrouped1(v, shownNumberSeparators());
}

QString formatFixed2(double v) {
    return formatFixed2(v, shownNumberSeparators());
}

// A start before position 1 keeps only the part of the range that lies in the
// line, so the range never shifts.
QString columnText(const QString &line, int pos1, int count) {
    qint64 start = qint64(pos1) - 1;
    qint64 len = count;
    if (start < 0) {
        len += start;
        start = 0;
    }
    if (len <= 0 || start >= line.size())
        return QString();
    return line.mid(qsizetype(start), qsizetype(std::min<qint64>(len, line.size() - start)));
}

} // namespace base
