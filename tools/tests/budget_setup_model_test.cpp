// The balance-sheet account selection without a window: rebuilding the working rows, adding with
// ancestors and siblings, removing, the de-duplication's transaction and saving by card number.
#include "tools_fixture.h"

#include "platform/core/error.h"
#include "platform/data/statement.h"
#include "tools/accounts/budget_setup_model.h"

using namespace toolstest;
using tools::accounts::BudgetSetupModel;

namespace {

// Every test starts from the same chart: on the credit side 2 holds 21 and 22, 21 holds 211, 212
// and 213, and 212 holds 2121, while the debit side has 1 > 11 > 111 plus 12. Card 213 carries 1
// in its fifth field and is expected to be missing from the credit chart. Each helper reads state
// back so the assertions do not depend on row order.
class BudgetSetupModelTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tools::TallexTools t;
        handOver(t);
        // Credit side: 2 > 21 > 211, 212 (and 2121 below 212), 213 posting card; 22 top-level sibling.
        // Debit side: 1 > 11 > 111; 12 named as 11.
        company->addCards({
            {"1", "_", "الأصول", "Assets"},
            {"11", "1", "نقدية", "Cash"},
            {"111", "11", "صندوق", "Till"},
            {"12", "1", "نقدية", "Cash 2"},
            {"2", "_", "الخصوم", "Liabilities", 0, 1, {}, {}, 1},
            {"21", "2", "دائنون", "Creditors", 0, 1, {}, {}, 1},
            {"211", "21", "مورد أ", "Supplier A", 0, 1, {}, {}, 1},
            {"212", "21", "مورد ب", "Supplier B", 0, 1, {}, {}, 1},
            {"2121", "212", "فرع ب", "Branch B", 0, 1, {}, {}, 1},
            {"213", "21", "مورد ج", "Supplier C", 1, 1, {}, {}, 1},
            {"22", "2", "قروض", "Loans", 0, 1, {}, {}, 1},
        });
    }
    // Each call gives a model with no rows loaded, so only what is already in the database carries
    // over from one use to the next.
    BudgetSetupModel model() { return BudgetSetupModel(tools::context(), 1); }
    // Sorting makes comparisons ignore the order in which the model lists its rows.
    static QStringList numbers(const QList<BudgetSetupModel::Row>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.accNo;
        out.sort();
        return out;
    }
    // Reads the marks that save writes into CardAcc, which is a separate table from the working
    // rows in BudgetSetup.
    QStringList marked()
    {
        QStringList out;
        platform::Statement st(
            cnn, QStringLiteral("SELECT AccNo FROM CardAcc WHERE BudgetSelect <> 0 ORDER BY AccNo"));
        while (st.step())
            out << st.column(0).text();
        return out;
    }
    // Counts every row of BudgetSetup whatever its branch, so rows inserted for other branches are
    // included.
    int64_t setupRows() { return cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM BudgetSetup")).toLong(); }
};

TEST_F(BudgetSetupModelTest, NothingMarkedOpensEmptyAndChartsHoldTheirSide)
{
    auto m = model();
    m.load();
    EXPECT_TRUE(m.chosenRows(true).isEmpty());
    EXPECT_TRUE(m.chosenRows(false).isEmpty());
    // The argument picks the side: false gives the debit chart and true gives the credit chart.
    EXPECT_EQ(numbers(m.chartRows(false)), QStringList({"1", "11", "111", "12"}));
    EXPECT_EQ(numbers(m.chartRows(true)), QStringList({"2", "21", "211", "212", "2121", "22"}))
        << "posting cards (fType 1) are not offered";
}

