#include "app/App.h"

#include "about/UeberFenster.h"
#include "instrument/InstrWindow.h"
#include "menus/Menu1.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"

namespace {

const QString kTopFolderName = QStringLiteral("klano ƒ");

// Case-insensitive. Both names are brought to the composed form first,
// since some file systems hand out names decomposed.
bool sameFolderName(const QString &a, const QString &b) {
    return QString::compare(a.normalized(QString::NormalizationForm_C),
                            b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive) == 0;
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
        const base::FolderItem parent = folder.parent();
        if (!parent.isNone() && sameFolderName(parent.name(), kTopFolderName)) {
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
