// Recordset: moves, fields, Filter/Find/Sort in memory, write-through by key, long binary chunks.
#include "data_fixture.h"

#include <sqlite3.h>

using namespace platform;
using datatest::expectError;
using Op = Criterion::Op;

namespace {

// Customer mixes a NOCASE name and code, a defaulted Balance and fActive, a nullable Visits and a
// LONGBINARY Photo.
const char* kRecordsetSchema =
    "CREATE TABLE Customer (ID INTEGER PRIMARY KEY AUTOINCREMENT, AName VARCHAR(50) COLLATE NOCASE NOT NULL,"
    " Balance DOUBLE DEFAULT 0, Visits LONG, fActive YESNO DEFAULT 0, Code VARCHAR(5) COLLATE NOCASE,"
    " Photo LONGBINARY);"
    "CREATE TABLE Note (Body TEXT, Amount INTEGER);"; // no key of its own: reached by rowid

// Each test gets a fresh RS.MDB holding the five customers below, with IDs 1 to 5 in list order.
class RecordsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cnn = datatest::makeFile(dir.file(QStringLiteral("RS.MDB")), QString::fromLatin1(kRecordsetSchema));
        // The rows hold the edge cases the tests use: an apostrophe, a lowercase name, an Arabic
        // name, a Null Visits and Code, and two balances of 10.5 that tie in sorts.
        const QList<Params> rows = {
            {"Ali", 10.5, 3, true, "A1"},
            {"O'Brien", -2, 1, false, "B2"},
            {"sami", 100, Variant::null(), true, Variant::null()},
            {"علي", 0, 7, false, "C3"},
            {"Zed", 10.5, 2, true, "D4"},
        };
        for (const Params& r : rows)
            cnn->execute(QStringLiteral("INSERT INTO Customer (AName, Balance, Visits, fActive, Code) VALUES "
                                        "(?, ?, ?, ?, ?)"),
                         r);
    }
    // Walks from the first record to EOF under the current filter and sort, leaving the recordset
    // at EOF.
    QStringList names(Recordset& rs)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs[QStringLiteral("AName")].text();
        return out;
    }
    testkit::TempDir dir;
    std::shared_ptr<Connection> cnn;
};

// Counts the statements a connection runs while it lives.
class StatementCounter
{
public:
    // Registers a statement trace on the connection's engine handle with this object as its
    // context, so each statement the engine starts bumps count.
    explicit StatementCounter(Connection& c) : m_db(c.handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCounter::onTrace, this);
    }
    // Clearing the trace needs the handle still open, so a counter must be destroyed before its
    // connection closes.
    ~StatementCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int count = 0;

private:
    // Trace callback for SQLITE_TRACE_STMT; the context pointer is the counter that registered it.
    static int onTrace(unsigned, void* self, void*, void*)
    {
        ++static_cast<StatementCounter*>(self)->count;
        return 0;
    }
    sqlite3* m_db;
};

} // namespace

TEST_F(RecordsetTest, MovesAndPositionsOverExactRecordCount)
{
    // Balance >= 0 keeps IDs 1, 3, 4 and 5. The count is 4, and a newly opened recordset sits on
    // the first of them at position 1.
    Recordset rs(cnn, QStringLiteral("SELECT * FROM Customer WHERE Balance >= ? ORDER BY ID"), {0});
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), 1);
    rs.moveLast();
    EXPECT_EQ(rs[QStringLiteral("aname")].text(), QStringLiteral("Zed"));
    EXPECT_EQ(rs.absolutePosition(), 4);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // Positions are 1-based. Past the last record the position is PosEOF, and both field reads and
    // moveNext raise NoCurrentRecord.
    EXPECT_EQ(rs.absolutePosition(), Recordset::PosEOF);
    expectError(err::NoCurrentRecord, [&] { rs[QStringLiteral("AName")].value(); });
    expectError(err::NoCurrentRecord, [&] { rs.moveNext(); });
    // From EOF, one step back returns to the last record, ID 5.
    rs.movePrevious();
    EXPECT_EQ(rs[0].value(), Variant(5));
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), Recordset::PosBOF);
    expectError(err::NoCurrentRecord, [&] { rs[QStringLiteral("AName")].text(); });
    expectError(err::NoCurrentRecord, [&] { rs.movePrevious(); });
    // Position 3 of IDs 1, 3, 4 and 5 is ID 4. Position 5 exceeds the count of 4 and raises
    // InvalidProcedureCall.
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("علي"));
    expectError(err::InvalidProcedureCall, [&] { rs.setAbsolutePosition(5); });

    // An empty ValueList bound to IN yields no rows rather than an error, and the empty recordset
    // is at BOF and EOF at once.
    Recordset none(cnn, QStringLiteral("SELECT * FROM Customer WHERE ID IN (?)"), {ValueList{}});
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_TRUE(none.bof());
    EXPECT_TRUE(none.eof());
    expectError(err::NoCurrentRecord, [&] { none.field(0).value(); });
}

