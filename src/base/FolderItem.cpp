// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FolderItem.h"

#include "base/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace base {

FolderItem::FolderItem(const QString &path) {
    if (!path.isEmpty())
        m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A volume root has no last component; its name is the root path itself, so
// it never looks like an empty name.
QString FolderItem::name() const {
    if (isNone())
        return QString();
    if (QDir(m_path).isRoot())
        return m_path;
    return QFileInfo(m_path).fileName();
}

FolderItem FolderItem::parent() const {
    if (isNone() || QDir(m_path).isRoot())
        return FolderItem();
    return FolderItem(QFileInfo(m_path).absolutePath());
}

bool FolderItem::exists() const {
    return !isNone() && QFileInfo::exists(m_path);
}

bool FolderItem::isDirectory() const {
    return !isNone() && QFileInfo(m_path).isDir();
}

bool FolderItem::isReadableFile() const {
    if (isNone())
        return false;
    const QFileInfo info(m_path);
    return info.isFile() && info.isReadable();
}

qint64 FolderItem::length() const {
    if (isNone())
        return 0;
    const QFileInfo info(m_path);
    if (!info.exists() || info.isDir())
        return 0;
    return info.size();
}

FolderItem FolderItem::child(const QString &name) const {
    if (isNone())
        return FolderItem();
    return FolderItem(m_path.endsWith(u'/') ? m_path + name : m_path + u'/' + name);
}

// Lists the folder once per call; callers walking every entry should keep the
// vector rather than call item() in a loop.
std::vector<FolderItem> FolderItem::entries() const {
    std::vector<FolderItem> result;
    if (isNone())
        return result;
    const QDir dir(m_path);
    QStringList names =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    names.removeIf([](const QString &n) { return n.startsWith(u'.'); });
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // Listed names are plain components, so the paths need no cleaning.
    const QString prefix = m_path.endsWith(u'/') ? m_path : m_path + u'/';
    result.reserve(std::size_t(names.size()));
    for (const QString &n : names) {
        FolderItem entry;
        entry.m_path = prefix + n;
        result.push_back(std::move(entry));
    }
    return result;
}

int FolderItem::count() const {
    return int(entries().size());
}

FolderItem FolderItem::item(int index1) const {
    if (index1 < 1)
        return FolderItem();
    const std::vector<FolderItem> all = entries();
    if (std::size_t(index1) > all.size())
        return FolderItem();
    return all[std::size_t(index1) - 1];
}

QString FolderItem::absolutePath() const {
    return QDir::toNativeSeparators(m_path);
}

std::optional<QStringList> FolderItem::readLines(qsizetype maxLines) const {
    if (isNone())
        return std::nullopt;
    return readTextLines(m_path, maxLines);
}

} // namespace base
