// UpdateSubCardsID and AddOpeningBalance on the connection they are given, as savepoints.
#include "closing/account_helpers.h"

#include "closing/account_browser.h"
#include "common/card_browse_rules.h"

#include "closing_fixture.h"
#include "platform/core/currency.h"
#include "platform/data/statement.h"

#include <QMap>
#include <QSet>
#include <algorithm>

using platform::Currency;
using platform::Variant;
using product::Card;

namespace {

struct Balance
{
    Currency debit, credit;
    bool operator==(const Balance& o) const { return debit == o.debit && credit == o.credit; }
};

class AccountHelpersTest : public ::testing::Test
{
protected:
    // Each test gets its own settings root and its own company file; branch 1 holds the tree 1 >
    // 11 > 111 > 1111, 1 > 12 and the top-level card 2, and branch 2 repeats the numbers 1, 11 and
    // 111.
    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile file;
    std::shared_ptr<platform::Connection> cnn;

    void SetUp() override
    {
        file.exec(QStringLiteral("INSERT INTO Branch (ID, AName, EName) VALUES (2, 'ب', 'B')"));
        file.addCards({
            {"1", "_", "أ", "A"},
            {"11", "1", "أ", "A"},
            {"111", "11", "أ", "A"},
            {"1111", "111", "أ", "A"},
            {"12", "1", "أ", "A"},
            {"2", "_", "أ", "A"},
        });
        // Branch 2 has the same numbers; its balances must never move.
        QList<Card> other{{"1", "_", "ب", "B"}, {"11", "1", "ب", "B"}, {"111", "11", "ب", "B"}};
        for (auto& c : other)
            c.BranchID = 2;
        file.addCards(other);
        // Every card of both branches starts at StartDebit 1, StartCredit 2, so every expected
        // balance below is that start plus a share; for example 12 = 2 + 10.
        file.exec(QStringLiteral("UPDATE CardAcc SET StartDebit = 1, StartCredit = 2"));
        // The connection is opened after the fixture's writes, on the same file; later file.exec
        // writes are read back through it.
        cnn = platform::Connection::open(file.path());
    }

    // AccNo to opening balance for one branch; a duplicate AccNo in the branch would keep only the
    // last row read.
    QMap<QString, Balance> balances(int branch)
    {
        QMap<QString, Balance> out;
        platform::Statement st(
            cnn, QStringLiteral("SELECT AccNo, StartDebit, StartCredit FROM CardAcc WHERE BranchID = ?"));
        st.bind(1, int64_t(branch));
        while (st.step())
            out.insert(st.column(0).text(),
                       {Currency::fromVariant(st.column(1)), Currency::fromVariant(st.column(2))});
        return out;
    }

    // The raw SubCardsID text per AccNo of one branch of CardAcc or Costing, compared as text, so
    // it shows a list left "stale" or untouched byte for byte.
    QMap<QString, QString> lists(const QString& table, int branch)
    {
        QMap<QString, QString> out;
        platform::Statement st(
            cnn, QStringLiteral("SELECT AccNo, SubCardsID FROM %1 WHERE BranchID = ?").arg(table));
        st.bind(1, int64_t(branch));
        while (st.step())
            out.insert(st.column(0).text(), st.column(1).text());
        return out;
    }

    // The lists computed by a walk of the test's own: a parent holds its descendants' IDs, a leaf
    // its own; compared as sets.
    QMap<QString, QSet<QString>> expectedLists(const QString& table, int branch)
    {
        struct Row
        {
            QString id, father;
        };
        QMap<QString, Row> rows;
        platform::Statement st(
            cnn, QStringLiteral("SELECT AccNo, ID, fFather FROM %1 WHERE BranchID = ?").arg(table));
        st.bind(1, int64_t(branch));
        while (st.step())
            rows.insert(st.column(0).text(), {QString::number(st.column(1).toLong()), st.column(2).text()});
        QMap<QString, QSet<QString>> out;
        // For each card, every card's father chain is walked upward until it reaches "_", a number
        // not in the branch, or 50 steps, which bounds a loop; the card is counted as an ancestor
        // when the walk meets it. For "1", card 1111 walks 111, 11, 1 and is added.
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            QSet<QString> ids;
            for (auto d = rows.begin(); d != rows.end(); ++d) {
                QString f = d.value().father;
                for (int guard = 0; guard < 50 && f != QLatin1String("_") && rows.contains(f); ++guard) {
                    if (f == it.key()) {
                        ids.insert(d.value().id);
                        break;
                    }
                    f = rows.value(f).father;
                }
            }
            // A card with no descendants expects its own ID, so card 2 expects {ID of 2}.
            out.insert(it.key(), ids.isEmpty() ? QSet<QString>{it.value().id} : ids);
        }
        return out;
    }

