// MSFlexGrid: cells, fixed rows and columns, properties over a selection, sizes in twips, rows added
// and removed; DataGrid basics.
#include "platform/ui/ui.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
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

namespace {

// The first and last lines of a picture's part holding a pixel darker than the grid's own greys;
// -1 when there is none.
std::pair<int, int> inkLines(const QImage& picture, const QRect& part)
{
    int first = -1, last = -1;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

// Where a text's ink lies from its base line, the text drawn alone on a base line in that font.
std::pair<int, int> inkFromBaseline(const QFont& font, const QString& text)
{
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 60), text);
    painter.end();
    const auto [first, last] = inkLines(picture, picture.rect());
    return {first - 60, last - 60};
}

} // namespace

TEST(FlexGrid, NumbersAndNamesOfARowStandOnOneBaseLine)
{
    // A grid font without Arabic letters takes them from a fallback font of other ascent and
    // descent; the font with its own Arabic letters is the case of the product's default font.
    QFont fallback(QStringLiteral("Noto Sans"), 9);
    fallback.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Naskh Arabic")});
    const QFont own(QStringLiteral("DejaVu Sans"), 9);
    const QString number = QStringLiteral("700.25");
    const QStringList names{QStringLiteral("المشتريات"), QStringLiteral("الرواتب"), QStringLiteral("المجموع"),
                            QStringLiteral("Purchases")};
    for (const QFont& font : {fallback, own})
        for (const bool rtl : {true, false}) {
            SCOPED_TRACE(font.family().toStdString() + (rtl ? " right to left" : " left to right"));
            FrmGrid f;
            MSFlexGrid* g = f.Grid1;
            g->table()->setFont(font);
            g->setRightToLeft(rtl);
            g->setRows(int(names.size()) + 1);
            g->setCols(3);
            g->setColWidth(0, 300);
            for (int c = 1; c < 3; ++c) {
                g->setColWidth(c, 1800);
                g->setColAlignment(c, MSFlexGrid::flexAlignLeftCenter);
            }
            for (int r = 1; r <= names.size(); ++r) {
                g->setTextMatrix(r, 1, names[r - 1]);
                g->setTextMatrix(r, 2, number);
            }
            g->setRow(0); // no highlighted cell among those measured
            f.show();
            const QImage picture = grabWidget(g->table()->viewport());
            const auto numberInk = inkFromBaseline(font, number);
            for (int r = 1; r <= names.size(); ++r) {
                // Inside the cell's borders.
                const auto cell = [&](int c) {
                    return g->table()->visualItemRect(g->table()->item(r, c)).adjusted(1, 1, -1, -1);
                };
                const auto [nameTop, nameBottom] = inkLines(picture, cell(1));
                const auto [numTop, numBottom] = inkLines(picture, cell(2));
                ASSERT_GE(nameTop, 0) << r;
                ASSERT_GE(numTop, 0) << r;
                // The same base line: the name's ink lies where it lies from the number's base line.
                const auto nameInk = inkFromBaseline(font, names[r - 1]);
                const int baseline = numBottom - numberInk.second;
                EXPECT_EQ(numTop - baseline, numberInk.first) << r;
                // A row is as high as the classic grid's: an Arabic letter's tail or mark may reach
                // its border, where the cell cuts it; the edge of ink that stays inside is compared.
                const QRect inside = cell(1);
                int compared = 0;
                if (baseline + nameInk.first > inside.top()) {
                    EXPECT_EQ(nameTop - baseline, nameInk.first) << names[r - 1].toStdString();
                    ++compared;
                }
                if (baseline + nameInk.second < inside.bottom()) {
                    EXPECT_EQ(nameBottom - baseline, nameInk.second) << names[r - 1].toStdString();
                    ++compared;
                }
                EXPECT_GT(compared, 0) << names[r - 1].toStdString();
                // And the number in the middle of its row, within a pixel.
                const QRect row = cell(2);
                EXPECT_LE(std::abs((numTop + numBottom) - (row.top() + row.bottom())), 2) << r;
            }
        }
}

namespace {

// How many dark pixels the first and the last column with any ink hold: a letter's stem has many,
// a full stop or a colon few.
std::pair<int, int> edgeInk(const QImage& img)
{
    std::vector<int> ink;
    for (int x = 0; x < img.width(); ++x) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 110) ++n;
        if (n > 0) ink.push_back(n);
    }
    return ink.empty() ? std::pair(0, 0) : std::pair(ink.front(), ink.back());
}

// The form's grid in one direction, with rows and columns.
MSFlexGrid* shapedGrid(FrmGrid& f, bool rtl, int rows, int cols)
{
    MSFlexGrid* g = f.Grid1;
    g->setRightToLeft(rtl);
    g->setRows(rows);
    g->setCols(cols);
    return g;
}

} // namespace

