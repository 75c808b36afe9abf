// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Numbers.h"

#include <QTest>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

using namespace base;

// Pins down how numbers are read from text, cut to integers, written for display and how columns
// are taken from a line. Reading must not depend on any locale, while the format calls without
// separators follow the user's locale; passing NumberSeparators makes the result fixed. To show
// both sides, initTestCase puts the environment's locale in force before the other tests run, and
// the program is meant to be run once under a German LC_ALL and once under C or English. The
// remaining tests are tables whose rows run one by one.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void processLocaleIsIgnored();
    void lenientNumber_data();
    void lenientNumber();
    void lenientNumberHasNoNegativeZero();
    void toInteger_data();
    void toInteger();
    void shownNumbers_data();
    void shownNumbers();
    void formatGrouped1_data();
    void formatGrouped1();
    void formatFixed2_data();
    void formatFixed2();
    void columnText_data();
    void columnText();
};

void TestNumbers::initTestCase() {
    // Take the locale from the environment, as a program started from a German
    // desktop would run.
    std::setlocale(LC_ALL, "");
}

void TestNumbers::processLocaleIsIgnored() {
    // When this run was started under a German locale, make sure that locale
    // is really in force (a comma as decimal point); otherwise the run would
    // prove nothing.
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("de_DE")))
        QVERIFY2(std::strcmp(std::localeconv()->decimal_point, ",") == 0,
                 "the German locale is not installed");
    // With a comma as the decimal point, the C library would stop "440.5" at the point and read
    // "440,5" in full. Here the point is always the decimal sign and the comma ends the number, so
    // the results are 440.5 and 440.
    QCOMPARE(base::lenientNumber(u"440.5"), 440.5);
    QCOMPARE(base::lenientNumber(u"440,5"), 440.0);
    // What is shown follows the user's locale (shownNumbers), never the
    // C library's: the explicit format takes the separators it is given.
    QCOMPARE(base::formatGrouped1(1234.5, base::NumberSeparators{}), QStringLiteral("1,234.5"));
    QCOMPARE(base::formatFixed2(-6.02, base::NumberSeparators{}), QStringLiteral("-6.02"));
}

// The run under German checks the German separators, the plain run (started
// with LC_ALL=C) the English ones.
void TestNumbers::shownNumbers_data() {
    QTest::addColumn<bool>("grouped"); // "#,##0.0", else "-0.00"
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("frequency") << true << 1328.5 << "1,328.5"
                               << "1.328,5";
    QTest::newRow("millions") << true << 1234567.89 << "1,234,567.9"
                              << "1.234.567,9";
    QTest::newRow("below a thousand") << true << 438.27 << "438.3"
                                      << "438,3";
    QTest::newRow("negative grouped") << true << -1234.5 << "-1,234.5"
                                      << "-1.234,5";
    QTest::newRow("level") << false << -6.02 << "-6.02"
                           << "-6,02";
    QTest::newRow("no grouping in levels") << false << 1234.56 << "1234.56"
                                           << "1234,56";
}

void TestNumbers::shownNumbers() {
    QFETCH(bool, grouped);
    QFETCH(double, value);
    QFETCH(QString, english);
    QFETCH(QString, german);
    const QString locale = qEnvironmentVariable("LC_ALL");
    const bool isGerman = locale.startsWith(QLatin1String("de_DE"));
    // "C" is compared whole and "C." by its start, so C.UTF-8 counts as plain but other names that
    // merely begin with C do not.
    const bool isPlain = locale == QLatin1String("C") || locale.startsWith(QLatin1String("C.")) ||
                         locale.startsWith(QLatin1String("en_"));
    // The table has just two columns of expected text. Any other locale, or an unset LC_ALL,
    // matches neither, so the row is skipped rather than failed.
    if (!isGerman && !isPlain)
        QSKIP("run with LC_ALL set to de_DE.UTF-8, C or an English locale");
    // These calls take no separators, so they use those of the user's locale; the tables further
    // down pass NumberSeparators and hold under any locale.
    const QString shown = grouped ? base::formatGrouped1(value) : base::formatFixed2(value);
    QCOMPARE(shown, isGerman ? german : english);
}

