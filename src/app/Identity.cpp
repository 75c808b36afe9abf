// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Identity.h"

#include "app/Version.h"
#include "platform/Main.h"

QStringList _IconFiles() {
    QStringList files;
    for (int size : {48, 128, 256})
        files << QStringLiteral(":/icons/%1/" KLANO_APP_ID ".png").arg(size);
    return files;
}

void _SetDesktopIdentity() {
    platform::setApplicationIdentity(QStringLiteral("KLANO Reader"), QStringLiteral(KLANO_VERSION),
                                     QStringLiteral(KLANO_APP_ID), _IconFiles());
}