    static QMap<QString, QSet<QString>> asSets(const QMap<QString, QString>& l)
    {
        QMap<QString, QSet<QString>> out;
        for (auto it = l.begin(); it != l.end(); ++it) {
            // Empty items are skipped and the set ignores order and repeats, so "5,,7" and "7,5"
            // compare equal.
            const QStringList items = it.value().split(u',', Qt::SkipEmptyParts);
            out.insert(it.key(), QSet<QString>(items.begin(), items.end()));
        }
        return out;
    }
};

} // namespace

TEST_F(AccountHelpersTest, OpeningBalancesGoUpTheChain)
{
    struct Case
    {
        const char* what;
        const char* accNo;
        bool include;
        QStringList changed;
    } cases[] = {
        {"with the account", " 1111 ", true, {"1111", "111", "11", "1"}},
        {"ancestors only", "1111", false, {"111", "11", "1"}},
        {"a top-level card", "2", true, {"2"}},
        {"a top-level card, not included", "2", false, {}},
        {"an unknown card", "999", true, {}},
    };
    // The cases run one after another on the same file; each compares against balances read just
    // before it, so earlier cases' changes do not upset later ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = balances(1);
        const auto otherBefore = balances(2);
        // The leading and trailing spaces of " 1111 " still reach the chain. The expected shares
        // trace to debit 5 - 1.5 = 3.5 and credit 0.3 - 0.05 = 0.25; an unknown number or an
        // excluded top-level card changes nothing.
        closing::AddOpeningBalance(1, QString::fromLatin1(c.accNo), 5, 0.1 + 0.2, 1.5, 0.05, c.include, cnn);
        const auto after = balances(1);
        for (auto it = before.begin(); it != before.end(); ++it) {
            Balance want = it.value();
            if (c.changed.contains(it.key())) {
                want.debit += *Currency::parse(QStringLiteral("3.5"));
                want.credit += *Currency::parse(QStringLiteral("0.25")); // 0.3 - 0.05, exactly
            }
            EXPECT_EQ(after.value(it.key()), want) << it.key().toStdString();
        }
        // Branch 2 shares the numbers 1, 11 and 111, so a match on AccNo alone would show up here.
        EXPECT_EQ(balances(2), otherBefore);
    }
}

TEST_F(AccountHelpersTest, AMissingParentOrALoopEndsTheWalk)
{
    // With the father of 11 pointing at a number that does not exist, the walk from 111 reaches 11
    // and stops: 111 and 11 go from 2 to 12, and 1 stays at 2.
    file.exec(QStringLiteral("UPDATE CardAcc SET fFather = 'gone' WHERE BranchID = 1 AND AccNo = '11'"));
    closing::AddOpeningBalance(1, QStringLiteral("111"), 0, 10, 0, 0, true, cnn);
    auto b = balances(1);
    EXPECT_EQ(b.value(QStringLiteral("111")).credit, Currency::fromInteger(12));
    EXPECT_EQ(b.value(QStringLiteral("11")).credit, Currency::fromInteger(12));
    EXPECT_EQ(b.value(QStringLiteral("1")).credit, Currency::fromInteger(2));

    // 11 -> 111 -> 11: every card of the loop gets its share once.
    file.exec(QStringLiteral("UPDATE CardAcc SET fFather = '111' WHERE BranchID = 1 AND AccNo = '11'"));
    // The fathers now form the loop 11 > 111 > 11; adding 1 from 1111 gives 1111 2 + 1 = 3 and 111
    // and 11 12 + 1 = 13 each, and the call returns.
    closing::AddOpeningBalance(1, QStringLiteral("1111"), 0, 1, 0, 0, true, cnn);
    b = balances(1);
    EXPECT_EQ(b.value(QStringLiteral("1111")).credit, Currency::fromInteger(3));
    EXPECT_EQ(b.value(QStringLiteral("111")).credit, Currency::fromInteger(13));
    EXPECT_EQ(b.value(QStringLiteral("11")).credit, Currency::fromInteger(13));
}

