// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test double of the desktop: answers folder choices from a script,
// records what the program showed, and holds the Option key as told.
// Installs itself while it lives.

#include "base/FolderItem.h"
#include "platform/desktop/Desktop.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace platform {

class RecordingDesktop : public Desktop {
public:
    RecordingDesktop();
    ~RecordingDesktop() override;
    RecordingDesktop(const RecordingDesktop &) = delete;
    RecordingDesktop &operator=(const RecordingDesktop &) = delete;

    std::deque<base::FolderItem> folderAnswers; // an empty script answers "cancel"
    QStringList messages;
    QStringList questions;
    bool answer = false; // what every question is answered: false cancels
    int beeps = 0;
    QStringList openedUrls;
    bool urlsOpen = true; // false: no launcher opens an address
    bool option = false;
    QString clipboard;
    QStringList drags;
    int modalRuns = 0;
    // Called when a message box is shown, e.g. to change state mid-command.
    std::function<void(const QString &)> onMessage;
    // Called whenever the program asks for the Option key.
    std::function<void()> onOptionKey;

    // Progress: one entry per progress shown, with the text of each step.
    std::vector<QStringList> progressSteps;
    bool progressShown = false; // a progress is on screen now
    // The user presses "Abbrechen" once this many steps are done; -1: never.
    int cancelAfterSteps = -1;

    // The system's free memory: what the first question is answered, each
    // later one memoryPerQuery less (as if each window opened in between
    // took that much); -1: the system does not tell.
    qint64 memory = -1;
    qint64 memoryPerQuery = 0;
    int memoryQueries = 0;

    base::FolderItem chooseFolder() override;
    void messageBox(const QString &text) override;
    bool ask(const QString &text, const QString &acceptCaption) override;
    void beep() override;
    bool openUrl(const QString &url) override;
    bool optionKeyDown() override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void dragText(QWidget *source, const QString &text) override;
    // Shows the window and returns at once; the test dismisses it.
    void runModal(ModalWindow &window) override;
    std::unique_ptr<Progress> beginProgress(int total) override;
    qint64 availableMemory() override;
};

} // namespace platform
