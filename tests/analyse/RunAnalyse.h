// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analysis command run in-process, as the suites call it: its exit
// status and what it wrote to standard output and standard error.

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
