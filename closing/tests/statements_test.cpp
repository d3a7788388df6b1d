// The trading and profit-and-loss statements over one fixture journal: the rows, the marker column,
// the colours, the gross and net contracts, and the net result.
#include "closing/statement_windows.h"
#include "closing/statements.h"

#include "closing/account_browser.h"
#include "closing_fixture.h"
#include "common/data_helpers.h"
#include "common/language.h"
#include "controls/dates/txtDate.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"

#include <QFile>
#include <QLocale>
#include <clocale>

using closing::LostAndProfitModel;
using closing::StatementGrid;
using closing::TradeAccModel;
using closingtest::YearEnd;
using closingtest::YearStart;
using platform::Currency;

namespace {

using closingtest::cur;

// Result labels compared with the grid's text cells; they must match the model's text character
// for character, including the stretching characters.
const QString Profit = QStringLiteral("مجمـل ربــح");
const QString Loss = QStringLiteral("مجمـل خـســـاره");
const QString NetProfit = QStringLiteral("صافي ربــح");
const QString NetLoss = QStringLiteral("صافي خـســـاره");
// The run written into separator rows.
const QString Sep = QStringLiteral("==========");


// Cases fill this by position in the order branch, date1, date2, detailed, startBalance,
// balancesOnly, so reordering fields breaks every table below. Empty braces give branch 1, the
// whole year, the summary view, opening balances on and reduction to net balances on.
struct Inputs
{
    int32_t branch = 1;
    QString date1 = YearStart;
    QString date2 = YearEnd;
    bool detailed = false;
    bool startBalance = true;
    bool balancesOnly = true;
};

// Options and branch are set before build(), which fills the grid read through grid(); the model
// is returned by value.
template <class Model> Model built(const Inputs& in)
{
    Model m;
    m.options.date1 = in.date1;
    m.options.date2 = in.date2;
    m.options.detailed = in.detailed;
    m.options.startBalance = in.startBalance;
    m.options.balancesOnly = in.balancesOnly;
    m.selectBranch(in.branch);
    m.build();
    return m;
}

// A row's cells 1 to 5 joined by "|", for compact comparisons.
QString rowText(const StatementGrid& g, int row)
{
    // Only columns 1 to 5 are joined. Column 0 and column 6 are checked on their own where they
    // matter.
    QStringList cells;
    for (int c = 1; c <= 5; ++c)
        cells << g.text(row, c);
    return cells.join(u'|');
}

} // namespace

class StatementTest : public ::testing::Test
{
protected:
    // Each test gets a fresh journal, so entries and table changes made in one test do not reach
    // another.
    closingtest::Journal j;
};

TEST_F(StatementTest, GrossAndNetResultsOverATableOfCases)
{
    const QString firstHalfEnd = QStringLiteral("2025/06/30");
    struct Case
    {
        const char* what;
        Inputs in;
        const char* grossLabel; // "P" profit, "L" loss
        const char* grossCell;  // the gross row's amount as shown
        const char* gross;      // the gross result as the profit-and-loss statement reads it
        bool netIsLoss;
        const char* netCell; // column 4 of the net row
        const char* net;
    } cases[] = {
        {"gross profit, whole year", {}, "P", "899.85", "899.85", false, "569.85", "569.85"},
        {"gross loss, first half",
         {1, YearStart, firstHalfEnd},
         "L",
         "600.15",
         "-600.15",
         true,
         "-850.15",
         "-850.15"},
        {"zero gross, equal net totals",
         {1, QStringLiteral("2025/07/01"), QStringLiteral("2025/08/31"), false, false},
         "P",
         "0.00",
         "0",
         false,
         "0",
         "0"},
        {"no opening balances",
         {1, YearStart, YearEnd, false, false},
         "P",
         "999.85",
         "999.85",
         false,
         "619.85",
         "619.85"},
        {"detailed view", {1, YearStart, YearEnd, true}, "P", "899.85", "899.85", false, "569.85", "569.85"},
        {"detailed view, first half",
         {1, YearStart, firstHalfEnd, true},
         "L",
         "600.15",
         "-600.15",
         true,
         "-850.15",
         "-850.15"},
        {"net balances off",
         {1, YearStart, firstHalfEnd, false, true, false},
         "L",
         "600.15",
         "-600.15",
         true,
         "-850.15",
         "-850.15"},
        {"the other branch", {2}, "L", "16777.00", "-16777", true, "-20099", "-20099"},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the case's name, because every case runs through the same
        // checks.
        SCOPED_TRACE(c.what);
        const auto t = built<TradeAccModel>(c.in);
        const StatementGrid& g = t.grid();
        // The gross row is second to last and the total row is last.
        const int grossRow = g.rows() - 2;
        EXPECT_EQ(g.text(grossRow, 2), *c.grossLabel == 'P' ? Profit : Loss);
        EXPECT_EQ(g.text(grossRow, 3), QStringLiteral("_"));
        // A profit's amount goes in column 4 and a loss's in column 5. For example, the first-half
        // loss shows 600.15 in column 5, while grossResult() gives -600.15.
        EXPECT_EQ(g.text(grossRow, *c.grossLabel == 'P' ? 4 : 5), QString::fromUtf8(c.grossCell));
        EXPECT_EQ(g.text(grossRow, *c.grossLabel == 'P' ? 5 : 4), QString());
        // In the zero case the cell shows "0.00" and the result compares equal to cur("0").
        EXPECT_EQ(t.grossResult(), cur(c.gross));
        // The total row balances.
        EXPECT_EQ(g.text(g.rows() - 1, 2), QStringLiteral("المجموع"));
        // The total row balances because the gross amount is placed on the lighter side.
        EXPECT_EQ(g.text(g.rows() - 1, 4), g.text(g.rows() - 1, 5));

        const auto p = built<LostAndProfitModel>(c.in);
        const StatementGrid& n = p.grid();
        const int netRow = n.rows() - 2;
        EXPECT_EQ(n.text(netRow, 2), c.netIsLoss ? NetLoss : NetProfit);
        // The net cell keeps its sign: -850.15 is a loss written in column 4, and column 5 stays
        // empty.
        EXPECT_EQ(n.text(netRow, 4), QString::fromUtf8(c.netCell));
        EXPECT_EQ(n.text(netRow, 5), QString());
        EXPECT_EQ(n.text(netRow, 3), QStringLiteral("_"));
        EXPECT_EQ(p.netResult(), cur(c.net));
        EXPECT_EQ(n.text(n.rows() - 1, 4), n.text(n.rows() - 1, 5));
    }
}

