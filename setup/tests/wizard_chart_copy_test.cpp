// The chart copy of the branch page from another data file of the data folder: the list of files,
// the branch chosen in the lookup, a lookup closed without a choice, the progress text, and the
// Abort/Retry/Ignore box on a failing step.
#include "wizard_fixture.h"

#include "platform/data/statement.h"
#include "platform/store/data_sources.h"
#include "product/fixtures.h"
#include "setup/wizard/FrmWizBranch.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QSet>
#include <QTableView>

namespace {

using namespace wiztest;
using setup::FrmWizBranch;
using tools::lookups::FrmBrowseM;

class ChartCopyTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        if (IsSkipped()) return;
        setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), [this] { return last.get(); });
        // Another company in the data folder, its name in mixed case on disk, with two branches.
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        fixtures::CompanyOptions o;
        o.fileName = QStringLiteral("OthCo.mdb");
        other = fixtures::makeCompanyFile(dataFolder(), o);
        fixtures::exec(other, QStringLiteral("INSERT INTO Branch (ID, fNo, AName, EName) VALUES "
                                             "(2, '2', 'الفرع الثاني', 'Second')"));
        // IDs that differ from the ones the copy will give.
        fixtures::exec(other,
                       QStringLiteral("INSERT INTO CardAcc (ID, BranchID, AccNo) VALUES (500, 9, 'x')"));
        fixtures::addCards(other, {{"1", "_", "أصول", "Assets", 0, 1},
                                   {"11", "1", "نقدية", "Cash", 0, 1},
                                   {"9", "_", "أخرى", "Other", 0, 1}});
        secondIds = fixtures::addCards(other, {{"2", "_", "خصوم", "Liabilities", 0, 2},
                                               {"21", "2", "دائنون", "Creditors", 0, 2},
                                               {"211", "21", "مورد", "Supplier", 0, 2}});
    }
    void TearDown() override
    {
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
        setup::chartCopyHook() = nullptr;
        setup::wizBranchPage().unload();
        WizardTest::TearDown();
    }

    static platform::Connection& db() { return *setup::WizardConnection(); }
    static qint64 count(const QString& sql, const platform::Params& p = {})
    {
        return db().scalar(sql, p).toLong();
    }

    // Picks the external-file entry and OTHCO; `inLookup` acts in the branch lookup.
    void run(const QString& name, std::function<void(FrmBrowseM&)> inLookup, std::function<void()> onNext)
    {
        queueNewFile(name);
        TestDriver::onModal(QStringLiteral("FrmWizBranch"), [=](Form& f) {
            auto& p = static_cast<FrmWizBranch&>(f);
            p.CboBranchACC->setListIndex(2);
            EXPECT_TRUE(p.CboFiles->enabled());
            QStringList listed;
            for (int i = 0; i < p.CboFiles->listCount(); ++i)
                listed << p.CboFiles->list(i);
            EXPECT_TRUE(listed.contains(QStringLiteral("OTHCO"))) << qPrintable(listed.join(','));
            // The file this run made has no chart of its own yet: it is no "other file".
            EXPECT_FALSE(listed.contains(name.toUpper())) << qPrintable(listed.join(','));
            EXPECT_EQ(p.CboFiles->listIndex(), 0);
            p.CboFiles->setListIndex(int(listed.indexOf(QStringLiteral("OTHCO"))));
            click(p.CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmBrowseM"),
                            [=](Form& b) { inLookup(static_cast<FrmBrowseM&>(b)); });
        TestDriver::onModal(QStringLiteral("FrmStandInLast"), [=](Form& f) {
            onNext();
            click(static_cast<StandInPage&>(f).CmdFinish);
        });
        wizard.StartWizard();
        EXPECT_EQ(TestDriver::pendingModals(), 0);
    }

    // Chooses the row of the lookup that shows `text`.
    static void choose(FrmBrowseM& w, const QString& text)
    {
        QTableView* v = w.DataGrid1->view();
        for (int r = 0; r < v->model()->rowCount(); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (v->model()->index(r, c).data().toString() == text) {
                    v->setCurrentIndex(v->model()->index(r, c));
                    w.cmdOK->fireClick();
                    return;
                }
        ADD_FAILURE() << "no row shows " << qPrintable(text);
    }

    QString other;
    QHash<QString, qint64> secondIds;
};

TEST_F(ChartCopyTest, TheBranchChosenInTheLookupIsCopiedWithItsListsRebuiltAndTheProgressShown)
{
    QStringList progress;
    setup::chartCopyHook() = [&](const QString& step, int) {
        if (step == QLatin1String("save")) progress << setup::wizBranchPage().lblStatus->caption();
    };
    run(
        QStringLiteral("Ext"), [](FrmBrowseM& w) { choose(w, QStringLiteral("الفرع الثاني")); },
        [&] {
            const qint64 branch = setup::GetWizardBranchID();
            platform::Statement st(setup::WizardConnection(),
                                   QStringLiteral("SELECT AccNo, fFather, Haves, ID, SubCardsID FROM CardAcc "
                                                  "WHERE BranchID = ? ORDER BY AccNo"));
            st.bind(1, int64_t(branch));
            QStringList rows;
            QHash<QString, QString> idOf, lists;
            while (st.step()) {
                rows << st.column(0).toString() + QLatin1Char('/') + st.column(1).toString() +
                            QLatin1Char('/') + st.column(2).toString();
                idOf[st.column(0).toString()] = st.column(3).toString();
                lists[st.column(0).toString()] = st.column(4).toString();
            }
            // Only the chosen branch's cards, the other branch's not.
            EXPECT_EQ(rows, (QStringList{QStringLiteral("2/_/1"), QStringLiteral("21/2/1"),
                                         QStringLiteral("211/21/0")}));
            // The lists name the new cards, not the source's.
            auto set = [](const QString& l) {
                const QStringList p = l.split(QLatin1Char(','), Qt::SkipEmptyParts);
                return QSet<QString>(p.begin(), p.end());
            };
            EXPECT_EQ(set(lists["2"]), (QSet<QString>{idOf["21"], idOf["211"]}));
            EXPECT_EQ(set(lists["21"]), (QSet<QString>{idOf["211"]}));
            EXPECT_EQ(set(lists["211"]), (QSet<QString>{idOf["211"]}));
            EXPECT_NE(idOf["211"], QString::number(secondIds["211"]));
            // No chart from the template, so the branch's accounts stay 0.
            EXPECT_EQ(count(QStringLiteral("SELECT AccCreditID FROM Branch WHERE ID = ?"), {branch}), 0);
        });
    const QString base = QStringLiteral("جاري نسخ دليل الحسابات...");
    EXPECT_EQ(progress, (QStringList{base + QStringLiteral("  33%"), base + QStringLiteral("  66%"),
                                     base + QStringLiteral("  100%")}));
    EXPECT_EQ(setup::wizBranchPage().lblStatus->caption(), QString());
}

TEST_F(ChartCopyTest, ALookupClosedWithoutAChoiceCopiesNothingAndLeavesTheDataSourceOnThatFile)
{
    run(
        QStringLiteral("None"), [](FrmBrowseM& w) { w.cmdCancel->fireClick(); },
        [&] {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Branch")), 1);
        });
    EXPECT_EQ(QFileInfo(platform::DataSources::dataFile(QStringLiteral("TALLEX2-LCK"))).canonicalFilePath(),
              QFileInfo(other).canonicalFilePath());
}

TEST_F(ChartCopyTest, IgnoreOnAFieldStillSavesTheCardAndAbortKeepsTheCardsSavedBeforeIt)
{
    setup::chartCopyHook() = [](const QString& step, int row) {
        if (row == 1 && step == QLatin1String("field:AccNameE"))
            throw platform::Error(3265, QStringLiteral("Item not found in this collection."));
        if (row == 3 && step == QLatin1String("save"))
            throw platform::Error(3022, QStringLiteral("The changes were not successful."));
    };
    TestDriver::queueAnswer(vbRetry);  // the field fails again
    TestDriver::queueAnswer(vbIgnore); // the card is saved without it
    TestDriver::queueAnswer(vbAbort);  // the third card: the copy ends
    run(
        QStringLiteral("Fail"), [](FrmBrowseM& w) { choose(w, QStringLiteral("الفرع الثاني")); },
        [&] {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc")), 2);
            // The source's order is the database's: the first card lacks its English name only.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CardAcc WHERE AccNameE IS NULL")), 1);
            EXPECT_EQ(count(QStringLiteral(
                          "SELECT count(*) FROM CardAcc WHERE AccNameE IS NULL AND AccNameA <> ''")),
                      1);
            EXPECT_FALSE(db().inTransaction());
        });
    EXPECT_EQ(TestDriver::pendingAnswers(), 0);
    const ShownBox& b = TestDriver::shown().at(TestDriver::shown().size() - 1);
    EXPECT_EQ(b.prompt, QStringLiteral("حدث الخطأ التالي\n3022\tThe changes were not successful."));
    EXPECT_EQ(b.buttons, vbAbortRetryIgnore + vbQuestion + setup::rtlFlags());
}

} // namespace
