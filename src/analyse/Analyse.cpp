#include "analyse/Analyse.h"

#include "analyse/AudioInput.h"
#include "analyse/core/ToneAnalysis.h"
#include "analyse/core/ToneOutput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>

#ifndef KLANO_VERSION
#define KLANO_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace analyse {

namespace {

const char *const kHelp =
    "Aufruf: klano-analyse --instrument NAME --out ORDNER [--force] DATEI…\n"
    "\n"
    "Wertet Aufnahmen einzelner, gehaltener Töne aus (WAV, FLAC oder AIFF; mono\n"
    "oder stereo) und schreibt daraus einen Instrumentenordner für KLANO Reader:\n"
    "ORDNER/NAME/CONTENTS und je Ton eine Tondatei „NAME Ton.txt“ mit Pegel und\n"
    "Phase jedes Obertons bis 10 kHz. Der Ton wird nach der gemessenen Grundfrequenz\n"
    "benannt (c4 ist das eingestrichene c, a4 = 440 Hz; Kreuze als „s“: cs4, fs4).\n"
    "\n"
    "Optionen:\n"
    "  -i, --instrument NAME  Name des Instruments und seines Ordners\n"
    "  -o, --out ORDNER       Ordner, in dem der Instrumentenordner entsteht\n"
    "                         (für KLANO Reader der Ordner „klano ƒ“)\n"
    "  -f, --force            eine vorhandene CONTENTS-Datei und vorhandene\n"
    "                         Tondateien überschreiben\n"
    "  -h, --help             diese Hilfe zeigen\n"
    "  -v, --version          die Versionsnummer zeigen\n"
    "\n"
    "Rückgabewert: 0, wenn alles geschrieben wurde; 1, wenn eine Datei nicht\n"
    "ausgewertet oder geschrieben werden konnte (die übrigen werden geschrieben);\n"
    "2 bei falschem Aufruf oder wenn CONTENTS ohne --force überschrieben würde.\n";

// From this many files on, progress is shown as a bar.
constexpr std::size_t kBarFrom = 8;
constexpr std::size_t kBarWidth = 10;

std::string inQuotes(const std::string &text) {
    return "„" + text + "“";
}

std::string germanNumber(double value, int decimals) {
    std::string text = fixedRight(value, 32, decimals).value_or("?");
    text.erase(0, text.find_first_not_of(' '));
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

struct Tone {
    std::size_t input = 0; // position on the command line
    std::string path;
    ToneAnalysis analysis;
    int midi = 0;
    std::string name;
    std::string file; // "NAME Ton.txt"
};

// Progress on standard error: one line per file, or for many files a bar,
// redrawn in place on a terminal. Messages end a bar line first.
class Progress {
public:
    Progress(std::ostream &err, std::size_t total, bool terminal)
        : m_err(err), m_total(total), m_bar(total >= kBarFrom), m_inPlace(m_bar && terminal) {}

    void step(std::size_t done, const std::string &path, const std::string &result) {
        if (!m_bar) {
            m_err << done << '/' << m_total << ' ' << path << ": " << result << '\n';
            return;
        }
        const std::size_t filled = done * kBarWidth / m_total;
        const std::string bar = '[' + std::string(filled, '#') +
                                std::string(kBarWidth - filled, ' ') + "] " + std::to_string(done) +
                                '/' + std::to_string(m_total) + ' ' + result;
        if (m_inPlace) {
            m_err << '\r' << bar << "\x1b[K" << std::flush;
            m_open = true;
        } else {
            m_err << bar << '\n';
        }
    }

    void message(const std::string &text) {
        finish();
        m_err << "klano-analyse: " << text << '\n';
    }

    void finish() {
        if (m_open)
            m_err << '\n';
        m_open = false;
    }

private:
    std::ostream &m_err;
    std::size_t m_total;
    bool m_bar;
    bool m_inPlace;
    bool m_open = false;
};

std::string readErrorText(ReadError error) {
    switch (error) {
    case ReadError::Missing:
        return "Datei nicht gefunden oder keine gewöhnliche Datei";
    case ReadError::Empty:
        return "die Datei ist leer";
    case ReadError::NotAudio:
        return "keine lesbare Audiodatei (WAV, FLAC oder AIFF)";
    case ReadError::NoFrames:
        return "die Audiodatei enthält keine Samples";
    }
    return {};
}

std::string toneErrorText(ToneError error) {
    switch (error) {
    case ToneError::Empty:
        return "die Audiodatei enthält keine Samples";
    case ToneError::Silent:
        return "die Aufnahme ist stumm";
    case ToneError::NoSteadyTone:
        return "kein gleichbleibender Ton gefunden (der Pegel schwankt zu stark, oder der Ton ist "
               "zu kurz)";
    case ToneError::NoPitch:
        return "keine Tonhöhe gefunden (zwischen 20 Hz und 5 kHz)";
    }
    return {};
}

// Whether a name can be a folder and the start of file names.
bool acceptableInstrumentName(const std::string &name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || (static_cast<unsigned char>(c) < 32) || c == 127;
    });
}

