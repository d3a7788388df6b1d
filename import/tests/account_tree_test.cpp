// The importer's account-tree helpers on a small chart: the walks, the rewrite of the ancestors'
// lists under the flag lock, and the choice of an account in the import build of the window.
#include "import_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "import/account_browser.h"
#include "import/account_tree.h"
#include "platform/ui/message_box.h"

using namespace importtest;
namespace ui = platform::ui;

namespace {

class AccountTreeTest : public ImportTest
{
protected:
    // The base set-up opens the company file first, and branch 2 is inserted before any card
    // refers to BranchID 2.
    void SetUp() override
    {
        ImportTest::SetUp();
        company.exec(
            QStringLiteral("INSERT INTO Branch (ID, fNo, AName, EName) VALUES (2, '2', 'فرع 2', 'B2')"));
        // A father of "_" marks a top-level card, so branch 1 holds the tree 1 → 11 → 111 → 1111,
        // then 1 → 101, with 2 as a second top-level card.
        QList<product::Card> cards = {
            {"1", "_", "الأصول", "Assets"},    {"11", "1", "نقدية", "Cash"},
            {"111", "11", "صندوق", "Box"},     {"1111", "111", "صندوق فرعي", "Sub box"},
            {"101", "1", "مدينون", "Debtors"}, {"2", "_", "الخصوم", "Liabilities"},
        };
        // The ids map account numbers to row ids of branch 1 only, because the result of the
        // second addCards call is not kept.
        ids = company.addCards(cards);
        cards.clear();
        for (const char* no : {"1", "11", "111", "1111"}) {
            // The father is derived from the number itself: a one-character number such as "1"
            // gets "_", and "111" gets "11" by chopping its last character.
            product::Card c{no, QString(no).size() == 1 ? QStringLiteral("_") : QString(no).chopped(1),
                            QStringLiteral("فرع"), QStringLiteral("Other")};
            c.BranchID = 2;
            cards.append(c);
        }
        company.addCards(cards);
        // Every list marked, so that a rewrite shows.
        company.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'x'"));
    }
    // Reads the stored list of one card by number and branch, with branch 1 as the default.
    QString list(const QString& accNo, int branch = 1)
    {
        return cnn()
            .scalar(QStringLiteral("SELECT SubCardsID FROM CardAcc WHERE AccNo = ? AND BranchID = ?"),
                    {accNo, branch})
            .text();
    }
    // An unknown number has no entry in ids, so it reads as row id 0 and becomes "0".
    QString id(const char* accNo) { return QString::number(ids.value(QString::fromLatin1(accNo))); }
    // The flag counts as held for any nonzero fLocked value of the CardAcc row.
    bool cardAccLocked()
    {
        return cnn()
                   .scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'"))
                   .toLong() != 0;
    }

    QHash<QString, qint64> ids;
};

} // namespace

TEST_F(AccountTreeTest, WalksOfALeafAnUnknownNumberAndAParent)
{
    // A leaf has no children, so GetChildCards gives an empty string, while GetSubCardsIDs and
    // GetSubCards1 both answer the leaf itself.
    EXPECT_EQ(import::GetChildCards(1, QStringLiteral("101")), "");
    EXPECT_EQ(import::GetSubCardsIDs(1, QStringLiteral("101")), id("101"));
    EXPECT_EQ(import::GetSubCards1(1, QStringLiteral("101")), "'101'");

    // An unknown number gives "0" for the ids, and Get_Fathers gives the number itself in quotes.
    EXPECT_EQ(import::GetSubCardsIDs(1, QStringLiteral("999")), "0");
    EXPECT_EQ(import::Get_Fathers(QStringLiteral("999"), 1), "'999'");

    EXPECT_EQ(import::Get_Fathers(QStringLiteral("1"), 1), "'1'");
    // For a fourth-level card the ancestors come nearest first and the card itself is left out,
    // whereas a top-level card answers only itself.
    EXPECT_EQ(import::Get_Fathers(QStringLiteral("1111"), 1), "'111','11','1'");
    // Each descendant here is followed by the three characters quote, comma, quote, and no quote
    // opens the string.
    EXPECT_EQ(import::GetChildCards(1, QStringLiteral("11")), "111','1111','");
    // Only the set of ids is checked, so both sides are sorted; the parent's own id is not among
    // its descendants.
    QStringList subIds = import::GetSubCardsIDs(1, QStringLiteral("1")).split(',');
    subIds.sort();
    QStringList expected{id("11"), id("111"), id("1111"), id("101")};
    expected.sort();
    EXPECT_EQ(subIds, expected);
}

