// SPDX-License-Identifier: GPL-3.0-or-later
// Roles to assistive technology: a document window is a window named by its
// title, the framework's dialog frame and Qt's message boxes are modal
// dialogs whose text is their description, and a list's cells say their
// column.
#include "../support/CloseWindows.h"
#include "platform/accessibility/Accessible.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <memory>

using namespace platform;

// Qt Test carries column values in a QVariant, so the frame type has to be known to the meta-type
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(platform::WindowFrame)

class TstAccessible : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test and each data row, also after a failed check, so no window
    // stays behind for the next one.
    void cleanup() { closeAllWindows(); }

    void windowRoles_data() {
        QTest::addColumn<WindowFrame>("frame");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("modal");
        // The role travels as an int, which spares a meta-type declaration for QAccessible::Role.
        QTest::newRow("document") << WindowFrame::Document << int(QAccessible::Window) << false;
        QTest::newRow("modal dialog")
            << WindowFrame::MovableModal << int(QAccessible::Dialog) << true;
    }
    void windowRoles() {
        QFETCH(WindowFrame, frame);
        QFETCH(int, role);
        QFETCH(bool, modal);
        WindowSettings settings;
        settings.title = QStringLiteral("Erster");
        settings.contentSize = QSize(300, 200);
        settings.frame = frame;
        auto w = std::make_shared<Window>(settings);
        Window::registerWindow(w);
        // The interface is fetched once and read again after setTitle and
        // setAccessibleDescription, so its texts must follow the window and not be fixed at the
        // first query.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w->widget());
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        // The modal flag is a one-bit field; the cast gives QCOMPARE two operands of the same
        // type.
        QCOMPARE(bool(iface->state().modal), modal);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Erster"));
        w->setTitle(QStringLiteral("Zweiter"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Zweiter"));
        w->setAccessibleDescription(QStringLiteral("Was er zeigt."));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Was er zeigt."));
    }

    void messageBoxIsAModalDialog() {
        // This comes before the first query because Qt keeps the interface it has made for an
        // object.
        installAccessibleRoles();
        QMessageBox box;
        box.setWindowTitle(QStringLiteral("KLANO Reader"));
        box.setText(QStringLiteral("Die Datei fehlt."));
        box.setWindowModality(Qt::ApplicationModal);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QVERIFY(iface->state().modal);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("KLANO Reader"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Die Datei fehlt."));
        // The box is never shown, so the modal state has to follow the property, through the
        // interface already fetched.
        box.setWindowModality(Qt::NonModal);
        QVERIFY(!iface->state().modal);
    }

    // Without rows of its own knowledge a list says each cell's heading
    // before its text.
    void listCellsSayTheirColumn() {
        WindowSettings settings;
        settings.title = QStringLiteral("L");
        settings.contentSize = QSize(300, 200);
        auto w = std::make_shared<Window>(settings);
        Window::registerWindow(w);
        auto *list =
            w->addControl<ListBox>(QStringLiteral("List"), QRect(0, 0, 300, 200), AnchorAll,
                                   QStringList{QStringLiteral("Ton"), QStringLiteral("Nr.")});
        list->setAccessibleName(QStringLiteral("Töne"));
        list->addRow(QStringLiteral("a4"));
        // The two leading spaces must be gone from the spoken name, "Nr. 7", yet still be there
        // when the cell itself is read at the end.
        list->setCell(0, 1, QStringLiteral("  7"));
        // Only column 0 is given here, so cell (1, 1) stays empty and its name is the heading
        // alone, with no trailing space.
        list->addRow(QStringLiteral("h4"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list->widget());
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Töne"));
        QAccessibleTableInterface *table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Ton a4"));
        QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Nr. 7"));
        QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("Nr."));
        QCOMPARE(list->cell(0, 1), QStringLiteral("  7"));
    }
};

QTEST_MAIN(TstAccessible)
#include "tst_accessible.moc"
