// The two statements' builds, kept to the window's arithmetic: amounts are written into cells as
// text and read back from them, totals are exact currency values.
#include "closing/statements.h"

#include "closing/account_browser.h"
#include "closing/closing_context.h"
#include "closing/data_helpers.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/mouse_pointer.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace closing {

using platform::Currency;
using platform::Variant;

namespace {

const QString Separator = QStringLiteral("==========");
const QString TopLevel = QStringLiteral("_");

QString tr(const QString& text)
{
    return common::GetLangMsg(context(), text, common::LearnRule::Always);
}

std::shared_ptr<platform::Connection> orCompany(const std::shared_ptr<platform::Connection>& cnn)
{
    if (cnn) return cnn;
    if (!state().CompanyConnection)
        throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"),
                              QStringLiteral("CompanyConnection"));
    return state().CompanyConnection;
}

// A cell read back as a number: its leading numeric part, as a currency value.
Currency cellValue(const StatementGrid& g, int row, int col)
{
    return Currency::leadingNumber(g.text(row, col));
}

// One account of the list.
struct Account
{
    int64_t id = 0;
    QString accNo;
    QString father;
    QString name;
    QString subCards;
    Variant startDebit;
    Variant startCredit;
};

// One account's posted sums in the period.
struct Sums
{
    QString accNo;
    Currency debit;
    Currency credit;
};

// The account list of a statement: the branch's cards of the type, ordered by number; in the summary
// view the parents and the top-level cards (a top-level card without sub-accounts carries its own
// postings, which must count in the summary as in the detailed view).
std::vector<Account> accountList(platform::Connection& cnn, int32_t branch, int fType, bool detailed)
{
    const QString nameColumn = QStringLiteral("AccName") + common::GetLanguage(context());
    QString sql =
        QStringLiteral("SELECT ID, AccNo, fFather, %1, SubCardsID, StartDebit, StartCredit FROM CardAcc "
                       "WHERE BranchID = ? AND fType = ?")
            .arg(nameColumn);
    if (!detailed)
        sql += QStringLiteral(" AND (coalesce(Haves, 0) > 0 OR trim(coalesce(fFather, '')) = '_')");
    sql += QStringLiteral(" ORDER BY AccNo");
    platform::Statement st(cnn.shared_from_this(), sql);
    st.bindAll({Variant(int64_t(branch)), Variant(fType)});
    std::vector<Account> out;
    while (st.step()) {
        Account a;
        a.id = st.column(0).isNull() ? 0 : int64_t(platform::Val(st.column(0)));
        a.accNo = st.column(1).text();
        a.father = st.column(2).text();
        a.name = st.column(3).text();
        a.subCards = st.column(4).text();
        a.startDebit = st.column(5);
        a.startCredit = st.column(6);
        out.push_back(std::move(a));
    }
    return out;
}

// A SUM() of ten-thousandths: a 64-bit whole number, or Null when there was nothing to add.
Currency unitsSum(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return {};
    if (v.type() == Variant::Type::Long) return Currency::fromUnits(v.asLong());
    // SQLite turns a sum that leaves 64 bits into a real: beyond any amount a currency holds.
    throw platform::Error(platform::err::Overflow, QStringLiteral("Overflow"));
}

// The posted sums of every card of the branch and type in the period, by card ID: one grouped pass
// over the journal, from which each listed account takes its subtree's rows. The amounts are added
// in ten-thousandths, so a million lines add up exactly.
QHash<int64_t, Sums> postedSums(platform::Connection& cnn, int32_t branch, int fType, const QString& date1,
                                const QString& date2)
{
    const QString sql =
        QStringLiteral(
            "SELECT CardAcc.ID, CardAcc.AccNo, SUM(%1), SUM(%2) FROM (GaidDetails INNER JOIN Gaid ON "
            "Gaid.ID = GaidDetails.GaidID) INNER JOIN CardAcc ON GaidDetails.AccNoID = CardAcc.ID "
            "WHERE CardAcc.BranchID = ? AND CardAcc.fType = ? AND Gaid.Done <> 0 AND Gaid.fDate >= ? "
            "AND Gaid.fDate <= ? GROUP BY CardAcc.ID, CardAcc.AccNo")
            .arg(platform::currencyUnitsSql(QStringLiteral("GaidDetails.Debit")),
                 platform::currencyUnitsSql(QStringLiteral("GaidDetails.Credit")));
    platform::Statement st(cnn.shared_from_this(), sql);
    st.bindAll({Variant(int64_t(branch)), Variant(fType), Variant(date1), Variant(date2)});
    QHash<int64_t, Sums> out;
    while (st.step()) {
        Sums s;
        s.accNo = st.column(1).text();
        s.debit = unitsSum(st.column(2));
        s.credit = unitsSum(st.column(3));
        out.insert(int64_t(platform::Val(st.column(0))), s);
    }
    return out;
}

