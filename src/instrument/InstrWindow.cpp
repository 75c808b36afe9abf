// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/InstrWindow.h"

#include "base/Numbers.h"
#include "instrument/core/Contents.h"
#include "instrument/core/SpokenCells.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"
#include "platform/desktop/Desktop.h"
#include "platform/window/Legibility.h"
#include "platform/windowsystem/WindowBatch.h"
#include "platform/windowsystem/WindowSystem.h"
#include "spectrum/SpectWindow.h"

using platform::CheckBox;
using platform::Label;
using platform::ListBox;
using platform::PushButton;

namespace {

platform::WindowSettings instrWindowSettings() {
    return {
        .title = QStringLiteral("Instrument"),
        .contentSize = QSize(640, 478),
        .minimumSize = QSize(640, 300),
        .maximumSize = QSize(1280, 800),
    };
}

const QString kCountLabelText = QStringLiteral("Anzahl der Töne: ");
const QString kTooManyTonesText =
    QStringLiteral("Die Datei 'CONTENTS' hat mehr als %1 Zeilen; nur die ersten %1 werden gezeigt.")
        .arg(instrument::kMaxTones);

} // namespace

// The list box asks the rows for every cell it shows.
class InstrWindow::Rows : public instrument::ToneList, public platform::ListRows {
public:
    using instrument::ToneList::ToneList;
    int rowCount() const override { return instrument::ToneList::rowCount(); }
    QString cell(int row, int column) const override {
        return instrument::ToneList::cell(row, column);
    }
    QString accessibleCell(int row, int column, const QString &) const override {
        return instrument::spokenCell(column, cell(row, column));
    }
};

std::shared_ptr<InstrWindow> InstrWindow::create() {
    auto w = std::make_shared<InstrWindow>();
    platform::Window::registerWindow(w);
    return w;
}

InstrWindow::InstrWindow() : platform::Window(instrWindowSettings()) {
    constexpr unsigned kBottomLeft = platform::AnchorLeft | platform::AnchorBottom;
    auto *list = addControl<ListBox>(
        QStringLiteral("ListBox1"), QRect(20, 14, 600, 430), platform::AnchorAll,
        QStringList{QStringLiteral("Ton"), QStringLiteral("Nr."), QStringLiteral("Obertöne"),
                    QStringLiteral("Pegel"), QStringLiteral("Frequenz"),
                    QStringLiteral("(gemessen)"), QStringLiteral("Start"), QStringLiteral("Dauer"),
                    QStringLiteral("Spektral"), QStringLiteral("Name"), QStringLiteral("Pfad")});
    list->setColumnWidths(QStringLiteral("52,48,68,56,82,82,68,68,82,0,*"));
    list->setAccessibleName(QStringLiteral("Töne"));
    list->setFontPointSize(12);
    list->on.change = [this] { ListBox1_Change(); };
    list->on.doubleClick = [this] { ListBox1_DoubleClick(); };
    list->on.dragRow = [this](QString &text, int row) { return ListBox1_DragRow(text, row); };

    auto *button = addControl<PushButton>(QStringLiteral("ButtonZeigen"), QRect(20, 452, 110, 20),
                                          kBottomLeft, QStringLiteral("Zeigen"));
    button->setEnabled(false);
    button->on.action = [this] { ButtonZeigen_Action(); };
    // In the desktop's size as long as "Zeigen" fits the 20-pixel button.
    platform::fitTextToHeight(*button);

    auto *hint = addControl<Label>(QStringLiteral("StaticText3"), QRect(149, 453, 160, 20),
                                   kBottomLeft, QStringLiteral("(Bitte Ton /Töne wählen)"));
    hint->setFontPointSize(12);

    auto *phase = addControl<CheckBox>(QStringLiteral("Phase"), QRect(321, 453, 130, 20),
                                       kBottomLeft, QStringLiteral("Phasen anzeigen"));
    phase->setValue(false);
    phase->setFontPointSize(12);
    phase->on.action = [this] { Phase_Action(); };

    auto *count = addControl<Label>(QStringLiteral("StaticText1"), QRect(462, 453, 160, 20),
                                    kBottomLeft, QStringLiteral("Anzahl der Töne:"));
    count->setFontPointSize(12);

    setTabOrder({list, button, phase});
    setDefaultButton(QStringLiteral("ButtonZeigen"));

    AddMenuHandlers();
}

ListBox *InstrWindow::list() const {
    return control<ListBox>(QStringLiteral("ListBox1"));
}
PushButton *InstrWindow::showButton() const {
    return control<PushButton>(QStringLiteral("ButtonZeigen"));
}
Label *InstrWindow::hintLabel() const {
    return control<Label>(QStringLiteral("StaticText3"));
}
CheckBox *InstrWindow::phaseBox() const {
    return control<CheckBox>(QStringLiteral("Phase"));
}
Label *InstrWindow::countLabel() const {
    return control<Label>(QStringLiteral("StaticText1"));
}