TEST_F(AccountHelpersTest, ListsAreRebuiltFromTheFileBeingUpdated)
{
    // Cards added to this file alone (as the closing adds them to its year copy), lists left stale.
    file.exec(
        QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, fFather, Haves, SubCardsID, fType) VALUES "
                       "(1, '121', '12', 0, NULL, 0), (1, '1211', '121', 0, NULL, 0)"));
    // Haves 1 marks 12 and 121 as parents of the newly inserted 121 and 1211, whose lists start
    // NULL and are then made "stale" with all the others.
    file.exec(QStringLiteral("UPDATE CardAcc SET Haves = 1 WHERE BranchID = 1 AND AccNo IN ('12', '121')"));
    file.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'stale' WHERE BranchID = 1"));
    const auto otherBefore = lists(QStringLiteral("CardAcc"), 2);

    // From one card: only its ancestors and the leaves.
    closing::UpdateSubCardsID(QStringLiteral("1211"), 1, false, true, cnn);
    auto l = lists(QStringLiteral("CardAcc"), 1);
    auto want = expectedLists(QStringLiteral("CardAcc"), 1);
    for (const char* n : {"1", "12", "121", "1211", "1111", "2"})
        EXPECT_EQ(asSets(l).value(QString::fromLatin1(n)), want.value(QString::fromLatin1(n))) << n;
    EXPECT_EQ(l.value(QStringLiteral("11")), QStringLiteral("stale")); // a parent off the path

    // Every parent.
    closing::UpdateSubCardsID(QString(), 1, true, true, cnn);
    // After the rebuild of every parent, branch 1 matches the walk as sets and branch 2's lists
    // are unchanged text.
    EXPECT_EQ(asSets(lists(QStringLiteral("CardAcc"), 1)), want);
    EXPECT_EQ(lists(QStringLiteral("CardAcc"), 2), otherBefore);
}

TEST_F(AccountHelpersTest, ABranchWithoutParentsOnlySetsItsLeaves)
{
    file.exec(QStringLiteral("INSERT INTO Branch (ID, AName, EName) VALUES (3, 'ج', 'C')"));
    QList<Card> flat{{"5", "_", "ج", "C"}, {"6", "_", "ج", "C"}};
    for (auto& c : flat)
        c.BranchID = 3;
    // addCards answers the new IDs by AccNo, and each top-level card with no descendants must hold
    // exactly its own ID as text.
    const auto ids = file.addCards(flat);
    file.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'stale' WHERE BranchID = 3"));
    closing::UpdateSubCardsID(QString(), 3, true, true, cnn);
    const auto l = lists(QStringLiteral("CardAcc"), 3);
    EXPECT_EQ(l.value(QStringLiteral("5")), QString::number(ids.value(QStringLiteral("5"))));
    EXPECT_EQ(l.value(QStringLiteral("6")), QString::number(ids.value(QStringLiteral("6"))));
}

TEST_F(AccountHelpersTest, CostCentreLeavesGetTheirOwnIds)
{
    file.addCards({{"C1", "_", "م", "C"}, {"C11", "C1", "م", "C"}, {"C12", "C1", "م", "C"}},
                  product::TreeLists::Compute, QStringLiteral("Costing"));
    file.exec(QStringLiteral("UPDATE Costing SET SubCardsID = 'stale'"));
    // The call with false as its fourth argument is checked against the Costing table's lists, not
    // CardAcc's.
    closing::UpdateSubCardsID(QString(), 1, true, false, cnn);
    EXPECT_EQ(asSets(lists(QStringLiteral("Costing"), 1)), expectedLists(QStringLiteral("Costing"), 1));
}