TEST_F(RecordsetTest, FieldsByNameAndIndexWithTheirDeclaredTypes)
{
    // A bare table name opens every column of the table, and the result is updatable.
    Recordset rs(cnn, QStringLiteral("Customer"));
    EXPECT_TRUE(rs.isUpdatable());
    EXPECT_EQ(rs.fieldCount(), 7);
    // Name lookup ignores letter case, while name() keeps the case used in the schema.
    EXPECT_EQ(rs.field(QStringLiteral("ANAME")).index(), 1);
    EXPECT_EQ(rs[1].name(), QStringLiteral("AName"));
    EXPECT_EQ(rs[QStringLiteral("AName")].declaredType(), QStringLiteral("VARCHAR(50)"));
    EXPECT_EQ(rs[QStringLiteral("AName")].definedSize(), 50);
    EXPECT_EQ(rs[QStringLiteral("AName")].type(), DataType::Text);
    EXPECT_EQ(rs[QStringLiteral("Balance")].type(), DataType::Double);
    EXPECT_EQ(rs[QStringLiteral("Visits")].type(), DataType::Integer);
    EXPECT_EQ(rs[QStringLiteral("Photo")].type(), DataType::Binary);
    EXPECT_EQ(rs[QStringLiteral("fActive")].type(), DataType::YesNo);
    const QString msg = expectError(err::ItemNotFound, [&] { rs.field(QStringLiteral("Missing")); });
    EXPECT_TRUE(msg.contains(QStringLiteral("Missing")));
    // Indexes run from 0 to 6 here, so 7 names no field.
    expectError(err::ItemNotFound, [&] { rs.field(7); });
    EXPECT_EQ(rs.fieldNames().first(), QStringLiteral("ID"));
}