// The rows of the subtree sums of one account, ordered by number: the listed IDs that have lines.
std::vector<const Sums*> subtreeRows(const QHash<int64_t, Sums>& sums, const QString& list)
{
    QSet<int64_t> seen;
    std::vector<const Sums*> rows;
    for (const QString& item : list.split(u',')) {
        bool ok = false;
        const int64_t id = item.trimmed().toLongLong(&ok);
        if (!ok || seen.contains(id)) continue;
        seen.insert(id);
        const auto it = sums.constFind(id);
        if (it != sums.constEnd()) rows.push_back(&it.value());
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Sums* a, const Sums* b) {
        return a->accNo.compare(b->accNo, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

// How a statement writes its amounts while it builds.
enum class Writing { Amount, General };

struct Builder
{
    StatementGrid& g;
    const StatementOptions& o;
    Writing writing;
    QString amountFormat = state().AmountFormat;

    QString write(Currency v) const
    {
        return writing == Writing::Amount ? v.format(amountFormat) : v.toString();
    }

    // Steps 3 and 4 of the build: one row per listed account, with its opening balances and its
    // subtree's sums. Answers the number of the first empty row.
    int accounts(int row, int fType, const QString& progressText)
    {
        auto cards = orCompany(o.cards);
        auto journal = orCompany(o.journal);
        const std::vector<Account> list = accountList(*cards, o.branchId, fType, o.detailed);
        const QHash<int64_t, Sums> sums = postedSums(*journal, o.branchId, fType, o.date1, o.date2);
        const int count = int(list.size());
        for (int k = 0; k < count; ++k) {
            const Account& a = list[size_t(k)];
            ShowStatus(progressText + u' ' + QString::number(int64_t((k + 1) * 100 / count)) +
                       QStringLiteral(" % "));
            const int r = row;
            g.setText(r, StatementGrid::ColId, QString::number(a.id));
            g.setText(r, StatementGrid::ColAccNo, a.accNo);
            g.setText(r, StatementGrid::ColKind, a.father);
            g.setText(r, StatementGrid::ColName, a.name);

            QString subCards = a.subCards.trimmed();
            if (fType == 2) {
                // The trading statement sums an account without a list over its own lines.
                if (subCards.isEmpty() || subCards == QLatin1String("0")) subCards = QString::number(a.id);
            } else if (subCards.isEmpty()) {
                subCards = QStringLiteral("0");
            }
            if (o.startBalance) {
                if (!a.startCredit.isNull() && !a.startCredit.isEmpty())
                    g.setText(r, StatementGrid::ColCredit, write(Currency::fromVariant(a.startCredit)));
                if (!a.startDebit.isNull() && !a.startDebit.isEmpty())
                    g.setText(r, StatementGrid::ColDebit, write(Currency::fromVariant(a.startDebit)));
            }
            for (const Sums* s : subtreeRows(sums, subCards)) {
                g.setText(r, StatementGrid::ColCredit,
                          write(cellValue(g, r, StatementGrid::ColCredit) + s->credit));
                g.setText(r, StatementGrid::ColDebit,
                          write(cellValue(g, r, StatementGrid::ColDebit) + s->debit));
            }
            g.addRow();
            ++row;
        }
        return row;
    }

    void separator(int row)
    {
        for (int c : {1, 3, 2, 5, 4})
            g.setText(row, c, Separator);
    }

    // Totals of the "_" rows, each row reduced to its net balance afterwards when asked.
    void totals(Currency& debit, Currency& credit)
    {
        for (int j = 1; j <= g.rows() - 1; ++j) {
            if (g.text(j, StatementGrid::ColKind) == TopLevel) {
                debit += cellValue(g, j, StatementGrid::ColDebit);
                credit += cellValue(g, j, StatementGrid::ColCredit);
            }
            if (!o.balancesOnly) continue;
            const Currency d = cellValue(g, j, StatementGrid::ColDebit);
            const Currency c = cellValue(g, j, StatementGrid::ColCredit);
            if (c < d) {
                g.setText(j, StatementGrid::ColDebit, write(d - c));
                g.setText(j, StatementGrid::ColCredit, QString());
            } else if (d < c) {
                g.setText(j, StatementGrid::ColCredit, write(c - d));
                g.setText(j, StatementGrid::ColDebit, QString());
            } else {
                g.setText(j, StatementGrid::ColDebit, QString());
                g.setText(j, StatementGrid::ColCredit, QString());
            }
        }
    }

    // Colours rows 1 ... lastRow and adds up the "_" rows.
    void colour(int lastRow, Currency& debitSum, Currency& creditSum)
    {
        for (int j = 1; j <= lastRow; ++j) {
            const QString kind = g.text(j, StatementGrid::ColKind);
            if (kind == TopLevel) {
                g.setColor(j, QColor(255, 0, 0));
                debitSum += cellValue(g, j, StatementGrid::ColDebit);
                creditSum += cellValue(g, j, StatementGrid::ColCredit);
            } else if (kind.isEmpty()) {
                g.setColor(j, QColor(0, 0, 0));
            } else {
                g.setColor(j, QColor(0, 0, 255));
            }
        }
    }
};

std::shared_ptr<platform::Connection> branchListConnection(const std::shared_ptr<platform::Connection>& cards)
{
    if (state().WorkConnection) return state().WorkConnection;
    return orCompany(cards);
}

} // namespace

// --- the grid ---

void StatementGrid::setUp(const QStringList& headers)
{
    m_cells.assign(2, {});
    m_colors.assign(2, QColor(0, 0, 0));
    const int cols[] = {0, 1, 2, 4, 5};
    for (int k = 0; k < 5 && k < headers.size(); ++k)
        m_cells[0][size_t(cols[k])] = headers[k];
}

void StatementGrid::addRow()
{
    m_cells.push_back({});
    m_colors.push_back(QColor(0, 0, 0));
}

void StatementGrid::check(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= Cols)
        throw platform::Error(381, QStringLiteral("Subscript out of range"));
}

const QString& StatementGrid::text(int row, int col) const
{
    check(row, col);
    return m_cells[size_t(row)][size_t(col)];
}

void StatementGrid::setText(int row, int col, const QString& text)
{
    check(row, col);
    m_cells[size_t(row)][size_t(col)] = text;
}

QColor StatementGrid::color(int row) const
{
    check(row, 0);
    return m_colors[size_t(row)];
}

void StatementGrid::setColor(int row, const QColor& color)
{
    check(row, 0);
    m_colors[size_t(row)] = color;
}

QStringList statementHeaders()
{
    return {tr(QStringLiteral("م")), tr(QStringLiteral("رقم الحساب")), tr(QStringLiteral("اسم الحساب")),
            tr(QStringLiteral("مدين")), tr(QStringLiteral("دائن"))};
}

QString statementSeparator()
{
    return Separator;
}

bool branchListed(int32_t branchId, const std::shared_ptr<platform::Connection>& cards)
{
    auto cnn = branchListConnection(cards);
    // FillListFromTable lists the branches whose name in the current language is not Null.
    const QString nameColumn = common::GetLanguage(context()) + QStringLiteral("Name");
    return cnn->scalar(QStringLiteral("SELECT count(*) FROM Branch WHERE ID = ? AND %1 IS NOT NULL")
                           .arg(nameColumn),
                       {Variant(int64_t(branchId))})
               .toLong() > 0;
}

// --- the trading statement ---

void TradeAccModel::selectBranch(int32_t branchId)
{
    if (branchListed(branchId, options.cards)) {
        options.branchId = branchId;
        ClosingBranchID() = branchId;
    } else {
        options.branchId = -1;
    }
}

void TradeAccModel::build()
{
    platform::ui::MousePointerGuard hourglass;
    m_grid.setUp(statementHeaders());
    Builder b{m_grid, options, Writing::Amount};
    const int sepRow = b.accounts(1, 2, tr(QStringLiteral("تجميع حساب المتاجره")));
    b.separator(sepRow);
    Currency debit, credit;
    b.totals(debit, credit);

    m_grid.addRow();
    int row = m_grid.rows() - 1;
    if (credit >= debit) {
        m_grid.setText(row, StatementGrid::ColName, tr(QStringLiteral("مجمـل ربــح")));
        m_grid.setText(row, StatementGrid::ColDebit, b.write(credit - debit));
    } else {
        m_grid.setText(row, StatementGrid::ColName, tr(QStringLiteral("مجمـل خـســـاره")));
        m_grid.setText(row, StatementGrid::ColCredit, b.write(debit - credit));
    }
    m_grid.setText(row, StatementGrid::ColKind, TopLevel);
    m_grid.addRow();

    Currency debitSum, creditSum;
    b.colour(m_grid.rows() - 1, debitSum, creditSum);
    row = m_grid.rows() - 1;
    m_grid.setText(row, StatementGrid::ColName, tr(QStringLiteral("المجموع")));
    m_grid.setText(row, StatementGrid::ColDebit, b.write(debitSum));
    m_grid.setText(row, StatementGrid::ColCredit, b.write(creditSum));
}

Currency TradeAccModel::grossResult() const
{
    const int row = m_grid.rows() - 2;
    QString debit = m_grid.text(row, StatementGrid::ColDebit);
    QString credit = m_grid.text(row, StatementGrid::ColCredit);
    if (!debit.isEmpty()) return Currency::leadingNumber(debit.remove(u','));
    if (!credit.isEmpty()) return -Currency::leadingNumber(credit.remove(u','));
    return {};
}

// --- the profit-and-loss statement ---

void LostAndProfitModel::selectBranch(int32_t branchId)
{
    options.branchId = branchListed(branchId, options.cards) ? branchId : -1;
}

void LostAndProfitModel::build()
{
    platform::ui::MousePointerGuard hourglass;
    m_grid.setUp(statementHeaders());

    // The gross result of a trading build for the same branch, period and opening balances, in the
    // summary view with balances only.
    Currency gross;
    {
        TradeAccModel trading;
        trading.options.cards = options.cards;
        trading.options.journal = options.journal;
        trading.options.date1 = options.date1;
        trading.options.date2 = options.date2;
        trading.options.startBalance = options.startBalance;
        if (options.branchId != -1) trading.selectBranch(options.branchId);
        trading.build();
        gross = trading.grossResult();
    }
    if (!gross.isZero()) {
        m_grid.setText(1, StatementGrid::ColCredit, gross.toString());
        m_grid.setText(1, StatementGrid::ColKind, TopLevel);
    }
    m_grid.addRow();

    Builder b{m_grid, options, Writing::General};
    const int sepRow = b.accounts(2, 1, tr(QStringLiteral("تجميع حساب الأرباح والخسائر")));
    ShowStatus(QString());
    b.separator(sepRow);
    Currency debit, credit;
    b.totals(debit, credit);

    m_grid.addRow();
    int row = m_grid.rows() - 1;
    m_grid.setText(row, StatementGrid::ColName,
                   debit > credit ? tr(QStringLiteral("صافي خـســـاره")) : tr(QStringLiteral("صافي ربــح")));
    m_grid.setText(row, StatementGrid::ColDebit, (credit - debit).toString());
    m_grid.setText(row, StatementGrid::ColKind, TopLevel);

    Currency debitSum, creditSum;
    b.colour(m_grid.rows() - 1, debitSum, creditSum);
    m_grid.addRow();
    row = m_grid.rows() - 1;
    m_grid.setText(row, StatementGrid::ColName, tr(QStringLiteral("المجموع")));
    m_grid.setText(row, StatementGrid::ColDebit, debitSum.toString());
    m_grid.setText(row, StatementGrid::ColCredit, creditSum.toString());

    // Positive amounts into the amount format; zero, negative and empty cells keep their text.
    const QString format = state().AmountFormat;
    for (int k = 1; k <= m_grid.rows() - 1; ++k) {
        for (int c : {StatementGrid::ColCredit, StatementGrid::ColDebit}) {
            const Currency v = cellValue(m_grid, k, c);
            if (v > Currency()) m_grid.setText(k, c, v.format(format));
        }
    }
}

Currency LostAndProfitModel::netResult() const
{
    QString net = m_grid.text(m_grid.rows() - 2, StatementGrid::ColDebit);
    return Currency::leadingNumber(net.remove(u','));
}

// --- the net result ---

Currency GetNetProfitLoss(int32_t branchId, const QString& date1, const QString& date2,
                          const std::shared_ptr<platform::Connection>& cards,
                          const std::shared_ptr<platform::Connection>& journal)
{
    LostAndProfitModel model;
    model.options.cards = cards;
    model.options.journal = journal;
    model.options.date1 = date1;
    model.options.date2 = date2;
    model.options.startBalance = true;
    model.selectBranch(branchId);
    model.build();
    return model.netResult();
}

Currency GetNetProfitLoss(int32_t branchId, const QString& date1, const QString& date2)
{
    return GetNetProfitLoss(branchId, date1, date2, {}, {});
}

} // namespace closing
