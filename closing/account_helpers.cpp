// Sub-card lists and opening balances on the closing's year copy.
#include "closing/account_helpers.h"

#include "closing/closing_context.h"
#include "common/card_trees.h"
#include "platform/core/currency.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/data/statement.h"
#include "platform/ui/mouse_pointer.h"

#include <QSet>
#include <algorithm>
#include <cstdio>

namespace closing {

using platform::Currency;
using platform::Variant;

namespace {

// A null connection raises error 91, naming the caller, before any hourglass or savepoint is
// taken.
std::shared_ptr<platform::Connection> required(const std::shared_ptr<platform::Connection>& cnn,
                                               const char* who)
{
    if (!cnn)
        throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"),
                              QString::fromLatin1(who));
    return cnn;
}

// The closing library's kit on another connection: the tree walks then read that file.
common::LibraryContext on(const std::shared_ptr<platform::Connection>& cnn)
{
    // A copy of the library context with only its connection swapped; the shared context itself is
    // left unchanged.
    common::LibraryContext ctx = context();
    ctx.cnn = cnn;
    return ctx;
}

// A double as its general text (15 significant digits) read back.
double round15(double v)
{
    // For example, 0.1 + 0.2 is 0.30000000000000004; printed with "%.15g" it becomes "0.3", which
    // reads back as 0.3. Forty bytes hold any "%.15g" text.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

} // namespace

void UpdateSubCardsID(const QString& accNo, int32_t branchId, bool allParents, bool isAccCard,
                      const std::shared_ptr<platform::Connection>& connection)
{
    auto cnn = required(connection, "UpdateSubCardsID");
    const common::LibraryContext ctx = on(cnn);
    const QString table = common::cardTable(isAccCard);
    platform::ui::MousePointerGuard hourglass;
    // The commit at the end is the only commit; an exception that leaves before it leaves the
    // savepoint uncommitted.
    platform::TransactionGuard savepoint(*cnn);

    struct Parent
    {
        QString accNo;
        QString father;
    };
    // All parents are collected and the recordset closed before any update runs on the same
    // connection.
    std::vector<Parent> parents;
    {
        QString sql =
            QStringLiteral("SELECT AccNo, fFather FROM %1 WHERE BranchID = ? AND Haves > 0").arg(table);
        platform::Params params{Variant(int64_t(branchId))};
        if (!allParents) {
            // Only the parent cards among accNo's ancestors are selected; their list is bound as
            // one value list to the IN placeholder.
            const QStringList fathers =
                common::parseCardList(common::Get_Fathers(ctx, accNo, branchId, isAccCard));
            QList<Variant> list;
            for (const QString& f : fathers)
                list.append(Variant(f));
            sql += QStringLiteral(" AND AccNo IN (?)");
            params.append(platform::ValueList(list));
        }
        sql += QStringLiteral(" ORDER BY fFather DESC");
        platform::Recordset rs;
        rs.open(cnn, sql, params);
        // The recordset's rows are numbered from 1 to recordCount.
        for (int64_t k = 1; k <= rs.recordCount(); ++k)
            parents.push_back({rs.valueAt(k, 0).text(), rs.valueAt(k, 1).text()});
    }
    platform::Statement update(
        cnn, QStringLiteral("UPDATE %1 SET SubCardsID = ? WHERE BranchID = ? AND AccNo = ?").arg(table));
    for (const Parent& p : parents) {
        // The kit's walk reads through ctx, whose connection is cnn, so it sees the rows already
        // changed inside this savepoint.
        const QString ids = common::GetSubCardsIDs(ctx, branchId, p.accNo, isAccCard);
        update.execute({Variant(ids), Variant(int64_t(branchId)), Variant(p.accNo)});
    }
    // Leaves are done after the parents, so a card with Haves = 0 ends with its own ID as text;
    // for example, ID 57 gives "57".
    cnn->execute(
        QStringLiteral("UPDATE %1 SET SubCardsID = CAST(ID AS TEXT) WHERE BranchID = ? AND Haves = 0")
            .arg(table),
        {Variant(int64_t(branchId))});
    savepoint.commit();
}

void UpdateSubCardsID(const QString& accNo, int32_t branchId, bool allParents, bool isAccCard)
{
    UpdateSubCardsID(accNo, branchId, allParents, isAccCard, state().WorkConnection);
}

void AddOpeningBalance(int32_t branchId, const QString& accNo, double debitAdd, double creditAdd,
                       double debitTake, double creditTake, bool includeAccount,
                       const std::shared_ptr<platform::Connection>& connection)
{
    auto cnn = required(connection, "AddOpeningBalance");
    platform::ui::MousePointerGuard hourglass;
    platform::TransactionGuard savepoint(*cnn);

    // Only the added amounts are rounded; the taken amounts are converted as given. With debitAdd
    // 100 and debitTake 30, each card's StartDebit grows by 70.
    const Currency debitChange = Currency::fromDouble(round15(debitAdd)) - Currency::fromDouble(debitTake);
    const Currency creditChange = Currency::fromDouble(round15(creditAdd)) - Currency::fromDouble(creditTake);

    platform::Statement find(cnn, QStringLiteral("SELECT ID, fFather, StartDebit, StartCredit FROM CardAcc "
                                                 "WHERE BranchID = ? AND AccNo = ?"));
    platform::Statement write(
        cnn, QStringLiteral("UPDATE CardAcc SET StartDebit = ?, StartCredit = ? WHERE ID = ?"));

    struct Card
    {
        int64_t id = 0;
        QString father;
        Currency debit, credit;
    };
    // A NULL start amount counts as zero. The statement is reset after the read so the same
    // prepared query can be rebound for the next card.
    auto read = [&](const QString& number, Card& card) {
        find.reset();
        find.bindAll({Variant(int64_t(branchId)), Variant(number)});
        if (!find.step()) return false;
        card.id = find.column(0).toLong();
        // The father is trimmed, so a padded "_" still marks the top of the chart.
        card.father = find.column(1).text().trimmed();
        const Variant d = find.column(2), c = find.column(3);
        card.debit = d.isNull() ? Currency() : Currency::fromVariant(d);
        card.credit = c.isNull() ? Currency() : Currency::fromVariant(c);
        find.reset();
        return true;
    };
    auto apply = [&](const Card& card) {
        // Each write is the amount just read plus the change, so a card is never written from
        // stale values.
        write.execute({(card.debit + debitChange).toVariant(), (card.credit + creditChange).toVariant(),
                       Variant(static_cast<long long>(card.id))});
    };

    Card card;
    // An unknown account writes nothing; the empty savepoint is still committed.
    if (read(accNo.trimmed(), card)) {
        if (includeAccount) apply(card);
        // The account itself is counted as met even when it is not changed, so a chart looping
        // back to it stops there. For example, with A's father B and B's father A, only B is added
        // to, then the walk stops.
        QSet<int64_t> met{card.id};
        while (card.father != QLatin1String("_")) {
            Card parent;
            if (!read(card.father, parent)) break;
            if (met.contains(parent.id)) break; // a loop: every card of it has had its share
            met.insert(parent.id);
            apply(parent);
            card = parent;
        }
    }
    savepoint.commit();
}

} // namespace closing
