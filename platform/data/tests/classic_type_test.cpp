// The classic type codes read from declared types, and reading a visible row without moving.
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "testkit/testkit.h"

using namespace platform;

TEST(ClassicType, FromDeclaredTypes)
{
    // Declared types map to numbered classic codes. Matching ignores case, as the lowercase
    // "unsigned big int" shows, and parameters or COLLATE do not change the result.
    const QList<std::pair<const char*, int>> cases = {
        {"INTEGER", 2},
        {"SMALLINT", 2},
        {"SHORT", 2},
        {"LONG", 3},
        {"INT", 3},
        {"COUNTER", 3},
        {"REAL", 4},
        {"SINGLE", 4},
        {"DOUBLE", 5},
        {"FLOAT", 5},
        {"CURRENCY", 6},
        {"MONEY", 6},
        {"DATETIME", 7},
        {"YESNO", 11},
        {"BIT", 11},
        {"DECIMAL(10,2)", 14},
        {"BYTE", 17},
        {"TINYINT", 17},
        {"BIGINT", 20},
        {"NUMERIC", 131},
        {"VARCHAR(50) COLLATE NOCASE", 202},
        {"TEXT COLLATE NOCASE", 203},
        {"BLOB", 205},
        {"", 0},
        {"unsigned big int", 20},
    };
    for (const auto& [decl, code] : cases) {
        SCOPED_TRACE(decl);
        EXPECT_EQ(classicTypeOf(QString::fromLatin1(decl)), code);
    }
    // The second argument turns INTEGER's 2 into 3.
    EXPECT_EQ(classicTypeOf(QStringLiteral("INTEGER"), true), 3);
}

TEST(ClassicType, FieldsOfARecordsetAndRowsReadWithoutMoving)
{
    testkit::TempDir dir;
    OpenOptions o;
    o.create = true;
    auto cnn = Connection::open(dir.file(QStringLiteral("T.MDB")), o);
    cnn->executeScript(
        QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, S INTEGER, B BYTE, "
                       "L LONG, N VARCHAR(10));"
                       "INSERT INTO T (S, B, L, N) VALUES (1, 2, 3, 'a');"
                       "INSERT INTO T (S, B, L, N) VALUES (4, 5, 6, 'b');"));
    Recordset rs(cnn, QStringLiteral("SELECT ID, S, B, L, N, S + 1 AS E FROM T ORDER BY ID"));
    // ID is declared INTEGER but, as the primary key, reads 3, like the second-argument case
    // above. S, also INTEGER, reads 2.
    EXPECT_EQ(rs.field(QStringLiteral("id")).classicType(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("S")).classicType(), 2);
    EXPECT_EQ(rs.field(QStringLiteral("B")).classicType(), 17);
    EXPECT_EQ(rs.field(QStringLiteral("L")).classicType(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("N")).classicType(), 202);
    EXPECT_EQ(rs.field(QStringLiteral("E")).classicType(), 0);
    // Field::type() folds them together.
    EXPECT_EQ(rs.field(QStringLiteral("S")).type(), rs.field(QStringLiteral("B")).type());

    // valueAt takes a 1-based row and a 0-based column: row 2, column 4 is N of the second row.
    // The current position stays 1.
    EXPECT_EQ(rs.valueAt(2, 4).asString(), QStringLiteral("b"));
    EXPECT_EQ(rs.absolutePosition(), 1);
    // After the filter only the row with N 'b' is visible, so row 1 is that row and its S is 4.
    rs.setFilter({{QStringLiteral("N"), Criterion::Op::Eq, Variant(QStringLiteral("b"))}});
    EXPECT_EQ(rs.valueAt(1, 1).asLong(), 4);
    // Row 2 is beyond the one visible row, which gives NoCurrentRecord. Column 9 is beyond the six
    // columns, which gives ItemNotFound.
    EXPECT_EQ(testkit::errorOf([&] { rs.valueAt(2, 1); }), err::NoCurrentRecord);
    EXPECT_EQ(testkit::errorOf([&] { rs.valueAt(1, 9); }), err::ItemNotFound);
}
