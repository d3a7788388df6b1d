// The cash-box page after the branch page: the four default cash boxes of the copied chart, none
// after the no-chart entry, insert through the account window (a card with sub-accounts refused,
// the same card twice), remove, and Next replacing the branch's rows in one transaction.
#include "wizard_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/card_browse_rules.h"
#include "platform/data/statement.h"
#include "setup/account_browser.h"
#include "setup/wizard/FrmWizBranch.h"
#include "setup/wizard/FrmWizCashier.h"

namespace {

using namespace wiztest;
using setup::FrmWizBranch;
using setup::FrmWizCashier;

// Fixture that chains the start page, the branch page, the cash-box page and the fixture's last
// page, so each test ends just beyond the cash-box page.
class WizardCashierTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        if (IsSkipped()) return;
        setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), [] { return &setup::wizCashierPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizCashier"), [this] { return last.get(); });
    }
    // Clears the page order and the write hook and unloads the account window and both pages, so
    // no state from one test reaches the next.
    void TearDown() override
    {
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
        setup::setPageAfter(QStringLiteral("FrmWizCashier"), nullptr);
        setup::cashierWriteHook() = nullptr;
        setup::unloadAccountBrowser();
        setup::wizCashierPage().unload();
        setup::wizBranchPage().unload();
        WizardTest::TearDown();
    }

    static platform::Connection& db() { return *setup::WizardConnection(); }
    // Looks up a card's ID by its number within the branch the wizard is working on.
    static qint64 id(const QString& accNo)
    {
        return db()
            .scalar(QStringLiteral("SELECT ID FROM CardAcc WHERE AccNo = ? AND BranchID = ?"),
                    {accNo, int64_t(setup::GetWizardBranchID())})
            .toLong();
    }
    // Orders by rowid, which follows insertion order, so the tests can compare the order in which
    // Next wrote the rows.
    static QList<qint64> stored()
    {
        QList<qint64> ids;
        platform::Statement st(setup::WizardConnection(),
                               QStringLiteral("SELECT AccID FROM Cashier WHERE BranchID = ? ORDER BY rowid"));
        st.bind(1, int64_t(setup::GetWizardBranchID()));
        while (st.step())
            ids << st.column(0).toLong();
        return ids;
    }
    // Copies each list entry's text so the visible entries can be compared as one list.
    static QStringList entries(const FrmWizCashier& p)
    {
        QStringList l;
        for (int i = 0; i < p.List1->listCount(); ++i)
            l << p.List1->list(i);
        return l;
    }

    // Chooses the card in the account window, opening the tree down to it.
    static void chooseInTree(const QStringList& path)
    {
        // Handles the next account window to be shown: it requires the first menu entry to be
        // visible, looks up each card on the path by its key, and loads that node's children so
        // the next key can be found.
        TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [=](Form& f) {
            auto& b = static_cast<common::FrmBrowseAcc&>(f);
            EXPECT_TRUE(b.MenuAcc[0]->visible());
            platform::ui::Node* node = nullptr;
            for (const QString& no : path) {
                node = b.TreeView1->node(common::cardKey(no));
                ASSERT_NE(node, nullptr) << qPrintable(no);
                b.loadChildren(node);
            }
            // Selects the last node on the path, then Command2 confirms the choice and closes the
            // window.
            b.TreeView1->setSelectedItem(node);
            b.Command2->fireClick();
        });
    }

    // Runs the wizard to the cash-box page with the chart entry `chart` chosen on the branch page.
    // `lookups` queues the account windows the cash-box page will show.
    void run(int chart, std::function<void(FrmWizCashier&)> onCashier, std::function<void()> after = {},
             std::function<void()> lookups = {})
    {
        // The branch-page handler picks the chart entry at index chart; lookups are queued after
        // the cash-box handler, in the order the page's Add clicks will open account windows.
        queueNewFile(QStringLiteral("CASH"));
        TestDriver::onModal(QStringLiteral("FrmWizBranch"), [=](Form& f) {
            auto& p = static_cast<FrmWizBranch&>(f);
            p.CboBranchACC->setListIndex(chart);
            click(p.CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmWizCashier"),
                            [=](Form& f) { onCashier(static_cast<FrmWizCashier&>(f)); });
        if (lookups) lookups();
        TestDriver::onModal(QStringLiteral("FrmStandInLast"), [=](Form& f) {
            if (after) after();
            click(static_cast<StandInPage&>(f).CmdFinish);
        });
        wizard.StartWizard();
        EXPECT_EQ(TestDriver::pendingModals(), 0);
    }
};

TEST_F(WizardCashierTest, TheDefaultChartGivesTheFourDefaultCashBoxesAndNextStoresThem)
{
    QList<qint64> expected;
    run(
        1,
        [&](FrmWizCashier& p) {
            // The instruction label must begin with its Arabic text followed by two CRLF pairs.
            EXPECT_TRUE(
                p.Label3->caption().startsWith(QStringLiteral("- يجب تحديد أرقام حسابات الصندوق .\r\n\r\n")));
            // Each entry is the card number, a tab and the name; the four defaults appear as the
            // two banks first (1221, 1222) and then the cash boxes (1211, 1212).
            EXPECT_EQ(entries(p),
                      (QStringList{QStringLiteral("1221\tالبنك الأول"), QStringLiteral("1222\tالبنك الثاني"),
                                   QStringLiteral("1211\tالصندوق الرئيسي"),
                                   QStringLiteral("1212\tصندوق المبيعات")}));
            // The item data of each entry is that card's ID, in list order, and the check after
            // Next requires the rows to be stored in that same order.
            for (const char* no : {"1221", "1222", "1211", "1212"})
                expected << id(QString::fromLatin1(no));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p.List1->itemData(i), expected[i]);
            EXPECT_TRUE(p.CmdPreStep->enabled());
            EXPECT_FALSE(p.CmdFinish->enabled());
            click(p.CmdNextStep);
        },
        [&] { EXPECT_EQ(stored(), expected); });
}

