// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process entry: the one place that creates the Qt application object,
// so that the program's own entry point needs no widget headers.

#include <QString>
#include <QStringList>
#include <memory>

class QApplication;

namespace platform {

// Creates the Qt application (it keeps running with no window open), runs
// startup once, then the application's event loop until it quits. shutdown,
// when given, runs after the loop has ended but while the toolkit still
// exists, so that windows and menus can be released safely. Returns the
// loop's exit code.
int runApplication(int argc, char **argv, void (*startup)(), void (*shutdown)() = nullptr);

// What the desktop knows the program by: its name (message boxes and the
// menu window carry it as their title), its version, the name of its desktop
// entry without ".desktop" (window managers match windows to it) and the
// icon every window shows, given as picture files of several sizes (Qt
// resource paths work). Call once the toolkit exists, before the first window
// opens.
void setApplicationIdentity(const QString &name, const QString &version,
                            const QString &desktopEntry, const QStringList &iconFiles);
// What both entry points do to a new Qt application object: keep it running
// with no window open, load Qt's German texts and send Qt's own settings
// nowhere (ToolkitSettings.h). Tests that create the application themselves
// call it.
void configureToolkit();

// The Qt application object for a program that runs no event loop of its own
// (benchmarks, tools): create one at the top of main, before any window or
// picture with text, and keep it until main returns. argc and argv must stay
// valid as long as it lives; Qt removes the options it understands from
// them. Windows and menus may be created and closed meanwhile; events they
// post wait for the program's own QCoreApplication::processEvents(). On
// destruction the events still posted, releases of closed windows among them,
// are delivered while the toolkit exists, then the application object goes.
class Toolkit {
public:
    Toolkit(int &argc, char **argv);
    ~Toolkit();
    Toolkit(const Toolkit &) = delete;
    Toolkit &operator=(const Toolkit &) = delete;

private:
    std::unique_ptr<QApplication> m_app;
};

} // namespace platform
