// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of the spectrum picture, one definition for the painting and
// for whoever checks its pixels.

#include "base/Rgb.h"

namespace spectrum {

constexpr base::Rgb kBlack{0, 0, 0};       // background, and what a readout erases
constexpr base::Rgb kWhite{255, 255, 255}; // the readout's frequency
constexpr base::Rgb kBlue{0, 126, 255};    // level lines and the readout's level
constexpr base::Rgb kRed{255, 0, 0};       // phase lines, the π line and the readout's phase
constexpr base::Rgb kGreen{0, 255, 0};     // the axes, their ticks and labels
constexpr base::Rgb kYellow{255, 255, 0};  // level lines and level labels while +20 dB is on

} // namespace spectrum