TEST_F(WizardCashierTest, ALanguageSettingOtherThanEListsTheArabicNames)
{
    // A letter that is no language, glued to "Name" it would make a column that does not exist.
    platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
        .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("x"));
    // Clears the recorded boxes so that any box shown during the run, such as a database error, is
    // reported as a failure at the end.
    TestDriver::clearShown();
    bool reached = false;
    run(1, [&](FrmWizCashier& p) {
        reached = true;
        EXPECT_EQ(entries(p),
                  (QStringList{QStringLiteral("1221\tالبنك الأول"), QStringLiteral("1222\tالبنك الثاني"),
                               QStringLiteral("1211\tالصندوق الرئيسي"), QStringLiteral("1212\tصندوق المبيعات")}));
        click(p.CmdNextStep);
    });
    EXPECT_TRUE(reached);
    for (const auto& b : TestDriver::shown())
        ADD_FAILURE() << qPrintable(b.prompt);
}

TEST_F(WizardCashierTest, NoChartListsNoneAndAnEmptyListStoresNoRows)
{
    run(
        0,
        [&](FrmWizCashier& p) {
            // With no chart there are no default cash boxes, so the list starts empty.
            EXPECT_EQ(p.List1->listCount(), 0);
            // Rows from elsewhere go with Next.
            db().execute(QStringLiteral("INSERT INTO Cashier (AccID, BranchID) VALUES (5, ?)"),
                         {int64_t(setup::GetWizardBranchID())});
            // Remove without a choice.
            TestDriver::queueAnswer(vbOK);
            // The OK queued above answers the box shown when Remove is pressed with nothing
            // selected.
            click(p.CmdRemove);
            EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("حدد الحساب الذي تريد حذفه"));
            click(p.CmdNextStep);
        },
        [&] { EXPECT_EQ(stored(), QList<qint64>()); });
}

