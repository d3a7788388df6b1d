// The closing library's build of the account window: the chart of the closing's current branch on
// the year copy, reloaded only when that branch changes, with GotoAccount after each save and a
// search of the data file for what the tree is missing.
#pragma once

#include "common/FrmBrowseAcc.h"

namespace closing {

// The closing's current branch, which the window keeps its own branch equal to; the closing window
// sets it before it shows the account window.
int32_t& ClosingBranchID();

// The profile of this library's build: the message-box flags that StartLock computes, and the
// closing's UpdateSubCardsID (every parent of ClosingBranchID, on the window's connection) as the
// rebuild after a save.
common::CardTreeKind& accountBrowserProfile();

common::FrmBrowseAcc& accountBrowser();
common::FrmBrowseAcc* keptAccountBrowser();
void unloadAccountBrowser();

} // namespace closing
