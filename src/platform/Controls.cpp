#include "platform/Controls.h"

#include "platform/Desktop.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

// ---------------------------------------------------------------- Control

Control::Control(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors)
    : m_name(name), m_initial(geometry), m_parentInitial(parent ? parent->size() : QSize()),
      m_anchors(anchors) {}

Control::~Control() = default; // the widget belongs to its parent widget

void Control::setWidget(QWidget *w) {
    m_widget = w;
    m_widget->setObjectName(m_name);
    m_widget->setGeometry(m_initial);
}

QRect Control::geometry() const {
    return m_widget->geometry();
}
bool Control::isEnabled() const {
    return m_widget->isEnabled();
}
void Control::setEnabled(bool on) {
    m_widget->setEnabled(on);
}
bool Control::isVisible() const {
    return m_visible;
}

void Control::setVisible(bool on) {
    m_visible = on;
    m_widget->setVisible(on);
}

void Control::setCursor(CursorShape shape) {
    m_cursor = shape;
    Qt::CursorShape q = Qt::ArrowCursor;
    switch (shape) {
    case CursorShape::Arrow:
        q = Qt::ArrowCursor;
        break;
    case CursorShape::FourWayArrow:
        q = Qt::SizeAllCursor;
        break;
    case CursorShape::PointingHand:
        q = Qt::PointingHandCursor;
        break;
    case CursorShape::Cross:
        q = Qt::CrossCursor;
        break;
    }
    m_widget->setCursor(q);
}

void Control::setFontPointSize(int points) {
    QFont f = m_widget->font();
    // Sizes are those of the window designs, made at 72 dpi where a point is
    // a pixel. Taken as pixels they keep to the documented control geometry
    // at any screen resolution; taken as points, 12 pt text outgrows its
    // label on a 96 dpi screen and is cut off.
    if (points > 0)
        f.setPixelSize(points);
    else
        f = QFont();
    m_widget->setFont(f);
    // A list's rows are as high as its text, not as the desktop's.
    if (auto *list = qobject_cast<QTableView *>(m_widget))
        list->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
}

void Control::applyAnchors(const QSize &parentSize) {
    const int dw = parentSize.width() - m_parentInitial.width();
    const int dh = parentSize.height() - m_parentInitial.height();
    QRect r = m_initial;
    const bool l = m_anchors & AnchorLeft, rt = m_anchors & AnchorRight;
    const bool t = m_anchors & AnchorTop, b = m_anchors & AnchorBottom;
    if (l && rt)
        r.setWidth(std::max(0, r.width() + dw));
    else if (rt)
        r.moveLeft(r.left() + dw);
    else if (!l)
        r.moveLeft(r.left() + dw / 2);
    if (t && b)
        r.setHeight(std::max(0, r.height() + dh));
    else if (b)
        r.moveTop(r.top() + dh);
    else if (!t)
        r.moveTop(r.top() + dh / 2);
    m_widget->setGeometry(r);
    sizeChanged(r.size());
}

// ------------------------------------------------------------- PushButton

PushButton::PushButton(QWidget *parent, const QString &name, const QRect &geometry,
                       unsigned anchors, const QString &caption)
    : Control(parent, name, geometry, anchors) {
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] {
        if (onAction)
            onAction();
    });
    setWidget(b);
}

void PushButton::setDefault(bool on) {
    static_cast<QPushButton *>(widget())->setDefault(on);
}

bool PushButton::isDefault() const {
    return static_cast<QPushButton *>(widget())->isDefault();
}

QString PushButton::caption() const {
    return static_cast<QPushButton *>(widget())->text();
}

void PushButton::push() {
    if (isEnabled() && onAction)
        onAction();
}

// --------------------------------------------------------------- CheckBox

CheckBox::CheckBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
                   const QString &caption)
    : Control(parent, name, geometry, anchors) {
    auto *c = new QCheckBox(caption, parent);
    // clicked comes from the user only, never from setChecked.
    QObject::connect(c, &QCheckBox::clicked, c, [this] {
        if (onAction)
            onAction();
    });
    setWidget(c);
}

QString CheckBox::caption() const {
    return static_cast<QCheckBox *>(widget())->text();
}
bool CheckBox::value() const {
    return static_cast<QCheckBox *>(widget())->isChecked();
}
void CheckBox::setValue(bool on) {
    static_cast<QCheckBox *>(widget())->setChecked(on);
}
void CheckBox::click() {
    static_cast<QCheckBox *>(widget())->click();
}

// ------------------------------------------------------------------ Label

