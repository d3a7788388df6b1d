// MSFlexGrid over QTableWidget; DataGrid over a table model that reads its source's rows.
#include "flex_grid.h"

#include "colors.h"
#include "twips.h"

#include "platform/core/error.h"
#include "platform/ui/event_guard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>

namespace platform::ui {

namespace {

// Used by the index checks of both grids. It never returns, so a caller needs no fallback value
// after it.
[[noreturn]] void subscriptOutOfRange()
{
    throw Error(381, QStringLiteral("Subscript out of range"));
}

// Turns a flexAlign value into Qt flags. General looks at the trimmed text: " 12.5 " goes right,
// "abc" goes left, both vertically centred. Other values pick the horizontal part by range and the
// vertical part by remainder. For example, a = 4 is at most 5, so it is HCenter, and 4 % 3 == 1,
// so it is VCenter. AlignAbsolute keeps left and right from swapping in a right-to-left layout.
Qt::Alignment cellQtAlignment(int a, const QString& text)
{
    if (a == MSFlexGrid::flexAlignGeneral) {
        // General: numbers to the right, text to the left.
        bool number = false;
        // Only the ok flag is used. An empty text, as cell() passes for a new item, is not a
        // number, so a new General cell starts left-aligned.
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    }
    Qt::Alignment h = a <= 2   ? Qt::AlignLeft | Qt::AlignAbsolute
                      : a <= 5 ? Qt::AlignHCenter
                               : Qt::AlignRight | Qt::AlignAbsolute;
    Qt::Alignment v = (a % 3 == 0) ? Qt::AlignTop : (a % 3 == 1) ? Qt::AlignVCenter : Qt::AlignBottom;
    return h | v;
}

// Set on an item only by setCellAlignment. While it is absent, the column's alignment governs, and
// setTextMatrix and setColAlignment recompute the item's flags from its text.
constexpr int AlignRole = Qt::UserRole + 1; // the cell's own flexAlign value, when set

// Draws a cell's text on the base line of the cell's own font. The item views lay a text out in a
// line as high as the tallest font it draws with: a word of a script the font lacks comes in a
// fallback font of other ascent and descent, its line box is centred instead, and it stands higher
// or lower than the digits beside it. One base line for every cell of a row keeps them level.
class OneBaselineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A local copy is filled by initStyleOption, so the fallback below can still pass the
        // untouched option.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Wrapped and multi-line texts keep the views' own layout.
        if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator) ||
            (opt.features & QStyleOptionViewItem::WrapText)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // With the text cleared, drawControl paints background, selection and focus only; the text
        // is drawn by hand below.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus
        // The text is inset on each side by the focus frame margin plus one pixel.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = textRect.adjusted(margin, 0, -margin, 0);
        const QFontMetricsF metrics(opt.font);
        // Elided to the room's width, so a long text ends in the view's elide mark instead of
        // being cut off mid-glyph.
        const QString shown = metrics.elidedText(text, opt.textElideMode, room.width());
        const qreal width = metrics.horizontalAdvance(shown);
        // visualAlignment turns leading and trailing into left and right for the option's
        // direction, so the choice of x below only tests right, centre and left.
        const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        // Example: room left 10 and width 100 (right() is 109), text width 40. Right alignment
        // gives 109 + 1 - 40 = 70, centre gives 10 + 30 = 40, and left gives 10.
        const qreal x = (align & Qt::AlignRight)     ? room.right() + 1 - width
                        : (align & Qt::AlignHCenter) ? room.left() + (room.width() - width) / 2
                                                     : room.left();
        // The line height comes from the cell's own font only, so fallback fonts used for some
        // characters cannot change where the base line falls.
        const qreal line = metrics.height();
        const qreal top = (align & Qt::AlignTop)      ? room.top()
                          : (align & Qt::AlignBottom) ? room.bottom() + 1 - line
                                                      : room.top() + (room.height() - line) / 2;
        // Disabled, active-window and inactive-window cells take their text colour from the
        // matching palette group.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        // Clipping to the text rectangle keeps rounding or a wide glyph from painting into the
        // neighbouring cell.
        painter->setClipRect(textRect, Qt::IntersectClip);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
        // The cell's place follows the grid's direction, its text reads in its own.
        painter->setLayoutDirection(textDirection(shown, opt.direction));
        // The base line is the line's top plus the font's ascent, rounded to a whole pixel, so
        // cells of a row that share a font and alignment stand on the same pixel row.
        painter->drawText(QPointF(x, qRound(top + metrics.ascent())), shown);
        painter->restore();
    }
};

