// The trading statement (RptTradeAcc) and the profit-and-loss statement (rptLostAndProfit) as models
// that need no window: given a branch, a period, a view and the two check boxes, a build fills the
// grid's rows cell by cell, and the fixed rows near the end carry the gross and the net result.
// The windows (statement_windows.h) show a model's rows; the closing computes with the models alone.
#pragma once

#include "platform/core/currency.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Connection;
}

namespace closing {

// The statement grid: 7 columns, row 0 the headers, column 0 fixed.
//   1 AccNo, 2 name or result label, 3 fFather ("_" on the rows the totals add up), 4 debit,
//   5 credit, 6 the card's ID.
class StatementGrid
{
public:
    static constexpr int Cols = 7;
    static constexpr int ColAccNo = 1, ColName = 2, ColKind = 3, ColDebit = 4, ColCredit = 5, ColId = 6;

    // The set-up: 2 rows, the five header texts (already translated) in row 0.
    void setUp(const QStringList& headers);
    int rows() const { return int(m_cells.size()); }
    void addRow();
    // Out of range raises error 381, as the grid does.
    const QString& text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // The text colour of a row's cells from column 1 on (black until the build colours it).
    QColor color(int row) const;
    void setColor(int row, const QColor& color);

private:
    void check(int row, int col) const;
    std::vector<std::array<QString, Cols>> m_cells;
    std::vector<QColor> m_colors;
};

// What the statement windows' controls hold when the view button is pressed.
struct StatementOptions
{
    int32_t branchId = -1;    // the chosen entry of CboBranch; -1 when none is chosen
    QString date1;            // txtDate1's Value, "yyyy/mm/dd"
    QString date2;            // txtDate2's Value
    bool detailed = false;    // Option1(0) "تفصيلي"; the summary view Option1(1) is the default
    bool startBalance = true; // ChkStartBalance
    bool balancesOnly = true; // Check1: each row reduced to its net balance
    // The cards (account list and sub-card lists) and the journal; empty: CompanyConnection.
    std::shared_ptr<platform::Connection> cards;
    std::shared_ptr<platform::Connection> journal;
};

// The header texts, translated.
QStringList statementHeaders();
// The run of "=" that closes the account rows, in every shown column but the first.
QString statementSeparator();

// The branches a statement's branch list holds: table Branch of WorkConnection when the closing has
// one open, else of `cards` (CompanyConnection when empty). Answers whether `branchId` is among them.
bool branchListed(int32_t branchId, const std::shared_ptr<platform::Connection>& cards);

// The trading statement: the trading accounts (fType 2), the gross result on row Rows - 2 (a profit
// in column 4, a loss in column 5, in the amount format) and the total row.
class TradeAccModel
{
public:
    StatementOptions options;

    // The branch list's choice: a listed branch is chosen and becomes ClosingBranchID, as the
    // window's branch click does; another leaves none chosen (and ClosingBranchID as it was).
    void selectBranch(int32_t branchId);

    // Runs the build; a failing query raises to the caller (the grid then holds what was built).
    void build();
    const StatementGrid& grid() const { return m_grid; }
    // Row Rows - 2 read as the profit-and-loss statement reads it: column 4, else minus column 5,
    // else 0 (commas removed).
    platform::Currency grossResult() const;

private:
    StatementGrid m_grid;
};

// The profit-and-loss statement: the gross result of a hidden trading build on row 1, the
// profit-and-loss accounts (fType 1), the net row on Rows - 2 (column 4: a profit in the amount
// format, a loss negative in general text, "0" for none) and the total row.
class LostAndProfitModel
{
public:
    StatementOptions options;

    // As TradeAccModel::selectBranch, without touching ClosingBranchID (this window's branch list
    // has no click handler; its hidden trading build sets it).
    void selectBranch(int32_t branchId);
    void build();
    const StatementGrid& grid() const { return m_grid; }
    // Row Rows - 2, column 4, commas removed, as a currency value.
    platform::Currency netResult() const;

private:
    StatementGrid m_grid;
};

// The net profit (positive) or loss (negative) of a branch for a period, opening balances
// included, as the net row of a profit-and-loss build gives it. A branch that is not listed gives 0.
platform::Currency GetNetProfitLoss(int32_t branchId, const QString& date1, const QString& date2);
// The same with the cards and the journal read through the connections given (empty:
// CompanyConnection).
platform::Currency GetNetProfitLoss(int32_t branchId, const QString& date1, const QString& date2,
                                    const std::shared_ptr<platform::Connection>& cards,
                                    const std::shared_ptr<platform::Connection>& journal);

} // namespace closing
