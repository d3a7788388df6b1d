// MSFlexGrid: cells, fixed rows and columns, properties over a selection, sizes in twips, rows added
// and removed; DataGrid basics.
#include "platform/ui/ui.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QTableWidget>

using namespace platform::ui;
using platform::Error;

namespace {

class FrmGrid : public Form
{
public:
    FrmGrid() : Form(QStringLiteral("FrmGrid"))
    {
        setClientSize(6000, 3000);
        Grid1 = add<MSFlexGrid>(QStringLiteral("Grid1"));
        Grid1->move(0, 0, 6000, 3000);
    }
    MSFlexGrid* Grid1;
};

} // namespace

TEST(FlexGrid, DefaultsAndTextMatrix)
{
    FrmGrid f;
    MSFlexGrid* g = f.Grid1;
    EXPECT_EQ(g->rows(), 2);
    EXPECT_EQ(g->cols(), 2);
    EXPECT_EQ(g->fixedRows(), 1);
    EXPECT_EQ(g->row(), 1);
    EXPECT_EQ(g->col(), 1);
    g->setRows(4);
    g->setCols(3);
    g->setTextMatrix(0, 1, QStringLiteral("الاسم"));
    g->setTextMatrix(3, 2, QStringLiteral("12.50"));
    EXPECT_EQ(g->textMatrix(0, 1), QStringLiteral("الاسم"));
    EXPECT_EQ(g->textMatrix(3, 2), QStringLiteral("12.50"));
    EXPECT_EQ(g->textMatrix(2, 2), QString());
    EXPECT_EQ(testkit::errorOf([&] { (void)g->textMatrix(4, 0); }), 381);
    EXPECT_EQ(testkit::errorOf([&] { g->setTextMatrix(0, 3, {}); }), 381);
    g->setRow(3);
    g->setCol(2);
    EXPECT_EQ(g->text(), QStringLiteral("12.50"));
    // Fixed cells take no selection.
    EXPECT_FALSE(g->table()->item(0, 1)->flags() & Qt::ItemIsSelectable);
}

TEST(FlexGrid, SelectionByRowOrColumnShowsTheWholeRowOrColumn)
{
    // The current cell may lie in a column of width 0 (an ID kept out of sight): the row shows
    // selected all the same, and only that row.
    FrmGrid f;
    MSFlexGrid* g = f.Grid1;
    g->setRows(5);
    g->setCols(4);
    g->setColWidth(1, 0);
    g->setSelectionMode(MSFlexGrid::flexSelectionByRow);
    g->setRow(3);
    ASSERT_EQ(g->table()->selectedRanges().size(), 1);
    QTableWidgetSelectionRange r = g->table()->selectedRanges().first();
    EXPECT_EQ(r.topRow(), 3);
    EXPECT_EQ(r.bottomRow(), 3);
    EXPECT_EQ(r.leftColumn(), 1);
    EXPECT_EQ(r.rightColumn(), 3);
    EXPECT_EQ(g->row(), 3);
    EXPECT_EQ(g->col(), 1); // the model keeps its current cell

    g->setSelectionMode(MSFlexGrid::flexSelectionByColumn);
    g->setCol(2);
    ASSERT_EQ(g->table()->selectedRanges().size(), 1);
    r = g->table()->selectedRanges().first();
    EXPECT_EQ(r.topRow(), 1);
    EXPECT_EQ(r.bottomRow(), 4);
    EXPECT_EQ(r.leftColumn(), 2);
    EXPECT_EQ(r.rightColumn(), 2);

    g->setSelectionMode(MSFlexGrid::flexSelectionFree);
    g->setRow(2);
    r = g->table()->selectedRanges().first();
    EXPECT_EQ(r.topRow(), 2);
    EXPECT_EQ(r.bottomRow(), 2);
    EXPECT_EQ(r.leftColumn(), 2);
    EXPECT_EQ(r.rightColumn(), 2);
}

