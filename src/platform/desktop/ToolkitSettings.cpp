// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ToolkitSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace platform {

void roundScalesToWhole() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

QString wholeScaleFactor(const QString &factor) {
    bool ok = false;
    const double value = factor.trimmed().toDouble(&ok);
    // Below 1 the user asks for smaller than the desktop's scale: theirs.
    if (!ok || !(value >= 1.0) || value > 1000.0)
        return factor;
    return QString::number(qRound(value));
}

QString wholeScreenScaleFactors(const QString &factors) {
    QStringList specs = factors.split(u';');
    for (QString &spec : specs) {
        const qsizetype eq = spec.lastIndexOf(u'=');
        spec = spec.left(eq + 1) + wholeScaleFactor(spec.mid(eq + 1));
    }
    return specs.join(u';');
}

void keepNoToolkitSettings() {
    // Qt's own dialogs keep their history and last folder in the user's
    // configuration folder (QtProject.conf) and bring them back on the next
    // run. The program keeps nothing between runs: Qt's settings go to a
    // place that can never be created, whoever runs the program, so nothing
    // is read from or written to the user's disk.
    static const QString nowhere = QStringLiteral("/dev/null/no-settings");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

void installGermanToolkitTexts() {
    // The whole interface is German, whatever the user's locale: the toolkit's
    // own texts (dialog titles and buttons, context menus, key names) too.
    if (!qApp || qApp->findChild<QTranslator *>(QStringLiteral("klanoQtGerman")))
        return;
    auto *german = new QTranslator(qApp);
    german->setObjectName(QStringLiteral("klanoQtGerman"));
    if (german->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(german);
    else
        delete german; // without the translation Qt's texts stay English
}

} // namespace platform