void TestNumbers::lenientNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // The largest finite double, at which overflowing input is held, so that no infinity gets into
    // later arithmetic.
    const double maxD = std::numeric_limits<double>::max();
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    // Words such as inf and nan, which the C library's strtod would accept, count as text without
    // a number and give 0.
    QTest::newRow("inf") << "inf" << 0.0;
    QTest::newRow("-infinity") << "-infinity" << 0.0;
    QTest::newRow("nan") << "nan" << 0.0;
    // Reading stops at the x, leaving the 0 before it, rather than taking the text as hexadecimal
    // 26.
    QTest::newRow("hex") << "0x1A" << 0.0;
    QTest::newRow("lone plus") << "+" << 0.0;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("sign and point") << "-." << 0.0;
    QTest::newRow("sign then blank") << "- 1" << 0.0;
    QTest::newRow("letters first") << "abc12" << 0.0;
    QTest::newRow("exponent only") << "e5" << 0.0;
    QTest::newRow("leading space") << " 12" << 12.0;
    QTest::newRow("leading tab and spaces") << "\t  12" << 12.0;
    // Only spaces and tabs are skipped before a number. Anything else in front, such as a newline
    // or a no-break space, means there is no number.
    QTest::newRow("newline is no blank") << "\n12" << 0.0;
    QTest::newRow("no-break space is no blank") << QString(QChar(0xA0)) + "12" << 0.0;
    QTest::newRow("plus sign") << "+3.25" << 3.25;
    QTest::newRow("unit after number") << "440.5Hz" << 440.5;
    QTest::newRow("blanks around") << "  -6.02  " << -6.02;
    QTest::newRow("exponent") << "1.5e3" << 1500.0;
    QTest::newRow("capital exponent, negative") << "1E-2" << 0.01;
    QTest::newRow("exponent with plus") << "2e+2" << 200.0;
    QTest::newRow("no integer digits") << ".5" << 0.5;
    QTest::newRow("no fraction digits") << "5." << 5.0;
    // The comparison treats -0.0 and 0.0 as equal, so this row cannot see the sign;
    // lenientNumberHasNoNegativeZero() checks it.
    QTest::newRow("negative zero") << "-0" << 0.0;
    // An e belongs to the number only when digits follow it, with or without a sign between.
    // Otherwise the number ends before the e, and "1e" and "1e+" both give 1.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("text after exponent") << "1e5x" << 100000.0;
    QTest::newRow("comma ends the number") << "12,5" << 12.0;
    QTest::newRow("second point ends the number") << "1.2.3" << 1.2;
    QTest::newRow("blank inside ends the number") << "1 2" << 1.0;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << 0.0;
    QTest::newRow("fullwidth digits") << QString::fromUtf8("\uff11") << 0.0;
    QTest::newRow("overflow") << "1e999" << maxD;
    QTest::newRow("negative overflow") << "-1e999" << -maxD;
    // The exponent itself is too large for any integer type, so it has to be capped while it is
    // read; if it wrapped round, the result could be small or even 0.
    QTest::newRow("huge exponent") << "1e99999999999999999999" << maxD;
    QTest::newRow("400 digits") << QString(400, u'9') << maxD;
    QTest::newRow("underflow") << "1e-999" << 0.0;
    // The six digits in front do not matter against such an exponent; the result is 0, not an
    // error.
    QTest::newRow("underflow with many digits") << "123456e-99999999999999" << 0.0;
    // The value is 1e-7 times 1e400, that is 1e393, which is above the largest double of about
    // 1.8e308. The zeros after the point must not hide the overflow.
    QTest::newRow("small fraction with big exponent") << "0.0000001e400" << maxD;
    QTest::newRow("leading zeros") << "007.5" << 7.5;
}

