// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window showing the spectrum of one tone: one line per harmonic on a
// logarithmic frequency axis, optionally with phases, and a value readout.

#include "base/FolderItem.h"
#include "menus/Menu1.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"
#include "platform/window/Window.h"
#include "spectrum/Owner.h"
#include "spectrum/core/Readout.h"
#include "spectrum/core/SpectrumScale.h"

#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The pointer shown while values are picked from a spectrum: the same shape
// for every window, all run long.
platform::CursorShape PickCursor();

class SpectWindow : public platform::Window, public MenuAccessors {
public:
    // Creates the window and registers it with the window list, hidden, with
    // the title "Spektrum"; the show command shows it once it is filled in.
    static std::shared_ptr<SpectWindow> create();

    base::FolderItem TonFile;
    std::int32_t Anzahl = 0;
    // The instrument window that opened this one; held weakly, since that
    // window holds this one in its list and closes it when it closes.
    std::weak_ptr<spectrum::Owner> mywin;
    bool away = false;
    double Freq = 0.0;
    // Row i holds harmonic i + 1: level in dB, phase in radians.
    std::vector<std::array<double, 2>> Werte{{0.0, 0.0}};
    double factor = 0.0;
    std::int32_t yAxis = 0;
    std::int32_t vert = 0;
    // factor, yAxis and vert as one value.
    spectrum::Scale scale() const { return {factor, yAxis, vert}; }
    bool Phase = false;
    bool FineLine = false;

    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseDrag(int x, int y);
    void Canvas1_MouseUp(int x, int y);
    void Canvas1_Paint(platform::Graphics &g);
    // Left and Right step from harmonic to harmonic, Home and End go to the
    // first and the last: each shows the readout a press on its line shows
    // and is said by the screen reader. False for other keys.
    bool Canvas1_KeyDown(int key);

    void Event_Resized() override;
    void Event_EnableMenuItems() override;
    void Event_Close() override;
    void Event_Activate() override;
    void Event_BeforeShow() override;

    bool _AblageSchließen_Action();
    bool _BearbeitenPhase_Action();
    bool _BearbeitendB_Action();
    bool _BearbeitenFein_Action();

    void ReadFile(const base::FolderItem &file);
    void drawFreq(platform::Graphics &g, double level, double f);
    void drawPhase(platform::Graphics &g, double phase, double f);
    void drawAxis(platform::Graphics &g);
    void InitScale();
    void WriteVal(int x, int y);

    SpectWindow();

private:
    void AddMenuHandlers();
    // The harmonic the keyboard reached: its readout, and what is said.
    void ShowHarmonic(std::size_t row);
    // The canvas's name and table, from the tone once it is filled in.
    void describeCanvas();
    platform::Canvas *canvas() const;
    std::int32_t margin() const;

    // How the picture on the canvas was painted: the +20 dB state read when
    // the last paint began, and the line width, phases and scale it used.
    // The picture shows them until the next paint, even when another window
    // switches +20 dB or an activation or command has asked for a repaint
    // that has not run yet; the readout finds its harmonic in that picture.
    spectrum::PlotLayout m_painted;
    // What the last readout drew since the last paint; the next one erases it.
    QRect m_readoutDrawn;
};
