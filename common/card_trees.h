// The card trees of the account cards (CardAcc) and the cost centres (Costing): walks over a
// card's descendants and ancestors, the rebuild of the sub-card lists, and the cost centre of an
// account.
#pragma once

#include "common/context.h"
#include "common/table_locks.h"
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform::ui {
class Control;
}

namespace common {

// Every procedure takes the tree by a flag: true for the account cards, false for the cost centres.
// The table's name is also the name of its flag lock.
QString cardTable(bool isAccCard);

// What the rebuild reports its progress to (the caller's progress bar): Value from 0 to 100 and
// Visible.
class CardProgress
{
public:
    virtual ~CardProgress() = default;
    virtual void setValue(int value) = 0;
    virtual void setVisible(bool visible) = 0;
};

// A control of the window model as the progress object, addressed by property the way the host
// hands it over: Value (a ProgressBar's) and Visible. A missing control raises error 91 and a
// control without Value error 438, at the first use.
class ControlProgress final : public CardProgress
{
public:
    explicit ControlProgress(platform::ui::Control* control) : m_control(control) {}
    void setValue(int value) override;
    void setVisible(bool visible) override;

private:
    platform::ui::Control* m_control;
};

// A quoted card list: each number between single quotes (a quote inside doubled), joined by ",".
QString quoteCardList(const QStringList& numbers);
// The numbers of a quoted card list, quotes removed and doubled quotes undone.
QStringList parseCardList(const QString& quoted);

// The numbers of all descendants of the cards in CardNos (one number, or a level's numbers joined
// by "','"), one query per level, children first; each number followed by "','"; "" when none.
QString GetChildCards(const LibraryContext& ctx, int32_t vBranchID, const QString& CardNos, bool IsCardAcc);

// The card's sub-card list as the rebuild writes it: its descendants' IDs joined by ",", its own
// ID when it has none, "0" when no such card exists.
QString GetSubCardsIDs(const LibraryContext& ctx, int32_t vBranchID, const QString& CardNo, bool IsCardAcc);

// The quoted list of the card and its descendants, depth first, down to twelve levels below the
// card (the card's number is listed even when no card has it).
QString GetSubCards1(const LibraryContext& ctx, int32_t vBranchID, const QString& CardNo, bool IsCardAcc);

// The quoted list of the card's ancestors, the parent first; the card's own number, quoted, when it
// is a top-level card or no card has it.
QString Get_Fathers(const LibraryContext& ctx, const QString& AccNo, int32_t vBranchID, bool IsAccCard);

// Rebuilds SubCardsID: the parent cards chosen (every parent of the branch with vGetAllFathers,
// else the parents among vAccNo's ancestors, or vAccNo itself when it has none) get their
// descendants' IDs, then every leaf of the branch gets its own ID. Runs under the table's flag
// lock (taken and committed before, released after), as one transaction, with ObjProgress shown
// meanwhile (it may be nullptr); the flag is released and the progress hidden on every path.
void UpdateSubCardsID(const LibraryContext& ctx, const QString& vAccNo, int32_t vBranchID,
                      bool vGetAllFathers, CardProgress* ObjProgress, bool IsAccCard,
                      const LockServices& lockServices = {});

// The same with the host's progress object (a control of the window model).
void UpdateSubCardsID(const LibraryContext& ctx, const QString& vAccNo, int32_t vBranchID,
                      bool vGetAllFathers, platform::ui::Control* ObjProgress, bool IsAccCard);

// The ID of the first cost centre of the branch whose account list (CostingData.SubAccID) holds
// the account's ID as one of its items; 0 when none.
int32_t GetCostIdOfAcc(const LibraryContext& ctx, int32_t vBranchID, int32_t vAccID);

// Whether a comma list holds the ID as one whole item (blanks around items are ignored).
bool listHoldsId(const QString& list, int64_t id);

} // namespace common