namespace {

class LabelWidget : public QLabel {
public:
    LabelWidget(Label *owner, QWidget *parent) : QLabel(parent), m_owner(owner) {}

protected:
    void enterEvent(QEnterEvent *e) override {
        if (m_owner->onMouseEnter)
            m_owner->onMouseEnter();
        QLabel::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override {
        if (m_owner->onMouseExit)
            m_owner->onMouseExit();
        QLabel::leaveEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override {
        const QPoint p = e->position().toPoint();
        if (m_owner->onMouseDown && m_owner->onMouseDown(p.x(), p.y()))
            e->accept();
        else
            e->ignore();
    }

private:
    Label *m_owner;
};

} // namespace

Label::Label(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
             const QString &text, bool multiline)
    : Control(parent, name, geometry, anchors) {
    auto *l = new LabelWidget(this, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(multiline);
    l->setAlignment(multiline ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    setWidget(l);
    setText(text);
    setTextColor(m_color);
}

void Label::setText(const QString &text) {
    m_text = text;
    static_cast<QLabel *>(widget())->setText(screenText(text));
}

void Label::setTextColor(Rgb c) {
    m_color = c;
    QPalette p = widget()->palette();
    p.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b));
    widget()->setPalette(p);
}

// ---------------------------------------------------------------- ListBox

class ListBox::Model : public QAbstractTableModel {
public:
    explicit Model(const QStringList &headings, QObject *parent)
        : QAbstractTableModel(parent), m_headings(headings) {}

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return cell(index.row(), index.column());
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

