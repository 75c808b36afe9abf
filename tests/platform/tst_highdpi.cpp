// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas at a desktop scale other than 100 %, on a screen whose logical
// resolution gives that scale (run once per scale, see CMakeLists.txt):
// fractional scales are shown at whole ones, so lines of one width come out
// equally wide, and a press between two screen pixels of a logical pixel
// reads that pixel.
#include "platform/application/Main.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"
#include "platform/desktop/ToolkitSettings.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace platform;
using namespace base;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Vertical lines of width 1 and 3 at columns chosen so that, at a scale of
// 1.25 or 1.5, some start on a whole screen pixel and some between two.
const int kThin[] = {10, 13, 17, 22, 28, 35, 43};
const int kBroad[] = {60, 67, 75, 84};

class Plot : public Window {
public:
    Plot() : Window(settings()) {
        auto *c = addControl<Canvas>(QStringLiteral("Canvas"), QRect(0, 0, 120, 40), AnchorAll);
        c->on.paint = [](Graphics &g) {
            g.setForeColor(kBlack);
            g.fillRect(0, 0, g.width(), g.height());
            g.setForeColor(kWhite);
            for (int x : kThin)
                g.drawLine(x, 5, x, 35);
            g.setPenWidth(3);
            for (int x : kBroad)
                g.drawLine(x, 5, x, 35);
        };
        c->on.mouseDown = [this](int x, int y) {
            pressed = QPoint(x, y);
            return true;
        };
    }
    static WindowSettings settings() {
        WindowSettings s;
        s.title = QStringLiteral("Plot");
        s.contentSize = QSize(120, 40);
        s.menuBarInWindow = false;
        return s;
    }
    Canvas *canvas() const { return control<Canvas>(QStringLiteral("Canvas")); }
    QPoint pressed{-1, -1};
};

// Widths of the runs of white screen pixels along row y, left to right.
std::vector<int> whiteRuns(const QImage &img, int y) {
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < img.width(); ++x) {
        if (img.pixel(x, y) == qRgb(255, 255, 255)) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run)
        runs.push_back(run);
    return runs;
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

    std::shared_ptr<Plot> plot;

private slots:
    void init() {
        plot = std::make_shared<Plot>();
        Window::registerWindow(plot);
        QVERIFY(QTest::qWaitForWindowExposed(plot->widget()));
    }
    void cleanup() {
        plot->close();
        plot.reset();
        QCoreApplication::processEvents();
    }

    void scaleIsWhole() {
        const double expected = qEnvironmentVariable("KLANO_EXPECTED_SCALE").toDouble();
        QVERIFY(expected >= 1.0);
        QCOMPARE(plot->widget()->devicePixelRatioF(), expected);
    }

    void linesOfOneWidthAreEquallyWide() {
        const double scale = plot->widget()->devicePixelRatioF();
        const QImage img = plot->canvas()->widget()->grab().toImage();
        QCOMPARE(img.width(), int(120 * scale));
        std::vector<int> expected;
        for (std::size_t i = 0; i < std::size(kThin); ++i)
            expected.push_back(int(scale));
        for (std::size_t i = 0; i < std::size(kBroad); ++i)
            expected.push_back(int(3 * scale));
        QCOMPARE(whiteRuns(img, int(20 * scale)), expected);
    }

    // Qt got whole factors while it was built; programs the reader starts
    // later see the user's own values again.
    void theUsersScalesAreLeftForOtherPrograms() {
        const QByteArray name = qgetenv("KLANO_GIVEN_NAME");
        if (name.isEmpty())
            QSKIP("no scale variable given in this run");
        QVERIFY(qEnvironmentVariableIsSet(name.constData()));
        QCOMPARE(qgetenv(name.constData()), qgetenv("KLANO_GIVEN_VALUE"));
    }

    void wholeScaleFactors_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<bool>("screenList");
        QTest::newRow("1.25") << "1.25"
                              << "1" << false;
        QTest::newRow("1.5") << "1.5"
                             << "2" << false;
        QTest::newRow("1.75") << "1.75"
                              << "2" << false;
        QTest::newRow("2") << "2"
                           << "2" << false;
        QTest::newRow("below one") << "0.6"
                                   << "0.6" << false;
        QTest::newRow("not a number") << "gross"
                                      << "gross" << false;
        QTest::newRow("list") << "1.5;1.25;3"
                              << "2;1;3" << true;
        QTest::newRow("named screens") << "DP-1=1.5;HDMI-1=2.25"
                                       << "DP-1=2;HDMI-1=2" << true;
        QTest::newRow("list with a bad entry") << "1.5;x;="
                                               << "2;x;=" << true;
    }
    void wholeScaleFactors() {
        QFETCH(QString, given);
        QFETCH(QString, whole);
        QFETCH(bool, screenList);
        QCOMPARE(screenList ? platform::wholeScreenScaleFactors(given)
                            : platform::wholeScaleFactor(given),
                 whole);
    }

    // At 200 % the pointer on the right half of logical pixel 10 reads 10.5.
    // Qt hands the widget that rounded to 11, keeping the exact position
    // only within the window; events made up by tests carry it as given.
    void pressBetweenScreenPixelsReadsThePixelUnderIt_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("roundedAsQtDelivers");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("right half") << QPointF(10.5, 20.0) << false << QPoint(10, 20);
        QTest::newRow("lower right quarter") << QPointF(10.75, 20.5) << false << QPoint(10, 20);
        QTest::newRow("left edge") << QPointF(10.0, 20.0) << false << QPoint(10, 20);
        QTest::newRow("just before the next") << QPointF(10.99, 20.99) << false << QPoint(10, 20);
        QTest::newRow("right half, delivered rounded")
            << QPointF(10.5, 20.0) << true << QPoint(10, 20);
        QTest::newRow("lower right quarter, delivered rounded")
            << QPointF(10.75, 20.5) << true << QPoint(10, 20);
        QTest::newRow("left half, delivered rounded")
            << QPointF(10.25, 20.25) << true << QPoint(10, 20);
    }
    void pressBetweenScreenPixelsReadsThePixelUnderIt() {
        QFETCH(QPointF, at);
        QFETCH(bool, roundedAsQtDelivers);
        QFETCH(QPoint, pixel);
        QWidget *w = plot->canvas()->widget();
        const QPointF local = roundedAsQtDelivers ? QPointF(at.toPoint()) : at;
        const QPointF scene = roundedAsQtDelivers ? w->mapTo(w->window(), at) : local;
        QMouseEvent press(QEvent::MouseButtonPress, local, scene, w->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, scene, w->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        QCOMPARE(plot->pressed, pixel);
    }
};

int main(int argc, char **argv) {
    platform::Toolkit toolkit(argc, argv);
    TestHighDpi t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_highdpi.moc"
