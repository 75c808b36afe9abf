// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The German texts of klano-analyse's messages that more than one part
// writes: quoted names, numbers with a decimal comma, the reasons a file or
// a sound gives no tone.

#include "analyse/AudioInput.h"
#include "analyse/core/ToneAnalysis.h"

#include <string>

namespace analyse {

std::string inQuotes(const std::string &text);
// `value` with `decimals` decimals and a decimal comma.
std::string germanNumber(double value, int decimals);
std::string readErrorText(ReadError error);
// `pitch` is the fundamental found, for OutOfRange.
std::string toneErrorText(ToneError error, double pitch);
// The account of a run: how many notes were found in all recordings, how
// many written, how many not.
std::string notesSummary(std::size_t found, std::size_t written);

} // namespace analyse
