/*
 * Keeps a branch's working copy of its balance-sheet card choice in table BudgetSetup, copied from
 * CardAcc. load refills the copy from the cards whose BudgetSelect is non-zero. add and remove
 * change one side of the copy (Credit 1 or 0): add pulls in a card's fathers through Get_Fathers,
 * and remove drops subcards through GetSubCards1. save writes the copy back to CardAcc as
 * BudgetSelect -1 and resets every other card of the branch to 0. rows and the two query builders
 * feed the window's trees. The calls run in the order load, edits, then save, and CardAcc is
 * untouched until save.
 */
#include "tools/accounts/budget_setup_model.h"

#include "common/card_trees.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"

namespace tools::accounts {

using platform::Params;
using platform::ValueList;
using platform::Variant;

namespace {

// The same field list is used in every copy between CardAcc, BudgetSetup and the dedupe table, so
// each INSERT ... SELECT lines its values up by position.
const QString Columns = QStringLiteral("AccNo, AccNameA, AccNameE, Credit, fFather, Haves, BranchID");

} // namespace

BudgetSetupModel::BudgetSetupModel(const common::LibraryContext& ctx, int32_t branchId)
    : m_ctx(ctx), m_branch(branchId)
{
}

// The delete and the insert are committed together, so the branch's copy is replaced as a whole
// with the cards whose BudgetSelect is non-zero.
void BudgetSetupModel::load()
{
    platform::TransactionGuard tx(m_ctx.cnn);
    m_ctx.cnn->execute(QStringLiteral("DELETE FROM BudgetSetup WHERE BranchID = ?"), {m_branch});
    m_ctx.cnn->execute(QStringLiteral("INSERT INTO BudgetSetup (%1) SELECT %1 FROM CardAcc "
                                      "WHERE BranchID = ? AND BudgetSelect <> 0")
                           .arg(Columns),
                       {m_branch});
    tx.commit();
}

// Columns are read by position, so the statement must select AccNo, AccNameA, AccNameE, fFather
// and Haves in that order, as chartQuery and chosenQuery do. Here column 3 is fFather, even though
// Columns puts Credit fourth.
QList<BudgetSetupModel::Row> BudgetSetupModel::rows(const QString& sql, const Params& params) const
{
    platform::Statement st(m_ctx.cnn, sql);
    st.bindAll(params);
    QList<Row> out;
    while (st.step()) {
        Row r;
        r.accNo = st.column(0).text();
        r.nameA = st.column(1).text();
        r.nameE = st.column(2).text();
        r.father = st.column(3).text();
        r.haves = st.column(4).toLong();
        out << r;
    }
    return out;
}

// Only cards with fType 0 on the given side are listed. The credit side is ordered by fFather
// alone, and the debit side by fFather and then AccNo.
BudgetSetupModel::Query BudgetSetupModel::chartQuery(bool credit) const
{
    return {QStringLiteral("SELECT AccNo, AccNameA, AccNameE, fFather, Haves FROM CardAcc "
                           "WHERE BranchID = ? AND fType = 0 AND Credit = ? ORDER BY fFather%1")
                .arg(credit ? QString() : QStringLiteral(", AccNo")),
            {m_branch, credit ? 1 : 0}};
}

BudgetSetupModel::Query BudgetSetupModel::chosenQuery(bool credit) const
{
    return {QStringLiteral("SELECT AccNo, AccNameA, AccNameE, fFather, Haves FROM BudgetSetup "
                           "WHERE BranchID = ? AND Credit = ? ORDER BY fFather, AccNo"),
            {m_branch, credit ? 1 : 0}};
}

QList<BudgetSetupModel::Row> BudgetSetupModel::chartRows(bool credit) const
{
    const Query q = chartQuery(credit);
    return rows(q.sql, q.params);
}

QList<BudgetSetupModel::Row> BudgetSetupModel::chosenRows(bool credit) const
{
    const Query q = chosenQuery(credit);
    return rows(q.sql, q.params);
}

// A card is top level when its fFather, trimmed, is "_". A card that is not found, or has a null
// fFather, answers false.
bool BudgetSetupModel::isTopLevel(const QString& accNo) const
{
    const Variant f = m_ctx.cnn->scalar(
        QStringLiteral("SELECT fFather FROM CardAcc WHERE BranchID = ? AND AccNo = ?"), {m_branch, accNo});
    return !f.isNull() && f.text().trimmed() == QLatin1String("_");
}

bool BudgetSetupModel::isChosen(const QString& accNo) const
{
    return m_ctx.cnn
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM BudgetSetup WHERE BranchID = ? AND AccNo = ?"),
                        {m_branch, accNo})
               .toLong() > 0;
}

