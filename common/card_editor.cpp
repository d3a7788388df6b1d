// The card editor's rules: proposal, save, cost-centre step and deletion.
#include "common/card_editor.h"

#include "common/data_helpers.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"

#include <cmath>

namespace common {

using platform::Error;
using platform::ValueList;
using platform::Variant;

namespace {

// The error number thrown by editCard when the card's ID has no row any more.
constexpr int ErrNoCurrentRecord = 3021;

// The separator between numbers in GetChildCards' text: "1101','1102','" loses its trailing
// separator and splits into "1101" and "1102".
const QString kLevelSep = QStringLiteral("','");

// Wraps IDs for the ValueList bound to the "IN (?)" clauses of the subtree checks and deletions.
QList<Variant> idValues(const QList<int64_t>& ids)
{
    QList<Variant> values;
    values.reserve(ids.size());
    for (int64_t id : ids)
        values.append(Variant(id));
    return values;
}

} // namespace

// Returns a reference to one static function object, so a library can assign its own chooser over
// the default, which throws error 438.
CostCentreChooser& costCentreChooser()
{
    // A library that offers the generic lookup puts it here when it loads; one that does not
    // says so when the step is reached.
    static CostCentreChooser chooser = [](const CostCentreLookup&) -> int64_t {
        throw Error(438, QStringLiteral("GetFrmBrowse: not available in this build"),
                    QStringLiteral("GetFrmBrowse"));
    };
    return chooser;
}

// The branch is fixed for the model's life; every number lookup, proposal and uniqueness check
// filters on it, except where m_anyBranch widens the number checks.
CardEditorModel::CardEditorModel(const common::LibraryContext& ctx, bool isAccCard, int32_t branch)
    : m_ctx(ctx), m_isAccCard(isAccCard), m_branch(branch)
{
}

QString CardEditorModel::table() const
{
    return common::cardTable(m_isAccCard);
}

platform::Connection& CardEditorModel::cnn() const
{
    return common::requireConnection(m_ctx, QStringLiteral("CardEditor"));
}

// The where text is spliced into the SQL and its values bound; only the first row is read. A NULL
// ID, Haves or fType reads as 0, and no row gives nullopt.
std::optional<EditorCard> CardEditorModel::readCard(const QString& where,
                                                    const platform::Params& params) const
{
    platform::Connection& c = cnn();
    const QString sql = QStringLiteral("SELECT ID, AccNo, fFather, AccNameA, AccNameE, Haves, fType FROM %1 "
                                       "WHERE %2 LIMIT 1")
                            .arg(table(), where);
    platform::Statement st(c.shared_from_this(), sql);
    st.bindAll(params);
    if (!st.step()) return std::nullopt;
    EditorCard card;
    card.id = st.column(0).isNull() ? 0 : st.column(0).toLong();
    card.accNo = st.column(1).text();
    card.father = st.column(2).text();
    card.nameA = st.column(3).text();
    card.nameE = st.column(4).text();
    card.haves = st.column(5).isNull() ? 0 : int(st.column(5).toLong());
    card.fType = st.column(6).isNull() ? 0 : int(st.column(6).toLong());
    return card;
}

// Compares AccNo exactly, without trimming, unlike the number-taken checks of addCard and
// editCard.
std::optional<EditorCard> CardEditorModel::card(const QString& accNo) const
{
    return readCard(QStringLiteral("BranchID = ? AND AccNo = ?"),
                    {Variant(int64_t(m_branch)), Variant(accNo)});
}

std::optional<EditorCard> CardEditorModel::cardById(int64_t id) const
{
    return readCard(QStringLiteral("ID = ?"), {Variant(id)});
}

// 0 stands for "no such card": subtreeIds and rebuildAfterDelete test for it.
int64_t CardEditorModel::cardId(const QString& accNo) const
{
    const std::optional<EditorCard> c = card(accNo);
    return c ? c->id : 0;
}

// Any single line naming the ID is enough, which the LIMIT 1 lets the query stop at.
bool CardEditorModel::hasJournalLines(int64_t id) const
{
    const Variant found =
        cnn().scalar(QStringLiteral("SELECT 1 FROM GaidDetails WHERE %1 = ? LIMIT 1")
                         .arg(m_isAccCard ? QStringLiteral("AccNoID") : QStringLiteral("CostID")),
                     {Variant(id)});
    return !found.isEmpty() && !found.isNull();
}

// Proposes the child number after the greatest existing child of parentNo. Example: parent "11"
// with children "1101".."1105" gives "1106", marked as not the first; with no children it gives
// "1101", or "1" when m_firstChildIsOne is set.
NumberProposal CardEditorModel::proposeNumber(const QString& parentNo) const
{
    const Variant greatest = cnn().scalar(
        QStringLiteral("SELECT max(AccNo) FROM %1 WHERE BranchID = ? AND fFather = ?").arg(table()),
        {Variant(int64_t(m_branch)), Variant(parentNo)});
    const NumberProposal first{m_firstChildIsOne ? QStringLiteral("1") : parentNo + QStringLiteral("01"),
                               true};
    if (greatest.isNull() || greatest.isEmpty()) return first;
    const double next =
        (m_stripsThousands ? common::ValNum(greatest.text()) : platform::Val(greatest.text())) + 1;
    // A greatest number read as 0 gives 1 here and falls back to the first proposal.
    if (next == 1) return first;
    // Decimal text without leading zeros; the numbers are whole in practice.
    const QString text = next == std::floor(next) && std::abs(next) < 9e15 ? QString::number(int64_t(next))
                                                                           : QString::number(next, 'g', 15);
    return {text, false};
}

SaveRefusal CardEditorModel::checkInput(const QString& accNo, const QString& nameA, const QString& nameE)
{
    // The number is checked before the names, so a save lacking both reports NoNumber.
    if (accNo.trimmed().isEmpty()) return SaveRefusal::NoNumber;
    // One name is enough; a name of blanks counts as given, as typed.
    if (nameA.isEmpty() && nameE.isEmpty()) return SaveRefusal::NoName;
    return SaveRefusal::None;
}

// The number is stored trimmed and the names trimmed too, so a name of blanks is saved empty. The
// new card takes its parent's fType (and, for accounts, Credit and Debit) and starts with Haves 0.
SaveResult CardEditorModel::addCard(const QString& parentNo, const QString& accNo, const QString& nameA,
                                    const QString& nameE)
{
    SaveResult result;
    result.refusal = checkInput(accNo, nameA, nameE);
    if (result.refusal != SaveRefusal::None) return result;
    const QString number = accNo.trimmed();
    platform::Connection& c = cnn();
    const Variant branch{int64_t(m_branch)};

    // The check and the writes see one state of the file: another workstation's save waits for
    // this one and then finds the number taken.
    platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
    const QString parentColumns =
        m_isAccCard ? QStringLiteral("ID, fType, Credit, Debit") : QStringLiteral("ID, fType");
    platform::Statement parent(c.shared_from_this(),
                               QStringLiteral("SELECT %1 FROM %2 WHERE BranchID = ? AND AccNo = ? LIMIT 1")
                                   .arg(parentColumns, table()));
    parent.bindAll({branch, Variant(parentNo)});
    // A parent row whose ID is NULL or 0 counts as missing too.
    if (!parent.step() || parent.column(0).isNull() || parent.column(0).toLong() == 0) {
        result.refusal = SaveRefusal::ParentMissing;
        return result;
    }
    result.parentId = parent.column(0).toLong();
    const Variant fType = parent.column(1);
    const Variant credit = m_isAccCard ? parent.column(2) : Variant();
    const Variant debit = m_isAccCard ? parent.column(3) : Variant();
    // Resets the parent's read before the other statements run on the same connection.
    parent.reset();

    // Numbers stored with blanks around them by earlier editions count as the same number.
    const Variant taken =
        m_anyBranch
            ? c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE trim(AccNo) = ? LIMIT 1").arg(table()),
                       {Variant(number)})
            : c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE BranchID = ? AND trim(AccNo) = ? LIMIT 1")
                           .arg(table()),
                       {branch, Variant(number)});
    if (!taken.isEmpty() && !taken.isNull()) {
        result.refusal = SaveRefusal::NumberTaken;
        return result;
    }

    if (m_isAccCard)
        c.execute(
            QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, Haves, fType, "
                           "Credit, Debit, StartDebit, StartCredit, MaxBalance) "
                           "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0, 0)"),
            {branch, Variant(number), Variant(nameA.trimmed()), Variant(nameE.trimmed()), Variant(parentNo),
             fType, credit, debit});
    else
        c.execute(
            QStringLiteral("INSERT INTO Costing (BranchID, AccNo, AccNameA, AccNameE, fFather, Haves, fType) "
                           "VALUES (?, ?, ?, ?, ?, 0, ?)"),
            {branch, Variant(number), Variant(nameA.trimmed()), Variant(nameE.trimmed()), Variant(parentNo),
             fType});
    result.id = c.lastInsertId();
    // A leaf's list is its own ID, right away, so that it holds even when the rebuild fails.
    c.execute(QStringLiteral("UPDATE %1 SET SubCardsID = CAST(ID AS TEXT) WHERE ID = ?").arg(table()),
              {Variant(result.id)});
    // coalesce counts a NULL Haves as 0. The parent thus becomes a folder for cardImageKey, and
    // editCard stops changing its number.
    c.execute(QStringLiteral("UPDATE %1 SET Haves = coalesce(Haves, 0) + 1 WHERE ID = ?").arg(table()),
              {Variant(result.parentId)});
    tx.commit();
    result.accNo = number;
    return result;
}

