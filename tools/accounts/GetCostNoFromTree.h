// The cost-centre chooser: shows a fresh cost-centre tree browser modally and answers the chosen
// cost centre's number.
#pragma once

#include "common/context.h"
#include <QString>
#include <cstdint>

namespace tools::accounts {

class FrmBrowseCost;

// Shows the cost-centre tree of the current branch and answers the AccNo the user confirmed, or ""
// when the user cancelled. The three flags show the card menu's New, Edit and Delete items;
// vDefault 2 (by name) or 1 (by number) with a vString puts that text into the search box in that
// mode (other values keep the window's mode), where Enter finds it. Every call builds a new window;
// the last one stays loaded, hidden, until the next call.
QString GetCostNoFromTree(common::LibraryContext& ctx, bool AllowAddew, bool AllowEdit, bool AllowDel,
                          int16_t vDefault, const QString& vString);

// The window of the last call, nullptr when there is none.
FrmBrowseCost* lastBrowseCost();
// Unloads and forgets it.
void unloadBrowseCost();

} // namespace tools::accounts