TEST_F(AccountTreeTest, UpdateRewritesOnlyTheAncestorsInItsBranch)
{
    // A top-level card: the card itself.
    import::UpdateSubCardsID(QStringLiteral("1"), 1);
    // Card 1 gets the ids of its four descendants, and every other list keeps its 'x'.
    EXPECT_EQ(list("1").split(',').size(), 4);
    for (const char* other : {"11", "111", "1111", "101", "2"})
        EXPECT_EQ(list(other), "x") << other;

    // A fourth-level card: its three ancestors, not itself.
    company.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'x'"));
    import::UpdateSubCardsID(QStringLiteral("1111"), 1);
    // Each ancestor gets the ids below it: 111 gets one id, 11 gets two and 1 gets four.
    EXPECT_EQ(list("111"), id("1111"));
    EXPECT_EQ(list("11").split(',').size(), 2);
    EXPECT_EQ(list("1").split(',').size(), 4);
    EXPECT_EQ(list("1111"), "x");
    EXPECT_EQ(list("101"), "x");
    // The same numbers of another branch are never touched.
    for (const char* no : {"1", "11", "111", "1111"})
        EXPECT_EQ(list(no, 2), "x") << no;
    // The lock flag is released again after a successful rewrite.
    EXPECT_FALSE(cardAccLocked());

    // The browser's build rebuilds through the same procedure.
    company.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = 'x'"));
    import::accountBrowserProfile().rebuildLists(QStringLiteral("111"), 1, nullptr);
    // Rebuilding from 111 rewrites only its father 11, with the ids of 111 and 1111 in that order.
    EXPECT_EQ(list("11"), QStringLiteral("%1,%2").arg(id("111"), id("1111")));
    EXPECT_EQ(list("111"), "x");
    EXPECT_EQ(list("1111"), "x");
}

