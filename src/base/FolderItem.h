// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A handle on a file or folder: a path plus the operations the program needs.
// A default-constructed item is "none".

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace base {

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(const QString &path);

    bool isNone() const { return m_path.isEmpty(); }
    explicit operator bool() const { return !isNone(); }

    QString name() const;
    FolderItem parent() const; // none for a volume root or for none
    bool exists() const;
    bool isDirectory() const;
    // A plain file this process may read (not a folder, pipe or device).
    bool isReadableFile() const;
    qint64 length() const; // bytes; 0 when missing or a folder
    FolderItem child(const QString &name) const;

    // Folder listing: sorted by name case-insensitively, then exactly; hidden
    // entries (names starting with ".") are left out.
    std::vector<FolderItem> entries() const;
    int count() const;
    FolderItem item(int index1) const; // entries from 1; none when out of range

    QString absolutePath() const;

    // Every line of the file, or nothing when it cannot be read.
    std::optional<QStringList> readLines(qsizetype maxLines = -1) const;

    bool operator==(const FolderItem &other) const { return m_path == other.m_path; }

private:
    QString m_path;
};

} // namespace base
