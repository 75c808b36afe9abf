// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrum/SpectWindow.h"

#include "base/Numbers.h"
#include "platform/application/MenuBar.h"
#include "platform/desktop/Desktop.h"
#include "spectrum/PlotColours.h"
#include "spectrum/core/Readout.h"
#include "spectrum/core/SpectrumScale.h"
#include "spectrum/core/Spoken.h"
#include "spectrum/core/ToneFile.h"

#include <QSize>
#include <algorithm>

namespace {

using spectrum::kBlack;
using spectrum::kBlue;
using spectrum::kGreen;
using spectrum::kRed;
using spectrum::kWhite;
using spectrum::kYellow;

constexpr int kBroadPen = 3;

platform::WindowSettings spectSettings() {
    return {
        .title = QStringLiteral("Spektrum"),
        .contentSize = QSize(630, 300),
        .minimumSize = QSize(630, 300),
        .maximumSize = QSize(1024, 800),
        .liveResize = false,
        // Shown by the show command once it has filled the window in.
        .visibleAtCreation = false,
    };
}

struct FrequencyTick {
    double f;
    const char *label;
    int labelShift;
};

constexpr FrequencyTick kFrequencyTicks[] = {
    {20, "20", 3},    {50, "50", -6},   {100, "100", -6}, {200, "200", -6},     {500, "500", -6},
    {1000, "1k", -6}, {2000, "2k", -6}, {5000, "5k", -6}, {10000, "10kHz", -6},
};

const std::int32_t *theApplicationRand = nullptr;

// The harmonics as a screen reader reads them: a copy of the tone's values
// as the window draws them, which never change once it shows.
class HarmonicTable : public platform::CanvasTable {
public:
    HarmonicTable(spectrum::ToneTable werte, std::size_t rows, double freq)
        : m_werte(std::move(werte)), m_freq(freq) {
        m_werte.resize(std::min(rows, m_werte.size()));
    }
    int rowCount() const override { return int(m_werte.size()); }
    int columnCount() const override { return spectrum::kHarmonicColumns; }
    QString columnHeading(int column) const override {
        return spectrum::harmonicColumnHeading(column);
    }
    QString rowHeading(int row) const override {
        return row >= 0 ? spectrum::harmonicRowHeading(std::size_t(row)) : QString();
    }
    QString cell(int row, int column) const override {
        if (row < 0)
            return {};
        return spectrum::harmonicCell(std::size_t(row), column, m_werte, m_freq,
                                      base::shownNumberSeparators());
    }

private:
    spectrum::ToneTable m_werte;
    double m_freq;
};

} // namespace

void spectrum::setApplicationRand(const std::int32_t *rand) {
    theApplicationRand = rand;
}

std::int32_t spectrum::applicationRand() {
    return theApplicationRand ? *theApplicationRand : 0;
}

platform::CursorShape PickCursor() {
    return platform::CursorShape::Cross;
}

std::shared_ptr<SpectWindow> SpectWindow::create() {
    auto w = std::make_shared<SpectWindow>();
    platform::Window::registerWindow(w);
    return w;
}

SpectWindow::SpectWindow() : platform::Window(spectSettings()) {
    auto *c = addControl<platform::Canvas>(QStringLiteral("Canvas1"), QRect(0, 0, 630, 300),
                                           platform::AnchorAll);
    c->on.paint = [this](platform::Graphics &g) { Canvas1_Paint(g); };
    c->on.mouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    c->on.mouseDrag = [this](int x, int y) { Canvas1_MouseDrag(x, y); };
    c->on.mouseUp = [this](int x, int y) { Canvas1_MouseUp(x, y); };
    c->on.keyDown = [this](int key) { return Canvas1_KeyDown(key); };
    // What a resize uncovers stays black until the window rescales.
    c->setBackground(kBlack);
    // The keyboard reads the harmonics as the mouse does.
    c->setFocusable(true);
    setTabOrder({c});
    AddMenuHandlers();
}

void SpectWindow::AddMenuHandlers() {
    AddMenuHandler(QStringLiteral("AblageSchließen"), [this] { return _AblageSchließen_Action(); });
    AddMenuHandler(QStringLiteral("BearbeitenPhase"), [this] { return _BearbeitenPhase_Action(); });
    AddMenuHandler(QStringLiteral("BearbeitendB"), [this] { return _BearbeitendB_Action(); });
    AddMenuHandler(QStringLiteral("BearbeitenFein"), [this] { return _BearbeitenFein_Action(); });
}

platform::Canvas *SpectWindow::canvas() const {
    return control<platform::Canvas>(QStringLiteral("Canvas1"));
}

std::int32_t SpectWindow::margin() const {
    return spectrum::applicationRand();
}

// ---------------------------------------------------------------- mouse

bool SpectWindow::Canvas1_MouseDown(int x, int y) {
    canvas()->setCursor(PickCursor());
    if (y < vert)
        WriteVal(x, y);
    return true;
}

