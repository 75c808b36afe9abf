// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"

#include "about/UeberFenster.h"
#include "instrument/InstrWindow.h"
#include "menus/Menu1.h"
#include "platform/application/MenuBar.h"
#include "platform/desktop/Desktop.h"

#include <QFileInfo>

namespace {

const QString kTopFolderName = QStringLiteral("klano ƒ");

// Case-insensitive. Both names are brought to the composed form first,
// since some file systems hand out names decomposed.
bool sameFolderName(const QString &a, const QString &b) {
    return QString::compare(a.normalized(QString::NormalizationForm_C),
                            b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive) == 0;
}

// Whether folder lies directly inside the top folder: as chosen, or once
// every link on its way is resolved. A user who cannot type "ƒ" reaches the
// database through a link of a plain name, or the instrument folder through a
// link of its own; a folder is judged by where it lies, whichever way the user
// reached it.
bool liesInTopFolder(const base::FolderItem &folder) {
    const base::FolderItem parent = folder.parent();
    if (!parent.isNone() && sameFolderName(parent.name(), kTopFolderName))
        return true;
    // Empty for a dangling link or a loop of links.
    const QString resolved = QFileInfo(folder.absolutePath()).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    const base::FolderItem realParent = base::FolderItem(resolved).parent();
    return !realParent.isNone() && sameFolderName(realParent.name(), kTopFolderName);
}

} // namespace

app::app() {
    setIdleHint(QStringLiteral("Kein Instrument geöffnet.\nÖffnen Sie einen Instrumentenordner mit "
                               "„Ablage“ › „Öffnen“."));
    Constructor();
}

app::~app() = default;

void app::Event_Open() {
    Rand = 32;
}

void app::Event_NewDocument() {
    openChosenFolder();
}

void app::Event_EnableMenuItems() {
    ::AblageÖffnen()->setEnabled(true);
    ::Ueber()->setEnabled(true);
}

bool app::_Ueber_Action() {
    auto w = UeberFenster::instance();
    platform::desktop().runModal(*w);
    return true;
}

bool app::_AblageÖffnen_Action() {
    openChosenFolder();
    return true;
}

void app::openChosenFolder() {
    const base::FolderItem folder = platform::desktop().chooseFolder();
    if (!check(folder))
        return;
    auto w = InstrWindow::create();
    w->setTitle(folder.name());
    w->InstrFolder = folder;
    w->OpenInstrument(App()->ContentFile);
}

bool app::check(const base::FolderItem &folder) {
    QString firstLine;
    if (!folder.isNone() && folder.isDirectory()) {
        if (liesInTopFolder(folder)) {
            ContentFile = folder.child(QStringLiteral("CONTENTS"));
            if (static_cast<qint64>(ContentFile.length()) > 0)
                return true;
            firstLine = QStringLiteral("Konnte die 'CONTENTS'-Daten nicht finden") + QChar(13);
        }
    }
    platform::desktop().beep();
    platform::desktop().messageBox(firstLine +
                                   QStringLiteral("Bitte wählen Sie einen Instrumentenordner im "
                                                  "Ordner \"klano ƒ\""));
    return false;
}
