// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/CanvasAccessible.h"

#include "platform/controls/Canvas.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Presents a canvas's CanvasTable to assistive technology as an accessible table with one child
// per cell. Cells are made on first request in cellAt, registered with QAccessible and remembered
// by id; child, focusChild and selectedCells all go through it. A cell stores only its row and
// column and asks back through its table object, so texts, selection and focus reflect the canvas
// at the moment of the query. A model change or the table object's destruction drops the cells,
// and later requests build new ones.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(CanvasAccessible *table, QWidget *widget, int row, int column)
        : m_table(table), m_widget(widget), m_row(row), m_column(column) {}

    // The widget is tested first: once it is gone, m_table is not dereferenced.
    bool isValid() const override { return !m_widget.isNull() && m_table->table(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_widget ? m_widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_table; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    // A row beyond the end of the present table gives empty text. The announcement is the
    // description of column 0 in the current row only, the same cell that Canvas::setCurrentRow
    // reports as focused.
    QString text(QAccessible::Text t) const override {
        const CanvasTable *table = m_table->table();
        if (!table || m_row >= table->rowCount())
            return {};
        if (t == QAccessible::Name)
            return table->cell(m_row, m_column);
        if (t == QAccessible::Description && isCurrent() && m_column == 0)
            return m_table->owner()->announcement();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!m_widget)
            return {};
        // CanvasTable gives no positions, so every cell reports the screen rectangle of the whole
        // canvas.
        return QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        s.readOnly = true;
        if (isCurrent()) {
            s.selected = true;
            // The whole current row is selected, but only its first cell can be focused, in
            // agreement with focusChild.
            s.focused = m_column == 0 && m_widget && m_widget->hasFocus();
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return isCurrent(); }
    // No header cells exist as objects; headings are given as text by columnDescription and
    // rowDescription.
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return m_table; }

private:
    // With no current row the canvas holds -1, which matches no cell, since cellAt refuses
    // negative rows.
    bool isCurrent() const { return m_table->owner()->currentRow() == m_row; }

    CanvasAccessible *m_table;
    QPointer<QWidget> m_widget;
    int m_row;
    int m_column;
};

} // namespace

CanvasAccessible::CanvasAccessible(QWidget *widget, Canvas *owner)
    : QAccessibleWidget(widget, QAccessible::Table), m_owner(owner) {}

CanvasAccessible::~CanvasAccessible() {
    // Cells keep a plain pointer to this object, so they must not outlive it.
    dropCells();
}

void CanvasAccessible::dropCells() {
    // Deleting by id also takes the interface out of QAccessible's registry. The ids are cleared
    // afterwards so that cellAt does not look up a deleted cell.
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

// Null when the widget is gone or no table is set; the row and column counts then become 0, and so
// does childCount.
const CanvasTable *CanvasAccessible::table() const {
    return widget() ? m_owner->accessibleTable() : nullptr;
}

// Numbers cells row by row. With 3 columns, row 2, column 1 is 2 * 3 + 1 = 7, and child turns 7
// back into 7 / 3 = 2 and 7 % 3 = 1. Canvas::setCurrentRow announces cells by this number, so the
// two must stay inverse.
int CanvasAccessible::childIndex(const CanvasTable &table, int row, int column) {
    return row * table.columnCount() + column;
}

void *CanvasAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

int CanvasAccessible::childCount() const {
    return rowCount() * columnCount();
}

QAccessibleInterface *CanvasAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    return cellAt(index / columns, index % columns);
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const CanvasTable *t = table();
    // Only a cell whose parent is this very object has an index here; a cell of another canvas
    // gives -1.
    if (!t || !child || child->parent() != this)
        return -1;
    auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    return cell ? childIndex(*t, cell->rowIndex(), cell->columnIndex()) : -1;
}

QAccessibleInterface *CanvasAccessible::focusChild() const {
    if (!widget()->hasFocus())
        return nullptr;
    // Focus rests on the first cell of the current row, or on the canvas itself while no row is
    // current.
    if (m_owner->currentRow() >= 0)
        return cellAt(m_owner->currentRow(), 0);
    return const_cast<CanvasAccessible *>(this);
}

// All cells share one rectangle, so a point cannot single one out.
QAccessibleInterface *CanvasAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface *CanvasAccessible::caption() const {
    return nullptr;
}
QAccessibleInterface *CanvasAccessible::summary() const {
    return nullptr;
}

QAccessibleInterface *CanvasAccessible::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    const auto key = qMakePair(row, column);
    // A repeated request returns the interface already registered, so a cell keeps its identity
    // until dropCells.
    if (auto it = m_cells.constFind(key); it != m_cells.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto *self = const_cast<CanvasAccessible *>(this);
    auto *cell = new CellAccessible(self, widget(), row, column);
    // From here on QAccessible owns the cell; only the id is kept, for lookup and for deletion in
    // dropCells.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int CanvasAccessible::columnCount() const {
    const CanvasTable *t = table();
    return t ? t->columnCount() : 0;
}
int CanvasAccessible::rowCount() const {
    const CanvasTable *t = table();
    return t ? t->rowCount() : 0;
}
int CanvasAccessible::selectedCellCount() const {
    // Selection is always one whole row: with 3 columns and a current row this is 3, while no
    // column counts as selected.
    return m_owner->currentRow() >= 0 ? columnCount() : 0;
}
int CanvasAccessible::selectedColumnCount() const {
    return 0;
}
int CanvasAccessible::selectedRowCount() const {
    return m_owner->currentRow() >= 0 ? 1 : 0;
}
QString CanvasAccessible::columnDescription(int column) const {
    const CanvasTable *t = table();
    return t && column >= 0 && column < t->columnCount() ? t->columnHeading(column) : QString();
}
QString CanvasAccessible::rowDescription(int row) const {
    const CanvasTable *t = table();
    return t && row >= 0 && row < t->rowCount() ? t->rowHeading(row) : QString();
}
QList<QAccessibleInterface *> CanvasAccessible::selectedCells() const {
    QList<QAccessibleInterface *> cells;
    const int row = m_owner->currentRow();
    // Without a current row the condition fails at once and the list stays empty.
    for (int c = 0; row >= 0 && c < columnCount(); ++c)
        cells.append(cellAt(row, c));
    return cells;
}
QList<int> CanvasAccessible::selectedColumns() const {
    return {};
}
QList<int> CanvasAccessible::selectedRows() const {
    if (m_owner->currentRow() >= 0)
        return {m_owner->currentRow()};
    return {};
}
bool CanvasAccessible::isColumnSelected(int) const {
    return false;
}
bool CanvasAccessible::isRowSelected(int row) const {
    // The first test keeps a query for row -1 from matching the canvas's "no row" value.
    return row >= 0 && row == m_owner->currentRow();
}
// The row follows the keyboard only; a screen reader does not move it.
bool CanvasAccessible::selectRow(int) {
    return false;
}
bool CanvasAccessible::selectColumn(int) {
    return false;
}
bool CanvasAccessible::unselectRow(int) {
    return false;
}
bool CanvasAccessible::unselectColumn(int) {
    return false;
}

// The kind of change is not examined: any of them drops all cells. Canvas::setAccessibleTable
// replaces the table and resets the current row before it sends its event, so cells requested
// afterwards are checked against the new table's size.
void CanvasAccessible::modelChange(QAccessibleTableModelChangeEvent *) {
    dropCells();
}

} // namespace platform