// The grid's table: its fixed rows stay in sight when it scrolls. Scrolled down, a second view of
// the same cells lies over the top of the viewport and shows the fixed rows there, as the classic
// grid kept its headings; a scrollable row is only "in sight" below them.
class FlexTable : public QTableWidget
{
public:
    // The overlay is a child of the table and shares the table's model, so it shows the very same
    // items, colours and texts with nothing copied.
    explicit FlexTable(QWidget* parent) : QTableWidget(parent), m_heading(new QTableView(this))
    {
        m_heading->setObjectName(QStringLiteral("fixedRows"));
        m_heading->setModel(model());
        m_heading->horizontalHeader()->hide();
        m_heading->verticalHeader()->hide();
        m_heading->horizontalHeader()->setMinimumSectionSize(0);
        // These minimum sizes match the ones the MSFlexGrid constructor gives the table, so copied
        // widths and heights land the same in both views.
        m_heading->verticalHeader()->setMinimumSectionSize(1);
        m_heading->setFrameShape(QFrame::NoFrame);
        m_heading->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_heading->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The overlay only displays: it takes no selection, no edits and no keyboard focus.
        m_heading->setSelectionMode(QAbstractItemView::NoSelection);
        m_heading->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_heading->setFocusPolicy(Qt::NoFocus);
        m_heading->setWordWrap(false);
        m_heading->hide();
        // Every change that can scroll, resize or re-column the fixed rows re-runs syncHeading:
        // both scroll values, the vertical range, section resizes, column inserts and removals,
        // and row removals.
        const auto sync = [this] { syncHeading(); };
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, sync);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, sync);
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, sync);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, sync);
        connect(verticalHeader(), &QHeaderView::sectionResized, this, sync);
        connect(model(), &QAbstractItemModel::columnsInserted, this, sync);
        connect(model(), &QAbstractItemModel::columnsRemoved, this, sync);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, sync);
    }

    void setFixedRows(int n)
    {
        m_fixedRows = n;
        syncHeading();
    }
    // How much of the viewport's top the fixed rows cover while the grid is scrolled.
    int covered() const { return m_heading->isHidden() ? 0 : m_heading->height(); }

    // The base scroll runs first. Then, for a valid scrollable row, the vertical bar steps back
    // one unit at a time while the row's top is still above the bottom of the fixed rows. The loop
    // stops at value 0, where the overlay is hidden anyway.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        QTableWidget::scrollTo(index, hint);
        if (!index.isValid() || index.row() < m_fixedRows) return;
        // A scrollable row scrolled to the top would lie under the fixed rows: step back until it
        // shows below them.
        while (verticalScrollBar()->value() > 0 && rowViewportPosition(index.row()) < fixedHeight())
            verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    }

    // This hides the base member rather than overriding it, because setItemDelegate is not virtual
    // in Qt. The overlay gets the delegate only when it is set through a FlexTable pointer, as the
    // MSFlexGrid constructor does.
    void setItemDelegate(QAbstractItemDelegate* delegate)
    {
        QTableWidget::setItemDelegate(delegate);
        m_heading->setItemDelegate(delegate);
    }

protected:
    // A resize moves the viewport, so the overlay is re-fitted to it.
    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        syncHeading();
    }

private:
    // Sums the heights of the fixed rows that are shown. qMin guards a table with fewer rows than
    // m_fixedRows. Example: fixed rows of 16 and 20 px with the second hidden gives 16.
    int fixedHeight() const
    {
        int h = 0;
        for (int r = 0; r < qMin(m_fixedRows, rowCount()); ++r)
            if (!isRowHidden(r)) h += rowHeight(r);
        return h;
    }

    void syncHeading()
    {
        const int height = fixedHeight();
        // At the top the table shows its fixed rows itself.
        if (height <= 0 || verticalScrollBar()->value() <= 0) {
            m_heading->hide();
            return;
        }
        // The grid look and every column's width and hidden state are copied, so the overlay's
        // cells line up exactly with the table's columns.
        m_heading->setShowGrid(showGrid());
        m_heading->setGridStyle(gridStyle());
        m_heading->setHorizontalScrollMode(horizontalScrollMode());
        for (int c = 0; c < columnCount(); ++c) {
            m_heading->setColumnHidden(c, isColumnHidden(c));
            m_heading->setColumnWidth(c, columnWidth(c));
        }
        // Only the fixed rows are sized. The overlay is exactly fixedHeight() tall, so later rows
        // fall outside it.
        for (int r = 0; r < qMin(m_fixedRows, rowCount()); ++r) {
            m_heading->setRowHidden(r, isRowHidden(r));
            m_heading->setRowHeight(r, rowHeight(r));
        }
        // The viewport's geometry is in the table's coordinates, which are the overlay's parent
        // coordinates, so the overlay lies over the viewport's top edge.
        const QRect area = viewport()->geometry();
        m_heading->setGeometry(area.left(), area.top(), area.width(), height);
        // Copying the horizontal range and value makes the overlay scroll sideways with the table.
        // The vertical value stays 0 so the overlay always starts at row 0.
        m_heading->horizontalScrollBar()->setRange(horizontalScrollBar()->minimum(),
                                                   horizontalScrollBar()->maximum());
        m_heading->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
        m_heading->verticalScrollBar()->setValue(0);
        m_heading->show();
        // Raised above the viewport so it is drawn over the cells scrolled beneath it.
        m_heading->raise();
    }

    QTableView* m_heading;
    int m_fixedRows = 1;
};

} // namespace