TEST_F(RecordsetTest, YesNoFieldReadsTrueAndFalseAndStoresMinusOne)
{
    // Yes/No values read as Bool: the first row, Ali, is True and the second, O'Brien, is False.
    Recordset rs(cnn, QStringLiteral("SELECT ID, fActive FROM Customer ORDER BY ID"));
    EXPECT_EQ(rs[QStringLiteral("fActive")].text(), QStringLiteral("True"));
    EXPECT_EQ(rs[QStringLiteral("fActive")].value().type(), Variant::Type::Bool);
    rs.moveNext();
    EXPECT_EQ(rs[QStringLiteral("fActive")].text(), QStringLiteral("False"));
    // The text True is taken as true and stored as -1, as the raw read below shows, while the
    // recordset keeps showing True.
    rs[QStringLiteral("fActive")] = QStringLiteral("True");
    rs.update();
    EXPECT_EQ(rs[QStringLiteral("fActive")].text(), QStringLiteral("True"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT fActive FROM Customer WHERE ID = 2")).asLong(), -1);
    rs[QStringLiteral("fActive")] = 0;
    rs.update();
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT fActive FROM Customer WHERE ID = 2")).asLong(), 0);
    // Text that is neither True nor False is refused at assignment, before any update.
    expectError(err::TypeMismatch, [&] { rs[QStringLiteral("fActive")] = QStringLiteral("maybe"); });
}

TEST_F(RecordsetTest, FilterWithApostropheFindsTheRowAndRunsNoStatement)
{
    Recordset rs(cnn, QStringLiteral("Customer"));
    // The counter starts after the recordset has loaded, so it counts only statements run by
    // setFilter, find and clearFilter.
    StatementCounter counter(*cnn);
    // Comparisons follow the column's NOCASE collation, so o'brien matches O'Brien and b2 matches
    // B2.
    rs.setFilter({{QStringLiteral("AName"), Op::Eq, QStringLiteral("o'brien")}});
    EXPECT_EQ(counter.count, 0);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(rs.find({{QStringLiteral("Code"), Op::Eq, QStringLiteral("b2")}}));
    // A value shaped like SQL is compared as plain text. It matches no name, and the table keeps
    // all five rows.
    rs.setFilter({{QStringLiteral("AName"), Op::Eq, QStringLiteral("x' OR '1'='1")}});
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(counter.count, 0);
    rs.clearFilter();
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(datatest::count(*cnn, QStringLiteral("Customer")), 5);
}

TEST_F(RecordsetTest, FilterOperatorsCompareLikeTheEngine)
{
    // Each case replaces the previous filter rather than narrowing it, and names() lists the
    // matches in ID order.
    Recordset rs(cnn, QStringLiteral("SELECT * FROM Customer ORDER BY ID"));
    struct Case
    {
        Criteria criteria;
        QStringList expected;
    };
    // Text 10.5 against a numeric column compares as a number. Two criteria join by AND, so
    // Balance >= 10.5 with Visits > 2 keeps Ali (3) and drops Zed (2) and sami (Null). Like takes
    // * or % for any run and ? for one character. StartsWith on Balance compares its text,
    // matching 10.5 and 100. Code > b under NOCASE keeps B2, C3 and D4 and drops the Null. Text
    // abc against a number matches nothing.
    const QList<Case> cases = {
        {{{"AName", Op::Eq, "ALI"}}, {"Ali"}},
        {{{"Balance", Op::Eq, 10.5}}, {"Ali", "Zed"}},
        {{{"Balance", Op::Eq, "10.5"}}, {"Ali", "Zed"}},
        {{{"Balance", Op::Lt, 0}}, {"O'Brien"}},
        {{{"Balance", Op::Ge, 10.5}, {"Visits", Op::Gt, 2}}, {"Ali"}},
        {{{"Visits", Op::IsNull, {}}}, {"sami"}},
        {{{"Visits", Op::Ne, 3}}, {"O'Brien", "علي", "Zed"}}, // Null meets no comparison
        {{{"AName", Op::Like, "a*"}}, {"Ali"}},
        {{{"AName", Op::Like, "%i"}}, {"Ali", "sami"}},
        {{{"AName", Op::Like, "O'?rien"}}, {"O'Brien"}},
        // The literal comparisons take every character as itself.
        {{{"AName", Op::Contains, "LI"}}, {"Ali"}},
        {{{"AName", Op::Contains, "_"}}, {}},
        {{{"AName", Op::Contains, "'"}}, {"O'Brien"}},
        {{{"AName", Op::StartsWith, "o'b"}}, {"O'Brien"}},
        {{{"AName", Op::StartsWith, "%"}}, {}},
        {{{"AName", Op::TextEq, "SAMI"}}, {"sami"}},
        {{{"AName", Op::TextEq, "sam?"}}, {}},
        {{{"Balance", Op::StartsWith, "10"}}, {"Ali", "sami", "Zed"}},
        {{{"Code", Op::Gt, "b"}}, {"O'Brien", "علي", "Zed"}},
        {{{"fActive", Op::Eq, true}}, {"Ali", "sami", "Zed"}},
        {{{"fActive", Op::Eq, "False"}}, {"O'Brien", "علي"}},
        {{{"Balance", Op::Eq, "abc"}}, {}},
        {{{"AName", Op::Eq, "علي"}}, {"علي"}},
    };
    for (const Case& c : cases) {
        rs.setFilter(c.criteria);
        EXPECT_EQ(rs.recordCount(), c.expected.size()) << c.criteria.first().field.toStdString();
        EXPECT_EQ(names(rs), c.expected) << c.criteria.first().field.toStdString();
    }
    // The criteria lists are joined by OR and the items within each list by AND: Zed, or Visits =
    // 1 (O'Brien), shown in ID order.
    rs.setFilterAny({{{"AName", Op::Eq, "Zed"}}, {{"Visits", Op::Eq, 1}}});
    EXPECT_EQ(names(rs), (QStringList{"O'Brien", "Zed"}));
    // A filter naming an unknown field raises ItemNotFound and leaves the previous two-row filter
    // in place.
    expectError(err::ItemNotFound, [&] { rs.setFilter({{"Nope", Op::Eq, 1}}); });
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(RecordsetTest, FindMovesForwardAndBackward)
{
    Recordset rs(cnn, QStringLiteral("SELECT * FROM Customer ORDER BY ID"));
    // Ali (10.5), sami (100) and Zed (10.5) meet it.
    const Criteria rich{{"Balance", Op::Ge, 10}};
    EXPECT_TRUE(rs.find(rich));
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_TRUE(rs.find(rich)); // the current record meets it
    EXPECT_EQ(rs.absolutePosition(), 1);
    // With the second argument true, the search starts past the current record: Ali, then sami,
    // then Zed, then EOF.
    EXPECT_TRUE(rs.find(rich, true));
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("sami"));
    EXPECT_TRUE(rs.find(rich, true));
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("Zed"));
    EXPECT_FALSE(rs.find(rich, true));
    EXPECT_TRUE(rs.eof());
    rs.moveLast();
    // With the third argument false, the search runs backward. From Zed, skipping it, the first
    // match is sami, passing علي at 0.
    EXPECT_TRUE(rs.find(rich, true, false));
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("sami"));
    // A backward search that finds nothing ends at BOF.
    EXPECT_FALSE(rs.find({{"AName", Op::Eq, "nobody"}}, false, false));
    EXPECT_TRUE(rs.bof());
}

