// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/ToneOutput.h"

#include "base/ContentsLayout.h"
#include "base/ToneFileLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace analyse {

namespace {

std::string fixed(double value, int decimals) {
    char buffer[64];
    // to_chars ignores the locale and writes no terminating zero, so the text ends at result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // "-0.00" reads oddly and means the same as "0.00".
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string leftAligned(const std::string &text, std::size_t width) {
    // A text that is too long is returned whole, not cut, and would push what follows it to the
    // right.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

char lower(char c) {
    return contents::foldAscii(c);
}

// `text` right-aligned in its field of `line`; false when it does not fit.
bool place(std::string &line, int field, const std::string &text) {
    const contents::Field &f = contents::kFields[std::size_t(field)];
    if (text.size() > std::size_t(f.width))
        return false;
    // pos1 counts from 1. A text of three characters in a field at pos1 10 of width 5 starts at
    // index 9 + 5 - 3 = 11 and ends in column 14. As many characters go as come, so the line keeps
    // its length.
    line.replace(std::size_t(f.pos1 - 1) + std::size_t(f.width) - text.size(), text.size(), text);
    return true;
}

} // namespace

std::string noteName(int midi) {
    static const char *const names[12] = {"c",  "c#", "d",  "d#", "e",  "f",
                                          "f#", "g",  "g#", "a",  "a#", "h"};
    // Integer division rounds towards zero; subtracting 11 first makes it round down for negative
    // numbers. 60 gives 5 - 1 = 4, and -1 gives -1 - 1 = -2, its pitch class being 11, so "h-2".
    const int octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
    const int pitchClass = ((midi % 12) + 12) % 12;
    return names[pitchClass] + std::to_string(octave);
}

int nearestMidi(double frequency) {
    // The frequency must be above zero for the logarithm. 450 Hz lies 0.39 semitones above 69 and
    // gives 69; 460 Hz lies 0.77 above and gives 70.
    return static_cast<int>(std::lround(69.0 + 12.0 * std::log2(frequency / 440.0)));
}

double equalTemperedFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<std::string> fixedRight(double value, int width, int decimals) {
    // Otherwise "inf" or "nan" could fit the width and pass as a number.
    if (!std::isfinite(value))
        return std::nullopt;
    // Each try rounds the value itself, not the text before: 123.456 in five characters fails as
    // "123.46" and fits as "123.5".
    for (int d = decimals; d >= 0; --d) {
        const std::string text = fixed(value, d);
        if (int(text.size()) <= width)
            return std::string(std::size_t(width) - text.size(), ' ') + text;
    }
    return std::nullopt;
}

std::string toneFileText(const std::vector<Harmonic> &harmonics) {
    std::string text;
    for (const Harmonic &h : harmonics) {
        const double level = std::clamp(h.levelDb, -999.99, 999.99);
        // Rounded to four decimals a phase next to -pi would print as
        // -3.1416, outside (-pi, pi]; it is the same angle as +pi, which
        // prints as 3.1416, also outside. 3.1415 is the nearest that is in.
        double phase = std::round(h.phase * 1e4) / 1e4;
        if (std::abs(phase) > std::numbers::pi)
            phase = 3.1415;
        using namespace tonefile;
        text += leftAligned(fixed(level, kLevel.decimals), std::size_t(kLevel.width)) +
                leftAligned(fixed(phase, kPhase.decimals), std::size_t(kPhase.width)) + '\n';
    }
    return text;
}

std::optional<std::string> contentsLine(const ContentsRow &row) {
    using namespace contents;
    // The archive code must fill its columns exactly, since it is copied in below without padding.
    if (row.tone.empty() || row.tone.size() > kLongestToneName ||
        row.archive.size() != std::size_t(kArchive.width))
        return std::nullopt;
    const auto width = [](int field) { return kFields[std::size_t(field)].width; };
    // A number that does not fit is refused rather than cut, which would turn it into another
    // number.
    const auto whole = [&](int value, int field) -> std::optional<std::string> {
        const std::string digits = std::to_string(value);
        if (value < 0 || int(digits.size()) > width(field))
            return std::nullopt;
        return digits;
    };
    // The order must be that of contents::kFields, because one index picks both the text and its
    // columns.
    const std::optional<std::string> texts[kFieldCount] = {
        row.tone,
        whole(row.number, kNr),
        whole(row.harmonics, kObertöne),
        fixedRight(row.rmsDbfs, width(kPegel), 1),
        fixedRight(row.nominal, width(kFrequenz), 2),
        fixedRight(row.measured, width(kGemessen), 2),
        fixedRight(row.start, width(kStart), 3),
        fixedRight(row.duration, width(kDauer), 3),
        fixedRight(row.centroid, width(kSpektral), 1),
    };
    std::string line(std::size_t(kLineLength), ' ');
    // One missing or overlong text gives up the whole line, so no partly filled line is returned.
    for (int field = 0; field < kFieldCount; ++field)
        if (!texts[field] || !place(line, field, *texts[field]))
            return std::nullopt;
    line.replace(std::size_t(kArchive.pos1 - 1), row.archive.size(), row.archive);
    return line;
}

std::string archiveCode(const std::string &instrument, int number) {
    std::string letters;
    for (char c : instrument) {
        // Other characters are skipped, not replaced: "3. Horn" gives "HO".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters += char(lower(c) - 'a' + 'A');
        if (letters.size() == 2)
            break;
    }
    // A single letter is dropped as well: "X1" gives "KA".
    if (letters.size() < 2)
        letters = "KA";
    // The clamp keeps the digits to four at most, so the count of zeros below cannot wrap round. 7
    // gives "0007", and the code is always ten characters long, as contentsLine expects.
    const std::string digits = std::to_string(std::clamp(number, 0, 9999));
    return '[' + letters + '-' + std::string(4 - digits.size(), '0') + digits + "] ";
}

bool containsIgnoringCase(const std::string &name, const std::string &part) {
    return contents::nameContainsTone(std::string_view(name), std::string_view(part),
                                      contents::foldAscii);
}

} // namespace analyse
