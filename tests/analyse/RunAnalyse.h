// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analysis command run in-process, as the suites call it: its exit
// status and what it wrote to standard output and standard error; and the
// scratch folders its runs read from and write to.

#include "../support/TestDatabase.h"
#include "analyse/Analyse.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

struct Run {
    int status;
    QString out;
    QString err;
};

inline Run runCommand(const QStringList &arguments) {
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    std::ostringstream out, err;
    const int status = analyse::runAnalyse(args, out, err);
    return {status, QString::fromStdString(out.str()), QString::fromStdString(err.str())};
}

inline QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Recordings go into "in/"; each run writes into a "klano ƒ" of its own.
class AnalyseFolders {
protected:
    TestDatabase tmp;
    int runs = 0;

    QString input(const QString &name) const { return tmp.path() + "/in/" + name; }
    QString freshTop() {
        const QString top = QStringLiteral("run%1/klano ƒ").arg(++runs);
        tmp.makeDir(top);
        return tmp.path(top);
    }
};