QString BudgetSetupModel::chosenFather(const QString& accNo) const
{
    const Variant f =
        m_ctx.cnn->scalar(QStringLiteral("SELECT fFather FROM BudgetSetup WHERE BranchID = ? AND AccNo = ?"),
                          {m_branch, accNo});
    return f.isNull() ? QString() : f.text();
}

// Reads the name of the card's father in one statement, reusing ?1 for the branch. An unknown
// card, or a father with no row, gives an empty string.
QString BudgetSetupModel::fatherName(const QString& accNo, bool english) const
{
    const Variant v =
        m_ctx.cnn->scalar(QStringLiteral("SELECT %1 FROM CardAcc WHERE BranchID = ?1 AND AccNo = "
                                         "(SELECT fFather FROM CardAcc WHERE BranchID = ?1 AND AccNo = ?2)")
                              .arg(english ? QStringLiteral("AccNameE") : QStringLiteral("AccNameA")),
                          {m_branch, accNo});
    return v.isNull() ? QString() : v.text();
}

// The card lists of the tree helpers are quoted ('1','11'); their numbers go back in as bound values.
QStringList BudgetSetupModel::unquote(const QString& list) const
{
    QStringList out;
    for (QString item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        // For example 'A''B' becomes A'B. An item that lacks either quote is kept as it is after
        // trimming, so 11 stays 11.
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        out << item;
    }
    return out;
}

// Only the named cards that are fType 0 and on the given side are copied, and the rest of the list
// is skipped by the WHERE clause. Repeats are not prevented here, which is why add runs
// deduplicate afterwards.
void BudgetSetupModel::insertCards(const QStringList& accNos, bool credit)
{
    QList<Variant> values;
    for (const QString& a : accNos)
        values << Variant(a);
    m_ctx.cnn->execute(QStringLiteral("INSERT INTO BudgetSetup (%1) SELECT %1 FROM CardAcc "
                                      "WHERE BranchID = ? AND fType = 0 AND Credit = ? AND AccNo IN (?)")
                           .arg(Columns),
                       {m_branch, credit ? 1 : 0, ValueList(values)});
}

// If the card has no fFather row, or is top level, it is inserted alone. Otherwise the card and
// its fathers are inserted, and withSiblings also adds every side card under the same direct
// father.
void BudgetSetupModel::add(const QString& accNo, bool credit, bool withSiblings)
{
    platform::TransactionGuard tx(m_ctx.cnn, platform::TransactionGuard::Mode::Immediate);
    const Variant father = m_ctx.cnn->scalar(
        QStringLiteral("SELECT fFather FROM CardAcc WHERE BranchID = ? AND AccNo = ?"), {m_branch, accNo});
    if (father.isNull() || father.text().trimmed() == QLatin1String("_")) {
        insertCards({accNo}, credit);
    } else {
        QStringList cards{accNo};
        cards << unquote(common::Get_Fathers(m_ctx, accNo, m_branch, true));
        insertCards(cards, credit);
        if (withSiblings) {
            m_ctx.cnn->execute(
                QStringLiteral("INSERT INTO BudgetSetup (%1) SELECT %1 FROM CardAcc "
                               "WHERE BranchID = ? AND fType = 0 AND Credit = ? AND fFather = ?")
                    .arg(Columns),
                {m_branch, credit ? 1 : 0, father.text()});
        }
    }
    // Cards that were already chosen are inserted again by the steps above, so duplicates are
    // collapsed before the commit.
    deduplicate();
    tx.commit();
}

