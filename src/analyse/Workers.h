// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of a run, analysed by worker threads.

#include "analyse/AudioInput.h"
#include "analyse/core/ToneAnalysis.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace analyse {

// What one worker found in one file.
struct FileResult {
    std::optional<ReadError> readError;
    std::size_t notFinite = 0;
    std::size_t clipped = 0;
    bool truncated = false; // ends before its header says
    std::vector<Sound> sounds;
};

// A file read in blocks, its notes one by one.
FileResult analyseFile(const std::string &path);
// The same for a recording opened and read through once.
FileResult analyseOpened(Recording &recording);

// Files analysed by `jobs` threads, handed out in command-line order as each
// one is done, so that progress and messages read the same whatever the
// number of threads.
class Workers {
public:
    Workers(const std::vector<std::string> &files, unsigned jobs);
    ~Workers();
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    // The result of file `i`, once it is there.
    FileResult take(std::size_t i);

private:
    void work();

    const std::vector<std::string> &m_files;
    std::vector<std::optional<FileResult>> m_results;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::thread> m_threads;
};

} // namespace analyse