SaveResult CardEditorModel::editCard(int64_t id, const QString& accNo, const QString& nameA,
                                     const QString& nameE)
{
    SaveResult result;
    result.refusal = checkInput(accNo, nameA, nameE);
    if (result.refusal != SaveRefusal::None) return result;
    platform::Connection& c = cnn();

    platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
    // The card is read again inside the transaction, so Haves reflects children added by another
    // workstation.
    const std::optional<EditorCard> current = cardById(id);
    if (!current)
        throw Error(ErrNoCurrentRecord, QStringLiteral("No current record."), QStringLiteral("CmdSave"));
    // A parent card keeps its number: its children name it.
    const QString number = current->haves > 0 ? current->accNo : accNo.trimmed();
    // The card's own row is excluded, so saving a card under its current number is not refused.
    const Variant taken =
        m_anyBranch
            ? c.scalar(
                  QStringLiteral("SELECT 1 FROM %1 WHERE trim(AccNo) = ? AND ID <> ? LIMIT 1").arg(table()),
                  {Variant(number.trimmed()), Variant(id)})
            : c.scalar(QStringLiteral(
                           "SELECT 1 FROM %1 WHERE BranchID = ? AND trim(AccNo) = ? AND ID <> ? LIMIT 1")
                           .arg(table()),
                       {Variant(int64_t(m_branch)), Variant(number.trimmed()), Variant(id)});
    if (!taken.isEmpty() && !taken.isNull()) {
        result.refusal = SaveRefusal::NumberTaken;
        return result;
    }
    // Only the number and the two names change; parent, kind and Haves are left as they are.
    c.execute(QStringLiteral("UPDATE %1 SET AccNo = ?, AccNameA = ?, AccNameE = ? WHERE ID = ?").arg(table()),
              {Variant(number), Variant(nameA.trimmed()), Variant(nameE.trimmed()), Variant(id)});
    tx.commit();
    result.id = id;
    result.accNo = number;
    return result;
}

