// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the program sets up Qt itself: whole scale factors, Qt's own German
// texts, and no Qt settings files.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace platform {

// Call before the Qt application object exists. The canvas blits its picture one
// logical pixel to one block of screen pixels without smoothing; at a
// fractional desktop scale (125 %, 150 %) those blocks alternate between
// one and two screen pixels, so lines of one width would come out unequally
// wide. Whole scales keep every logical pixel the same square: 125 % is
// shown at 100 %, 150 % and 175 % at 200 %.
void roundScalesToWhole();

// A scale factor as the user may set it for Qt (QT_SCALE_FACTOR), rounded to
// a whole one as fractional desktop scales are: "1.25" gives "1", "1.5" and
// "1.75" give "2". Factors below 1 and text that is no number are returned
// as they are.
QString wholeScaleFactor(const QString &factor);
// The same for each factor of a list of screen factors
// (QT_SCREEN_SCALE_FACTORS: "1.5;2" or "DP-1=1.5;HDMI-1=2").
QString wholeScreenScaleFactors(const QString &factors);

// Scales the user asks Qt for through the environment (desktops such as
// Plasma set them for a fractional scale) would bypass that rounding, and a
// rounding policy set there would replace it. While it lives, Qt is given
// whole factors and no policy of the user's; Qt reads them while the
// application object is built. Programs started later (the browser for the
// About window's link) get the user's own values back.
class WholeScalesWhileBuilding {
public:
    WholeScalesWhileBuilding() {
        keep("QT_SCALE_FACTOR", &wholeScaleFactor);
        keep("QT_SCREEN_SCALE_FACTORS", &wholeScreenScaleFactors);
        keep("QT_SCALE_FACTOR_ROUNDING_POLICY", nullptr);
    }
    ~WholeScalesWhileBuilding() { restore(); }
    WholeScalesWhileBuilding(const WholeScalesWhileBuilding &) = delete;
    WholeScalesWhileBuilding &operator=(const WholeScalesWhileBuilding &) = delete;

    void restore() {
        for (const auto &[name, value] : m_kept)
            qputenv(name, value);
        m_kept.clear();
    }

private:
    // Without a rounding the variable is taken away for the while.
    void keep(const char *name, QString (*whole)(const QString &)) {
        if (!qEnvironmentVariableIsSet(name))
            return;
        const QByteArray value = qgetenv(name);
        m_kept.emplace_back(name, value);
        if (whole)
            qputenv(name, whole(QString::fromLocal8Bit(value)).toLocal8Bit());
        else
            qunsetenv(name);
    }

    std::vector<std::pair<const char *, QByteArray>> m_kept;
};

// Qt's German translation, installed once whatever the user's locale.
void installGermanToolkitTexts();
// Qt's settings (the folder dialog's history and last folder) are neither
// read from nor written to the user's configuration folders.
void keepNoToolkitSettings();

} // namespace platform
