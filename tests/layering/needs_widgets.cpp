// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs Qt Widgets: its header and its library. It must not
// build on klano_base or klano_core alone, and must build once Qt Widgets
// is added (check.cmake), so the failure is the missing Widgets and nothing
// else.

#include <QWidget>

int main() {
    QWidget w;
    return w.isWindow() ? 0 : 1;
}
