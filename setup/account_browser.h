// The setup library's build of the account window: the chart of the branch that the wizard made,
// in number order with the plain images, children loaded on a click, and the selection kept over
// a save.
#pragma once

#include "common/FrmBrowseAcc.h"

#include <functional>

namespace setup {

// Where the build's branch comes from: the wizard's branch (GetWizardBranchID); tests may put a
// source of their own.
std::function<int32_t()>& wizardBranchSource();

// The profile of this library's build (the message-box flags are read at each box). The wizard's
// UpdateSubCardsID plugs in through rebuildLists; by default the sub-card lists are rebuilt on the
// setup library's context under the "CardAcc" flag lock.
common::CardTreeKind& accountBrowserProfile();

common::FrmBrowseAcc& accountBrowser();
common::FrmBrowseAcc* keptAccountBrowser();
void unloadAccountBrowser();

} // namespace setup

namespace setup {

// Shows the kept account window of the wizard's branch with the card menu's New, Edit and Delete
// items as the flags say, and answers the number of the account chosen, "" when none. The window
// stays loaded between calls unless the setting "ReLoadAccTree" reads 1.
QString GetAccNoFromTree(bool AllowAddew, bool AllowEdit, bool AllowDel);

} // namespace setup
