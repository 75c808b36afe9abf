// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Analyse.h"

#include "analyse/AudioInput.h"
#include "analyse/core/ToneAnalysis.h"
#include "analyse/core/ToneOutput.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#ifndef KLANO_VERSION
#define KLANO_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace analyse {

namespace {

const char *const kHelp =
    "Aufruf: klano-analyse --instrument NAME --out ORDNER [--force] [-j N] DATEI…\n"
    "\n"
    "Wertet Aufnahmen gehaltener Töne aus (WAV, FLAC, AIFF, Ogg Vorbis, Opus, MP3;\n"
    "mono oder mehrkanalig) und schreibt daraus einen Instrumentenordner für\n"
    "KLANO Reader: ORDNER/NAME/CONTENTS und je Ton eine Tondatei „NAME Ton.txt“\n"
    "mit Pegel und Phase jedes Obertons bis 10 kHz. Eine Datei darf mehrere Töne\n"
    "nacheinander enthalten, durch Stille getrennt; jeder Ton muss ein einzelner\n"
    "Ton zwischen a0 (27,5 Hz) und c8 (4,2 kHz) sein. Der Ton wird nach der\n"
    "gemessenen Grundfrequenz benannt (c4 ist das eingestrichene c, a4 = 440 Hz;\n"
    "c c# d d# e f f# g g# a a# h).\n"
    "\n"
    "Optionen:\n"
    "  -i, --instrument NAME  Name des Instruments und seines Ordners\n"
    "  -o, --out ORDNER       Ordner, in dem der Instrumentenordner entsteht\n"
    "                         (für KLANO Reader der Ordner „klano ƒ“)\n"
    "  -f, --force            eine vorhandene CONTENTS-Datei und vorhandene\n"
    "                         Tondateien überschreiben (nichts wird gelöscht)\n"
    "  -j, --jobs N           N Dateien gleichzeitig auswerten (Vorgabe: so viele\n"
    "                         wie Prozessorkerne)\n"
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
    std::string label; // the path, with the tone's time when the file holds several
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
        return "keine lesbare Audiodatei (WAV, FLAC, AIFF, Ogg Vorbis, Opus oder MP3)";
    case ReadError::NoFrames:
        return "die Audiodatei enthält keine Samples";
    }
    return {};
}

std::string toneErrorText(ToneError error, double pitch) {
    switch (error) {
    case ToneError::Empty:
        return "die Audiodatei enthält keine Samples";
    case ToneError::Silent:
        return "die Aufnahme ist stumm";
    case ToneError::TooShort:
        return "enthält nur ein kurzes Geräusch (ein Knacken?), keinen Ton";
    case ToneError::TooLong:
        return "der Ton dauert länger als " + germanNumber(kLongestSoundSeconds, 0) +
               " Sekunden (oder hat zu viele Kanäle), so viel wird nicht auf einmal gelesen";
    case ToneError::NoSteadyTone:
        return "kein gleichbleibender Ton gefunden (der Pegel schwankt zu stark, oder der Ton ist "
               "zu kurz)";
    case ToneError::NoPitch:
        return "keine Tonhöhe gefunden (Rauschen oder Geräusch, kein periodischer Ton)";
    case ToneError::SeveralTones:
        return "enthält mehrere gleichzeitige Töne";
    case ToneError::OutOfRange:
        return "der Grundton (" + germanNumber(pitch, 1) +
               " Hz) liegt außerhalb von 27,5 Hz – 4,2 kHz (a0 bis c8)";
    }
    return {};
}

// What one worker found in one file.
struct FileResult {
    std::optional<ReadError> readError;
    std::size_t notFinite = 0;
    std::size_t clipped = 0;
    bool shortened = false;
    double seconds = 0.0; // read
    std::vector<Sound> sounds;
};

FileResult analyseFile(const std::string &path) {
    FileResult result;
    const auto read = readRecording(fs::path(path));
    if (const auto *readError = std::get_if<ReadError>(&read)) {
        result.readError = *readError;
        return result;
    }
    const Recording &recording = std::get<Recording>(read);
    result.notFinite = recording.notFinite;
    result.clipped = recording.clipped;
    result.shortened = recording.shortened;
    result.seconds = double(recording.frames()) / recording.rate;
    if (result.notFinite > 0)
        return result;
    Channels channels;
    for (const auto &channel : recording.channels)
        channels.emplace_back(channel);
    result.sounds = analyseRecording(channels, recording.rate);
    return result;
}

// Files analysed by `jobs` threads, handed out in command-line order as each
// one is done, so that progress and messages read the same whatever the
// number of threads.
class Workers {
public:
    Workers(const std::vector<std::string> &files, unsigned jobs)
        : m_files(files), m_results(files.size()) {
        const unsigned count = std::max(1u, std::min<unsigned>(jobs, unsigned(files.size())));
        for (unsigned t = 0; t < count; ++t)
            m_threads.emplace_back([this] { work(); });
    }
    ~Workers() {
        for (std::thread &t : m_threads)
            t.join();
    }
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    FileResult take(std::size_t i) {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_results[i].has_value(); });
        FileResult result = std::move(*m_results[i]);
        m_results[i].reset();
        return result;
    }

