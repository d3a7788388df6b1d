// The branch page on a file fresh from the template: its defaults in both languages, Next with
// the right, the chart copy and the branch's accounts, a second Next after Previous, the name
// checks, the sub-card lists after the copy, and the copy from another data file's branch.
#include "wizard_fixture.h"

#include "platform/data/statement.h"
#include "product/fixtures.h"
#include "setup/wizard/FrmWizBranch.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QSet>
#include <QTableView>

namespace {

using namespace wiztest;
using setup::FrmWizBranch;

// Fixture that places the branch page after the start page and the fixture's last page after the
// branch page, so each test ends just beyond the branch page.
class WizardBranchTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // Returns early when the base fixture skipped the test, so no page order is changed for a
        // skipped test.
        if (IsSkipped()) return;
        // The branch page follows the start page; the stand-in last page stands for the cash boxes.
        setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), [this] { return last.get(); });
    }
    // Undoes the page order and the chart-copy hook and unloads the branch page, so the next test
    // builds the page afresh and other suites see the default order.
    void TearDown() override
    {
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
        setup::chartCopyHook() = nullptr;
        setup::wizBranchPage().unload();
        WizardTest::TearDown();
    }

    // Writes the language letter under the settings key that the English test sets before it
    // expects an English page.
    void setLanguage(const QString& letter)
    {
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), letter);
    }

    // Dereferences the wizard's connection, so it is only usable while the wizard has a file open,
    // that is inside the page handlers.
    static platform::Connection& db() { return *setup::WizardConnection(); }
    static qint64 count(const QString& sql, const platform::Params& p = {})
    {
        // Gives the first column of the first row as a number, which is enough for count(*) and
        // single-ID queries.
        return db().scalar(sql, p).toLong();
    }
    static QString text(const QString& sql, const platform::Params& p = {})
    {
        const platform::Variant v = db().scalar(sql, p);
        // Maps both NULL and an empty value to an empty string, so the checks for an empty Arabic
        // name and for an unwritten permission accept either.
        return v.isNull() || v.isEmpty() ? QString() : v.toString();
    }

    // Checks every card of the branch against a walk of the test's own: a parent lists exactly its
    // descendants' IDs, a leaf its own ID.
    static void expectListsRebuilt(qint64 branch)
    {
        // Cards are keyed by AccNo: idOf gives each card's ID, children groups AccNos under their
        // fFather, and lists holds each card's stored SubCardsID text.
        QHash<QString, qint64> idOf;
        QHash<QString, QStringList> children;
        QHash<QString, QString> lists;
        platform::Statement st(
            setup::WizardConnection(),
            QStringLiteral("SELECT AccNo, fFather, ID, SubCardsID FROM CardAcc WHERE BranchID = ?"));
        st.bind(1, int64_t(branch));
        while (st.step()) {
            const QString no = st.column(0).toString();
            idOf[no] = st.column(2).toLong();
            children[st.column(1).toString()] << no;
            lists[no] = st.column(3).isNull() ? QString() : st.column(3).toString();
        }
        // Requires at least one card, so the loop below cannot pass just because the branch has
        // none.
        ASSERT_FALSE(idOf.isEmpty());
        for (auto it = idOf.cbegin(); it != idOf.cend(); ++it) {
            QSet<QString> expected;
            // Walks every descendant breadth-first; for example, a card 12 whose child 121 has
            // children 1211 and 1212 expects the IDs of 121, 1211 and 1212, while the leaf 1211
            // expects only its own ID.
            QStringList todo = children.value(it.key());
            while (!todo.isEmpty()) {
                const QString c = todo.takeFirst();
                expected << QString::number(idOf[c]);
                todo << children.value(c);
            }
            if (expected.isEmpty()) expected << QString::number(it.value());
            // The stored text is split on commas with empty pieces dropped and compared as a set,
            // so order, duplicates and stray commas do not matter.
            const QStringList got = lists[it.key()].split(QLatin1Char(','), Qt::SkipEmptyParts);
            EXPECT_EQ(QSet<QString>(got.begin(), got.end()), expected) << qPrintable(it.key());
        }
    }

    // Runs the wizard to the branch page, lets `onBranch` act there (it presses Next), then lets
    // `onNext` look at the file on the page after it, which finishes the wizard.
    void run(const QString& name, std::function<void(FrmWizBranch&)> onBranch,
             std::function<void(StandInPage&)> onNext)
    {
        // Creates a new data file with the given name, then registers the handlers for the branch
        // page and the page after it before the wizard starts.
        queueNewFile(name);
        TestDriver::onModal(QStringLiteral("FrmWizBranch"),
                            [=](Form& f) { onBranch(static_cast<FrmWizBranch&>(f)); });
        TestDriver::onModal(QStringLiteral("FrmStandInLast"), [=](Form& f) {
            auto& p = static_cast<StandInPage&>(f);
            onNext(p);
            // Presses Finish only when onNext has left the page open, so a handler that has
            // already moved on does not press it again.
            if (p.isVisible()) click(p.CmdFinish);
        });
        wizard.StartWizard();
        // Zero pending modals means every queued handler was used, so each page the test expected
        // did appear.
        EXPECT_EQ(TestDriver::pendingModals(), 0);
    }
};

