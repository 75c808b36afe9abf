// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Identity.h"

#include "app/Version.h"
#include "platform/application/Main.h"
#include "platform/desktop/FolderDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList _IconFiles() {
    QStringList files;
    // Size 48 gives ":/icons/48/", then the application id and ".png"; no path is checked for
    // existence here.
    for (int size : {48, 128, 256})
        files << QStringLiteral(":/icons/%1/" KLANO_APP_ID ".png").arg(size);
    return files;
}

QString _SampleOrchestra() {
    const QString name = QStringLiteral("klano ƒ");
    const QDir program(QCoreApplication::applicationDirPath());
    // Taken from the program's own directory, so the working directory plays no part.
    const QFileInfo beside(
        program.filePath(QStringLiteral(KLANO_ORCHESTRA_FROM_PROGRAM "/") + name));
    if (beside.isDir())
        return QDir::cleanPath(beside.absoluteFilePath());
    // Returned untested, so the folder may not exist.
    return QStringLiteral(KLANO_ORCHESTRA_INSTALLED "/") + name;
}

// The QCoreApplication object must exist by now, since _SampleOrchestra asks it for the program's
// directory.
void _SetDesktopIdentity() {
    platform::setApplicationIdentity(QStringLiteral("KLANO Reader"), QStringLiteral(KLANO_VERSION),
                                     QStringLiteral(KLANO_APP_ID), _IconFiles());
    platform::setFolderDialogPlaces({_SampleOrchestra()});
}