TEST_F(RecordsetTest, SortByFieldListIsStableWithNullFirst)
{
    Recordset rs(cnn, QStringLiteral("SELECT * FROM Customer ORDER BY ID"));
    // Balance descending gives sami (100), then Ali and Zed tied at 10.5 and ordered by name, then
    // علي (0) and O'Brien (-2).
    rs.setSort(QStringLiteral("Balance DESC, AName"));
    EXPECT_EQ(names(rs), (QStringList{"sami", "Ali", "Zed", "علي", "O'Brien"}));
    // A bracketed field name is accepted. Ascending Visits puts sami's Null first, then 1, 2, 3
    // and 7.
    rs.setSort(QStringLiteral("[Visits]"));
    EXPECT_EQ(names(rs), (QStringList{"sami", "O'Brien", "Zed", "Ali", "علي"}));
    // A filter set after a sort keeps the sort, so the active rows stay in Visits order.
    rs.setFilter({{"fActive", Op::Eq, true}});
    EXPECT_EQ(names(rs), (QStringList{"sami", "Zed", "Ali"}));
    // An empty key list returns to the source's ID order.
    rs.setSort(QList<SortKey>{});
    EXPECT_EQ(names(rs), (QStringList{"Ali", "sami", "Zed"}));
    // The sort text is read as field names, and text that names no field raises ItemNotFound.
    expectError(err::ItemNotFound, [&] { rs.setSort(QStringLiteral("Balance; DROP TABLE Customer")); });
}

TEST_F(RecordsetTest, AddNewUpdateAndDeleteWriteThroughByKey)
{
    Recordset rs(cnn, QStringLiteral("Customer"));
    // addNew enters Adding mode. Values are coerced as they are assigned, so " 12 " becomes 12 for
    // the LONG column.
    rs.addNew();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Adding);
    rs[QStringLiteral("AName")] = QStringLiteral("New");
    rs[QStringLiteral("Visits")] = QStringLiteral(" 12 ");
    rs[QStringLiteral("Code")] = 42; // a text column keeps it as text
    rs.update();
    EXPECT_EQ(rs[QStringLiteral("Code")].value(), Variant("42"));
    EXPECT_EQ(rs[QStringLiteral("Visits")].value(), Variant(12));
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);
    // After update the new row is read back: ID 6 follows the five seeded IDs, and the defaults 0
    // and False are filled in.
    EXPECT_EQ(rs[QStringLiteral("ID")].value(), Variant(6));        // the new key read back
    EXPECT_EQ(rs[QStringLiteral("Balance")].value(), Variant(0.0)); // the default read back
    EXPECT_EQ(rs[QStringLiteral("fActive")].text(), QStringLiteral("False"));
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Visits FROM Customer WHERE ID = 6")), Variant(12));

    rs.moveFirst();
    rs[QStringLiteral("Balance")] = 99;
    // cancelUpdate drops the pending value and restores Ali's 10.5.
    rs.cancelUpdate();
    EXPECT_EQ(rs[QStringLiteral("Balance")].value(), Variant(10.5));
    rs[QStringLiteral("Balance")] = 99;
    rs.moveNext(); // a move writes the pending change
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Balance FROM Customer WHERE ID = 1")), Variant(99.0));

    // The move above left the recordset on O'Brien, ID 2. After the delete there is no current
    // record until the next move, which lands on sami.
    rs.deleteRecord(); // O'Brien
    expectError(err::NoCurrentRecord, [&] { rs[QStringLiteral("AName")].value(); });
    EXPECT_EQ(rs.recordCount(), 5);
    rs.moveNext();
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("sami"));
    EXPECT_EQ(datatest::count(*cnn, QStringLiteral("Customer")), 5);
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT ID FROM Customer WHERE AName = 'O''Brien'")).isEmpty());

    // Someone else deleted the row in the meantime.
    cnn->execute(QStringLiteral("DELETE FROM Customer WHERE AName = 'sami'"));
    // The row for sami was deleted outside the recordset, so the update raises DataEngine. The
    // edit stays pending in Editing mode until it is cancelled.
    rs[QStringLiteral("Visits")] = 1;
    expectError(err::DataEngine, [&] { rs.update(); });
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Editing);
    rs.cancelUpdate();
}