MSFlexGrid::MSFlexGrid(const ControlInit& init) : Control(init, QStringLiteral("MSFlexGrid"))
{
    // m_table is held as a QTableWidget; the FlexTable-only calls elsewhere cast it back.
    auto* table = new FlexTable(containerWidget());
    m_table = table;
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setWordWrap(false);
    // Called through the FlexTable pointer so that both the table and its overlay paint with the
    // delegate.
    table->setItemDelegate(new OneBaselineDelegate(m_table));
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->horizontalHeader()->setMinimumSectionSize(0);
    m_table->verticalHeader()->setDefaultSectionSize(16);
    m_table->horizontalHeader()->setDefaultSectionSize(64);
    // Fixed cells start with the palette's button colour.
    m_fixedBack = QApplication::palette().color(QPalette::Button);
    connect(m_table, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { userMoved(row, col); });
    // Keeps RowSel and ColSel in step with a selection the user drags. Changes made by
    // applySelection itself are skipped through m_syncing.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_syncing) return;
        const auto ranges = m_table->selectedRanges();
        if (ranges.isEmpty()) return;
        const QTableWidgetSelectionRange& r = ranges.first();
        // The selection runs from the current cell to the far corner.
        m_rowSel = r.topRow() == m_row ? r.bottomRow() : r.topRow();
        m_colSel = r.leftColumn() == m_col ? r.rightColumn() : r.leftColumn();
        // runEventHandler shows an error from the handler instead of letting it unwind into the
        // event loop.
        if (onSelChange) runEventHandler([&] { onSelChange(); });
    });
    setClickFromMouse(true);
    setWidget(m_table);
    // Emptied first, so setCols below gives every new column General alignment.
    m_colAlign.fill(flexAlignGeneral, 0);
    setRows(2);
    setCols(2);
}

// Records the cell under the mouse for each press, move, release and double-click on the viewport.
// rowAt and columnAt give -1 past the last cell, which is clamped to 0. Returning false lets the
// table still handle the event.
bool MSFlexGrid::filterEvent(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_mouseRow = qMax(0, m_table->rowAt(p.y()));
        m_mouseCol = qMax(0, m_table->columnAt(p.x()));
    }
    return false;
}

// Creates items lazily. A new item gets its column's alignment worked out for empty text, and the
// fixed styling when it lies in a fixed row or column. The function is const but adds items to the
// table, and reaches styleFixed through const_cast.
QTableWidgetItem* MSFlexGrid::cell(int row, int col) const
{
    QTableWidgetItem* item = m_table->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(
            cellQtAlignment(col < m_colAlign.size() ? m_colAlign[col] : flexAlignGeneral, {}));
        m_table->setItem(row, col, item);
        const_cast<MSFlexGrid*>(this)->styleFixed(row, col);
    }
    return item;
}

void MSFlexGrid::checkCell(int row, int col) const
{
    if (row < 0 || row >= m_table->rowCount() || col < 0 || col >= m_table->columnCount())
        subscriptOutOfRange();
}

// Fixed cells are enabled but not selectable. They take m_fixedBack only when they have no brush
// of their own, so a colour set through CellBackColor survives.
void MSFlexGrid::styleFixed(int row, int col)
{
    QTableWidgetItem* item = m_table->item(row, col);
    if (!item) return;
    if (row < m_fixedRows || col < m_fixedCols) {
        item->setFlags(Qt::ItemIsEnabled);
        if (item->background().style() == Qt::NoBrush) item->setBackground(m_fixedBack);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

int MSFlexGrid::rows() const
{
    return m_table->rowCount();
}

// New rows get items only in their fixed cells, so those show the fixed background; scrollable
// cells stay empty until written. A Row past the new end moves to the first scrollable row, or to
// the last row. Example: 10 rows cut to 3 with one fixed row and Row 5 gives qMin(1, 2) = 1;
// cutting to 0 rows gives 0.
void MSFlexGrid::setRows(int rows)
{
    if (rows < 0) throw Error(30009, QStringLiteral("Invalid Row value"));
    const int old = m_table->rowCount();
    m_table->setRowCount(rows);
    for (int r = old; r < rows; ++r)
        for (int c = 0; c < m_table->columnCount(); ++c)
            if (r < m_fixedRows || c < m_fixedCols) cell(r, c);
    if (m_row >= rows) m_row = m_rowSel = qMax(0, qMin(m_fixedRows, rows - 1));
    // The shown selection is redrawn from Row/Col/RowSel/ColSel; it stays cleared when the current
    // cell is fixed or out of range.
    applySelection();
}

int MSFlexGrid::cols() const
{
    return m_table->columnCount();
}

void MSFlexGrid::setCols(int cols)
{
    if (cols < 0) throw Error(30010, QStringLiteral("Invalid Col value"));
    const int old = m_table->columnCount();
    m_table->setColumnCount(cols);
    // resize keeps the alignments of the columns that remain; the loop sets only the new ones to
    // General.
    m_colAlign.resize(cols);
    for (int c = old; c < cols; ++c) {
        m_colAlign[c] = flexAlignGeneral;
        for (int r = 0; r < m_table->rowCount(); ++r)
            if (r < m_fixedRows || c < m_fixedCols) cell(r, c);
    }
    if (m_col >= cols) m_col = m_colSel = qMax(0, qMin(m_fixedCols, cols - 1));
    applySelection();
}

// n may equal rows(), making every row fixed. Fixed cells without an item get one styled as fixed.
// Items now in scrollable cells regain selectability, and lose the fixed background only when it
// equals m_fixedBack exactly.
void MSFlexGrid::setFixedRows(int n)
{
    if (n < 0 || n > rows()) throw Error(30011, QStringLiteral("FixedRows value is invalid"));
    m_fixedRows = n;
    static_cast<FlexTable*>(m_table)->setFixedRows(n);
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (r < m_fixedRows || c < m_fixedCols)
                cell(r, c);
            else if (QTableWidgetItem* item = m_table->item(r, c)) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (item->background().color() == m_fixedBack) item->setBackground(QBrush());
            }
}

// Re-walks every cell through setFixedRows, so the new column count takes effect with the current
// fixed rows.
void MSFlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols()) throw Error(30012, QStringLiteral("FixedCols value is invalid"));
    m_fixedCols = n;
    setFixedRows(m_fixedRows);
}