void TestNumbers::lenientNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(base::lenientNumber(text), expected);
}

// A negative zero would compare equal to 0 yet could surface later as a minus sign. The sign must
// go for a written zero, for a zero with an exponent and for a negative number too small for a
// double.
void TestNumbers::lenientNumberHasNoNegativeZero() {
    QVERIFY(!std::signbit(base::lenientNumber(u"-0")));
    QVERIFY(!std::signbit(base::lenientNumber(u"-0.0e5")));
    QVERIFY(!std::signbit(base::lenientNumber(u"-1e-999")));
}

void TestNumbers::toInteger_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    const int maxI = std::numeric_limits<int>::max();
    const int minI = std::numeric_limits<int>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // Converting NaN or a value out of range to int is undefined in C++, so these cases must be
    // settled before the cast: NaN gives 0, and the rest stop at the nearest limit.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("+inf") << inf << maxI;
    QTest::newRow("-inf") << -inf << minI;
    QTest::newRow("3e9") << 3e9 << maxI;
    QTest::newRow("-3e9") << -3e9 << minI;
    QTest::newRow("2.7") << 2.7 << 2;
    // The fraction is cut off towards zero, so -2.7 gives -2, where rounding down would give -3.
    QTest::newRow("-2.7") << -2.7 << -2;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("just below max") << 2147483646.9 << 2147483646;
    // The value is above the largest int although its whole part still fits; the result is the
    // limit either way. The next row is the same case at the lower end.
    QTest::newRow("fraction above max") << 2147483647.9 << maxI;
    QTest::newRow("fraction below min") << -2147483648.9 << minI;
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << maxI;
}

void TestNumbers::toInteger() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(base::toInteger(value), expected);
}

void TestNumbers::formatGrouped1_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0.0 << "0.0";
    QTest::newRow("0.04") << 0.04 << "0.0";
    QTest::newRow("0.05 rounds up") << 0.05 << "0.1";
    // Halves round away from zero on both sides, so -0.05 mirrors 0.05 and keeps its minus because
    // a digit remains.
    QTest::newRow("-0.05 rounds away from zero") << -0.05 << "-0.1";
    // Whether a minus is written depends on the rounded text: -0.004 becomes 0.0, and "-0.0" must
    // not be shown.
    QTest::newRow("-0.004 has no sign") << -0.004 << "0.0";
    QTest::newRow("-0.04 has no sign") << -0.04 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "0.0";
    // Rounding has to come before grouping: 999.95 first becomes 1000.0, and only then is it seen
    // that a separator is needed.
    QTest::newRow("carry into a new group") << 999.95 << "1,000.0";
    QTest::newRow("1234.56") << 1234.56 << "1,234.6";
    QTest::newRow("1234567.89") << 1234567.89 << "1,234,567.9";
    QTest::newRow("-1234.5") << -1234.5 << "-1,234.5";
    QTest::newRow("439.3") << 439.3 << "439.3";
    // The double nearest to 1.45 lies slightly below it, so rounding the stored value would give
    // 1.4. The number is rounded by its short decimal form instead, the way a user wrote it.
    QTest::newRow("1.45 rounds as written") << 1.45 << "1.5";
    QTest::newRow("three digits, no separator") << 100.0 << "100.0";
    QTest::newRow("carry to a million") << 999999.96 << "1,000,000.0";
    // Sixteen digits before the point need five separators, and large values must not switch to
    // exponent notation.
    QTest::newRow("1e15") << 1e15 << "1,000,000,000,000,000.0";
    QTest::newRow("tiny") << 1e-300 << "0.0";
}

void TestNumbers::formatGrouped1() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(base::formatGrouped1(value, base::NumberSeparators{}), expected);
}

