// The card tree walks, the sub-card list rebuild under its flag lock, and the cost centre of an account.
#include "common/card_trees.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using common::CardProgress;
using product::Card;

namespace {

// The rebuild without a progress object.
CardProgress* const noProgress = nullptr;

// A chart of several levels: three top-level cards, "1" with a subtree of four levels, a card
// "200" filed under "1" although its number does not begin with it, and "D1" heading a chain of
// fourteen levels (D1 .. D14).
QList<Card> sampleChart()
{
    QList<Card> cards = {
        {"1", "_", "الأصول", "Assets"},
        {"101", "1", "الأصول المتداولة", "Current assets"},
        {"10101", "101", "الصندوق", "Cash"},
        {"1010101", "10101", "صندوق الفرع", "Branch cash"},
        {"10102", "101", "البنك", "Bank"},
        {"102", "1", "الأصول الثابتة", "Fixed assets"},
        {"200", "1", "حساب منقول", "Moved account"},
        {"2", "_", "الخصوم", "Liabilities", 0},
        {"201", "2", "الموردون", "Suppliers", 0},
        {"3", "_", "المصروفات", "Expenses", 1},
    };
    cards.append(Card{"D1", "_", "عميق 1", "Deep 1"});
    for (int i = 2; i <= 14; ++i)
        cards.append(Card{QStringLiteral("D%1").arg(i), QStringLiteral("D%1").arg(i - 1),
                          QStringLiteral("عميق %1").arg(i), QStringLiteral("Deep %1").arg(i)});
    return cards;
}

// The descendants of a number computed from the chart as given, to check the procedures against.
QStringList descendantsOf(const QList<Card>& cards, const QString& no, int maxLevels = 1000)
{
    QStringList out;
    QStringList level{no};
    for (int depth = 0; depth < maxLevels && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const Card& c : cards)
            if (level.contains(c.fFather)) next.append(c.AccNo);
        out += next;
        level = next;
    }
    return out;
}

QSet<QString> setOf(const QString& commaList)
{
    QSet<QString> s;
    for (const QString& x : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        s.insert(x);
    return s;
}

// Records what the rebuild shows; fails on the value given (to break the rebuild part-way).
class RecordingProgress : public CardProgress
{
public:
    void setValue(int value) override
    {
        if (failAtValue >= 0 && value >= failAtValue)
            throw platform::Error(5, QStringLiteral("progress refused"));
        values.append(value);
    }
    void setVisible(bool visible) override
    {
        this->visible = visible;
        ++visibleChanges;
    }
    QList<int> values;
    bool visible = false;
    int visibleChanges = 0;
    int failAtValue = -1;
};

class CardTreesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart = sampleChart();
        ids = company.addCards(chart);
        ctx.libraryName = QStringLiteral("card-trees-test");
        ctx.cnn = platform::Connection::open(company.path());
    }

    QString subCards(const QString& no, const QString& table = QStringLiteral("CardAcc"))
    {
        return ctx.cnn
            ->scalar(QStringLiteral("SELECT SubCardsID FROM %1 WHERE BranchID = 1 AND AccNo = ?").arg(table),
                     {no})
            .text();
    }
    QSet<QString> idsOf(const QStringList& numbers)
    {
        QSet<QString> s;
        for (const QString& n : numbers)
            s.insert(QString::number(ids.value(n)));
        return s;
    }
    platform::Variant flag(const QString& name)
    {
        return ctx.cnn->scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"), {name});
    }
    void spoilLists(const QString& table = QStringLiteral("CardAcc"))
    {
        ctx.cnn->execute(QStringLiteral("UPDATE %1 SET SubCardsID = 'stale'").arg(table));
    }

    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile company;
    QList<Card> chart;
    QHash<QString, qint64> ids;
    common::LibraryContext ctx;
};

} // namespace