// Rebuilds from the given card on the model's branch, through the library's lock services.
void CardEditorModel::rebuildLists(const QString& accNo, common::CardProgress* progress,
                                   const common::LockServices& lockServices) const
{
    common::UpdateSubCardsID(m_ctx, accNo, m_branch, false, progress, m_isAccCard, lockServices);
}

bool CardEditorModel::parentInCostCentre(int64_t parentId) const
{
    // The parent's ID is narrowed to 32 bits for GetCostIdOfAcc; any cost centre ID other than 0
    // means the parent belongs to one.
    return common::GetCostIdOfAcc(m_ctx, m_branch, int32_t(parentId)) != 0;
}

CostCentreLookup CardEditorModel::costCentreLookup(int64_t parentId, bool english, const QString& titleNo,
                                                   const QString& titleName) const
{
    CostCentreLookup l;
    l.tableName = QStringLiteral("Costing INNER JOIN CostingData ON Costing.ID = CostingData.CostID");
    // The parent's ID as a whole item of the list (blanks around items ignored), as GetCostIdOfAcc
    // reads it: "12,30" does not hold 2, "2" alone does.
    l.condition =
        QStringLiteral("Costing.BranchID = ? AND instr(',' || replace(coalesce(CostingData.SubAccID, "
                       "''), ' ', '') || ',', ',' || ? || ',') > 0");
    l.params = {Variant(int64_t(m_branch)), Variant(QString::number(parentId))};
    l.fieldId = QStringLiteral("Costing.ID");
    l.fieldNo = QStringLiteral("fNo");
    l.fieldName = english ? QStringLiteral("EName") : QStringLiteral("AName");
    l.titleNo = titleNo;
    l.titleName = titleName;
    return l;
}