void SpectWindow::Canvas1_MouseDrag(int x, int y) {
    auto *c = canvas();
    c->setCursor(PickCursor());
    if (x < c->width() && y < vert && y > 0)
        WriteVal(x, y);
}

void SpectWindow::Canvas1_MouseUp(int, int) {
    canvas()->setCursor(platform::CursorShape::Arrow);
}

// ---------------------------------------------------------------- keyboard

bool SpectWindow::Canvas1_KeyDown(int key) {
    const std::size_t rows = Freq > 0.0 ? spectrum::drawnRows(Werte, Anzahl) : 0;
    if (rows == 0)
        return false;
    const int current = canvas()->currentRow();
    const std::size_t last = rows - 1;
    std::size_t next = 0;
    switch (key) {
    case Qt::Key_Left:
        next = current > 0 ? std::min(std::size_t(current - 1), last) : 0;
        break;
    case Qt::Key_Right:
        next = current < 0 ? 0 : std::min(std::size_t(current) + 1, last);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        return false;
    }
    ShowHarmonic(next);
    return true;
}

// The readout is the one a press on the harmonic's line writes, through the
// same path: the same texts and colours, and nothing where a press finds no
// line (a line too short to reach above the axis).
void SpectWindow::ShowHarmonic(std::size_t row) {
    auto *c = canvas();
    c->paintNow(); // the readout reads the picture the user sees
    WriteVal(scale().x(double(row + 1) * Freq), vert - 3);
    c->setCurrentRow(int(row), spectrum::harmonicAnnouncement(row, Werte, Freq, Phase,
                                                              base::shownNumberSeparators()));
}

void SpectWindow::describeCanvas() {
    const std::size_t rows = Freq > 0.0 ? spectrum::drawnRows(Werte, Anzahl) : 0;
    auto *c = canvas();
    c->setAccessibleName(spectrum::spectrumName(spectrum::toneNameOfFile(TonFile.name()), Werte,
                                                rows, Freq, base::shownNumberSeparators()));
    c->setAccessibleTable(std::make_shared<HarmonicTable>(Werte, rows, Freq));
}

// ---------------------------------------------------------------- painting

void SpectWindow::Canvas1_Paint(platform::Graphics &g) {
    m_readoutDrawn = QRect(); // the full paint covers the last readout
    m_painted.scale = scale();
    m_painted.freq = Freq;
    m_painted.anzahl = Anzahl;
    m_painted.fineLine = FineLine;
    m_painted.phase = Phase;
    m_painted.plus20 = BearbeitendB()->isChecked();
    const int w = g.width();
    const int h = g.height();
    const std::int32_t r = margin();
    // A tone without a usable fundamental has no positions: axes only.
    const std::size_t rows = Freq > 0.0 ? spectrum::drawnRows(Werte, Anzahl) : 0;

    g.setForeColor(kBlack);
    g.fillRect(0, 0, w, h);
    g.setForeColor(kBlue);
    if (!FineLine)
        g.setPenWidth(kBroadPen);
    for (std::size_t i = 0; i < rows; ++i)
        drawFreq(g, Werte[i][0], double(i + 1) * Freq);
    if (Phase) {
        g.setForeColor(kRed);
        const std::int32_t yPi = base::toInteger(vert / 2.0);
        g.drawLine(r, yPi, w - 4, yPi);
        g.drawString(QStringLiteral("π"), 16, base::toInteger(vert / 2.0 + 5));
        g.drawString(QStringLiteral("-π"), 9, h - 4);
        for (std::size_t j = 0; j < rows; ++j)
            drawPhase(g, Werte[j][1], double(j + 1) * Freq);
    }
    g.setPenWidth(1);
    drawAxis(g);
}

// Draws with the +20 dB state read when the current paint began.
void SpectWindow::drawFreq(platform::Graphics &g, double level, double f) {
    const spectrum::Scale s = scale();
    const std::int32_t x = s.x(f);
    if (m_painted.plus20)
        g.setForeColor(kYellow);
    g.drawLine(x, s.levelTop(level, m_painted.plus20), x, s.vert);
}

void SpectWindow::drawPhase(platform::Graphics &g, double phase, double f) {
    const spectrum::Scale s = scale();
    const std::int32_t x = s.x(f);
    g.drawLine(x, s.phaseTop(phase), x, s.vert);
}

void SpectWindow::drawAxis(platform::Graphics &g) {
    const int w = g.width();
    const int h = g.height();
    const std::int32_t r = margin();

    g.setForeColor(kGreen);
    if (!FineLine)
        g.setPenWidth(kBroadPen);
    g.drawLine(4, vert, w - 4, vert);
    g.drawLine(r, 4, r, h - 4);
    g.setPenWidth(1);

    for (const auto &tick : kFrequencyTicks) {
        const std::int32_t x = scale().x(tick.f);
        g.drawLine(x, vert - 2, x, vert + 5);
        g.drawString(QString::fromLatin1(tick.label), x + tick.labelShift, vert + 17);
    }

    int shift = 0;
    if (m_painted.plus20) {
        g.setForeColor(kYellow);
        shift = spectrum::kLevelShift;
    }
    for (int k = 1; k <= 7; ++k) {
        const std::int32_t y = base::toInteger(double(vert) * k / 8.0);
        g.drawLine(26, y, r, y);
    }
    for (int k = 1; k <= 7; k += 2) {
        g.drawString(QStringLiteral("-") + QString::number(10 * k + shift), 4,
                     base::toInteger(double(vert) * k / 8.0 + 5));
    }
}