// A cell that was never written reads as an empty string and gets no item.
QString MSFlexGrid::textMatrix(int row, int col) const
{
    checkCell(row, col);
    QTableWidgetItem* item = m_table->item(row, col);
    return item ? item->text() : QString();
}

void MSFlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    checkCell(row, col);
    QTableWidgetItem* item = cell(row, col);
    item->setText(text);
    // Only scrollable cells without their own alignment are realigned, so under General a cell
    // follows whether its new text is a number. Fixed rows keep the alignment they were given when
    // created.
    if (!item->data(AlignRole).isValid() && row >= m_fixedRows)
        item->setTextAlignment(cellQtAlignment(m_colAlign[col], text));
}

QString MSFlexGrid::text() const
{
    return textMatrix(m_row, m_col);
}

void MSFlexGrid::setText(const QString& text)
{
    // With FillStyle single, this writes only the current cell; otherwise it writes every cell of
    // the selection.
    forSelection([&](int r, int c) { setTextMatrix(r, c, text); });
}

// Single fill range-checks and visits only the current cell. Otherwise it visits the inclusive
// rectangle between Row/Col and RowSel/ColSel, whichever way it runs. Example: Row 5 and RowSel 2
// visit rows 2..5.
template <class F> void MSFlexGrid::forSelection(F f)
{
    if (m_fillStyle == flexFillSingle) {
        checkCell(m_row, m_col);
        f(m_row, m_col);
        return;
    }
    for (int r = qMin(m_row, m_rowSel); r <= qMax(m_row, m_rowSel); ++r)
        for (int c = qMin(m_col, m_colSel); c <= qMax(m_col, m_colSel); ++c)
            f(r, c);
}

void MSFlexGrid::setRow(int row)
{
    if (row < 0 || row >= rows()) throw Error(30009, QStringLiteral("Invalid Row value"));
    // Moving the current row collapses RowSel onto it.
    m_row = m_rowSel = row;
    applySelection();
}

void MSFlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols()) throw Error(30010, QStringLiteral("Invalid Col value"));
    m_col = m_colSel = col;
    applySelection();
}

void MSFlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= rows()) throw Error(30009, QStringLiteral("Invalid Row value"));
    // Extends the selection without moving the current cell.
    m_rowSel = row;
    applySelection();
}

void MSFlexGrid::setColSel(int col)
{
    if (col < 0 || col >= cols()) throw Error(30010, QStringLiteral("Invalid Col value"));
    m_colSel = col;
    applySelection();
}

void MSFlexGrid::setSelectionMode(SelectionMode mode)
{
    m_selectionMode = mode;
    // The Qt behaviour only affects what the user's clicks select; applySelection widens the range
    // itself for by-row and by-column modes.
    m_table->setSelectionBehavior(mode == flexSelectionByRow      ? QAbstractItemView::SelectRows
                                  : mode == flexSelectionByColumn ? QAbstractItemView::SelectColumns
                                                                  : QAbstractItemView::SelectItems);
}

void MSFlexGrid::applySelection()
{
    // Show the grid's selection; the model (Row/Col/RowSel/ColSel) stays the truth.
    m_syncing = true;
    m_table->clearSelection();
    if (m_row >= m_fixedRows && m_col >= m_fixedCols && m_row < rows() && m_col < cols()) {
        // NoUpdate moves the current cell without selecting it, so only the range set below is
        // selected.
        m_table->setCurrentCell(m_row, m_col, QItemSelectionModel::NoUpdate);
        int top = qMin(m_row, m_rowSel), bottom = qMax(m_row, m_rowSel);
        int left = qMin(m_col, m_colSel), right = qMax(m_col, m_colSel);
        // Selecting by row or column shows whole rows or columns, also when the current cell lies
        // in a hidden column.
        if (m_selectionMode == flexSelectionByRow) left = m_fixedCols, right = cols() - 1;
        if (m_selectionMode == flexSelectionByColumn) top = m_fixedRows, bottom = rows() - 1;
        m_table->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
    }
    m_syncing = false;
}