// Appends ",<accId>" to the cost centre's list; a NULL list becomes ",<accId>", whose empty first
// item the comma-wrapped search in costCentreLookup passes over.
int64_t CardEditorModel::addToCostCentre(int64_t costId, int64_t accId) const
{
    return cnn().execute(
        QStringLiteral(
            "UPDATE CostingData SET SubAccID = coalesce(SubAccID, '') || ',' || ? WHERE CostID = ?"),
        {Variant(QString::number(accId)), Variant(costId)});
}

// Collects the card's own ID first, then its descendants by number. An unknown card gives an empty
// list, which checkSubtree reports as Missing.
QList<int64_t> CardEditorModel::subtreeIds(const QString& accNo) const
{
    QList<int64_t> ids;
    const int64_t own = cardId(accNo);
    if (own == 0) return ids;
    ids.append(own);
    QString below = common::GetChildCards(m_ctx, m_branch, accNo, m_isAccCard);
    if (below.endsWith(kLevelSep)) below.chop(kLevelSep.size());
    if (below.isEmpty()) return ids;
    QList<Variant> numbers;
    for (const QString& n : below.split(kLevelSep))
        numbers.append(Variant(n));
    platform::Connection& c = cnn();
    // In pieces, so that a large subtree stays within the engine's number of bound values.
    for (qsizetype from = 0; from < numbers.size(); from += 5000) {
        const QList<Variant> part = numbers.mid(from, 5000);
        const QString marks = QStringLiteral("?,").repeated(part.size()).chopped(1);
        platform::Statement q(
            c.shared_from_this(),
            QStringLiteral("SELECT ID FROM %1 WHERE BranchID = ? AND AccNo IN (%2)").arg(table(), marks));
        q.bind(1, int64_t(m_branch));
        for (int i = 0; i < part.size(); ++i)
            q.bind(i + 2, part[i]);
        while (q.step()) {
            const int64_t id = q.column(0).toLong();
            // Skips IDs already collected, so a number listed twice adds its card once.
            if (!ids.contains(id)) ids.append(id);
        }
    }
    return ids;
}

// Refusals are tried in a fixed order: opening balances, then balances (accounts only), then
// journal lines; the first that applies is returned.
DeleteRefusal CardEditorModel::checkSubtree(const QList<int64_t>& ids) const
{
    if (ids.isEmpty()) return DeleteRefusal::Missing;
    platform::Connection& c = cnn();
    const QList<Variant> values = idValues(ids);
    // Any value other than 0 is a balance: a negative one too.
    if (m_isAccCard) {
        if (c.scalar(QStringLiteral("SELECT count(*) FROM CardAcc WHERE ID IN (?) AND "
                                    "(coalesce(StartDebit, 0) <> 0 OR coalesce(StartCredit, 0) <> 0)"),
                     {ValueList(values)})
                .toLong() > 0)
            return DeleteRefusal::OpeningBalance;
        if (c.scalar(QStringLiteral("SELECT count(*) FROM CardAcc WHERE ID IN (?) AND "
                                    "(coalesce(BalanceDebit, 0) <> 0 OR coalesce(BalanceCredit, 0) <> 0)"),
                     {ValueList(values)})
                .toLong() > 0)
            return DeleteRefusal::Balance;
    }
    const QString column = m_isAccCard ? QStringLiteral("AccNoID") : QStringLiteral("CostID");
    // The join with Gaid counts only lines whose journal header still exists.
    if (c.scalar(QStringLiteral(
                     "SELECT count(*) FROM GaidDetails INNER JOIN Gaid ON GaidDetails.GaidID = Gaid.ID "
                     "WHERE GaidDetails.%1 IN (?)")
                     .arg(column),
                 {ValueList(values)})
            .toLong() > 0)
        return DeleteRefusal::JournalLines;
    return DeleteRefusal::None;
}

