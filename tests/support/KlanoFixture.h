// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database of the shell's suites (start-up, menus): a top folder
// "klano ƒ" with instrument folders, plus the look-alikes that must be
// refused.

#include "TestDatabase.h"
#include "TestSession.h"
#include "instrument/InstrWindow.h"
#include "platform/window/Window.h"

#include <memory>
#include <vector>

class KlanoFixture : public TestDatabase {
public:
    // One CONTENTS line with the fields at their columns.
    static QByteArray contentsLine() {
        return QByteArrayLiteral(
            " A4   1  12 -20.0   440.00   440.50          0.000  1.000   0.5000");
    }

    KlanoFixture() {
        writeFile("klano ƒ/Violine/CONTENTS", contentsLine() + "\n");
        makeDir("klano ƒ/Violine/Sub");
        writeFile("klano ƒ/Leer/CONTENTS", QByteArray());
        makeDir("klano ƒ/Ohne");
        makeDir("klano ƒ/Ordner/CONTENTS");
        writeFile("KLANO ƒ/Horn/CONTENTS", contentsLine() + "\n");
        writeFile("KLANO Ƒ/Tuba/CONTENTS", contentsLine() + "\n");
        writeFile("klano/Oboe/CONTENTS", contentsLine() + "\n");
    }

    static std::vector<std::shared_ptr<InstrWindow>> instrWindows() {
        std::vector<std::shared_ptr<InstrWindow>> result;
        for (const auto &w : platform::Window::openWindows())
            if (auto iw = std::dynamic_pointer_cast<InstrWindow>(w))
                result.push_back(iw);
        return result;
    }
};
