// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Takes.h"

#include "analyse/Messages.h"

#include <cmath>
#include <tuple>

namespace analyse {

namespace {

// The criteria as the folder shows them, so that takes the folder cannot
// tell apart are told apart by name alone, never by a digit that is not
// written.
struct Measures {
    // Whole milliseconds: 1.2001 s and 1.2004 s both give 1200 and tie.
    long durationMs;
    long harmonics;
    long levelTenths;
};

// The floor of -99.9 dB gives std::lround a finite number even for a level of minus infinity; all
// levels below it tie at -999.
Measures measures(const Tone &t) {
    return {std::lround(t.analysis.duration * 1000.0), long(t.analysis.harmonics.size()),
            std::lround(std::max(t.analysis.rmsDbfs, -99.9) * 10.0)};
}

} // namespace

// The first criterion that differs decides alone: 1.201 s with 5 harmonics beats 1.200 s with 8.
// The position in the list plays no part, so the choice does not depend on the order of analysis.
bool betterTake(const Tone &a, const Tone &b) {
    const Measures ma = measures(a), mb = measures(b);
    if (ma.durationMs != mb.durationMs)
        return ma.durationMs > mb.durationMs;
    if (ma.harmonics != mb.harmonics)
        return ma.harmonics > mb.harmonics;
    if (ma.levelTenths != mb.levelTenths)
        return ma.levelTenths > mb.levelTenths;
    if (a.path != b.path)
        return a.path < b.path;
    return a.analysis.start < b.analysis.start;
}

// Must test in the same order as betterTake, or the reason given would not be the one that
// decided. Expects `winner` to be the better take.
std::string reasonNotKept(const Tone &loser, const Tone &winner) {
    const Measures l = measures(loser), w = measures(winner);
    if (l.durationMs != w.durationMs)
        return "ihr ruhiger Teil ist kürzer (" + germanNumber(double(l.durationMs) / 1000.0, 3) +
               " s gegen " + germanNumber(double(w.durationMs) / 1000.0, 3) + " s)";
    if (l.harmonics != w.harmonics)
        return "sie hat weniger Obertöne über dem Rauschen (" + std::to_string(l.harmonics) +
               " gegen " + std::to_string(w.harmonics) + ")";
    if (l.levelTenths != w.levelTenths)
        return "sie ist leiser (" + germanNumber(double(l.levelTenths) / 10.0, 1) + " dB gegen " +
               germanNumber(double(w.levelTenths) / 10.0, 1) + " dB)";
    if (loser.path != winner.path)
        return "sie ist gleich gut, und bei gleich guten entscheidet der Name der Datei";
    return "sie ist gleich gut und kommt in derselben Datei später";
}

// Taken by value, so that the kept tones can be moved out at the end.
TakesChosen chooseTakes(std::vector<Tone> takes) {
    TakesChosen result;
    std::vector<std::size_t> best; // per kept note: its take in `takes`
    // For a4, c4, a4, `best` becomes {0, 1}, and {2, 1} if the last take is better. Notes thus
    // keep the order of their first take.
    for (std::size_t i = 0; i < takes.size(); ++i) {
        std::size_t k = 0;
        while (k < best.size() && takes[best[k]].name != takes[i].name)
            ++k;
        if (k == best.size())
            best.push_back(i);
        else if (betterTake(takes[i], takes[best[k]]))
            best[k] = i;
    }
    // A second pass, because only now is the final winner of each note known.
    for (std::size_t i = 0; i < takes.size(); ++i) {
        for (const std::size_t b : best) {
            if (b == i || takes[b].name != takes[i].name)
                continue;
            result.messages.push_back(inQuotes(takes[i].label) + ": noch eine Aufnahme von " +
                                      takes[i].name +
                                      ", nicht genommen: " + reasonNotKept(takes[i], takes[b]) +
                                      "; genommen wird " + inQuotes(takes[b].label) + ".");
        }
    }
    // Moved only after the messages, which still read these tones.
    for (const std::size_t b : best)
        result.kept.push_back(std::move(takes[b]));
    return result;
}

} // namespace analyse