// Runs outside any transaction, before the user is asked; deleteSubtree repeats the same checks
// before writing.
DeleteRefusal CardEditorModel::checkDelete(const QString& accNo) const
{
    return checkSubtree(subtreeIds(accNo));
}

// The sub-card lists are rebuilt only after the deletion succeeded and was committed; a refusal
// leaves the data and the lists as they were.
DeleteRefusal CardEditorModel::deleteCard(const QString& accNo, common::CardProgress* progress,
                                          const common::LockServices& lockServices)
{
    QString father;
    const DeleteRefusal refusal = deleteSubtree(accNo, &father);
    if (refusal == DeleteRefusal::None) rebuildAfterDelete(accNo, father, progress, lockServices);
    return refusal;
}

// The whole subtree goes in one transaction. The parent's number is written to father only on
// success and lowers the parent's Haves by one.
DeleteRefusal CardEditorModel::deleteSubtree(const QString& accNo, QString* father)
{
    platform::Connection& c = cnn();
    // The checks run again inside the transaction: a line posted meanwhile stops the deletion.
    platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
    // A card missing by exact number is refused before any subtree check runs.
    const std::optional<EditorCard> target = card(accNo);
    if (!target) return DeleteRefusal::Missing;
    const QList<int64_t> ids = subtreeIds(accNo);
    const DeleteRefusal refusal = checkSubtree(ids);
    if (refusal != DeleteRefusal::None) return refusal;
    const QList<Variant> values = idValues(ids);
    // A cost centre's account lists go with it (they would name a cost centre that is gone).
    if (!m_isAccCard)
        c.execute(QStringLiteral("DELETE FROM CostingData WHERE CostID IN (?)"), {ValueList(values)});
    c.execute(QStringLiteral("DELETE FROM %1 WHERE ID IN (?)").arg(table()), {ValueList(values)});
    c.execute(QStringLiteral("UPDATE %1 SET Haves = Haves - 1 WHERE BranchID = ? AND AccNo = ?").arg(table()),
              {Variant(int64_t(m_branch)), Variant(target->father)});
    tx.commit();
    if (father) *father = target->father;
    return DeleteRefusal::None;
}

void CardEditorModel::rebuildAfterDelete(const QString& accNo, const QString& father,
                                         common::CardProgress* progress,
                                         const common::LockServices& lockServices) const
{
    // The parent's chain: through a remaining child the parent and its ancestors are rebuilt; a
    // parent left without children is rebuilt as a leaf (its own ID), its ancestors through it.
    // Without a parent only the leaves are rebuilt.
    QString from = accNo;
    if (father.trimmed() != QLatin1String("_") && cardId(father) != 0) {
        const Variant child = cnn().scalar(
            QStringLiteral("SELECT AccNo FROM %1 WHERE BranchID = ? AND fFather = ? LIMIT 1").arg(table()),
            {Variant(int64_t(m_branch)), Variant(father)});
        // Example: deleting "1103" under "11", with "1101" still there, rebuilds from "1101"; when
        // "11" has no child left it is rebuilt from "11" itself.
        from = (child.isNull() || child.isEmpty()) ? father : child.text();
    }
    common::UpdateSubCardsID(m_ctx, from, m_branch, false, progress, m_isAccCard, lockServices);
}

} // namespace common