// The order matters: LeaveCell sees the old Row/Col, while RowColChange and EnterCell see the new
// ones. A row or column below 0 means the table has no current cell, and nothing happens.
void MSFlexGrid::userMoved(int row, int col)
{
    if (m_syncing || row < 0 || col < 0) return;
    if (onLeaveCell) runEventHandler([&] { onLeaveCell(); });
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    if (onRowColChange) runEventHandler([&] { onRowColChange(); });
    if (onEnterCell) runEventHandler([&] { onEnterCell(); });
}

// Looks up the row at the overlay's bottom edge, or at y = 0 when no overlay shows. Example:
// covered 16 and row 7 starting at y 10 report row 8. The result is never below the fixed rows,
// and a miss (-1) reports the first scrollable row.
int MSFlexGrid::topRow() const
{
    const int covered = static_cast<FlexTable*>(m_table)->covered();
    int r = m_table->rowAt(covered);
    // Scrolled to its end the grid may show a row partly under the headings: the first row in
    // sight is the one below it.
    if (covered > 0 && r >= 0 && r + 1 < rows() && m_table->rowViewportPosition(r) < covered) ++r;
    return r < 0 ? m_fixedRows : qMax(r, m_fixedRows);
}

void MSFlexGrid::setTopRow(int row)
{
    if (row < 0 || row >= rows()) throw Error(30009, QStringLiteral("Invalid Row value"));
    // The call reaches FlexTable::scrollTo through the virtual override, so the row ends below the
    // fixed rows.
    m_table->scrollTo(m_table->model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

bool MSFlexGrid::rowIsVisible(int row) const
{
    // The fixed rows are always in sight; a scrollable row only below them.
    if (row >= 0 && row < m_fixedRows && row < rows()) return !m_table->isRowHidden(row);
    // A scrollable row counts only when it lies wholly between the overlay's bottom and the
    // viewport's bottom.
    const int y = m_table->rowViewportPosition(row);
    return y >= static_cast<FlexTable*>(m_table)->covered() &&
           y + m_table->rowHeight(row) <= m_table->viewport()->height();
}

// Reading creates the item if it is missing. A cell with no brush of its own reports the palette's
// Base colour.
QColor MSFlexGrid::cellBackColor() const
{
    checkCell(m_row, m_col);
    const QBrush b = cell(m_row, m_col)->background();
    return b.style() == Qt::NoBrush ? m_table->palette().color(QPalette::Base) : b.color();
}

void MSFlexGrid::setCellBackColor(const QColor& color)
{
    // The colour replaces the fixed background too, and styleFixed will not reapply it while this
    // brush is set.
    forSelection([&](int r, int c) { cell(r, c)->setBackground(color); });
}

QColor MSFlexGrid::cellForeColor() const
{
    checkCell(m_row, m_col);
    const QBrush b = cell(m_row, m_col)->foreground();
    return b.style() == Qt::NoBrush ? m_table->palette().color(QPalette::Text) : b.color();
}

void MSFlexGrid::setCellForeColor(const QColor& color)
{
    forSelection([&](int r, int c) { cell(r, c)->setForeground(color); });
}

bool MSFlexGrid::cellFontBold() const
{
    checkCell(m_row, m_col);
    return cell(m_row, m_col)->font().bold();
}

void MSFlexGrid::setCellFontBold(bool on)
{
    forSelection([&](int r, int c) {
        // The cell's font is copied and set back, so its other attributes are kept.
        QFont f = cell(r, c)->font();
        f.setBold(on);
        cell(r, c)->setFont(f);
    });
}

int MSFlexGrid::cellAlignment() const
{
    checkCell(m_row, m_col);
    const QVariant v = cell(m_row, m_col)->data(AlignRole);
    // A cell's own alignment wins; otherwise the column's is reported.
    return v.isValid() ? v.toInt() : m_colAlign[m_col];
}

void MSFlexGrid::setCellAlignment(int alignment)
{
    // Values 0..9 are accepted. They are stored under AlignRole, so later text or column changes
    // leave the cell's alignment alone. The Qt flags are worked out from the current text, which
    // matters only for General.
    if (alignment < 0 || alignment > 9) throw Error(380, QStringLiteral("Invalid property value"));
    forSelection([&](int r, int c) {
        QTableWidgetItem* item = cell(r, c);
        item->setData(AlignRole, alignment);
        item->setTextAlignment(cellQtAlignment(alignment, item->text()));
    });
}

double MSFlexGrid::colWidth(int col) const
{
    if (col < 0 || col >= cols()) subscriptOutOfRange();
    // Twips given to setColWidth come back exactly as given; otherwise the pixel width is
    // converted, which may round.
    const QVariant v = m_table->model()->headerData(col, Qt::Horizontal, Qt::UserRole);
    return v.isValid() ? v.toDouble() : pixelsToTwips(m_table->columnWidth(col));
}

void MSFlexGrid::setColWidth(int col, double twips)
{
    if (col < 0 || col >= cols()) subscriptOutOfRange();
    // A negative width drops the stored twips and returns the column to the default width.
    if (twips < 0) {
        m_table->model()->setHeaderData(col, Qt::Horizontal, QVariant(), Qt::UserRole);
        m_table->setColumnWidth(col, m_table->horizontalHeader()->defaultSectionSize());
        return;
    }
    // Keep the twips as given, so that reading back is exact.
    if (!m_table->horizontalHeaderItem(col)) m_table->setHorizontalHeaderItem(col, new QTableWidgetItem);
    m_table->model()->setHeaderData(col, Qt::Horizontal, twips, Qt::UserRole);
    m_table->setColumnWidth(col, twipsToPixels(twips));
}

double MSFlexGrid::rowHeight(int row) const
{
    if (row < 0 || row >= rows()) subscriptOutOfRange();
    const QVariant v = m_table->model()->headerData(row, Qt::Vertical, Qt::UserRole);
    return v.isValid() ? v.toDouble() : pixelsToTwips(m_table->rowHeight(row));
}

void MSFlexGrid::setRowHeight(int row, double twips)
{
    if (row < 0 || row >= rows()) subscriptOutOfRange();
    // A negative height drops the stored twips and returns the row to the default height.
    if (twips < 0) {
        m_table->model()->setHeaderData(row, Qt::Vertical, QVariant(), Qt::UserRole);
        m_table->setRowHeight(row, m_table->verticalHeader()->defaultSectionSize());
        return;
    }
    if (!m_table->verticalHeaderItem(row)) m_table->setVerticalHeaderItem(row, new QTableWidgetItem);
    m_table->model()->setHeaderData(row, Qt::Vertical, twips, Qt::UserRole);
    m_table->setRowHeight(row, twipsToPixels(twips));
}

int MSFlexGrid::colAlignment(int col) const
{
    if (col < 0 || col >= cols()) subscriptOutOfRange();
    return m_colAlign[col];
}

void MSFlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= cols()) subscriptOutOfRange();
    if (alignment < 0 || alignment > 9) throw Error(380, QStringLiteral("Invalid property value"));
    m_colAlign[col] = alignment;
    // Existing items in scrollable rows without their own alignment are realigned. Cells created
    // later take the new value in cell(). Fixed rows are not touched.
    for (int r = m_fixedRows; r < rows(); ++r)
        if (QTableWidgetItem* item = m_table->item(r, col); item && !item->data(AlignRole).isValid())
            item->setTextAlignment(cellQtAlignment(alignment, item->text()));
}

