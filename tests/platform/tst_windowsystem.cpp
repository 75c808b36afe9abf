// SPDX-License-Identifier: GPL-3.0-or-later
// The platform the reader asks the toolkit for, from the environment it
// starts in: X11 wherever an X server is at hand and the user chose nothing
// (window placement exists only there), the user's choice where there is one.

#include "platform/WindowSystem.h"

#include <QProcessEnvironment>
#include <QtTest>

// Feeds a table of made-up environments to platform::chosenPlatform() and compares the string it
// returns. Qt Test runs chosenPlatform_data() first, then chosenPlatform() once per row, so a new
// case needs only a new row. Each row gets its own QProcessEnvironment; the variables of the
// running process are neither read nor changed here.
class TestWindowSystem : public QObject {
    Q_OBJECT

private slots:
    void chosenPlatform_data() {
        // Column names and types must match the QFETCH lines below. "-" means unset in all three
        // input columns, which leaves "" free for a variable that is set but empty.
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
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
        // Qt tries a semicolon-separated list in order, so Wayland remains the fallback if xcb
        // cannot be loaded.
        QTest::newRow("Wayland desktop with XWayland: both") << ":0"
                                                             << "wayland-0"
                                                             << "-"
                                                             << "xcb;wayland";
        QTest::newRow("both, the user asks for Wayland") << ":0"
                                                         << "wayland-0"
                                                         << "wayland"
                                                         << "";
        // Empty even though the user's choice is xcb: Qt reads QT_QPA_PLATFORM itself, so nothing
        // has to be passed on.
        QTest::newRow("both, the user asks for X11") << ":0"
                                                     << "wayland-0"
                                                     << "xcb"
                                                     << "";
        QTest::newRow("DISPLAY, the user asks for offscreen") << ":1"
                                                              << "-"
                                                              << "offscreen"
                                                              << "";
        // An empty value counts as no choice, so the result equals that of the row with both
        // displays and the variable unset.
        QTest::newRow("both, QT_QPA_PLATFORM set but empty") << ":0"
                                                             << "wayland-0"
                                                             << ""
                                                             << "xcb;wayland";
        QTest::newRow("neither") << "-"
                                 << "-"
                                 << "-"
                                 << "";
        // An empty DISPLAY counts as no X server, leaving the Wayland-only result.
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
        QProcessEnvironment env;
        // Keeps the environment from being empty in the "neither" row, where none of the three
        // inserts below runs.
        env.insert(QStringLiteral("HOME"), QStringLiteral("/home/user"));
        // Inserting "" would still define the variable, so unset has to mean no insert at all.
        if (display != "-")
            env.insert(QStringLiteral("DISPLAY"), display);
        if (waylandDisplay != "-")
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        if (qpaPlatform != "-")
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), qpaPlatform);
        // A null QString equals "", so either satisfies a row that expects no choice.
        QCOMPARE(platform::chosenPlatform(env), expected);
    }
};

// Creates a QCoreApplication, which loads no platform plugin, so the test runs without a display.
QTEST_GUILESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