bool writeWhole(const fs::path &path, const std::string &text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return !file.fail();
}

struct Options {
    std::string instrument;
    std::string out;
    bool force = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// Nothing after a message on `err` when the call is wrong.
std::optional<Options> parseArguments(const std::vector<std::string> &arguments,
                                      std::ostream &err) {
    Options options;
    bool optionsEnded = false;
    auto complain = [&](const std::string &text) {
        err << "klano-analyse: " << text << "\nHilfe: klano-analyse --help\n";
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &a = arguments[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            options.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string key = a, value;
        bool hasValue = false;
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            key = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        if (key == "-h" || key == "--help") {
            options.help = true;
        } else if (key == "-v" || key == "--version") {
            options.version = true;
        } else if (key == "-f" || key == "--force") {
            options.force = true;
        } else if (key == "-i" || key == "--instrument" || key == "-o" || key == "--out") {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return complain("Die Option " + inQuotes(key) + " braucht einen Wert.");
                value = arguments[++i];
            }
            (key == "-i" || key == "--instrument" ? options.instrument : options.out) = value;
        } else {
            return complain("Unbekannte Option " + inQuotes(key) + ".");
        }
        if (hasValue && (key != "--instrument" && key != "--out"))
            return complain("Die Option " + inQuotes(key) + " nimmt keinen Wert.");
    }
    if (options.help || options.version)
        return options;
    if (options.instrument.empty())
        return complain("Bitte den Namen des Instruments mit --instrument angeben.");
    if (!acceptableInstrumentName(options.instrument))
        return complain("Der Instrumentname " + inQuotes(options.instrument) +
                        " taugt nicht als Ordnername (kein „/“, keine Steuerzeichen, keine "
                        "Leerzeichen am Anfang oder Ende).");
    if (options.out.empty())
        return complain("Bitte den Zielordner mit --out angeben.");
    if (options.files.empty())
        return complain("Keine Aufnahme angegeben.");
    if (options.files.size() > 999)
        return complain("Höchstens 999 Aufnahmen je Instrument (die Spalte „Nr.“ hat drei "
                        "Stellen).");
    return options;
}

} // namespace