void SpectWindow::InitScale() {
    const auto *c = canvas();
    const spectrum::Scale s = spectrum::computeScale(c->width(), c->height(), margin());
    // The documented properties stay the program's state; scale() joins them.
    factor = s.factor;
    yAxis = s.yAxis;
    vert = s.vert;
}

// ---------------------------------------------------------------- readout

void SpectWindow::WriteVal(int x, int) {
    // Before the first paint there is no plot to read.
    if (!(m_painted.scale.factor > 0.0))
        return;
    platform::Graphics g = canvas()->graphics();
    if (g.pixel(x, vert - 3) == kBlack)
        return;

    // The readout area, and whatever a long readout drew past it (a level
    // such as 1e308 has 309 digits): no digit of it may stay behind.
    const int left = margin() + 16;
    const QRect erase = QRect(left, vert + 20, 120, 60).united(m_readoutDrawn);
    g.setForeColor(kBlack);
    g.fillRect(erase.x(), erase.y(), erase.width(), erase.height());

    g.setForeColor(kWhite);
    m_readoutDrawn = g.drawString(spectrum::frequencyText(scale().frequencyAt(x)), left, vert + 36);

    const auto row = spectrum::readoutRow(x, Werte, m_painted);
    if (!row)
        return;
    g.setForeColor(kBlue);
    m_readoutDrawn |= g.drawString(spectrum::levelText(Werte[*row][0]), left, vert + 56);
    if (Phase) {
        g.setForeColor(kRed);
        m_readoutDrawn |= g.drawString(spectrum::phaseText(Werte[*row][1]), left, vert + 76);
    }
}

// ---------------------------------------------------------------- tone file

void SpectWindow::ReadFile(const base::FolderItem &file) {
    Anzahl = spectrum::boundedHarmonicCount(Anzahl);
    if (auto table = spectrum::readToneFile(file, Anzahl)) {
        Werte = std::move(*table);
        return;
    }
    // The show command does not open a window for a file it cannot read;
    // should the file go in the moment between, rows of zeros would draw as
    // full-height 0 dB lines, a tone that is not there: the window shows its
    // axes only.
    Anzahl = 0;
    Werte.assign(1, {0.0, 0.0});
}

// ---------------------------------------------------------------- window events

void SpectWindow::Event_Activate() {
    setTitle(TonFile.name());
    FineLine = true;
    InitScale();
    canvas()->refresh();
}

// A window that is not activated at once (a message box comes in front of
// it, or the window manager gives new windows no focus) shows the same
// picture as after an activation, never the title "Spektrum" over an
// unscaled plot.
void SpectWindow::Event_BeforeShow() {
    describeCanvas();
    Event_Activate();
}

void SpectWindow::Event_Resized() {
    InitScale();
    canvas()->refresh();
}

void SpectWindow::Event_EnableMenuItems() {
    AblageSchließen()->setEnabled(true);
    if (platform::desktop().optionKeyDown()) {
        AblageSchließen()->setCaption(QStringLiteral("Alle Schließen"));
        AblageSchließen()->setShortcutText(QStringLiteral("Cmd-Alt-W"));
    } else {
        AblageSchließen()->setCaption(QStringLiteral("Schließen"));
        AblageSchließen()->setShortcutText(QStringLiteral("Cmd-W"));
    }
    BearbeitenPhase()->setEnabled(true);
    BearbeitendB()->setEnabled(true);
    BearbeitenFein()->setEnabled(true);
}

void SpectWindow::Event_Close() {
    const std::shared_ptr<spectrum::Owner> owner = mywin.lock();
    if (optionClose()) {
        if (owner) {
            owner->closeSpect = true;
            owner->Closeall();
        }
        return;
    }
    if (away || !owner)
        return;
    auto &list = owner->win;
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i].get() == this) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            break;
        }
    }
}

// ---------------------------------------------------------------- menu commands

bool SpectWindow::_AblageSchließen_Action() {
    close();
    return true;
}

bool SpectWindow::_BearbeitenPhase_Action() {
    Phase = !Phase;
    BearbeitenPhase()->setChecked(Phase);
    refresh();
    return false;
}

bool SpectWindow::_BearbeitendB_Action() {
    BearbeitendB()->setChecked(!BearbeitendB()->isChecked());
    refresh();
    return false;
}

bool SpectWindow::_BearbeitenFein_Action() {
    FineLine = !FineLine;
    BearbeitenFein()->setCaption(FineLine ? QStringLiteral("Breit") : QStringLiteral("Fein"));
    refresh();
    return false;
}
