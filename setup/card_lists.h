// The setup library's sub-card lists of the account chart: a parent lists its descendants' IDs at
// every depth, a leaf its own ID. The account window of the library rewrites them after a save.
#pragma once

#include <QString>
#include <cstdint>

namespace common {
class CardProgress;
}

namespace setup {

// The list of the branch's account with that number: its descendants' IDs joined by ",", its own
// ID when it has none, "0" when the branch has no such account.
QString GetSubCardsIDs(int32_t branch, const QString& CardNo);

// Rewrites the lists of the account's ancestors (the account itself at the top level) and of
// every leaf of the branch, under the flag lock "CardAcc", as one transaction; the flag is
// released and the progress hidden on every path.
void UpdateSubCardsID(const QString& AccNo, int32_t branch, common::CardProgress* progress = nullptr);

} // namespace setup
