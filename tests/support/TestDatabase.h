// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one builder of database folders for the suites: a temporary folder,
// removed with the builder, in which a suite lays out the top folder
// "klano ƒ", instrument folders with their CONTENTS and tone files, and
// whatever look-alikes it must see refused. Qt Core only, so suites of the
// plain functions use it too.

#include "base/FolderItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

class TestDatabase {
public:
    // What instrument() writes into each tone file unless told otherwise:
    // two harmonics, level and phase.
    static QByteArray twoHarmonics() {
        return QByteArrayLiteral("  -6.02     1.57\n -12.00    -0.50\n");
    }

    bool isValid() const { return m_tmp.isValid(); }

    // rel inside the temporary folder (the folder itself for ""); an
    // absolute path is taken as it is.
    QString path(const QString &rel = {}) const {
        return rel.isEmpty() ? m_tmp.path() : QDir(m_tmp.path()).filePath(rel);
    }
    base::FolderItem item(const QString &rel) const { return base::FolderItem(path(rel)); }

    bool makeDir(const QString &rel) const { return QDir().mkpath(path(rel)); }

    // Writes bytes to rel, making the folders above it; false when any of
    // that failed.
    bool writeFile(const QString &rel, const QByteArray &bytes) const {
        const QString p = path(rel);
        if (!QDir().mkpath(QFileInfo(p).absolutePath()))
            return false;
        QFile f(p);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // The instrument folder "klano ƒ/<name>" holding contents as its
    // CONTENTS and one file of toneBytes for each name of toneFiles (a name
    // may lead into subfolders). A file that cannot be written fails the
    // running test.
    base::FolderItem instrument(const QString &name, const QByteArray &contents,
                                const QStringList &toneFiles = {},
                                const QByteArray &toneBytes = twoHarmonics()) const {
        const QString dir = QStringLiteral("klano ƒ/") + name;
        write(dir + QStringLiteral("/CONTENTS"), contents);
        for (const QString &f : toneFiles)
            write(dir + u'/' + f, toneBytes);
        return item(dir);
    }

private:
    void write(const QString &rel, const QByteArray &bytes) const {
        QVERIFY2(writeFile(rel, bytes), qPrintable(QStringLiteral("cannot write ") + rel));
    }

    QTemporaryDir m_tmp;
};
