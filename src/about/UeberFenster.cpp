// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/UeberFenster.h"

#include "about/AboutSettings.h"
#include "platform/desktop/Desktop.h"
#include "platform/window/DocumentWindow.h"
#include "platform/window/Legibility.h"

#include <QUrl>

namespace {

std::shared_ptr<UeberFenster> &theWindow() {
    static std::shared_ptr<UeberFenster> w;
    return w;
}

platform::WindowSettings settings() {
    return {
        .title = QStringLiteral("Ueber den KLANO Reader"),
        .contentSize = QSize(384, 252),
        .minimumSize = QSize(384, 252),
        .maximumSize = QSize(800, 600),
        .resizable = false,
        .closeBox = false,
        .frame = platform::WindowFrame::MovableModal,
        .visibleAtCreation = false,
        // A modal dialog carrying menus would let the user start commands
        // while it is up; the shared items stay reachable through the
        // accessors.
        .menuBarInWindow = false,
    };
}

} // namespace

const base::Rgb UeberFenster::kText{0, 0, 0};
const base::Rgb UeberFenster::kLink{0, 0, 255};
const base::Rgb UeberFenster::kBackground{255, 255, 255};
const QString UeberFenster::kGuideTitle = QStringLiteral("KLANO Reader – Handbuch");

platform::CursorShape HandCursor() {
    return platform::CursorShape::PointingHand;
}

QString UeberFenster::descriptionText() {
    const QChar cr(13);
    return QStringLiteral("Der KLANO Reader ermöglicht die Darstellung der Frequenzspektren der "
                          "\"KLANO TIMBRE DATABASE\" von ") +
           QString::fromUtf16(AboutSettings::kDatabaseAuthor) + QStringLiteral(".") + cr +
           QStringLiteral("Bitte wählen Sie einen Instrumentenordner um die Liste der vorhandenen "
                          "Töne anzuzeigen. Dann kann jeweils ein Ton (Mehrfachselektion ist "
                          "möglich) über die Taste \"Zeigen\" in einem eigenen Fenster dargestellt "
                          "werden.") +
           cr +
           QStringLiteral("Wird die Maus im Spektral-Fenster gedrückt, werden die Werte und ggf. "
                          "die Phase angezeigt.") +
           cr +
           QStringLiteral(
               "Im Menü Bearbeiten kann die Phasendarstellung und eine +20dB Funktion "
               "eingeschaltet werden. Die Einstellung Breit eignet sich für Projektion.");
}

UeberFenster::UeberFenster() : platform::Window(settings()) {
    using namespace platform;
    const unsigned anchors = AnchorLeft | AnchorTop;

    // The texts' colours are the window's own, black and a link's blue; so
    // is the ground behind them, or a dark colour scheme would show them
    // black on dark grey.
    fixBackground(*this, kBackground);

    auto *ok = addControl<PushButton>("PushButton1", QRect(295, 224, 69, 20), anchors,
                                      QStringLiteral("OK"));
    ok->on.action = [this] { PushButton1_Action(); };
    fitTextToHeight(*ok);

    auto *description =
        addControl<Label>("Label1", QRect(16, 13, 352, 200), anchors, descriptionText(), true);
    // In pixels, as the window was designed: at the desktop's own size the
    // last sentence would not fit the label.
    description->setFontPointSize(12);
    description->setTextColor(kText);

    auto *credit = addControl<Label>("StaticText1", QRect(12, 224, 141, 20), anchors,
                                     QString::fromUtf16(AboutSettings::kCredit));
    credit->setFontPointSize(12);
    credit->setTextColor(kText);

    auto *link = addControl<Label>("StaticText2", QRect(152, 224, 131, 20), anchors,
                                   QString::fromUtf16(AboutSettings::kLinkText));
    link->setTextColor(kLink);
    link->setFontPointSize(12);
    link->on.mouseEnter = [this] { StaticText2_MouseEnter(); };
    link->on.mouseExit = [this] { StaticText2_MouseExit(); };
    link->on.mouseDown = [this](int x, int y) { return StaticText2_MouseDown(x, y); };
    // The keyboard and a screen reader reach the link too, after OK.
    link->setLink(true);
    link->on.follow = [this] { StaticText2_Follow(); };

    setTabOrder({ok, link});
    setDefaultButton("PushButton1");
    // A screen reader reads the description with the window's title, as the
    // first thing the window says.
    setAccessibleDescription(platform::screenText(descriptionText()));
}

std::shared_ptr<UeberFenster> UeberFenster::instance() {
    auto &w = theWindow();
    if (!w || w->isClosed()) {
        w = std::make_shared<UeberFenster>();
        platform::Window::registerWindow(w);
    }
    return w;
}

void UeberFenster::release() {
    auto &w = theWindow();
    if (w)
        w->close();
    w.reset();
}

platform::Label *UeberFenster::link() const {
    return control<platform::Label>("StaticText2");
}

void UeberFenster::PushButton1_Action() {
    hide();
}

void UeberFenster::StaticText2_MouseEnter() {
    link()->setCursor(HandCursor());
}

void UeberFenster::StaticText2_MouseExit() {
    link()->setCursor(platform::CursorShape::FourWayArrow);
}

bool UeberFenster::StaticText2_MouseDown(int, int) {
    OpenGuide();
    return false;
}

void UeberFenster::StaticText2_Follow() {
    OpenGuide();
}

QString UeberFenster::missingGuideText(const QString &guideUrl) {
    const QUrl url(guideUrl);
    const QString where = url.isLocalFile() ? url.toLocalFile() : guideUrl;
    return QStringLiteral("Das Handbuch wurde nicht gefunden. Es gehört hierher:") + QChar(13) +
           where;
}

void UeberFenster::OpenGuide() {
    const QString url = AboutSettings::guideUrl();
    if (platform::desktop().openUrl(url))
        return;
    // No program is set up to show it (a desktop without a browser): the
    // reader shows it itself, over this window, which stays up.
    if (!platform::showDocumentWindow(QUrl(url).toLocalFile(), kGuideTitle, this))
        platform::desktop().messageBox(missingGuideText(url));
}

void UeberFenster::Event_Close() {
    hide();
}
