// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/Launcher.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// What xdg-open tries, in generic mode, when no program is set up for the
// type: the BROWSER variable's programs, then these (xdg-utils 1.1.3).
bool fallbackBrowserInstalled() {
    const QString fromEnvironment = qEnvironmentVariable("BROWSER");
    for (const QString &b : fromEnvironment.split(u':', Qt::SkipEmptyParts))
        if (!QStandardPaths::findExecutable(b.section(u' ', 0, 0)).isEmpty())
            return true;
    for (const char *b : {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla",
                          "epiphany", "konqueror", "chromium", "chromium-browser", "google-chrome",
                          "www-browser", "links2", "elinks", "links", "lynx", "w3m"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(b)).isEmpty())
            return true;
    return false;
}

} // namespace

bool launcherShowsFile(const QString &path) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    // It reads a few small files; should it hang, the toolkit decides.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    if (!QString::fromUtf8(query.readAllStandardOutput()).trimmed().isEmpty())
        return true;
    return fallbackBrowserInstalled();
}

} // namespace platform
