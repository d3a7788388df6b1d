// The account chooser: shows the kept account tree browser modally and answers the chosen card's
// number.
#pragma once

#include "common/context.h"
#include <QString>
#include <cstdint>

namespace common {
class FrmBrowseAcc;
}

namespace tools::accounts {

// The window lives in the common kit, one copy per library.
using common::FrmBrowseAcc;

// Shows the account tree of the current branch and answers the AccNo the user confirmed, or ""
// when the user cancelled. The three flags show the card menu's New, Edit and Delete items;
// vDefault 1 or 2 searches vString by number or by name before the window opens (0 none, other
// values in the window's own mode). The window is kept, hidden, for the next call; a call that
// finds "ReLoadAccTree" at 1 starts over with a fresh window.
QString GetAccNoFromTree(common::LibraryContext& ctx, bool AllowAddew, bool AllowEdit, bool AllowDel,
                         int16_t vDefault, const QString& vString);

// The window kept between calls, nullptr when there is none.
FrmBrowseAcc* keptBrowseAcc();
// Unloads and forgets the kept window (the next call creates a fresh one).
void unloadKeptBrowseAcc();

} // namespace tools::accounts
