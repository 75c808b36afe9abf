// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing an instrument folder so that a run cut short (Ctrl+C, a full
// disk, a killed process) leaves every file whole: each file is written
// under a hidden temporary name beside its place, synced, and only then
// renamed over it; the folder itself is locked against a second run and
// synced after the renames. Hidden names (a leading ".") are never listed by
// the viewer, so a temporary file left by a killed run is no tone; the next
// run removes such leftovers. POSIX calls, so that errno tells a full disk
// from any other failure.

#include <filesystem>
#include <string>

namespace analyse {

// What a failed call left in errno, 0 for none.
using ErrorCode = int;

// A full disk, or a full quota: the user can make room.
bool diskFull(ErrorCode code);

// The prefix of every temporary file a run makes.
inline constexpr const char *kTemporaryPrefix = ".klano-analyse-";

// A file written whole under a temporary name, renamed into place by
// commit(); removed if it is never committed.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile &&other) noexcept;
    PendingFile &operator=(PendingFile &&other) noexcept;
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Writes and syncs `text` beside `target`; on failure nothing is left.
    ErrorCode write(const std::filesystem::path &target, const std::string &text);
    // Renames the written file over `target`, which changes in one step.
    ErrorCode commit();
    const std::filesystem::path &target() const { return m_target; }

private:
    void discard();
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
};

// Makes the renames of entries in `folder` durable.
void syncFolder(const std::filesystem::path &folder);

// Keeps `file` as it is now under its own name in `keepFolder` (made if
// missing), numbered "NAME (2).txt", "NAME (3).txt" … where the name is
// taken: a second link to the same data where the file system has links,
// else a synced copy. The name used, or an empty one with `error` set.
std::string keepCopy(const std::filesystem::path &file, const std::filesystem::path &keepFolder,
                     ErrorCode &error);

// Removes the leftover temporary files of earlier runs in `folder`; only
// while the folder is locked, when no other run can be writing them.
void removeLeftovers(const std::filesystem::path &folder);

// An exclusive lock on a folder for as long as the object lives, so that two
// runs adding to one instrument cannot lose each other's rows. Where the
// file system has no locks the run goes on without.
class FolderLock {
public:
    // `waiting` is called once when another run holds the lock, before
    // waiting for it.
    template <typename Waiting>
    FolderLock(const std::filesystem::path &folder, Waiting waiting) : m_fd(open(folder)) {
        if (m_fd >= 0 && !tryLock())
            waiting(), lock();
    }
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    static int open(const std::filesystem::path &folder);
    bool tryLock();
    void lock();
    int m_fd;
};

} // namespace analyse