TEST_F(WizardCashierTest, InsertRefusesAParentTakesALeafTwiceAndRemoveTakesOneOut)
{
    QList<qint64> expected;
    run(
        1,
        [&](FrmWizCashier& p) {
            // A card with sub-accounts.
            TestDriver::queueAnswer(vbOK);
            click(p.CmdAdd);
            EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم الحساب :121\nغير قابل للحركة"));
            EXPECT_EQ(TestDriver::lastShown().buttons, vbCritical + setup::rtlFlags());
            EXPECT_EQ(p.List1->listCount(), 4);
            // A leaf, twice: its name alone.
            for (int i = 0; i < 2; ++i)
                click(p.CmdAdd);
            // The same leaf chosen twice is added twice, and an added entry shows only the name,
            // with no number before it.
            ASSERT_EQ(p.List1->listCount(), 6);
            EXPECT_EQ(p.List1->list(5), QStringLiteral("الصندوق الرئيسي"));
            // The first default goes.
            p.List1->setListIndex(0);
            click(p.CmdRemove);
            // After index 0 (1221) is removed, the order is 1222, 1211, 1212, then 1211 twice for
            // the added entries; duplicates are stored as they stand.
            for (const char* no : {"1222", "1211", "1212", "1211", "1211"})
                expected << id(QString::fromLatin1(no));
            click(p.CmdNextStep);
        },
        [&] { EXPECT_EQ(stored(), expected); },
        [] {
            // Queues three account windows in the order the three Add clicks open them: the parent
            // 121 first, then the leaf 1211 twice.
            chooseInTree({QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("121")});
            for (int i = 0; i < 2; ++i)
                chooseInTree({QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("121"),
                              QStringLiteral("1211")});
        });
}

TEST_F(WizardCashierTest, AFailedNextKeepsTheRowsStoredBeforeAndPreviousShowsThem)
{
    QList<qint64> first;
    int visits = 0;
    queueNewFile(QStringLiteral("FAIL"));
    TestDriver::onModal(QStringLiteral("FrmWizBranch"),
                        [](Form& f) { click(static_cast<FrmWizBranch&>(f).CmdNextStep); });
    TestDriver::onModal(QStringLiteral("FrmWizCashier"), [&](Form& f) {
        auto& p = static_cast<FrmWizCashier&>(f);
        click(p.CmdNextStep); // the stand-in answers Previous
        ASSERT_EQ(visits, 1);
        // The first Next stored the four default rows; they are kept for comparison after the
        // failing write.
        first = stored();
        ASSERT_EQ(first.size(), 4);
        p.List1->setListIndex(0);
        click(p.CmdRemove);
        // The write hook throws during Next: the box must show the error's message, the stored
        // rows must stay as before, and no transaction may be left open.
        setup::cashierWriteHook() = [] { throw platform::Error(3022, QStringLiteral("write failed")); };
        TestDriver::queueAnswer(vbOK);
        click(p.CmdNextStep);
        EXPECT_TRUE(TestDriver::lastShown().prompt.contains(QStringLiteral("write failed")));
        EXPECT_EQ(stored(), first);
        EXPECT_FALSE(db().inTransaction());
        setup::cashierWriteHook() = nullptr;
        // With the hook cleared, Next succeeds, and the second visit to the last page sees the
        // first rows less the removed first entry.
        click(p.CmdNextStep);
    });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"), [&](Form& f) {
        auto& s = static_cast<StandInPage&>(f);
        // The first visit queues the handler for the second visit and presses Previous to return
        // to the cash-box page.
        if (++visits == 1) {
            TestDriver::onModal(QStringLiteral("FrmStandInLast"), [&](Form& f2) {
                ++visits;
                EXPECT_EQ(stored(), first.mid(1));
                click(static_cast<StandInPage&>(f2).CmdFinish);
            });
            click(s.CmdPreStep);
        }
    });
    wizard.StartWizard();
    EXPECT_EQ(visits, 2);
}

} // namespace
