// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Workers.h"

#include <algorithm>
#include <filesystem>
#include <variant>

namespace analyse {

FileResult analyseFile(const std::string &path) {
    auto opened = Recording::open(std::filesystem::path(path));
    if (const auto *readError = std::get_if<ReadError>(&opened)) {
        FileResult result;
        result.readError = *readError;
        return result;
    }
    return analyseOpened(*std::get<std::unique_ptr<Recording>>(opened));
}

FileResult analyseOpened(Recording &recording) {
    FileResult result;
    result.notFinite = recording.notFinite();
    result.clipped = recording.clipped();
    result.truncated = recording.truncated();
    // Even one such sample ends the work here: the counts go back with an empty list of sounds.
    if (result.notFinite > 0)
        return result;
    NotesAnalysed notes = analyseNotes(recording.meter(), recording.channels(), recording.rate(),
                                       [&](SampleRange range) { return recording.read(range); });
    if (notes.readFailed)
        result.readError = ReadError::NotAudio;
    result.sounds = std::move(notes.sounds);
    return result;
}

// Keeps a reference to `files`, so the caller's list must outlive this object.
Workers::Workers(const std::vector<std::string> &files, unsigned jobs)
    : m_files(files), m_results(files.size()) {
    // No more threads than files, yet at least one: 8 jobs for 3 files start 3, 0 jobs start 1.
    const unsigned count = std::max(1u, std::min<unsigned>(jobs, unsigned(files.size())));
    for (unsigned t = 0; t < count; ++t)
        m_threads.emplace_back([this] { work(); });
}

// Nothing tells the threads to stop, so this waits until every file is analysed, taken or not.
Workers::~Workers() {
    for (std::thread &t : m_threads)
        t.join();
}

FileResult Workers::take(std::size_t i) {
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [&] { return m_results[i].has_value(); });
    FileResult result = std::move(*m_results[i]);
    // The slot is empty again, so a second call for the same `i` would wait forever.
    m_results[i].reset();
    return result;
}

void Workers::work() {
    // The atomic increment gives each index to one thread only.
    for (std::size_t i = m_next++; i < m_files.size(); i = m_next++) {
        FileResult result = analyseFile(m_files[i]);
        {
            const std::lock_guard lock(m_mutex);
            m_results[i] = std::move(result);
        }
        // All are woken because waiters for different files share this one condition.
        m_ready.notify_all();
    }
}

} // namespace analyse
