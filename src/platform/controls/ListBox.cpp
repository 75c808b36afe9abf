// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/ListBox.h"

#include "platform/accessibility/Accessible.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FreedMemory.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace platform {

QString ListRows::accessibleCell(int row, int column, const QString &heading) const {
    const QString text = cell(row, column).trimmed();
    return text.isEmpty() ? heading : heading + QLatin1Char(' ') + text;
}

namespace {

// The rows a list holds itself: a row may be shorter than the headings, its
// missing cells are empty.
class TextRows : public ListRows {
public:
    int rowCount() const override { return int(m_rows.size()); }
    QString cell(int row, int column) const override {
        if (row < 0 || row >= int(m_rows.size()) || column < 0)
            return {};
        const QStringList &r = m_rows[size_t(row)];
        return column < r.size() ? r[column] : QString();
    }

    std::vector<QStringList> m_rows;
};

} // namespace

class ListBox::Model : public QAbstractTableModel {
public:
    explicit Model(const QStringList &headings, QObject *parent)
        : QAbstractTableModel(parent), m_headings(headings) {}

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : rows().rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return cell(index.row(), index.column());
        if (role == Qt::AccessibleTextRole) {
            const int column = index.column();
            return rows().accessibleCell(
                index.row(), column, column < m_headings.size() ? m_headings[column] : QString());
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_headings.size())
            return m_headings[section];
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }

    QString cell(int row, int column) const { return rows().cell(row, column); }
    void setCell(int row, int column, const QString &text) {
        auto &own = m_own.m_rows;
        if (m_shown || row < 0 || row >= int(own.size()) || column < 0 ||
            column >= m_headings.size())
            return;
        QStringList &r = own[size_t(row)];
        while (r.size() <= column)
            r.append(QString());
        r[column] = text;
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    void append(std::vector<QStringList> rows) {
        auto &own = m_own.m_rows;
        if (m_shown || rows.empty())
            return;
        const int first = int(own.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        own.reserve(own.size() + rows.size());
        for (auto &r : rows)
            own.push_back(std::move(r));
        endInsertRows();
    }
    void show(std::shared_ptr<const ListRows> shown) {
        // Rows given to an empty list arrive as rows appended to it would,
        // so the view keeps its state (focus, current row) as it does then.
        const int after = shown ? shown->rowCount() : m_own.rowCount();
        if (rowCount() == 0 && after > 0) {
            beginInsertRows({}, 0, after - 1);
            m_shown = std::move(shown);
            endInsertRows();
            return;
        }
        beginResetModel();
        m_shown = std::move(shown);
        endResetModel();
    }
    void allChanged() {
        const int n = rowCount();
        if (n > 0)
            emit dataChanged(index(0, 0), index(n - 1, columnCount() - 1), {Qt::DisplayRole});
    }

private:
    const ListRows &rows() const { return m_shown ? *m_shown : m_own; }

    QStringList m_headings;
    TextRows m_own;
    std::shared_ptr<const ListRows> m_shown;
};

namespace {

class ListView : public QTableView {
public:
    ListView(ListBox *owner, QWidget *parent) : QTableView(parent), m_owner(owner) {
        // Tab leaves the list for the next control instead of moving from
        // cell to cell (which also collapsed a selection of several rows).
        setTabKeyNavigation(false);
    }

protected:
    void startDrag(Qt::DropActions) override { m_owner->startDrag(); }

    // The list is a list of rows. Qt's table moves from cell to cell, which
    // scrolls the list sideways (it has no horizontal scroll bar to come
    // back with): here Left and Right (and the cell-to-cell moves) go
    // nowhere, Home and End, with or without Ctrl, go to the first and last
    // row, and the other moves land in the first column.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        switch (action) {
        case MoveLeft:
        case MoveRight:
        case MoveNext:
        case MovePrevious:
            return currentIndex();
        case MoveHome:
        case MoveEnd: {
            const int rows = model() ? model()->rowCount(rootIndex()) : 0;
            if (rows == 0)
                return {};
            return model()->index(action == MoveHome ? 0 : rows - 1, 0, rootIndex());
        }
        default: {
            const QModelIndex to = QTableView::moveCursor(action, modifiers);
            return to.isValid() ? to.siblingAtColumn(0) : to;
        }
        }
    }

    // Bringing a row into view never scrolls sideways: without a horizontal
    // scroll bar there would be no way back.
    void scrollTo(const QModelIndex &index, ScrollHint hint) override {
        QTableView::scrollTo(index.isValid() ? index.siblingAtColumn(0) : index, hint);
    }

    // Ctrl+Home and Ctrl+End select the row they go to, as Home and End do;
    // Qt only moves the cursor for them.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override {
        if (event && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
                key->modifiers().testFlag(Qt::ControlModifier)) {
                const QKeyEvent plain(QEvent::KeyPress, key->key(),
                                      key->modifiers() & ~Qt::ControlModifier);
                return QTableView::selectionCommand(index, &plain);
            }
        }
        return QTableView::selectionCommand(index, event);
    }

    // Getting the focus with no current row, Qt makes the first row current
    // without selecting it, so the first Down would select the second row.
    // The list keeps no current row until the user picks one: the first Down
    // then selects the first row.
    void focusInEvent(QFocusEvent *e) override {
        const bool hadCurrent = currentIndex().isValid();
        QTableView::focusInEvent(e);
        if (!hadCurrent && currentIndex().isValid() && !selectionModel()->hasSelection())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // After the toolkit has told of the list itself getting the focus,
        // which it does once this event is handled.
        QTimer::singleShot(0, this, [this] { announceCurrentRow(); });
    }

    // Coming back to the list, a screen reader hears the row the user was
    // on, as when moving to it, not only the list's size.
    void announceCurrentRow() {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || !hasFocus())
            return;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(this);
        QAccessibleTableInterface *table = iface ? iface->tableInterface() : nullptr;
        QAccessibleInterface *cell = table ? table->cellAt(current.row(), 0) : nullptr;
        if (cell)
            announceFocusedChild(this, iface->indexOfChild(cell));
    }