TEST_F(RecordsetTest, NumericFieldRefusesTextThatIsNoNumber)
{
    // All of these checks run on the first record, Ali.
    Recordset rs(cnn, QStringLiteral("Customer"));
    expectError(err::TypeMismatch, [&] { rs[QStringLiteral("Balance")] = QStringLiteral("abc"); });
    // Empty text and a number with trailing letters are refused, not read as 0 or 12.
    expectError(err::TypeMismatch, [&] { rs[QStringLiteral("Visits")] = QStringLiteral(""); });
    expectError(err::TypeMismatch, [&] { rs[QStringLiteral("Visits")] = QStringLiteral("12abc"); });
    // Exponent text is accepted and converted at assignment, before any update.
    rs[QStringLiteral("Balance")] = QStringLiteral("-1.25e1");
    EXPECT_EQ(rs[QStringLiteral("Balance")].value(), Variant(-12.5));
    rs.update();
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Balance FROM Customer WHERE ID = 1")), Variant(-12.5));
    const QString msg =
        expectError(err::DataEngine, [&] { rs[QStringLiteral("Code")] = QStringLiteral("TOOLONG"); });
    EXPECT_TRUE(msg.contains(QStringLiteral("too small")));
    // The coercion for parameters bound by hand.
    EXPECT_EQ(coerceForColumn(QStringLiteral("7"), DataType::Integer), Variant(7));
    expectError(err::TypeMismatch, [&] { coerceForColumn(QStringLiteral("seven"), DataType::Double); });
}

TEST_F(RecordsetTest, StatementWithoutTheKeyAndRowidTablesAreUpdatable)
{
    // The statement lists no ID yet is updatable. Visits > 2 keeps Ali (3) and علي (7), and the
    // rename reaches Customer row 1.
    Recordset rs(cnn, QStringLiteral("SELECT AName, Balance * 2 AS Twice FROM Customer c WHERE c.Visits > ?"),
                 {2});
    ASSERT_TRUE(rs.isUpdatable());
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.recordCount(), 2);
    rs[QStringLiteral("AName")] = QStringLiteral("Ali Renamed");
    rs.update();
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT AName FROM Customer WHERE ID = 1")).asString(),
              QStringLiteral("Ali Renamed"));
    // Twice is computed, so it cannot be assigned.
    expectError(err::DataEngine, [&] { rs[QStringLiteral("Twice")] = 1; });

    cnn->execute(QStringLiteral("INSERT INTO Note VALUES ('a', 1), ('b', 2)"));
    // Note rows are written by rowid: b's Amount goes to 20, a is deleted and c is added with a
    // Null Amount, leaving b20 and c.
    Recordset notes(cnn, QStringLiteral("Note"));
    notes.moveLast();
    notes[QStringLiteral("Amount")] = 20;
    notes.update();
    notes.moveFirst();
    notes.deleteRecord();
    notes.addNew();
    notes[QStringLiteral("Body")] = QStringLiteral("c");
    notes.update();
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT group_concat(Body || Nz(Amount), ',') FROM Note")).asString(),
        QStringLiteral("b20,c"));

    // A join of two tables and a grouped query are not updatable, and assignment raises
    // DataEngine. The grouped query gives one row per fActive value, 2 here.
    Recordset joined(cnn, QStringLiteral("SELECT c.AName, n.Body FROM Customer c, Note n"));
    EXPECT_FALSE(joined.isUpdatable());
    expectError(err::DataEngine, [&] { joined[QStringLiteral("AName")] = QStringLiteral("x"); });
    Recordset grouped(cnn, QStringLiteral("SELECT fActive, count(*) AS N FROM Customer GROUP BY fActive"));
    EXPECT_FALSE(grouped.isUpdatable());
    EXPECT_EQ(grouped.recordCount(), 2);
}

