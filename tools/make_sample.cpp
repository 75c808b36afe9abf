// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the small synthetic database "klano ƒ" of the real-window tests
// (tests/fixtures/): three instrument folders, each with a CONTENTS index and
// one tone file per tone, with the quirks of old files (an extra line, classic
// Mac line ends).
// The output is deterministic (own random generator with a fixed seed), so a
// regenerated sample is byte-for-byte the committed one.
//
// Usage: make_sample <output folder>   (the folder "klano ƒ" is created inside)

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// splitmix64: tiny, with every step written out here, so identical on every
// platform (the standard distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [lo, hi].
    long range(long lo, long hi) {
        return lo + static_cast<long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t m_state;
};

enum class Timbre { Violine, Oboe, Horn };

struct Instrument {
    std::string name;
    std::string code; // prefix of the archive code in the hidden column
    int firstMidi;    // lowest tone
    int lastMidi;     // highest tone
    bool chromatic;   // otherwise only the tones of C major
    Timbre timbre;
    const char *lineEnd; // "\n", or "\r" like files from a classic Mac
    int extraLines;      // tone files may hold a line beyond the harmonics
    const char *spectral;
};

const char *const kNoteNames[12] = {"c",  "c#", "d",  "d#", "e",  "f",
                                    "f#", "g",  "g#", "a",  "a#", "h"};

std::string toneName(int midi) {
    return std::string(kNoteNames[midi % 12]) + std::to_string(midi / 12 - 1);
}

double nominalFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::string format(const char *pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string rightAligned(const std::string &text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Puts text of exactly `width` characters at the 1-based position `pos`.
bool place(std::string &line, std::size_t pos, std::size_t width, const std::string &text) {
    if (text.size() != width) {
        std::cerr << "field \"" << text << "\" at position " << pos << " is not " << width
                  << " characters wide\n";
        return false;
    }
    line.replace(pos - 1, width, text);
    return true;
}

// The shape of each family's spectrum, in dB before normalising.
double rawLevel(Timbre timbre, int harmonic, double f0, Random &random) {
    const double k = harmonic;
    const double f = f0 * k;
    const double octave = std::log2(k);
    double level = 0.0;
    switch (timbre) {
    case Timbre::Violine:
        // Bright, slow roll-off, body resonances near 450 Hz and 2.5 kHz.
        level = -5.5 * octave + 6.0 * std::exp(-std::pow((f - 450.0) / 250.0, 2)) +
                8.0 * std::exp(-std::pow((f - 2500.0) / 900.0, 2));
        level += random.between(-5.0, 5.0);
        break;
    case Timbre::Oboe:
        // Weak fundamental, strong formant around 1.2 kHz, steep top.
        level = -9.0 * octave + 16.0 * std::exp(-std::pow((f - 1200.0) / 700.0, 2)) - 4.0 / k;
        level += random.between(-3.0, 3.0);
        break;
    case Timbre::Horn:
        // Dark: a few strong low harmonics, then a steep fall.
        level = (k <= 3 ? -1.5 * octave : -2.4 - 13.0 * (octave - std::log2(3.0)));
        level += random.between(-2.0, 2.0);
        break;
    }
    return level;
}

// Case-insensitive containment, as the program matches tone names to files.
bool containsIgnoringCase(const std::string &haystack, const std::string &needle) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

bool writeFile(const fs::path &path, const std::vector<std::string> &lines, const char *lineEnd) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string &line : lines)
        out << line << lineEnd;
    out.close();
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool writeInstrument(const fs::path &top, const Instrument &instrument, Random &random) {
    const fs::path folder = top / instrument.name;
    fs::create_directories(folder);

    struct Tone {
        std::string name;
        std::string file;
    };
    std::vector<Tone> tones;
    std::vector<std::string> contents;
    int number = 0;
    for (int midi = instrument.firstMidi; midi <= instrument.lastMidi; ++midi) {
        const std::string name = toneName(midi);
        if (!instrument.chromatic && name.find('#') != std::string::npos)
            continue;
        ++number;
        const double nominal = nominalFrequency(midi);
        const double measured = nominal * std::pow(2.0, random.between(-12.0, 12.0) / 1200.0);
        const int harmonics = std::clamp(static_cast<int>(10000.0 / measured), 3, 99);
        const double start = random.between(0.05, 0.60);
        const double duration = random.between(0.80, 3.20);
        const double gain = -random.between(6.0, 28.0);

        std::string line(67, ' ');
        char archive[16];
        std::snprintf(archive, sizeof archive, "[%s-%04d] ", instrument.code.c_str(),
                      100 + number * 7);
        const bool ok = place(line, 1, 3, rightAligned(name, 3)) &&
                        place(line, 5, 3, rightAligned(std::to_string(number), 3)) &&
                        place(line, 9, 3, rightAligned(std::to_string(harmonics), 3)) &&
                        place(line, 13, 5, format("%5.1f", gain)) &&
                        place(line, 19, 8, format("%8.2f", nominal)) &&
                        place(line, 28, 8, format("%8.2f", measured)) &&
                        place(line, 36, 10, archive) &&
                        place(line, 46, 6, format("%6.3f", start)) &&
                        place(line, 53, 6, format("%6.3f", duration)) &&
                        place(line, 60, 8, instrument.spectral);
        if (!ok)
            return false;
        contents.push_back(line);

        std::vector<double> levels;
        const int lines = harmonics + instrument.extraLines;
        for (int k = 1; k <= lines; ++k)
            levels.push_back(rawLevel(instrument.timbre, k, measured, random));
        const double loudest = *std::max_element(levels.begin(), levels.begin() + harmonics);
        std::vector<std::string> toneLines;
        for (double level : levels) {
            const double db = std::max(level - loudest, -99.99);
            // Phases in tenths of a milliradian, so the printed value stays
            // inside (-pi, pi] after rounding.
            const double phase = static_cast<double>(random.range(-31415, 31415)) / 10000.0;
            toneLines.push_back(format("%10.2f", db) + format("%10.4f", phase));
        }
        const std::string file = instrument.name + " " + name + ".txt";
        if (!writeFile(folder / file, toneLines, instrument.lineEnd))
            return false;
        tones.push_back({name, file});
    }
    if (!writeFile(folder / "CONTENTS", contents, instrument.lineEnd))
        return false;

    // Every tone must find its own file whatever the listing order: its name
    // may stand in no other entry of the folder.
    std::vector<std::string> entries{"CONTENTS"};
    for (const Tone &tone : tones)
        entries.push_back(tone.file);
    for (const Tone &tone : tones) {
        for (const std::string &entry : entries) {
            if (entry != tone.file && containsIgnoringCase(entry, tone.name)) {
                std::cerr << "tone " << tone.name << " would match " << entry << "\n";
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample <output folder>\n";
        return 2;
    }
    const fs::path top = fs::path(argv[1]) / fs::path(u8"klano \u0192");
    fs::create_directories(top);

    const std::vector<Instrument> instruments = {
        // g3 … d6 chromatically: 32 tones, plain LF files.
        {"Violine", "VN", 55, 86, true, Timbre::Violine, "\n", 0, "FFT 4096"},
        // c4 … c6 in C major; every tone file carries one line more than the
        // harmonics listed.
        {"Oboe", "OB", 60, 84, false, Timbre::Oboe, "\n", 1, "FFT 4096"},
        // f2 … f4 chromatically, with classic Mac line ends (CR alone).
        {"Horn", "HR", 41, 65, true, Timbre::Horn, "\r", 0, "FFT 8192"},
    };
    Random random(19920614);
    for (const Instrument &instrument : instruments) {
        if (!writeInstrument(top, instrument, random))
            return 1;
    }
    return 0;
}
