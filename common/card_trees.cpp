// Walks and sub-card list rebuild of the account and cost-centre trees.
#include "common/card_trees.h"

#include "common/data_helpers.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/controls.h"
#include "platform/ui/mouse_pointer.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace common {

using platform::Error;
using platform::Variant;

namespace {

// The error numbers ControlProgress raises: a missing control, and a control that is not a
// ProgressBar.
constexpr int ErrObjectNotSet = 91;
constexpr int ErrNoSuchProperty = 438;
// Values bound into one IN list; a whole level of a large chart is read in a few statements.
constexpr int MaxListValues = 5000;
// How far GetSubCards1 reaches below the card it starts from.
constexpr int SubCards1Levels = 12;

// The separator between numbers in GetChildCards' strings. Splitting on it undoes the join,
// provided the trailing separator is dropped first.
const QString kLevelSep = QStringLiteral("','");

platform::Connection& connectionOf(const LibraryContext& ctx, const char* who)
{
    return requireConnection(ctx, QString::fromLatin1(who));
}

// Card numbers compare as the text columns do (COLLATE NOCASE: ASCII letters without case).
QString foldKey(const QString& s)
{
    // Only ASCII letters are lowered and other characters are kept, matching NOCASE. For example,
    // "AB-é" becomes "ab-é".
    QString k = s;
    for (QChar& c : k)
        if (c.unicode() < 128) c = c.toLower();
    return k;
}

QString quoteOne(const QString& number)
{
    // A quote inside the number is doubled, so O'K becomes 'O''K'.
    QString q = number;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Runs "SELECT <what> FROM <T> WHERE BranchID = ? AND <column> IN (?)" over a list of values in
// pieces, appending the first column of every row as text.
void selectIn(platform::Connection& cnn, const QString& sqlHead, int32_t branch, const QStringList& values,
              QStringList& out)
{
    // Values are bound in pieces of MaxListValues. For example, 12000 values run as three
    // statements of 5000, 5000 and 2000, with the branch at placeholder 1 and the values from
    // placeholder 2.
    for (qsizetype from = 0; from < values.size(); from += MaxListValues) {
        QList<Variant> part;
        const qsizetype to = std::min<qsizetype>(values.size(), from + MaxListValues);
        part.reserve(to - from);
        for (qsizetype i = from; i < to; ++i)
            part.append(Variant(values[i]));
        // One mark per value with the last comma dropped, e.g. "?,?,?" for three values.
        const QString marks = QStringLiteral("?,").repeated(part.size()).chopped(1);
        platform::Statement st(cnn.shared_from_this(),
                               sqlHead + QStringLiteral(" (") + marks + QStringLiteral(")"));
        st.bind(1, int64_t(branch));
        for (int i = 0; i < part.size(); ++i)
            st.bind(i + 2, part[i]);
        while (st.step())
            out.append(st.column(0).text());
    }
}

// The ancestors of a card, the parent first (empty for a top-level card or a missing number).
// A chain that comes back to a number already met ends there.
QStringList fathersOf(platform::Connection& cnn, const QString& table, const QString& accNo, int32_t branch)
{
    // The seen set stops a loop. For A whose father is B and B's father is A, the result is [B,
    // A]: the repeated number is listed once, then the walk ends. A missing number ends at the
    // first step, and "_" marks a top-level card.
    QStringList result;
    QSet<QString> seen;
    QString current = accNo.trimmed();
    platform::Statement st(
        cnn.shared_from_this(),
        QStringLiteral("SELECT fFather FROM %1 WHERE BranchID = ? AND AccNo = ? LIMIT 1").arg(table));
    seen.insert(foldKey(current));
    for (;;) {
        st.bind(1, int64_t(branch));
        st.bind(2, current);
        if (!st.step()) break;
        const QString father = st.column(0).text().trimmed();
        // The father is read before reset, because the same statement is rebound for the next
        // number.
        st.reset();
        if (father == QLatin1String("_")) break;
        result.append(father);
        if (seen.contains(foldKey(father))) break;
        seen.insert(foldKey(father));
        current = father;
    }
    return result;
}

// Hides the progress object when the rebuild ends, however it ends.
class ProgressShown
{
public:
    // The value is reset to 0 before showing, so a reused bar does not start full.
    explicit ProgressShown(CardProgress* progress) : m_progress(progress)
    {
        if (m_progress) {
            m_progress->setValue(0);
            m_progress->setVisible(true);
        }
    }
    ~ProgressShown()
    {
        if (m_progress) {
            // A destructor must not throw, least of all while an earlier error is unwinding the
            // rebuild, so a failing hide is swallowed.
            try {
                m_progress->setVisible(false);
            } catch (...) {
                // Nothing more can be done for a progress object that refuses to hide.
            }
        }
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    CardProgress* m_progress;
};

// One card as the rebuild needs it.
struct TreeRow
{
    int64_t id = 0;
    QString accNo;
    QString father;
    bool isParent = false;
};

} // namespace

QString cardTable(bool isAccCard)
{
    return isAccCard ? QStringLiteral("CardAcc") : QStringLiteral("Costing");
}

void ControlProgress::setValue(int value)
{
    // Both methods check the control on every call, so a bad control fails at its first use rather
    // than at construction.
    if (!m_control) throw Error(ErrObjectNotSet, {}, QStringLiteral("UpdateSubCardsID"));
    // Only a ProgressBar has a Value; any other control raises 438 naming UpdateSubCardsID.
    auto* bar = qobject_cast<platform::ui::ProgressBar*>(m_control);
    if (!bar)
        throw Error(ErrNoSuchProperty, QStringLiteral("Object doesn't support this property or method"),
                    QStringLiteral("UpdateSubCardsID"));
    bar->setValue(value);
}

void ControlProgress::setVisible(bool visible)
{
    if (!m_control) throw Error(ErrObjectNotSet, {}, QStringLiteral("UpdateSubCardsID"));
    m_control->setVisible(visible);
}

QString quoteCardList(const QStringList& numbers)
{
    QStringList quoted;
    quoted.reserve(numbers.size());
    for (const QString& n : numbers)
        quoted.append(quoteOne(n));
    return quoted.join(QLatin1Char(','));
}

// Walks character by character. For example, "'a','b''c'" gives ["a", "b'c"]. An unterminated item
// runs to the end of the text, and "''" gives an empty item.
QStringList parseCardList(const QString& quoted)
{
    QStringList out;
    const int n = int(quoted.size());
    int i = 0;
    while (i < n) {
        if (quoted[i] != QLatin1Char('\'')) {
            ++i; // a separator or stray character between items
            continue;
        }
        QString item;
        ++i;
        while (i < n) {
            if (quoted[i] == QLatin1Char('\'')) {
                if (i + 1 < n && quoted[i + 1] == QLatin1Char('\'')) {
                    item += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            item += quoted[i++];
        }
        out.append(item);
    }
    return out;
}

// Breadth first: each loop reads one whole level with selectIn. For example, "1" with children 101
// and 102, and 101 with child 10101, gives "101','102','10101','".
QString GetChildCards(const LibraryContext& ctx, int32_t vBranchID, const QString& CardNos, bool IsCardAcc)
{
    platform::Connection& cnn = connectionOf(ctx, "GetChildCards");
    platform::ui::MousePointerGuard hourglass;
    const QString head =
        QStringLiteral("SELECT AccNo FROM %1 WHERE BranchID = ? AND fFather IN").arg(cardTable(IsCardAcc));

    QString result;
    QSet<QString> expanded;
    QStringList level;
    for (const QString& n : CardNos.split(kLevelSep))
        if (!n.isEmpty()) level.append(n);
    for (const QString& n : level)
        expanded.insert(foldKey(n));
    // One query per level; a number met before is not walked again, so that a looping chain ends.
    while (!level.isEmpty()) {
        QStringList found;
        selectIn(cnn, head, vBranchID, level, found);
        QStringList next;
        for (const QString& n : found) {
            // Each found number is appended before the expanded check. A number reached again in a
            // loop is therefore listed once more, but it is not walked again.
            result += n + kLevelSep;
            if (!n.isEmpty() && !expanded.contains(foldKey(n))) {
                expanded.insert(foldKey(n));
                next.append(n);
            }
        }
        level = next;
    }
    return result;
}

QString GetSubCardsIDs(const LibraryContext& ctx, int32_t vBranchID, const QString& CardNo, bool IsCardAcc)
{
    QString children = GetChildCards(ctx, vBranchID, CardNo, IsCardAcc);
    // The trailing separator is chopped so that the split below yields no empty number.
    if (children.endsWith(kLevelSep)) children.chop(kLevelSep.size());
    platform::Connection& cnn = connectionOf(ctx, "GetSubCardsIDs");
    const QString table = cardTable(IsCardAcc);

    QStringList ids;
    if (!children.isEmpty()) {
        platform::ui::MousePointerGuard hourglass;
        selectIn(cnn, QStringLiteral("SELECT ID FROM %1 WHERE BranchID = ? AND AccNo IN").arg(table),
                 vBranchID, children.split(kLevelSep), ids);
    }
    // When no descendant has an ID, the card's own ID is returned, read through GetFieldValue and
    // ValNum.
    if (!ids.isEmpty()) return ids.join(QLatin1Char(','));
    const QString own =
        GetFieldValue(ctx, table, QStringLiteral("ID"), QStringLiteral("BranchID = ? AND AccNo = ?"),
                      {Variant(int64_t(vBranchID)), Variant(CardNo)});
    return QString::number(int64_t(ValNum(own)));
}

QString GetSubCards1(const LibraryContext& ctx, int32_t vBranchID, const QString& CardNo, bool IsCardAcc)
{
    platform::Connection& cnn = connectionOf(ctx, "GetSubCards1");
    platform::ui::MousePointerGuard hourglass;
    platform::Statement st(
        cnn.shared_from_this(),
        QStringLiteral("SELECT AccNo FROM %1 WHERE BranchID = ? AND fFather = ?").arg(cardTable(IsCardAcc)));
    QString result = quoteOne(CardNo);
    // Depth first: each card is followed by its own subtree before its next sibling.
    std::function<void(const QString&, int)> walk = [&](const QString& father, int level) {
        st.bind(1, int64_t(vBranchID));
        st.bind(2, father);
        QStringList cards;
        while (st.step())
            cards.append(st.column(0).text());
        st.reset();
        for (const QString& card : cards) {
            result += QLatin1Char(',') + quoteOne(card);
            // Children of level 1 are listed by walk(CardNo, 1); a call at level 12 lists its
            // cards without recursing, so at most twelve levels are listed.
            if (level < SubCards1Levels) walk(card, level + 1);
        }
    };
    walk(CardNo, 1);
    return result;
}

QString Get_Fathers(const LibraryContext& ctx, const QString& AccNo, int32_t vBranchID, bool IsAccCard)
{
    platform::Connection& cnn = connectionOf(ctx, "Get_Fathers");
    const QStringList fathers = fathersOf(cnn, cardTable(IsAccCard), AccNo, vBranchID);
    return fathers.isEmpty() ? quoteOne(AccNo) : quoteCardList(fathers);
}

void UpdateSubCardsID(const LibraryContext& ctx, const QString& vAccNo, int32_t vBranchID,
                      bool vGetAllFathers, CardProgress* ObjProgress, bool IsAccCard,
                      const LockServices& lockServices)
{
    platform::Connection& cnn = connectionOf(ctx, "UpdateSubCardsID");
    const QString table = cardTable(IsAccCard);
    platform::ui::MousePointerGuard hourglass;

    // The flag is written and committed before the work starts, so that other workstations see it
    // while the rebuild runs; the guards below undo in reverse order: the transaction ends first,
    // then the progress hides and the flag is released, whatever happens in between.
    std::optional<ScopedTableLock> lock;
    if (lockServices.takeFlagLock) lock.emplace(ctx, table, lockServices);
    ProgressShown shown(ObjProgress);
    platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);

    // The whole branch in one read; the walks run in memory.
    std::vector<TreeRow> rows;
    {
        platform::Statement st(
            cnn.shared_from_this(),
            QStringLiteral("SELECT ID, AccNo, fFather, Haves FROM %1 WHERE BranchID = ?").arg(table));
        st.bind(1, int64_t(vBranchID));
        while (st.step()) {
            TreeRow r;
            r.id = st.column(0).isNull() ? 0 : st.column(0).toLong();
            r.accNo = st.column(1).text();
            r.father = st.column(2).text();
            const Variant haves = st.column(3);
            // Only a numeric Haves above 0 makes a parent; NULL or text counts as a leaf here.
            r.isParent = !haves.isNull() && haves.isNumeric() && haves.toDouble() > 0;
            rows.push_back(std::move(r));
        }
    }
    // Keyed by the folded father number, so children are found whatever the case of their father
    // column.
    QHash<QString, std::vector<int>> childrenOf;
    childrenOf.reserve(qsizetype(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i)
        childrenOf[foldKey(rows[i].father)].push_back(i);

    // The parents to rebuild, by descending text order of their parent's number.
    std::vector<int> parents;
    if (vGetAllFathers) {
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].isParent) parents.push_back(i);
    } else {
        QStringList chain = fathersOf(cnn, table, vAccNo, vBranchID);
        // A card with no ancestors stands for itself, so a top-level parent still gets its own
        // list. A leaf chosen this way is skipped below, because it is not a parent.
        if (chain.isEmpty()) chain.append(vAccNo);
        QSet<QString> wanted;
        for (const QString& n : chain)
            wanted.insert(foldKey(n));
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].isParent && wanted.contains(foldKey(rows[i].accNo))) parents.push_back(i);
    }
    // The sort compares folded fathers in descending text order, so a card under "12" comes before
    // one under "1". Cards with equal fathers keep their read order.
    std::stable_sort(parents.begin(), parents.end(),
                     [&](int a, int b) { return foldKey(rows[a].father) > foldKey(rows[b].father); });

