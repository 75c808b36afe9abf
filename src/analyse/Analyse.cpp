// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Analyse.h"

#include "analyse/FolderWriter.h"
#include "analyse/InputFiles.h"
#include "analyse/Messages.h"
#include "analyse/Options.h"
#include "analyse/Progress.h"
#include "analyse/Takes.h"
#include "analyse/Workers.h"
#include "analyse/core/ToneOutput.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <thread>

#ifndef KLANO_VERSION
// A string literal, because the version output joins it to its neighbours at compile time; a
// number without quotes would not compile there.
#define KLANO_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace analyse {

namespace {

// The tones of one file, its problems told on `progress`; false when some
// sound or the file itself gave no tone. Takes of one note are all kept
// here; chooseTakes() picks among them once every file is read.
bool collectTones(const Options &options, std::size_t i, const FileResult &file, Progress &progress,
                  std::vector<Tone> &tones) {
    const std::string &path = options.files[i];
    // Ends a file that gives no tones at all: its progress step first, then the reason. It returns
    // false so that the checks below can pass its result straight on.
    const auto refuse = [&](const std::string &text) {
        progress.step(i + 1, path, "Fehler");
        progress.message(inQuotes(path) + ": " + text);
        return false;
    };
    if (file.readError)
        return refuse(readErrorText(*file.readError) + ".");
    // A single such sample rejects the whole file, even if sounds were found in it.
    if (file.notFinite > 0)
        return refuse("enthält " + std::to_string(file.notFinite) +
                      " ungültige Samples (NaN oder unendlich); nicht ausgewertet.");
    if (file.sounds.empty())
        return refuse(toneErrorText(ToneError::Silent, 0.0) + ".");

    std::vector<Tone> found;
    std::vector<std::string> problems;
    // The start time is needed only to tell several sounds of one file apart; a lone sound is
    // named by its path.
    const bool several = file.sounds.size() > 1;
    for (const Sound &sound : file.sounds) {
        const std::string label =
            several ? path + " (bei " + germanNumber(sound.begin, 2) + " s)" : path;
        // One bad sound does not end the file: its problem is kept for later and the next sound is
        // tried. Past this test the std::get below finds a ToneAnalysis.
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
        // Tested before noteName() is called, so that only numbers in the nameable range reach it.
        if (tone.midi < kLowestNameableMidi || tone.midi > kHighestNameableMidi) {
            problems.push_back(inQuotes(label) + ": " +
                               toneErrorText(ToneError::OutOfRange, tone.analysis.f0) + ".");
            continue;
        }
        tone.name = noteName(tone.midi);
        // Made from instrument and note alone, so two takes of one note carry the same file name
        // until chooseTakes() has picked.
        tone.file = options.instrument + ' ' + tone.name + ".txt";
        found.push_back(std::move(tone));
    }
    // The summary counts usable tones, not sounds: with three sounds of which one failed, it reads
    // "2 Töne:" and the two names.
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
    if (file.truncated)
        progress.message("Warnung: " + inQuotes(path) +
                         " ist unvollständig (die Datei endet, bevor ihre Samples zu Ende sind); "
                         "ausgewertet wird, was da ist.");
    if (file.clipped > 0)
        progress.message("Warnung: " + inQuotes(path) + " ist übersteuert (" +
                         std::to_string(file.clipped) +
                         " Samples am Anschlag); die Pegel der Obertöne können verfälscht sein.");
    // The warnings above leave the result true; only a sound without a usable tone makes it false.
    bool ok = problems.empty();
    for (const std::string &problem : problems)
        progress.message(problem);
    // The good tones are handed on even when other sounds of the file failed and the result is
    // false.
    for (Tone &tone : found)
        tones.push_back(std::move(tone));
    return ok;
}

} // namespace

int runAnalyse(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
               bool terminal) {
    const auto parsed = parseArguments(arguments, err);
    if (!parsed)
        return kExitUsage;
    Options options = *parsed;
    if (options.help) {
        out << kHelp;
        return kExitOk;
    }
    if (options.version) {
        out << "klano-analyse " KLANO_VERSION "\n";
        return kExitOk;
    }
    // If more than one of these options is set, the first in this order wins: replace, add, force.
    const WriteMode mode = options.replace ? WriteMode::Replace
                           : options.add   ? WriteMode::Add
                           : options.force ? WriteMode::Force
                                           : WriteMode::New;

    const fs::path top = fs::path(options.out);
    const fs::path folder = top / options.instrument;
    const fs::path contentsPath = folder / "CONTENTS";
    std::error_code error;
    // Tested before any audio is read, so a refused call costs no analysis. With an error code,
    // exists() gives false on failure instead of throwing.
    if (mode == WriteMode::New && fs::exists(contentsPath, error)) {
        err << "klano-analyse: " << contentsExistsText(contentsPath) << '\n';
        return kExitUsage;
    }
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        err << "klano-analyse: " << inQuotes(folder.string())
            << " ist eine Datei, kein Ordner. Nichts geschrieben.\n";
        return kExitUsage;
    }

    // Folders named on the command line give their audio files.
    const InputFiles inputs = expandInputs(options.files);
    for (const std::string &skipped : inputs.skipped)
        err << "klano-analyse: " << skipped << '\n';
    // From here on an index means a place in this expanded list, which the progress, the workers
    // and collectTones() share.
    options.files = inputs.files;

    // Analyse, file by file in the order of the list.
    bool failed = false;
    Progress progress(err, options.files.size(), terminal);
    std::vector<Tone> takes;
    std::size_t found = 0; // notes found in all files
    // hardware_concurrency() may return 0 when the number is unknown; at least one job remains.
    const unsigned jobs =
        options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    {
        Workers workers(options.files, jobs);
        for (std::size_t i = 0; i < options.files.size(); ++i) {
            const FileResult file = workers.take(i);
            found += file.sounds.size();
            // collectTones() must stand left of the ||: the other way round, the first failure
            // would short-circuit it and the tones of all later files would be lost.
            failed = !collectTones(options, i, file, progress, takes) || failed;
        }
    }
    progress.finish();
    // Waits for the last file, since takes of one note may come from different files.
    TakesChosen chosen = chooseTakes(std::move(takes));
    for (const std::string &message : chosen.messages)
        err << "klano-analyse: " << message << '\n';

    const FolderResult written =
        writeInstrument(folder, options.instrument, mode, std::move(chosen.kept), out, err);
    if (written.usage)
        return kExitUsage;
    // A take set aside by chooseTakes() is no failure; only a file, a sound or the writing can set
    // this.
    failed = failed || written.failed;
    // Every note found is written, named with its reason, or set aside above
    // as a lesser take or as one the folder keeps.
    if (found > 0)
        (written.written > 0 ? out : err) << (written.written > 0 ? "" : "klano-analyse: ")
                                          << notesSummary(found, written.written) << '\n';
    if (written.written > 0) {
        // With a trailing slash, as in "a/b/", the path has no file name and the folder's name "b"
        // comes from its parent path. The hint leaves the exit status alone.
        const fs::path topName = top.has_filename() ? top.filename() : top.parent_path().filename();
        if (topName.string() != "klano ƒ")
            err << "klano-analyse: Hinweis: KLANO Reader öffnet nur Instrumentenordner, die "
                   "direkt in einem Ordner „klano ƒ“ liegen.\n";
    }
    // A partial success also ends with kExitSomeFailed, although its notes are written.
    return failed ? kExitSomeFailed : kExitOk;
}

} // namespace analyse