TEST_F(AccountTreeTest, AFailedUpdateLeavesNoListHalfWrittenAndTheFlagClear)
{
    // The trigger refuses only the write to card 1 of branch 1, so the rewrite fails part way
    // through the ancestors.
    company.exec(QStringLiteral(
        "CREATE TRIGGER refuse_top BEFORE UPDATE OF SubCardsID ON CardAcc "
        "WHEN NEW.AccNo = '1' AND NEW.BranchID = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // errorOf answers the error code raised by the call, and any nonzero code means it failed.
    EXPECT_NE(testkit::errorOf([] { import::UpdateSubCardsID(QStringLiteral("1111"), 1); }), 0);
    // All four lists still hold 'x', so the writes that came before the refused one were undone as
    // well.
    for (const char* no : {"1", "11", "111", "1111"})
        EXPECT_EQ(list(no), "x") << no;
    EXPECT_FALSE(cardAccLocked());
    // No transaction is left open after the failure.
    EXPECT_FALSE(cnn().inTransaction());
    // Without the lock's row the call fails before writing.
    company.exec(QStringLiteral("DROP TRIGGER refuse_top"));
    // With the lock's row removed the lock cannot be taken, and 11 keeps its 'x'.
    company.exec(QStringLiteral("DELETE FROM LockTables WHERE TableName = 'CardAcc'"));
    EXPECT_NE(testkit::errorOf([] { import::UpdateSubCardsID(QStringLiteral("1111"), 1); }), 0);
    EXPECT_EQ(list("11"), "x");
}

TEST_F(AccountTreeTest, GetSubCards1StopsTwelveLevelsDown)
{
    QList<product::Card> chain{{"C", "_", "سلسلة", "Chain"}};
    QString father = QStringLiteral("C");
    // The chain is C, then C1 to C14, each card the father of the next, which makes fourteen
    // levels under C.
    for (int level = 1; level <= 14; ++level) {
        const QString no = QStringLiteral("C%1").arg(level);
        chain.append({no, father, QStringLiteral("مستوى"), QStringLiteral("Level")});
        father = no;
    }
    company.addCards(chain);
    // Only C and C1 to C12 are expected, so C13 and C14, more than twelve levels down, are left
    // out.
    QStringList expected{QStringLiteral("'C'")};
    for (int level = 1; level <= 12; ++level)
        expected.append(QStringLiteral("'C%1'").arg(level));
    EXPECT_EQ(import::GetSubCards1(1, QStringLiteral("C")), expected.join(','));
    // Depth first: each card directly followed by its own descendants.
    EXPECT_EQ(import::GetSubCards1(1, QStringLiteral("1")), "'1','11','111','1111','101'");
}

TEST_F(AccountTreeTest, GetAccNoFromTreeAnswersTheChosenCardAndUnloads)
{
    setSetting(QStringLiteral("ChkFont"), QStringLiteral("1"));
    setSetting(QStringLiteral("ReLoadAccTree"), QStringLiteral("0"));
    import::module().MsgRtlFlags = 0; // what StartUpdate computed; the window's boxes add it
    import::accountBrowser().vBrnchID = 1;
    bool menuShown = false;
    // This answer is for the message box shown when the root is chosen.
    ui::TestDriver::queueAnswer(ui::vbOK);
    // The callback runs while the window is shown modally inside GetAccNoFromTree.
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [&](ui::Form& f) {
        auto& b = static_cast<common::FrmBrowseAcc&>(f);
        menuShown = b.MenuAcc[0]->visible() && b.MenuAcc[1]->visible() && b.MenuAcc[2]->visible();
        ASSERT_NE(b.TreeView1->node(common::cardKey(QStringLiteral("11"))), nullptr);
        b.TreeView1->setSelectedItem(b.TreeView1->node(common::RootKey));
        // Choosing the root brings up the one box and leaves the window open, so the second choice
        // can still be made.
        b.Command2->fireClick(); // the root is refused
        b.TreeView1->setSelectedItem(b.TreeView1->node(common::cardKey(QStringLiteral("11"))));
        b.Command2->fireClick();
    });
    EXPECT_EQ(import::GetAccNoFromTree(), "11");
    EXPECT_TRUE(menuShown);
    // After an answer no account browser is kept.
    EXPECT_EQ(import::keptAccountBrowser(), nullptr);
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    // Exactly one box was shown, and it carries none of the right-to-left flags because
    // MsgRtlFlags was set to 0.
    EXPECT_EQ(ui::TestDriver::shown()[0].buttons & common::RtlMsgBoxFlags, 0);
    // The tree was loaded afresh.
    EXPECT_EQ(platform::SettingsStore(SettingsName)
                  .value(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree")),
              "0");

    import::accountBrowser().vBrnchID = 1;
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseAcc"),
                            [](ui::Form& f) { static_cast<common::FrmBrowseAcc&>(f).Command1->fireClick(); });
    // Command1 answers an empty number, and so does closing the window, which also leaves no
    // browser kept.
    EXPECT_EQ(import::GetAccNoFromTree(), "");
    import::accountBrowser().vBrnchID = 1;
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [](ui::Form& f) { f.close(); });
    EXPECT_EQ(import::GetAccNoFromTree(), "");
    EXPECT_EQ(import::keptAccountBrowser(), nullptr);
}