TEST_F(RecordsetTest, LongBinaryValueRoundTripsThroughChunks)
{
    // The pattern shifts by one from each 256-byte block to the next, so a chunk stored in the
    // wrong place would not compare equal.
    QByteArray picture(40000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7 + i / 256) & 0xff);
    const int chunk = 16384;
    {
        Recordset rs(cnn, QStringLiteral("SELECT ID, Photo FROM Customer WHERE ID = ?"), {3});
        // The leading remainder first, then whole pieces, as pictures are stored.
        const int lead = int(picture.size() % chunk);
        rs[QStringLiteral("Photo")].appendChunk(picture.left(lead));
        for (int at = lead; at < picture.size(); at += chunk)
            rs[QStringLiteral("Photo")].appendChunk(picture.mid(at, chunk));
        rs.update();
    }
    Recordset rs(cnn, QStringLiteral("SELECT ID, Photo FROM Customer WHERE ID = ?"), {3});
    // The field copy keeps its read position between getChunk calls. Each call returns the next
    // bytes, and an empty piece ends the value.
    Field photo = rs[QStringLiteral("Photo")];
    EXPECT_EQ(photo.actualSize(), 40000);
    QByteArray back;
    QList<int> sizes;
    for (QByteArray piece = photo.getChunk(chunk); !piece.isEmpty(); piece = photo.getChunk(chunk)) {
        sizes << int(piece.size());
        back += piece;
    }
    // Reading starts at the front, so the short piece comes last.
    EXPECT_EQ(sizes, (QList<int>{16384, 16384, 7232}));
    EXPECT_EQ(back, picture);
    // After requery, reading Photo starts from the front again, so the first chunk is whole.
    rs.requery(); // a new read starts from the beginning
    EXPECT_EQ(rs[QStringLiteral("Photo")].getChunk(chunk).size(), chunk);
}

TEST_F(RecordsetTest, RequerySeesOtherWritesAndKeepsTheFilter)
{
    Recordset rs(cnn, QStringLiteral("Customer"));
    rs.setFilter({{"fActive", Op::Eq, true}});
    EXPECT_EQ(rs.recordCount(), 3);
    // A second connection writes two rows, and the loaded records do not change until requery.
    auto other = Connection::open(cnn->path());
    other->execute(QStringLiteral("INSERT INTO Customer (AName, fActive) VALUES ('late', -1), ('off', 0)"));
    EXPECT_EQ(rs.recordCount(), 3);
    // requery reloads with the filter kept, adding late (-1, active) but not off, and returns to
    // the first record.
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.absolutePosition(), 1);
    rs.clearFilter();
    EXPECT_EQ(rs.recordCount(), 7);
    // Opening another source drops the filter and sort of the last one.
    rs.setFilter({{"fActive", Op::Eq, true}});
    // Opening a new source resets the filter and the sort.
    rs.open(cnn, QStringLiteral("SELECT Body FROM Note"));
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_FALSE(rs.isFiltered());
    // addNew works on an empty recordset. After update the new record is current, so the recordset
    // is not at EOF.
    rs.addNew(); // an empty recordset takes new records
    rs[QStringLiteral("Body")] = QStringLiteral("first");
    rs.update();
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Body FROM Note")), Variant("first"));
}

namespace {

// A chart whose cards name their father in the same table, as the card tables do.
class SelfJoinTest : public ::testing::Test
{
protected:
    // A holds Root (ID 1), Child (2, parent 1) and Grand (3, parent 2). Each of the two branches
    // in CardAcc holds account 1 and account 11, whose father is account 1 of the same branch.
    void SetUp() override
    {
        cnn = datatest::makeFile(
            dir.file(QStringLiteral("SJ.MDB")),
            QStringLiteral(
                "CREATE TABLE A (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(20), Parent LONG);"
                "CREATE TABLE CardAcc (ID INTEGER PRIMARY KEY AUTOINCREMENT, BranchID LONG,"
                " AccNo VARCHAR(15), AccNameA VARCHAR(60), fFather VARCHAR(15));"
                "INSERT INTO A (Name, Parent) VALUES ('Root', 0), ('Child', 1), ('Grand', 2);"
                "INSERT INTO CardAcc (BranchID, AccNo, AccNameA, fFather) VALUES"
                " (1, '1', 'الأصول', '_'), (1, '11', 'الصندوق', '1'), (2, '1', 'أصول ف2', '_'),"
                " (2, '11', 'صندوق ف2', '1')"));
    }
    // Joins one expression per row, in ID order, with |. The table and columns are pasted into the
    // SQL text.
    QString rowsOf(const QString& table, const QString& cols)
    {
        return cnn
            ->scalar(QStringLiteral("SELECT group_concat(r, '|') FROM (SELECT %1 AS r FROM %2 ORDER BY ID)")
                         .arg(cols, table))
            .text();
    }
    QString rows() { return rowsOf(QStringLiteral("A"), QStringLiteral("ID || ':' || Name")); }
    testkit::TempDir dir;
    std::shared_ptr<Connection> cnn;
};

} // namespace

