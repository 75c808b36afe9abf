// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Switches Qt's accessibility on as a screen reader's bridge does when it
// starts listening: only then does Qt hand on what it tells assistive
// technology, here to the suite's update handler. (The platform's switch is
// in Qt's private headers, package qt6-base-private-dev.)

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// False where the platform has no accessibility at all.
inline bool switchAccessibilityOn(QAccessible::UpdateHandler handler) {
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *accessibility = platform ? platform->accessibility() : nullptr;
    if (!accessibility)
        return false;
    QAccessible::installUpdateHandler(handler);
    accessibility->setActive(true);
    return QAccessible::isActive();
}