TEST_F(WizardBranchTest, ArabicDefaultsNextSavesTheBranchItsRightTheChartAndItsAccounts)
{
    qint64 branch = 0;
    run(
        QStringLiteral("AR"),
        [](FrmWizBranch& p) {
            EXPECT_EQ(p.mode(), QStringLiteral("Add"));
            EXPECT_EQ(p.txtfNo->text(), QStringLiteral("1"));
            EXPECT_EQ(p.txtAName->text(), QStringLiteral("فرع_1"));
            EXPECT_EQ(p.txtEName->text(), QStringLiteral("Branch_1"));
            EXPECT_EQ(p.txtPhone->text(), QString());
            // The list offers three entries; the selected text matches neither the first nor the
            // third, so an Arabic page opens on the middle entry, the default chart.
            ASSERT_EQ(p.CboBranchACC->listCount(), 3);
            EXPECT_EQ(p.CboBranchACC->list(0), QStringLiteral("_بدون_"));
            EXPECT_EQ(p.CboBranchACC->list(2), QStringLiteral("_من ملف خارجي_"));
            EXPECT_EQ(p.CboBranchACC->text(), QStringLiteral("_شجرة افتراضية_"));
            EXPECT_FALSE(p.CboFiles->enabled());
            EXPECT_FALSE(p.CmdPreStep->enabled());
            EXPECT_FALSE(p.CmdFinish->enabled());
            // The limits of the boxes.
            p.txtfNo->setText(QStringLiteral("12345678901"));
            EXPECT_EQ(p.txtfNo->text().size(), 10);
            p.txtfNo->setText(QStringLiteral("1"));
            p.txtPhone->setText(QStringLiteral("0123"));
            click(p.CmdNextStep);
        },
        [&](StandInPage&) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Branch")), 1);
            // With exactly one Branch row, selecting ID gives that branch's key.
            branch = count(QStringLiteral("SELECT ID FROM Branch"));
            EXPECT_EQ(setup::GetWizardBranchID(), branch);
            EXPECT_EQ(text(QStringLiteral("SELECT Phone FROM Branch")), QStringLiteral("0123"));
            // The Supervisor's permission becomes ",_B" followed by the branch ID, for example
            // ",_B1" for ID 1.
            EXPECT_EQ(
                text(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'")),
                QStringLiteral(",_B%1").arg(branch));
            // Every card of the default chart, with the source's values and no opening balance.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc WHERE BranchID = ?"), {branch}),
                      count(QStringLiteral("SELECT count(*) FROM NewAcc")));
            // IS treats two NULLs as equal, so cards whose source columns are NULL still match;
            // both opening balances must be zero for every card.
            EXPECT_EQ(
                count(QStringLiteral("SELECT count(*) FROM NewAcc n JOIN CardAcc c ON c.AccNo = n.AccNo AND "
                                     "c.BranchID = ? "
                                     "AND c.AccNameA IS n.AccNameA AND c.AccNameE IS n.AccNameE AND "
                                     "c.fFather IS n.fFather "
                                     "AND c.Haves IS n.Haves AND c.fType IS n.fType AND c.Credit IS n.Credit "
                                     "AND c.Debit IS n.Debit AND c.MaxBalance IS n.MaxBalance "
                                     "AND c.StartCredit = 0 AND c.StartDebit = 0"),
                      {branch}),
                count(QStringLiteral("SELECT count(*) FROM NewAcc")));
            // The branch's credit account must be card 421 of this branch and its debit account
            // card 321; the check that credit is not 0 rules out both sides being 0 because card
            // 421 is missing.
            EXPECT_EQ(count(QStringLiteral("SELECT AccCreditID FROM Branch")),
                      count(QStringLiteral("SELECT ID FROM CardAcc WHERE AccNo = '421' AND BranchID = ?"),
                            {branch}));
            EXPECT_EQ(count(QStringLiteral("SELECT AccDebitID FROM Branch")),
                      count(QStringLiteral("SELECT ID FROM CardAcc WHERE AccNo = '321' AND BranchID = ?"),
                            {branch}));
            EXPECT_NE(count(QStringLiteral("SELECT AccCreditID FROM Branch")), 0);
            expectListsRebuilt(branch);
        });
    // NewFileCreated is the data folder, the typed name and ".MDB".
    EXPECT_EQ(wizard.NewFileCreated, dataFolder() + QStringLiteral("AR.MDB"));
}