TEST_F(SelfJoinTest, OnlyColumnsOfTheKeyedRowAreWritten)
{
    struct Case
    {
        const char* sql;
        int readOnly; // a field of another row or a lookup: writing it fails, nothing is written
        int writable; // a column of the keyed row (-1: none), written to "Child" (ID 2)
    };
    // Indexes count the result's columns. In the SELECT * self join these are c.ID, c.Name,
    // c.Parent, p.ID and p.Name, so 4 is the parent's name and 1 the child's. In the LEFT JOIN
    // case c's only column is its key, so nothing is writable.
    const Case cases[] = {
        {"SELECT c.ID, p.Name AS PName FROM A c JOIN A p ON p.ID = c.Parent WHERE c.ID = 2", 1, -1},
        {"SELECT c.ID, c.Name, p.Name AS PName FROM A c JOIN A p ON p.ID = c.Parent WHERE c.ID = 2", 2, 1},
        {"SELECT c.ID, p.Name PName, c.Name FROM A AS c INNER JOIN A AS p ON p.ID = c.Parent WHERE c.ID = 2",
         1, 2},
        {"SELECT p.Name AS PName, c.* FROM A c, A p WHERE p.ID = c.Parent AND c.ID = 2", 0, 2},
        {"SELECT * FROM A c JOIN A p ON p.ID = c.Parent WHERE c.ID = 2", 4, 1},
        {"SELECT c.ID, p.* FROM A c LEFT JOIN A p ON p.ID = c.Parent WHERE c.ID = 2", 2, -1},
        {"SELECT ID, Name, (SELECT Name FROM A p WHERE p.ID = A.Parent) AS PName FROM A WHERE ID = 2", 2, 1},
        // The lookup of the parent's key is no key of this row.
        {"SELECT (SELECT ID FROM A x WHERE x.ID = A.Parent) AS PID, Name FROM A WHERE ID = 2", 0, 1},
        {"SELECT Name, (SELECT p.Name FROM A p WHERE p.ID = A.Parent) AS PName FROM A WHERE ID = 2", 1, 0},
    };
    const QString before = rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs(cnn, QString::fromLatin1(c.sql));
        ASSERT_EQ(rs.recordCount(), 1);
        // A read-only column raises at assignment with cannot be updated and begins no edit, so
        // the update below writes nothing.
        const QString msg =
            expectError(err::DataEngine, [&] { rs[c.readOnly] = QStringLiteral("Overwritten"); });
        EXPECT_TRUE(msg.contains(QStringLiteral("cannot be updated"))) << msg.toStdString();
        EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);
        rs.update();
        EXPECT_EQ(rows(), before);
        if (c.writable < 0) continue;
        // Renaming Child to Child2 and back shows that each writable column reaches row 2 only.
        rs[c.writable] = QStringLiteral("Child2");
        rs.update();
        EXPECT_EQ(rows(), QStringLiteral("1:Root|2:Child2|3:Grand"));
        rs[c.writable] = QStringLiteral("Child");
        rs.update();
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(SelfJoinTest, AFathersNameInTheCardTablesStaysTheFathers)
{
    const QString cards = QStringLiteral("BranchID || AccNo || ':' || AccNameA");
    const QString before = rowsOf(QStringLiteral("CardAcc"), cards);
    // Branch 2's cards in AccNo order, with the father's name read through a LEFT JOIN on the same
    // table. The last card, 11, has father 1, named أصول ف2.
    Recordset rs(cnn,
                 QStringLiteral("SELECT c.ID, c.AccNo, c.AccNameA, f.AccNameA AS FatherName FROM CardAcc c "
                                "LEFT JOIN CardAcc f ON f.AccNo = c.fFather AND f.BranchID = c.BranchID "
                                "WHERE c.BranchID = ? ORDER BY c.AccNo"),
                 {2});
    ASSERT_EQ(rs.recordCount(), 2);
    rs.moveLast();
    EXPECT_EQ(rs[QStringLiteral("FatherName")].text(), QStringLiteral("أصول ف2"));
    expectError(err::DataEngine, [&] { rs[QStringLiteral("FatherName")] = QStringLiteral("خطأ"); });
    EXPECT_EQ(rowsOf(QStringLiteral("CardAcc"), cards), before);
    // Only the current card, branch 2's account 11, changes. Branch 1's card with the same number
    // and the father keep their names.
    rs[QStringLiteral("AccNameA")] = QStringLiteral("الخزينة");
    rs.update();
    EXPECT_EQ(rowsOf(QStringLiteral("CardAcc"), cards),
              QStringLiteral("11:الأصول|111:الصندوق|21:أصول ف2|211:الخزينة"));
    // The father's name read by a lookup is no column of the card either.
    Recordset lookup(cnn, QStringLiteral("SELECT AccNo, (SELECT f.AccNameA FROM CardAcc f WHERE f.AccNo = "
                                         "CardAcc.fFather AND f.BranchID = CardAcc.BranchID) AS FatherName "
                                         "FROM CardAcc WHERE AccNo = '11'"));
    // Both branches have an account 11, hence two rows. The first, branch 1's, is the one renamed
    // to 12 below.
    ASSERT_EQ(lookup.recordCount(), 2);
    expectError(err::DataEngine, [&] { lookup[QStringLiteral("FatherName")] = QStringLiteral("خطأ"); });
    lookup[QStringLiteral("AccNo")] = QStringLiteral("12");
    lookup.update();
    EXPECT_EQ(rowsOf(QStringLiteral("CardAcc"), cards),
              QStringLiteral("11:الأصول|112:الصندوق|21:أصول ف2|211:الخزينة"));
}

