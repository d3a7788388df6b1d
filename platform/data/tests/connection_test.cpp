// Connection: opening, bound statements and lists, the engine's functions, transactions.
#include "data_fixture.h"

#include <QFileInfo>
#include <sqlite3.h>

using namespace platform;
using datatest::expectError;

namespace {

// Item names are unique regardless of case (NOCASE), which is what makes 'PEN' fail after 'pen' in
// the guarded-transaction test. Line.ItemID references Item, so an insert naming a missing item
// fails whenever foreign keys are enforced.
const char* kSchema =
    "CREATE TABLE Item (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) COLLATE NOCASE "
    "UNIQUE, Price DOUBLE, Code VARCHAR(10) COLLATE NOCASE);"
    "CREATE TABLE Line (ID INTEGER PRIMARY KEY AUTOINCREMENT, ItemID INTEGER REFERENCES Item(ID));";

// Each test gets a fresh DATA.MDB in its own temporary folder, with cnn opened on it by SetUp. cnn
// stays open for the whole test unless the test resets it, as AutoNumberIsNeverReusedAfterDelete
// does before reopening.
class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { cnn = datatest::makeFile(file(), QString::fromLatin1(kSchema)); }
    QString file() const { return dir.file(QStringLiteral("DATA.MDB")); }
    testkit::TempDir dir;
    std::shared_ptr<Connection> cnn;
};

} // namespace

// A missing file fails to open both for writing and read-only, and neither attempt leaves the file
// or any side file behind. Only create = true makes it.
TEST(ConnectionOpen, MissingFileRaisesAndCreatesNothing)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("NOPE.MDB"));
    const QString msg = expectError(err::DataEngine, [&] { Connection::open(path); });
    EXPECT_TRUE(msg.contains(QStringLiteral("Could not find file"))) << msg.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    OpenOptions ro;
    ro.readOnly = true;
    expectError(err::DataEngine, [&] { Connection::open(path, ro); });
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    OpenOptions create;
    create.create = true;
    Connection::open(path, create);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// 4096 bytes of 'x' carry no database header, so open reports the file as not a database instead
// of starting a new one over it.
TEST(ConnectionOpen, FileThatIsNoDatabaseRaises)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("JUNK.MDB"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QString msg = expectError(err::DataEngine, [&] { Connection::open(path); });
    EXPECT_TRUE(msg.contains(QStringLiteral("not a database"))) << msg.toStdString();
}

// Default settings of an opened connection: a delete-mode rollback journal, a 5000 ms busy wait
// and enforced foreign keys. ItemID 999 names no Item row, so the insert fails.
TEST_F(ConnectionTest, UsesRollbackJournalBusyTimeoutAndForeignKeys)
{
    EXPECT_EQ(cnn->scalar(QStringLiteral("PRAGMA journal_mode")).asString(), QStringLiteral("delete"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("PRAGMA busy_timeout")).asLong(), 5000);
    cnn->setBusyTimeout(1234);
    EXPECT_EQ(cnn->scalar(QStringLiteral("PRAGMA busy_timeout")).asLong(), 1234);
    EXPECT_EQ(cnn->busyTimeout(), 1234);
    const QString msg = expectError(err::DataEngine, [&] {
        cnn->execute(QStringLiteral("INSERT INTO Line (ItemID) VALUES (?)"), {999});
    });
    EXPECT_TRUE(msg.contains(QStringLiteral("FOREIGN KEY"))) << msg.toStdString();
}

TEST_F(ConnectionTest, ExecuteBindsValuesAndCountsRows)
{
    // The quotes and the comment text travel as a bound value, so the row stores them verbatim and
    // no statement inside them runs.
    const QString tricky = QStringLiteral("O'Brien\"; DROP TABLE Item; --");
    EXPECT_EQ(cnn->execute(QStringLiteral("INSERT INTO Item (Name, Price) VALUES (?, ?)"), {tricky, 1.5}), 1);
    EXPECT_EQ(cnn->lastInsertId(), 1);
    EXPECT_EQ(cnn->execute(QStringLiteral("INSERT INTO Item (Name, Price) VALUES (?, ?)"),
                           {QStringLiteral("قلم"), 2}),
              1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Name FROM Item WHERE ID = ?"), {1}).asString(), tricky);
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = ?"), {QStringLiteral("قلم")}).asLong(),
        2);
    EXPECT_EQ(cnn->execute(QStringLiteral("UPDATE Item SET Price = Price + 1")), 2);
    // Statements that change no rows report 0, not the 2 left over from the preceding UPDATE.
    EXPECT_EQ(cnn->execute(QStringLiteral("CREATE TABLE Other (X)")), 0); // not the last update's count
    EXPECT_EQ(cnn->execute(QStringLiteral("SELECT * FROM Item")), 0);
    // No row at all reads as empty, while a row whose value is NULL reads as null.
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT ID FROM Item WHERE ID = 99")).isEmpty());
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT Code FROM Item WHERE ID = 1")).isNull());
    // Yes/No values bind as -1 / 0.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT ?"), {true}).asLong(), -1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT ?"), {false}).asLong(), 0);
    const QString msg =
        expectError(err::DataEngine, [&] { cnn->execute(QStringLiteral("SELECT * FROM Nope")); });
    EXPECT_TRUE(msg.contains(QStringLiteral("no such table: Nope"))) << msg.toStdString();
    // Fewer values than placeholders raise an engine error.
    expectError(err::DataEngine, [&] { cnn->execute(QStringLiteral("SELECT ?, ?"), {1}); });
}

