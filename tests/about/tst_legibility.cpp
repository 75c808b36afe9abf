// SPDX-License-Identifier: GPL-3.0-or-later
// Texts readable on the desktops people use: under a dark colour scheme the
// texts that fix their colour (the About window's) keep a ground of their
// own and the others follow the scheme; under a large desktop font a
// button's caption still fits its fixed height.

#include "../support/RecordingDesktop.h"
#include "../support/TestSession.h"
#include "about/UeberFenster.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <cmath>
#include <map>

namespace {

// qt6ct's colour scheme "darker", its colours in the order of the palette's
// roles, as it hands them to the toolkit.
QPalette darkerScheme() {
    const char *colours[] = {"#ffffff", "#424245", "#979797",  "#5e5c5b", "#302f2e", "#4a4947",
                             "#ffffff", "#ffffff", "#ffffff",  "#3d3d3d", "#222020", "#e7e4e0",
                             "#12608a", "#f9f9f9", "#0986d3",  "#a70b06", "#5c5b5a", "#ffffff",
                             "#3f3f36", "#ffffff", "#80ffffff"};
    QPalette p;
    for (int role = 0; role < int(std::size(colours)); ++role)
        p.setColor(QPalette::ColorRole(role), QColor(QString::fromLatin1(colours[role])));
    return p;
}

double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text as drawn: its ground is the commonest colour of
// the picture, its colour the pixel that stands out most from it (the core
// of a glyph, not its smoothed edge). Zero when no text is drawn.
double textContrast(const QImage &picture) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = 0;
    for (const auto &[colour, n] : counts)
        if (n > most) {
            most = n;
            ground = colour;
        }
    double best = 0;
    for (const auto &[colour, n] : counts)
        if (colour != ground)
            best = std::max(best, contrast(colour, ground));
    return best;
}

// The control as it appears in its window: the window's ground around it.
QImage asShown(platform::Window &window, platform::Control &control) {
    QWidget *w = control.widget();
    const QRect inWindow(w->mapTo(window.widget(), QPoint(0, 0)), w->size());
    return window.widget()->grab(inWindow).toImage();
}

} // namespace

class TstLegibility : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;
    QPalette m_saved;

private slots:
    void initTestCase() {
        startTestApplication();
        m_saved = QApplication::palette();
    }
    void cleanup() {
        QApplication::setPalette(m_saved);
        closeAllWindows();
    }
    void cleanupTestCase() {
        _Shutdown();
        QCoreApplication::processEvents();
    }

    // WCAG asks 4.5:1 of body text. The About window's texts keep their
    // black and blue on their own ground; the instrument window's labels
    // take the scheme's text colour.
    void textsStandOutFromTheirGround_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("about");
        QTest::addColumn<QString>("control");
        for (bool dark : {true, false}) {
            const char *scheme = dark ? "dark" : "light";
            QTest::addRow("%s: About text", scheme) << dark << true << "Label1";
            QTest::addRow("%s: About credit", scheme) << dark << true << "StaticText1";
            QTest::addRow("%s: About link", scheme) << dark << true << "StaticText2";
            QTest::addRow("%s: hint label", scheme) << dark << false << "StaticText3";
            QTest::addRow("%s: count label", scheme) << dark << false << "StaticText1";
        }
    }
    void textsStandOutFromTheirGround() {
        QFETCH(bool, dark);
        QFETCH(bool, about);
        QFETCH(QString, control);
        if (dark)
            QApplication::setPalette(darkerScheme());
        std::shared_ptr<platform::Window> window;
        if (about)
            window = UeberFenster::instance();
        else
            window = InstrWindow::create();
        window->show();
        auto *label = window->control<platform::Label>(control);
        QVERIFY(label);
        const double ratio = textContrast(asShown(*window, *label));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
        if (about) {
            // The documented colours stay.
            const base::Rgb expected =
                control == u"StaticText2" ? UeberFenster::kLink : UeberFenster::kText;
            QCOMPARE(label->textColor(), expected);
        } else {
            const QColor text = QApplication::palette().color(QPalette::WindowText);
            QCOMPARE(label->textColor(), (base::Rgb{text.red(), text.green(), text.blue()}));
        }
    }

    // A button's caption fits the button's height up to a 16-point desktop
    // font, and keeps the desktop's size where that fits.
    void captionsFitTheirButtons_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("about");
        for (int points : {9, 12, 14, 16}) {
            QTest::addRow("Zeigen at %d pt", points) << points << false;
            QTest::addRow("OK at %d pt", points) << points << true;
        }
    }
    void captionsFitTheirButtons() {
        QFETCH(int, points);
        QFETCH(bool, about);
        const QFont saved = QApplication::font();
        QFont desktopFont = saved;
        desktopFont.setPointSize(points);
        QApplication::setFont(desktopFont);
        std::unique_ptr<platform::Window> window;
        if (about)
            window = std::make_unique<UeberFenster>();
        else
            window = std::make_unique<InstrWindow>();
        QApplication::setFont(saved);

        auto *button =
            window->control<platform::PushButton>(about ? "PushButton1" : "ButtonZeigen");
        QVERIFY(button);
        auto *w = qobject_cast<QPushButton *>(button->widget());
        QCOMPARE(w->height(), 20);
        QStyleOptionButton option;
        option.initFrom(w);
        const int room =
            w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w).height();
        const QFontMetrics shown(w->font());
        QVERIFY2(
            shown.height() <= room,
            qPrintable(QStringLiteral("%1 px of text in %2 px").arg(shown.height()).arg(room)));
        QVERIFY(shown.horizontalAdvance(w->text()) <= w->width() - 8);
        if (QFontMetrics(desktopFont).height() <= room)
            QCOMPARE(w->font(), desktopFont);
        else
            QVERIFY(QFontInfo(w->font()).pixelSize() >= 8);
    }
};

QTEST_MAIN(TstLegibility)
#include "tst_legibility.moc"
