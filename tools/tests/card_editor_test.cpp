// The card editor's rules without a window: proposals, saving new and edited cards, the cost-centre
// lookup's condition, and deleting cards with their subtrees, on account cards and cost centres.
#include "tools_fixture.h"

#include "common/card_editor.h"
#include "common/card_trees.h"
#include "platform/store/settings_store.h"

using namespace toolstest;
using namespace common;
using platform::Variant;
using product::Card;

namespace {

// Runs CardEditorModel directly on the fixture company. The helpers take the table name, so the
// same checks serve account cards in CardAcc and cost centres in Costing.
class CardEditorTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tools::TallexTools t;
        handOver(t);
    }
    // true builds the model over account cards and false over cost centres, both on branch 1,
    // where the fixture's cards are added.
    CardEditorModel accounts() { return CardEditorModel(tools::context(), true, 1); }
    CardEditorModel costCentres() { return CardEditorModel(tools::context(), false, 1); }

    Variant value(const QString& sql, const platform::Params& params = {})
    {
        return cnn->scalar(sql, params);
    }
    // SubCardsID holds a card's comma-separated list of IDs. The tests show it includes the card's
    // own ID, which is all it holds once the card has no children.
    QString subCards(const QString& table, const QString& accNo)
    {
        return value(QStringLiteral("SELECT SubCardsID FROM %1 WHERE AccNo = ?").arg(table), {accNo}).text();
    }
    int haves(const QString& table, const QString& accNo)
    {
        return int(
            value(QStringLiteral("SELECT Haves FROM %1 WHERE AccNo = ?").arg(table), {accNo}).toLong());
    }
    int64_t count(const QString& sql, const platform::Params& params = {})
    {
        return value(sql, params).toLong();
    }
    // LockTables keeps a fLocked flag per table name. Each write in these tests is expected to
    // leave it at 0.
    bool flagClear(const QString& lockName)
    {
        return value(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"), {lockName})
                   .toLong() == 0;
    }
    // A journal entry with one line naming an account and a cost centre (by ID, 0 for none).
    void postLine(int64_t accId, int64_t costId)
    {
        company->exec(QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID) VALUES (1, 1);"
                                     "INSERT INTO GaidDetails (GaidID, AccNoID, CostID, Debit) "
                                     "VALUES (last_insert_rowid(), %1, %2, 10)")
                          .arg(accId)
                          .arg(costId));
    }
    // The sub-card lists as the rebuild of the whole branch writes them.
    QHash<QString, QString> rebuiltLists(const QString& table)
    {
        common::UpdateSubCardsID(tools::context(), QString(), 1, true,
                                 static_cast<common::CardProgress*>(nullptr),
                                 table == QLatin1String("CardAcc"));
        return lists(table);
    }
    QHash<QString, QString> lists(const QString& table)
    {
        // Every row of the table, keyed by AccNo.
        QHash<QString, QString> out;
        platform::Statement st(cnn, QStringLiteral("SELECT AccNo, SubCardsID FROM %1").arg(table));
        while (st.step())
            out.insert(st.column(0).text(), st.column(1).text());
        return out;
    }
};

// A chart of `levels` cards, each the only child of the one before: 1, 11, 111, ... (a number
// holds at most 15 characters).
QList<Card> chain(int levels, const QString& top = QStringLiteral("1"))
{
    // Each level appends "1", so 14 levels from "1" run from "1" to fourteen 1s, within the
    // 15-character limit.
    QList<Card> cards;
    QString no = top, father = QStringLiteral("_");
    for (int i = 0; i < levels; ++i) {
        cards.append(
            {no, father, QStringLiteral("مستوى %1").arg(i + 1), QStringLiteral("Level %1").arg(i + 1)});
        father = no;
        no += QStringLiteral("1");
    }
    return cards;
}

} // namespace