private:
    void work() {
        for (std::size_t i = m_next++; i < m_files.size(); i = m_next++) {
            FileResult result = analyseFile(m_files[i]);
            {
                const std::lock_guard lock(m_mutex);
                m_results[i] = std::move(result);
            }
            m_ready.notify_all();
        }
    }

    const std::vector<std::string> &m_files;
    std::vector<std::optional<FileResult>> m_results;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::thread> m_threads;
};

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
    unsigned jobs = 0; // 0: as many as there are cores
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
        } else if (key == "-j" || key == "--jobs" || (key.rfind("-j", 0) == 0 && key.size() > 2)) {
            if (key.size() > 2 && key[1] == 'j') {
                value = key.substr(2);
            } else if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return complain("Die Option " + inQuotes(key) + " braucht einen Wert.");
                value = arguments[++i];
            }
            hasValue = false;
            const bool digits = !value.empty() && value.size() <= 3 &&
                                std::all_of(value.begin(), value.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            const int jobs = digits ? std::stoi(value) : 0;
            if (jobs < 1 || jobs > 256)
                return complain("Die Option „-j“ braucht eine Zahl von 1 bis 256.");
            options.jobs = unsigned(jobs);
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
    const unsigned jobs =
        options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    Workers workers(options.files, jobs);
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        const std::string &path = options.files[i];
        const FileResult file = workers.take(i);
        if (file.readError) {
            progress.step(i + 1, path, "Fehler");
            progress.message(inQuotes(path) + ": " + readErrorText(*file.readError) + ".");
            failed = true;
            continue;
        }
        if (file.notFinite > 0) {
            progress.step(i + 1, path, "Fehler");
            progress.message(inQuotes(path) + ": enthält " + std::to_string(file.notFinite) +
                             " ungültige Samples (NaN oder unendlich); nicht ausgewertet.");
            failed = true;
            continue;
        }
        if (file.sounds.empty()) {
            progress.step(i + 1, path, "Fehler");
            progress.message(inQuotes(path) + ": " + toneErrorText(ToneError::Silent, 0.0) + ".");
            failed = true;
            continue;
        }
        std::vector<Tone> found;
        std::vector<std::string> problems;
        const bool several = file.sounds.size() > 1;
        for (const Sound &sound : file.sounds) {
            const std::string label =
                several ? path + " (bei " + germanNumber(sound.begin, 2) + " s)" : path;
            if (const auto *toneError = std::get_if<ToneError>(&sound.result)) {
                problems.push_back(inQuotes(label) + ": " + toneErrorText(*toneError, sound.pitch) +
                                   ".");
                continue;
            }
            Tone tone;
            tone.input = i;
            tone.path = path;
            tone.label = label;
            tone.analysis = std::get<ToneAnalysis>(sound.result);
            tone.midi = nearestMidi(tone.analysis.f0);
            if (tone.midi < kLowestNameableMidi || tone.midi > kHighestNameableMidi) {
                problems.push_back(inQuotes(label) + ": " +
                                   toneErrorText(ToneError::OutOfRange, tone.analysis.f0) + ".");
                continue;
            }
            tone.name = noteName(tone.midi);
            tone.file = options.instrument + ' ' + tone.name + ".txt";
            found.push_back(std::move(tone));
        }
        std::string result;
        if (found.size() == 1) {
            const Tone &t = found.front();
            result = t.name + ", " + germanNumber(t.analysis.f0, 2) + " Hz, " +
                     std::to_string(t.analysis.harmonics.size()) + " Obertöne";
        } else if (found.empty()) {
            result = "Fehler";
        } else {
            result = std::to_string(found.size()) + " Töne:";
            for (const Tone &t : found)
                result += ' ' + t.name;
        }
        progress.step(i + 1, path, result);
        if (file.shortened)
            progress.message(inQuotes(path) + ": sehr lang; nur die ersten " +
                             germanNumber(file.seconds, 1) + " Sekunden werden ausgewertet.");
        if (file.clipped > 0)
            progress.message("Warnung: " + inQuotes(path) + " ist übersteuert (" +
                             std::to_string(file.clipped) +
                             " Samples am Anschlag); die Pegel der Obertöne können verfälscht "
                             "sein.");
        for (const std::string &problem : problems) {
            progress.message(problem);
            failed = true;
        }
        for (Tone &tone : found) {
            const auto same = std::find_if(tones.begin(), tones.end(),
                                           [&](const Tone &t) { return t.name == tone.name; });
            if (same != tones.end()) {
                progress.message(inQuotes(tone.label) + ": gibt wie " + inQuotes(same->label) +
                                 " den Ton " + tone.name + "; nicht geschrieben.");
                failed = true;
                continue;
            }
            tones.push_back(std::move(tone));
        }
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
                    err << "klano-analyse: " << inQuotes(t->label) << ": der Ton " << t->name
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
    std::set<std::string> refused; // existing tone files, kept as they are
    if (!options.force) {
        std::erase_if(tones, [&](const Tone &t) {
            if (!existing.count(t.file))
                return false;
            refused.insert(t.file);
            err << "klano-analyse: " << inQuotes((folder / t.file).string())
                << " gibt es schon; sie wird nur mit --force überschrieben. " << inQuotes(t.label)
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
            err << "klano-analyse: " << inQuotes(t.label)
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
    // Nothing is deleted: tone files of an earlier run that the new CONTENTS
    // no longer lists stay, and are named so that they can be looked at.
    std::set<std::string> written;
    for (const Tone &t : tones)
        written.insert(t.file);
    const std::string prefix = options.instrument + ' ';
    for (const std::string &name : existing) {
        if (name == "CONTENTS" || written.count(name) || refused.count(name) ||
            name.rfind(prefix, 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".txt")
            continue;
        err << "klano-analyse: " << inQuotes((folder / name).string())
            << " bleibt erhalten, steht aber nicht in der neuen CONTENTS.\n";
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
