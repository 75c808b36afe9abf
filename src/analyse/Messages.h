// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The German texts of klano-analyse's messages that more than one part
// writes: quoted names, numbers with a decimal comma, the reasons a file or
// a sound gives no tone.

#include "analyse/AudioInput.h"
#include "analyse/core/ToneAnalysis.h"

#include <cstddef>
#include <string>
#include <vector>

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

// Why a file could not be written, from errno: "der Datenträger ist voll".
std::string writeErrorText(int code);
// What a run that adds to an instrument did, note by note: "Hinzugefügt:
// c4, e4. Ersetzt: a4. Behalten, wie sie waren: g3 (ersetzen mit
// --replace). CONTENTS hat jetzt 7 Zeilen."
std::string additionSummary(const std::vector<std::string> &added,
                            const std::vector<std::string> &replaced,
                            const std::vector<std::string> &kept, std::size_t rows);

} // namespace analyse
