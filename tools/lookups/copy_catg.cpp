// The rules of copying classes and items between branches.
#include "tools/lookups/copy_catg.h"

#include "common/checked_numbers.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"

#include <QStringList>

namespace tools::lookups {

namespace {

// The ten Class columns that hold card IDs; CopyClassToBranch appends them after the four fixed
// columns, in this order, each passed through remapLink.
const char* const AccountLinks[10] = {
    "AccID_Cash_S",  "AccID_Credit_S",  "AccID_ToBill_S",  "AccID_Cash_B",  "AccID_Credit_B",
    "AccID_Cash_SR", "AccID_Credit_SR", "AccID_ToBill_SR", "AccID_Cash_BR", "AccID_Credit_BR"};

// The item columns a run copies after the class, in the order they are written.
QStringList copiedItemColumns()
{
    // Eight fixed columns, then the five numbered unit groups, for 8 + 5 × 8 = 48 names.
    // CopyItemsToBranch builds its values in this same order, so names and values must stay
    // paired.
    QStringList cols{QStringLiteral("RQuantity"),     QStringLiteral("RPoint"),
                     QStringLiteral("CostPrice"),     QStringLiteral("Location"),
                     QStringLiteral("ProviderID"),    QStringLiteral("JoinUnit"),
                     QStringLiteral("ShowJoinPrice"), QStringLiteral("ExtraData")};
    // Unit number outside and stem inside, so the order runs U1, RateU1 … P2RateU1, then U2,
    // RateU2 and so on up to P2RateU5.
    for (int n = 1; n <= 5; ++n)
        for (const char* stem :
             {"U", "RateU", "SPriceU", "LSPriceU", "WholeSalePriceU", "MPriceU", "P1RateU", "P2RateU"})
            cols << QString::fromLatin1(stem) + QString::number(n);
    return cols;
}

// The target branch's card with the account number of the source card; 0 when either is missing.
platform::Variant remapLink(platform::Connection& cnn, const platform::Variant& sourceLink, int32_t target)
{
    // An empty link (Null or 0) stays 0 without querying either card.
    if (sourceLink.isNull() || sourceLink.toLong() == 0) return int64_t(0);
    const platform::Variant accNo =
        cnn.scalar(QStringLiteral("SELECT AccNo FROM CardAcc WHERE ID = ?"), {sourceLink});
    // The source card no longer exists, so there is no account number to match in the target
    // branch.
    if (accNo.isEmpty() || accNo.isNull()) return int64_t(0);
    // Several target cards may share the account number; the lowest ID is taken, so repeated runs
    // pick the same card.
    const platform::Variant id = cnn.scalar(
        QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = ? AND AccNo = ? ORDER BY ID LIMIT 1"),
        {target, accNo});
    if (id.isEmpty() || id.isNull()) return int64_t(0);
    return id.toLong();
}

// Recordset takes a shared_ptr, but the caller owns the connection. The no-op deleter keeps the
// recordset from deleting it, so the connection must outlive every recordset built on it.
std::shared_ptr<platform::Connection> unowned(platform::Connection& cnn)
{
    return std::shared_ptr<platform::Connection>(&cnn, [](platform::Connection*) {});
}

} // namespace

int32_t CopyClassToBranch(platform::Connection& cnn, int32_t ClassID, int32_t SourceBranchID,
                          int32_t TargetBranchID)
{
    // Every read and the insert run under one write transaction. An early return or a throw leaves
    // the guard without commit(), so nothing stays written.
    platform::TransactionGuard t(cnn, platform::TransactionGuard::Mode::Immediate);
    platform::Recordset source(unowned(cnn),
                               QStringLiteral("SELECT * FROM Class WHERE ID = ? AND BranchID = ?"),
                               {ClassID, SourceBranchID});
    // The class is not in the source branch, and 0 goes back with nothing written.
    if (source.eof()) return 0;
    const platform::Variant aName = source[QStringLiteral("AName")].value();
    const platform::Variant eName = source[QStringLiteral("EName")].value();
    // Names are compared with Null read as empty, so a class with a Null EName matches a target
    // class whose EName is ''.
    const platform::Variant found = cnn.scalar(
        QStringLiteral("SELECT ID FROM Class WHERE BranchID = ? AND coalesce(AName, '') = coalesce(?, '') "
                       "AND coalesce(EName, '') = coalesce(?, '') ORDER BY ID LIMIT 1"),
        {TargetBranchID, aName, eName});
    // A matching class already exists, and its ID goes back with nothing written.
    if (!found.isEmpty() && !found.isNull()) return int32_t(found.toLong());

    // The new number is one past the branch's highest fNo. An empty branch gives 0 + 1 = 1.
    const platform::Variant number = cnn.scalar(
        QStringLiteral("SELECT coalesce(max(fNo), 0) + 1 FROM Class WHERE BranchID = ?"), {TargetBranchID});
    // fNo is a Long column: a number beyond it is refused before the class is written.
    if (!common::fitsLong(number.toDouble()))
        throw platform::Error(platform::err::Overflow, platform::CStr(number));
    platform::Params values{number, TargetBranchID, aName, eName};
    QStringList cols{QStringLiteral("fNo"), QStringLiteral("BranchID"), QStringLiteral("AName"),
                     QStringLiteral("EName")};
    for (const char* link : AccountLinks) {
        cols << QString::fromLatin1(link);
        values << remapLink(cnn, source[QString::fromLatin1(link)].value(), TargetBranchID);
    }
    // One "?" per column: 4 fixed plus 10 links makes 14 marks, bound in the same order as values.
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    cnn.execute(QStringLiteral("INSERT INTO Class (%1) VALUES (%2)")
                    .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
    // The new ID is read before commit so that it is the row this insert made.
    const auto id = int32_t(cnn.lastInsertId());
    t.commit();
    return id;
}

void CopyItemsToBranch(platform::Connection& cnn, int32_t sourceBranch, int32_t targetBranch,
                       const QList<int32_t>& classIds, CopyRunHost& host)
{
    // The class IDs go in as one list value bound to the single "?" of IN (?).
    platform::ValueList ids;
    for (int32_t id : classIds)
        ids.values << platform::Variant(int64_t(id));
    platform::Recordset items(
        unowned(cnn),
        QStringLiteral("SELECT * FROM Category WHERE BranchID = ? AND ClassID IN (?) ORDER BY CategoryID"),
        {sourceBranch, ids});
    // The total is taken once, before the loop, and used only for the progress percentage.
    const int64_t count = items.recordCount();
    const QStringList copied = copiedItemColumns();
    int64_t position = 0;
    // The host is asked before each item. A stop takes effect between items, and the item in
    // progress always finishes.
    while (!items.eof() && host.running()) {
        host.processEvents();
        ++position;
        // Percentage of items taken up so far, counting the current one. The 3rd item of 12 gives
        // 3 × 100 / 12 = 25.
        host.setProgress(int(position * 100 / count));
        {
            // Each item has its own transaction. A throw inside rolls back only this item's writes
            // and reaches the caller, while items committed earlier stay.
            platform::TransactionGuard t(cnn, platform::TransactionGuard::Mode::Immediate);
            const platform::Variant no = items[QStringLiteral("CategoryNo")].value();
            // An item without a number matches the target's item without one, so that a repeated run
            // does not add it again.
            const platform::Variant existing = cnn.scalar(
                QStringLiteral("SELECT CategoryID FROM Category WHERE BranchID = ? "
                               "AND coalesce(CategoryNo, '') = coalesce(?, '') ORDER BY CategoryID LIMIT 1"),
                {targetBranch, no});
            const bool isNew = existing.isEmpty() || existing.isNull();
            // An item already in the target is left untouched unless the host asks for updates. It
            // is still committed and counted in the progress.
            if (isNew || host.updateExisting()) {
                // The item's class is resolved, or created, in the target branch from the item's
                // own ClassID and BranchID. An existing class with the same names is reused.
                const int32_t classId = CopyClassToBranch(
                    cnn, int32_t(items[QStringLiteral("ClassID")].value().toLong()),
                    int32_t(items[QStringLiteral("BranchID")].value().toLong()), targetBranch);
                // Values start with the two names and the target class ID, then the 48 copied
                // columns, matching cols as built on the next two lines.
                platform::Params values{items[QStringLiteral("AName")].value(),
                                        items[QStringLiteral("EName")].value(), classId};
                for (const QString& c : copied)
                    values << items[c].value();
                QStringList cols{QStringLiteral("AName"), QStringLiteral("EName"), QStringLiteral("ClassID")};
                cols << copied;
                if (isNew) {
                    // Only a new item gets the number, factory number and branch, and its two
                    // quantities start at 0. An update leaves these columns of the existing row as
                    // they are.
                    cols << QStringLiteral("CategoryNo") << QStringLiteral("FactoryNo")
                         << QStringLiteral("BranchID") << QStringLiteral("AQuantity")
                         << QStringLiteral("IQuantity");
                    values << no << items[QStringLiteral("FactoryNo")].value() << targetBranch << int64_t(0)
                           << int64_t(0);
                    QStringList marks;
                    for (qsizetype i = 0; i < cols.size(); ++i)
                        marks << QStringLiteral("?");
                    cnn.execute(QStringLiteral("INSERT INTO Category (%1) VALUES (%2)")
                                    .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                values);
                } else {
                    // The same column list becomes "col = ?" pairs. The existing CategoryID,
                    // appended last, binds the WHERE.
                    QStringList sets;
                    for (const QString& c : cols)
                        sets << c + QStringLiteral(" = ?");
                    values << existing;
                    cnn.execute(QStringLiteral("UPDATE Category SET %1 WHERE CategoryID = ?")
                                    .arg(sets.join(QLatin1Char(','))),
                                values);
                }
            }
            t.commit();
        }
        // Events are processed again after the item is written, so a stop click made during the
        // write is seen before the next item.
        host.processEvents();
        items.moveNext();
    }
}

} // namespace tools::lookups
