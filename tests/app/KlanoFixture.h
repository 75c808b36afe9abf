#pragma once
// A small database built at run time in a temporary folder: a top folder
// "klano ƒ" with instrument folders, plus the look-alikes that must be
// refused. Shared by the shell's test suites.

#include "../support/TestSession.h"
#include "instrument/InstrWindow.h"
#include "platform/FolderItem.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class KlanoFixture {
public:
    // One CONTENTS line with the fields at their columns.
    static QByteArray contentsLine() {
        return QByteArrayLiteral(
            " A4   1  12 -20.0   440.00   440.50          0.000  1.000   0.5000");
    }

    KlanoFixture() {
        writeFile("klano ƒ/Violine/CONTENTS", contentsLine() + "\n");
        makeDir("klano ƒ/Violine/Sub");
        writeFile("klano ƒ/Leer/CONTENTS", QByteArray());
        makeDir("klano ƒ/Ohne");
        makeDir("klano ƒ/Ordner/CONTENTS");
        writeFile("KLANO ƒ/Horn/CONTENTS", contentsLine() + "\n");
        writeFile("KLANO Ƒ/Tuba/CONTENTS", contentsLine() + "\n");
        writeFile("klano/Oboe/CONTENTS", contentsLine() + "\n");
    }

    bool isValid() const { return m_tmp.isValid(); }
    QString path(const QString &rel) const {
        return rel.isEmpty() ? m_tmp.path() : m_tmp.path() + u'/' + rel;
    }
    platform::FolderItem item(const QString &rel) const { return platform::FolderItem(path(rel)); }

    void makeDir(const QString &rel) { QDir().mkpath(path(rel)); }
    void writeFile(const QString &rel, const QByteArray &data) {
        const QString p = path(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }

    static std::vector<std::shared_ptr<InstrWindow>> instrWindows() {
        std::vector<std::shared_ptr<InstrWindow>> result;
        for (const auto &w : platform::Window::openWindows())
            if (auto iw = std::dynamic_pointer_cast<InstrWindow>(w))
                result.push_back(iw);
        return result;
    }

private:
    QTemporaryDir m_tmp;
};