// Rebuilds all of BudgetSetup, across every branch, from its distinct rows. Rows equal in every
// listed column collapse to one, while the same AccNo with any other difference, such as a changed
// name, stays twice. ID is not among the copied columns.
void BudgetSetupModel::deduplicate()
{
    // A temporary table is the connection's own: another workstation cannot drop it meanwhile.
    platform::TransactionGuard tx(m_ctx.cnn, platform::TransactionGuard::Mode::Immediate);
    m_ctx.cnn->execute(QStringLiteral("DROP TABLE IF EXISTS temp.BudgetDedupe"));
    m_ctx.cnn->execute(
        QStringLiteral("CREATE TEMP TABLE BudgetDedupe AS SELECT %1 FROM BudgetSetup GROUP BY %1")
            .arg(Columns));
    m_ctx.cnn->execute(QStringLiteral("DELETE FROM BudgetSetup"));
    // The optional hook is called after the table has been emptied and before it is refilled.
    if (afterDedupeDelete) afterDedupeDelete();
    m_ctx.cnn->execute(
        QStringLiteral(
            "INSERT INTO BudgetSetup (%1) SELECT %1 FROM temp.BudgetDedupe ORDER BY fFather, AccNo")
            .arg(Columns));
    m_ctx.cnn->execute(QStringLiteral("DROP TABLE temp.BudgetDedupe"));
    tx.commit();
}

// A card that is not in the copy returns at once, with no transaction. With underFather and a
// father other than "_", every chosen card on that side under the same father goes with its
// subcards. Otherwise only the cards GetSubCards1 lists for the given card are removed.
void BudgetSetupModel::remove(const QString& accNo, bool credit, bool underFather)
{
    const Variant father =
        m_ctx.cnn->scalar(QStringLiteral("SELECT fFather FROM BudgetSetup WHERE BranchID = ? AND AccNo = ?"),
                          {m_branch, accNo});
    if (father.isNull()) return;
    platform::TransactionGuard tx(m_ctx.cnn, platform::TransactionGuard::Mode::Immediate);
    QStringList cards;
    const QString f = father.text().trimmed();
    if (underFather && f != QLatin1String("_")) {
        // Every chosen card below the parent: its children and their subtrees.
        for (const Row& r : chosenRows(credit))
            if (r.father.trimmed() == f)
                cards << unquote(common::GetSubCards1(m_ctx, m_branch, r.accNo, true));
    } else {
        cards = unquote(common::GetSubCards1(m_ctx, m_branch, accNo, true));
    }
    QList<Variant> values;
    for (const QString& a : cards)
        values << Variant(a);
    // An empty list skips the DELETE entirely, so no IN clause is run with no values.
    if (!values.isEmpty())
        m_ctx.cnn->execute(
            QStringLiteral("DELETE FROM BudgetSetup WHERE BranchID = ? AND Credit = ? AND AccNo IN (?)"),
            {m_branch, credit ? 1 : 0, ValueList(values)});
    tx.commit();
}

// Every card of the branch is reset to 0 first, then a card gets -1 only when the copy holds the
// same AccNo on the same side. A card chosen only on the other side therefore stays 0, and copy
// rows whose ID is 0 are ignored.
void BudgetSetupModel::save()
{
    platform::TransactionGuard tx(m_ctx.cnn, platform::TransactionGuard::Mode::Immediate);
    m_ctx.cnn->execute(QStringLiteral("UPDATE CardAcc SET BudgetSelect = 0 WHERE BranchID = ?"), {m_branch});
    m_ctx.cnn->execute(QStringLiteral("UPDATE CardAcc SET BudgetSelect = -1 WHERE BranchID = ?1 AND EXISTS "
                                      "(SELECT 1 FROM BudgetSetup b WHERE b.ID <> 0 AND b.BranchID = ?1 AND "
                                      "b.AccNo = CardAcc.AccNo AND b.Credit = CardAcc.Credit)"),
                       {m_branch});
    tx.commit();
}

} // namespace tools::accounts
