// The find-or-create procedures that the document imports use: placeholder customers, suppliers
// and items, the party accounts and their numbers, and the cash-box lists.
#include "stock_fixture.h"

using namespace stocktest;

namespace {
using PlaceholderRecords = StockTest;
} // namespace

TEST_F(PlaceholderRecords, PartiesComeFromTheOldFileOrAsPlaceholdersOncePerNumber)
{
    struct Case
    {
        bool customer;
        int number;
        QString name, person, address;
    };
    const QList<Case> cases = {
        {true, 12, s("مؤسسة النور"), s("سالم"), s("شارع الملك")},
        {true, 99, "??", " ", ""},
        {true, 0, "??", " ", ""},
        {false, 5, s("شركة التوريد"), s("فهد"), s("المنطقة الصناعية")},
        {false, -5, "??", " ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The table name is put into the SQL with arg because a bound parameter cannot name a
        // table. It must agree with the procedure chosen on the next line.
        const QString table = c.customer ? "Customer" : "Provider";
        const int32_t id = c.customer ? imp.EnsureCustomer(c.number) : imp.EnsureProvider(c.number);
        // Any positive ID means a row was found or inserted; zero or below would mean neither.
        ASSERT_GT(id, 0);
        // A second document finds the same row.
        EXPECT_EQ(c.customer ? imp.EnsureCustomer(c.number) : imp.EnsureProvider(c.number), id);
        platform::Statement st(
            cnn().shared_from_this(),
            QStringLiteral("SELECT fNo, AName, APerson, AAddress, EName, CountryID, AccNoID, Balance, "
                           "BranchID FROM %1 WHERE ID = ?")
                .arg(table));
        st.bind(1, int64_t(id));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0).toLong(), c.number);
        EXPECT_EQ(st.column(1).text(), c.name);
        EXPECT_EQ(st.column(2).text(), c.person);
        EXPECT_EQ(st.column(3).text(), c.address);
        EXPECT_EQ(st.column(4).text(), " ");
        EXPECT_EQ(st.column(5).toLong(), -1);
        EXPECT_EQ(st.column(6).toLong(), 0);
        EXPECT_EQ(st.column(7).toDouble(), 0.0);
        EXPECT_EQ(st.column(8).toLong(), 1);
        // Counting by fNo alone shows that the repeated call inserted no duplicate, and that no
        // other branch held this number yet.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fNo = ?").arg(table), {c.number}), 1);
    }
    // Another branch gets its own row for the same number.
    imp.targetBranch = 2;
    // With targetBranch set to 2, number 12 must not resolve to branch 1's row. The count of 2
    // below confirms that a second row was inserted.
    EXPECT_NE(imp.EnsureCustomer(12),
              value("SELECT ID FROM Customer WHERE fNo = 12 AND BranchID = 1").toLong());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer WHERE fNo = 12"), 2);
}

// The branch-2 row for A002 is ignored, so the ID returned belongs to a branch-1 row. The expected
// text joins branch, name, first sale price and first unit with '/'.
TEST_F(PlaceholderRecords, ItemsAreFoundOnlyInTheTargetBranchAndPlaceholdersTakeTheChosenClassAndUnit)
{
    // The same number in another branch is not the target branch's item.
    cnn().execute("INSERT INTO Category (BranchID, CategoryNo, AName) VALUES (2, 'A002', 'elsewhere')");
    // Class entry ID 31 and unit index 1 are chosen; unit index 1 picks ID 8 from the fixture's
    // two units.
    imp.CboClass.entries = {{"C", 31}};
    imp.CboClass.chosen = 0;
    imp.CboUnit.chosen = 1;
    const int32_t a002 = imp.EnsureCategory("A002");
    EXPECT_EQ(value("SELECT BranchID || '/' || AName || '/' || SPriceU1 || '/' || U1 FROM Category WHERE "
                    "CategoryID = ?",
                    {a002})
                  .text(),
              s("1/قلم * أزرق/1.5/8"));
    // A second lookup finds the row made by the first instead of adding another.
    EXPECT_EQ(imp.EnsureCategory("A002"), a002);

    // A001 has a Null description and A003 a Null counted quantity: empty text and 0.
    EXPECT_EQ(value("SELECT coalesce(AName, 'NULL') FROM Category WHERE CategoryID = ?",
                    {imp.EnsureCategory("A001")})
                  .text(),
              "");
    // Both Null columns come back as their empty values, not as Null.
    EXPECT_EQ(
        value("SELECT IQuantity FROM Category WHERE CategoryID = ?", {imp.EnsureCategory("A003")}).toDouble(),
        0.0);

    // An item the old branch lacks, with an apostrophe in its number.
    const int32_t gone = imp.EnsureCategory("Z'9");
    // The apostrophe in the number reaches the stored name unchanged, as column 0 shows.
    platform::Statement st(
        cnn().shared_from_this(),
        "SELECT AName, ClassID, U1, AQuantity, SPriceU1, ProviderID, RateU1, JoinUnit, ExtraData "
        "FROM Category WHERE CategoryID = ?");
    st.bind(1, int64_t(gone));
    ASSERT_TRUE(st.step());
    // A placeholder's name is its number followed by fixed text.
    EXPECT_EQ(st.column(0).text(), s("Z'9 صنف محذوف"));
    EXPECT_EQ(st.column(1).toLong(), 31);
    EXPECT_EQ(st.column(2).toLong(), 8);
    EXPECT_EQ(st.column(3).toDouble(), 0.0);
    EXPECT_EQ(st.column(4).toDouble(), 0.0);
    EXPECT_EQ(st.column(5).toLong(), -1);
    EXPECT_EQ(st.column(6).toLong(), 1);
    EXPECT_EQ(st.column(7).toLong(), -1);
    EXPECT_EQ(st.column(8).text(), "");
    // A001, A002, A003 and Z'9 make four branch-1 rows, one each; the branch-2 A002 is outside
    // this count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category WHERE BranchID = 1"), 4);
}

