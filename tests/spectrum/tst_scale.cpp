// SPDX-License-Identifier: GPL-3.0-or-later
// The plot's scale and its mappings of frequency, level and phase to pixels.

#include "spectrum/core/SpectrumScale.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace spectrum;

namespace {
// Checks the pure arithmetic that places a spectrum on its canvas, with no window involved. Each
// test method takes its rows from the _data method of the same name, which Qt Test runs first.
// Tests that need a horizontal scale obtain it from computeScale and pass its factor and yAxis to
// frequencyToX and xToFrequency, while levelToY and phaseToY need only vert. The expected pixels
// are written out as numbers, so a changed rounding or clamp shows up as a failing row. The limits
// defined here serve as inputs without a finite pixel and as the clamped results expected for
// them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
} // namespace

class TestScale : public QObject {
    Q_OBJECT

private slots:
    void scaleFromCanvasSize_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("vert");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("yAxis");
        // The plot leaves 32 pixels on either side, 630 - 64 = 566, and spreads ln(10000 / 20) =
        // ln 500 over them. yAxis is the column of 1 Hz: 32 - 91.08 * ln 20 = -240.8, cut to -240.
        QTest::newRow("630 x 300") << 630 << 300 << 200 << 566 / std::log(500.0) << -240;
        QTest::newRow("1024 x 800") << 1024 << 800 << 533 << 960 / std::log(500.0) << -430;
        // Two thirds of 301 is 200.67. The fraction is dropped, so the axis stays on row 200, as
        // at height 300.
        QTest::newRow("vert truncated") << 700 << 301 << 200 << 636 / std::log(500.0) << -274;
    }
    void scaleFromCanvasSize() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, vert);
        QFETCH(double, factor);
        QFETCH(int, yAxis);
        const Scale s = computeScale(width, height, 32);
        QCOMPARE(s.vert, vert);
        QCOMPARE(s.factor, factor);
        QCOMPARE(s.yAxis, yAxis);
    }

    void frequencyToColumn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("f");
        QTest::addColumn<int>("x");
        // A column is factor * ln(f) + yAxis with the fraction cut off: 272.8 - 240 = 32.8 gives
        // 32.
        QTest::newRow("20 Hz on the level axis") << 630 << 20.0 << 32;
        QTest::newRow("200 Hz") << 630 << 200.0 << 242;
        QTest::newRow("500 Hz") << 630 << 500.0 << 325;
        QTest::newRow("5 kHz") << 630 << 5000.0 << 535;
        QTest::newRow("10 kHz") << 630 << 10000.0 << 598;
        QTest::newRow("440 Hz") << 630 << 440.0 << 314;
        QTest::newRow("880 Hz") << 630 << 880.0 << 377;
        QTest::newRow("1 Hz is yAxis") << 630 << 1.0 << -240;
        // The exact value is -482.2. Rounding down would give -483, so this row pins the cut
        // toward zero for columns left of the canvas.
        QTest::newRow("below 1 Hz truncates toward zero") << 630 << 0.07 << -482;
        QTest::newRow("20 Hz at 1024") << 1024 << 20.0 << 32;
        QTest::newRow("10 kHz at 1024") << 1024 << 10000.0 << 992;
        // ln 0 is minus infinity, which has no int value. The result has to stop at the smallest
        // int, because converting an out-of-range double is undefined in C++.
        QTest::newRow("0 Hz is clamped") << 630 << 0.0 << kMin;
        // The logarithm is NaN here, and NaN gives column 0 instead of a clamped limit.
        QTest::newRow("negative has no logarithm") << 630 << -440.0 << 0;
        QTest::newRow("NaN") << 630 << kNaN << 0;
        QTest::newRow("infinite") << 630 << kInf << kMax;
        QTest::newRow("1e300") << 630 << 1e300 << 62672;
    }
    void frequencyToColumn() {
        QFETCH(int, width);
        QFETCH(double, f);
        QFETCH(int, x);
        // The height only matters for vert, which frequencyToX does not take. It is chosen to
        // match the canvas sizes used elsewhere.
        const Scale s = computeScale(width, width == 630 ? 300 : 800, 32);
        QCOMPARE(frequencyToX(f, s.factor, s.yAxis), x);
    }

    // A column's frequency maps back into that column: the readout's
    // frequency lies within the pixel it was read from.
    void columnFrequencyRoundTrip_data() {
        QTest::addColumn<double>("f");
        for (double f : {20.0, 55.0, 440.0, 880.0, 1234.5, 9999.0})
            QTest::newRow(qPrintable(QString::number(f))) << f;
    }
    void columnFrequencyRoundTrip() {
        QFETCH(double, f);
        const Scale s = computeScale(630, 300, 32);
        const int x = frequencyToX(f, s.factor, s.yAxis);
        // A column covers a half-open range of frequencies, with its own frequency as the lower
        // bound. For 440 Hz the column is 314, which starts near 438.3 Hz, and column 315 starts
        // near 443.1 Hz.
        QVERIFY(xToFrequency(x, s.factor, s.yAxis) <= f);
        QVERIFY(xToFrequency(x + 1, s.factor, s.yAxis) > f);
        // The factor just above 1 keeps the test off the exact column boundary. There a rounding
        // error in the exponential or logarithm could give 313.999..., which is cut to 313.
        QCOMPARE(frequencyToX(xToFrequency(x, s.factor, s.yAxis) * (1 + 1e-12), s.factor, s.yAxis),
                 x);
    }

    void levelToTop_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("plus20");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("top");
        QTest::newRow("0 dB at the top margin") << 0.0 << false << 200 << 4;
        // 80 dB span the rows from 4 to vert, so 10 dB take 196 * 10 / 80 = 24.5 rows. 4 + 24.5 is
        // cut to 28.
        QTest::newRow("-10 dB") << -10.0 << false << 200 << 28;
        QTest::newRow("-40 dB midway") << -40.0 << false << 200 << 102;
        QTest::newRow("-40.9 dB truncates to -40") << -40.9 << false << 200 << 102;
        // The level loses its fraction before it is mapped: -79 gives 4 + 193.55, cut to 197.
        QTest::newRow("-79.9 dB is -79") << -79.9 << false << 200 << 197;
        QTest::newRow("-80 dB on the axis") << -80.0 << false << 200 << 200;
        // Levels under the scale stop at the axis, so a line never runs below it. There is no such
        // stop at the top, where +10 dB gives -20 and the drawing has to clip.
        QTest::newRow("-120 dB on the axis") << -120.0 << false << 200 << 200;
        QTest::newRow("+10 dB above the canvas") << 10.0 << false << 200 << -20;
        QTest::newRow("+20 dB: -60 like -40") << -60.0 << true << 200 << 102;
        QTest::newRow("+20 dB: -99.9 is -79") << -99.9 << true << 200 << 197;
        QTest::newRow("+20 dB: -100 on the axis") << -100.0 << true << 200 << 200;
        QTest::newRow("0 dB at 1024 x 800") << 0.0 << false << 533 << 4;
        QTest::newRow("-40 dB at 1024 x 800") << -40.0 << false << 533 << 268;
        QTest::newRow("1e300 is clamped") << 1e300 << false << 200 << kMin;
        QTest::newRow("-1e300 on the axis") << -1e300 << false << 200 << 200;
        QTest::newRow("1e300 with +20 dB") << 1e300 << true << 200 << kMin;
        QTest::newRow("infinite") << kInf << false << 200 << kMin;
        QTest::newRow("minus infinite") << -kInf << true << 200 << 200;
        QTest::newRow("NaN counts as 0 dB") << kNaN << false << 200 << 4;
        // The 20 dB do not show for NaN: adding them leaves NaN, which then counts as 0. Adding
        // them after that step would give 4 - 49 = -45.
        QTest::newRow("NaN with +20 dB") << kNaN << true << 200 << 4;
    }
    void levelToTop() {
        QFETCH(double, level);
        QFETCH(bool, plus20);
        QFETCH(int, vert);
        QFETCH(int, top);
        QCOMPARE(levelToY(level, plus20, vert), top);
    }

    void phaseToTop_data() {
        QTest::addColumn<double>("phase");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("top");
        QTest::newRow("+3.1415 on the +pi line") << 3.1415 << 200 << 100;
        // This row fixes the divisor at 3.1415: the full half height of 100 gives 300. Dividing by
        // a more exact pi would give 299.997, cut to 299.
        QTest::newRow("-3.1415 at the bottom edge") << -3.1415 << 200 << 300;
        QTest::newRow("0 on the axis") << 0.0 << 200 << 200;
        QTest::newRow("pi/2 with 3.1415 as scale") << 1.5708 << 200 << 149;
        QTest::newRow("+3.1415 at 1024 x 800") << 3.1415 << 533 << 266;
        // Half of 533 is 266.5 and is not cut beforehand: 533 + 266.5 = 799.5 gives 799, the last
        // row of the canvas.
        QTest::newRow("-3.1415 at 1024 x 800") << -3.1415 << 533 << 799;
        QTest::newRow("1e300") << 1e300 << 200 << kMin;
        // Rows grow downward, so a huge negative phase ends at the largest int and a huge positive
        // one at the smallest.
        QTest::newRow("-1e300") << -1e300 << 200 << kMax;
        QTest::newRow("infinite") << kInf << 200 << kMin;
        QTest::newRow("NaN on the axis") << kNaN << 200 << 200;
    }
    void phaseToTop() {
        QFETCH(double, phase);
        QFETCH(int, vert);
        QFETCH(int, top);
        QCOMPARE(phaseToY(phase, vert), top);
    }
};

QTEST_MAIN(TestScale)
#include "tst_scale.moc"