TEST_F(StatementTest, TradingRowsMarkersAndColoursOfTheSummaryView)
{
    const auto t = built<TradeAccModel>({});
    const StatementGrid& g = t.grid();
    // Header, three accounts, separator, gross row and total.
    ASSERT_EQ(g.rows(), 7);
    EXPECT_EQ(rowText(g, 0), QStringLiteral("رقم الحساب|اسم الحساب||مدين|دائن"));
    EXPECT_EQ(g.text(0, 0), QStringLiteral("م"));
    // The top-level leaf "3" is listed in the summary view, so its lines count there too.
    EXPECT_EQ(rowText(g, 1), QStringLiteral("3|مبيعات أخرى|_||200.10"));
    // Reduced to its net balance: 1800.00 credit minus 1100.25 debit leaves 699.75 credit.
    EXPECT_EQ(rowText(g, 2), QStringLiteral("4|المتاجرة|_||699.75"));
    // Column 3 holds the parent account, here "4" for "41"; top-level rows show "_".
    EXPECT_EQ(rowText(g, 3), QStringLiteral("41|المشتريات|4|700.25|"));
    // Column 6 holds the journal's stored value for account "3".
    EXPECT_EQ(g.text(1, 6), QString::number(j.b1.value(QStringLiteral("3"))));
    // Reduced to net balances, the separator keeps its runs in columns 1 to 3 only.
    EXPECT_EQ(rowText(g, 4), Sep + u'|' + Sep + u'|' + Sep + QStringLiteral("||"));
    // Credit total 200.10 + 699.75 = 899.85, balanced by a gross profit of 899.85 on the debit
    // side. Row 3 is a child of "4" and is not added again.
    EXPECT_EQ(rowText(g, 5), QStringLiteral("|") + Profit + QStringLiteral("|_|899.85|"));
    EXPECT_EQ(rowText(g, 6), QStringLiteral("|المجموع||899.85|899.85"));
    // Row colours: red for rows 1 and 5, blue for rows 3 and 4, black for the total row; row 2's
    // colour is not checked.
    EXPECT_EQ(g.color(1), QColor(255, 0, 0));
    EXPECT_EQ(g.color(3), QColor(0, 0, 255));
    EXPECT_EQ(g.color(4), QColor(0, 0, 255));
    EXPECT_EQ(g.color(5), QColor(255, 0, 0));
    EXPECT_EQ(g.color(6), QColor(0, 0, 0));

    // Without the reduction the rows keep both sides, in the amount format.
    const auto full = built<TradeAccModel>({1, YearStart, YearEnd, false, true, false});
    // With balancesOnly off, both sides of "4" stay as they are, and their difference is the
    // 699.75 of the reduced view.
    EXPECT_EQ(rowText(full.grid(), 2), QStringLiteral("4|المتاجرة|_|1100.25|1800.00"));
    // The separator fills all five columns when no reduction applies.
    EXPECT_EQ(rowText(full.grid(), 4), QStringList(5, Sep).join(u'|'));
}

