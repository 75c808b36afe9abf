// The shipped sample database, the synthetic instruments and those analysed
// from rendered recordings alike: every instrument opens through "Öffnen"
// without a message, every row finds its own tone file and no other, and
// every tone shows in a spectrum window with its strongest harmonic drawn.

#include "../support/RecordingDesktop.h"
#include "../support/TestSession.h"
#include "app/App.h"
#include "instrument/InstrWindow.h"
#include "platform/Controls.h"
#include "base/FolderItem.h"
#include "spectrum/SpectWindow.h"
#include "spectrum/core/SpectrumScale.h"

#include <QDir>
#include <QtTest>
#include <cmath>
#include <numbers>

namespace {

const QString kTop = QStringLiteral(KLANO_EXAMPLES) + QStringLiteral("/klano ƒ");

// Gives null for no instrument window and also for two or more, so a test never works on an
// arbitrary one. It depends on cleanup() having closed the windows of the previous data row.
std::shared_ptr<InstrWindow> onlyInstrWindow() {
    std::shared_ptr<InstrWindow> found;
    int count = 0;
    for (const auto &w : platform::Window::openWindows())
        if (auto iw = std::dynamic_pointer_cast<InstrWindow>(w)) {
            found = iw;
            ++count;
        }
    return count == 1 ? found : nullptr;
}

} // namespace

// The one desk object serves all the tests: it hands out queued folder answers and collects
// messages and beeps, so its contents outlive a single data row unless cleared.
class TestSample : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

private slots:
    void initTestCase() { startTestApplication(); }

    // Qt Test runs this after each data row, also after a failed one. A window left open would
    // make onlyInstrWindow() return null, and an old message or beep would fail the next row.
    void cleanup() {
        closeAllWindows();
        desk.folderAnswers.clear();
        desk.messages.clear();
        desk.beeps = 0;
    }

    void holdsTheInstruments() {
        const QStringList names = QDir(kTop).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const char *name :
             {"Violine", "Oboe", "Horn", "Flöte", "Klarinette", "Trompete", "Violoncello"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
    }

    // Each directory becomes a row of its own, so a new instrument is tested without a change
    // here.
    void opensAndShowsEveryTone_data() {
        QTest::addColumn<QString>("instrument");
        for (const QString &name : QDir(kTop).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QTest::newRow(name.toUtf8().constData()) << name;
    }

    void opensAndShowsEveryTone() {
        QFETCH(QString, instrument);
        const base::FolderItem folder(kTop + '/' + instrument);
        const auto contents = folder.child(QStringLiteral("CONTENTS")).readLines();
        // Rejects an unreadable list as well as an empty one, before the size is used below.
        QVERIFY(contents && !contents->isEmpty());

        // The answer has to be queued before the action that asks for a folder.
        desk.folderAnswers.push_back(folder);
        QVERIFY(App()->_AblageÖffnen_Action());
        QCOMPARE(desk.messages, QStringList());
        QCOMPARE(desk.beeps, 0);
        const auto w = onlyInstrWindow();
        QVERIFY(w);
        auto *list = w->control<platform::ListBox>(QStringLiteral("ListBox1"));
        QCOMPARE(list->rowCount(), int(contents->size()));

        QStringList names;
        for (const base::FolderItem &e : folder.entries())
            names << e.name();
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString tone = list->cell(r, 0);
            QVERIFY(!tone.isEmpty());
            QCOMPARE(list->cell(r, 9), instrument + ' ' + tone + ".txt");
            QVERIFY(base::FolderItem(list->cell(r, 10)).exists());
            // Its own file and no other, whatever the listing order.
            int containing = 0;
            // The tone is matched as a substring, ignoring case: with "Horn a1.txt" and "Horn
            // a10.txt" in the folder, tone "a1" would count 2 and fail.
            for (const QString &name : names)
                containing += name.contains(tone, Qt::CaseInsensitive) ? 1 : 0;
            QCOMPARE(containing, 1);
            list->setSelected(r, true);
        }

        w->control<platform::PushButton>(QStringLiteral("ButtonZeigen"))->push();
        QCOMPARE(desk.messages, QStringList());
        // Index 0 holds no tone, so the spectrum windows start at 1 and there is one per selected
        // row.
        QCOMPARE(int(w->win.size()), list->rowCount() + 1);
        for (std::size_t i = 1; i < w->win.size(); ++i) {
            SpectWindow &s = *w->win[i];
            const QString what = s.TonFile.name();
            QVERIFY2(s.Anzahl > 0 && s.Freq > 15.0, qPrintable(what));
            QCOMPARE(s.Werte.size(), std::size_t(s.Anzahl) + 1);
            std::size_t strongest = 0;
            for (std::size_t k = 0; k < std::size_t(s.Anzahl); ++k) {
                // A NaN fails these range checks too, since every comparison with it is false.
                QVERIFY2(s.Werte[k][0] <= 0.0 && s.Werte[k][0] > -200.0, qPrintable(what));
                QVERIFY2(s.Werte[k][1] > -std::numbers::pi && s.Werte[k][1] <= std::numbers::pi,
                         qPrintable(what));
                if (s.Werte[k][0] > s.Werte[strongest][0])
                    strongest = k;
            }
            // QCOMPARE's tolerance for doubles is relative, so against 0.0 only an exact zero
            // passes.
            QCOMPARE(s.Werte[strongest][0], 0.0);

            s.activate();
            s.resizeContent(QSize(630, 300));
            auto *canvas = s.control<platform::Canvas>(QStringLiteral("Canvas1"));
            canvas->refresh();
            canvas->paintNow();
            // Harmonics are stored from index 0, hence the + 1: strongest = 2 with Freq = 440
            // gives 1320.
            const double f = double(strongest + 1) * s.Freq;
            const int x = spectrum::frequencyToX(f, s.factor, s.yAxis);
            // y grows downwards: with vert = 200 the two probes read y = 197, near the foot of the
            // line, and y = 50, high up.
            QVERIFY2(canvas->pixel(x, s.vert - 3) == (base::Rgb{0, 126, 255}),
                     qPrintable(what));
            // A 0 dB line reaches up to the top of the plot.
            QVERIFY2(canvas->pixel(x, s.vert / 4) == (base::Rgb{0, 126, 255}),
                     qPrintable(what));
        }
    }
};

QTEST_MAIN(TestSample)
#include "tst_sample.moc"
