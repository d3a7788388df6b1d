// The stock importer's date filter.
#include "import/documents/date_filter.h"

#include "import/documents/FrmFilter.h"
#include "import/jet/old_file_handler.h"
#include "platform/core/error.h"
#include "platform/data/catalog.h"

#include <QDate>
#include <QRegularExpression>

namespace import::documents {

// The three old tables, each with its date column; the two invoice tables share the same column
// name.
const FilteredTable kFilteredTables[3] = {
    {"ف_مبيعات", "تاريخ_الفاتوره1"},
    {"ف_مشتروات", "تاريخ_الفاتوره1"},
    {"السندات", "التاريخ1"},
};

// Example: " 2023/1/5 " is trimmed, matched as 2023, 1 and 5, and returned as "2023-01-05".
// "2023-2-30" matches the pattern but QDate rejects it, which raises TypeMismatch. A box that is
// empty or holds only spaces gives "".
QString filterDayText(const QString& boxValue)
{
    const QString text = boxValue.trimmed();
    if (text.isEmpty()) return {};
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4})[/-](\\d{1,2})[/-](\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text);
    const QDate day =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!day.isValid())
        throw platform::Error(platform::err::TypeMismatch, QStringLiteral("Not a date: %1").arg(boxValue));
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

int64_t deleteOutsidePeriod(platform::Connection& workCopy, int32_t oldBranchNo, const QString& fromDay,
                            const QString& toDay)
{
    int64_t deleted = 0;
    // commit comes after both loops, so an error from any DELETE leaves the guard uncommitted and
    // none of the three tables is narrowed.
    platform::TransactionGuard tx(workCopy);
    // The from side for every table, then the to side; the work copy keeps its dates as
    // "yyyy-mm-dd hh:mm:ss" text, so the first ten characters are the day.
    for (const auto& [bound, op] : {std::pair{fromDay, "<"}, std::pair{toDay, ">"}}) {
        if (bound.isEmpty()) continue;
        for (const FilteredTable& t : kFilteredTables) {
            const QString sql =
                QStringLiteral("DELETE FROM %1 WHERE substr(%2, 1, 10) %3 ? AND %4 = ?")
                    .arg(platform::Catalog::quoteIdentifier(QString::fromUtf8(t.table)),
                         platform::Catalog::quoteIdentifier(QString::fromUtf8(t.dateColumn)),
                         QLatin1String(op), platform::Catalog::quoteIdentifier(QStringLiteral("رقم_الفرع")));
            // Each DELETE is limited to the old branch, and execute's row count is added to the
            // total that the function returns.
            deleted +=
                workCopy.execute(sql, {platform::Variant(bound), platform::Variant(int64_t(oldBranchNo))});
        }
    }
    tx.commit();
    return deleted;
}

DateFilterOutcome applyDateFilter(import::jet::OldFileHandler& handler, int32_t oldBranchNo,
                                  const QString& fromValue, const QString& toValue)
{
    // Read the bounds before anything changes, so that a box holding no date stops the filter
    // with the old copy still open.
    const QString fromDay = filterDayText(fromValue);
    const QString toDay = filterDayText(toValue);

    DateFilterOutcome out;
    // Close, then open again: a fresh work copy from the old file.
    if (handler.isOpen()) handler.cmdOpenOldDbClick();
    if (!handler.isOpen()) handler.cmdOpenOldDbClick();
    if (!handler.isOpen() || !handler.oldDb()) return out;
    out.reopened = true;
    // The branch the handler chose on reopening stands unless the old branch number is found in
    // the fresh list.
    out.chosenBranch = handler.state().chosenBranch;

    const auto& branches = handler.state().branches;
    int entry = -1;
    for (int i = 0; i < branches.size(); ++i) {
        const platform::Variant& n = branches[i].number;
        // Null or empty numbers are skipped; the others are compared as longs with the old branch
        // number.
        if (!n.isNull() && !n.isEmpty() && n.toLong() == oldBranchNo) {
            entry = i;
            break;
        }
    }
    // The copy is reopened, but a branch that it no longer lists is not filtered.
    if (entry < 0) return out;
    out.chosenBranch = entry;
    out.deleted = deleteOutsidePeriod(*handler.oldDb(), oldBranchNo, fromDay, toDay);
    return out;
}

DateFilterOutcome runDateFilter(FrmFilter& dialog, import::jet::OldFileHandler& handler, int32_t oldBranchNo)
{
    DateFilterOutcome out;
    // The destructor unloads the dialog on every way out, including an exception from
    // filterDayText inside applyDateFilter.
    struct Unload
    {
        FrmFilter& f;
        ~Unload() { f.unload(); }
    } unloadAfter{dialog};
    dialog.showModal();
    // Only the tag that OK sets runs the filter; on Cancel or a system close the outcome stays at
    // its defaults.
    if (dialog.tag() == QLatin1String("OK"))
        out = applyDateFilter(handler, oldBranchNo, dialog.fromValue(), dialog.toValue());
    return out;
}

} // namespace import::documents