TEST_F(CardTreesTest, GetSubCards1ListsTheCardAndTwelveLevelsDepthFirst)
{
    EXPECT_EQ(common::GetSubCards1(ctx, 1, QStringLiteral("101"), true),
              QStringLiteral("'101','10101','1010101','10102'"));
    // Every card of the subtree, each once, the card first.
    const QStringList under1 = common::parseCardList(common::GetSubCards1(ctx, 1, QStringLiteral("1"), true));
    EXPECT_EQ(under1.first(), QStringLiteral("1"));
    const QStringList below = descendantsOf(chart, "1");
    EXPECT_EQ(QSet<QString>(under1.begin() + 1, under1.end()), QSet<QString>(below.begin(), below.end()));
    EXPECT_EQ(under1.size(), 1 + descendantsOf(chart, "1").size());

    // The chain of fourteen: D1 and the twelve levels below it (D2..D13), not D14.
    QStringList expected{"D1"};
    for (int i = 2; i <= 13; ++i)
        expected.append(QStringLiteral("D%1").arg(i));
    EXPECT_EQ(common::GetSubCards1(ctx, 1, QStringLiteral("D1"), true), common::quoteCardList(expected));
    // Started lower, the last level comes into reach.
    EXPECT_TRUE(common::GetSubCards1(ctx, 1, QStringLiteral("D2"), true).endsWith(QStringLiteral(",'D14'")));

    // A leaf, a number no card has, and another branch: the number alone.
    EXPECT_EQ(common::GetSubCards1(ctx, 1, QStringLiteral("10102"), true), QStringLiteral("'10102'"));
    EXPECT_EQ(common::GetSubCards1(ctx, 1, QStringLiteral("9'9"), true), QStringLiteral("'9''9'"));
    EXPECT_EQ(common::GetSubCards1(ctx, 2, QStringLiteral("1"), true), QStringLiteral("'1'"));
}

