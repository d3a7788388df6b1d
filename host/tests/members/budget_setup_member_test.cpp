// The balance-sheet account selection as the host offers it (ShowBudgetSetup), on a copy of the demo
// company: the window opens on the branch it is given, a card added and saved with Esc is marked.
#include "demo_host_test.h"
#include "host/member_registry.h"

#include "platform/data/connection.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "tools/accounts/FrmBudgetSetup.h"

#include <QTest>

namespace ui = platform::ui;

namespace {

// Adds nothing to DemoHostTest; the test works through the fixture's shared context connection and
// member registry.
class BudgetSetupMember : public DemoHostTest
{
};

} // namespace

TEST_F(BudgetSetupMember, ShowBudgetSetupSavesTheChoiceOfTheBranchGiven)
{
    auto& cnn = *context.connection;
    // The left tree is expected to hold one node more than this count of branch 1's fType 0 credit
    // accounts.
    const int64_t creditChart =
        cnn.scalar(
               QStringLiteral("SELECT COUNT(*) FROM CardAcc WHERE BranchID = 1 AND fType = 0 AND Credit = 1"))
            .toLong();
    // More than one such account is needed so that a top-level account and a card under it can
    // both be found.
    ASSERT_GT(creditChart, 1);
    const QString father =
        cnn.scalar(
               QStringLiteral("SELECT AccNo FROM CardAcc WHERE BranchID = 1 AND fType = 0 AND Credit = 1 AND "
                              "fFather = '_' ORDER BY AccNo LIMIT 1"))
            .text();
    // This query drops the Credit filter and takes the first account filed under that father, by
    // AccNo.
    const QString card =
        cnn.scalar(QStringLiteral("SELECT AccNo FROM CardAcc WHERE BranchID = 1 AND fType = 0 AND "
                                  "fFather = ? ORDER BY AccNo LIMIT 1"),
                   {father})
            .text();
    ASSERT_FALSE(card.isEmpty());

    bool shown = false;
    // The handler must be registered before the registry call, because it runs only when
    // FrmBudgetSetup opens as a modal window.
    ui::TestDriver::onModal(QStringLiteral("FrmBudgetSetup"), [&](ui::Form& f) {
        auto& w = static_cast<tools::accounts::FrmBudgetSetup&>(f);
        shown = f.isVisible() && w.vBranchID == 1;
        EXPECT_EQ(w.TreeView2[0]->count(), creditChart + 1);
        EXPECT_EQ(w.TreeView2[1]->count(), 1);
        // Tree nodes are keyed by "R" followed by the account number.
        w.TreeView2[0]->setSelectedItem(w.TreeView2[0]->node(QLatin1String("R") + card));
        // The No answer is queued before the click, so any question the add raises is answered
        // without a user.
        ui::TestDriver::queueAnswer(ui::vbNo);
        w.CmdCreditAdd->fireClick();
        // The right tree grows from one node to three, so the card is added together with its
        // father.
        EXPECT_EQ(w.TreeView2[1]->count(), 3);
        QTest::keyClick(&w, Qt::Key_Escape); // saves
        w.CmdExit->fireClick();
    });
    EXPECT_EQ(registry.call(QStringLiteral("ShowBudgetSetup"), {QStringLiteral("1")}), QString());
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
    // Only the father and the card are expected to be marked, joined by a comma in AccNo order.
    EXPECT_EQ(cnn.scalar(QStringLiteral("SELECT group_concat(AccNo) FROM (SELECT AccNo FROM CardAcc WHERE "
                                        "BudgetSelect <> 0 ORDER BY AccNo)"))
                  .text(),
              father + QLatin1Char(',') + card);
}
