// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the instrument window suites: CONTENTS lines, the oboe folder
// with its tone files, opening a folder in a window, its list and selection,
// and what each suite does before and between its cases.

#include "../support/RecordingDesktop.h"
#include "../support/TestDatabase.h"
#include "../support/TestSession.h"
#include "app/App.h"
#include "instrument/InstrWindow.h"
#include "instrument/core/Contents.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"
#include "spectrum/SpectWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <QtTest>
#include <sys/stat.h>

namespace instrtest {

using base::FolderItem;
using platform::CheckBox;
using platform::Label;
using platform::ListBox;
using platform::PushButton;

// A CONTENTS line with every field at its columns.
inline QByteArray line(const char *ton, const char *harmonics, const char *measured) {
    return QStringLiteral("%1   1 %2 -12.0   261.63 %3          0.100  1.500   1234.5\n")
        .arg(QString::fromUtf8(ton), -3)
        .arg(QString::fromUtf8(harmonics), 3)
        .arg(QString::fromUtf8(measured), 8)
        .toUtf8();
}

inline std::shared_ptr<InstrWindow> open(const FolderItem &folder) {
    auto w = InstrWindow::create();
    w->setTitle(folder.name());
    w->InstrFolder = folder;
    w->OpenInstrument(folder.child(QStringLiteral("CONTENTS")));
    return w;
}

inline ListBox *listOf(const std::shared_ptr<InstrWindow> &w) {
    return w->control<ListBox>(QStringLiteral("ListBox1"));
}

inline QString countText(const std::shared_ptr<InstrWindow> &w) {
    return w->control<Label>(QStringLiteral("StaticText1"))->text();
}

inline void select(const std::shared_ptr<InstrWindow> &w, std::initializer_list<int> rows) {
    listOf(w)->clearSelection();
    for (int r : rows)
        listOf(w)->setSelected(r, true);
}

inline std::vector<std::shared_ptr<SpectWindow>>
spectWindows(const std::shared_ptr<InstrWindow> &w) {
    return {w->win.begin() + 1, w->win.end()};
}

inline platform::MenuItem *phaseItem() {
    return platform::MenuBar::current()->find("BearbeitenPhase");
}

// The oboe: five tones, four with a file; listed "CONTENTS", "Oboe C#4.txt",
// "oboe c4.txt", "oboe d4.txt", "oboe f4.txt".
inline QByteArray oboeContents() {
    return line(" C4", " 12", "  261.50") + line("C#4", "  9", "  277.20 ") +
           line(" D4", "  7", "293.70") + line(" E4", "  5", "  329.60") +
           line(" F4", " 20", "  349.20");
}
inline const QStringList OboeFiles{"oboe c4.txt", "Oboe C#4.txt", "oboe d4.txt", "oboe f4.txt"};

// The desktop double and the oboe's folder, held by each suite.
struct OboeSession {
    platform::RecordingDesktop desk;
    TestDatabase db;
    FolderItem oboe;

    void startOboeSession() {
        startTestApplication();
        oboe = db.instrument(QStringLiteral("Oboe"), oboeContents(), OboeFiles);
    }

    void endOboeCase() {
        desk.option = false;
        closeAllWindows();
        desk.messages.clear();
        desk.drags.clear();
        desk.clipboard.clear();
        desk.questions.clear();
        desk.answer = false;
        phaseItem()->setChecked(false);
    }
};

} // namespace instrtest