// A ValueList bound to one ? expands into a list of values, so ID IN (?) with {1, 2, 4} matches 3
// of the 4 rows.
TEST_F(ConnectionTest, ValueListsExpandIntoInLists)
{
    // Code stores the literal text '?'. Expansion must skip a ? inside a string literal, so each
    // insert takes only one value.
    for (const char* n : {"a", "b", "c", "d"})
        cnn->execute(QStringLiteral("INSERT INTO Item (Name, Code) VALUES (?, '?')"),
                     {QString::fromLatin1(n)});
    struct Case
    {
        const char* sql;
        Params params;
        int64_t expected;
    };
    // In the sixth case the real placeholders take 1, the list and 3, so only ID 2 ('b') passes.
    // In the fifth, NOCASE matches 'A' and 'c', and "x'y" matches nothing, giving 2. In the last,
    // the ? marks inside the comments are ignored: IDs 1 and 2 minus 'b' leave 1.
    const QList<Case> cases = {
        {"SELECT count(*) FROM Item WHERE ID IN (?)", {ValueList{1, 2, 4}}, 3},
        {"SELECT count(*) FROM Item WHERE ID IN (?)", {ValueList{3}}, 1},
        {"SELECT count(*) FROM Item WHERE ID IN (?)", {ValueList{}}, 0},
        {"SELECT count(*) FROM Item WHERE ID NOT IN (?)", {ValueList{}}, 0}, // NULL: unknown, as SQL has it
        {"SELECT count(*) FROM Item WHERE Name IN (?)", {ValueList{"A", "c", "x'y"}}, 2},
        {"SELECT count(*) FROM Item WHERE Code = '?' AND ID > ? AND Name IN (?) AND ID < ?",
         {1, ValueList{"a", "b", "c"}, 3},
         1},
        {"SELECT count(*) FROM Item WHERE /* ? */ ID IN (?) -- ?\n AND Name <> ?", {ValueList{1, 2}, "b"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cnn->scalar(QString::fromLatin1(c.sql), c.params).asLong(), c.expected) << c.sql;
    // Passing a list together with more values than the statement has placeholders is refused as a
    // bad call, not an engine error. The same holds for a list combined with a numbered
    // placeholder such as ?1.
    expectError(err::InvalidProcedureCall, [&] {
        cnn->scalar(QStringLiteral("SELECT count(*) FROM Item WHERE ID IN (?)"), {ValueList{1}, 2});
    });
    expectError(err::InvalidProcedureCall, [&] {
        cnn->scalar(QStringLiteral("SELECT ?1 + ?"), {ValueList{1}, 2});
    });
    // An expanded list works in a DELETE too, and the count covers both rows removed.
    EXPECT_EQ(cnn->execute(QStringLiteral("DELETE FROM Item WHERE ID IN (?)"), {ValueList{1, 3}}), 2);
}

TEST_F(ConnectionTest, ValAndNzWorkInQueries)
{
    struct Case
    {
        const char* expr;
        Variant arg;
        Variant expected;
    };
    // Val reads a leading number, skipping spaces and stopping at the first other character. So
    // "1,234.5" gives 1, " 12 34" gives 1234, "12abc" gives 12, "" gives 0, and NULL stays NULL.
    // Nz replaces only NULL, with "" or the given fallback, and keeps 0 as it is.
    const QList<Case> cases = {
        {"Val(?)", "1234.5", 1234.5},
        {"Val(?)", "1,234.5", 1.0},
        {"Val(?)", " 12 34", 1234.0},
        {"Val(?)", "12abc", 12.0},
        {"Val(?)", "", 0.0},
        {"Val(?)", "-.5e2", -50.0},
        {"Val(?)", 7, 7.0},
        {"Val(?)", Variant::null(), Variant::null()},
        {"Nz(?)", Variant::null(), ""},
        {"Nz(?, 5)", Variant::null(), 5},
        {"Nz(?, 5)", "a", "a"},
        {"Nz(?)", 0, 0},
    };
    for (const Case& c : cases) {
        const Variant got = cnn->scalar(QStringLiteral("SELECT ") + QString::fromLatin1(c.expr), {c.arg});
        EXPECT_EQ(got, c.expected) << c.expr << " of " << c.arg.text().toStdString() << " gave "
                                   << got.text().toStdString();
    }
    // With the commas removed, Val gives 1000 and 2.5, so the sum is 1002.5. z's NULL Code stays
    // NULL through replace and Val, and sum skips it.
    cnn->execute(
        QStringLiteral("INSERT INTO Item (Name, Code) VALUES ('x', '1,000'), ('y', '2.5'), ('z', NULL)"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT sum(Val(replace(Code, ',', ''))) FROM Item")).asDouble(),
              1002.5);
    // Only z has a NULL Code, and Nz turns it into '', so the count is 1.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Item WHERE Nz(Code) = ''")).asLong(), 1);
}

TEST_F(ConnectionTest, FailedStatementInGuardedTransactionLeavesFileUnchanged)
{
    cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('pen')"));
    // The file's bytes are taken before the guarded transaction so the rollback can be checked
    // byte for byte, not just row by row.
    const QByteArray before = [&] {
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    try {
        TransactionGuard tx(cnn, TransactionGuard::Mode::Immediate);
        cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('ink')"));
        cnn->execute(QStringLiteral("UPDATE Item SET Price = 9"));
        cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('PEN')")); // UNIQUE NOCASE: fails
        tx.commit();
        FAIL() << "the duplicate was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::DataEngine);
        EXPECT_TRUE(e.description().contains(QStringLiteral("UNIQUE"))) << e.what();
    }
    // Leaving the guard through the exception rolls everything back: 'ink' and Price 9 are gone,
    // the file is byte-identical, and a separate process also counts 1 row.
    EXPECT_FALSE(cnn->inTransaction());
    EXPECT_EQ(datatest::count(*cnn, QStringLiteral("Item")), 1);
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT Price FROM Item")).isNull());
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(datatest::peer({QStringLiteral("count"), file(), QStringLiteral("Item")}), QStringLiteral("1"));
}

TEST_F(ConnectionTest, GuardCommitsAndNestedLevelsAreSavepoints)
{
    {
        TransactionGuard outer(cnn);
        cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('a')"));
        {
            TransactionGuard inner(cnn);
            EXPECT_EQ(cnn->transactionDepth(), 2);
            cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('b')"));
        } // inner rolled back only
        {
            TransactionGuard inner(cnn, TransactionGuard::Mode::Immediate);
            cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('c')"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_FALSE(cnn->inTransaction());
    EXPECT_EQ(cnn->scalar(QStringLiteral(
                              "SELECT group_concat(Name, ',') FROM (SELECT Name FROM Item ORDER BY Name)"))
                  .asString(),
              QStringLiteral("a,c"));
    // Commit or rollback with no transaction open raises, and so does committing the same guard a
    // second time.
    expectError(err::DataEngine, [&] { cnn->commit(); });
    expectError(err::DataEngine, [&] { cnn->rollback(); });
    TransactionGuard done(cnn);
    done.commit();
    expectError(err::DataEngine, [&] { done.commit(); });
}

// IDs come from AUTOINCREMENT, which never reuses a key. After 1, 2, 3 and deleting 2 and 3, the
// next is 4. After reopening and deleting every row, the next is 5, because the sequence is kept
// in the file.
TEST_F(ConnectionTest, AutoNumberIsNeverReusedAfterDelete)
{
    for (int i = 0; i < 3; ++i)
        cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES (?)"), {QString::number(i)});
    EXPECT_EQ(cnn->lastInsertId(), 3);
    cnn->execute(QStringLiteral("DELETE FROM Item WHERE ID >= 2"));
    cnn->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('next')"));
    EXPECT_EQ(cnn->lastInsertId(), 4);
    cnn.reset();
    auto again = Connection::open(file());
    again->execute(QStringLiteral("DELETE FROM Item"));
    again->execute(QStringLiteral("INSERT INTO Item (Name) VALUES ('after reopen')"));
    EXPECT_EQ(again->lastInsertId(), 5);
}

TEST_F(ConnectionTest, PreparedStatementRunsAgainWithNewValues)
{
    // bind positions start at 1, and the statement can run again after new values are bound.
    // execute with a value list rebinds every placeholder. A prepared statement cannot expand a
    // ValueList, so bindAll refuses it.
    Statement ins = cnn->prepare(QStringLiteral("INSERT INTO Item (Name, Price) VALUES (?, ?)"));
    EXPECT_EQ(ins.parameterCount(), 2);
    for (int i = 0; i < 5; ++i) {
        ins.bind(1, QStringLiteral("n%1").arg(i));
        ins.bind(2, Variant(i * 1.5));
        EXPECT_EQ(ins.execute(), 1);
    }
    EXPECT_EQ(ins.execute({QStringLiteral("last"), Variant::null()}), 1);
    expectError(err::DataEngine, [&] { ins.execute({QStringLiteral("n1"), 0}); }); // UNIQUE
    expectError(err::InvalidProcedureCall, [&] { ins.bindAll({ValueList{1}, 2}); });

    // The prices inserted are 0, 1.5, 3, 4.5 and 6, so Price >= 3 selects n2, n3 and n4. 'last'
    // has a NULL price and fails the comparison.
    Statement q(cnn, QStringLiteral("SELECT Name, Price FROM Item WHERE Price >= ? ORDER BY ID"));
    q.bind(1, 3.0);
    QStringList names;
    while (q.step())
        names << q.column(0).asString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4")}));
    EXPECT_EQ(q.columnName(1), QStringLiteral("Price"));
    // The declared type is reported exactly as the schema wrote it, including the length.
    EXPECT_EQ(q.columnDeclaredType(0), QStringLiteral("VARCHAR(50)"));
}
