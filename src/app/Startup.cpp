// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down: the application object, its menu bar and its two
// menu handlers, and the release of the long-lived objects at the end.

#include "about/UeberFenster.h"
#include "app/App.h"
#include "app/Identity.h"
#include "menus/Menu1.h"
#include "platform/application/MenuBar.h"
#include "spectrum/Owner.h"

#include <memory>

namespace {

std::unique_ptr<app> &theApp() {
    static std::unique_ptr<app> a;
    return a;
}

} // namespace

app *App() {
    return theApp().get();
}

platform::MenuItem *AblageÖffnen() {
    return Menu1::instance().find(QStringLiteral("AblageÖffnen"));
}

platform::MenuItem *Ueber() {
    return Menu1::instance().find(QStringLiteral("Ueber"));
}

void _NewAppInstance() {
    theApp() = std::make_unique<app>();
    // Spectrum windows lie below the application: they read its margin
    // through what their folder declares, for as long as App() has one.
    spectrum::setApplicationRand(&App()->Rand);
    Menu1 &bar = Menu1::instance();
    App()->setMenuBar(&bar);
}

void _ApplicationAddMenuHandlers() {
    app *a = App();
    a->AddMenuHandler(QStringLiteral("Ueber"), [a] { return a->_Ueber_Action(); });
    a->AddMenuHandler(QStringLiteral("AblageÖffnen"), [a] { return a->_AblageÖffnen_Action(); });
}

void _Startup() {
    // The platform needs no further set-up and the program registers no
    // document file types.
    _SetDesktopIdentity();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
}

void _Shutdown() {
    UeberFenster::release();
    // The application goes before the menus it shows.
    if (App())
        App()->setMenuBar(nullptr);
    spectrum::setApplicationRand(nullptr);
    theApp().reset();
    Menu1::release();
}
