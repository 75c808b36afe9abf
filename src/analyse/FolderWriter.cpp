// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/FolderWriter.h"

#include "analyse/Messages.h"
#include "analyse/core/ToneOutput.h"

#include <algorithm>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace analyse {

namespace {

// Decides which tones may enter the instrument folder and then writes them. planFolder lists the
// folder as it is before the run and removes tones from the caller's vector, noting refusals in
// the plan. writeFolder takes that plan and the remaining tones, sorts them by pitch and formats
// all rows before it touches the disk. Tone files are written first and CONTENTS last, each
// through writeWhole, which closes the stream before testing it so that an error while flushing is
// seen too.
bool writeWhole(const fs::path &path, const std::string &text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return !file.fail();
}

} // namespace

FolderPlan planFolder(const fs::path &folder, const std::string &instrument, bool force,
                      std::vector<Tone> &tones, std::ostream &err) {
    FolderPlan plan;
    plan.folder = folder;
    plan.instrument = instrument;
    std::error_code error;
    if (fs::is_directory(folder, error))
        for (const auto &entry : fs::directory_iterator(folder, error))
            plan.existing.insert(entry.path().filename().string());
    // The viewer gives each CONTENTS row the first file of the folder whose
    // name contains the tone's name. A tone whose name stands in any other
    // name of the folder could get the wrong file, so it is not written.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::string> entries(plan.existing.begin(), plan.existing.end());
        entries.push_back("CONTENTS");
        for (const Tone &t : tones)
            entries.push_back(t.file);
        for (auto t = tones.begin(); t != tones.end() && !changed; ++t) {
            for (const std::string &entry : entries) {
                // A tone's own file is bound to contain its name and is left out of the
                // comparison.
                if (entry != t->file && containsIgnoringCase(entry, t->name)) {
                    err << "klano-analyse: " << inQuotes(t->label) << ": der Ton " << t->name
                        << " steckt auch im Namen " << inQuotes(entry)
                        << "; KLANO Reader fände womöglich diese Datei. Nicht geschrieben.\n";
                    plan.failed = true;
                    tones.erase(t);
                    changed = true;
                    break;
                }
            }
        }
    }
    if (!force) {
        // Without --force a tone whose file exists is dropped here, and the old file stays
        // untouched. Its name goes into refused so that writeFolder does not report it a second
        // time.
        std::erase_if(tones, [&](const Tone &t) {
            if (!plan.existing.count(t.file))
                return false;
            plan.refused.insert(t.file);
            err << "klano-analyse: " << inQuotes((folder / t.file).string())
                << " gibt es schon; sie wird nur mit --force überschrieben. " << inQuotes(t.label)
                << " nicht geschrieben.\n";
            plan.failed = true;
            return true;
        });
    }
    return plan;
}

bool writeFolder(const FolderPlan &plan, std::vector<Tone> &tones, std::ostream &out,
                 std::ostream &err) {
    const fs::path &folder = plan.folder;
    const fs::path contentsPath = folder / "CONTENTS";
    // The order fixes the row numbers, which also enter the archive code. The caller's vector
    // itself is sorted.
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
        // Very quiet tones are held at -99.9, so a level of -120 dB is entered as -99.9 and the
        // number does not grow wider.
        row.rmsDbfs = std::max(t.analysis.rmsDbfs, -99.9);
        row.nominal = equalTemperedFrequency(t.midi);
        row.measured = t.analysis.f0;
        row.archive = archiveCode(plan.instrument, number);
        row.start = t.analysis.start;
        row.duration = t.analysis.duration;
        row.centroid = t.analysis.centroid;
        const auto line = contentsLine(row);
        if (!line) {
            // Only a recording far longer than any tone (a start beyond
            // 999999 s) could get here; refuse rather than shift columns.
            err << "klano-analyse: " << inQuotes(t.label)
                << ": ein Wert passt nicht in seine Spalte. Nichts geschrieben.\n";
            // Nothing has been created or changed on disk at this point, as the message promises.
            return false;
        }
        contents += *line + '\n';
    }

    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories also returns false for a folder that already exists, so success is judged
    // by whether the folder is there afterwards.
    if (!fs::is_directory(folder, error)) {
        err << "klano-analyse: Der Ordner " << inQuotes(folder.string())
            << " lässt sich nicht anlegen. Nichts geschrieben.\n";
        return false;
    }
    for (const Tone &t : tones) {
        if (!writeWhole(folder / t.file, toneFileText(t.analysis.harmonics))) {
            err << "klano-analyse: " << inQuotes((folder / t.file).string())
                << " lässt sich nicht schreiben. CONTENTS nicht geschrieben.\n";
            // Tone files written before the failure remain, while CONTENTS is not touched, so a
            // new list never names files that this run failed to write.
            return false;
        }
    }
    if (!writeWhole(contentsPath, contents)) {
        err << "klano-analyse: " << inQuotes(contentsPath.string())
            << " lässt sich nicht schreiben.\n";
        return false;
    }
    // Nothing is deleted: tone files of an earlier run that the new CONTENTS
    // no longer lists stay, and are named so that they can be looked at;
    // those refused above are named there already.
    std::set<std::string> written;
    for (const Tone &t : tones)
        written.insert(t.file);
    // Only names of the form "NAME ….txt" are reported, so foreign files in the folder are passed
    // over in silence. The size test comes before substr because size() - 4 would wrap around for
    // shorter names.
    const std::string prefix = plan.instrument + ' ';
    for (const std::string &name : plan.existing) {
        if (name == "CONTENTS" || written.count(name) || plan.refused.count(name) ||
            name.rfind(prefix, 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".txt")
            continue;
        err << "klano-analyse: " << inQuotes((folder / name).string())
            << " bleibt erhalten, steht aber nicht in der neuen CONTENTS.\n";
    }
    out << inQuotes(folder.string()) << ": " << tones.size()
        << (tones.size() == 1 ? " Ton" : " Töne") << " geschrieben.\n";
    return true;
}

} // namespace analyse