void InstrWindow::AddMenuHandlers() {
    AddMenuHandler(QStringLiteral("AblageSchließen"), [this] { return _AblageSchließen_Action(); });
    AddMenuHandler(QStringLiteral("BearbeitenPhase"), [this] { return _BearbeitenPhase_Action(); });
    AddMenuHandler(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
}

void InstrWindow::OpenInstrument(const base::FolderItem &contentFile) {
    auto *list = this->list();
    auto *count = countLabel();

    // The application checked the file before creating the window, but it may
    // have vanished or become a folder since; the window then stays, empty.
    // One line more than can be listed tells whether any were left out.
    std::optional<QStringList> lines = contentFile.readLines(instrument::kMaxTones + 1);
    if (!lines) {
        count->setText(kCountLabelText + QString::number(list->rowCount()));
        platform::desktop().messageBox(
            QStringLiteral("Die Datei 'CONTENTS' konnte nicht gelesen werden."));
        return;
    }

    const bool tooMany = lines->size() > instrument::kMaxTones;
    if (tooMany)
        lines->resize(instrument::kMaxTones);
    m_rows = std::make_shared<Rows>(*lines);
    list->setRows(m_rows);

    count->setText(kCountLabelText + QString::number(list->rowCount()));
    ReadFileList();
    if (tooMany)
        platform::desktop().messageBox(kTooManyTonesText);
}

void InstrWindow::ReadFileList() {
    if (!m_rows)
        return; // no CONTENTS rows to match

    // Listed once; the rows are matched against this one snapshot.
    const std::vector<base::FolderItem> entries = InstrFolder.entries();
    // Every entry's path is the folder's path followed by the entry's name,
    // so the names are cut from the paths: asking each entry for its name
    // costs as much again as the listing.
    const QString prefix =
        entries.empty() ? QString()
                        : entries.front().absolutePath().chopped(entries.front().name().size());
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (const base::FolderItem &e : entries) {
        const QString path = e.absolutePath();
        names.append(path.startsWith(prefix) ? path.sliced(prefix.size()) : e.name());
    }

    m_rows->setToneFiles(names, prefix, instrument::matchToneFiles(m_rows->tones(), names));
    list()->rowsChanged();
}

void InstrWindow::ListBox1_Change() {
    const bool any = list()->selectedCount() > 0;
    showButton()->setEnabled(any);
    hintLabel()->setVisible(!any);
}

void InstrWindow::ListBox1_DoubleClick() {
    auto *list = this->list();
    const int row = list->currentRow();
    if (row < 0)
        return; // no row to tell about
    platform::desktop().messageBox(
        QStringLiteral("Filename:\r") + list->cell(row, instrument::column::kName) +
        QStringLiteral("\r\rPath:\r") + list->cell(row, instrument::column::kPfad));
}

bool InstrWindow::ListBox1_DragRow(QString &dragText, int /*row*/) {
    // The text describes the selection, not just the row under the pointer.
    const QString summary = FormatRow();
    if (summary.isEmpty())
        return false; // nothing selected: no drag rather than an empty one
    dragText = summary;
    return true;
}

qint64 InstrWindow::windowMemory() {
    return platform::picturesHandedToCompositor() ? kWindowMemoryWayland : kWindowMemory;
}

void InstrWindow::ButtonZeigen_Action() {
    auto *list = this->list();
    // Every selected row, however long the list.
    const std::vector<int> selected = list->selectedRows();
    const bool withPhases = phaseBox()->value();
    // Each window holds a screen's worth of picture: a whole folder opened at
    // once would exhaust the memory, so a big selection asks first.
    if (selected.size() > kMaxWindowsUnasked &&
        !platform::desktop().ask(QStringLiteral("Sollen ") + QString::number(selected.size()) +
                                     QStringLiteral(" Spektrumfenster geöffnet werden?"),
                                 QStringLiteral("Öffnen")))
        return;

    // Its windows open in step with the window system, and the last one
    // comes to the front once they are all open (after the progress has
    // gone, which is made after it).
    platform::WindowBatch batch;
    // A long batch shows how far it has come, and the user may stop it:
    // between windows the events are handled, the progress's among them.
    std::unique_ptr<platform::Progress> progress;
    if (selected.size() > kMaxWindowsUnasked)
        progress = platform::desktop().beginProgress(int(selected.size()));
    // Held: the events handled between windows must not take the window away
    // under the command.
    const std::shared_ptr<InstrWindow> self =
        std::static_pointer_cast<InstrWindow>(shared_from_this());
    const QString total = QString::number(selected.size());

    int opened = 0;
    for (int r : selected) {
        if (progress) {
            progress->step(opened, QStringLiteral("Spektrumfenster ") +
                                       QString::number(opened + 1) + QStringLiteral(" von ") +
                                       total + QStringLiteral(" …"));
            if (progress->cancelled() || isClosed())
                return;
        }
        batch.beforeNextWindow();
        if (isClosed() || (progress && progress->cancelled()))
            return;
        // Each window holds its pictures, and the X server a copy: a window
        // that would leave the system too little to go on is not opened.
        const qint64 freeMemory = platform::desktop().availableMemory();
        if (freeMemory >= 0 && freeMemory < kMemoryReserve + windowMemory()) {
            progress.reset();
            platform::desktop().messageBox(
                QStringLiteral("Für weitere Spektrumfenster ist nicht genug Arbeitsspeicher frei. "
                               "Geöffnet wurden ") +
                QString::number(opened) + QStringLiteral(" von ") + total + u'.');
            return;
        }
        const QString name = list->cell(r, instrument::column::kName);
        const QString path = list->cell(r, instrument::column::kPfad);
        if (path.isEmpty()) {
            progress.reset();
            platform::desktop().messageBox(QStringLiteral("Keine zu") + name +
                                           QStringLiteral("gehörige Datei gefunden"));
            return;
        }
        const base::FolderItem file(path);
        if (!file.exists()) {
            // Removed since the list was read.
            progress.reset();
            platform::desktop().messageBox(QStringLiteral("Die Datei ") + name +
                                           QStringLiteral(" wurde nicht gefunden."));
            return;
        }
        if (!file.isReadableFile()) {
            // A folder or a pipe under the tone's name, or no permission:
            // there is no tone to show.
            progress.reset();
            platform::desktop().messageBox(QStringLiteral("Die Tondatei ") + name +
                                           QStringLiteral(" konnte nicht gelesen werden."));
            return;
        }

        auto spect = SpectWindow::create();
        win.push_back(spect);
        spect->mywin = self;
        spect->TonFile = file;
        spect->Anzahl =
            base::toInteger(base::lenientNumber(list->cell(r, instrument::column::kObertöne)));
        spect->Freq = base::lenientNumber(list->cell(r, instrument::column::kGemessen));
        spect->Phase = withPhases;
        spect->ReadFile(file);
        spect->showOver(*this);
        ++opened;
    }
}

void InstrWindow::Phase_Action() {
    BearbeitenPhase()->setChecked(phaseBox()->value());
}

QString InstrWindow::FormatRow() {
    auto *list = this->list();
    return instrument::formatRowSummary(
        InstrFolder.name(), [list](int row, int column) { return list->cell(row, column); },
        list->selectedRows(), list->currentRow());
}

bool InstrWindow::_AblageSchließen_Action() {
    close();
    return true;
}

bool InstrWindow::_BearbeitenPhase_Action() {
    auto *phase = phaseBox();
    phase->setValue(!phase->value());
    BearbeitenPhase()->setChecked(!BearbeitenPhase()->isChecked());
    return true;
}

bool InstrWindow::_EditCopy_Action() {
    // With nothing selected the clipboard keeps what it holds.
    const QString summary = FormatRow();
    if (!summary.isEmpty())
        platform::desktop().setClipboardText(summary);
    return true;
}

void InstrWindow::Event_EnableMenuItems() {
    AblageSchließen()->setEnabled(true);
    AblageSchließen()->setCaption(QStringLiteral("Schließen"));
    AblageSchließen()->setShortcutText(QStringLiteral("Cmd-W"));
    BearbeitenPhase()->setEnabled(true);
}

void InstrWindow::Event_Close() {
    if (!closeSpect)
        Closeall();
}

void InstrWindow::Closeall() {
    // A spectrum window closed here calls back into Closeall while the Option
    // key is held. That call would walk win again and close the next window,
    // whose close calls back once more: one level deeper for every window,
    // which a batch of thousands turns into a stack overflow. The walk that
    // runs already closes every window the nested call would, in the same
    // order, and clears closeSpect at its end, so the nested call leaves it
    // to that walk.
    if (m_closingAll)
        return;
    m_closingAll = true;
    // The walk re-reads the size and holds each window while closing it. No
    // entry is removed: every window closed here is marked away first.
    for (std::size_t i = 1; i < win.size(); ++i) {
        const std::shared_ptr<SpectWindow> spect = win[i];
        if (!spect || spect->mywin.lock().get() != this)
            continue;
        spect->away = true;
        spect->close();
    }
    m_closingAll = false;
    closeSpect = false;
}