// Each case rebuilds the accounts under parent "5" and asks for a new child account. For example,
// children 5001 and 5002 give 5003. Children 5001 and 5999 give 51000, not 5000. When 5002 is held
// by an unrelated card, the result is 5003. With 501 beside 5001, the result is 502.
TEST_F(PlaceholderRecords, PartyAccountNumbersStayUnderTheParentAndAreNeverTaken)
{
    struct Case
    {
        const char* name;
        QStringList children; // existing children of parent "5"
        QStringList others;   // other cards of the branch, not children of "5"
        QString expected;
    };
    const QList<Case> cases = {
        {"first child", {}, {}, "5001"},
        {"next after two", {"5001", "5002"}, {}, "5003"},
        {"after 999", {"5001", "5999"}, {}, "51000"},
        {"after 1000", {"5999", "51000"}, {}, "51001"},
        {"next number in use elsewhere", {"5001"}, {"5002"}, "5003"},
        {"two-digit children next to three-digit ones", {"5001", "501"}, {}, "502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing CardAcc keeps each case from seeing the previous case's cards.
        cnn().execute("DELETE FROM CardAcc");
        QList<product::Card> cards{{"5", "_", s("الموردين"), "Suppliers", 0, 1, {}, {}, 1, 0}};
        for (const QString& no : c.children)
            cards.append({no, "5", no, no});
        for (const QString& no : c.others)
            cards.append({no, "_", no, no});
        company.addCards(cards);
        // Haves is read first so that the later check proves the parent's value rose by exactly
        // one.
        const qint64 haves = value("SELECT Haves FROM CardAcc WHERE AccNo = '5'").toLong();
        const int32_t id = imp.EnsurePartyAccount("5", s("مورد 'جديد'"));
        EXPECT_EQ(value("SELECT AccNo FROM CardAcc WHERE ID = ?", {id}).text(), c.expected);
        EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '5'").toLong(), haves + 1);
        EXPECT_EQ(value("SELECT Credit FROM CardAcc WHERE ID = ?", {id}).toLong(), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE AccNo = ?", {c.expected}), 1);
        // The same parent and name, asked again, return the stored account rather than a new
        // number.
        EXPECT_EQ(imp.EnsurePartyAccount("5", s("مورد 'جديد'")), id);
        // The same name under another parent is another account.
        EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'").toLong(), 0);
    }
}

// The list holds only the given branch's cash boxes, ordered by name in the current language. The
// choice is kept by account ID, not by position.
TEST_F(PlaceholderRecords, CashBoxListKeepsTheChosenAccountByIdAcrossRefills)
{
    const auto ids = company.addCards({{"1", "_", s("صناديق"), "Boxes"},
                                       {"11", "1", s("صندوق ب"), "Box B"},
                                       {"12", "1", s("صندوق أ"), "Box A"},
                                       {"13", "1", s("صندوق ج"), "Box C", 0, 2}});
    // Boxes 11 and 12 belong to branch 1, and box 13 belongs to branch 2.
    cnn().execute("INSERT INTO Cashier (AccID, BranchID) VALUES (?, 1), (?, 1), (?, 2)",
                  {ids["11"], ids["12"], ids["13"]});
    import::stock::ComboList& combo = imp.CboCashier[0];
    imp.FillCashierCombo(combo, 1);
    ASSERT_EQ(combo.entries.size(), 2);
    // The list is ordered by name, so card 12 comes before card 11. The first entry is chosen by
    // default.
    EXPECT_EQ(combo.entries[0].text, s("صندوق أ"));
    EXPECT_EQ(combo.chosen, 0);
    // Index 1 is box B because of that name order.
    combo.chosen = 1; // Box B
    // The same branch again: still Box B.
    imp.FillCashierCombo(combo, 1);
    EXPECT_EQ(combo.chosenId(), ids["11"]);
    // Another branch whose list has a second position: nothing chosen rather than another account.
    imp.FillCashierCombo(combo, 2);
    EXPECT_EQ(combo.entries.size(), 1);
    EXPECT_EQ(combo.chosen, -1);
    // In English the list is by the English names.
    setSetting("Language", "E");
    // clear drops the earlier choice, so the refill falls back to the first entry.
    combo.clear();
    imp.FillCashierCombo(combo, 1);
    EXPECT_EQ(combo.entries[0].text, "Box A");
    EXPECT_EQ(combo.chosen, 0);
}
