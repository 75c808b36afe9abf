// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/AboutSettings.h"

#include "about/GuidePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace AboutSettings {

QString guideUrl(const QString &programFolder) {
    const QDir folder(programFolder);
    for (const char *relative :
         {KLANO_GUIDE_FROM_INSTALLED_PROGRAM, KLANO_GUIDE_FROM_BUILT_PROGRAM}) {
        const QFileInfo guide(folder.filePath(QString::fromUtf8(relative)));
        // A folder of that name does not count. The relative path may climb out of the program's
        // folder, and cleanPath folds such steps away.
        if (guide.isFile())
            return QUrl::fromLocalFile(QDir::cleanPath(guide.absoluteFilePath())).toString();
    }
    // Returned without checking that the file exists, so callers must expect opening it to fail.
    return QUrl::fromLocalFile(QString::fromUtf8(KLANO_GUIDE_INSTALLED)).toString();
}

QString guideUrl() {
    return guideUrl(QCoreApplication::applicationDirPath());
}

} // namespace AboutSettings
