// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list box: a multi-column list over a table model of text rows.

#include "platform/controls/Control.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTableView;

namespace platform {

// What a list shows, row by row. The list asks for a cell's text whenever
// it draws or reads that cell and keeps none of the texts, so rows held
// compactly stay compact however long the list.
class ListRows {
public:
    virtual ~ListRows() = default;
    virtual int rowCount() const = 0;
    // Empty for a row or column outside the rows.
    virtual QString cell(int row, int column) const = 0;
    // What a screen reader says for a cell, which it reads without its
    // column: the column's heading and the text unless the rows know better
    // (a unit, the user's number format). heading is the column's.
    virtual QString accessibleCell(int row, int column, const QString &heading) const;
};

struct ListBoxHandlers {
    std::function<void()> change;
    std::function<void()> doubleClick;
    // Set the text to drag; return true to let the drag go ahead.
    std::function<bool(QString &text, int row)> dragRow;
};

// A multi-column list over a model of text rows: no item object per cell.
class ListBox : public HandledControl<ListBoxHandlers> {
public:
    ListBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
            const QStringList &headings);

    int columnCount() const;
    // "52,48,*": pixels per column, "*" takes what is left.
    void setColumnWidths(const QString &text);
    int columnWidth(int column) const; // as set by the width text; -1 for "*"

    // Rows the list holds itself, as texts.
    void addRow(const QString &cell0);
    void addRows(std::vector<QStringList> rows); // many rows at once
    void setCell(int row, int column, const QString &text);

    // Shows rows held elsewhere in place of the list's own: every cell text
    // is asked of them from now on. Their number of rows must not change
    // while they are shown; rowsChanged tells the list that texts did.
    // While they are shown, addRow, addRows and setCell change nothing.
    // Null shows the list's own rows again. Replacing rows clears the selection.
    void setRows(std::shared_ptr<const ListRows> rows);
    void rowsChanged();

    int rowCount() const;
    QString cell(int row, int column) const;

    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    int selectedCount() const;
    std::vector<int> selectedRows() const; // in list order
    void clearSelection();
    int currentRow() const; // -1 when none
    void setCurrentRow(int row);

    // As the user starting to drag rows: asks on.dragRow for the text and,
    // when it agrees, drags that text.
    void startDrag();
    // As the user's double-click on row: the handler sees that row as the
    // current one.
    void doubleClick(int row);

    QTableView *view() const;

private:
    class Model;
    Model *m_model = nullptr;
    void runDoubleClick(int row);

    std::vector<int> m_widths;
    int m_doubleClicked = -1;
};

} // namespace platform
