#include "analyse/core/ToneOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace analyse {

namespace {

std::string fixed(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // "-0.00" reads oddly and means the same as "0.00".
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string leftAligned(const std::string &text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

std::string noteName(int midi) {
    static const char *const names[12] = {"c",  "cs", "d",  "ds", "e",  "f",
                                          "fs", "g",  "gs", "a",  "as", "b"};
    const int octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
    const int pitchClass = ((midi % 12) + 12) % 12;
    return names[pitchClass] + std::to_string(octave);
}

int nearestMidi(double frequency) {
    return static_cast<int>(std::lround(69.0 + 12.0 * std::log2(frequency / 440.0)));
}

double equalTemperedFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<std::string> fixedRight(double value, int width, int decimals) {
    if (!std::isfinite(value))
        return std::nullopt;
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
        text += leftAligned(fixed(level, 2), 10) + leftAligned(fixed(phase, 4), 10) + '\n';
    }
    return text;
}

std::optional<std::string> contentsLine(const ContentsRow &row) {
    if (row.tone.empty() || row.tone.size() > 3 || row.archive.size() != 10)
        return std::nullopt;
    if (row.number < 0 || row.number > 999 || row.harmonics < 0 || row.harmonics > 999)
        return std::nullopt;
    const auto level = fixedRight(row.rmsDbfs, 5, 1);
    const auto nominal = fixedRight(row.nominal, 8, 2);
    const auto measured = fixedRight(row.measured, 8, 2);
    const auto start = fixedRight(row.start, 6, 3);
    const auto duration = fixedRight(row.duration, 6, 3);
    const auto centroid = fixedRight(row.centroid, 8, 1);
    if (!level || !nominal || !measured || !start || !duration || !centroid)
        return std::nullopt;
    const auto number = [](int n) {
        const std::string digits = std::to_string(n);
        return std::string(3 - digits.size(), ' ') + digits;
    };
    return std::string(3 - row.tone.size(), ' ') + row.tone + ' ' + number(row.number) + ' ' +
           number(row.harmonics) + ' ' + *level + ' ' + *nominal + ' ' + *measured + row.archive +
           *start + ' ' + *duration + ' ' + *centroid;
}

std::string archiveCode(const std::string &instrument, int number) {
    std::string letters;
    for (char c : instrument) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters += char(lower(c) - 'a' + 'A');
        if (letters.size() == 2)
            break;
    }
    if (letters.size() < 2)
        letters = "KA";
    const std::string digits = std::to_string(std::clamp(number, 0, 9999));
    return '[' + letters + '-' + std::string(4 - digits.size(), '0') + digits + "] ";
}

bool containsIgnoringCase(const std::string &name, const std::string &part) {
    if (part.size() > name.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= name.size(); ++i) {
        std::size_t j = 0;
        while (j < part.size() && lower(name[i + j]) == lower(part[j]))
            ++j;
        if (j == part.size())
            return true;
    }
    return false;
}

} // namespace analyse