TEST_F(CardTreesTest, GetFathersListsTheAncestorsNearestFirst)
{
    struct Case
    {
        QString no;
        QString expected;
    };
    const QList<Case> cases = {
        {"1010101", "'10101','101','1'"},
        {"10102", "'101','1'"},
        {"200", "'1'"},
        {" 10102 ", "'101','1'"}, // blanks trimmed for the walk
        {"1", "'1'"},             // a top-level card: itself
        {"999", "'999'"},         // no such card: the number itself
        {" 999", "' 999'"},       // untrimmed when nothing was found
        {"D14", "'D13','D12','D11','D10','D9','D8','D7','D6','D5','D4','D3','D2','D1'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::Get_Fathers(ctx, c.no, 1, true), c.expected) << c.no.toStdString();
}

TEST_F(CardTreesTest, ChildCardsAndSubCardsIdsReachEveryLevel)
{
    const QString children = common::GetChildCards(ctx, 1, QStringLiteral("D1"), true);
    QStringList expected;
    for (int i = 2; i <= 14; ++i)
        expected.append(QStringLiteral("D%1").arg(i));
    EXPECT_EQ(children, expected.join(QStringLiteral("','")) + QStringLiteral("','"));
    EXPECT_EQ(common::GetChildCards(ctx, 1, QStringLiteral("10102"), true), QString());
    // Children before grandchildren.
    EXPECT_EQ(common::GetChildCards(ctx, 1, QStringLiteral("101"), true).split(QStringLiteral("','"))[2],
              QStringLiteral("1010101"));

    EXPECT_EQ(setOf(common::GetSubCardsIDs(ctx, 1, QStringLiteral("1"), true)),
              idsOf(descendantsOf(chart, "1")));
    EXPECT_EQ(common::GetSubCardsIDs(ctx, 1, QStringLiteral("10102"), true), QString::number(ids["10102"]));
    EXPECT_EQ(common::GetSubCardsIDs(ctx, 1, QStringLiteral("999"), true), QStringLiteral("0"));
}

TEST_F(CardTreesTest, RebuildWithAllParentsWritesEveryListAndReleasesTheFlag)
{
    spoilLists();
    RecordingProgress progress;
    common::UpdateSubCardsID(ctx, QString(), 1, true, &progress, true);

    for (const Card& c : chart) {
        const QStringList below = descendantsOf(chart, c.AccNo);
        if (below.isEmpty())
            EXPECT_EQ(subCards(c.AccNo), QString::number(ids[c.AccNo])) << c.AccNo.toStdString();
        else
            EXPECT_EQ(setOf(subCards(c.AccNo)), idsOf(below)) << c.AccNo.toStdString();
        // The list never holds the parent's own ID, and holds each ID once.
        if (!below.isEmpty()) {
            EXPECT_FALSE(setOf(subCards(c.AccNo)).contains(QString::number(ids[c.AccNo])));
            EXPECT_EQ(subCards(c.AccNo).split(QLatin1Char(',')).size(), below.size());
        }
    }
    EXPECT_EQ(flag(QStringLiteral("CardAcc")).toLong(), 0);
    EXPECT_FALSE(progress.visible);
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_EQ(progress.values.first(), 0);
    EXPECT_EQ(progress.values.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(ctx.cnn->inTransaction(), false);
}

TEST_F(CardTreesTest, RebuildOfOneCardTouchesItsAncestorsAndEveryLeaf)
{
    // A new leaf 105 under the top-level card 1.
    ids.insert(company.addCards({{"105", "1", "جديد", "New"}}));
    chart.append(Card{"105", "1", "جديد", "New"});
    spoilLists();
    common::UpdateSubCardsID(ctx, QStringLiteral("105"), 1, false, noProgress, true);
    EXPECT_EQ(setOf(subCards("1")), idsOf(descendantsOf(chart, "1")));
    EXPECT_EQ(subCards("101"), QStringLiteral("stale")); // not an ancestor of 105
    EXPECT_EQ(subCards("D1"), QStringLiteral("stale"));
    EXPECT_EQ(subCards("105"), QString::number(ids["105"]));
    EXPECT_EQ(subCards("201"), QString::number(ids["201"])); // every leaf of the branch

    // A parent below the top level: its ancestors are rebuilt, not its own list.
    spoilLists();
    common::UpdateSubCardsID(ctx, QStringLiteral("10101"), 1, false, noProgress, true);
    EXPECT_EQ(subCards("10101"), QStringLiteral("stale"));
    EXPECT_EQ(setOf(subCards("101")), idsOf(descendantsOf(chart, "101")));
    EXPECT_EQ(setOf(subCards("1")), idsOf(descendantsOf(chart, "1")));

    // A top-level parent: it has no ancestors, so its own list is rebuilt.
    spoilLists();
    common::UpdateSubCardsID(ctx, QStringLiteral("2"), 1, false, noProgress, true);
    EXPECT_EQ(subCards("2"), QString::number(ids["201"]));

    // A number no card has: no parent, only the leaves.
    spoilLists();
    common::UpdateSubCardsID(ctx, QStringLiteral("999"), 1, false, noProgress, true);
    EXPECT_EQ(subCards("1"), QStringLiteral("stale"));
    EXPECT_EQ(subCards("201"), QString::number(ids["201"]));
}

TEST_F(CardTreesTest, CostCentresUseTheirOwnTableAndLock)
{
    const auto costIds = company.addCards({{"1", "_", "الإدارة", "Management"},
                                           {"101", "1", "المبيعات", "Sales"},
                                           {"10101", "101", "فرع", "Branch"}},
                                          product::TreeLists::Compute, QStringLiteral("Costing"));
    spoilLists(QStringLiteral("Costing"));
    const QString accountsBefore = subCards("1");
    // The account flag set by someone else does not hold up the cost-centre rebuild.
    ctx.cnn->execute(QStringLiteral("UPDATE LockTables SET fLocked = -1 WHERE TableName = 'CardAcc'"));
    common::UpdateSubCardsID(ctx, QString(), 1, true, noProgress, false);
    EXPECT_EQ(setOf(subCards("1", QStringLiteral("Costing"))),
              (QSet<QString>{QString::number(costIds["101"]), QString::number(costIds["10101"])}));
    EXPECT_EQ(subCards("10101", QStringLiteral("Costing")), QString::number(costIds["10101"]));
    EXPECT_EQ(subCards("1"), accountsBefore);
    EXPECT_EQ(flag(QStringLiteral("Costing")).toLong(), 0);
    EXPECT_EQ(flag(QStringLiteral("CardAcc")).toLong(), -1);
    EXPECT_EQ(common::GetSubCards1(ctx, 1, QStringLiteral("1"), false), QStringLiteral("'1','101','10101'"));
    EXPECT_EQ(common::Get_Fathers(ctx, QStringLiteral("10101"), 1, false), QStringLiteral("'101','1'"));
}

TEST_F(CardTreesTest, RebuildThatFailsPartWayRollsBackAndReleasesEverything)
{
    spoilLists();
    // Two ways to fail after the flag was taken: the data file refuses one write, and the
    // progress object refuses a value.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        RecordingProgress progress;
        if (variant == 0)
            ctx.cnn->executeScript(QStringLiteral(
                "CREATE TRIGGER refuse_d5 BEFORE UPDATE OF SubCardsID ON CardAcc WHEN NEW.AccNo = 'D5' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        else
            progress.failAtValue = 50;
        EXPECT_THROW(common::UpdateSubCardsID(ctx, QString(), 1, true, &progress, true), platform::Error);
        EXPECT_EQ(flag(QStringLiteral("CardAcc")).toLong(), 0);
        EXPECT_FALSE(progress.visible);
        EXPECT_FALSE(ctx.cnn->inTransaction());
        // Nothing of the failed rebuild stays written.
        EXPECT_EQ(ctx.cnn->scalar(QStringLiteral("SELECT count(*) FROM CardAcc WHERE SubCardsID <> 'stale'"))
                      .toLong(),
                  0);
        if (variant == 0) ctx.cnn->executeScript(QStringLiteral("DROP TRIGGER refuse_d5;"));
    }
    // The next rebuild finds the flag free and completes.
    common::UpdateSubCardsID(ctx, QString(), 1, true, noProgress, true);
    EXPECT_EQ(setOf(subCards("1")), idsOf(descendantsOf(chart, "1")));
}

TEST_F(CardTreesTest, RebuildOfAnEmptyBranchEndsNormally)
{
    RecordingProgress progress;
    common::UpdateSubCardsID(ctx, QString(), 7, true, &progress, true);
    EXPECT_EQ(progress.values, QList<int>{0});
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(flag(QStringLiteral("CardAcc")).toLong(), 0);
}

TEST_F(CardTreesTest, RebuildEndsOnALoopingChain)
{
    // Data no editor writes: A under B under A. The walk ends, listing each card once.
    const auto loop = company.addCards({{"LA", "LB", "حلقة أ", "Loop A"}, {"LB", "LA", "حلقة ب", "Loop B"}},
                                       product::TreeLists::AsGiven);
    ctx.cnn->execute(QStringLiteral("UPDATE CardAcc SET Haves = 1 WHERE AccNo IN ('LA', 'LB')"));
    common::UpdateSubCardsID(ctx, QString(), 1, true, noProgress, true);
    EXPECT_EQ(setOf(subCards("LA")),
              (QSet<QString>{QString::number(loop["LB"]), QString::number(loop["LA"])}));
    EXPECT_EQ(common::Get_Fathers(ctx, QStringLiteral("LA"), 1, true), QStringLiteral("'LB','LA'"));
}

TEST_F(CardTreesTest, CostCentreOfAnAccountMatchesWholeItems)
{
    const auto centres = company.addCards({{"1", "_", "أ", "A"}, {"2", "_", "ب", "B"}},
                                          product::TreeLists::Compute, QStringLiteral("Costing"));
    auto setList = [&](const platform::Variant& list) {
        ctx.cnn->execute(QStringLiteral("DELETE FROM CostingData"));
        ctx.cnn->execute(QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (?, ?)"),
                         {centres["1"], list});
    };
    struct Case
    {
        platform::Variant list;
        int32_t account;
        bool found;
    };
    const QList<Case> cases = {
        {QStringLiteral("12,30"), 2, false}, // 2 only as part of 12
        {QStringLiteral("12,30"), 12, true},  {QStringLiteral(",2"), 2, true},
        {QStringLiteral("2"), 2, true},       {QStringLiteral("5,2,7"), 2, true},
        {QStringLiteral("5,22,7"), 2, false}, {QStringLiteral(""), 2, false},
    };
    for (const Case& c : cases) {
        setList(c.list);
        EXPECT_EQ(common::GetCostIdOfAcc(ctx, 1, c.account), c.found ? centres["1"] : 0)
            << c.list.text().toStdString();
    }
    // The first cost centre that holds it, and only centres of the branch.
    ctx.cnn->execute(QStringLiteral("DELETE FROM CostingData"));
    ctx.cnn->execute(QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (?, '3,4'), (?, '4')"),
                     {centres["1"], centres["2"]});
    EXPECT_EQ(common::GetCostIdOfAcc(ctx, 1, 4), centres["1"]);
    EXPECT_EQ(common::GetCostIdOfAcc(ctx, 2, 4), 0);
}

TEST(CardLists, QuotedListsRoundTrip)
{
    const QStringList numbers{"1", "it's", "", "200"};
    const QString quoted = common::quoteCardList(numbers);
    EXPECT_EQ(quoted, QStringLiteral("'1','it''s','','200'"));
    EXPECT_EQ(common::parseCardList(quoted), numbers);
    EXPECT_TRUE(common::parseCardList(QString()).isEmpty());
}

TEST_F(CardTreesTest, HostProgressObjectIsAControlOfTheWindowModel)
{
    platform::ui::Form form(QStringLiteral("FrmProgress"));
    auto* bar = form.add<platform::ui::ProgressBar>(QStringLiteral("ProgressBar1"));
    bar->setVisible(false);
    common::UpdateSubCardsID(ctx, QString(), 1, true, static_cast<platform::ui::Control*>(bar), true);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(bar->visible());

    // No object, or one without Value: the call fails with the classic number, and the flag and
    // the control are left as they were before the rebuild.
    auto* label = form.add<platform::ui::Label>(QStringLiteral("Label1"));
    struct Case
    {
        platform::ui::Control* control;
        int number;
    };
    for (const Case& c : {Case{nullptr, 91}, Case{label, 438}}) {
        spoilLists();
        try {
            common::UpdateSubCardsID(ctx, QString(), 1, true, c.control, true);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), c.number);
        }
        EXPECT_EQ(flag(QStringLiteral("CardAcc")).toLong(), 0);
        EXPECT_EQ(subCards("1"), QStringLiteral("stale"));
    }
}

// Another workstation must see the flag set for the whole rebuild: it is committed before the
// rebuild's own transaction starts, not written inside it.
TEST_F(CardTreesTest, FlagIsVisibleToOtherWorkstationsWhileTheRebuildRuns)
{
    platform::OpenOptions options;
    options.busyTimeoutMs = 200;
    const auto other = platform::Connection::open(company.path(), options);

    class ReadingProgress final : public CardProgress
    {
    public:
        explicit ReadingProgress(platform::Connection& cnn) : m_cnn(cnn) {}
        void setValue(int value) override
        {
            if (value == 0) return; // shown before the work starts
            seen.append(m_cnn
                            .scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"),
                                    {QStringLiteral("CardAcc")})
                            .toLong());
        }
        void setVisible(bool) override {}
        QList<qint64> seen;

    private:
        platform::Connection& m_cnn;
    } progress(*other);

    common::UpdateSubCardsID(ctx, QString(), 1, true, &progress, true);
    ASSERT_FALSE(progress.seen.isEmpty());
    for (qint64 f : progress.seen)
        EXPECT_EQ(f, -1);
    EXPECT_EQ(
        other->scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'")).toLong(),
        0);
}
