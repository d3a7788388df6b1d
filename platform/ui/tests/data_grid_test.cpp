// DataGrid over a row source: cells read on demand, columns bound by field name, the current row
// following the source and moving it, and column resizes reported.
#include "platform/ui/ui.h"

#include "testkit/testkit.h"

#include <QHeaderView>
#include <QTableView>

using namespace platform::ui;

namespace {

// Rows made up on request, counting how many cells were asked for.
class CountingSource : public DataGridSource
{
public:
    int rows = 100000;
    int current = 0;
    mutable int reads = 0;
    int rowCount() const override { return rows; }
    int fieldIndex(const QString& name) const override
    {
        return name.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0     ? 0
               : name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ? 1
                                                                               : -1;
    }
    QString text(int row, int field) const override
    {
        ++reads;
        return field == 0 ? QString::number(row + 1) : QStringLiteral("اسم %1").arg(row + 1);
    }
    int currentRow() const override { return current; }
    void setCurrentRow(int row) override { current = row; }
};

class FrmData : public Form
{
public:
    FrmData() : Form(QStringLiteral("FrmData")) { setClientSize(6000, 4000); }
};

} // namespace

TEST(DataGridSource, ShowsRowsWithoutCopyingThemAndFollowsTheSource)
{
    FrmData f;
    auto* g = f.add<DataGrid>(QStringLiteral("DataGrid1"));
    g->move(0, 0, 6000, 4000);
    g->setColumns({QStringLiteral("الاسم"), QStringLiteral("الرقم")});
    g->setDataField(0, QStringLiteral("NAME"));
    g->setDataField(1, QStringLiteral("No"));
    CountingSource src;
    g->setSource(&src);
    grabWidget(&f); // drawn once
    EXPECT_EQ(g->rowCount(), 100000);
    EXPECT_LT(src.reads, 1000); // only the rows on screen were read
    EXPECT_EQ(g->cellText(41, 0), QStringLiteral("اسم 42"));
    EXPECT_EQ(g->cellText(41, 1), QStringLiteral("42"));

    // The source moves: the grid follows; the user moves: the source follows and is told.
    src.current = 500;
    g->syncCurrentRow();
    EXPECT_EQ(g->row(), 500);
    int moved = 0;
    g->onRowColChange = [&] { ++moved; };
    g->view()->setCurrentIndex(g->view()->model()->index(7, 0));
    EXPECT_EQ(src.current, 7);
    EXPECT_EQ(moved, 1);
    g->setRow(9);
    EXPECT_EQ(src.current, 9);

    // Fewer rows after a filter: shown again, no current row when the source has none.
    src.rows = 3;
    src.current = -1;
    g->refresh();
    EXPECT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->row(), -1);
}

TEST(DataGridSource, ColumnsAddedRemovedAndResized)
{
    FrmData f;
    auto* g = f.add<DataGrid>(QStringLiteral("DataGrid1"));
    g->setColumns({QStringLiteral("a"), QStringLiteral("b")});
    g->setDataField(0, QStringLiteral("no"));
    g->setDataField(1, QStringLiteral("name"));
    CountingSource src;
    g->setSource(&src);
    g->setColumnWidth(0, 1500);
    g->insertColumn(2, QStringLiteral("c"), QStringLiteral("no"));
    g->setColumnAlignment(2, 2);
    EXPECT_EQ(g->columnCount(), 3);
    EXPECT_EQ(g->columnWidth(0), 1500); // kept across the new column
    EXPECT_EQ(g->cellText(0, 2), QStringLiteral("1"));
    EXPECT_EQ(g->columnCaption(2), QStringLiteral("c"));
    EXPECT_EQ(g->view()->model()->data(g->view()->model()->index(0, 2), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignHCenter,
              Qt::AlignHCenter);

    QList<int> resized;
    g->onColResize = [&](int col) { resized << col; };
    g->setColumnWidth(1, 3000);                          // code: not reported
    g->view()->horizontalHeader()->resizeSection(1, 50); // the user: reported
    EXPECT_EQ(resized, QList<int>{1});
    EXPECT_EQ(g->columnWidth(1), 750);

    g->removeColumn(2);
    EXPECT_EQ(g->columnCount(), 2);
    EXPECT_EQ(g->columnWidth(1), 750);
    EXPECT_EQ(testkit::errorOf([&] { g->removeColumn(5); }), 381);
    // A field the source does not have shows empty cells.
    g->setDataField(1, QStringLiteral("missing"));
    EXPECT_EQ(g->cellText(0, 1), QString());
}
