// Catalog: tables, columns, indexes by their per-table names, relations, and schema changes.
#include "data_fixture.h"

using namespace platform;
using datatest::expectError;

namespace {

class CatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AUTOINCREMENT on Branch makes the engine add sqlite_sequence. Category has a cascading
        // foreign key and a UNIQUE column, and Pair has a two-column primary key.
        cnn = datatest::makeFile(
            dir.file(QStringLiteral("CAT.MDB")),
            QStringLiteral(
                "CREATE TABLE Branch (ID INTEGER PRIMARY KEY AUTOINCREMENT, AName VARCHAR(50) COLLATE "
                "NOCASE NOT NULL DEFAULT '', Rate DOUBLE DEFAULT 0);"
                "CREATE TABLE Category (CategoryID INTEGER PRIMARY KEY, BranchID INTEGER REFERENCES "
                "Branch(ID) ON DELETE CASCADE, ItemNo VARCHAR(20) COLLATE NOCASE UNIQUE, fHidden YESNO);"
                "CREATE TABLE Pair (A INTEGER, B INTEGER, PRIMARY KEY (A, B));"));
        catalog = std::make_unique<Catalog>(cnn);
    }
    testkit::TempDir dir;
    std::shared_ptr<Connection> cnn;
    std::unique_ptr<Catalog> catalog;
};

} // namespace

TEST_F(CatalogTest, ReadsTablesAndColumns)
{
    // Tables come back sorted, and the engine's own sqlite_sequence is left out.
    EXPECT_EQ(catalog->tables(), (QStringList{"Branch", "Category", "Pair"})); // no sqlite_sequence
    EXPECT_TRUE(catalog->hasTable(QStringLiteral("branch")));
    EXPECT_FALSE(catalog->hasTable(QStringLiteral("Nope")));
    const QList<ColumnInfo> cols = catalog->columns(QStringLiteral("Branch"));
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].name, QStringLiteral("ID"));
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_FALSE(cols[0].nullable);
    // The size 50 is parsed from VARCHAR(50), and noCase comes from COLLATE NOCASE.
    EXPECT_EQ(cols[1].declaredType, QStringLiteral("VARCHAR(50)"));
    EXPECT_EQ(cols[1].size, 50);
    EXPECT_EQ(cols[1].type, DataType::Text);
    EXPECT_TRUE(cols[1].noCase);
    EXPECT_FALSE(cols[1].nullable);
    // A default is kept as SQL text, so the empty-text default reads back as two quotes.
    EXPECT_EQ(cols[1].defaultSql, QStringLiteral("''"));
    EXPECT_EQ(cols[2].type, DataType::Double);
    EXPECT_TRUE(cols[2].nullable);
    EXPECT_EQ(cols[2].defaultSql, QStringLiteral("0"));
    const auto hidden = catalog->column(QStringLiteral("category"), QStringLiteral("FHIDDEN"));
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(hidden->type, DataType::YesNo);
    // With no default, defaultSql is a null string, not an empty one.
    EXPECT_TRUE(hidden->defaultSql.isNull());
    EXPECT_FALSE(catalog->hasColumn(QStringLiteral("Category"), QStringLiteral("Nope")));
    // An unknown table gives an empty list rather than an error.
    EXPECT_TRUE(catalog->columns(QStringLiteral("Nope")).isEmpty());
}