private:
    ListBox *m_owner;
};

} // namespace

ListBox::ListBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
                 const QStringList &headings)
    : HandledControl(parent, name, geometry, anchors) {
    auto *v = new ListView(this, parent);
    m_model = new Model(headings, v);
    v->setModel(m_model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    v->setShowGrid(false);
    v->setWordWrap(false);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    v->horizontalHeader()->setStretchLastSection(true);
    v->horizontalHeader()->setHighlightSections(false);
    v->setFrameShape(QFrame::StyledPanel);
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [this] {
        if (on.change)
            on.change();
    });
    QObject::connect(v, &QAbstractItemView::doubleClicked, v,
                     [this](const QModelIndex &index) { runDoubleClick(index.row()); });
    setWidget(v);
}

QTableView *ListBox::view() const {
    return static_cast<QTableView *>(widget());
}

int ListBox::columnCount() const {
    return m_model->columnCount();
}

void ListBox::setColumnWidths(const QString &text) {
    m_widths.clear();
    const QStringList parts = text.split(u',');
    for (int c = 0; c < parts.size() && c < columnCount(); ++c) {
        const QString p = parts[c].trimmed();
        if (p == QLatin1String("*")) {
            m_widths.push_back(-1);
            continue; // the last section stretches into what is left
        }
        bool ok = false;
        const int w = p.toInt(&ok);
        m_widths.push_back(ok ? std::max(0, w) : -1);
        if (!ok)
            continue;
        if (w <= 0)
            view()->setColumnHidden(c, true);
        else
            view()->setColumnWidth(c, w);
    }
}

int ListBox::columnWidth(int column) const {
    return column >= 0 && column < int(m_widths.size()) ? m_widths[size_t(column)] : -1;
}

void ListBox::addRow(const QString &cell0) {
    std::vector<QStringList> one;
    one.push_back(QStringList{cell0});
    m_model->append(std::move(one));
}

void ListBox::addRows(std::vector<QStringList> rows) {
    m_model->append(std::move(rows));
}

void ListBox::setRows(std::shared_ptr<const ListRows> rows) {
    m_model->show(std::move(rows));
    // Rows held elsewhere have mostly just been built from large temporaries
    // (a file's lines, a folder listing): opening 32 767 tones left some
    // 30 MB resident that nothing used until they went back.
    returnFreedMemorySoon(view());
}

void ListBox::rowsChanged() {
    m_model->allChanged();
}

int ListBox::rowCount() const {
    return m_model->rowCount();
}
QString ListBox::cell(int row, int column) const {
    return m_model->cell(row, column);
}

void ListBox::setCell(int row, int column, const QString &text) {
    m_model->setCell(row, column, text);
}

bool ListBox::isSelected(int row) const {
    return view()->selectionModel()->isRowSelected(row, QModelIndex());
}

void ListBox::setSelected(int row, bool selected) {
    if (row < 0 || row >= rowCount())
        return;
    view()->selectionModel()->select(
        m_model->index(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

int ListBox::selectedCount() const {
    return int(view()->selectionModel()->selectedRows().size());
}

std::vector<int> ListBox::selectedRows() const {
    std::vector<int> rows;
    const QModelIndexList sel = view()->selectionModel()->selectedRows();
    rows.reserve(size_t(sel.size()));
    for (const QModelIndex &i : sel)
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ListBox::clearSelection() {
    view()->selectionModel()->clearSelection();
}

int ListBox::currentRow() const {
    if (m_doubleClicked >= 0)
        return m_doubleClicked;
    // Qt keeps a current index even when nothing is selected; the program
    // means the selected row, so an unselected current index does not count.
    const QModelIndex cur = view()->selectionModel()->currentIndex();
    if (cur.isValid() && isSelected(cur.row()))
        return cur.row();
    const std::vector<int> sel = selectedRows();
    return sel.empty() ? -1 : sel.front();
}

void ListBox::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    view()->selectionModel()->setCurrentIndex(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListBox::startDrag() {
    QString text;
    if (on.dragRow && on.dragRow(text, currentRow()))
        desktop().dragText(view(), text);
}

void ListBox::doubleClick(int row) {
    if (row < 0 || row >= rowCount())
        return;
    setCurrentRow(row);
    runDoubleClick(row);
}

void ListBox::runDoubleClick(int row) {
    // The row double-clicked is the current one for the handler, even when a
    // Ctrl+double-click has just deselected it.
    m_doubleClicked = row;
    if (on.doubleClick)
        on.doubleClick();
    m_doubleClicked = -1;
}

} // namespace platform
