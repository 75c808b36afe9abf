// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/FolderWriter.h"

#include "analyse/AtomicFile.h"
#include "analyse/ContentsFile.h"
#include "analyse/Messages.h"
#include "analyse/core/ToneOutput.h"
#include "base/ContentsLayout.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace analyse {

namespace {

constexpr int kMostRows = 999; // the "Nr." column has three digits

// The folder's entries as the viewer lists them: hidden names left out,
// sorted by letters without regard to case, then exactly. (The viewer
// folds case by Unicode; names the analyser writes differ only in ASCII.)
std::vector<std::string> listing(const std::set<std::string> &names) {
    std::vector<std::string> result(names.begin(), names.end());
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), contents::foldAscii);
        return s;
    };
    std::sort(result.begin(), result.end(), [&](const std::string &a, const std::string &b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return result;
}

// The entry the viewer gives a row of tone `tone`; empty for none.
std::string viewerFile(const std::string &tone, const std::vector<std::string> &entries) {
    std::vector<std::string_view> names(entries.begin(), entries.end());
    const int index =
        contents::firstNameContaining(std::string_view(tone), names, contents::foldAscii);
    return index < 0 ? std::string() : entries[std::size_t(index)];
}

struct Plan {
    std::vector<Tone> write;
    std::vector<std::string> messages; // what is not written, and why
    bool failed = false;
    bool usage = false;
    bool hasContents = false;
    ContentsText original;
    std::vector<ContentsRowText> rows;  // the old rows that stay
    std::set<std::string> existing;     // the folder's entries the viewer lists
    std::set<std::string> overwritten;  // of those, tone files written anew
    std::set<std::string> refusedFiles; // of those, tone files kept as they are
    bool keepContents = false;          // some old row is dropped
    std::vector<std::string> added, replaced, kept;
};

bool readBytes(const fs::path &path, std::string &bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return !file.bad();
}

Plan plan(const fs::path &folder, WriteMode mode, const std::vector<Tone> &tones) {
    Plan p;
    const bool adding = mode == WriteMode::Add || mode == WriteMode::Replace;
    std::error_code error;
    if (fs::is_directory(folder, error))
        for (const auto &entry : fs::directory_iterator(folder, error))
            if (const std::string name = entry.path().filename().string(); name.front() != '.')
                p.existing.insert(name);
    const fs::path contentsPath = folder / "CONTENTS";
    p.hasContents = p.existing.count("CONTENTS") > 0;
    if (p.hasContents && mode == WriteMode::New) {
        p.usage = true;
        p.messages.push_back(contentsExistsText(contentsPath));
        return p;
    }
    if (p.hasContents && adding) {
        std::string bytes;
        if (!fs::is_regular_file(contentsPath, error) || !readBytes(contentsPath, bytes)) {
            p.failed = true;
            p.messages.push_back(inQuotes(contentsPath.string()) +
                                 " lässt sich nicht lesen. Nichts geschrieben.");
            return p;
        }
        p.original = parseContents(bytes);
    }
    p.keepContents = p.hasContents && mode == WriteMode::Force;

    const auto hasNote = [&](const std::string &note) {
        return std::any_of(p.original.rows.begin(), p.original.rows.end(),
                           [&](const ContentsRowText &r) { return r.note == note; });
    };
    for (const Tone &t : tones) {
        if (mode == WriteMode::Add && hasNote(t.name)) {
            p.kept.push_back(t.name);
            p.messages.push_back(inQuotes(t.label) + ": den Ton " + t.name + " hat " +
                                 inQuotes(folder.filename().string()) +
                                 " schon; er bleibt, wie er ist (ersetzen mit --replace).");
            continue;
        }
        p.write.push_back(t);
    }
    const auto refuse = [&](std::vector<Tone>::iterator t, const std::string &why) {
        p.messages.push_back(inQuotes(t->label) + ": " + why);
        p.failed = true;
        return p.write.erase(t);
    };

    // The viewer gives each CONTENTS row the first file of the folder whose
    // name contains the tone's name. A tone whose name stands in any other
    // name of the folder could get the wrong file, so it is not written.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::string> entries(p.existing.begin(), p.existing.end());
        entries.push_back("CONTENTS");
        for (const Tone &t : p.write)
            entries.push_back(t.file);
        for (auto t = p.write.begin(); t != p.write.end() && !changed; ++t) {
            for (const std::string &entry : entries) {
                if (entry != t->file && containsIgnoringCase(entry, t->name)) {
                    refuse(t, "der Ton " + t->name + " steckt auch im Namen " + inQuotes(entry) +
                                  "; KLANO Reader fände womöglich diese Datei. Nicht geschrieben.");
                    changed = true;
                    break;
                }
            }
        }
    }
    for (auto t = p.write.begin(); t != p.write.end();) {
        if (!p.existing.count(t->file)) {
            ++t;
        } else if (mode == WriteMode::New) {
            p.refusedFiles.insert(t->file);
            t = refuse(t, inQuotes((folder / t->file).string()) +
                              " gibt es schon; sie wird nur mit --force überschrieben. " +
                              inQuotes(t->label) + " nicht geschrieben.");
        } else {
            p.overwritten.insert(t->file);
            ++t;
        }
    }

    // A new file must not take an old row's file away: the row would show
    // another tone's harmonics.
    const auto writes = [&](const std::string &note) {
        return std::any_of(p.write.begin(), p.write.end(),
                           [&](const Tone &t) { return t.name == note; });
    };
    for (bool changed = adding; changed;) {
        changed = false;
        std::set<std::string> after = p.existing;
        for (const Tone &t : p.write)
            after.insert(t.file);
        const bool replacing = std::any_of(p.write.begin(), p.write.end(), [&](const Tone &t) {
            return p.overwritten.count(t.file) || hasNote(t.name);
        });
        if (replacing)
            after.insert(kKeptFolder);
        const std::vector<std::string> listedBefore = listing(p.existing);
        const std::vector<std::string> listedAfter = listing(after);
        for (const ContentsRowText &row : p.original.rows) {
            if (!row.note.empty() && writes(row.note))
                continue;
            const std::string before = viewerFile(row.viewerTone, listedBefore);
            const std::string now = viewerFile(row.viewerTone, listedAfter);
            if (now == before)
                continue;
            const std::string why = "die Zeile " + inQuotes(row.viewerTone) +
                                    " der CONTENTS bekäme sonst die Datei " + inQuotes(now) +
                                    (before.empty() ? "" : " statt " + inQuotes(before)) +
                                    ". Nicht geschrieben.";
            for (auto t = p.write.begin(); t != p.write.end();) {
                const bool cause = now == kKeptFolder
                                       ? p.overwritten.count(t->file) || hasNote(t->name)
                                       : t->file == now;
                t = cause ? refuse(t, why) : t + 1;
            }
            changed = true;
            break;
        }
    }

    for (const ContentsRowText &row : p.original.rows) {
        if (!row.note.empty() && writes(row.note))
            p.keepContents = true;
        else
            p.rows.push_back(row);
    }
    for (const Tone &t : p.write)
        (hasNote(t.name) ? p.replaced : p.added).push_back(t.name);
    for (std::vector<std::string> *notes : {&p.added, &p.replaced, &p.kept})
        std::sort(notes->begin(), notes->end(), [](const std::string &a, const std::string &b) {
            return midiOfNoteName(a) < midiOfNoteName(b);
        });
    return p;
}