    QString cell(int row, int column) const {
        if (row < 0 || row >= int(m_rows.size()) || column < 0)
            return {};
        const QStringList &r = m_rows[size_t(row)];
        return column < r.size() ? r[column] : QString();
    }
    void setCell(int row, int column, const QString &text) {
        if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_headings.size())
            return;
        QStringList &r = m_rows[size_t(row)];
        while (r.size() <= column)
            r.append(QString());
        r[column] = text;
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    void append(std::vector<QStringList> rows) {
        if (rows.empty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.reserve(m_rows.size() + rows.size());
        for (auto &r : rows)
            m_rows.push_back(std::move(r));
        endInsertRows();
    }

private:
    QStringList m_headings;
    std::vector<QStringList> m_rows;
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

    // Home and End, with or without Ctrl, go to the first and last row.
    // Qt's table goes to the first or last column of the row instead, which
    // scrolls the list sideways (it has no horizontal scroll bar to come
    // back with).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action != MoveHome && action != MoveEnd)
            return QTableView::moveCursor(action, modifiers);
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        if (rows == 0)
            return {};
        return model()->index(action == MoveHome ? 0 : rows - 1, 0, rootIndex());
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
    }

private:
    ListBox *m_owner;
};

} // namespace

ListBox::ListBox(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors,
                 const QStringList &headings)
    : Control(parent, name, geometry, anchors) {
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
        if (onChange)
            onChange();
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

void ListBox::setSelected(int row, bool on) {
    if (row < 0 || row >= rowCount())
        return;
    view()->selectionModel()->select(
        m_model->index(row, 0), (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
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
    if (onDragRow && onDragRow(text, currentRow()))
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
    if (onDoubleClick)
        onDoubleClick();
    m_doubleClicked = -1;
}

// ----------------------------------------------------------------- Canvas

namespace {

// The picture pixel under the pointer. On a high-DPI screen the pointer
// lands between logical pixels: at 200 % a press on the right half of a
// one-pixel line reads x + 0.5, which still belongs to that line's pixel.
QPoint pixelAt(const QPointF &position) {
    return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

class CanvasWidget : public QWidget {
public:
    CanvasWidget(Canvas *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        m_owner->paintNow();
        QPainter p(this);
        // One picture pixel per logical pixel; on high-DPI screens Qt scales
        // without smoothing, so lines stay crisp.
        p.drawImage(e->rect(), m_owner->image(), e->rect());
    }
    void resizeEvent(QResizeEvent *e) override { m_owner->handleResize(e->size()); }
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton || m_tracking)
            return;
        const QPoint p = pixelAt(e->position());
        m_tracking = m_owner->onMouseDown && m_owner->onMouseDown(p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!m_tracking)
            return;
        const QPoint p = pixelAt(e->position());
        if (m_owner->onMouseDrag)
            m_owner->onMouseDrag(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (!m_tracking || e->button() != Qt::LeftButton)
            return;
        m_tracking = false;
        const QPoint p = pixelAt(e->position());
        if (m_owner->onMouseUp)
            m_owner->onMouseUp(p.x(), p.y());
    }

private:
    Canvas *m_owner;
    bool m_tracking = false;
};

const QColor kErase(255, 255, 255);

// Rows of the picture start an odd number of cache lines apart. With the
// plain stride a 1024-pixel row is exactly 4 KiB, so every pixel of a
// vertical line falls into the same cache set and a tall line keeps evicting
// itself; an odd stride spreads a column over all sets.
constexpr qsizetype kCacheLine = 64;

qsizetype pictureStride(int width) {
    qsizetype bytes = (qsizetype(width) * 4 + kCacheLine - 1) / kCacheLine * kCacheLine;
    if (bytes / kCacheLine % 2 == 0)
        bytes += kCacheLine;
    return bytes;
}

void releasePicture(void *data) {
    std::free(data);
}

// An RGB32 picture of the size with the stride above; the image frees its
// buffer when its last copy goes. Contents undefined.
QImage newPicture(const QSize &size) {
    const qsizetype stride = pictureStride(size.width());
    void *data = std::aligned_alloc(std::size_t(kCacheLine), std::size_t(stride * size.height()));
    if (!data)
        return QImage(size, QImage::Format_RGB32); // null unless Qt finds the memory
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), stride,
                  QImage::Format_RGB32, releasePicture, data);
}

// Before writing: a copy of the picture that someone still holds keeps the
// old contents, and writing would otherwise detach into a copy with Qt's
// plain stride. Without memory for a new picture the old one stays.
void ownPicture(QImage &image, bool keepContents) {
    if (image.isNull())
        return; // a closed window's canvas has no picture to own
    if (image.isDetached() && image.bytesPerLine() == pictureStride(image.width()))
        return;
    QImage own = newPicture(image.size());
    if (own.isNull())
        return;
    if (keepContents) {
        const std::size_t rowBytes = std::size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(own.scanLine(y), image.constScanLine(y), rowBytes);
    }
    image = std::move(own);
}

} // namespace

Canvas::Canvas(QWidget *parent, const QString &name, const QRect &geometry, unsigned anchors)
    : Control(parent, name, geometry, anchors) {
    m_image = newPicture(geometry.size().expandedTo(QSize(1, 1)));
    // Erased when first looked at; a first paint erases it anyway, so a new
    // window writes its picture once, not twice.
    m_deferred.fillPending = true;
    m_deferred.fillColor = kErase.rgb();
    setWidget(new CanvasWidget(this, parent));
}

int Canvas::width() const {
    return m_image.width();
}
int Canvas::height() const {
    return m_image.height();
}

void Canvas::refresh() {
    m_dirty = true;
    widget()->update();
}

void Canvas::setBackground(Rgb c) {
    m_background = c;
}

void Canvas::paintNow() {
    if (!m_dirty || m_image.isNull())
        return;
    m_dirty = false;
    // The paint erases the whole picture: an erase still waiting is moot.
    m_deferred.fillPending = false;
    settle(); // a text painter of an earlier graphics may still be on the picture
    ownPicture(m_image, false);
    if (!onPaint) {
        m_image.fill(kErase);
        return;
    }
    m_deferred = {};
    m_deferred.fillPending = true;
    m_deferred.fillColor = kErase.rgb();
    Graphics g(m_image, &m_deferred, true);
    onPaint(g);
    settle();
}

void Canvas::settle() const {
    Graphics g(m_image, &m_deferred, false);
    g.settle();
    g.endText();
}

void Canvas::windowClosed() {
    m_dirty = false;
    m_deferred = {};
    m_image = QImage();
}

const QImage &Canvas::image() const {
    settle();
    return m_image;
}

Graphics Canvas::graphics() {
    settle();
    ownPicture(m_image, true);
    QWidget *w = widget();
    return Graphics(m_image, &m_deferred, false, [w](const QRect &r) { w->update(r); });
}

Rgb Canvas::pixel(int x, int y) const {
    settle();
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return Rgb{0, 0, 0};
    const QRgb c = m_image.pixel(x, y);
    return Rgb{qRed(c), qGreen(c), qBlue(c)};
}

void Canvas::handleResize(const QSize &size) {
    const QSize s = size.expandedTo(QSize(1, 1));
    if (s == m_image.size() || m_image.isNull())
        return;
    settle();
    // Until the window handles the resize, show the old picture where it fits.
    QImage next = newPicture(s);
    next.fill(QColor(m_background.r, m_background.g, m_background.b));
    {
        QPainter p(&next);
        p.drawImage(0, 0, m_image);
    }
    m_image = std::move(next);
}

} // namespace platform