TEST_F(StatementTest, ABranchWithoutTradingCardsHasOnlyTheResultRows)
{
    const auto t = built<TradeAccModel>({3});
    const StatementGrid& g = t.grid();
    // Header, separator, a zero gross row shown under the profit label, and the total.
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.text(1, 1), Sep);
    EXPECT_EQ(rowText(g, 2), QStringLiteral("|") + Profit + QStringLiteral("|_|0.00|"));
    EXPECT_EQ(rowText(g, 3), QStringLiteral("|المجموع||0.00|0.00"));
    EXPECT_TRUE(t.grossResult().isZero());
}

TEST_F(StatementTest, ProfitAndLossRowsCarryTheGrossResultInRowOne)
{
    const QString firstHalfEnd = QStringLiteral("2025/06/30");
    // Net balances off: a gross loss stays negative in general text in column 5.
    auto off = built<LostAndProfitModel>({1, YearStart, firstHalfEnd, false, true, false});
    // The off and on rows differ only in side, sign and formatting.
    EXPECT_EQ(rowText(off.grid(), 1), QStringLiteral("||_||-600.15"));
    // Ticked: the reduction moves it to column 4 as a positive amount, then formatted.
    auto on = built<LostAndProfitModel>({1, YearStart, firstHalfEnd});
    EXPECT_EQ(rowText(on.grid(), 1), QStringLiteral("||_|600.15|"));
    // A gross profit stands in column 5, formatted; accounts follow from row 2.
    auto year = built<LostAndProfitModel>({});
    const StatementGrid& g = year.grid();
    // Row 1 holds the gross result, accounts fill rows 2 to 5, a separator is at row 6, then the
    // net and total rows.
    ASSERT_EQ(g.rows(), 9);
    EXPECT_EQ(rowText(g, 1), QStringLiteral("||_||899.85"));
    EXPECT_EQ(rowText(g, 2), QStringLiteral("6|المصروفات|_|550.50|"));
    EXPECT_EQ(rowText(g, 3), QStringLiteral("61|مصروفات إدارية|6|400.00|"));
    EXPECT_EQ(rowText(g, 4), QStringLiteral("7|الإيرادات|_||300.50"));
    EXPECT_EQ(rowText(g, 5), QStringLiteral("8|مصروفات متنوعة|_|80.00|"));
    // Debit 550.50 + 80.00 = 630.50 and credit 899.85 + 300.50 = 1200.35, so the net profit is
    // 1200.35 - 630.50 = 569.85.
    EXPECT_EQ(rowText(g, 7), QStringLiteral("|") + NetProfit + QStringLiteral("|_|569.85|"));
    // Both sides come to 1200.35 once the net row is added.
    EXPECT_EQ(rowText(g, 8), QStringLiteral("|المجموع||1200.35|1200.35"));
    // A zero gross result leaves row 1 empty.
    auto zero = built<LostAndProfitModel>(
        {1, QStringLiteral("2025/07/01"), QStringLiteral("2025/08/31"), false, false});
    EXPECT_EQ(rowText(zero.grid(), 1), QStringLiteral("||||"));
}

TEST_F(StatementTest, TheAmountFormatFollowsTheDecimalSettingAndRoundsHalvesAway)
{
    // Three places, as a Decimal setting of "1" or "2" gives at StartLock.
    closing::state().AmountFormat = QStringLiteral("0.000");
    // Adds 0.0005 on account "412", raising the gross to 899.8505, which shows as 899.851 with the
    // half rounded away from zero.
    j.entry(1, "2025/11/11", {{"412", 0, 0.0005}});
    auto t = built<TradeAccModel>({});
    EXPECT_EQ(t.grid().text(t.grid().rows() - 2, 4), QStringLiteral("899.851"));
    auto p = built<LostAndProfitModel>({});
    // 899.851 - 330.00 = 569.851, because the gross is taken from the displayed cell and not from
    // the unrounded sum.
    EXPECT_EQ(p.grid().text(p.grid().rows() - 2, 4), QStringLiteral("569.851"));
    // The profit-and-loss statement reads the gross cell as written: 899.851.
    EXPECT_EQ(p.netResult(), cur("569.851"));
}

