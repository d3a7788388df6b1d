// The closing library's build of the account window: the chart of the closing's current branch on
// the year copy, reloaded only when that branch changes, with GotoAccount after each save and a
// search of the data file for what the tree is missing.
#pragma once

#include "common/FrmBrowseAcc.h"

namespace closing {

// The closing's current branch, which the window keeps its own branch equal to; the closing window
// sets it before it shows the account window.
int32_t& ClosingBranchID();

// The profile of this library's build. The flags that StartLock computes replace msgFlags, the
// closing's UpdateSubCardsID plugs in through rebuildLists (by default the lists are rebuilt on the
// closing library's context, without a lock or a progress bar).
common::CardTreeKind& accountBrowserProfile();

common::FrmBrowseAcc& accountBrowser();
common::FrmBrowseAcc* keptAccountBrowser();
void unloadAccountBrowser();

} // namespace closing
