// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/Legibility.h"

#include "platform/controls/Control.h"
#include "platform/window/Window.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace platform {

void fixBackground(Window &window, base::Rgb colour) {
    QWidget *w = window.widget();
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

namespace {

// The height the style leaves for the text inside the widget's frame.
int roomForText(QWidget *w) {
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w).height();
    }
    return w->contentsRect().height();
}

} // namespace

void fitTextToHeight(Control &control) {
    QWidget *w = control.widget();
    const int room = roomForText(w);
    QFont font = w->font();
    if (QFontMetrics(font).height() <= room)
        return;
    int pixels = QFontInfo(font).pixelSize();
    // Smaller than this no one reads a caption; it then stays cut.
    constexpr int kSmallest = 8;
    while (pixels > kSmallest) {
        --pixels;
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= room)
            break;
    }
    w->setFont(font);
}

} // namespace platform
