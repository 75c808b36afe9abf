// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/InputFiles.h"

#include "analyse/Messages.h"
#include "base/ContentsLayout.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sndfile.h>

namespace fs = std::filesystem;

namespace analyse {

namespace {

// Turns the arguments of the command line into the recordings to read and one line for each thing
// skipped. expandInputs takes the arguments in order: whatever is not a folder goes into the list
// unchecked, while a folder is listed, sorted and filtered by file name extension. Sorting and the
// extension test both fold case through the same helper. No recording is opened here.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), contents::foldAscii);
    return text;
}

// The extensions of the formats the installed libsndfile reads, and the
// other spellings in use for some of them. Raw samples need a rate and a
// layout given by hand, so they are no recording here.
const std::set<std::string> &audioExtensions() {
    static const std::set<std::string> extensions = [] {
        std::set<std::string> result{"wav",  "wave", "bwf", "w64", "rf64", "flac", "aif", "aiff",
                                     "aifc", "caf",  "ogg", "oga", "opus", "mp3",  "au",  "snd"};
        // Stays 0 if the query fails, so the list above then stands alone.
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
        for (int k = 0; k < count; ++k) {
            SF_FORMAT_INFO info{};
            // The call reads `format` as an index and overwrites it with the format's code, so the
            // mask below tests the code, not k.
            info.format = k;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
                info.extension && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW)
                result.insert(lower(info.extension));
        }
        return result;
    }();
    return extensions;
}

// The viewer's listing order.
bool listedBefore(const std::string &a, const std::string &b) {
    // Names that differ only in case still get a fixed order: "A4.wav" comes before "a4.wav", as
    // 'A' is the smaller byte.
    const std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
}

} // namespace

bool audioFileName(const std::string &name) {
    // The last dot counts: "c4.neu.WAV" gives "wav".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    return audioExtensions().count(lower(name.substr(dot + 1))) > 0;
}

InputFiles expandInputs(const std::vector<std::string> &arguments) {
    InputFiles result;
    for (const std::string &argument : arguments) {
        std::error_code error;
        // A path that does not exist is no folder either and goes into the list.
        if (!fs::is_directory(argument, error)) {
            result.files.push_back(argument);
            continue;
        }
        std::vector<std::string> names;
        // A folder that cannot be opened sets `error` and gives an empty loop.
        for (const auto &entry : fs::directory_iterator(argument, error)) {
            const std::string name = entry.path().filename().string();
            if (name.front() != '.')
                names.push_back(name);
        }
        if (error) {
            result.skipped.push_back(inQuotes(argument) +
                                     ": der Ordner lässt sich nicht lesen; übersprungen.");
            continue;
        }
        // The directory iterator promises no order.
        std::sort(names.begin(), names.end(), listedBefore);
        const std::string prefix =
            argument.empty() || argument.back() == '/' ? argument : argument + '/';
        for (const std::string &name : names) {
            const std::string path = prefix + name;
            std::error_code kind;
            if (fs::is_directory(path, kind))
                result.skipped.push_back(inQuotes(path) +
                                         ": ein Unterordner; Unterordner werden nicht gelesen.");
            else if (!audioFileName(name))
                result.skipped.push_back(inQuotes(path) +
                                         ": keine Audiodatei (nach der Endung des Namens); "
                                         "übersprungen.");
            else
                result.files.push_back(path);
        }
    }
    return result;
}

} // namespace analyse