TEST_F(CatalogTest, IndexNamesAreKeptPerTable)
{
    // The same name AName is used on two tables. Each index is stored under a table-prefixed name,
    // such as Category_AName.
    catalog->createIndex(QStringLiteral("Branch"), QStringLiteral("AName"), {QStringLiteral("AName")});
    // "[ItemNo] DESC" is split into its bracketed name and its direction, giving columns BranchID
    // and ItemNo with descending false and true.
    catalog->createIndex(QStringLiteral("Category"), QStringLiteral("AName"),
                         {QStringLiteral("BranchID"), QStringLiteral("[ItemNo] DESC")}, true);
    // A second AName on Branch clashes with the stored name Branch_AName and fails.
    expectError(err::DataEngine, [&] {
        catalog->createIndex(QStringLiteral("Branch"), QStringLiteral("AName"), {QStringLiteral("Rate")});
    });

    const auto ix = catalog->index(QStringLiteral("Category"), QStringLiteral("aname"));
    ASSERT_TRUE(ix.has_value());
    EXPECT_EQ(ix->name, QStringLiteral("AName"));
    EXPECT_EQ(ix->sqlName, QStringLiteral("Category_AName"));
    EXPECT_EQ(ix->columns, (QStringList{"BranchID", "ItemNo"}));
    EXPECT_EQ(ix->descending, (QList<bool>{false, true}));
    EXPECT_TRUE(ix->unique);

    const QList<IndexInfo> all = catalog->indexes(QStringLiteral("Category"));
    QStringList names;
    for (const IndexInfo& i : all)
        names << i.name;
    // The primary key's index is listed first, under the name PrimaryKey.
    EXPECT_EQ(names.first(), QStringLiteral("PrimaryKey"));
    EXPECT_TRUE(names.contains(QStringLiteral("AName")));
    EXPECT_EQ(names.size(), 3); // PrimaryKey, AName and the UNIQUE constraint's own index
    const auto pairPk = catalog->index(QStringLiteral("Pair"), QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(pairPk.has_value());
    // The composite key of Pair keeps its column order.
    EXPECT_EQ(pairPk->columns, (QStringList{"A", "B"}));

    // Dropping Category's AName leaves Branch's index of that name in place. A second drop fails
    // because the index is gone.
    catalog->dropIndex(QStringLiteral("Category"), QStringLiteral("AName"));
    EXPECT_FALSE(catalog->index(QStringLiteral("Category"), QStringLiteral("AName")).has_value());
    EXPECT_TRUE(catalog->index(QStringLiteral("Branch"), QStringLiteral("AName")).has_value());
    expectError(err::DataEngine,
                [&] { catalog->dropIndex(QStringLiteral("Category"), QStringLiteral("AName")); });
}

TEST_F(CatalogTest, ReadsForeignKeys)
{
    const QList<ForeignKeyInfo> fks = catalog->foreignKeys(QStringLiteral("Category"));
    ASSERT_EQ(fks.size(), 1);
    EXPECT_EQ(fks[0].columns, QStringList{"BranchID"});
    EXPECT_EQ(fks[0].refTable, QStringLiteral("Branch"));
    EXPECT_EQ(fks[0].refColumns, QStringList{"ID"});
    EXPECT_EQ(fks[0].onDelete, QStringLiteral("CASCADE"));
    EXPECT_TRUE(catalog->foreignKeys(QStringLiteral("Branch")).isEmpty());
}

TEST_F(CatalogTest, AddedColumnsRefuseWhatTheirTypeCannotHold)
{
    // Each added column gets a check for what its type can hold.
    catalog->addColumn(QStringLiteral("Branch"),
                       {QStringLiteral("Qty"), QStringLiteral("DOUBLE"), true, QStringLiteral("0")});
    catalog->addColumn(QStringLiteral("Branch"),
                       {QStringLiteral("fOn"), QStringLiteral("YESNO"), false, QStringLiteral("0")});
    // A new VARCHAR column gets NOCASE without being asked.
    catalog->addColumn(QStringLiteral("Branch"), {QStringLiteral("Users"), QStringLiteral("VARCHAR(10)")});
    const auto users = catalog->column(QStringLiteral("Branch"), QStringLiteral("Users"));
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(users->declaredType, QStringLiteral("VARCHAR(10)"));
    EXPECT_TRUE(users->noCase);
    EXPECT_FALSE(catalog->column(QStringLiteral("Branch"), QStringLiteral("fOn"))->nullable);

    const QString insert = QStringLiteral("INSERT INTO Branch (AName, Qty, fOn, Users) VALUES (?, ?, ?, ?)");
    // The text "12.5" is stored as the number 12.5, and true binds as -1.
    cnn->execute(insert, {"a", "12.5", true, "[ali][sam]"});
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Qty FROM Branch")),
              Variant(12.5)); // numeric text is a number
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT fOn FROM Branch")), Variant(-1));
    struct Case
    {
        Params params;
        const char* failure;
    };
    // Each row is refused: "abc" and the empty text are not numbers, "True" is text rather than
    // Yes/No, "[12345678901]" is 13 characters against a limit of 10, and Null breaks fOn's NOT
    // NULL.
    const QList<Case> refused = {
        {{"b", "abc", 0, ""}, "CHECK constraint failed"},
        {{"b", "", 0, ""}, "CHECK constraint failed"},
        {{"b", 1, "True", ""}, "CHECK constraint failed"},
        {{"b", 1, 0, "[12345678901]"}, "CHECK constraint failed"},
        {{"b", 1, Variant::null(), ""}, "NOT NULL"},
    };
    for (const Case& c : refused) {
        const QString msg = expectError(err::DataEngine, [&] { cnn->execute(insert, c.params); });
        EXPECT_TRUE(msg.contains(QString::fromLatin1(c.failure))) << msg.toStdString();
    }
    // Only the first insert went in.
    EXPECT_EQ(datatest::count(*cnn, QStringLiteral("Branch")), 1);
    // A text type the engine would read as a number is refused rather than declared.
    expectError(err::InvalidProcedureCall, [&] {
        catalog->addColumn(QStringLiteral("Branch"), {QStringLiteral("Notes"), QStringLiteral("MEMO")});
    });
    catalog->addColumn(QStringLiteral("Branch"), {QStringLiteral("Notes"), QStringLiteral("LONGTEXT")});
    cnn->execute(QStringLiteral("UPDATE Branch SET Notes = ?"), {"0012"});
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Notes FROM Branch")), Variant("0012"));
}
