// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas as assistive technology sees it: a named table whose rows are
// what the program lists of its picture (CanvasTable), with the row the
// keyboard is on as its focused cell.

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

namespace platform {

class Canvas;
class CanvasTable;

class CanvasAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    CanvasAccessible(QWidget *widget, Canvas *owner);
    ~CanvasAccessible() override;

    // The index among the canvas's children of a cell.
    static int childIndex(const CanvasTable &table, int row, int column);

    void *interface_cast(QAccessible::InterfaceType t) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    const CanvasTable *table() const;
    Canvas *owner() const { return m_owner; }

private:
    void dropCells();

    Canvas *m_owner;
    // Cells are made when first asked for and registered with Qt, which
    // names them to the screen reader by their id.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

} // namespace platform
