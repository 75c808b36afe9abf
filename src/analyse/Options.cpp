// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Options.h"

#include "analyse/Messages.h"

#include <algorithm>
#include <ostream>

namespace analyse {

// Holds the help text and turns the argument list into an Options value. parseArguments goes
// through the arguments once from left to right, filling the options and collecting everything
// else as recordings, and then checks what the options require together. The first problem prints
// one message with a hint at the help and ends the parse without a result. The help text states
// defaults and rules that are carried out elsewhere, so a change of behaviour has to be made in
// both places.
const char *const kHelp =
    "Aufruf: klano-analyse --instrument NAME --out ORDNER [--add [--replace] | --force]\n"
    "                      [-j N] DATEI|ORDNER…\n"
    "\n"
    "Wertet Aufnahmen von Tönen aus (WAV, FLAC, AIFF, Ogg Vorbis, Opus, MP3 und was\n"
    "libsndfile sonst liest; mono oder mehrkanalig, die Kanäle nach ihrer Leistung\n"
    "zusammengefasst) und schreibt daraus einen Instrumentenordner für KLANO Reader:\n"
    "ORDNER/NAME/CONTENTS und je Ton eine Tondatei „NAME Ton.txt“ mit Pegel und\n"
    "Phase jedes Obertons bis 10 kHz, mindestens der ersten zehn. Der Pegel ist die\n"
    "Leistung des Obertons in seinem Band um n × f0, auch bei Vibrato und Raumhall.\n"
    "Eine Datei beliebiger Länge darf mehrere Töne nacheinander enthalten; jeder\n"
    "muss ein einzelner Ton zwischen a0 (27,5 Hz) und c8 (4,2 kHz) sein, Akkorde\n"
    "werden abgelehnt. Gemessen wird der ruhige Teil eines gehaltenen Tons, wie lang\n"
    "er auch ausgehalten ist, bei Vibrato ganze Perioden (mindestens zwei), bei\n"
    "ausklingenden Tönen (Klavier, gezupft) 0,25 s ab 0,05 s nach dem lautesten\n"
    "Moment. Der Ton wird nach der gemessenen Grundfrequenz benannt (c4 ist das\n"
    "eingestrichene c, a4 = 440 Hz; c c# d d# e f f# g g# a a# h).\n"
    "\n"
    "Ein ORDNER statt einer DATEI: seine Audiodateien (nach der Endung erkannt),\n"
    "nach dem Namen sortiert; Unterordner und andere Dateien werden mit je einer\n"
    "Zeile übersprungen, versteckte Dateien („.…“) stillschweigend.\n"
    "\n"
    "Mehrere Aufnahmen eines Tons: geschrieben wird die beste, die übrigen werden\n"
    "mit ihrem Grund genannt. Die beste hat den längeren ruhigen Teil („Dauer“),\n"
    "bei gleichem mehr Obertöne über dem Rauschen, dann den höheren Pegel, dann\n"
    "den im Byte-Vergleich ersten Dateinamen, dann die frühere Stelle der Datei;\n"
    "Reihenfolge der Dateien und -j ändern nichts daran.\n"
    "\n"
    "Optionen:\n"
    "  -i, --instrument NAME  Name des Instruments und seines Ordners\n"
    "  -o, --out ORDNER       Ordner, in dem der Instrumentenordner entsteht\n"
    "                         (für KLANO Reader der Ordner „klano ƒ“)\n"
    "  -a, --add              Töne zu einem vorhandenen Instrument hinzufügen: alle\n"
    "                         Zeilen der CONTENTS und alle Tondateien bleiben,\n"
    "                         die Zeilen nach der Tonhöhe geordnet und neu\n"
    "                         nummeriert; einen Ton, den der Ordner schon hat,\n"
    "                         behalten, wie er ist\n"
    "  -r, --replace          wie --add, aber einen Ton, den der Ordner schon hat,\n"
    "                         durch die beste neue Aufnahme ersetzen\n"
    "  -f, --force            eine neue CONTENTS nur mit den Tönen dieses Laufs\n"
    "  -j, --jobs N           N Dateien gleichzeitig auswerten (Vorgabe: so viele\n"
    "                         wie Prozessorkerne)\n"
    "  -h, --help             diese Hilfe zeigen\n"
    "  -v, --version          die Versionsnummer zeigen\n"
    "\n"
    "Nichts wird gelöscht: was ein Lauf ersetzt (eine Tondatei, eine CONTENTS,\n"
    "deren Zeilen er nicht übernimmt), liegt danach im Unterordner „Ersetzt“ des\n"
    "Instruments. Jede Datei wird erst ganz geschrieben und dann an ihren Platz\n"
    "gebracht: ein abgebrochener Lauf (Strg+C, voller Datenträger) lässt einen\n"
    "Ordner, den KLANO Reader liest.\n"
    "\n"
    "Rückgabewert: 0, wenn jeder Ton eine Aufnahme im Ordner hat; 1, wenn eine\n"
    "Datei nicht ausgewertet oder geschrieben werden konnte (die übrigen werden\n"
    "geschrieben) oder der Datenträger voll ist; 2 bei falschem Aufruf oder wenn\n"
    "es CONTENTS ohne --add, --replace oder --force schon gibt.\n";

// The size counts bytes, not letters: "ü" in UTF-8 takes two. 200 leaves room for the note and
// ".txt" after the name, within the 255 bytes many file systems allow. "." and ".." would mean the
// folder itself and its parent.
bool acceptableInstrumentName(const std::string &name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    // front() and back() need a name that is not empty, which the test above ensures.
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    // A "/" would split the name into two path parts. The cast matters where char is signed: the
    // bytes of "ü" (195, 188) would be negative there, count as below 32 and be refused as control
    // characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || (static_cast<unsigned char>(c) < 32) || c == 127;
    });
}