TEST(FlexGrid, CellPropertiesFillTheSelectionOnlyWithFillRepeat)
{
    FrmGrid f;
    MSFlexGrid* g = f.Grid1;
    g->setRows(5);
    g->setCols(4);
    g->setRow(1);
    g->setCol(1);
    g->setRowSel(3);
    g->setColSel(2);
    g->setCellBackColor(Qt::yellow); // single: the current cell only
    g->setFillStyle(MSFlexGrid::flexFillRepeat);
    g->setCellForeColor(Qt::red);
    g->setText(QStringLiteral("x"));
    for (int r = 1; r < 5; ++r)
        for (int c = 1; c < 4; ++c) {
            const bool inSel = r <= 3 && c <= 2;
            EXPECT_EQ(g->textMatrix(r, c), inSel ? QStringLiteral("x") : QString()) << r << "," << c;
            g->setFillStyle(MSFlexGrid::flexFillSingle);
            g->setRow(r);
            g->setCol(c);
            EXPECT_EQ(g->cellForeColor() == QColor(Qt::red), inSel) << r << "," << c;
            EXPECT_EQ(g->cellBackColor() == QColor(Qt::yellow), r == 1 && c == 1) << r << "," << c;
        }
    // Setting Row or Col collapses the selection to the cell.
    EXPECT_EQ(g->rowSel(), g->row());
    EXPECT_EQ(g->colSel(), g->col());
}

TEST(FlexGrid, SizesInTwipsReadBackExactly)
{
    FrmGrid f;
    MSFlexGrid* g = f.Grid1;
    g->setCols(3);
    g->setColWidth(0, 400);
    g->setColWidth(2, 1500);
    g->setRowHeight(1, 300);
    EXPECT_EQ(g->colWidth(0), 400);
    EXPECT_EQ(g->colWidth(2), 1500);
    EXPECT_EQ(g->rowHeight(1), 300);
    EXPECT_EQ(g->table()->columnWidth(0), 27);
    EXPECT_EQ(g->table()->columnWidth(2), 100);
    EXPECT_EQ(g->table()->rowHeight(1), 20);
    EXPECT_EQ(testkit::errorOf([&] { g->setColWidth(3, 100); }), 381);
}

TEST(FlexGrid, AddItemRemoveItemAndClear)
{
    FrmGrid f;
    MSFlexGrid* g = f.Grid1;
    g->setCols(3);
    g->setRows(1);
    g->addItem(QStringLiteral("1\tصندوق\t100"));
    g->addItem(QStringLiteral("2\tبنك"));
    g->addItem(QStringLiteral("0\tأول"), 1);
    EXPECT_EQ(g->rows(), 4);
    EXPECT_EQ(g->textMatrix(1, 1), QStringLiteral("أول"));
    EXPECT_EQ(g->textMatrix(2, 2), QStringLiteral("100"));
    EXPECT_EQ(g->textMatrix(3, 2), QString());
    g->removeItem(1);
    g->removeItem(1);
    EXPECT_EQ(g->rows(), 2);
    EXPECT_EQ(testkit::errorOf([&] { g->removeItem(1); }), 30015); // the last scrollable row stays
    g->clear();
    EXPECT_EQ(g->textMatrix(1, 1), QString());
    EXPECT_EQ(g->rows(), 2);
}

TEST(FlexGrid, RedrawOffDefersPaintingAndAlignmentIsAbsolute)
{
    FrmGrid f;
    MSFlexGrid* g = f.Grid1;
    g->setRedraw(false);
    EXPECT_FALSE(g->table()->updatesEnabled());
    g->setRedraw(true);
    EXPECT_TRUE(g->table()->updatesEnabled());
    g->setRightToLeft(true);
    g->setColAlignment(1, MSFlexGrid::flexAlignRightCenter);
    g->setTextMatrix(1, 1, QStringLiteral("نص"));
    EXPECT_EQ(Qt::Alignment(g->table()->item(1, 1)->textAlignment()) & (Qt::AlignRight | Qt::AlignAbsolute),
              Qt::AlignRight | Qt::AlignAbsolute);
    g->setRow(1);
    g->setCol(1);
    g->setCellAlignment(MSFlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g->cellAlignment(), MSFlexGrid::flexAlignCenterCenter);
}

TEST(DataGrid, ColumnsRowsAndCurrentCell)
{
    FrmGrid f;
    auto* d = f.add<DataGrid>(QStringLiteral("DataGrid1"));
    d->setColumns({QStringLiteral("رقم"), QStringLiteral("اسم")});
    d->setData({{QStringLiteral("1"), QStringLiteral("أ")}, {QStringLiteral("2"), QStringLiteral("ب")}});
    d->setColumnWidth(1, 2400);
    EXPECT_EQ(d->columnWidth(1), 2400);
    EXPECT_EQ(d->rowCount(), 2);
    d->setRow(1);
    d->setCol(1);
    EXPECT_EQ(d->text(), QStringLiteral("ب"));
    EXPECT_EQ(d->columnCaption(0), QStringLiteral("رقم"));
}
