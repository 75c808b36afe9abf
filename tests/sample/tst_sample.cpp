// SPDX-License-Identifier: GPL-3.0-or-later
// The database that ships with the reader, made by klano-analyse from
// rendered notes: it holds the orchestra and its provenance; every
// instrument opens through "Öffnen" without a message; every row finds its
// own tone file and no other, names a note whose frequency it holds, and
// agrees with that file; and every tone shows in a spectrum window with its
// strongest harmonic drawn where the scale puts it.

#include "../support/RecordingDesktop.h"
#include "../support/TestSession.h"
#include "app/App.h"
#include "base/FolderItem.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"
#include "spectrum/PlotColours.h"
#include "spectrum/SpectWindow.h"
#include "spectrum/core/SpectrumScale.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <numbers>

namespace {

const QString kTop = QStringLiteral(KLANO_EXAMPLES) + QStringLiteral("/klano ƒ");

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

// The MIDI number of a German note name with its octave (c c# d d# e f f#
// g g# a a# h, a4 = 69); -1 for anything else, the English "b" and the
// older "cs" spelling included.
int midiOfName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^([a-h])(#)?(-?\\d)$"));
    const auto m = pattern.match(name);
    if (!m.hasMatch())
        return -1;
    static const QString letters = QStringLiteral("cdefga");
    static const int steps[] = {0, 2, 4, 5, 7, 9};
    const QChar letter = m.captured(1).at(0);
    if (letter == u'b')
        return -1;
    int step = letter == u'h' ? 11 : steps[letters.indexOf(letter)];
    if (!m.captured(2).isEmpty()) {
        if (letter == u'h' || letter == u'e')
            return -1; // no such sharp
        ++step;
    }
    return 12 * (m.captured(3).toInt() + 1) + step;
}

double equalTempered(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A CONTENTS field by its columns, counted from 1 as in the file's layout.
QString field(const QString &line, int first, int last) {
    return line.mid(first - 1, last - first + 1).trimmed();
}

} // namespace

class TestSample : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

    std::shared_ptr<InstrWindow> open(const base::FolderItem &folder) {
        desk.folderAnswers.push_back(folder);
        if (!App()->_AblageÖffnen_Action())
            return nullptr;
        return onlyInstrWindow();
    }

private slots:
    void initTestCase() { startTestApplication(); }

    void cleanup() {
        closeAllWindows();
        desk.folderAnswers.clear();
        desk.messages.clear();
        desk.beeps = 0;
    }

    void holdsTheOrchestra() {
        const QStringList names = QDir(kTop).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        const QStringList orchestra = {"Violine",    "Bratsche",     "Violoncello",
                                       "Kontrabass", "Streicher",    "Streicher pizzicato",
                                       "Harfe",      "Piccoloflöte", "Flöte",
                                       "Oboe",       "Englischhorn", "Klarinette",
                                       "Fagott",     "Horn",         "Trompete",
                                       "Posaune",    "Tuba",         "Glockenspiel",
                                       "Xylophon",   "Celesta"};
        for (const QString &name : orchestra)
            QVERIFY2(names.contains(name), qPrintable(name));
        QCOMPARE(names.size(), orchestra.size());
        // Where it came from, beside the instruments.
        const auto readme = base::FolderItem(kTop + QStringLiteral("/README.txt")).readLines();
        QVERIFY(readme);
        const QString text = readme->join(u'\n');
        for (const char *needed :
             {"FluidR3_GM", "fluid-soundfont-gm", "fluidsynth", "klano-analyse"})
            QVERIFY2(text.contains(QString::fromUtf8(needed)), needed);
    }

