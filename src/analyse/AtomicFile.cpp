// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace analyse {

namespace {

std::atomic<unsigned> g_counter{0};

// Writes all of `text` to `fd`, then syncs it: a full disk may show only
// at the sync, where the file system allocates late (or on a network).
ErrorCode writeAndSync(int fd, const std::string &text) {
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= std::size_t(n);
    }
    if (::fsync(fd) != 0)
        return errno;
    return 0;
}

// A new file at `path`, never one that exists; the mode as umask leaves
// it, like any other file the user makes.
int createNew(const fs::path &path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ErrorCode closeChecked(int fd) {
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// The whole of `from`, or the error that stopped reading it.
ErrorCode readWhole(const fs::path &from, std::string &text) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const ErrorCode error = n < 0 ? errno : 0;
            ::close(in);
            return error;
        }
        text.append(buffer, std::size_t(n));
    }
}

fs::path numberedName(const fs::path &name, int number) {
    if (number == 1)
        return name;
    return name.stem().string() + " (" + std::to_string(number) + ")" + name.extension().string();
}

} // namespace

bool diskFull(ErrorCode code) {
    return code == ENOSPC || code == EDQUOT;
}

PendingFile::~PendingFile() {
    discard();
}

PendingFile::PendingFile(PendingFile &&other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)) {
    other.m_temporary.clear();
}

PendingFile &PendingFile::operator=(PendingFile &&other) noexcept {
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        m_temporary = std::move(other.m_temporary);
        other.m_temporary.clear();
    }
    return *this;
}

void PendingFile::discard() {
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

ErrorCode PendingFile::write(const fs::path &target, const std::string &text) {
    discard();
    m_target = target;
    int fd = -1;
    fs::path temporary;
    while (fd < 0) {
        temporary = target.parent_path() / (kTemporaryPrefix + std::to_string(::getpid()) + '-' +
                                            std::to_string(g_counter++) + ".tmp");
        fd = createNew(temporary);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    m_temporary = temporary;
    ErrorCode error = writeAndSync(fd, text);
    if (const ErrorCode closed = closeChecked(fd); !error)
        error = closed;
    if (error)
        discard();
    return error;
}

ErrorCode PendingFile::commit() {
    if (m_temporary.empty())
        return EINVAL;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return errno;
    m_temporary.clear();
    return 0;
}

void syncFolder(const fs::path &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder (EINVAL); their renames are
    // as durable as they get.
    ::fsync(fd);
    ::close(fd);
}

std::string keepCopy(const fs::path &file, const fs::path &keepFolder, ErrorCode &error) {
    error = 0;
    if (::mkdir(keepFolder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    const fs::path name = file.filename();
    for (int number = 1;; ++number) {
        const fs::path kept = keepFolder / numberedName(name, number);
        if (::link(file.c_str(), kept.c_str()) == 0)
            return kept.filename().string();
        if (errno == EEXIST)
            continue;
        // FAT and exFAT, as on many memory cards, have no links.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK &&
            errno != ENOSYS) {
            error = errno;
            return {};
        }
        // The folder is locked, so no other run takes the name between
        // the look and the rename.
        std::error_code exists;
        if (fs::exists(kept, exists))
            continue;
        std::string text;
        PendingFile copy;
        if ((error = readWhole(file, text)) || (error = copy.write(kept, text)) ||
            (error = copy.commit()))
            return {};
        syncFolder(keepFolder);
        return kept.filename().string();
    }
}

void removeLeftovers(const fs::path &folder) {
    std::error_code error;
    const std::string prefix = kTemporaryPrefix;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0 && entry.is_regular_file(error))
            ::unlink(entry.path().c_str());
    }
}

int FolderLock::open(const fs::path &folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool FolderLock::tryLock() {
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // Only another holder makes the run wait; a file system without locks
    // lets it go on.
    return result == 0 || errno != EWOULDBLOCK;
}

void FolderLock::lock() {
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace analyse