void MSFlexGrid::setBackColorFixed(const QColor& color)
{
    const QColor old = m_fixedBack;
    m_fixedBack = color;
    // Only fixed cells still showing the old fixed colour are repainted, so a cell coloured on its
    // own keeps its colour. Cells without an item get the new colour when they are created.
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if ((r < m_fixedRows || c < m_fixedCols) && m_table->item(r, c) &&
                m_table->item(r, c)->background().color() == old)
                m_table->item(r, c)->setBackground(color);
}

void MSFlexGrid::setRedraw(bool on)
{
    m_redraw = on;
    // While off, the table does not paint. Turning it back on repaints the viewport once.
    m_table->setUpdatesEnabled(on);
    if (on) m_table->viewport()->update();
}

// An index of -1 appends; an index equal to rows() also appends. The tab-separated parts fill
// columns from the left, and parts beyond cols() are dropped. Example: "a\tb" in 3 columns sets
// columns 0 and 1, and column 2 gets an item only when it is fixed.
void MSFlexGrid::addItem(const QString& text, int index)
{
    const int row = index < 0 ? rows() : index;
    if (row > rows()) subscriptOutOfRange();
    m_table->insertRow(row);
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (int c = 0; c < cols(); ++c) {
        if (c < parts.size())
            setTextMatrix(row, c, parts[c]);
        else if (c < m_fixedCols)
            cell(row, c);
    }
}

void MSFlexGrid::removeItem(int index)
{
    if (index < 0 || index >= rows()) subscriptOutOfRange();
    // Fixed rows may always be removed; the last scrollable row may not.
    if (index >= m_fixedRows && rows() - m_fixedRows <= 1)
        throw Error(30015, QStringLiteral("Cannot remove last non-fixed row"));
    m_table->removeRow(index);
    // Row is pulled back to the last row when it has fallen off the end.
    if (m_row >= rows()) setRow(rows() - 1);
}

// Only the texts are emptied; colours, fonts, alignments and sizes stay.
void MSFlexGrid::clear()
{
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (QTableWidgetItem* item = m_table->item(r, c)) item->setText(QString());
}

// --- DataGrid ---