TEST_F(CardEditorTest, ProposalsFollowTheGreatestSibling)
{
    QList<Card> chart = {{"1", "_", "أ", "A"},    {"4", "_", "د", "D"},     {"5", "_", "هـ", "E"},
                         {"6", "_", "و", "F"},    {"601", "6", "و١", "F1"}, {"01", "_", "صفر", "Zero"},
                         {"0101", "01", "ص", "Z"}};
    // Parent 4 gets children 401 to 409, and parent 5 gets 501 to 599.
    for (int i = 1; i <= 9; ++i)
        chart.append({QStringLiteral("40%1").arg(i), "4", "د", "D"});
    for (int i = 1; i <= 99; ++i)
        chart.append({QString::number(500 + i), "5", "هـ", "E"});
    company->addCards(chart);
    CardEditorModel m = accounts();

    struct Case
    {
        QString parent, proposal;
        bool firstChild;
    };
    // The proposal is the greatest child plus one. 4's greatest child 409 gives 410, and 5's
    // greatest child 599 gives 600, even though 600 does not begin with 5. A parent without
    // children gets its own number followed by 01, so 601 gives 60101.
    const QList<Case> cases = {
        {"1", "101", true},   // no child yet
        {"4", "410", false},  // 401..409
        {"5", "600", false},  // 501..599: outside the numbers that begin with the parent's
        {"01", "102", false}, // 0101 read as a number
        {"601", "60101", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent.toStdString());
        const NumberProposal p = m.proposeNumber(c.parent);
        EXPECT_EQ(p.number, c.proposal);
        EXPECT_EQ(p.firstChild, c.firstChild);
    }

    // The next child of 1 after the first is 102; 600 is stored under 5 since no card has it.
    ASSERT_EQ(m.addCard("1", m.proposeNumber("1").number, "الصندوق", "").refusal, SaveRefusal::None);
    // After 101 is stored with only an Arabic name, 1's greatest child is 101, so the next
    // proposal is 102.
    EXPECT_EQ(m.proposeNumber("1").number, QStringLiteral("102"));
    const SaveResult six = m.addCard("5", "600", "ستمائة", "Six hundred");
    ASSERT_EQ(six.refusal, SaveRefusal::None);
    EXPECT_EQ(value("SELECT fFather FROM CardAcc WHERE ID = ?", {six.id}).text(), QStringLiteral("5"));
    // 5 had 99 children, so adding 600 makes its Haves 100.
    EXPECT_EQ(haves("CardAcc", "5"), 100);
}

TEST_F(CardEditorTest, NewCardTakesItsParentsKindAndJoinsEveryAncestorsList)
{
    company->addCards({{"1", "_", "الأصول", "Assets", 1}, {"101", "1", "النقدية", "Cash", 1}});
    company->exec("UPDATE CardAcc SET Credit = 1, Debit = 2.5 WHERE AccNo = '101'");
    CardEditorModel m = accounts();

    // The number and both names are typed with blanks around them.
    const SaveResult r = m.addCard("101", " 10101 ", "  الصندوق ", " Box  ");
    ASSERT_EQ(r.refusal, SaveRefusal::None);
    EXPECT_EQ(r.accNo, QStringLiteral("10101"));
    // rebuildLists is called after addCard, and the list checks below rely on it.
    m.rebuildLists(r.accNo, nullptr);

    platform::Statement st(cnn,
                           QStringLiteral("SELECT AccNo, AccNameA, AccNameE, fFather, Haves, fType, Credit, "
                                          "Debit, StartDebit, StartCredit, MaxBalance, BranchID, SubCardsID "
                                          "FROM CardAcc WHERE ID = ?"));
    st.bind(1, r.id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).text(), QStringLiteral("10101")); // stored trimmed
    EXPECT_EQ(st.column(1).text(), QStringLiteral("الصندوق"));
    EXPECT_EQ(st.column(2).text(), QStringLiteral("Box"));
    EXPECT_EQ(st.column(3).text(), QStringLiteral("101"));
    // A new card starts with Haves 0. fType, Credit and Debit come from parent 101, while the
    // opening columns and MaxBalance start at 0. SubCardsID holds only the card's own ID.
    EXPECT_EQ(st.column(4).toLong(), 0);
    EXPECT_EQ(st.column(5).toLong(), 1);
    EXPECT_EQ(st.column(6).toLong(), 1);
    EXPECT_DOUBLE_EQ(st.column(7).toDouble(), 2.5);
    for (int i : {8, 9, 10})
        EXPECT_EQ(st.column(i).toDouble(), 0.0) << i;
    EXPECT_EQ(st.column(11).toLong(), 1);
    EXPECT_EQ(st.column(12).text(), QString::number(r.id));
    st.reset();

    // The parent counts one child, and both ancestors' lists hold the new ID.
    EXPECT_EQ(haves("CardAcc", "101"), 1);
    for (const QString& ancestor : {QStringLiteral("1"), QStringLiteral("101")})
        EXPECT_TRUE(common::listHoldsId(subCards("CardAcc", ancestor), r.id)) << ancestor.toStdString();
    EXPECT_TRUE(flagClear("CardAcc"));
    // The lists are those a rebuild of the whole branch writes.
    const QHash<QString, QString> written = lists("CardAcc");
    EXPECT_EQ(written, rebuiltLists("CardAcc"));

    // The number is taken, also when it is typed with blanks or was stored with them.
    company->exec("INSERT INTO CardAcc (BranchID, AccNo, fFather, Haves) VALUES (1, ' 102', '1', 0)");
    // ' 102' is inserted straight into the table with a leading blank and without raising 1's
    // Haves. Typing "102" is refused, like "10101" with or without a blank, and no row is added.
    const int64_t before = count("SELECT count(*) FROM CardAcc");
    for (const QString& typed : {QStringLiteral("10101"), QStringLiteral(" 10101"), QStringLiteral("102")}) {
        EXPECT_EQ(m.addCard("1", typed, "x", "").refusal, SaveRefusal::NumberTaken) << typed.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc"), before);
    EXPECT_EQ(haves("CardAcc", "1"), 1);

    // Input and parent checks.
    EXPECT_EQ(m.addCard("1", "  ", "x", "").refusal, SaveRefusal::NoNumber);
    // A card needs at least one name, and the English name alone is accepted.
    EXPECT_EQ(m.addCard("1", "103", "", "").refusal, SaveRefusal::NoName);
    EXPECT_EQ(m.addCard("1", "103", "", "English only").refusal, SaveRefusal::None);
    // Parent 9 does not exist, so 901 is refused and not written.
    EXPECT_EQ(m.addCard("9", "901", "x", "").refusal, SaveRefusal::ParentMissing);
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc WHERE AccNo = '901'"), 0);
}

