// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a batch of 34 tones in spectrum windows, against creating and
// showing 34 bare windows of the same size (menu bar, nothing inside), both
// until every window has painted. Beside it, the memory one spectrum window
// takes while open and after it has been closed with the others (its object
// stays in its instrument window's list), over several rounds.

#include "BenchMain.h"
#include "app/App.h"
#include "base/FolderItem.h"
#include "instrument/InstrWindow.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"
#include "spectrum/SpectWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kTones = 34;

// An instrument of 34 tones with 40 harmonics each, the size of a real one.
struct Instrument {
    QTemporaryDir tmp;
    base::FolderItem folder;
};

const Instrument &instrument() {
    static Instrument made = [] {
        Instrument f;
        const QString dir = f.tmp.path() + QStringLiteral("/klano ƒ/Bench");
        QDir().mkpath(dir);
        QByteArray contents;
        for (int i = 0; i < kTones; ++i) {
            const QString tone = QStringLiteral("T%1").arg(i, 2, 36, QLatin1Char('0')).toUpper();
            const double f0 = 110.0 * std::pow(2.0, i / 12.0);
            contents += QString::asprintf(
                            "%-3s %3d %3d %5.1f %8.2f %8.2f          %6.3f %6.3f %8.1f\n",
                            qPrintable(tone), i + 1, 40, -12.0, f0, f0 + 0.3, 0.1, 1.5, 4096.0)
                            .toLatin1();
            QByteArray table;
            for (int h = 1; h <= 41; ++h)
                table +=
                    QString::asprintf("%7.2f %8.2f\n", -1.5 * h, std::fmod(0.7 * h, 6.28) - 3.14)
                        .toLatin1();
            QFile t(dir + QStringLiteral("/Bench ") + tone + QStringLiteral(".txt"));
            if (t.open(QIODevice::WriteOnly))
                t.write(table);
        }
        QFile c(dir + QStringLiteral("/CONTENTS"));
        if (c.open(QIODevice::WriteOnly))
            c.write(contents);
        f.folder = base::FolderItem(dir);
        return f;
    }();
    return made;
}

std::shared_ptr<InstrWindow> openInstrument() {
    auto w = InstrWindow::create();
    w->InstrFolder = instrument().folder;
    w->OpenInstrument(instrument().folder.child(QStringLiteral("CONTENTS")));
    auto *list = w->control<platform::ListBox>(QStringLiteral("ListBox1"));
    for (int r = 0; r < list->rowCount(); ++r)
        list->setSelected(r, true);
    return w;
}

// What closing them with the Option key held does.
void optionCloseAll(InstrWindow &w) {
    w.closeSpect = true;
    w.Closeall();
}

// Shows, activates and paints what is pending, and releases closed windows.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void BM_ShowBatchOf34Tones(benchmark::State &state) {
    auto instr = openInstrument();
    settle();
    for (auto _ : state) {
        instr->ButtonZeigen_Action();
        settle();

        state.PauseTiming();
        if (instr->win.size() < std::size_t(kTones + 1))
            state.SkipWithError("the batch did not open every tone");
        optionCloseAll(*instr);
        instr->win.resize(1);
        settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTones);
    instr->close();
    settle();
}

platform::WindowSettings bareSettings() {
    platform::WindowSettings s;
    s.title = QStringLiteral("Bare");
    s.contentSize = QSize(630, 300);
    s.minimumSize = QSize(630, 300);
    s.maximumSize = QSize(1024, 800);
    return s;
}

void BM_Show34BareWindows(benchmark::State &state) {
    std::vector<std::shared_ptr<platform::Window>> windows;
    for (auto _ : state) {
        for (int i = 0; i < kTones; ++i) {
            auto w = std::make_shared<platform::Window>(bareSettings());
            platform::Window::registerWindow(w);
            windows.push_back(std::move(w));
        }
        settle();

        state.PauseTiming();
        for (const auto &w : windows)
            w->close();
        windows.clear();
        settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTones);
}

// Heap bytes in use: finer than the resident size, which keeps freed pages.
double heapInUse() {
    return double(mallinfo2().uordblks);
}

double residentSize() {
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Eight rounds of "Zeigen" on all 34 tones and an Option-close, as a user
// would repeat them; the counters are per spectrum window, in KiB.
void BM_MemoryPerWindow(benchmark::State &state) {
    auto instr = openInstrument();
    settle();
    const double heapBefore = heapInUse();
    const double rssBefore = residentSize();
    double heapOpen = 0, heapClosed = 0, heapClosedFirst = 0, rssClosed = 0, rssOpen = 0,
           rssClosedFirst = 0;
    for (auto _ : state) {
        for (int round = 1; round <= 8; ++round) {
            instr->ButtonZeigen_Action();
            settle();
            if (round == 1) {
                heapOpen = heapInUse() - heapBefore;
                rssOpen = residentSize() - rssBefore;
            }
            optionCloseAll(*instr);
            settle();
            if (round == 1) {
                heapClosedFirst = heapInUse() - heapBefore;
                rssClosedFirst = residentSize() - rssBefore;
            }
        }
        heapClosed = heapInUse() - heapBefore;
        rssClosed = residentSize() - rssBefore;
    }
    const double n = kTones;
    const double closedWindows = double(instr->win.size() - 1);
    state.counters["open_heap_KiB"] = heapOpen / n / 1024;
    state.counters["open_rss_KiB"] = rssOpen / n / 1024;
    state.counters["closed_heap_KiB"] = heapClosedFirst / n / 1024;
    state.counters["closed_heap_KiB_after8"] = heapClosed / closedWindows / 1024;
    state.counters["rss_growth_MiB_after8"] = rssClosed / 1024 / 1024;
    // What rounds 2 to 8 added to the resident size: after the first round
    // the allocator reuses what closed windows gave back.
    state.counters["rss_growth_MiB_rounds2to8"] = (rssClosed - rssClosedFirst) / 1024 / 1024;
    instr->close();
    settle();
}

} // namespace

BENCHMARK(BM_ShowBatchOf34Tones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Show34BareWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

KLANO_BENCHMARK_MAIN()