TEST_F(WizardBranchTest, EnglishOpensOnTheNoChartEntryAndCopiesNothing)
{
    // With the letter E the page opens on index 0, the no-chart entry, so Next copies no cards and
    // leaves both account IDs of the branch at 0.
    setLanguage(QStringLiteral("E"));
    run(
        QStringLiteral("EN"),
        [](FrmWizBranch& p) {
            EXPECT_EQ(p.txtfNo->text(), QStringLiteral("1"));
            EXPECT_EQ(p.txtEName->text(), QStringLiteral("Branch_1"));
            EXPECT_EQ(p.CboBranchACC->listIndex(), 0);
            EXPECT_EQ(p.CboBranchACC->text(), FrmWizBranch::noChartText());
            click(p.CmdNextStep);
        },
        [&](StandInPage&) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Branch")), 1);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT AccCreditID FROM Branch")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT AccDebitID FROM Branch")), 0);
        });
}

TEST_F(WizardBranchTest, PreviousThenNextChangesTheSameRowAndRepeatsNoRightNorChart)
{
    int visits = 0;
    qint64 cards = 0;
    QString permission;
    queueNewFile(QStringLiteral("TWICE"));
    TestDriver::onModal(QStringLiteral("FrmWizBranch"), [&](Form& f) {
        auto& p = static_cast<FrmWizBranch&>(f);
        click(p.CmdNextStep); // the stand-in answers Previous the first time
        ASSERT_TRUE(p.isVisible());
        // Back on the page after Previous, the mode is empty, so Next edits the saved row, and the
        // chart list is disabled so the chart cannot be copied a second time.
        EXPECT_EQ(p.mode(), QString());
        EXPECT_FALSE(p.CboBranchACC->enabled());
        // Another branch bears an Arabic name: it is refused, the English name may repeat.
        db().execute(QStringLiteral("INSERT INTO Branch (fNo, AName, EName) VALUES ('1', 'أخرى', 'Other')"));
        p.txtAName->setText(QStringLiteral("أخرى"));
        TestDriver::queueAnswer(vbOK);
        click(p.CmdNextStep);
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("اسم الفرع موجود مسبقاً"));
        // Compares only the bits of the buttons value under 0xF0 with vbCritical, ignoring any
        // other flags added to it.
        EXPECT_EQ(TestDriver::lastShown().buttons & 0xF0, vbCritical);
        // The refused save leaves just one row with that Arabic name, the one inserted above.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Branch WHERE AName = 'أخرى'")), 1);
        // Both names empty.
        p.txtAName->setText(QString());
        p.txtEName->setText(QString());
        TestDriver::queueAnswer(vbOK);
        click(p.CmdNextStep);
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("ادخل اسم الفرع"));
        // An English name alone, the other branch's: saved with an empty Arabic name. The number
        // repeats the other branch's too, and the page still changes its own row.
        p.txtEName->setText(QStringLiteral("Other"));
        click(p.CmdNextStep);
    });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"), [&](Form& f) {
        auto& p = static_cast<StandInPage&>(f);
        ++visits;
        // The first visit records the card count and the permission, queues the handler for the
        // second visit and presses Previous to go back to the branch page.
        if (visits == 1) {
            cards = count(QStringLiteral("SELECT count(*) FROM CardAcc"));
            permission =
                text(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'"));
            TestDriver::onModal(QStringLiteral("FrmStandInLast"), [&](Form& f2) {
                ++visits;
                const qint64 id = setup::GetWizardBranchID();
                EXPECT_EQ(text(QStringLiteral("SELECT AName FROM Branch WHERE ID = ?"), {id}), QString());
                EXPECT_EQ(text(QStringLiteral("SELECT EName FROM Branch WHERE ID = ?"), {id}),
                          QStringLiteral("Other"));
                // Two rows, the inserted branch and the page's own, show that the second Next
                // changed the page's row instead of adding one.
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Branch")), 2);
                // An unchanged card count and permission show the second Next repeated neither the
                // chart copy nor the right.
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc")), cards);
                EXPECT_EQ(
                    text(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'")),
                    permission);
                EXPECT_EQ(permission, QStringLiteral(",_B%1").arg(id));
                click(static_cast<StandInPage&>(f2).CmdFinish);
            });
            click(p.CmdPreStep);
        }
    });
    wizard.StartWizard();
    EXPECT_EQ(visits, 2);
    // A card count above zero proves the first Next did copy a chart, so the unchanged count on
    // the second visit means something.
    EXPECT_GT(cards, 0);
}

