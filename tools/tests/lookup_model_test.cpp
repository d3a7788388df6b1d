// The lookup's rules without a window: fields and orders, the statement, the one-statement check and
// the search over fetched rows.
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "testkit/testkit.h"
#include "tools/lookups/browse_model.h"

#include <QFile>

using namespace tools::lookups;
using platform::Connection;
using platform::Recordset;

// Each field is parsed once as the number field and once as the name field. The column is the
// alias, or the bare name when there is none, upper-cased. The order is the expression before the
// alias, upper-cased, so "AccNameA as Name" gives NAME and ACCNAMEA. The alias word is matched as
// "as", "AS" and "As" alike.
TEST(LookupFields, ColumnsAndOrdersFromTheCallersFields)
{
    struct Case
    {
        const char* field;
        const char* column;
        const char* order;
    };
    const Case cases[] = {
        {"CardAcc.AccNo", "ACCNO", "CARDACC.ACCNO"},  {"AccNameA as Name", "NAME", "ACCNAMEA"},
        {"Costing.fNo AS Num", "NUM", "COSTING.FNO"}, {"fNo", "FNO", "FNO"},
        {"AName As Arabic", "ARABIC", "ANAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The other field is passed as "x" with an empty fourth field, so only the field under
        // test shapes noColumn and noOrder.
        const BrowseFields asNumber = parseBrowseFields(QString::fromUtf8(c.field), QStringLiteral("x"),
                                                        QStringLiteral("id"), QString());
        EXPECT_EQ(asNumber.noColumn, QString::fromUtf8(c.column));
        EXPECT_EQ(asNumber.noOrder, QString::fromUtf8(c.order));
        const BrowseFields asName = parseBrowseFields(QStringLiteral("x"), QString::fromUtf8(c.field),
                                                      QStringLiteral("id"), QString());
        EXPECT_EQ(asName.nameColumn, QString::fromUtf8(c.column));
        EXPECT_EQ(asName.nameOrder, QString::fromUtf8(c.order));
    }
}

// The select list is the id as given, then the name field and the number field upper-cased with
// the alias kept. The WHERE text goes in unchanged, so its trailing space leaves two spaces before
// Order By. The last argument picks the number's order (true) or the name's (false).
TEST(LookupFields, TheStatementAsText)
{
    const BrowseFields f = parseBrowseFields(QStringLiteral("Costing.fNo as Num"), QStringLiteral("AName"),
                                             QStringLiteral("Costing.ID"), QString());
    // The id field is kept as passed, not upper-cased.
    EXPECT_EQ(f.idField, QStringLiteral("Costing.ID"));
    EXPECT_EQ(browseStatement(f, QStringLiteral("COSTING"), QStringLiteral("ID >0 "), true),
              QStringLiteral("Select Costing.ID,ANAME,COSTING.FNO AS NUM From COSTING WHERE ID >0  Order By "
                             "COSTING.FNO"));
    EXPECT_EQ(browseStatement(f, QStringLiteral("COSTING"), QStringLiteral("ID >0 "), false),
              QStringLiteral(
                  "Select Costing.ID,ANAME,COSTING.FNO AS NUM From COSTING WHERE ID >0  Order By ANAME"));
    // A fourth field is appended after the number column exactly as typed, not upper-cased.
    const BrowseFields third = parseBrowseFields(QStringLiteral("CategoryNo"), QStringLiteral("AName"),
                                                 QStringLiteral("CategoryID"), QStringLiteral("AQuantity"));
    EXPECT_EQ(browseStatement(third, QStringLiteral("CATEGORY"), QStringLiteral("1=1"), true),
              QStringLiteral("Select CategoryID,ANAME,CATEGORYNO,AQuantity From CATEGORY WHERE 1=1 Order By "
                             "CATEGORYNO"));
}

namespace {

// A small table of every kind the search tells apart.
class LookupSearchTest : public ::testing::Test
{
protected:
    // Each test gets a new file with five rows, IDs 1 to 5 in insert order. Name compares without
    // case, so "apple" and "Apple" are equal. The values are picked so each search below lets a
    // different set through: No is 0, 5, 10, 15, 1500 and Small is 12, 120, 3, 4, 5.
    void SetUp() override
    {
        platform::OpenOptions o;
        o.create = true;
        cnn = Connection::open(dir.file(QStringLiteral("S.MDB")), o);
        cnn->executeScript(QStringLiteral(
            "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, No LONG, Name VARCHAR(50) COLLATE NOCASE,"
            " Small INTEGER, Price CURRENCY);"
            "INSERT INTO T (No, Name, Small, Price) VALUES (0, 'Apple', 12, 1.5);"
            "INSERT INTO T (No, Name, Small, Price) VALUES (5, 'Banana', 120, 2);"
            "INSERT INTO T (No, Name, Small, Price) VALUES (10, 'apple pie', 3, 10);"
            "INSERT INTO T (No, Name, Small, Price) VALUES (15, 'O''Brien', 4, 0);"
            "INSERT INTO T (No, Name, Small, Price) VALUES (1500, 'Big Apple', 5, 1500);"));
        // Ordered by ID so that column 0 of each fetched position is the row's ID and the lists
        // below come out in ID order.
        rs = std::make_unique<Recordset>(
            cnn, QStringLiteral("SELECT ID, No, Name, Small, Price FROM T ORDER BY ID"));
    }

    // The IDs the search lets through.
    QList<int> search(const SearchInput& in, const QString& column)
    {
        // planSearch is given the column's classic type, so the same input can be searched as a
        // number or as text. applySearch filters rs in place, and the rows still visible are read
        // back.
        applySearch(*rs, planSearch(in, column, rs->field(column).classicType()));
        QList<int> ids;
        // Positions run from 1 to recordCount inclusive.
        for (int64_t p = 1; p <= rs->recordCount(); ++p)
            ids << int(rs->valueAt(p, 0).asLong());
        return ids;
    }

    // A search and the IDs it must let through.
    struct SearchCase
    {
        const char* what;
        SearchInput in;
        const char* column;
        QList<int> ids;
    };
    void expectSearches(const QList<SearchCase>& cases)
    {
        for (const SearchCase& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(search(c.in, QString::fromUtf8(c.column)), c.ids);
        }
    }

    // Members are destroyed in reverse order, so rs and cnn go before dir.
    testkit::TempDir dir;
    std::shared_ptr<Connection> cnn;
    std::unique_ptr<Recordset> rs;
};

// join 0 joins the two values with AND and 1 with OR. match 0, 1 and 2 are any part, start and
// whole. field is 0 for the number columns and 1 for the text ones below, and -1 is used where no
// field is chosen.
SearchInput input(const char* t1, const char* t2, int field, int match, int join = 0, bool shortCopy = false)
{
    SearchInput in;
    in.text1 = QString::fromUtf8(t1);
    in.text2 = QString::fromUtf8(t2);
    in.field = field;
    in.match = match;
    in.joinIndex = join;
    in.shortCopy = shortCopy;
    return in;
}

} // namespace

TEST_F(LookupSearchTest, SearchesByTheColumnsTypeOverTheFetchedRows)
{
    // Traced on No = 0, 5, 10, 15, 1500: any part with 5 keeps No >= 5 (IDs 2 to 5), start keeps
    // No > 5 (3 to 5) and whole keeps No = 5 (2). "abc" reads as 0, so >= 0 keeps all rows and = 0
    // keeps ID 1. On Price, >= 2 keeps 2, 10 and 1500 (IDs 2, 3, 5). The blank second text makes
    // "a" AND " " match only names holding a space.
    const QList<SearchCase> cases = {
        // numbers: any part ">=", start ">", whole "="
        {"number any part", input("5", "", 0, 0), "No", {2, 3, 4, 5}},
        {"number start", input("5", "", 0, 1), "No", {3, 4, 5}},
        {"number whole", input("5", "", 0, 2), "No", {2}},
        {"thousands separators go", input("1,500", "", 0, 2), "No", {5}},
        {"no number compares with 0", input("abc", "", 0, 0), "No", {1, 2, 3, 4, 5}},
        {"no number, whole", input("abc", "", 0, 2), "No", {1}},
        {"second number OR", input("5", "15", 0, 2, 1), "No", {2, 4}},
        {"second number AND", input("5", "15", 0, 2, 0), "No", {}},
        {"second number 0 ignored", input("5", "0", 0, 2, 1), "No", {2}},
        {"second number below 0 ignored", input("5", "-3", 0, 2, 1), "No", {2}},
        {"currency is a number", input("2", "", 0, 0), "Price", {2, 3, 5}},
        // text: the untrimmed text anywhere, at the start or as the whole field
        {"text any part", input("apple", "", 1, 0), "Name", {1, 3, 5}},
        {"text start", input("apple", "", 1, 1), "Name", {1, 3}},
        {"text whole", input("apple", "", 1, 2), "Name", {1}},
        {"untrimmed", input("apple ", "", 1, 0), "Name", {3}},
        {"second text AND", input("apple", "pie", 1, 0, 0), "Name", {3}},
        {"second text OR", input("banana", "big", 1, 0, 1), "Name", {2, 5}},
        {"blank second text is used", input("a", " ", 1, 0, 0), "Name", {3, 5}},
        {"an apostrophe is a character", input("o'b", "", 1, 1), "Name", {4}},
        // a small integer is searched as text: "12" in any part finds 12 and 120, not 3
        {"small integer as text", input("12", "", 1, 0), "Small", {1, 2}},
        {"small integer start", input("1", "", 1, 1), "Small", {1, 2}},
    };
    expectSearches(cases);
}

// "AB1 x 500" fits "a_" and "0%" only if "_" and "%" are wildcards, and "a*b?" is the only name
// holding "*" or "?". A literal "%" at the start matches no name, where a wildcard would match
// every one.
TEST_F(LookupSearchTest, TypedWildcardCharactersAreThemselvesInEveryMatchMode)
{
    // Rows that a wildcard reading of "_", "%", "[" or "*" would let through as well.
    cnn->execute(QStringLiteral("INSERT INTO T (No, Name) VALUES (1600, 'A_1 [x] 50%'), (1700, 'AB1 x 500'), "
                                "(1800, 'a*b?')"));
    // The recordset was filled in SetUp; requery reads it again so the rows inserted here, IDs 6
    // to 8, are searched.
    rs->requery();
    const QList<SearchCase> cases = {
        {"underscore any part", input("_", "", 1, 0), "Name", {6}},
        {"underscore start", input("a_", "", 1, 1), "Name", {6}},
        {"underscore whole", input("A_1 [x] 50%", "", 1, 2), "Name", {6}},
        {"percent any part", input("0%", "", 1, 0), "Name", {6}},
        {"percent start", input("%", "", 1, 1), "Name", {}},
        {"bracket any part", input("[x]", "", 1, 0), "Name", {6}},
        {"star and question mark any part", input("a*", "?", 1, 0, 1), "Name", {8}},
        {"second value literal too", input("apple", "_", 1, 0, 1), "Name", {1, 3, 5, 6}},
        {"star and question mark whole", input("a*b?", "", 1, 2), "Name", {8}},
        {"star alone", input("*", "", 1, 0), "Name", {8}},
    };
    expectSearches(cases);
}

TEST_F(LookupSearchTest, BlankFirstValueShowsEveryRowAndTheSecondAloneNeverFilters)
{
    EXPECT_EQ(search(input("apple", "", 1, 0), QStringLiteral("Name")).size(), 3);
    // A first value of only spaces clears the three-row filter whatever the second value is, so
    // all five IDs come back and isFiltered is false.
    EXPECT_EQ(search(input("   ", "banana", 1, 0), QStringLiteral("Name")), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(rs->isFiltered());
    EXPECT_EQ(search(input("", "banana", 1, 0, 1), QStringLiteral("Name")).size(), 5);
    // Rows written since the filling show up when the first value is emptied (the rows are read
    // again).
    cnn->execute(QStringLiteral("INSERT INTO T (No, Name) VALUES (20, 'Cherry')"));
    // Six rows: the five from SetUp plus Cherry.
    EXPECT_EQ(search(input(" ", "", 1, 0), QStringLiteral("Name")).size(), 6);
    // No search field chosen: the filter stays as it was.
    search(input("apple", "", 1, 2), QStringLiteral("Name"));
    // With field -1 and "banana", the whole-name "apple" filter from the line above, one row,
    // stays in force. 202 is the classic type that Name reports in the column-type test below.
    applySearch(*rs, planSearch(input("banana", "", -1, 0), QStringLiteral("Name"), 202));
    EXPECT_EQ(rs->recordCount(), 1);
}

TEST_F(LookupSearchTest, TheShorterCopySearchesOneValueAndKeepsThousandsSeparators)
{
    // "1,500" read plainly is 1.
    EXPECT_EQ(search(input("1,500", "", 0, 2, 0, true), QStringLiteral("No")), QList<int>{});
    // With shortCopy, "1,500" is 1: whole finds no No equal to 1, and start keeps No > 1, IDs 2 to
    // 5.
    EXPECT_EQ(search(input("1,500", "", 0, 1, 0, true), QStringLiteral("No")), (QList<int>{2, 3, 4, 5}));
    // Only the first value is searched, so the OR with "apple" adds nothing.
    EXPECT_EQ(search(input("banana", "apple", 1, 0, 1, true), QStringLiteral("Name")), QList<int>{2});
}

// These codes are what planSearch receives in search(). No and the autonumber ID share code 3,
// which isNumberSearchType accepts. Small's code 2 is refused, so Small is searched as text.
TEST_F(LookupSearchTest, ColumnTypesTellSmallIntegersFromLongOnes)
{
    EXPECT_EQ(rs->field(QStringLiteral("ID")).classicType(), 3); // the autonumber key
    EXPECT_EQ(rs->field(QStringLiteral("No")).classicType(), 3);
    EXPECT_EQ(rs->field(QStringLiteral("Small")).classicType(), 2);
    EXPECT_EQ(rs->field(QStringLiteral("Price")).classicType(), 6);
    EXPECT_EQ(rs->field(QStringLiteral("Name")).classicType(), 202);
    EXPECT_TRUE(isNumberSearchType(3));
    EXPECT_FALSE(isNumberSearchType(2));
    EXPECT_FALSE(isNumberSearchType(131));
}

// A single select passes, even with a trailing semicolon and a line comment. A second statement
// after the semicolon is refused even when it too is a select, and so is a lone DELETE, each with
// err::DataEngine.
TEST_F(LookupSearchTest, OnlyOneReadingStatementIsAccepted)
{
    const QString ok = QStringLiteral("Select ID,NAME,NO From T WHERE ID > 0 Order By NO");
    // errorOf gives 0 when the call raises no error.
    EXPECT_EQ(testkit::errorOf([&] { checkReadOnlyStatement(*cnn, ok); }), 0);
    EXPECT_EQ(testkit::errorOf([&] { checkReadOnlyStatement(*cnn, ok + QStringLiteral(";  -- note")); }), 0);
    const QStringList refused = {
        QStringLiteral("Select ID From T WHERE 1; DELETE FROM T"),
        QStringLiteral("Select ID From T WHERE 1; Select 2"),
        QStringLiteral("DELETE FROM T WHERE 1"),
    };
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(testkit::errorOf([&] { checkReadOnlyStatement(*cnn, sql); }), platform::err::DataEngine);
    }
    // Still five rows: none of the refused statements changed T.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM T")).asLong(), 5);
}
