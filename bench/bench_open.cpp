// SPDX-License-Identifier: GPL-3.0-or-later
// Opening an instrument folder of N tones and N tone files, against the bare
// cost of listing that folder and reading its CONTENTS file.

#include "BenchMain.h"
#include "app/App.h"
#include "base/FolderItem.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// A distinct three-character tone name per index. The file names add only a
// suffix of characters that no tone name holds, so every tone matches its
// own file and nothing else.
QString toneName(int i) {
    // Index i is written as three base-36 digits: 37 gives "011" and 32767 gives "PA7". Names stay
    // distinct below 36 * 36 * 36 = 46656, which covers every size registered below.
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char name[] = {digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36]};
    // The array has no terminating zero, so the length must be passed.
    return QString::fromLatin1(name, 3);
}

// Owns the directory on disk: destroying tmp deletes the files that both folder items point to.
struct InstrumentFolder {
    QTemporaryDir tmp;
    base::FolderItem folder;
    base::FolderItem contents;
};

// Builds the folder for n tones on the first request and hands out the same one afterwards. The
// library may call a benchmark several times to settle its iteration count, and only the first
// call writes the files. Entries are never erased, so the returned reference stays valid.
const InstrumentFolder &instrumentFolder(int n) {
    static std::map<int, std::unique_ptr<InstrumentFolder>> made;
    auto &slot = made[n];
    if (slot)
        return *slot;
    slot = std::make_unique<InstrumentFolder>();
    const QString dir = slot->tmp.path() + QStringLiteral("/klano ƒ/Bench");
    QDir().mkpath(dir);
    QByteArray contents;
    // One line is 67 columns and a newline, so 100 tones take 6800 bytes.
    contents.reserve(qsizetype(n) * 68);
    // The remainders keep each number within its column: i = 32767 gives 767, 98 and -36.7 in the
    // first three.
    for (int i = 0; i < n; ++i) {
        // Fields at their columns: 1-3, 5-7, 9-11, 13-17, 19-26, 28-35,
        // 46-51, 53-58, 60-67.
        contents += QString::asprintf("%-3s %3d %3d %5.1f %8.2f %8.2f          %6.3f %6.3f %8.1f\n",
                                      qPrintable(toneName(i)), i % 1000, 1 + i % 99,
                                      -0.1 * (i % 600), 27.5 + i % 4000, 27.6 + i % 4000,
                                      0.001 * (i % 1000), 1.5, 0.5 * (i % 10000))
                        .toLatin1();
        QFile f(dir + u'/' + toneName(i) + QStringLiteral(".k"));
        if (f.open(QIODevice::WriteOnly))
            f.write("  -6.02     1.57\n");
    }
    QFile c(dir + QStringLiteral("/CONTENTS"));
    if (c.open(QIODevice::WriteOnly))
        c.write(contents);
    slot->folder = base::FolderItem(dir);
    slot->contents = slot->folder.child(QStringLiteral("CONTENTS"));
    return *slot;
}

// Times OpenInstrument alone, on a fresh window in each iteration.
void BM_OpenInstrument(benchmark::State &state) {
    const InstrumentFolder &f = instrumentFolder(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto w = InstrWindow::create();
        w->InstrFolder = f.folder;
        state.ResumeTiming();

        w->OpenInstrument(f.contents);

        state.PauseTiming();
        if (w->control<platform::Label>(QStringLiteral("StaticText1")) == nullptr)
            state.SkipWithError("no count label");
        // Closing, releasing and handling pending events happen while the clock is stopped, so one
        // window's teardown is not charged to the next opening.
        w->close();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Counts tones rather than openings, so that rates can be compared between folder sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListFolderAndReadContents(benchmark::State &state) {
    const InstrumentFolder &f = instrumentFolder(int(state.range(0)));
    for (auto _ : state) {
        const std::vector<base::FolderItem> entries = f.folder.entries();
        const std::optional<QStringList> lines = f.contents.readLines();
        benchmark::DoNotOptimize(entries.data());
        benchmark::DoNotOptimize(lines->constData());
        // The folder holds one file per tone and CONTENTS itself: 100 tones mean 101 entries but
        // 100 lines.
        if (qsizetype(entries.size()) != state.range(0) + 1 || lines->size() != state.range(0))
            state.SkipWithError("fixture incomplete");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark *b) {
    for (int n : {100, 1000, 10000, 32767})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenInstrument)->Apply(sizes);
BENCHMARK(BM_ListFolderAndReadContents)->Apply(sizes);

// This main sets up the toolkit and the application object before any benchmark creates a window.
KLANO_BENCHMARK_MAIN()
