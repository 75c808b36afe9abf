#include "RecordingDesktop.h"

#include "platform/Window.h"

namespace platform {

RecordingDesktop::RecordingDesktop() {
    setDesktop(this);
}

RecordingDesktop::~RecordingDesktop() {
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
void RecordingDesktop::openUrl(const QString &url) {
    openedUrls.append(url);
}
bool RecordingDesktop::optionKeyDown() {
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

void RecordingDesktop::runModal(Window &window) {
    ++modalRuns;
    window.show();
}

} // namespace platform