std::size_t countRows(const std::vector<ContentsRowText> &rows) {
    return std::size_t(std::count_if(rows.begin(), rows.end(), [](const ContentsRowText &r) {
        return r.text.find_first_not_of(" \t") != std::string::npos;
    }));
}

void tell(std::ostream &err, const std::vector<std::string> &messages) {
    for (const std::string &m : messages)
        err << "klano-analyse: " << m << '\n';
}

} // namespace

std::string contentsExistsText(const fs::path &contents) {
    return inQuotes(contents.string()) +
           " gibt es schon; sie wird nur mit --force überschrieben. Nichts geschrieben. "
           "Töne zu einem Instrument hinzufügen: --add.";
}

FolderResult writeInstrument(const fs::path &folder, const std::string &instrument, WriteMode mode,
                             std::vector<Tone> tones, std::ostream &out, std::ostream &err) {
    FolderResult result;
    const fs::path contentsPath = folder / "CONTENTS";
    // A plan with nothing to write: every note kept as the folder has it,
    // or nothing that could go in.
    const auto nothing = [&](const Plan &p) {
        tell(err, p.messages);
        result.usage = p.usage;
        result.failed = p.failed;
        if (p.usage)
            return result;
        if (p.kept.empty()) {
            err << "klano-analyse: Kein Ton zu schreiben; nichts geschrieben.\n";
            result.failed = true;
            return result;
        }
        out << inQuotes(folder.string()) << ": nichts geschrieben.\n"
            << additionSummary({}, {}, p.kept, countRows(p.rows)) << '\n';
        return result;
    };
    if (tones.empty())
        return nothing(Plan{});

    // A folder that is not there yet is made only when something goes in.
    std::error_code error;
    if (!fs::exists(folder, error)) {
        if (const Plan p = plan(folder, mode, tones); p.write.empty())
            return nothing(p);
        fs::create_directories(folder, error);
        if (!fs::is_directory(folder, error)) {
            err << "klano-analyse: Der Ordner " << inQuotes(folder.string())
                << " lässt sich nicht anlegen"
                << (error ? " (" + writeErrorText(error.value()) + ")" : std::string())
                << ". Nichts geschrieben.\n";
            result.failed = true;
            return result;
        }
    }
    // One write, so that the line arrives whole where standard error is
    // unbuffered.
    const FolderLock lock(folder, [&] {
        err << ("klano-analyse: Ein anderer Lauf schreibt gerade in " + inQuotes(folder.string()) +
                "; es geht weiter, sobald er fertig ist.\n")
            << std::flush;
    });
    removeLeftovers(folder);
    removeLeftovers(folder / kKeptFolder);
    const Plan p = plan(folder, mode, tones);
    if (p.write.empty())
        return nothing(p);
    tell(err, p.messages);
    result.failed = p.failed;

    // The new CONTENTS: the old rows that stay and this run's, each line
    // written with a number that composeContents gives anew.
    std::vector<ContentsRowText> rows = p.rows;
    for (const Tone &t : p.write) {
        ContentsRow row;
        row.tone = t.name;
        row.number = 1;
        row.harmonics = int(t.analysis.harmonics.size());
        row.rmsDbfs = std::max(t.analysis.rmsDbfs, -99.9);
        row.nominal = equalTemperedFrequency(t.midi);
        row.measured = t.analysis.f0;
        row.archive = archiveCode(instrument, 1);
        row.start = t.analysis.start;
        row.duration = t.analysis.duration;
        row.centroid = t.analysis.centroid;
        const auto line = contentsLine(row);
        if (!line) {
            // Only a recording far longer than any tone (a start beyond
            // 999999 s) could get here; refuse rather than shift columns.
            err << "klano-analyse: " << inQuotes(t.label)
                << ": ein Wert passt nicht in seine Spalte. Nichts geschrieben.\n";
            result.failed = true;
            return result;
        }
        rows.push_back(freshRow(*line, t.midi));
    }
    const std::size_t rowCount = countRows(rows);
    if (rowCount > kMostRows) {
        err << "klano-analyse: " << inQuotes(contentsPath.string()) << " hätte " << rowCount
            << " Zeilen, höchstens " << kMostRows
            << " gehen (die Spalte „Nr.“ hat drei Stellen). Nichts geschrieben.\n";
        result.failed = true;
        return result;
    }
    const std::string contents = composeContents(rows, p.original, instrument);

    // Everything is written whole under temporary names before anything
    // takes its place; a full disk stops the run here, the folder as it was.
    const auto cannot = [&](const fs::path &path, ErrorCode code, const std::string &what) {
        if (diskFull(code))
            err << "klano-analyse: Der Datenträger ist voll: " << inQuotes(path.string())
                << " lässt sich nicht " << what << ". Nichts geschrieben; "
                << inQuotes(folder.string()) << " bleibt, wie er war.\n";
        else
            err << "klano-analyse: " << inQuotes(path.string()) << " lässt sich nicht " << what
                << " (" << writeErrorText(code) << "). Nichts geschrieben; "
                << inQuotes(folder.string()) << " bleibt, wie er war.\n";
        result.failed = true;
        return result;
    };
    std::vector<PendingFile> toneFiles(p.write.size());
    for (std::size_t i = 0; i < p.write.size(); ++i) {
        const fs::path path = folder / p.write[i].file;
        if (const ErrorCode code =
                toneFiles[i].write(path, toneFileText(p.write[i].analysis.harmonics)))
            return cannot(path, code, "schreiben");
    }
    PendingFile contentsFile;
    if (const ErrorCode code = contentsFile.write(contentsPath, contents))
        return cannot(contentsPath, code, "schreiben");

    // What is replaced stays, in the sub-folder, before it is replaced.
    std::vector<std::string> keptLines;
    std::vector<fs::path> copies;
    std::vector<std::string> toKeep(p.overwritten.begin(), p.overwritten.end());
    if (p.keepContents)
        toKeep.push_back("CONTENTS");
    for (const std::string &name : toKeep) {
        ErrorCode code = 0;
        const std::string kept = keepCopy(folder / name, folder / kKeptFolder, code);
        if (kept.empty()) {
            for (const fs::path &copy : copies)
                fs::remove(copy, error);
            return cannot(folder / kKeptFolder / name, code, "anlegen");
        }
        copies.push_back(folder / kKeptFolder / kept);
        keptLines.push_back("Die bisherige " + inQuotes(name) + " liegt jetzt in " +
                            inQuotes((folder / kKeptFolder / kept).string()) + ".");
    }
    syncFolder(folder / kKeptFolder);

    // The tone files, then CONTENTS: a run stopped between the two leaves
    // the old CONTENTS, whose rows still find their files.
    for (PendingFile &file : toneFiles) {
        if (const ErrorCode code = file.commit()) {
            err << "klano-analyse: " << inQuotes(file.target().string())
                << " lässt sich nicht an seinen Platz bringen (" << writeErrorText(code)
                << "); CONTENTS ist die alte.\n";
            result.failed = true;
            return result;
        }
        ++result.written;
    }
    syncFolder(folder);
    if (const ErrorCode code = contentsFile.commit()) {
        err << "klano-analyse: " << inQuotes(contentsPath.string())
            << " lässt sich nicht an ihren Platz bringen (" << writeErrorText(code)
            << "); sie ist die alte.\n";
        result.failed = true;
        return result;
    }
    syncFolder(folder);

    // Nothing is deleted: tone files of an earlier run that a new CONTENTS
    // no longer lists stay, and are named so that they can be looked at.
    if (mode == WriteMode::New || mode == WriteMode::Force) {
        std::set<std::string> written;
        for (const Tone &t : p.write)
            written.insert(t.file);
        const std::string prefix = instrument + ' ';
        for (const std::string &name : p.existing) {
            if (name == "CONTENTS" || written.count(name) || p.refusedFiles.count(name) ||
                name.rfind(prefix, 0) != 0 || name.size() < 4 ||
                name.substr(name.size() - 4) != ".txt")
                continue;
            err << "klano-analyse: " << inQuotes((folder / name).string())
                << " bleibt erhalten, steht aber nicht in der neuen CONTENTS.\n";
        }
    }
    out << inQuotes(folder.string()) << ": " << result.written
        << (result.written == 1 ? " Ton" : " Töne") << " geschrieben.\n";
    if (mode == WriteMode::Add || mode == WriteMode::Replace)
        out << additionSummary(p.added, p.replaced, p.kept, rowCount) << '\n';
    for (const std::string &line : keptLines)
        out << line << '\n';
    return result;
}

} // namespace analyse