TEST_F(WizardBranchTest, APermissionThatIsNullTakesTheToken)
{
    run(
        QStringLiteral("NUL"),
        [](FrmWizBranch& p) {
            // The permission is NULL when Next runs; the check on the next page requires the ",_B"
            // token to be written all the same.
            db().execute(
                QStringLiteral("UPDATE UserAndRight SET Permission = NULL WHERE UserName = 'Supervisor'"));
            click(p.CmdNextStep);
        },
        [&](StandInPage&) {
            EXPECT_EQ(
                text(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'")),
                QStringLiteral(",_B%1").arg(setup::GetWizardBranchID()));
        });
}

TEST_F(WizardBranchTest, AFileThatHoldsABranchOpensOnItWithItsStoredValues)
{
    // The branch is there before the wizard's connection opens the file.
    setup::wizardStepHook() = [](const QString& step, const QString& path) {
        if (step != QLatin1String("open")) return;
        auto c = platform::Connection::open(path);
        c->execute(QStringLiteral(
            "INSERT INTO Branch (fNo, AName, EName, Phone) VALUES ('7', 'قائم', 'Kept', '55')"));
    };
    run(
        QStringLiteral("HELD"),
        [](FrmWizBranch& p) {
            // With a branch already stored, the page opens in edit mode showing the stored values,
            // and the chart list is disabled and empty.
            EXPECT_EQ(p.mode(), QString());
            EXPECT_EQ(p.txtfNo->text(), QStringLiteral("7"));
            EXPECT_EQ(p.txtAName->text(), QStringLiteral("قائم"));
            EXPECT_EQ(p.txtPhone->text(), QStringLiteral("55"));
            EXPECT_FALSE(p.CboBranchACC->enabled());
            EXPECT_EQ(p.CboBranchACC->listCount(), 0);
            p.txtEName->setText(QStringLiteral("Changed"));
            click(p.CmdNextStep);
        },
        [&](StandInPage&) {
            // Next updates that same row: only the English name changes, no cards are copied, and
            // the permission stays empty or NULL.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Branch")), 1);
            EXPECT_EQ(text(QStringLiteral("SELECT EName FROM Branch")), QStringLiteral("Changed"));
            EXPECT_EQ(text(QStringLiteral("SELECT AName FROM Branch")), QStringLiteral("قائم"));
            EXPECT_EQ(text(QStringLiteral("SELECT Phone FROM Branch")), QStringLiteral("55"));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc")), 0);
            EXPECT_EQ(
                text(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'")),
                QString());
        });
}

} // namespace