    platform::Statement write(
        cnn.shared_from_this(),
        QStringLiteral("UPDATE %1 SET SubCardsID = ? WHERE BranchID = ? AND AccNo = ?").arg(table));
    const int n = int(parents.size());
    std::vector<int> level, next;
    QSet<QString> walked;
    for (int p = 0; p < n; ++p) {
        // The progress is (p + 1) * 100 / n; for n = 3 that gives 33, 66 and 100. The 64-bit
        // product avoids overflow, and with no parents the loop never divides.
        if (ObjProgress) ObjProgress->setValue(int((int64_t(p) + 1) * 100 / n));
        const TreeRow& parent = rows[parents[p]];
        // Its descendants level by level; a number met twice is not walked again.
        QStringList ids;
        walked.clear();
        walked.insert(foldKey(parent.accNo));
        level.clear();
        if (auto it = childrenOf.constFind(foldKey(parent.accNo)); it != childrenOf.cend()) level = *it;
        while (!level.empty()) {
            next.clear();
            for (int c : level) {
                // The ID is appended before the walked check, so a child reached twice is listed
                // twice while its own children are walked only once.
                ids.append(QString::number(rows[c].id));
                const QString key = foldKey(rows[c].accNo);
                if (walked.contains(key)) continue;
                walked.insert(key);
                if (auto it = childrenOf.constFind(key); it != childrenOf.cend())
                    next.insert(next.end(), it->begin(), it->end());
            }
            level.swap(next);
        }
        // A parent whose Haves is positive but whose children are not found gets its own ID, as a
        // leaf would.
        const QString list = ids.isEmpty() ? QString::number(parent.id) : ids.join(QLatin1Char(','));
        write.bind(1, list);
        write.bind(2, int64_t(vBranchID));
        write.bind(3, parent.accNo);
        write.execute();
    }
    // Only rows with Haves exactly 0 get their own ID as text. Rows with NULL Haves are left as
    // they were.
    cnn.execute(QStringLiteral("UPDATE %1 SET SubCardsID = CAST(ID AS TEXT) WHERE BranchID = ? AND Haves = 0")
                    .arg(table),
                {Variant(int64_t(vBranchID))});
    // The writes of the whole rebuild are committed together here, before the guards hide the
    // progress and release the flag.
    tx.commit();
}

