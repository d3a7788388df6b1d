// The card editor's rules on one tree (account cards or cost centres), without a window: the
// proposed number of a new card, saving a new or edited card, the cost centre of a new account, and
// deleting a card with everything below it.
#pragma once

#include "common/card_trees.h"
#include "common/context.h"
#include "common/table_locks.h"
#include "platform/core/variant.h"
#include "platform/data/data_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace common {

// One card as the editor reads it.
struct EditorCard
{
    int64_t id = 0;
    QString accNo;
    QString father;
    QString nameA;
    QString nameE;
    int haves = 0;
    int fType = 0;
};

// The proposal for a new child's number: the parent's number followed by "01" for a first child
// (firstChild), else the greatest sibling number, read as a number, plus 1.
struct NumberProposal
{
    QString number;
    bool firstChild = false;
};

enum class SaveRefusal {
    None,
    NoNumber,      // the number, trimmed, is empty
    NoName,        // both names are empty
    ParentMissing, // the parent card is gone
    NumberTaken,   // another card of the branch has the number
};

struct SaveResult
{
    SaveRefusal refusal = SaveRefusal::None;
    int64_t id = 0; // the stored card
    QString accNo;  // its number as stored (trimmed)
    int64_t parentId = 0;
};

enum class DeleteRefusal {
    None,
    Missing,        // no card has the number
    OpeningBalance, // a card of the subtree has an opening balance
    Balance,        // a card of the subtree has a balance
    JournalLines,   // journal lines name a card of the subtree
};

// The lookup through which the user puts a new account into a cost centre: the generic lookup's
// arguments (table expression, condition with "?" placeholders and their values, key, number and
// name columns and their titles), single choice, on the library's connection.
struct CostCentreLookup
{
    QString tableName;
    QString condition;
    QList<platform::Variant> params;
    QString fieldId;
    QString fieldNo;
    QString fieldName;
    QString titleNo;
    QString titleName;
};

// Shows the lookup and answers the chosen cost centre's ID, 0 when the user chose nothing.
using CostCentreChooser = std::function<int64_t(const CostCentreLookup&)>;

// The chooser the account editor uses, one per library: the tools library puts the generic lookup
// over its connection here when it loads; elsewhere it raises error 438 naming GetFrmBrowse. Tests
// put their own in its place.
CostCentreChooser& costCentreChooser();

class CardEditorModel
{
public:
    CardEditorModel(const common::LibraryContext& ctx, bool isAccCard, int32_t branch);

    QString table() const;
    int32_t branch() const { return m_branch; }

    // Where the builds of the libraries differ: a number taken by a card of any branch (not only
    // of this one), a first child proposed "1", numbers read without removing thousands separators.
    void setNumberTakenInAnyBranch(bool on) { m_anyBranch = on; }
    void setFirstChildIsOne(bool on) { m_firstChildIsOne = on; }
    void setStripsThousands(bool on) { m_stripsThousands = on; }

    // The card of the branch with the number, by number or by ID.
    std::optional<EditorCard> card(const QString& accNo) const;
    std::optional<EditorCard> cardById(int64_t id) const;
    // The ID of the card with the number, 0 when none.
    int64_t cardId(const QString& accNo) const;
    // Whether any journal line names the card (by ID), the way a new child's parent is checked.
    bool hasJournalLines(int64_t id) const;

    NumberProposal proposeNumber(const QString& parentNo) const;

    // The checks of a save that need no data: a number and at least one name.
    static SaveRefusal checkInput(const QString& accNo, const QString& nameA, const QString& nameE);

    // Stores a new child of parentNo: the check that the number is free, the new row and the
    // parent's count are one transaction (BEGIN IMMEDIATE), so that two workstations cannot store
    // one number twice and no failure leaves a wrong count. The number and the names are stored
    // trimmed. The sub-card lists are rebuilt apart (rebuildLists), after the commit.
    SaveResult addCard(const QString& parentNo, const QString& accNo, const QString& nameA,
                       const QString& nameE);
    // Rewrites the number and the names of the card with the ID, in one transaction with the check.
    // A card with children keeps its number. A card that is gone raises error 3021.
    SaveResult editCard(int64_t id, const QString& accNo, const QString& nameA, const QString& nameE);
    // UpdateSubCardsID for the stored card's ancestors and every leaf, under the table's flag lock.
    void rebuildLists(const QString& accNo, common::CardProgress* progress,
                      const common::LockServices& lockServices = {}) const;

    // The cost-centre step of a new account: whether a cost centre holds the parent, the lookup
    // over exactly the cost centres whose account list holds the parent's ID as an item, and
    // appending the new account's ID to the chosen one's lists (answers the rows changed).
    bool parentInCostCentre(int64_t parentId) const;
    CostCentreLookup costCentreLookup(int64_t parentId, bool english, const QString& titleNo,
                                      const QString& titleName) const;
    int64_t addToCostCentre(int64_t costId, int64_t accId) const;

    // The IDs of the card and every card below it, at every depth (the card first).
    QList<int64_t> subtreeIds(const QString& accNo) const;
    // What stops deleting the card with its subtree (checked again inside deleteCard).
    DeleteRefusal checkDelete(const QString& accNo) const;
    // Deletes the card with every card below it, at every depth, and lowers its parent's count, in
    // one transaction after the checks; cost centres take their account lists (CostingData) with
    // them. Then the parent's chain of sub-card lists is rebuilt. Answers the refusal when a check
    // fails (nothing is changed then).
    DeleteRefusal deleteCard(const QString& accNo, common::CardProgress* progress,
                             const common::LockServices& lockServices = {});
    // The two halves of deleteCard: the transaction (answers the deleted card's parent number in
    // father), then the rebuild of the parent's chain.
    DeleteRefusal deleteSubtree(const QString& accNo, QString* father);
    void rebuildAfterDelete(const QString& accNo, const QString& father, common::CardProgress* progress,
                            const common::LockServices& lockServices = {}) const;

private:
    platform::Connection& cnn() const;
    DeleteRefusal checkSubtree(const QList<int64_t>& ids) const;
    std::optional<EditorCard> readCard(const QString& where, const platform::Params& params) const;

    const common::LibraryContext& m_ctx;
    bool m_isAccCard;
    int32_t m_branch;
    bool m_anyBranch = false;
    bool m_firstChildIsOne = false;
    bool m_stripsThousands = true;
};

} // namespace common