TEST_F(CardEditorTest, EditingRewritesNumberAndNamesOnly)
{
    const auto ids = company->addCards(
        {{"1", "_", "الأصول", "Assets"}, {"101", "1", "النقدية", "Cash"}, {"102", "1", "البنوك", "Banks"}});
    CardEditorModel m = accounts();

    // A leaf keeping its number saves; its names are trimmed.
    SaveResult r = m.editCard(ids["101"], "101", " نقدية ", "Cash ");
    // A leaf keeping its number saves, and its names are stored trimmed.
    ASSERT_EQ(r.refusal, SaveRefusal::None);
    EXPECT_EQ(value("SELECT AccNameA || '|' || AccNameE FROM CardAcc WHERE ID = ?", {ids["101"]}).text(),
              QStringLiteral("نقدية|Cash"));
    // Another card's number is refused and nothing is written.
    r = m.editCard(ids["101"], "102", "تغيير", "Changed");
    // 102 belongs to another card, so the whole edit is refused, names included.
    EXPECT_EQ(r.refusal, SaveRefusal::NumberTaken);
    EXPECT_EQ(value("SELECT AccNo || '|' || AccNameA FROM CardAcc WHERE ID = ?", {ids["101"]}).text(),
              QStringLiteral("101|نقدية"));
    // A new number is stored trimmed.
    ASSERT_EQ(m.editCard(ids["101"], " 105 ", "نقدية", "Cash").refusal, SaveRefusal::None);
    EXPECT_EQ(value("SELECT AccNo FROM CardAcc WHERE ID = ?", {ids["101"]}).text(), QStringLiteral("105"));
    // A parent card keeps its number whatever is typed.
    ASSERT_EQ(m.editCard(ids["1"], "7", "أصول", "Assets").refusal, SaveRefusal::None);
    // Card 1 has children, so the typed 7 is not stored as its number.
    EXPECT_EQ(value("SELECT AccNo FROM CardAcc WHERE ID = ?", {ids["1"]}).text(), QStringLiteral("1"));
    // A card that is gone fails the save.
    company->exec(QStringLiteral("DELETE FROM CardAcc WHERE AccNo = '102'"));
    // After 102's row is deleted, editing it throws platform::Error, and the test expects number
    // 3021.
    try {
        m.editCard(ids["102"], "102", "x", "");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 3021);
    }
}

