// The import library's walks over the account tree of one branch (account cards only, on the
// importer's connection), the rewrite of the ancestors' sub-card lists, and the choice of an
// account in the import build of the account window.
#pragma once

#include "common/table_locks.h"

#include <QString>
#include <cstdint>

namespace import {

// The numbers of all descendants of the accounts (one number or an open quoted list), generation
// by generation, each followed by "','"; "" when there are none.
QString GetChildCards(int32_t branch, const QString& accNos);

// The IDs of the account's descendants joined by ","; its own ID when it has none; "0" when the
// branch has no such account.
QString GetSubCardsIDs(int32_t branch, const QString& accNo);

// The account's ancestors, nearest first, each quoted ('11','1'); the account itself, quoted,
// when it is a top-level account or the branch has no such account.
QString Get_Fathers(const QString& accNo, int32_t branch);

// Rewrites SubCardsID of the cards Get_Fathers names (the account itself only at the top level),
// each with GetSubCardsIDs, under the flag lock "CardAcc" and as one transaction: a failure leaves
// every list as it was and the flag released.
void UpdateSubCardsID(const QString& accNo, int32_t branch, const common::LockServices& services = {});

// The account followed by its descendants, depth first, down to twelve levels below it, each
// quoted and joined by ",".
QString GetSubCards1(int32_t branch, const QString& accNo);

// Shows the import build of the account window for the branch its vBrnchID holds (the caller sets
// it first, through accountBrowser()), with the card menu's new, edit and delete items visible
// and the tree reloaded; answers the chosen AccNo ("" when cancelled or closed) and unloads it.
QString GetAccNoFromTree();

} // namespace import
