// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's costs that grow with the tone: painting all its
// harmonics, reading its tone file, and one readout while dragging, each
// beside the floor it is measured against.

#include "BenchMain.h"
#include "app/App.h"
#include "base/FolderItem.h"
#include "base/TextFile.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"
#include "platform/window/Window.h"
#include "spectrum/SpectWindow.h"
#include "spectrum/core/SpectrumScale.h"
#include "spectrum/core/ToneFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

constexpr int kHarmonics = 999;

platform::Canvas *canvasOf(SpectWindow &w) {
    return w.control<platform::Canvas>(QStringLiteral("Canvas1"));
}

// A 1024 x 800 window of 999 harmonics of 10 Hz (all inside 20 Hz ... 10 kHz),
// levels falling from 0 to -80 dB, phases over the whole circle.
std::shared_ptr<SpectWindow> bigSpectrum() {
    auto w = SpectWindow::create();
    w->Freq = 10.0;
    w->Anzahl = kHarmonics;
    w->Werte.clear();
    for (int i = 0; i <= kHarmonics; ++i)
        w->Werte.push_back({-80.0 * i / kHarmonics, std::sin(i * 0.37) * 3.1415});
    w->Phase = true;
    w->activate();
    w->resizeContent(QSize(1024, 800));
    w->FineLine = false;
    canvasOf(*w)->refresh();
    canvasOf(*w)->paintNow();
    return w;
}

void BM_PaintSpectrum(benchmark::State &state) {
    auto w = bigSpectrum();
    auto *c = canvasOf(*w);
    for (auto _ : state) {
        c->refresh();
        c->paintNow();
        benchmark::DoNotOptimize(c->image().constBits());
    }
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PaintSpectrum)->Unit(benchmark::kMicrosecond);

// The same paint on a picture with Qt's own row layout, 4 KiB a row: what
// the canvas's padded rows save. One painter over the paint, as the canvas
// keeps.
void BM_PaintSpectrumPlain(benchmark::State &state) {
    auto w = bigSpectrum();
    auto *c = canvasOf(*w);
    QImage img(c->width(), c->height(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&img);
        painter.fillRect(img.rect(), Qt::white);
        platform::Graphics g(img);
        c->on.paint(g);
        benchmark::DoNotOptimize(img.constBits());
    }
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PaintSpectrumPlain)->Unit(benchmark::kMicrosecond);

// The floor: filling the same picture once.
void BM_FillPicture(benchmark::State &state) {
    QImage img(1024, 800, QImage::Format_RGB32);
    platform::Graphics g(img);
    g.setForeColor({0, 0, 0});
    for (auto _ : state) {
        g.fillRect(0, 0, img.width(), img.height());
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_FillPicture)->Unit(benchmark::kMicrosecond);

// One readout during a drag, crossing two harmonic lines in turn.
void BM_WriteValDrag(benchmark::State &state) {
    auto w = bigSpectrum();
    const int x1 = spectrum::frequencyToX(100.0, w->factor, w->yAxis);
    const int x2 = spectrum::frequencyToX(1000.0, w->factor, w->yAxis);
    bool first = true;
    for (auto _ : state) {
        w->Canvas1_MouseDrag(first ? x1 : x2, 100);
        first = !first;
    }
    benchmark::DoNotOptimize(canvasOf(*w)->image().constBits());
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_WriteValDrag)->Unit(benchmark::kMicrosecond);

struct ToneFixture {
    QTemporaryDir dir;
    QString path;
    ToneFixture() {
        path = dir.filePath(QStringLiteral("A4"));
        QByteArray bytes;
        for (int i = 0; i < kHarmonics; ++i)
            bytes += QByteArray::number(-80.0 * i / kHarmonics, 'f', 2).leftJustified(10, ' ') +
                     QByteArray::number(std::sin(i * 0.37) * 3.1415, 'f', 4) + "\r";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the tone file");
    }
};

ToneFixture &toneFixture() {
    static ToneFixture f;
    return f;
}

void BM_ReadToneFile(benchmark::State &state) {
    const base::FolderItem file(toneFixture().path);
    for (auto _ : state) {
        auto table = spectrum::readToneFile(file, kHarmonics);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ReadToneFile)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes read without splitting or parsing.
void BM_ReadToneBytes(benchmark::State &state) {
    for (auto _ : state) {
        QFile f(toneFixture().path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the tone file");
        QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadToneBytes)->Unit(benchmark::kMicrosecond);

// Between the two: the lines split, not parsed.
void BM_ReadToneLines(benchmark::State &state) {
    for (auto _ : state) {
        auto lines = base::readTextLines(toneFixture().path, kHarmonics + 1);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadToneLines)->Unit(benchmark::kMicrosecond);

} // namespace

KLANO_BENCHMARK_MAIN()