TEST_F(CardEditorTest, CostCentreLookupListsOnlyListsThatHoldTheParentAsAnItem)
{
    // Branch 2 exists only to hold centre D.
    company->exec("INSERT INTO Branch (ID, AName, EName) VALUES (2, 'فرع ثان', 'Second branch')");
    const auto acc = company->addCards({{"1", "_", "الأصول", "Assets"}});
    const auto cc = company->addCards({{"A", "_", "مركز أ", "Centre A"},
                                       {"B", "_", "مركز ب", "Centre B"},
                                       {"C", "_", "مركز ج", "Centre C"},
                                       {"D", "_", "مركز د", "Centre D", 0, 2}},
                                      product::TreeLists::Compute, QStringLiteral("Costing"));
    const QString parent = QString::number(acc["1"]);
    // Only whole list items count. A holds the ID among other items, and C holds it after a blank.
    // B holds it only inside longer numbers, and D is on branch 2, so neither of these is listed.
    const QList<std::pair<QString, QString>> rows = {
        {"A", QStringLiteral("5,%1,9").arg(parent)},
        {"B", QStringLiteral("1%1,3%1").arg(parent)}, // "12,32" for ID 2: no whole item
        {"C", QStringLiteral(" %1").arg(parent)},     // alone, with a blank
        {"D", QStringLiteral("%1").arg(parent)},      // another branch
    };
    for (const auto& [no, list] : rows)
        company->exec(QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (%1, '%2')")
                          .arg(cc[no])
                          .arg(list));
    CardEditorModel m = accounts();
    EXPECT_TRUE(m.parentInCostCentre(acc["1"]));
    const CostCentreLookup l = m.costCentreLookup(acc["1"], false, "رقم المركز", "مركز التكلفه");
    EXPECT_EQ(l.tableName,
              QStringLiteral("Costing INNER JOIN CostingData ON Costing.ID = CostingData.CostID"));
    EXPECT_EQ(l.fieldId, QStringLiteral("Costing.ID"));
    EXPECT_EQ(l.fieldNo, QStringLiteral("fNo"));
    EXPECT_EQ(l.fieldName, QStringLiteral("AName"));
    EXPECT_EQ(m.costCentreLookup(acc["1"], true, "", "").fieldName, QStringLiteral("EName"));
    // The condition text never holds the ID, which is passed in l.params.
    EXPECT_FALSE(l.condition.contains(parent)); // the ID is bound, not written into the text

    // l.params is copied into a Params list for bindAll.
    platform::Params params;
    for (const Variant& v : l.params)
        params.append(v);
    platform::Statement st(cnn, QStringLiteral("SELECT Costing.AccNo FROM %1 WHERE %2 ORDER BY Costing.AccNo")
                                    .arg(l.tableName, l.condition));
    st.bindAll(params);
    QStringList listed;
    while (st.step())
        listed.append(st.column(0).text());
    EXPECT_EQ(listed, (QStringList{"A", "C"}));

    // The chosen cost centre's lists get the new account appended.
    EXPECT_EQ(m.addToCostCentre(cc["A"], 77), 1);
    EXPECT_EQ(value("SELECT SubAccID FROM CostingData WHERE CostID = ?", {cc["A"]}).text(),
              QStringLiteral("5,%1,9,77").arg(parent));
}

