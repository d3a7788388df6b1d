// The closing's helpers on a branch's chart: the rebuild of the sub-card lists and the addition to
// an account's opening balance and its ancestors'. Both work on the connection they are given (the
// year copy) as a savepoint inside the caller's transaction, so that the closing run can undo them
// whole; on failure their own changes are rolled back and the error reaches the caller.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class Connection;
}

namespace closing {

// Rebuilds SubCardsID in CardAcc (isAccCard) or Costing of the branch: every parent card
// (allParents) or the parents among accNo's ancestors gets the IDs of all its descendants (a parent
// without any gets its own ID), then every leaf (Haves = 0) gets its own ID. The walks read the
// file being updated.
void UpdateSubCardsID(const QString& accNo, int32_t branchId, bool allParents, bool isAccCard,
                      const std::shared_ptr<platform::Connection>& cnn);
// The same on WorkConnection (error 91 when it is not open).
void UpdateSubCardsID(const QString& accNo, int32_t branchId, bool allParents, bool isAccCard);

// Adds to StartDebit and StartCredit of the branch's account card accNo (blanks trimmed; only when
// includeAccount) and of each of its ancestors: + debitAdd - debitTake and + creditAdd - creditTake.
// The amounts to add are first rounded to 15 significant digits (so 0.1 + 0.2 adds 0.3); the sums
// are exact currency values. An unknown card changes nothing; a missing parent ends the walk, and
// so does a card met a second time (a loop in the chart).
void AddOpeningBalance(int32_t branchId, const QString& accNo, double debitAdd, double creditAdd,
                       double debitTake, double creditTake, bool includeAccount,
                       const std::shared_ptr<platform::Connection>& cnn);

} // namespace closing