int runAnalyse(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
               bool terminal) {
    const auto parsed = parseArguments(arguments, err);
    if (!parsed)
        return kExitUsage;
    const Options &options = *parsed;
    if (options.help) {
        out << kHelp;
        return kExitOk;
    }
    if (options.version) {
        out << "klano-analyse " KLANO_VERSION "\n";
        return kExitOk;
    }

    const fs::path top = fs::path(options.out);
    const fs::path folder = top / options.instrument;
    const fs::path contentsPath = folder / "CONTENTS";
    std::error_code error;
    if (fs::exists(contentsPath, error) && !options.force) {
        err << "klano-analyse: " << inQuotes(contentsPath.string())
            << " gibt es schon; sie wird nur mit --force überschrieben. Nichts geschrieben.\n";
        return kExitUsage;
    }
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        err << "klano-analyse: " << inQuotes(folder.string())
            << " ist eine Datei, kein Ordner. Nichts geschrieben.\n";
        return kExitUsage;
    }

    bool failed = false;
    Progress progress(err, options.files.size(), terminal);
    std::vector<Tone> tones;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        const std::string &path = options.files[i];
        const auto read = readRecording(fs::path(path));
        if (const auto *readError = std::get_if<ReadError>(&read)) {
            progress.step(i + 1, path, "Fehler");
            progress.message(inQuotes(path) + ": " + readErrorText(*readError) + ".");
            failed = true;
            continue;
        }
        const Recording &recording = std::get<Recording>(read);
        if (recording.shortened)
            progress.message(inQuotes(path) + ": sehr lang; nur die ersten " +
                             germanNumber(double(recording.samples.size()) / recording.rate, 1) +
                             " Sekunden werden ausgewertet.");
        const AnalysisResult result = analyseTone(recording.samples, recording.rate);
        if (const auto *toneError = std::get_if<ToneError>(&result)) {
            progress.step(i + 1, path, "Fehler");
            progress.message(inQuotes(path) + ": " + toneErrorText(*toneError) + ".");
            failed = true;
            continue;
        }
        Tone tone;
        tone.input = i;
        tone.path = path;
        tone.analysis = std::get<ToneAnalysis>(result);
        tone.midi = nearestMidi(tone.analysis.f0);
        if (tone.midi < kLowestNameableMidi || tone.midi > kHighestNameableMidi) {
            progress.step(i + 1, path, "Fehler");
            progress.message(inQuotes(path) +
                             ": keine Tonhöhe gefunden (zwischen 20 Hz und 5 kHz).");
            failed = true;
            continue;
        }
        tone.name = noteName(tone.midi);
        tone.file = options.instrument + ' ' + tone.name + ".txt";
        progress.step(i + 1, path,
                      tone.name + ", " + germanNumber(tone.analysis.f0, 2) + " Hz, " +
                          std::to_string(tone.analysis.harmonics.size()) + " Obertöne");
        const auto same = std::find_if(tones.begin(), tones.end(),
                                       [&](const Tone &t) { return t.name == tone.name; });
        if (same != tones.end()) {
            progress.message(inQuotes(path) + ": gibt wie " + inQuotes(same->path) + " den Ton " +
                             tone.name + "; nicht geschrieben.");
            failed = true;
            continue;
        }
        tones.push_back(std::move(tone));
    }
    progress.finish();

    // The viewer gives each CONTENTS row the first file of the folder whose
    // name contains the tone's name. A tone whose name stands in any other
    // name of the folder could get the wrong file, so it is not written.
    std::set<std::string> existing;
    if (fs::is_directory(folder, error))
        for (const auto &entry : fs::directory_iterator(folder, error))
            existing.insert(entry.path().filename().string());
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::string> entries(existing.begin(), existing.end());
        entries.push_back("CONTENTS");
        for (const Tone &t : tones)
            entries.push_back(t.file);
        for (auto t = tones.begin(); t != tones.end() && !changed; ++t) {
            for (const std::string &entry : entries) {
                if (entry != t->file && containsIgnoringCase(entry, t->name)) {
                    err << "klano-analyse: " << inQuotes(t->path) << ": der Ton " << t->name
                        << " steckt auch im Namen " << inQuotes(entry)
                        << "; KLANO Reader fände womöglich diese Datei. Nicht geschrieben.\n";
                    failed = true;
                    tones.erase(t);
                    changed = true;
                    break;
                }
            }
        }
    }
    if (!options.force) {
        std::erase_if(tones, [&](const Tone &t) {
            if (!existing.count(t.file))
                return false;
            err << "klano-analyse: " << inQuotes((folder / t.file).string())
                << " gibt es schon; sie wird nur mit --force überschrieben. " << inQuotes(t.path)
                << " nicht geschrieben.\n";
            failed = true;
            return true;
        });
    }
    if (tones.empty()) {
        err << "klano-analyse: Kein Ton zu schreiben; nichts geschrieben.\n";
        return kExitSomeFailed;
    }

    std::sort(tones.begin(), tones.end(),
              [](const Tone &a, const Tone &b) { return a.analysis.f0 < b.analysis.f0; });
    std::string contents;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const Tone &t = tones[i];
        const int number = int(i + 1);
        ContentsRow row;
        row.tone = t.name;
        row.number = number;
        row.harmonics = int(t.analysis.harmonics.size());
        row.rmsDbfs = std::max(t.analysis.rmsDbfs, -99.9);
        row.nominal = equalTemperedFrequency(t.midi);
        row.measured = t.analysis.f0;
        row.archive = archiveCode(options.instrument, number);
        row.start = t.analysis.start;
        row.duration = t.analysis.duration;
        row.centroid = t.analysis.centroid;
        const auto line = contentsLine(row);
        if (!line) {
            // Only a recording far longer than any tone (a start beyond
            // 999999 s) could get here; refuse rather than shift columns.
            err << "klano-analyse: " << inQuotes(t.path)
                << ": ein Wert passt nicht in seine Spalte. Nichts geschrieben.\n";
            return kExitSomeFailed;
        }
        contents += *line + '\n';
    }

    fs::create_directories(folder, error);
    if (!fs::is_directory(folder)) {
        err << "klano-analyse: Der Ordner " << inQuotes(folder.string())
            << " lässt sich nicht anlegen. Nichts geschrieben.\n";
        return kExitSomeFailed;
    }
    for (const Tone &t : tones) {
        if (!writeWhole(folder / t.file, toneFileText(t.analysis.harmonics))) {
            err << "klano-analyse: " << inQuotes((folder / t.file).string())
                << " lässt sich nicht schreiben. CONTENTS nicht geschrieben.\n";
            return kExitSomeFailed;
        }
    }
    if (!writeWhole(contentsPath, contents)) {
        err << "klano-analyse: " << inQuotes(contentsPath.string())
            << " lässt sich nicht schreiben.\n";
        return kExitSomeFailed;
    }
    out << inQuotes(folder.string()) << ": " << tones.size()
        << (tones.size() == 1 ? " Ton" : " Töne") << " geschrieben.\n";
    const fs::path topName = top.has_filename() ? top.filename() : top.parent_path().filename();
    if (topName.string() != "klano ƒ")
        err << "klano-analyse: Hinweis: KLANO Reader öffnet nur Instrumentenordner, die direkt "
               "in einem Ordner „klano ƒ“ liegen.\n";
    return failed ? kExitSomeFailed : kExitOk;
}

} // namespace analyse
