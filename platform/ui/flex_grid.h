// MSFlexGrid (rows and columns of text with fixed rows and columns, cell colours over a selection,
// column widths in twips) and DataGrid (a read-only grid over rows of a recordset).
#pragma once

#include "control.h"

#include <QStringList>
#include <QVector>
#include <memory>

class QTableView;
class QTableWidget;
class QTableWidgetItem;

namespace platform::ui {

class MSFlexGrid : public Control
{
    Q_OBJECT
public:
    // How cell properties apply: only to the current cell, or to every cell of the selection.
    enum FillStyle { flexFillSingle = 0, flexFillRepeat = 1 };
    enum SelectionMode { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };
    // Alignment of cell text (the classic flexAlign values).
    enum CellAlignment {
        flexAlignLeftTop = 0,
        flexAlignLeftCenter = 1,
        flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3,
        flexAlignCenterCenter = 4,
        flexAlignCenterBottom = 5,
        flexAlignRightTop = 6,
        flexAlignRightCenter = 7,
        flexAlignRightBottom = 8,
        flexAlignGeneral = 9
    };

    explicit MSFlexGrid(const ControlInit& init);
    bool hasRightToLeft() const override { return true; }
    bool hasText() const override { return true; }
    // Text of the current cell; setting it fills the selection when FillStyle is flexFillRepeat.
    QString text() const override;
    void setText(const QString& text) override;

    int rows() const;
    void setRows(int rows); // at least FixedRows; new rows are empty
    int cols() const;
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n);

    // Cell text by row and column; out of range raises 381 (subscript out of range).
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Current cell and selection. Setting Row or Col also collapses the selection to the cell.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    int rowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int colSel() const { return m_colSel; }
    void setColSel(int col);
    FillStyle fillStyle() const { return m_fillStyle; }
    void setFillStyle(FillStyle style) { m_fillStyle = style; }
    void setSelectionMode(SelectionMode mode);
    // The first scrollable row shown at the top.
    int topRow() const;
    void setTopRow(int row);
    bool rowIsVisible(int row) const;

    // Cell properties: of the current cell when read; written to the current cell or the selection.
    QColor cellBackColor() const;
    void setCellBackColor(const QColor& color);
    QColor cellForeColor() const;
    void setCellForeColor(const QColor& color);
    bool cellFontBold() const;
    void setCellFontBold(bool on);
    int cellAlignment() const;
    void setCellAlignment(int alignment);

    // Column and row sizes in twips; -1 restores the default.
    double colWidth(int col) const;
    void setColWidth(int col, double twips);
    double rowHeight(int row) const;
    void setRowHeight(int row, double twips);
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment); // for the scrollable cells of the column
    void setBackColorFixed(const QColor& color);

    // Redraw off defers painting while many cells change; on repaints once.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // Appends (index -1) or inserts a row; cells are the tab-separated parts of text.
    void addItem(const QString& text, int index = -1);
    // Removes a scrollable row; removing the last scrollable row raises 30015 as the classic grid did.
    void removeItem(int index);
    // Empties every cell's text (keeps rows, columns and sizes).
    void clear();

    // Row and column under the mouse at the last mouse event.
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }

    std::function<void()> onRowColChange;
    std::function<void()> onSelChange;
    std::function<void()> onEnterCell;
    std::function<void()> onLeaveCell;

    QTableWidget* table() const { return m_table; }

protected:
    bool filterEvent(QObject* watched, QEvent* event) override;

private:
    QTableWidgetItem* cell(int row, int col) const;
    void checkCell(int row, int col) const;
    template <class F> void forSelection(F f);
    void styleFixed(int row, int col);
    void applySelection();
    void userMoved(int row, int col);

    QTableWidget* m_table;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    int m_mouseRow = 0, m_mouseCol = 0;
    FillStyle m_fillStyle = flexFillSingle;
    SelectionMode m_selectionMode = flexSelectionFree;
    bool m_redraw = true;
    bool m_syncing = false;
    QColor m_fixedBack;
    QVector<int> m_colAlign;
};

// The rows a DataGrid shows, read when the grid draws them (a recordset behind a data source): the
// grid keeps no copy. Rows are 0-based; fields are found by name without regard to case.
class DataGridSource
{
public:
    virtual ~DataGridSource() = default;
    virtual int rowCount() const = 0;
    virtual int fieldIndex(const QString& name) const = 0; // -1 when missing
    virtual QString text(int row, int field) const = 0;
    // The source's current row, -1 when it has none (before the first or after the last).
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
};

class DataGridModel;

// DataGrid: columns with captions, each bound to a field of its source, over the rows of a
// DataGridSource; the grid's current row follows the source's and the user's moves move the
// source. Read-only unless AllowUpdate (and nothing writes an edited cell back). setData() gives
// the grid rows of its own, for windows without a source.
class DataGrid : public Control
{
    Q_OBJECT
public:
    explicit DataGrid(const ControlInit& init);
    ~DataGrid() override;
    bool hasRightToLeft() const override { return true; }
    bool hasText() const override { return true; }
    QString text() const override; // the current cell
    void setText(const QString& text) override;

    // Columns: captions; each column's field (DataField) defaults to its position in the source.
    void setColumns(const QStringList& captions);
    int columnCount() const;
    QString columnCaption(int col) const;
    void setColumnCaption(int col, const QString& caption);
    QString dataField(int col) const;
    void setDataField(int col, const QString& field);
    // Adds a column at `col` (bound to `field`), or removes one; raise 381 out of range.
    void insertColumn(int col, const QString& caption, const QString& field = {});
    void removeColumn(int col);
    // Column alignment: 0 left, 1 right, 2 centre (the classic dbgLeft, dbgRight, dbgCenter).
    int columnAlignment(int col) const;
    void setColumnAlignment(int col, int alignment);
    double columnWidth(int col) const;
    void setColumnWidth(int col, double twips);

    // The rows: a source (not owned; nullptr for none) or rows of the grid's own.
    void setSource(DataGridSource* source);
    DataGridSource* source() const { return m_source; }
    void setData(const QList<QStringList>& rows);
    // The source's rows changed (requeried, filtered): shows them again and follows its current row.
    void refresh();
    // The source moved: the grid's current row follows it.
    void syncCurrentRow();

    int rowCount() const;
    QString cellText(int row, int col) const;
    int row() const; // -1 when none
    void setRow(int row);
    int col() const;
    void setCol(int col);
    void setAllowUpdate(bool on);

    // The current row or column changed (by the user or by code).
    std::function<void()> onRowColChange;
    // The user resized a column.
    std::function<void(int col)> onColResize;
    QTableView* view() const { return m_view; }

private:
    friend class DataGridModel;
    struct Column
    {
        QString caption;
        QString field;
        int alignment = 0;
        int fieldIndex = -1; // resolved against the source
    };
    void resolveFields();
    void showCurrent(int row);
    QString valueText(int row, int col) const;

    QTableView* m_view;
    DataGridModel* m_model;
    DataGridSource* m_source = nullptr;
    std::unique_ptr<DataGridSource> m_ownRows;
    QList<Column> m_columns;
    bool m_syncing = false;
    bool m_allowUpdate = false;
};

} // namespace platform::ui