void TestNumbers::formatFixed2_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0.0 << "0.00";
    QTest::newRow("0.04") << 0.04 << "0.04";
    QTest::newRow("0.05") << 0.05 << "0.05";
    QTest::newRow("-0.004 has no sign") << -0.004 << "0.00";
    // The smallest step that still shows: -0.005 rounds to -0.01 and keeps its sign, whereas
    // -0.004 above rounds to zero and loses it.
    QTest::newRow("-0.005 rounds away from zero") << -0.005 << "-0.01";
    QTest::newRow("negative zero") << -0.0 << "0.00";
    QTest::newRow("999.95") << 999.95 << "999.95";
    // The carry passes through both decimals into a fourth digit, and still no separator appears,
    // unlike in formatGrouped1.
    QTest::newRow("999.996 carries") << 999.996 << "1000.00";
    QTest::newRow("no grouping") << 1234.56 << "1234.56";
    QTest::newRow("1234567.89") << 1234567.89 << "1234567.89";
    QTest::newRow("-1234.5") << -1234.5 << "-1234.50";
    QTest::newRow("439.3") << 439.3 << "439.30";
    // 0.125 is stored exactly, so this is a true tie. Rounding halves to the even digit would give
    // 0.12; the rule here is away from zero.
    QTest::newRow("exact tie 0.125") << 0.125 << "0.13";
    QTest::newRow("exact tie -0.125") << -0.125 << "-0.13";
    // Stored slightly below 2.675, so rounding the binary value would give 2.67, as in the 1.45
    // row of the grouped table.
    QTest::newRow("2.675 rounds as written") << 2.675 << "2.68";
    QTest::newRow("-1e-300") << -1e-300 << "0.00";
    QTest::newRow("-6.02") << -6.02 << "-6.02";
}

void TestNumbers::formatFixed2() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(base::formatFixed2(value, base::NumberSeparators{}), expected);
}

void TestNumbers::columnText_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pos1");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    const int maxI = std::numeric_limits<int>::max();
    const int minI = std::numeric_limits<int>::min();
    QTest::newRow("start") << "abcdef" << 1 << 3 << "abc";
    QTest::newRow("middle") << "abcdef" << 3 << 2 << "cd";
    QTest::newRow("runs past the end") << "abcdef" << 4 << 10 << "def";
    QTest::newRow("starts just past the end") << "abcdef" << 7 << 2 << "";
    QTest::newRow("starts far past the end") << "abcdef" << 100 << 2 << "";
    QTest::newRow("zero count") << "abcdef" << 2 << 0 << "";
    QTest::newRow("negative count") << "abcdef" << 2 << -1 << "";
    // Positions start at 1, and a range starting earlier is not moved but cut: position 0 with
    // count 3 covers 0, 1 and 2, of which only 1 and 2 exist, hence "ab".
    QTest::newRow("position 0 keeps the range") << "abcdef" << 0 << 3 << "ab";
    QTest::newRow("range wholly before the line") << "abcdef" << -5 << 3 << "";
    QTest::newRow("empty line") << "" << 1 << 10 << "";
    // Start plus count exceeds the int range here and in the next row, so the end of the range
    // must not be worked out by a plain int addition.
    QTest::newRow("largest count") << "abcdef" << 2 << maxI << "bcdef";
    QTest::newRow("largest start and count") << "abcdef" << maxI << maxI << "";
    // The range is enormous but ends at -2, still before the first character, so nothing is left.
    QTest::newRow("smallest start, largest count") << "abcdef" << minI << maxI << "";
    // Positions count characters, not UTF-8 bytes: the five from position 2 are ö, n, e, the space
    // and ƒ.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Töne ƒ 12") << 2 << 5
                               << QString::fromUtf8("öne ƒ");
}

void TestNumbers::columnText() {
    QFETCH(QString, line);
    QFETCH(int, pos1);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(base::columnText(line, pos1, count), expected);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
