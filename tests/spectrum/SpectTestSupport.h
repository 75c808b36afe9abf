// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the spectrum window tests: a window filled with known data and
// painted at a given size, and reference pictures of texts.

#include "../support/RecordingDesktop.h"
#include "../support/TestSession.h"
#include "app/App.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"
#include "platform/window/Window.h"
#include "spectrum/PlotColours.h"
#include "spectrum/SpectWindow.h"
#include "spectrum/core/ToneFile.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtTest>
#include <memory>
#include <vector>

namespace spectest {

// The picture's colours, as the painting takes them (tst_spectpaint pins
// them to their values).
constexpr base::Rgb black = spectrum::kBlack;
constexpr base::Rgb white = spectrum::kWhite;
constexpr base::Rgb blue = spectrum::kBlue;
constexpr base::Rgb red = spectrum::kRed;
constexpr base::Rgb green = spectrum::kGreen;
constexpr base::Rgb yellow = spectrum::kYellow;

struct Tone {
    double freq = 440.0;
    spectrum::ToneTable werte{{0.0, 0.0}};
    std::int32_t anzahl = -1; // -1: one less than the rows of werte
    bool phase = false;
    bool fine = true;
};

inline platform::Canvas *canvasOf(const SpectWindow &w) {
    return w.control<platform::Canvas>(QStringLiteral("Canvas1"));
}

// A spectrum window holding the tone, scaled for size and painted.
inline std::shared_ptr<SpectWindow> paintedSpectrum(const Tone &tone,
                                                    QSize size = QSize(630, 300)) {
    auto w = SpectWindow::create();
    w->Freq = tone.freq;
    w->Werte = tone.werte;
    w->Anzahl = tone.anzahl >= 0 ? tone.anzahl : std::int32_t(tone.werte.size()) - 1;
    w->Phase = tone.phase;
    w->activate();
    w->resizeContent(size);
    w->FineLine = tone.fine;
    canvasOf(*w)->refresh();
    canvasOf(*w)->paintNow();
    return w;
}

// The "+20 dB" check mark, shared by every spectrum window.
inline void setPlus20(bool on) {
    Menu1::instance().find(QStringLiteral("BearbeitendB"))->setChecked(on);
}

struct Text {
    QString text;
    int x;
    int y;
    base::Rgb color;
};

// The texts drawn on black by the same drawing calls the window uses.
inline QImage textPicture(QSize size, const std::vector<Text> &texts) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    platform::Graphics g(img);
    for (const auto &t : texts) {
        g.setForeColor(t.color);
        g.drawString(t.text, t.x, t.y);
    }
    return img;
}

inline base::Rgb rgbAt(const QImage &img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return {qRed(c), qGreen(c), qBlue(c)};
}

// Where the two pictures differ inside rect; empty when they agree.
inline QString differenceIn(const QImage &actual, const QImage &expected, const QRect &rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("first difference at (%1, %2)").arg(x).arg(y);
    return {};
}

// The smallest rectangle holding every pixel of rect that is not black.
inline QRect inkIn(const QImage &img, const QRect &rect) {
    QRect ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((img.pixel(x, y) & 0xffffff) != 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Where a text drawn by the window's drawing calls puts ink, measured on a
// picture large enough that nothing of it is cut off.
inline QRect inkOf(const QString &text, int x, int y) {
    const QSize room(2400, 1200);
    const QImage img = textPicture(room, {{text, x, y, base::Rgb{255, 255, 255}}});
    return inkIn(img, QRect(QPoint(0, 0), room));
}

// Sets a large application font (14 pt, where the desktop's default is about
// 10) while it lives.
class LargeDesktopFont {
public:
    LargeDesktopFont() : m_saved(QGuiApplication::font()) {
        QFont large = m_saved;
        large.setPointSize(14);
        QGuiApplication::setFont(large);
    }
    ~LargeDesktopFont() { QGuiApplication::setFont(m_saved); }
    LargeDesktopFont(const LargeDesktopFont &) = delete;
    LargeDesktopFont &operator=(const LargeDesktopFont &) = delete;

private:
    QFont m_saved;
};

inline bool allBlack(const QImage &img, const QRect &rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((img.pixel(x, y) & 0xffffff) != 0)
                return false;
    return true;
}

} // namespace spectest
