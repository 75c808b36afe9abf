// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An instrument folder as the viewer reads it: the CONTENTS rows through its
// CONTENTS reader, each row's tone file through its matching, and that file
// through its tone-file reader.

#include "base/FolderItem.h"
#include "base/Numbers.h"
#include "instrument/core/Contents.h"
#include "spectrum/core/ToneFile.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace viewer {

struct Row {
    QStringList cells;         // the nine CONTENTS fields
    QString file;              // the matched tone file's name; empty when none
    int filesContaining;       // entries whose name contains the tone's name
    int harmonics;             // the "Obertöne" field as the show command takes it
    double measured;           // the "(gemessen)" field as the show command takes it
    spectrum::ToneTable table; // empty when the file could not be read
};

struct Folder {
    bool contentsRead = false;
    std::vector<Row> rows;
};

inline Folder read(const QString &folderPath) {
    Folder result;
    const base::FolderItem folder(folderPath);
    const auto lines = folder.child(QStringLiteral("CONTENTS")).readLines();
    if (!lines)
        return result;
    result.contentsRead = true;
    const std::vector<base::FolderItem> entries = folder.entries();
    QStringList names;
    for (const base::FolderItem &e : entries)
        names.append(e.name());
    QStringList tones;
    for (const QString &line : *lines) {
        Row row;
        row.cells = instrument::splitContentsLine(line);
        tones.append(row.cells[0]);
        row.harmonics = int(base::lenientNumber(row.cells[2]));
        row.measured = base::lenientNumber(row.cells[5]);
        row.filesContaining = 0;
        for (const QString &name : names)
            if (name.contains(row.cells[0], Qt::CaseInsensitive))
                ++row.filesContaining;
        result.rows.push_back(row);
    }
    const std::vector<int> matches = instrument::matchToneFiles(tones, names);
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        Row &row = result.rows[r];
        if (matches[r] < 0)
            continue;
        row.file = names[matches[r]];
        if (const auto table = spectrum::readToneFile(entries[std::size_t(matches[r])],
                                                      std::int32_t(row.harmonics)))
            row.table = *table;
    }
    return result;
}

// The "Ton" column of every row, in list order.
inline QStringList tones(const Folder &folder) {
    QStringList names;
    for (const Row &row : folder.rows)
        names << row.cells[0];
    return names;
}

} // namespace viewer