TEST_F(StatementTest, ResultsDoNotDependOnTheLocale)
{
    // Saved so the Qt default locale can be put back afterwards.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
    const char* c = std::setlocale(LC_ALL, "ar_SA.UTF-8");
    // Falls back to another locale that writes a comma for decimals; if both fail, the C-library
    // locale is left as it was and the test still runs.
    if (!c) c = std::setlocale(LC_ALL, "de_DE.UTF-8");
    const auto p = built<LostAndProfitModel>({});
    const Currency net = closing::GetNetProfitLoss(1, YearStart, QStringLiteral("2025/06/30"));
    // Both locales are restored before the checks so the rest of the run uses the C locale again.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    EXPECT_EQ(p.grid().text(p.grid().rows() - 2, 4), QStringLiteral("569.85"));
    EXPECT_EQ(net, cur("-850.15"));
}

TEST_F(StatementTest, GetNetProfitLossReadsTheNetRow)
{
    EXPECT_EQ(closing::GetNetProfitLoss(1, YearStart, YearEnd), cur("569.85"));
    EXPECT_EQ(closing::GetNetProfitLoss(1, YearStart, QStringLiteral("2025/06/30")), cur("-850.15"));
    // Without entries or opening balances: branch 3 has no cards, branch 2 nothing in 2030.
    EXPECT_TRUE(closing::GetNetProfitLoss(3, YearStart, YearEnd).isZero());
    // Clears branch 2's opening balances, so a year with no entries gives zero.
    j.file.exec(QStringLiteral("UPDATE CardAcc SET StartDebit = 0 WHERE BranchID = 2"));
    EXPECT_TRUE(
        closing::GetNetProfitLoss(2, QStringLiteral("2030/01/01"), QStringLiteral("2030/12/31")).isZero());
    // A branch that is not listed gives 0 and leaves the closing's branch alone.
    closing::ClosingBranchID() = 2;
    // Branch 99 is not in the list, so the closing branch stays 2.
    EXPECT_TRUE(closing::GetNetProfitLoss(99, YearStart, YearEnd).isZero());
    EXPECT_EQ(closing::ClosingBranchID(), 2);
    // A listed branch becomes the closing's branch through the hidden trading build.
    closing::GetNetProfitLoss(1, YearStart, YearEnd);
    EXPECT_EQ(closing::ClosingBranchID(), 1);
}

TEST_F(StatementTest, TheNetResultEqualsTheWindowsNetRow)
{
    closing::ClosingBranchID() = 1;
    // Covers one profit and one loss.
    for (const QString& end : {YearEnd, QStringLiteral("2025/06/30")}) {
        closing::rptLostAndProfit w;
        w.load();
        // The branch list holds three entries.
        EXPECT_EQ(w.CboBranch->listCount(), 3);
        w.txtDate2->setDateValue(end);
        w.setCmdViewValue(true);
        const auto* grid = w.Grid1;
        ASSERT_TRUE(grid->visible());
        const QString cell = grid->textMatrix(grid->rows() - 2, 4);
        // leadingNumber reads the number at the start of the cell so that it can be compared with
        // the Currency result.
        EXPECT_EQ(Currency::leadingNumber(cell), closing::GetNetProfitLoss(1, YearStart, end))
            << cell.toStdString();
    }
}

TEST_F(StatementTest, TheTradingWindowsBranchChoiceSetsTheClosingBranch)
{
    closing::ClosingBranchID() = 1;
    closing::RptTradeAcc w;
    w.load();
    EXPECT_EQ(w.txtDate1->DateValue(), YearStart);
    // Choosing a branch in the combo changes the closing branch at once, before any view is built.
    common::SetComboItem(w.CboBranch, 2);
    EXPECT_EQ(closing::ClosingBranchID(), 2);
    w.setCmdViewValue(true);
    // Branch 2 shows a gross loss, so the amount is in column 5 and column 4 stays empty.
    EXPECT_EQ(w.Grid1->textMatrix(w.Grid1->rows() - 2, 5), QStringLiteral("16777.00"));
    EXPECT_EQ(w.Grid1->textMatrix(w.Grid1->rows() - 2, 4), QString());
}

TEST_F(StatementTest, AFailingBuildRaisesAndShowsTheGridAgain)
{
    closing::ClosingBranchID() = 1;
    closing::RptTradeAcc w;
    w.load();
    // Dropping the entries table makes the next build fail partway through.
    j.file.exec(QStringLiteral("DROP TABLE GaidDetails"));
    // errorOf returns a nonzero error when the view raises.
    EXPECT_NE(testkit::errorOf([&] { w.setCmdViewValue(true); }), 0);
    // After a failure the grid is visible again and the mouse pointer is back to the default.
    EXPECT_TRUE(w.Grid1->visible());
    EXPECT_EQ(platform::ui::screenMousePointer(), platform::ui::vbDefault);
}
