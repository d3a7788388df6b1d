// The setup library's sub-card lists on a small chart: leaves, parents at every depth, a long
// chain, a missing number, the rewrite after a save, other branches, and a loop in fFather.
#include "common/context.h"
#include "platform/data/connection.h"
#include "product/fixtures.h"
#include "setup/card_lists.h"
#include "setup/setup_context.h"
#include "testkit/testkit.h"

#include <QSet>

namespace {

QSet<QString> items(const QString& list)
{
    // Empty parts are skipped and order is lost, so "" gives an empty set and "5,3" equals "3,5".
    const QStringList p = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(p.begin(), p.end());
}

class CardListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree in branch 1: 1 has children 11 and 12, 11 has child 111, and 2 is a lone top
        // card; ids maps these numbers to their IDs.
        ids = file.addCards({{"1", "_", "أ", "A"},
                             {"11", "1", "ب", "B"},
                             {"111", "11", "ج", "C"},
                             {"12", "1", "د", "D"},
                             {"2", "_", "ه", "E"}});
        // Another branch with the same numbers.
        file.addCards({{"1", "_", "أ", "A", 0, 2}, {"11", "1", "ب", "B", 0, 2}});
        // Taken before any test changes the file; tests compare against it to show branch 2 is
        // never touched.
        otherLists = lists(2);
        setup::context().libraryName = QStringLiteral("TallexSetup");
        setup::context().iniPath = QStringLiteral("TEST\\LISTS");
        // Opened after the cards are added; lists() opens a connection of its own and so reads
        // only what has been written to the file.
        setup::context().cnn = platform::Connection::open(file.path());
    }
    // Puts back an empty context so the next test inherits no connection or settings name.
    void TearDown() override { setup::context() = common::LibraryContext{}; }

    QHash<QString, QString> lists(qint64 branch)
    {
        QHash<QString, QString> l;
        auto cnn = platform::Connection::open(file.path());
        platform::Statement st(cnn,
                               QStringLiteral("SELECT AccNo, SubCardsID FROM CardAcc WHERE BranchID = ?"));
        st.bind(1, int64_t(branch));
        while (st.step())
            l[st.column(0).toString()] = st.column(1).isNull() ? QString() : st.column(1).toString();
        return l;
    }
    // A number not in ids gives "0", because QHash::value answers 0 for a missing key.
    QString id(const char* no) const { return QString::number(ids.value(QString::fromLatin1(no))); }

    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile file;
    QHash<QString, qint64> ids;
    QHash<QString, QString> otherLists;
};

TEST_F(CardListsTest, ListsHoldEveryDescendantOrTheLeafItselfAndZeroForAMissingNumber)
{
    EXPECT_EQ(setup::GetSubCardsIDs(1, QStringLiteral("111")), id("111"));
    EXPECT_EQ(items(setup::GetSubCardsIDs(1, QStringLiteral("1"))),
              (QSet<QString>{id("11"), id("111"), id("12")}));
    EXPECT_EQ(setup::GetSubCardsIDs(1, QStringLiteral("999")), QStringLiteral("0"));
}

TEST_F(CardListsTest, AChainOfFourteenGenerationsIsListedWhole)
{
    QList<fixtures::Card> chain;
    QString father = QStringLiteral("_");
    for (int g = 1; g <= 14; ++g) {
        // g = 1 gives "9", g = 2 gives "91", g = 3 gives "911", and so on; each card is the child
        // of the one before, so "9" has 13 descendants.
        const QString no = QStringLiteral("9") + QString(g - 1, QLatin1Char('1'));
        chain.append({no, father, no, no});
        father = no;
    }
    const auto chainIds = file.addCards(chain);
    QSet<QString> expected;
    for (auto it = chainIds.cbegin(); it != chainIds.cend(); ++it)
        if (it.key() != QLatin1String("9")) expected << QString::number(it.value());
    EXPECT_EQ(expected.size(), 13);
    EXPECT_EQ(items(setup::GetSubCardsIDs(1, QStringLiteral("9"))), expected);
}

TEST_F(CardListsTest, ASavedCardIsInEveryAncestorsListAndOtherBranchesNeverChange)
{
    auto& cnn = *setup::context().cnn;
    // Saved as the card window saves it: the parent counts one child more.
    cnn.execute(QStringLiteral(
        "INSERT INTO CardAcc (BranchID, AccNo, fFather, SubCardsID) VALUES (1, '1111', '111', '')"));
    // Done by hand, because the test inserts the row itself rather than going through the card
    // window.
    cnn.execute(QStringLiteral("UPDATE CardAcc SET Haves = 1 WHERE BranchID = 1 AND AccNo = '111'"));
    const QString newId = QString::number(cnn.lastInsertId());
    // Passing no progress relies on the default nullptr.
    setup::UpdateSubCardsID(QStringLiteral("1111"), 1);
    const auto l = lists(1);
    for (const char* a : {"1", "11", "111"})
        EXPECT_TRUE(items(l[QString::fromLatin1(a)]).contains(newId)) << a;
    // The new leaf has no children, so its list is its own ID alone.
    EXPECT_EQ(l["1111"], newId);
    // A new top-level card gets its own ID.
    cnn.execute(QStringLiteral(
        "INSERT INTO CardAcc (BranchID, AccNo, fFather, SubCardsID) VALUES (1, '3', '_', '')"));
    const QString topId = QString::number(cnn.lastInsertId());
    setup::UpdateSubCardsID(QStringLiteral("3"), 1);
    EXPECT_EQ(lists(1)["3"], topId);
    EXPECT_EQ(lists(2), otherLists);
}

TEST_F(CardListsTest, ALoopInFFatherEndsTheWalk)
{
    auto& cnn = *setup::context().cnn;
    // Now 1 is the child of 111, so fFather forms the loop 1 → 11 → 111 → 1; the walk must still
    // end and must still reach 111.
    cnn.execute(QStringLiteral("UPDATE CardAcc SET fFather = '111' WHERE BranchID = 1 AND AccNo = '1'"));
    const QString list = setup::GetSubCardsIDs(1, QStringLiteral("1"));
    EXPECT_TRUE(items(list).contains(id("111")));
    setup::UpdateSubCardsID(QStringLiteral("11"), 1);
    // The rewrite over the looped branch leaves branch 2 as it was.
    EXPECT_EQ(lists(2), otherLists);
}

} // namespace
