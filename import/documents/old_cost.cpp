// The old file's cost of an item on an old sales invoice.
#include "import/documents/old_cost.h"

#include "platform/core/conversions.h"
#include "platform/data/statement.h"

namespace import::documents {

double GetOldCost(platform::Connection& oldDb, int16_t oldBranchNo, const QString& itemNo, int32_t invoiceNo)
{
    // The first row as the old table stores them: rowid order, as the work copy was written.
    const platform::Variant cost = oldDb.scalar(
        QStringLiteral("SELECT \"التكلفه\" FROM \"المبيعات\" WHERE \"رقم_الفرع\" = ? AND \"رقم_الصنف\" = ? "
                       "AND \"رقم_الفاتورة\" = ? ORDER BY rowid LIMIT 1"),
        {platform::Variant(int64_t(oldBranchNo)), platform::Variant(itemNo),
         platform::Variant(int64_t(invoiceNo))});
    if (cost.isEmpty() || cost.isNull()) return 0;
    return platform::Val(cost);
}

} // namespace import::documents