// An option given twice keeps its last value. Options and recordings may be mixed in any order,
// since files are only collected here and not looked at.
std::optional<Options> parseArguments(const std::vector<std::string> &arguments,
                                      std::ostream &err) {
    Options options;
    // Set by "--"; from then on even "-a4.wav" is a recording.
    bool optionsEnded = false;
    // Returns std::nullopt, so `return complain(...)` prints the message and ends the parse in one
    // statement.
    auto complain = [&](const std::string &text) {
        err << "klano-analyse: " << text << "\nHilfe: klano-analyse --help\n";
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &a = arguments[i];
        // An empty argument and a lone "-" count as recordings too. The test for empty has to
        // stand before a[0] is read.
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
        // Only long options are split, at the first "=": "--out=a=b" gives the key "--out" and the
        // value "a=b". "-o=x" stays whole and ends as an unknown option.
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            key = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        if (key == "-h" || key == "--help") {
            // The loop goes on, so a wrong option after --help is still refused.
            options.help = true;
        } else if (key == "-v" || key == "--version") {
            options.version = true;
        } else if (key == "-f" || key == "--force") {
            options.force = true;
        } else if (key == "-a" || key == "--add") {
            options.add = true;
        } else if (key == "-r" || key == "--replace") {
            // Sets `add` as well, so later tests of `add` cover both options.
            options.add = options.replace = true;
        } else if (key == "-j" || key == "--jobs" || (key.rfind("-j", 0) == 0 && key.size() > 2)) {
            // Three spellings meet here. "-j4" carries its number in the key, "-j 4" and "--jobs
            // 4" take the next argument, and "--jobs=4" was split above. The second character
            // tells "-j4" from "--jobs", where it is "-".
            if (key.size() > 2 && key[1] == 'j') {
                value = key.substr(2);
            } else if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return complain("Die Option " + inQuotes(key) + " braucht einen Wert.");
                value = arguments[++i];
            }
            // The value is used up; left set, it would make the test at the end of the loop refuse
            // "--jobs=4".
            hasValue = false;
            // Three digits at most keep std::stoi within int, so it cannot throw. An empty value,
            // "-1" or "1000" becomes 0 and is refused by the range test.
            const bool digits = !value.empty() && value.size() <= 3 &&
                                std::all_of(value.begin(), value.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            const int jobs = digits ? std::stoi(value) : 0;
            // 0 is refused although Options uses it: there it means that no number was given.
            if (jobs < 1 || jobs > 256)
                return complain("Die Option „-j“ braucht eine Zahl von 1 bis 256.");
            options.jobs = unsigned(jobs);
        } else if (key == "-i" || key == "--instrument" || key == "-o" || key == "--out") {
            // The next argument is taken as it stands, and advancing i keeps the loop from reading
            // it again as a recording.
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return complain("Die Option " + inQuotes(key) + " braucht einen Wert.");
                value = arguments[++i];
            }
            (key == "-i" || key == "--instrument" ? options.instrument : options.out) = value;
        } else {
            return complain("Unbekannte Option " + inQuotes(key) + ".");
        }
        // Catches a value on a plain switch, such as "--add=x". The switch is already set by then,
        // but the options are dropped with the message.
        if (hasValue && (key != "--instrument" && key != "--out"))
            return complain("Die Option " + inQuotes(key) + " nimmt keinen Wert.");
    }
    // Comes before the checks below, so that --help alone is a valid call. The caller must look at
    // `help` and `version` first, since the other fields may still be empty.
    if (options.help || options.version)
        return options;
    // Also catches "--instrument=" with nothing after it. Tested before the name check, so that a
    // missing name gets its own message.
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
    // Also meets --force with --replace, which has set `add`.
    if (options.force && options.add)
        return complain("--force schreibt eine neue CONTENTS, --add und --replace behalten die "
                        "alte: bitte nur eines davon.");
    // From here the name is acceptable, `out` and `files` are not empty, and `force` and `add` are
    // not both set.
    return options;
}

} // namespace analyse