    // README.txt names, per instrument played, the tones written: those of
    // its folder's CONTENTS, in order, and none for an instrument without a
    // folder; and every instrument folder has its paragraph there.
    void readmeNamesTheWrittenTones() {
        const auto readme = base::FolderItem(kTop + QStringLiteral("/README.txt")).readLines();
        QVERIFY(readme);
        static const QRegularExpression heading(QStringLiteral("^(\\S.*), Programm \\d+, "));
        const QString writtenLabel = QStringLiteral("  geschrieben: ");
        QStringList played;
        QString instrument;
        for (const QString &line : *readme) {
            if (const auto m = heading.match(line); m.hasMatch()) {
                instrument = m.captured(1);
                played << instrument;
            } else if (!instrument.isEmpty() && line.startsWith(writtenLabel)) {
                const QStringList written = line.mid(writtenLabel.size()).split(u' ');
                const auto contents =
                    base::FolderItem(kTop + '/' + instrument + QStringLiteral("/CONTENTS"))
                        .readLines();
                QStringList tones;
                for (const QString &row : contents ? *contents : QStringList())
                    tones << field(row, 1, 3);
                if (written == QStringList{QStringLiteral("keine")})
                    QVERIFY2(!contents, qPrintable(instrument));
                else
                    QVERIFY2(written == tones, qPrintable(instrument));
                instrument.clear();
            }
        }
        QVERIFY(instrument.isEmpty());
        for (const QString &name : QDir(kTop).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(played.contains(name), qPrintable(name));
    }

    void everyInstrument_data() {
        QTest::addColumn<QString>("instrument");
        for (const QString &name : QDir(kTop).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QTest::newRow(name.toUtf8().constData()) << name;
    }

    void everyInstrument() {
        QFETCH(QString, instrument);
        const base::FolderItem folder(kTop + '/' + instrument);
        const auto contents = folder.child(QStringLiteral("CONTENTS")).readLines();
        QVERIFY(contents && contents->size() >= 4);

        const auto w = open(folder);
        QCOMPARE(desk.messages, QStringList());
        QCOMPARE(desk.beeps, 0);
        QVERIFY(w);
        auto *list = w->control<platform::ListBox>(QStringLiteral("ListBox1"));
        QCOMPARE(list->rowCount(), int(contents->size()));

        QStringList names;
        for (const base::FolderItem &e : folder.entries())
            names << e.name();
        int previousMidi = -1;
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString line = contents->at(r);
            const QString tone = list->cell(r, 0);
            const QString where = instrument + ' ' + tone;
            QCOMPARE(tone, field(line, 1, 3));
            QCOMPARE(list->cell(r, 9), instrument + ' ' + tone + ".txt");
            // Its own file and no other, whatever the listing order.
            int containing = 0;
            for (const QString &name : names)
                containing += name.contains(tone, Qt::CaseInsensitive) ? 1 : 0;
            QVERIFY2(containing == 1, qPrintable(where));

            // A note name, in pitch order, one note per row; its nominal
            // frequency is the note's, and the measured one lies within a
            // quarter tone of it.
            const int midi = midiOfName(tone);
            QVERIFY2(midi > previousMidi, qPrintable(where));
            previousMidi = midi;
            const double nominal = field(line, 19, 26).toDouble();
            const double measured = field(line, 28, 35).toDouble();
            QVERIFY2(std::abs(nominal - equalTempered(midi)) < 0.006, qPrintable(where));
            QVERIFY2(std::abs(1200.0 * std::log2(measured / nominal)) < 50.0, qPrintable(where));

            // The file holds as many harmonics as the row says, each a
            // level at most 0 dB with one at 0 dB, and a phase in (-pi, pi].
            const auto lines = base::FolderItem(list->cell(r, 10)).readLines();
            QVERIFY2(lines, qPrintable(where));
            QCOMPARE(int(lines->size()), field(line, 9, 11).toInt());
            bool strongest = false;
            for (const QString &harmonic : *lines) {
                const double level = harmonic.left(10).trimmed().toDouble();
                const double phase = harmonic.mid(10, 10).trimmed().toDouble();
                QVERIFY2(level <= 0.0 && level > -200.0, qPrintable(where));
                QVERIFY2(phase > -std::numbers::pi && phase <= std::numbers::pi, qPrintable(where));
                strongest = strongest || level == 0.0;
            }
            QVERIFY2(strongest, qPrintable(where));
        }
    }

    // Every tone of each instrument, shown in one batch: its strongest
    // harmonic, at 0 dB, is a line from the axis to the top of the plot at
    // the x its frequency gives, and halfway to the next harmonic there is
    // none.
    void drawsTheStrongestHarmonic_data() { everyInstrument_data(); }

    void drawsTheStrongestHarmonic() {
        QFETCH(QString, instrument);
        const auto w = open(base::FolderItem(kTop + '/' + instrument));
        QVERIFY(w);
        auto *list = w->control<platform::ListBox>(QStringLiteral("ListBox1"));
        for (int r = 0; r < list->rowCount(); ++r)
            list->setSelected(r, true);
        w->control<platform::PushButton>(QStringLiteral("ButtonZeigen"))->push();
        QCOMPARE(desk.messages, QStringList());
        QCOMPARE(int(w->win.size()), list->rowCount() + 1);

        for (std::size_t i = 1; i < w->win.size(); ++i) {
            SpectWindow &s = *w->win[i];
            const QString what = s.TonFile.name();
            QCOMPARE(what, list->cell(int(i) - 1, 9));
            QVERIFY2(s.Anzahl > 0 && s.Freq > 15.0, qPrintable(what));
            std::size_t strongest = 0;
            for (std::size_t k = 0; k < std::size_t(s.Anzahl); ++k)
                if (s.Werte[k][0] > s.Werte[strongest][0])
                    strongest = k;
            QCOMPARE(s.Werte[strongest][0], 0.0);

            s.activate();
            s.resizeContent(QSize(630, 300));
            auto *canvas = s.control<platform::Canvas>(QStringLiteral("Canvas1"));
            canvas->refresh();
            canvas->paintNow();
            const double n = double(strongest + 1);
            const int x = spectrum::frequencyToX(n * s.Freq, s.factor, s.yAxis);
            QVERIFY2(canvas->pixel(x, s.vert - 3) == spectrum::kBlue, qPrintable(what));
            QVERIFY2(canvas->pixel(x, s.vert / 4) == spectrum::kBlue, qPrintable(what));
            const int between = spectrum::frequencyToX((n + 0.5) * s.Freq, s.factor, s.yAxis);
            QVERIFY2(between > x + 1, qPrintable(what));
            QVERIFY2(canvas->pixel(between, s.vert / 4) != spectrum::kBlue, qPrintable(what));
        }
    }

    // The names the rows are checked against: German ones only.
    void noteNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("midi");
        QTest::newRow("a4") << "a4" << 69;
        QTest::newRow("c4") << "c4" << 60;
        QTest::newRow("German sharp") << "c#4" << 61;
        QTest::newRow("older sharp") << "cs4" << -1;
        QTest::newRow("German h") << "h3" << 59;
        QTest::newRow("English b") << "b3" << -1;
        QTest::newRow("a#1") << "a#1" << 34;
        QTest::newRow("no h sharp") << "h#3" << -1;
        QTest::newRow("no e sharp") << "es3" << -1;
        QTest::newRow("no octave") << "c" << -1;
        QTest::newRow("not a note") << "x4" << -1;
    }
    void noteNames() {
        QFETCH(QString, name);
        QFETCH(int, midi);
        QCOMPARE(midiOfName(name), midi);
    }
};

QTEST_MAIN(TestSample)
#include "tst_sample.moc"
