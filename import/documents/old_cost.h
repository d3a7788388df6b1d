// The cost that the older stock file records for an item sold on an old sales invoice.
#pragma once

#include "platform/data/connection.h"

#include <QString>
#include <cstdint>

namespace import::documents {

// GetOldCost: `التكلفه` of the first row of `المبيعات` (in stored order) for the old branch, item
// and invoice; 0 when the work copy has none, or when that row's cost is Null.
double GetOldCost(platform::Connection& oldDb, int16_t oldBranchNo, const QString& itemNo, int32_t invoiceNo);

} // namespace import::documents