// Rows of the grid's own (setData), for windows that have no source.
class ListRows : public DataGridSource
{
public:
    QList<QStringList> rows;
    int current = -1;
    int rowCount() const override { return int(rows.size()); }
    // A field name is read as a list position. setColumns names fields "0", "1" and so on, so each
    // column reads its own position. A name that is not a number resolves to -1.
    int fieldIndex(const QString& name) const override
    {
        bool ok = false;
        const int i = name.toInt(&ok);
        return ok ? i : -1;
    }
    QString text(int row, int field) const override
    {
        const QStringList& r = rows[row];
        // A field beyond the row's list reads as empty.
        return field >= 0 && field < r.size() ? r[field] : QString();
    }
    int currentRow() const override { return current; }
    void setCurrentRow(int row) override { current = row; }
};

// The table model over the source: asks for the cells the view draws, nothing more.
class DataGridModel : public QAbstractTableModel
{
public:
    explicit DataGridModel(DataGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Reads the columns and the source straight from the grid. With no source the model has no
        // rows.
        return parent.isValid() || !m_grid->m_source ? 0 : m_grid->m_source->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_grid->m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_grid->valueText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) {
            // 0 is left, 1 is right and 2 is centre. Any other value, including the 3 that new
            // columns get, follows the reading direction.
            switch (m_grid->m_columns[index.column()].alignment) {
            case 0:
                return int(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
            case 1:
                return int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            case 2:
                return int(Qt::AlignHCenter | Qt::AlignVCenter);
            default:
                return int(Qt::AlignLeading | Qt::AlignVCenter);
            }
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_grid->m_columns.size())
            return m_grid->m_columns[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // Cells are editable only while AllowUpdate is on.
        if (m_grid->m_allowUpdate) f |= Qt::ItemIsEditable;
        return f;
    }
    void reset()
    {
        // An empty reset tells the views to re-read every row, column and header. It is used
        // whenever columns or the source change.
        beginResetModel();
        endResetModel();
    }
    void columnsReset() { reset(); }

private:
    DataGrid* m_grid;
};

DataGrid::DataGrid(const ControlInit& init) : Control(init, QStringLiteral("DataGrid"))
{
    m_view = new QTableView(containerWidget());
    m_model = new DataGridModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new OneBaselineDelegate(m_view));
    m_view->verticalHeader()->setDefaultSectionSize(16);
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    // Only a change of row is passed to the source, so moving along a row leaves the source alone.
    // Programmatic moves that set m_syncing are ignored. setRow and setCol do not set it, so they
    // reach here too.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (m_syncing || !current.isValid()) return;
                if (m_source && current.row() != previous.row()) m_source->setCurrentRow(current.row());
                if (onRowColChange) runEventHandler([&] { onRowColChange(); });
            });
    // Width changes made by the grid itself set m_syncing, so ColResize fires only for the user's
    // resizes.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int) {
        if (m_syncing || col < 0 || col >= m_columns.size()) return;
        if (onColResize) runEventHandler([&] { onColResize(col); });
    });
    setClickFromMouse(true);
    setWidget(m_view);
}

DataGrid::~DataGrid() = default;

QString DataGrid::valueText(int row, int col) const
{
    // Empty when there is no source, the column is out of range, or its field did not resolve.
    if (!m_source || col < 0 || col >= m_columns.size()) return {};
    const int field = m_columns[col].fieldIndex;
    return field < 0 ? QString() : m_source->text(row, field);
}

QString DataGrid::text() const
{
    return cellText(row(), col());
}

void DataGrid::setText(const QString& text)
{
    if (row() < 0 || col() < 0) throw Error(err::NoCurrentRecord, QStringLiteral("No current record"));
    // Only the grid's own rows from setData accept writes; any other source throws.
    auto* own = dynamic_cast<ListRows*>(m_source);
    if (!own) throw Error(err::DataEngine, QStringLiteral("Current Recordset does not support updating."));
    QStringList& r = own->rows[row()];
    const int field = m_columns[col()].fieldIndex;
    // The row's list is padded up to the field. Example: field 3 in a row of 2 values pads the row
    // to 4.
    while (r.size() <= field)
        r.append(QString());
    r[field] = text;
    m_view->viewport()->update();
}

void DataGrid::setColumns(const QStringList& captions)
{
    m_columns.clear();
    // Each column's field is its position as text, which ListRows::fieldIndex reads back.
    // Alignment 3 follows the reading direction.
    for (int i = 0; i < captions.size(); ++i)
        m_columns.append(Column{captions[i], QString::number(i), 3, -1});
    resolveFields();
    m_model->columnsReset();
}

int DataGrid::columnCount() const
{
    return int(m_columns.size());
}

QString DataGrid::columnCaption(int col) const
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    return m_columns[col].caption;
}

void DataGrid::setColumnCaption(int col, const QString& caption)
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    m_columns[col].caption = caption;
    // Tells the views to redraw just this header section.
    emit m_model->headerDataChanged(Qt::Horizontal, col, col);
}

QString DataGrid::dataField(int col) const
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    return m_columns[col].field;
}

void DataGrid::setDataField(int col, const QString& field)
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    m_columns[col].field = field;
    // The field is resolved at once against the current source; with no source it stays -1 until a
    // source is set.
    m_columns[col].fieldIndex = m_source ? m_source->fieldIndex(field) : -1;
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->rowCount() - 1, col));
}