TEST_F(RecordsetTest, ManyNewRecordsKeepTheirValuesThroughMovesSortsAndEdits)
{
    // Enough records to fill many blocks of the recordset's storage, the largest ones included.
    constexpr int kAdded = 20000;
    // Adds 20000 records through the recordset, then moves the recordset and checks the values, a
    // sort and a total.
    Recordset rs(cnn, QStringLiteral("Customer"));
    {
        // One transaction keeps the 20000 inserts to a single commit.
        TransactionGuard tx(cnn);
        for (int i = 0; i < kAdded; ++i) {
            rs.addNew();
            rs[QStringLiteral("AName")] = QStringLiteral("عميل %1").arg(i);
            rs[QStringLiteral("Visits")] = i;
            // Even i are active, so i = 12345 is not.
            rs[QStringLiteral("fActive")] = i % 2 == 0;
            rs.update();
        }
        tx.commit();
    }
    ASSERT_EQ(rs.recordCount(), 5 + kAdded);
    Recordset moved = std::move(rs);
    // The five seeded records come first, so added record 12345 sits at position 5 + 12345 + 1 =
    // 12351.
    moved.setAbsolutePosition(5 + 12345 + 1);
    EXPECT_EQ(moved[QStringLiteral("AName")].text(), QStringLiteral("عميل 12345"));
    EXPECT_EQ(moved[QStringLiteral("Visits")].value(), Variant(12345));
    EXPECT_EQ(moved[QStringLiteral("fActive")].text(), QStringLiteral("False"));
    EXPECT_EQ(moved[QStringLiteral("Balance")].value(), Variant(0.0)); // the default, read back
    moved[QStringLiteral("Visits")] = -1;
    moved.update();
    // Sorting by Visits puts sami's Null first and the -1 just set second. The last record holds
    // the largest value, 19999.
    moved.setSort(QStringLiteral("Visits"));
    EXPECT_EQ(moved[QStringLiteral("AName")].text(), QStringLiteral("sami")); // Null first
    moved.moveNext();
    EXPECT_EQ(moved[QStringLiteral("AName")].text(), QStringLiteral("عميل 12345"));
    moved.moveLast();
    EXPECT_EQ(moved[QStringLiteral("AName")].text(), QStringLiteral("عميل %1").arg(kAdded - 1));
    int64_t sum = 0;
    for (moved.moveFirst(); !moved.eof(); moved.moveNext())
        sum += moved[QStringLiteral("Visits")].value().isNull()
                   ? 0
                   : moved[QStringLiteral("Visits")].value().asLong();
    // 0 + … + 19999 = 199990000. Replacing 12345 by -1 takes off 12346, and the seeded Visits add
    // 3 + 1 + 7 + 2 = 13, with sami's Null counted as 0.
    EXPECT_EQ(sum, int64_t(kAdded) * (kAdded - 1) / 2 - 12345 - 1 + (3 + 1 + 7 + 2));
    moved.requery();
    // requery reloads the same 20005 rows, and the raw read of -1 shows the edit reached the file.
    EXPECT_EQ(moved.recordCount(), 5 + kAdded);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Visits FROM Customer WHERE AName = 'عميل 12345'")),
              Variant(-1));
}