TEST_F(CardEditorTest, DeletingAccountsTable)
{
    // 1 > 101 (leaf), 102 > 10201, 10202; 2 (leaf, a negative opening balance); 3 > 301; 4 > 401 > 40101.
    const auto ids = company->addCards({{"1", "_", "أ", "A"},
                                        {"101", "1", "أ١", "A1"},
                                        {"102", "1", "أ٢", "A2"},
                                        {"10201", "102", "أ٢١", "A21"},
                                        {"10202", "102", "أ٢٢", "A22"},
                                        {"2", "_", "ب", "B"},
                                        {"3", "_", "ج", "C"},
                                        {"301", "3", "ج١", "C1"},
                                        {"4", "_", "د", "D"},
                                        {"401", "4", "د١", "D1"},
                                        {"40101", "401", "د١١", "D11"}});
    // Card 2 gets a negative opening debit, which the later delete of 2 must refuse.
    company->exec("UPDATE CardAcc SET StartDebit = -5 WHERE AccNo = '2'");
    CardEditorModel m = accounts();

    struct Refused
    {
        QString setup;
        QString accNo;
        DeleteRefusal refusal;
    };
    // Each setup builds on the one before. 301 with an opening credit is refused, and so is its
    // parent 3. With the opening cleared and a negative BalanceDebit, the refusal becomes Balance.
    // With that cleared too, nothing stops it. checkDelete only checks and removes nothing.
    const QList<Refused> refusals = {
        {"UPDATE CardAcc SET StartCredit = 3 WHERE AccNo = '301'", "301", DeleteRefusal::OpeningBalance},
        {"", "3", DeleteRefusal::OpeningBalance}, // a card below has an opening balance
        {"UPDATE CardAcc SET StartCredit = 0, BalanceDebit = -1 WHERE AccNo = '301'", "301",
         DeleteRefusal::Balance},
        {"UPDATE CardAcc SET BalanceDebit = 0 WHERE AccNo = '301'", "301", DeleteRefusal::None},
    };
    for (const Refused& r : refusals) {
        if (!r.setup.isEmpty()) company->exec(r.setup);
        EXPECT_EQ(m.checkDelete(r.accNo), r.refusal) << r.accNo.toStdString();
    }
    // A line on 10202 refuses 10202 and its ancestors 102 and 1. A line on 40101 refuses its
    // grandparent 4.
    postLine(ids["10202"], 0);
    postLine(ids["40101"], 0);
    const int64_t cards = count("SELECT count(*) FROM CardAcc");
    for (const QString& no :
         {QStringLiteral("10202"), QStringLiteral("102"), QStringLiteral("1"), QStringLiteral("4")}) {
        EXPECT_EQ(m.deleteCard(no, nullptr), DeleteRefusal::JournalLines) << no.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc"), cards);

    // A leaf without lines goes; its parent's count falls and the parent's list loses it.
    ASSERT_EQ(m.deleteCard("101", nullptr), DeleteRefusal::None);
    // 1 had children 101 and 102, so its Haves drops to 1 and 101's ID leaves 1's list. The lock
    // flag is clear again.
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc WHERE AccNo = '101'"), 0);
    EXPECT_EQ(haves("CardAcc", "1"), 1);
    EXPECT_FALSE(common::listHoldsId(subCards("CardAcc", "1"), ids["101"]));
    EXPECT_TRUE(flagClear("CardAcc"));
    // A negative opening balance is a balance: refused.
    EXPECT_EQ(m.deleteCard("2", nullptr), DeleteRefusal::OpeningBalance);
    // Once the opening debit is 0, card 2 has no children or lines, and it goes.
    company->exec("UPDATE CardAcc SET StartDebit = 0 WHERE AccNo = '2'");
    EXPECT_EQ(m.deleteCard("2", nullptr), DeleteRefusal::None);

    // The lines gone, the subtree 102 goes whole; 1 keeps no child and holds its own ID.
    company->exec("DELETE FROM GaidDetails; DELETE FROM Gaid");
    // 102 goes with 10201 and 10202. 1 keeps no child, so its list is its own ID alone.
    ASSERT_EQ(m.deleteCard("102", nullptr), DeleteRefusal::None);
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc WHERE AccNo LIKE '102%'"), 0);
    EXPECT_EQ(haves("CardAcc", "1"), 0);
    EXPECT_EQ(subCards("CardAcc", "1"), QString::number(ids["1"]));
    // A middle card: its parent loses its ID and its children's.
    ASSERT_EQ(m.deleteCard("401", nullptr), DeleteRefusal::None);
    // Deleting 401 also takes 40101, so 4's list drops both IDs and keeps only its own.
    EXPECT_EQ(subCards("CardAcc", "4"), QString::number(ids["4"]));
    EXPECT_EQ(lists("CardAcc"), rebuiltLists("CardAcc"));
    // A number with no card gives Missing.
    EXPECT_EQ(m.deleteCard("nothing", nullptr), DeleteRefusal::Missing);
}

TEST_F(CardEditorTest, DeletingASubtreeReachesEveryLevel)
{
    // Fourteen levels under 1 beside a card 2 with a child; the rebuild is run on the whole chart.
    QList<Card> chart = chain(14);
    chart.append({{"2", "_", "ب", "B"}, {"201", "2", "ب١", "B1"}});
    company->addCards(chart);
    CardEditorModel m = accounts();
    // subtreeIds counts the card itself, giving fourteen for fourteen levels.
    EXPECT_EQ(m.subtreeIds("1").size(), 14);
    ASSERT_EQ(m.deleteCard("1", nullptr), DeleteRefusal::None);
    // Only 2 and 201 remain.
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc"), 2);
    // No card is left whose parent is missing.
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc c WHERE c.fFather <> '_' AND NOT EXISTS "
                    "(SELECT 1 FROM CardAcc p WHERE p.BranchID = c.BranchID AND p.AccNo = c.fFather)"),
              0);

    // A journal line on the deepest card stops the deletion of the whole chain.
    const auto ids = company->addCards(chain(14, QStringLiteral("7")));
    // The deepest card of the chain from 7 is 7 followed by thirteen 1s.
    postLine(ids[QStringLiteral("7") + QStringLiteral("1").repeated(13)], 0);
    EXPECT_EQ(m.deleteCard("7", nullptr), DeleteRefusal::JournalLines);
    // All fourteen cards of that chain stay.
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc WHERE AccNo LIKE '7%'"), 14);
}

