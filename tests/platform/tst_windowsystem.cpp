// SPDX-License-Identifier: GPL-3.0-or-later
// The platform the reader asks the toolkit for, from the environment it
// starts in: X11 wherever an X server is at hand and the user chose nothing
// (window placement exists only there), the user's choice where there is one;
// and the window system it then takes the server for.

#include "platform/windowsystem/WindowSystem.h"

#include <QProcessEnvironment>
#include <QtTest>

// Checks two decisions with tables of made-up input: which platform string a given environment
// leads to, and which window system a described server is classed as. Qt Test calls each `_data`
// slot first and then runs the slot of the same name once for each row, which fetches its columns
// by name. The inputs are built inside the test, so neither the real environment nor a running
// display server affects the result. Rows share no state, so they can be added or reordered
// freely.
class TestWindowSystem : public QObject {
    Q_OBJECT

private slots:
    void chosenPlatform_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        // The dash stands for a variable that is absent, so that an empty string can stand for one
        // that is set to nothing. The same convention holds for the two display columns.
        QTest::addColumn<QString>("qpaPlatform"); // "-": unset
        QTest::addColumn<QString>("expected");    // empty: the toolkit's own choice

        QTest::newRow("X11 desktop: DISPLAY only") << ":0"
                                                   << "-"
                                                   << "-"
                                                   << "xcb";
        QTest::newRow("Wayland without XWayland: WAYLAND_DISPLAY only") << "-"
                                                                        << "wayland-0"
                                                                        << "-"
                                                                        << "";
        // The semicolon makes an ordered list for Qt: X11 is tried first and Wayland is the
        // fallback. With DISPLAY alone, as in the first row, there is nothing to fall back to and
        // the answer is plain `xcb`.
        QTest::newRow("Wayland desktop with XWayland: both") << ":0"
                                                             << "wayland-0"
                                                             << "-"
                                                             << "xcb;wayland";
        QTest::newRow("both, the user asks for Wayland") << ":0"
                                                         << "wayland-0"
                                                         << "wayland"
                                                         << "";
        // Even a choice that matches the preferred platform gives an empty answer, since Qt reads
        // QT_QPA_PLATFORM by itself.
        QTest::newRow("both, the user asks for X11") << ":0"
                                                     << "wayland-0"
                                                     << "xcb"
                                                     << "";
        QTest::newRow("DISPLAY, the user asks for offscreen") << ":1"
                                                              << "-"
                                                              << "offscreen"
                                                              << "";
        // An empty value counts as no choice, so the answer equals that of the row with both
        // displays and the variable unset.
        QTest::newRow("both, QT_QPA_PLATFORM set but empty") << ":0"
                                                             << "wayland-0"
                                                             << ""
                                                             << "xcb;wayland";
        QTest::newRow("neither") << "-"
                                 << "-"
                                 << "-"
                                 << "";
        // An empty DISPLAY names no X server, so the answer is the same as with WAYLAND_DISPLAY
        // alone.
        QTest::newRow("DISPLAY set but empty") << ""
                                               << "wayland-0"
                                               << "-"
                                               << "";
    }
    void chosenPlatform() {
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, qpaPlatform);
        QFETCH(QString, expected);
        // Starts out empty instead of copying the system environment, so only the variables
        // inserted below can influence the answer.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), QStringLiteral("/home/user"));
        // An empty string passes this test and is inserted as an empty value; only the dash leaves
        // the variable out.
        if (display != "-")
            env.insert(QStringLiteral("DISPLAY"), display);
        if (waylandDisplay != "-")
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        if (qpaPlatform != "-")
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), qpaPlatform);
        QCOMPARE(platform::chosenPlatform(env), expected);
    }

    // The window system the program takes a server for: on XWayland a batch
    // is paced, elsewhere not.
    void classify_data() {
        QTest::addColumn<QString>("platformName");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<QStringList>("screens");
        // The enum travels as an int, so it needs no metatype registration; a failure therefore
        // prints numbers, not enumerator names.
        QTest::addColumn<int>("expected");
        using platform::WindowSystem;

        QTest::newRow("XWayland 22.1 (Debian 12): screens named XWAYLAND")
            << "xcb" << false << QStringList{"XWAYLAND0"} << int(WindowSystem::XWayland);
        // One matching screen anywhere in the list is enough, so looking at the first one alone
        // would fail here.
        QTest::newRow("XWayland 22.1 on two screens, the second named so")
            << "xcb" << false << QStringList{"Virtual-1", "XWAYLAND1"}
            << int(WindowSystem::XWayland);
        QTest::newRow("XWayland 24 (Debian 13): the extension, screens named so")
            << "xcb" << true << QStringList{"XWAYLAND0"} << int(WindowSystem::XWayland);
        // The extension settles it without any help from the screen names.
        QTest::newRow("XWayland with the extension, screens named by the compositor")
            << "xcb" << true << QStringList{"DP-1"} << int(WindowSystem::XWayland);
        QTest::newRow("an X server of its own")
            << "xcb" << false << QStringList{"HDMI-1", "DP-2"} << int(WindowSystem::X11);
        QTest::newRow("Xvfb: one screen without a name")
            << "xcb" << false << QStringList{""} << int(WindowSystem::X11);
        // The name match must stay case-sensitive for this row to come out as X11.
        QTest::newRow("a screen named like XWayland's, but lower case")
            << "xcb" << false << QStringList{"xwayland0"} << int(WindowSystem::X11);
        // The platform name outranks the screen names: the same screen that means XWayland under
        // `xcb` changes nothing here or under `offscreen`.
        QTest::newRow("natively on Wayland")
            << "wayland" << false << QStringList{"XWAYLAND0"} << int(WindowSystem::Wayland);
        QTest::newRow("Wayland through EGL")
            << "wayland-egl" << false << QStringList{"eDP-1"} << int(WindowSystem::Wayland);
        QTest::newRow("headless") << "offscreen" << false << QStringList{"XWAYLAND0"}
                                  << int(WindowSystem::Other);
        // Without a platform name even the extension does not count, and the empty screen list
        // must be accepted.
        QTest::newRow("no platform yet") << "" << true << QStringList{} << int(WindowSystem::Other);
    }
    void classify() {
        QFETCH(QString, platformName);
        QFETCH(bool, extension);
        QFETCH(QStringList, screens);
        QFETCH(int, expected);
        // The braces fill the description by position, so this order has to follow that of its
        // members.
        const platform::ServerDescription server{platformName, extension, screens};
        QCOMPARE(int(platform::classifyWindowSystem(server)), expected);
    }
};

// Creates a QCoreApplication only, so no platform plugin is loaded and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