void UpdateSubCardsID(const LibraryContext& ctx, const QString& vAccNo, int32_t vBranchID,
                      bool vGetAllFathers, platform::ui::Control* ObjProgress, bool IsAccCard)
{
    // Wraps the control so that its faults surface as errors 91 or 438, and runs with the default
    // lock services.
    ControlProgress progress(ObjProgress);
    UpdateSubCardsID(ctx, vAccNo, vBranchID, vGetAllFathers, &progress, IsAccCard);
}

bool listHoldsId(const QString& list, int64_t id)
{
    const QString wanted = QString::number(id);
    // Items are compared whole after trimming. For example, "3, 14,15" holds 14 but neither 1 nor
    // 4.
    for (QStringView item : QStringView(list).split(QLatin1Char(',')))
        if (item.trimmed() == wanted) return true;
    return false;
}

int32_t GetCostIdOfAcc(const LibraryContext& ctx, int32_t vBranchID, int32_t vAccID)
{
    platform::Connection& cnn = connectionOf(ctx, "GetCostIdOfAcc");
    platform::Statement st(cnn.shared_from_this(),
                           QStringLiteral("SELECT Costing.ID, CostingData.SubAccID FROM CostingData "
                                          "INNER JOIN Costing ON Costing.ID = CostingData.CostID "
                                          "WHERE Costing.BranchID = ?"));
    st.bind(1, int64_t(vBranchID));
    // The first matching row in the order the join returns wins. A list without the ID, or a NULL
    // one, does not match.
    while (st.step())
        if (listHoldsId(st.column(1).text(), vAccID)) return int32_t(st.column(0).toLong());
    return 0;
}

} // namespace common