TEST_F(CardEditorTest, CostCentresAreSavedAndDeletedWithTheirLists)
{
    const auto cc = company->addCards({{"1", "_", "الإدارة", "Admin", 1},
                                       {"101", "1", "المبيعات", "Sales", 1},
                                       {"102", "1", "المشتريات", "Buying", 1}},
                                      product::TreeLists::Compute, QStringLiteral("Costing"));
    const int64_t accounts = count("SELECT count(*) FROM CardAcc");
    CardEditorModel m = costCentres();

    // 1's children are 101 and 102, so 103 is proposed for cost centres just as for accounts.
    EXPECT_EQ(m.proposeNumber("1").number, QStringLiteral("103"));
    const SaveResult r = m.addCard("1", "103", " التسويق ", "Marketing");
    ASSERT_EQ(r.refusal, SaveRefusal::None);
    m.rebuildLists(r.accNo, nullptr);
    // The new centre takes fType 1 from its parent, and its Arabic name is stored trimmed. 1's
    // Haves goes from 2 to 3, and no account card is written.
    EXPECT_EQ(value("SELECT fType FROM Costing WHERE ID = ?", {r.id}).toLong(), 1);
    EXPECT_EQ(value("SELECT AccNameA FROM Costing WHERE ID = ?", {r.id}).text(), QStringLiteral("التسويق"));
    EXPECT_EQ(haves("Costing", "1"), 3);
    EXPECT_TRUE(common::listHoldsId(subCards("Costing", "1"), r.id));
    EXPECT_TRUE(flagClear("Costing"));
    EXPECT_EQ(count("SELECT count(*) FROM CardAcc"), accounts);

    // Journal lines name 101: it and its parent stay.
    company->exec(QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (%1, '5'), (%2, '6')")
                      .arg(cc["101"])
                      .arg(cc["102"]));
    // A journal line naming 101 as its cost centre and no account.
    postLine(0, cc["101"]);
    EXPECT_EQ(m.deleteCard("101", nullptr), DeleteRefusal::JournalLines);
    EXPECT_EQ(m.deleteCard("1", nullptr), DeleteRefusal::JournalLines);
    // 102 goes with its account lists; the parent's count and list follow.
    ASSERT_EQ(m.deleteCard("102", nullptr), DeleteRefusal::None);
    // 102's CostingData row goes with it, while 101's row stays. 1's Haves falls from 3 to 2, and
    // 102's ID leaves 1's list.
    EXPECT_EQ(count("SELECT count(*) FROM CostingData WHERE CostID = ?", {cc["102"]}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM CostingData WHERE CostID = ?", {cc["101"]}), 1);
    EXPECT_EQ(haves("Costing", "1"), 2);
    EXPECT_FALSE(common::listHoldsId(subCards("Costing", "1"), cc["102"]));
    EXPECT_TRUE(flagClear("Costing"));
}
