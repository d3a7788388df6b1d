// The per-user label queue: the rows the host put into table Stkr for one user, opened as the
// library's one queue recordset, shown in the label window and deleted when the host is done.
#pragma once

#include "common/context.h"

#include <cstdint>

namespace platform {
class Recordset;
}

namespace tools::labels {

// The library's queue recordset (StkrRec): empty until StkrOpenRec fills it, open after the
// label window closes until StkrCloseRec.
platform::Recordset& StkrRec();

// Opens the user's rows, in item-number order. False, after the message "لا توجد أصناف لطباعتها",
// when there is none or they cannot be read.
bool StkrOpenRec(const common::LibraryContext& ctx, int32_t vUserID);
// Shows the label window modally on the open queue.
void StkrShowForm(const common::LibraryContext& ctx);
// Deletes the user's rows and closes the queue; failures are passed over.
void StkrCloseRec(const common::LibraryContext& ctx, int32_t vUserID);

} // namespace tools::labels