TEST_F(AccountHelpersTest, AFailurePartWayLeavesEverythingAsBefore)
{
    const auto balancesBefore = balances(1);
    file.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'stale' WHERE BranchID = 1"));
    const auto listsBefore = lists(QStringLiteral("CardAcc"), 1);
    // The update of card "111" fails, after others were written.
    file.exec(QStringLiteral("CREATE TRIGGER fail_on_1 BEFORE UPDATE ON CardAcc WHEN NEW.AccNo = '111' AND "
                             "NEW.BranchID = 1 BEGIN SELECT RAISE(ABORT, 'injected'); END"));

    // Inside the caller's transaction: the caller's own work stays, the helper's is undone.
    cnn->begin();
    cnn->execute(QStringLiteral("UPDATE CardAcc SET AccNameE = 'kept' WHERE BranchID = 1 AND AccNo = '2'"));
    EXPECT_NE(testkit::errorOf(
                  [&] { closing::AddOpeningBalance(1, QStringLiteral("1111"), 1, 1, 0, 0, true, cnn); }),
              0);
    EXPECT_NE(testkit::errorOf([&] { closing::UpdateSubCardsID(QString(), 1, true, true, cnn); }), 0);
    EXPECT_EQ(balances(1), balancesBefore);
    EXPECT_EQ(lists(QStringLiteral("CardAcc"), 1), listsBefore);
    // Depth 1 means the helpers' failures undid only their own savepoints and neither closed nor
    // deepened the caller's transaction.
    EXPECT_EQ(cnn->transactionDepth(), 1);
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT AccNameE FROM CardAcc WHERE BranchID = 1 AND AccNo = '2'")).text(),
        QStringLiteral("kept"));
    // The caller rolls back whole.
    cnn->rollback();
    // The caller's rollback removes its own "kept" change, restoring the fixture's name "A".
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT AccNameE FROM CardAcc WHERE BranchID = 1 AND AccNo = '2'")).text(),
        QStringLiteral("A"));

    // On its own, the helper is one transaction.
    EXPECT_NE(testkit::errorOf([&] { closing::UpdateSubCardsID(QString(), 1, true, true, cnn); }), 0);
    EXPECT_EQ(lists(QStringLiteral("CardAcc"), 1), listsBefore);
    // Called outside any transaction, the failing helper still leaves no transaction open and no
    // list changed.
    EXPECT_FALSE(cnn->inTransaction());
}

TEST_F(AccountHelpersTest, TheAccountWindowRebuildsEveryListOfTheClosingBranchAfterASave)
{
    file.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'stale'"));
    const auto otherBefore = lists(QStringLiteral("CardAcc"), 2);
    // The account window's profile reads the shared context connection, ClosingBranchID and
    // MsgRtlFlags, so the test sets them and resets them at the end.
    closing::context().cnn = cnn;
    closing::ClosingBranchID() = 1;
    closing::state().MsgRtlFlags = 0;
    const common::CardTreeKind& profile = closing::accountBrowserProfile();
    ASSERT_TRUE(profile.rebuildLists);
    // Inside the window's save transaction, as a savepoint of it.
    cnn->begin();
    // Given card 12, the rebuild inside the caller's transaction still sets every list of branch
    // 1, as the comparison with the full walk shows; branch 2 stays as it was.
    profile.rebuildLists(QStringLiteral("12"), 1, nullptr);
    EXPECT_EQ(cnn->transactionDepth(), 1);
    cnn->commit();
    EXPECT_EQ(asSets(lists(QStringLiteral("CardAcc"), 1)), expectedLists(QStringLiteral("CardAcc"), 1));
    EXPECT_EQ(lists(QStringLiteral("CardAcc"), 2), otherBefore);
    // The message-box flags are the ones StartLock computed.
    closing::state().MsgRtlFlags = 0x180000;
    EXPECT_EQ(profile.msgFlags(), 0x180000);
    // The context and state are shared by all tests in the process, so both are put back to their
    // defaults here.
    closing::state() = closing::ClosingContext();
    closing::context().cnn.reset();
}
