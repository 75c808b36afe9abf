// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingDesktop.h"

#include "platform/window/Window.h"

#include <algorithm>

namespace platform {

namespace {

// Writes into the desktop's public fields, so a case can read them after the progress is gone. It
// holds only a reference, so the desktop must outlive it.
class RecordedProgress : public Progress {
public:
    explicit RecordedProgress(RecordingDesktop &desk) : m_desk(desk) {
        m_desk.progressSteps.emplace_back();
        m_desk.progressShown = true;
    }
    ~RecordedProgress() override { m_desk.progressShown = false; }
    RecordedProgress(const RecordedProgress &) = delete;
    RecordedProgress &operator=(const RecordedProgress &) = delete;

    void step(int done, const QString &text) override {
        m_desk.progressSteps.back().append(text);
        // Once set, the cancellation stays. With cancelAfterSteps = 2, step(1) goes on and step(2)
        // cancels; a negative value switches this off.
        if (m_desk.cancelAfterSteps >= 0 && done >= m_desk.cancelAfterSteps)
            m_cancelled = true;
    }
    bool cancelled() override { return m_cancelled; }

private:
    RecordingDesktop &m_desk;
    bool m_cancelled = false;
};

} // namespace

RecordingDesktop::RecordingDesktop() {
    setDesktop(this);
}

RecordingDesktop::~RecordingDesktop() {
    // Uninstalls only itself: if another desktop has been set since, that one stays in place.
    if (&desktop() == this)
        setDesktop(nullptr);
}

base::FolderItem RecordingDesktop::chooseFolder() {
    if (folderAnswers.empty())
        return base::FolderItem();
    base::FolderItem f = folderAnswers.front();
    folderAnswers.pop_front();
    return f;
}

void RecordingDesktop::messageBox(const QString &text) {
    // Recorded before the callback runs, so onMessage already finds the text in messages.
    messages.append(text);
    if (onMessage)
        onMessage(text);
}

bool RecordingDesktop::ask(const QString &text, const QString &) {
    questions.append(text);
    return answer;
}

void RecordingDesktop::beep() {
    ++beeps;
}
bool RecordingDesktop::openUrl(const QString &url) {
    openedUrls.append(url);
    return urlsOpen;
}
bool RecordingDesktop::optionKeyDown() {
    // The callback comes before the read, so it can still change the answer to this very question.
    if (onOptionKey)
        onOptionKey();
    return option;
}
void RecordingDesktop::setClipboardText(const QString &text) {
    clipboard = text;
}
QString RecordingDesktop::clipboardText() {
    return clipboard;
}
void RecordingDesktop::dragText(QWidget *, const QString &text) {
    drags.append(text);
}

void RecordingDesktop::runModal(ModalWindow &window) {
    ++modalRuns;
    window.modalShow();
}

} // namespace platform

namespace platform {

std::unique_ptr<Progress> RecordingDesktop::beginProgress(int) {
    return std::make_unique<RecordedProgress>(*this);
}

qint64 RecordingDesktop::availableMemory() {
    // Counts the earlier questions, so the first gets the full amount. With memory 100 and
    // memoryPerQuery 30 the answers are 100, 70, 40, 10 and then 0. Questions answered -1 count
    // too.
    const int earlier = memoryQueries++;
    if (memory < 0)
        return -1;
    return std::max<qint64>(0, memory - memoryPerQuery * earlier);
}

} // namespace platform
