// SPDX-License-Identifier: GPL-3.0-or-later
// What the running program tells the desktop: the same application id and
// version as its installed desktop entry and metadata, and the program icon
// on its windows.

#include "../support/TestSession.h"
#include "about/UeberFenster.h"
#include "app/Identity.h"
#include "app/Version.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

class TstIdentity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        _SetDesktopIdentity();
        startTestApplication();
    }

    void cleanupTestCase() {
        closeAllWindows();
        _Shutdown();
        QCoreApplication::processEvents();
    }

    void desktopEntryIsTheInstalledOne() {
        // Window managers match windows to "<name>.desktop"; it must be the
        // file that gets installed.
        const QString entry = QGuiApplication::desktopFileName();
        QVERIFY(!entry.isEmpty());
        const QString data = QStringLiteral(KLANO_EXAMPLES "/../data/");
        QVERIFY2(QFile::exists(data + entry + ".desktop"), qPrintable(data + entry + ".desktop"));
    }

    void nameIsTheDesktopEntrys() {
        // Message boxes and the menu window carry the name as their title.
        QFile entry(QStringLiteral(KLANO_EXAMPLES "/../data/") +
                    QGuiApplication::desktopFileName() + ".desktop");
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        const auto m = QRegularExpression(QStringLiteral("(?m)^Name=(.+)$"))
                           .match(QString::fromUtf8(entry.readAll()));
        QVERIFY(m.hasMatch());
        QCOMPARE(QCoreApplication::applicationName(), m.captured(1).trimmed());
        QCOMPARE(QGuiApplication::applicationDisplayName(), m.captured(1).trimmed());
    }

    void versionIsTheReleaseInTheMetadata() {
        QFile metainfo(QStringLiteral(KLANO_BUILD_DIR "/") + QGuiApplication::desktopFileName() +
                       ".metainfo.xml");
        QVERIFY2(metainfo.open(QIODevice::ReadOnly), qPrintable(metainfo.fileName()));
        const QString xml = QString::fromUtf8(metainfo.readAll());
        const auto m =
            QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\"")).match(xml);
        QVERIFY(m.hasMatch());
        QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
        QCOMPARE(QCoreApplication::applicationVersion(), m.captured(1));
    }

    void windowsShowTheProgramIcon_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("48") << 48;
        QTest::newRow("128") << 128;
        QTest::newRow("256") << 256;
    }

    void windowsShowTheProgramIcon() {
        QFETCH(int, size);
        // The committed picture of that size, as installed for the desktop.
        const QImage installed(QStringLiteral(KLANO_EXAMPLES "/../data/icons/%1/%2.png")
                                   .arg(size)
                                   .arg(QGuiApplication::desktopFileName()));
        QCOMPARE(installed.size(), QSize(size, size));

        const auto about = UeberFenster::instance();
        QVERIFY(about);
        const QIcon icon = about->widget()->windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

QTEST_MAIN(TstIdentity)
#include "tst_identity.moc"