TEST(FlexGrid, CellsAndHeadersReadInTheirTextsOwnDirection)
{
    // A grid's direction places its columns and cells; each text reads as written: "No." in a
    // right-to-left grid must not turn into ".No", nor an Arabic caption's colon move to its right.
    const QString latin = QStringLiteral("No."), arabic = QStringLiteral("الاسم:");
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FrmGrid f;
        MSFlexGrid* g = shapedGrid(f, rtl, 4, 2);
        g->setColWidth(1, 2400);
        g->setTextMatrix(0, 1, latin); // a heading
        g->setTextMatrix(1, 1, arabic);
        g->setTextMatrix(2, 1, latin); // a cell
        g->setRow(3); // no highlighted cell among those measured
        g->setCol(0);
        auto* d = f.add<DataGrid>(QStringLiteral("DataGrid1"));
        d->move(0, 1500, 6000, 1500);
        d->setRightToLeft(rtl);
        d->setColumns({latin, arabic});
        f.show();
        const QImage grid = grabWidget(g->table()->viewport());
        for (int r = 0; r < 3; ++r) {
            const auto [left, right] =
                edgeInk(grid.copy(g->table()->visualItemRect(g->table()->item(r, 1)).adjusted(2, 2, -3, -3)));
            if (r == 1)
                EXPECT_LT(left, right) << "the colon stands at the left of an Arabic caption";
            else
                EXPECT_GT(left, right) << "the stop stands at the right of " << r;
        }
        QHeaderView* header = d->view()->horizontalHeader();
        const QImage heads = grabWidget(header);
        for (int c = 0; c < 2; ++c) {
            const QRect section(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
            const auto [left, right] = edgeInk(heads.copy(section.adjusted(4, 3, -4, -3)));
            if (c == 1)
                EXPECT_LT(left, right) << "the colon stands at the left of an Arabic caption";
            else
                EXPECT_GT(left, right) << "the stop stands at the right of the heading";
        }
    }
    // Numbers and signs carry no direction of their own: they keep the grid's.
    EXPECT_EQ(textDirection(QStringLiteral("-12.50"), Qt::RightToLeft), Qt::RightToLeft);
    EXPECT_EQ(textDirection(QStringLiteral("12 No."), Qt::RightToLeft), Qt::LeftToRight);
    EXPECT_EQ(textDirection(QStringLiteral("(1) الاسم"), Qt::LeftToRight), Qt::RightToLeft);
}

TEST(FlexGrid, FixedRowsStayInSightWhateverRowIsCurrent)
{
    // The headings are the grid's fixed rows: scrolled to any row, made current or put at the top,
    // the grid's top shows them as it does unscrolled, and the rows in sight are the ones below them.
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FrmGrid f;
        MSFlexGrid* g = shapedGrid(f, rtl, 60, 3);
        g->setFixedRows(2);
        g->setTextMatrix(0, 1, QStringLiteral("No."));
        g->setTextMatrix(1, 1, QStringLiteral("الاسم"));
        for (int r = 2; r < g->rows(); ++r) {
            g->setTextMatrix(r, 0, QString::number(r));
            g->setTextMatrix(r, 1, QStringLiteral("row %1").arg(r));
        }
        g->setRow(2);
        f.show();
        QTableWidget* t = g->table();
        const QRect heading(t->viewport()->geometry().topLeft(),
                            QSize(t->viewport()->width(), t->rowHeight(0) + t->rowHeight(1)));
        const QImage unscrolled = grabWidget(t).copy(heading);
        EXPECT_EQ(g->topRow(), 2);

        g->setRow(59);
        g->setTopRow(59); // as far as it goes: the last row at the bottom
        EXPECT_TRUE(g->rowIsVisible(59));
        EXPECT_GT(g->topRow(), 2);
        EXPECT_TRUE(g->rowIsVisible(g->topRow()));
        EXPECT_FALSE(g->rowIsVisible(g->topRow() - 1)) << "a row under the headings is not in sight";
        EXPECT_EQ(grabWidget(t).copy(heading), unscrolled);

        g->setTopRow(30);
        EXPECT_EQ(g->topRow(), 30);
        EXPECT_TRUE(g->rowIsVisible(30));
        EXPECT_EQ(grabWidget(t).copy(heading), unscrolled);

        // One row up, as the arrow key scrolls to it: it comes out from under the headings.
        t->scrollTo(t->model()->index(29, 1));
        EXPECT_TRUE(g->rowIsVisible(29));
        EXPECT_EQ(g->topRow(), 29);

        g->setTopRow(2);
        EXPECT_EQ(g->topRow(), 2);
        EXPECT_EQ(grabWidget(t).copy(heading), unscrolled);
        f.hide();
    }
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