TEST_F(BudgetSetupModelTest, AddingTakesAncestorsAndOnYesTheSiblings)
{
    struct Case
    {
        const char* card;
        bool credit, siblings;
        QStringList expected;
    };
    // Case four shows that a Yes adds 212 but not 213, which is not offered, and not 2121, which
    // is a grandchild. Case two shows that a top-level card with Yes still gives only itself.
    const QList<Case> cases = {
        {"2", true, false, {"2"}},
        {"1", false, true, {"1"}},
        {"211", true, false, {"2", "21", "211"}},
        {"211", true, true, {"2", "21", "211", "212"}},
        {"2121", true, false, {"2", "21", "212", "2121"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // The table is emptied before each case so earlier cases leave no rows behind.
        cnn->execute(QStringLiteral("DELETE FROM BudgetSetup"));
        auto m = model();
        m.add(QString::fromUtf8(c.card), c.credit, c.siblings);
        EXPECT_EQ(numbers(m.chosenRows(c.credit)), c.expected);
        EXPECT_TRUE(m.chosenRows(!c.credit).isEmpty());
    }
    cnn->execute(QStringLiteral("DELETE FROM BudgetSetup"));
    auto m = model();
    m.add(QStringLiteral("211"), true, false);
    m.add(QStringLiteral("212"), true, false);
    // 212 shares its ancestors 2 and 21 with 211, so the second add must not list those ancestors
    // twice.
    EXPECT_EQ(numbers(m.chosenRows(true)), QStringList({"2", "21", "211", "212"})) << "each card shows once";
    // The second argument chooses the English name when true and the Arabic name when false.
    EXPECT_EQ(m.fatherName(QStringLiteral("211"), false), QStringLiteral("دائنون"));
    EXPECT_EQ(m.fatherName(QStringLiteral("211"), true), QStringLiteral("Creditors"));
    EXPECT_TRUE(m.isTopLevel(QStringLiteral("2")));
    EXPECT_FALSE(m.isTopLevel(QStringLiteral("21")));
}

TEST_F(BudgetSetupModelTest, RemovingTakesTheSubtreeOnItsSideOnly)
{
    auto m = model();
    m.add(QStringLiteral("2121"), true, false);
    m.add(QStringLiteral("211"), true, false);
    m.add(QStringLiteral("111"), false, false);
    m.remove(QStringLiteral("22"), true, false); // not chosen: nothing changes
    EXPECT_EQ(numbers(m.chosenRows(true)), QStringList({"2", "21", "211", "212", "2121"}));
    // 2121 goes together with 212, while 211 under the same father stays.
    m.remove(QStringLiteral("212"), true, false); // No: the card and its descendants
    EXPECT_EQ(numbers(m.chosenRows(true)), QStringList({"2", "21", "211"}));
    m.add(QStringLiteral("2121"), true, false);
    m.remove(QStringLiteral("212"), true, true); // Yes: every chosen card below 21
    EXPECT_EQ(numbers(m.chosenRows(true)), QStringList({"2", "21"}));
    // Removing a top-level card also drops that card itself, which leaves the credit side empty;
    // the debit rows added earlier are not touched.
    m.remove(QStringLiteral("2"), true, false); // top level: all its descendants
    EXPECT_TRUE(m.chosenRows(true).isEmpty());
    EXPECT_EQ(numbers(m.chosenRows(false)), QStringList({"1", "11", "111"}));
}

TEST_F(BudgetSetupModelTest, SavingMarksExactlyTheChosenCardsAndReloadShowsThem)
{
    auto m = model();
    m.add(QStringLiteral("111"), false, false);
    m.save();
    EXPECT_EQ(marked(), QStringList({"1", "11", "111"})) << "12 shares 11's Arabic name and stays unmarked";
    // Closing without saving: the next load shows the saved choice.
    m.add(QStringLiteral("2"), true, false);
    auto again = model();
    again.load();
    EXPECT_TRUE(again.chosenRows(true).isEmpty());
    EXPECT_EQ(numbers(again.chosenRows(false)), QStringList({"1", "11", "111"}));
    // A card renamed since it was chosen stays chosen.
    cnn->execute(QStringLiteral("UPDATE CardAcc SET AccNameA = 'صندوق رئيسي' WHERE AccNo = '111'"));
    again.save();
    EXPECT_EQ(marked(), QStringList({"1", "11", "111"}));
}

TEST_F(BudgetSetupModelTest, AFailedDeduplicationLeavesTheTableAsItWas)
{
    // Rows of another branch are kept by a good run and by a failed one.
    cnn->execute(QStringLiteral("INSERT INTO BudgetSetup (AccNo, AccNameA, Credit, fFather, Haves, BranchID) "
                                "VALUES ('9', 'آخر', 0, '_', 0, 2), ('9', 'آخر', 0, '_', 0, 2)"));
    auto m = model();
    m.add(QStringLiteral("211"), true, false);
    // The total of 4 is made up of 2, 21 and 211 plus one row 9, so a good run leaves the two
    // identical branch-2 rows as a single row.
    EXPECT_EQ(setupRows(), 4);
    // The hook throws after the de-duplication delete has run, so the checks below show that the
    // delete was rolled back.
    m.afterDedupeDelete = [] { throw platform::Error(3000, QStringLiteral("injected")); };
    EXPECT_THROW(m.add(QStringLiteral("22"), true, false), platform::Error);
    EXPECT_EQ(setupRows(), 4);
    EXPECT_EQ(numbers(m.chosenRows(true)), QStringList({"2", "21", "211"}));
    // A depth of zero shows that the failed add closed its transaction instead of leaving it open.
    EXPECT_EQ(cnn->transactionDepth(), 0);
}

} // namespace
