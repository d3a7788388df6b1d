// The balance-sheet account selection without a window: the branch's working rows of BudgetSetup
// rebuilt from CardAcc.BudgetSelect, the rows each tree shows, adding a card (with its ancestors,
// and with its siblings when asked), removing, the de-duplication and saving the choice.
#pragma once

#include "common/context.h"
#include "platform/data/data_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tools::accounts {

class BudgetSetupModel
{
public:
    struct Row
    {
        QString accNo, nameA, nameE, father;
        int64_t haves = 0;
    };

    BudgetSetupModel(const common::LibraryContext& ctx, int32_t branchId);

    // Rebuilds the branch's working rows from the cards marked for the statement.
    void load();

    // A statement of a tree's rows (AccNo, fFather, Haves, AccNameA, AccNameE) with its values.
    struct Query
    {
        QString sql;
        platform::Params params;
    };
    // The side's chart (cards of fType 0; the credit side by parent alone, the debit side by parent
    // then number) and its chosen rows (by parent then number), as the trees read them.
    Query chartQuery(bool credit) const;
    Query chosenQuery(bool credit) const;

    // The same rows read at once.
    QList<Row> chartRows(bool credit) const;
    QList<Row> chosenRows(bool credit) const;

    // Whether the card is a top-level card ("_" parent); false for a number no card has.
    bool isTopLevel(const QString& accNo) const;
    // The name of the card's parent in the language shown ("" when none).
    QString fatherName(const QString& accNo, bool english) const;
    // Whether the side's chosen rows hold the card.
    bool isChosen(const QString& accNo) const;
    // The parent number of the branch's chosen row of the card; a null string when none.
    QString chosenFather(const QString& accNo) const;

    // Adds the card to the side: a top-level card alone; a card below it with its ancestors, and
    // with withSiblings every card of fType 0 under the same parent on that side. Then removes
    // repeated rows. All in one transaction: a failure leaves the table as it was.
    void add(const QString& accNo, bool credit, bool withSiblings);
    // Removes the chosen card and its descendants from the side; with underFather every chosen
    // card below the card's parent on that side. Nothing for a card that is not chosen.
    void remove(const QString& accNo, bool credit, bool underFather);
    // Rewrites BudgetSetup with each distinct row once, in one transaction on a scratch table
    // private to the connection; a failure leaves the table as it was.
    void deduplicate();
    // Marks exactly the chosen cards of the branch (by number, branch and side), in one write.
    void save();

    // For tests: runs between the delete and the write-back of the de-duplication.
    std::function<void()> afterDedupeDelete;

private:
    QList<Row> rows(const QString& sql, const platform::Params& params) const;
    QStringList unquote(const QString& list) const;
    void insertCards(const QStringList& accNos, bool credit);

    const common::LibraryContext& m_ctx;
    int32_t m_branch;
};

} // namespace tools::accounts
