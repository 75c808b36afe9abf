// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a long batch on the desktop: it shows each step's text,
// handles the events that came meanwhile, and its German cancel button,
// Escape and its close box stop the batch.

#include "platform/application/Main.h"
#include "platform/desktop/Desktop.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

QProgressDialog *shownProgress() {
    return qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT

    platform::QtDesktop qt;

private slots:
    void initTestCase() { platform::configureToolkit(); }

    void showsEachStep() {
        auto progress = qt.beginProgress(400);
        progress->step(119, QStringLiteral("Spektrumfenster 120 von 400 …"));
        QProgressDialog *dialog = shownProgress();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->labelText(), QStringLiteral("Spektrumfenster 120 von 400 …"));
        QCOMPARE(dialog->value(), 119);
        QCOMPARE(dialog->maximum(), 400);
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text().remove(u'&'), QStringLiteral("Abbrechen"));
        QVERIFY(!progress->cancelled());
        progress.reset();
        QCOMPARE(shownProgress(), nullptr);
    }

    // What came while a window was opened is handled at the next step: the
    // progress shows it and a press of its button arrives.
    void stepHandlesWaitingEvents() {
        auto progress = qt.beginProgress(3);
        bool handled = false;
        QTimer::singleShot(0, [&] { handled = true; });
        progress->step(0, QStringLiteral("1 von 3"));
        QVERIFY(handled);
    }

    void stoppedBy_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stops");
        QTest::newRow("\"Abbrechen\"") << "button" << true;
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("the close box") << "close" << true;
        // The batch's newest window has the keyboard: the toolkit drops the
        // keys that reach a window the progress blocks.
        QTest::newRow("Escape in a blocked window") << "escape elsewhere" << true;
        QTest::newRow("Return in a blocked window") << "return elsewhere" << false;
    }
    void stoppedBy() {
        QFETCH(QString, how);
        QFETCH(bool, stops);
        QWidget other;
        other.setWindowTitle(QStringLiteral("Spektrum"));
        other.resize(300, 200);
        other.show();
        auto progress = qt.beginProgress(150);
        progress->step(0, QStringLiteral("1 von 150"));
        QProgressDialog *dialog = shownProgress();
        QVERIFY(dialog);
        if (how.endsWith(QLatin1String("elsewhere"))) {
            other.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &other);
        }
        // The user's action waits in the event queue until the next step.
        QTimer::singleShot(0, dialog, [dialog, how, &other] {
            if (how == "button")
                QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (how == "escape elsewhere")
                QTest::keyClick(&other, Qt::Key_Escape);
            else if (how == "return elsewhere")
                QTest::keyClick(&other, Qt::Key_Return);
            else
                dialog->close();
        });
        QVERIFY(!progress->cancelled());
        progress->step(1, QStringLiteral("2 von 150"));
        QCOMPARE(progress->cancelled(), stops);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