void DataGrid::insertColumn(int col, const QString& caption, const QString& field)
{
    if (col < 0 || col > columnCount()) subscriptOutOfRange();
    // Widths of the columns that stay are kept across the reset.
    QList<double> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << columnWidth(c);
    m_columns.insert(col, Column{caption, field, 3, m_source ? m_source->fieldIndex(field) : -1});
    widths.insert(col, -1);
    // m_syncing keeps these restored widths from firing ColResize.
    m_syncing = true;
    m_model->columnsReset();
    for (int c = 0; c < columnCount(); ++c)
        if (widths[c] >= 0) m_view->setColumnWidth(c, twipsToPixels(widths[c]));
    m_syncing = false;
    // The reset cleared the current index, so the source's current row is shown again.
    showCurrent(m_source ? m_source->currentRow() : -1);
}

void DataGrid::removeColumn(int col)
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    // The removed column's width is dropped, and the rest are restored after the reset.
    QList<double> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << columnWidth(c);
    m_columns.removeAt(col);
    widths.removeAt(col);
    m_syncing = true;
    m_model->columnsReset();
    for (int c = 0; c < columnCount(); ++c)
        m_view->setColumnWidth(c, twipsToPixels(widths[c]));
    m_syncing = false;
    showCurrent(m_source ? m_source->currentRow() : -1);
}

int DataGrid::columnAlignment(int col) const
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    return m_columns[col].alignment;
}

void DataGrid::setColumnAlignment(int col, int alignment)
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    // The value is not checked here; data() shows anything beyond 2 in the reading direction.
    m_columns[col].alignment = alignment;
    m_view->viewport()->update();
}

double DataGrid::columnWidth(int col) const
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    // Converted from pixels on every read, so a width that was set may read back rounded.
    return pixelsToTwips(m_view->columnWidth(col));
}

void DataGrid::setColumnWidth(int col, double twips)
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    m_syncing = true;
    m_view->setColumnWidth(col, twipsToPixels(twips));
    m_syncing = false;
}

void DataGrid::resolveFields()
{
    for (Column& c : m_columns)
        c.fieldIndex = m_source ? m_source->fieldIndex(c.field) : -1;
}

void DataGrid::setSource(DataGridSource* source)
{
    // Only the pointer is kept; rows given through setData are held by m_ownRows.
    m_source = source;
    refresh();
}

void DataGrid::setData(const QList<QStringList>& rows)
{
    // One ListRows is made once and reused: later calls replace its rows. The current row becomes
    // 0, or -1 when there are no rows.
    if (!m_ownRows) m_ownRows = std::make_unique<ListRows>();
    auto* own = static_cast<ListRows*>(m_ownRows.get());
    own->rows = rows;
    own->current = rows.isEmpty() ? -1 : 0;
    setSource(own);
}

void DataGrid::refresh()
{
    // Widths are kept across the reset. Fields are resolved again against the current source, and
    // the source's current row is shown.
    QList<double> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << columnWidth(c);
    resolveFields();
    m_syncing = true;
    m_model->reset();
    for (int c = 0; c < columnCount(); ++c)
        m_view->setColumnWidth(c, twipsToPixels(widths[c]));
    m_syncing = false;
    showCurrent(m_source ? m_source->currentRow() : -1);
}

void DataGrid::syncCurrentRow()
{
    // For a source whose current row moved elsewhere. showCurrent sets m_syncing, so nothing is
    // written back to the source.
    showCurrent(m_source ? m_source->currentRow() : -1);
}

// A row out of range clears the selection. Otherwise the whole row is selected at the current
// column, or at column 0 when there is none, and scrolled into view. m_syncing keeps the
// currentChanged handler from writing to the source or firing RowColChange.
void DataGrid::showCurrent(int row)
{
    m_syncing = true;
    QItemSelectionModel* sel = m_view->selectionModel();
    if (row < 0 || row >= rowCount()) {
        sel->clear();
    } else {
        const QModelIndex index = m_model->index(row, qMax(0, col()));
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    m_syncing = false;
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

QString DataGrid::cellText(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) subscriptOutOfRange();
    return valueText(row, col);
}

int DataGrid::row() const
{
    // -1 when the view has no current index.
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setRow(int row)
{
    if (row < 0 || row >= rowCount()) subscriptOutOfRange();
    // The source moves first. The view's move below then runs the currentChanged handler, which
    // fires RowColChange.
    if (m_source) m_source->setCurrentRow(row);
    m_view->selectionModel()->setCurrentIndex(
        m_model->index(row, qMax(0, col())), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DataGrid::col() const
{
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    return i.isValid() ? i.column() : -1;
}

void DataGrid::setCol(int col)
{
    if (col < 0 || col >= columnCount()) subscriptOutOfRange();
    // The row is kept, or row 0 when there is none, and the whole row stays selected.
    m_view->selectionModel()->setCurrentIndex(
        m_model->index(qMax(0, row()), col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::setAllowUpdate(bool on)
{
    m_allowUpdate = on;
    // Editing needs both this trigger and the editable flag that the model gives while AllowUpdate
    // is on.
    m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

} // namespace platform::ui
