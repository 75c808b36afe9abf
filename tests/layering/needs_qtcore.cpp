// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs Qt Core. It must not build on the analyser's core, which
// is plain C++, and must build once Qt Core is added (check.cmake).

#include <QString>

int main() {
    return int(QString("klano").size()) == 5 ? 0 : 1;
}
