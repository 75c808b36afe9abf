// SPDX-License-Identifier: GPL-3.0-or-later
// The wait for a window's last picture, natively on Wayland (run in weston
// by lastframe.sh): the program's own protocol log must show, for every
// window that went, that the compositor had answered each picture it had
// asked to be told about ("frame") before the window's surface went.

#include "platform/windowsystem/LastFrame.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Where the protocol log goes: this program's error output, sent to a file
// before the Wayland connection is made.
QString &logPath() {
    static QString path;
    return path;
}

// Surfaces that went, in the log from line `fromLine` on, while a picture
// of theirs was unanswered; and how many went at all.
struct Destroys {
    int gone = 0;
    int late = 0;
};

// libwayland names objects "wl_surface@12" up to 1.22, "wl_surface#12"
// from 1.23 on.
Destroys destroysSince(int fromLine) {
    static const QRegularExpression frame(
        QStringLiteral(R"(-> wl_surface[@#](\d+)\.frame\(new id wl_callback[@#](\d+)\))"));
    static const QRegularExpression done(QStringLiteral(R"( wl_callback[@#](\d+)\.done\()"));
    static const QRegularExpression destroy(
        QStringLiteral(R"(-> wl_surface[@#](\d+)\.destroy\(\))"));
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> owner; // callback -> surface
    QHash<QString, int> open;      // surface -> unanswered pictures
    Destroys result;
    int line = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        ++line;
        if (const auto m = frame.match(text); m.hasMatch()) {
            owner.insert(m.captured(2), m.captured(1));
            ++open[m.captured(1)];
        } else if (const auto d = done.match(text); d.hasMatch() && !text.contains(u"->")) {
            if (const QString s = owner.take(d.captured(1)); !s.isEmpty())
                --open[s];
        } else if (const auto x = destroy.match(text); x.hasMatch()) {
            const QString s = x.captured(1);
            if (line >= fromLine) {
                ++result.gone;
                if (open.value(s) > 0)
                    ++result.late;
            }
            open.remove(s);
            for (auto it = owner.begin(); it != owner.end();)
                it = it.value() == s ? owner.erase(it) : std::next(it);
        }
    }
    return result;
}

// Pictures of the surfaces still there that the compositor has not
// answered yet, as the log says now: the wait is over only once it says
// none. (Going itself may handle an answer that has just come, so the
// destroy alone need not show a wait that ended too early.)
int unansweredNow() {
    static const QRegularExpression frame(
        QStringLiteral(R"(-> wl_surface[@#](\d+)\.frame\(new id wl_callback[@#](\d+)\))"));
    static const QRegularExpression done(QStringLiteral(R"( wl_callback[@#](\d+)\.done\()"));
    static const QRegularExpression destroy(
        QStringLiteral(R"(-> wl_surface[@#](\d+)\.destroy\(\))"));
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QHash<QString, QString> owner; // callback -> surface
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(raw);
        if (const auto m = frame.match(text); m.hasMatch()) {
            owner.insert(m.captured(2), m.captured(1));
        } else if (const auto d = done.match(text); d.hasMatch() && !text.contains(u"->")) {
            owner.remove(d.captured(1));
        } else if (const auto x = destroy.match(text); x.hasMatch()) {
            for (auto it = owner.begin(); it != owner.end();)
                it = it.value() == x.captured(1) ? owner.erase(it) : std::next(it);
        }
    }
    return int(owner.size());
}

int logLines() {
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    while (!file.atEnd()) {
        file.readLine();
        ++lines;
    }
    return lines;
}

// Painting takes `paintMs`: the compositor's answer to the picture before
// comes meanwhile, and is handled only after the next picture has gone out.
class Painted : public QWidget {
public:
    int paints = 0;
    int paintMs = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), (++paints % 2) ? Qt::darkBlue : Qt::darkGreen);
        if (paintMs > 0)
            QThread::msleep(paintMs);
    }
};

// A dialog that goes when Escape is pressed, waiting for its last picture
// first, as the program's dialogs do.
class Dialog : public Painted {
public:
    // Pictures unanswered when the dialog was let go, over all its goings.
    int unansweredAtGoing = 0;

    void setVisible(bool visible) override {
        if (!platform::readyForVisible(this, visible))
            return;
        if (!visible && isVisible())
            unansweredAtGoing += unansweredNow();
        Painted::setVisible(visible);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Escape)
            hide();
    }
};

} // namespace

class TestLastFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QSKIP("Qt 6.8 frees a late answer once: nothing waits for it (LastFrame.h)");
#endif
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            QSKIP("needs Wayland (lastframe.sh runs it in weston)");
    }

    // how: the way each window goes right after its last picture.
    // paintMs: how long a picture takes to paint.
    // rounds: windows in a row; each goes with a picture not answered yet.
    void windowGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("paintMs");
        QTest::addColumn<int>("rounds");
        QTest::newRow("hidden right after a picture") << "hide" << 0 << 20;
        QTest::newRow("hidden right after slow pictures") << "hide" << 25 << 20;
        QTest::newRow("an earlier answer's request comes first") << "stale" << 0 << 20;
        QTest::newRow("deleted right after slow pictures") << "delete" << 25 << 20;
        QTest::newRow("a dialog closed by its key after slow pictures") << "key" << 25 << 20;
    }
    void windowGoes() {
        QFETCH(QString, how);
        QFETCH(int, paintMs);
        QFETCH(int, rounds);
        const int from = logLines() + 1;
        int unanswered = 0;
        for (int i = 0; i < rounds; ++i) {
            auto window = std::make_unique<Dialog>();
            window->resize(200, 120);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_VERIFY(window->paints > 0);
            // Pictures in a row, one to four.
            window->paintMs = paintMs;
            for (int k = 0; k <= i % 4; ++k)
                window->repaint();
            if (how == QLatin1String("stale")) {
                // The toolkit's request that acts on an earlier answer,
                // handled only after the last picture went out: it comes
                // first and says nothing about that picture.
                QCoreApplication::postEvent(window->windowHandle(),
                                            new QEvent(QEvent::UpdateRequest));
            }
            if (how == QLatin1String("key")) {
                QTest::keyClick(window.get(), Qt::Key_Escape);
            } else {
                platform::awaitLastFrame(window.get());
                unanswered += unansweredNow();
                if (how != QLatin1String("delete"))
                    window->hide();
            }
            unanswered += window->unansweredAtGoing;
            window.reset();
            QTest::qWait(10);
        }
        // The last surfaces' requests reach the log.
        QTest::qWait(200);
        const Destroys d = destroysSince(from);
        QVERIFY2(d.gone >= rounds, qPrintable(QStringLiteral("%1 surfaces went").arg(d.gone)));
        QCOMPARE(unanswered, 0);
        QCOMPARE(d.late, 0);
    }
};

int main(int argc, char **argv) {
    // The protocol log, from the first request on.
    logPath() = qEnvironmentVariable("KLANO_PROTOCOL_LOG");
    if (!logPath().isEmpty()) {
        if (std::freopen(QFile::encodeName(logPath()).constData(), "w", stderr) == nullptr)
            return 1;
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        qputenv("WAYLAND_DEBUG", "client");
    }
    QApplication app(argc, argv);
    TestLastFrame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lastframe.moc"
