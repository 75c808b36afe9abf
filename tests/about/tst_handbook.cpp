// SPDX-License-Identifier: GPL-3.0-or-later
// The handbook tells the truth about what ships with it: the line it quotes
// as copied is the line the copy command makes from the sample, and its
// table of the sample orchestra names each instrument's tones as the
// sample's CONTENTS files list them.

#include "../support/RecordingDesktop.h"
#include "../support/TestSession.h"
#include "app/App.h"
#include "base/FolderItem.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kTop = QStringLiteral(KLANO_EXAMPLES) + QStringLiteral("/klano ƒ");

QString handbook() {
    QFile file(QStringLiteral(KLANO_EXAMPLES "/../docs/handbuch.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The text of the handbook's section that begins with the heading.
QString section(const QString &text, const QString &heading) {
    const qsizetype start = text.indexOf(QStringLiteral("\n## ") + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// The lines of the fenced code blocks of a text.
QStringList codeLines(const QString &text) {
    QStringList lines;
    bool inside = false;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("```")))
            inside = !inside;
        else if (inside)
            lines << line;
    }
    return lines;
}

// The tone names of an instrument's CONTENTS, in the file's order.
QStringList tonesOf(const QString &instrument) {
    const auto lines =
        base::FolderItem(kTop + u'/' + instrument + QStringLiteral("/CONTENTS")).readLines();
    QStringList tones;
    if (lines)
        for (const QString &line : *lines)
            if (!line.trimmed().isEmpty())
                tones << line.left(3).trimmed();
    return tones;
}

} // namespace

class TstHandbook : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

private slots:
    void initTestCase() { startTestApplication(); }
    void cleanup() {
        closeAllWindows();
        desk.folderAnswers.clear();
        desk.messages.clear();
    }
    void cleanupTestCase() {
        _Shutdown();
        QCoreApplication::processEvents();
    }

    // The example of "Kopieren und Ziehen": the handbook's line is one the
    // copy command makes of the sample's tone it names, character for
    // character.
    void copiedLineAsTheProgramCopiesIt() {
        const QString copySection = section(handbook(), QStringLiteral("Die Liste der Töne"));
        QVERIFY(!copySection.isEmpty());
        static const QRegularExpression example(
            QStringLiteral("^(\\S+) - Ton: (\\S+)\\s*, Frequenz:"));
        QString quoted, instrument, tone;
        for (const QString &line : codeLines(copySection))
            if (const auto m = example.match(line); m.hasMatch()) {
                quoted = line;
                instrument = m.captured(1);
                tone = m.captured(2);
            }
        QVERIFY2(!quoted.isEmpty(), "no copied line quoted");

        desk.folderAnswers.push_back(base::FolderItem(kTop + u'/' + instrument));
        QVERIFY(App()->_AblageÖffnen_Action());
        std::shared_ptr<InstrWindow> window;
        for (const auto &w : platform::Window::openWindows())
            if (auto iw = std::dynamic_pointer_cast<InstrWindow>(w))
                window = iw;
        QVERIFY(window);
        auto *list = window->control<platform::ListBox>(QStringLiteral("ListBox1"));
        const int row = int(tonesOf(instrument).indexOf(tone));
        QVERIFY2(row >= 0, qPrintable(tone));
        list->setSelected(row, true);
        desk.clipboard.clear();
        QVERIFY(window->_EditCopy_Action());
        const QStringList copied = desk.clipboard.split(u'\r', Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 1);
        QCOMPARE(quoted, copied.first());
    }

    // The table of "Die Beispieldatenbank" holds one row per instrument of
    // the sample: its tones are those of its CONTENTS, in order, and the
    // table names no instrument the sample does not hold.
    void sampleTableNamesTheRecordedTones() {
        const QString sample = section(handbook(), QStringLiteral("Die Beispieldatenbank"));
        QVERIFY(!sample.isEmpty());
        static const QRegularExpression row(
            QStringLiteral("^\\| ([^|]+?) \\| ([a-h]#?-?\\d) bis ([a-h]#?-?\\d) \\| ([^|]+?) \\|$"),
            QRegularExpression::MultilineOption);
        QStringList named;
        for (auto it = row.globalMatch(sample); it.hasNext();) {
            const auto m = it.next();
            const QString instrument = m.captured(1);
            named << instrument;
            QCOMPARE(m.captured(4).split(u' ', Qt::SkipEmptyParts), tonesOf(instrument));
        }
        QStringList held = QDir(kTop).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        named.sort();
        held.sort();
        QCOMPARE(named, held);
        // It says why the semitones in between are missing.
        QVERIFY(sample.contains(QStringLiteral("transponiert")));
        QVERIFY(!sample.contains(QStringLiteral("Halbtonschritten")));
    }
};

QTEST_MAIN(TstHandbook)
#include "tst_handbook.moc"
