// Catalog changes: type codes, error 3265, relation names, and changes that fail whole.
#include "data_fixture.h"

using namespace platform;
using datatest::expectError;

namespace {

// Everything a change could disturb: the schema text of every object, the sequence and the rows.
QString snapshot(Connection& c)
{
    // Lines are compared as one text, so any change to schema, sequence, values or value types
    // makes two snapshots differ.
    QStringList out;
    Statement schema(
        c.shared_from_this(),
        QStringLiteral("SELECT type, name, coalesce(sql, '') FROM sqlite_schema ORDER BY type, name"));
    while (schema.step())
        out << schema.column(0).text() + u' ' + schema.column(1).text() + u' ' + schema.column(2).text();
    // sqlite_sequence holds the last AUTOINCREMENT ID of each table, which a rebuild must carry
    // over.
    Statement seq(c.shared_from_this(),
                  QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"));
    while (seq.step())
        out << QStringLiteral("seq %1 %2").arg(seq.column(0).text()).arg(seq.column(1).asLong());
    // Rows are read in rowid order, so the same rows in a different physical order still compare
    // equal.
    for (const QString& t : Catalog(c.shared_from_this()).tables()) {
        Statement rows(c.shared_from_this(),
                       QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Catalog::quoteIdentifier(t)));
        while (rows.step()) {
            QStringList r;
            for (int i = 0; i < rows.columnCount(); ++i) {
                const Variant v = rows.column(i);
                // Each value is tagged with its type number, so 7, 7.0 and '7' give different
                // lines.
                r << (v.isNull() ? QStringLiteral("NULL") : v.text()) + u':' + QString::number(int(v.type()));
            }
            out << t + u' ' + r.join(u',');
        }
    }
    return out.join(u'\n');
}

// Each test starts from a new file holding two tables, their indexes and rows that test the edge
// cases.
class CatalogChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cnn = datatest::makeFile(dir.file(QStringLiteral("CHG.MDB")), QString());
        cat = std::make_unique<Catalog>(cnn);
        cat->createTable(
            {QStringLiteral("Gaid"),
             {ColumnDef::autoNumber(QStringLiteral("ID")),
              ColumnDef::of(QStringLiteral("GaidNo"), CatalogType::Long, 0, true, QStringLiteral("0"))},
             {}});
        // The last argument holds two indexes: a unique one named Details and a non-unique one
        // named GaidID.
        cat->createTable(
            {QStringLiteral("GaidDetails"),
             {ColumnDef::autoNumber(QStringLiteral("ID")),
              ColumnDef::of(QStringLiteral("GaidID"), CatalogType::Long, 0, true, QStringLiteral("0")),
              ColumnDef::of(QStringLiteral("Details"), CatalogType::Text, 100),
              ColumnDef::of(QStringLiteral("Qty"), CatalogType::Long, 0, true, QStringLiteral("0")),
              ColumnDef::of(QStringLiteral("Price"), CatalogType::Currency, 0, true, QStringLiteral("0")),
              ColumnDef::of(QStringLiteral("fOn"), CatalogType::YesNo, 0, true, QStringLiteral("0"))},
             {{QStringLiteral("Details"), {QStringLiteral("Details")}, true},
              {QStringLiteral("GaidID"), {QStringLiteral("GaidID")}, false}}});
        // Gaid gets IDs 1 and 2.
        cnn->execute(QStringLiteral("INSERT INTO Gaid (GaidNo) VALUES (1), (2)"));
        // Three detail rows. Row 1 has quoted non-Latin text with an embedded quote, -1 for Yes
        // and a fractional price. Row 2 has Null in every nullable column. Row 3 binds a
        // 100-character text and negative numbers.
        cnn->execute(
            QStringLiteral("INSERT INTO GaidDetails (GaidID, Details, Qty, Price, fOn) VALUES "
                           "(1, 'قيد ''أول''', 7, 2.5, -1), (2, NULL, NULL, NULL, 0), (2, ?, -3, -0.25, 0)"),
            {QString(100, QChar(0x0635))});
    }
    testkit::TempDir dir;
    std::shared_ptr<Connection> cnn;
    std::unique_ptr<Catalog> cat;
};

} // namespace

TEST(CatalogTypes, CodesComeFromTheDeclaredType)
{
    const QList<std::pair<const char*, CatalogType>> cases = {
        {"LONG", CatalogType::Long},     {"INTEGER", CatalogType::Long},
        {"DOUBLE", CatalogType::Double}, {"CURRENCY", CatalogType::Currency},
        {"YESNO", CatalogType::YesNo},   {"VARCHAR(50)", CatalogType::Text},
        {"TEXT", CatalogType::Memo},     {"LONGTEXT", CatalogType::Memo},
        {"BLOB", CatalogType::Binary},   {"DATE", CatalogType::Date},
        {"", CatalogType::Unknown},
    };
    // Each declared type maps to a catalog type. VARCHAR gives Text but plain TEXT gives Memo, and
    // an empty declaration gives Unknown.
    for (const auto& [decl, code] : cases)
        EXPECT_EQ(catalogTypeOf(QString::fromLatin1(decl)), code) << decl;
    // Each code's declared type reads back as that code.
    for (const CatalogType t :
         {CatalogType::Long, CatalogType::Double, CatalogType::Currency, CatalogType::YesNo,
          CatalogType::Memo, CatalogType::Binary, CatalogType::Date})
        EXPECT_EQ(catalogTypeOf(declaredTypeFor(t)), t);
    // Text sizes from 1 to 255 are accepted; 0 and 256 raise error 5.
    EXPECT_EQ(declaredTypeFor(CatalogType::Text, 15), QStringLiteral("VARCHAR(15)"));
    expectError(err::InvalidProcedureCall, [] { declaredTypeFor(CatalogType::Text, 0); });
    expectError(err::InvalidProcedureCall, [] { declaredTypeFor(CatalogType::Text, 256); });
}

TEST_F(CatalogChangeTest, MissingTablesAndColumnsAreError3265AndRelationsHaveNames)
{
    // Both a missing table and a missing column raise err::ItemNotFound, and so do the changing
    // calls.
    expectError(err::ItemNotFound, [&] { cat->requireColumn(QStringLiteral("Nope"), QStringLiteral("ID")); });
    expectError(err::ItemNotFound,
                [&] { cat->requireColumn(QStringLiteral("GaidDetails"), QStringLiteral("Nope")); });
    expectError(err::ItemNotFound, [&] { cat->requireColumns(QStringLiteral("Nope")); });
    expectError(err::ItemNotFound, [&] {
        cat->addColumn(QStringLiteral("Nope"), {QStringLiteral("A"), QStringLiteral("LONG")});
    });
    expectError(err::ItemNotFound,
                [&] { cat->dropColumn(QStringLiteral("GaidDetails"), QStringLiteral("Nope")); });
    // Table and column names match regardless of case.
    EXPECT_EQ(cat->requireColumn(QStringLiteral("gaiddetails"), QStringLiteral("PRICE")).typeCode,
              CatalogType::Currency);
    EXPECT_EQ(cat->requireColumn(QStringLiteral("GaidDetails"), QStringLiteral("Qty")).typeCode,
              CatalogType::Long);

    cat->addRelation({QStringLiteral("GaidGaidDetails"),
                      QStringLiteral("GaidDetails"),
                      {QStringLiteral("GaidID")},
                      QStringLiteral("Gaid"),
                      {QStringLiteral("ID")},
                      true,
                      true});
    const QList<ForeignKeyInfo> fks = cat->foreignKeys(QStringLiteral("GaidDetails"));
    ASSERT_EQ(fks.size(), 1);
    EXPECT_EQ(fks[0].name, QStringLiteral("GaidGaidDetails"));
    EXPECT_EQ(fks[0].refTable, QStringLiteral("Gaid"));
    EXPECT_EQ(fks[0].onUpdate, QStringLiteral("CASCADE"));
    EXPECT_EQ(fks[0].onDelete, QStringLiteral("CASCADE"));
    // A second relation of that name is refused.
    const QString before = snapshot(*cnn);
    // A duplicate relation name fails in the engine, and the snapshot shows nothing was left
    // half-added.
    expectError(err::DataEngine, [&] {
        cat->addRelation({QStringLiteral("GaidGaidDetails"),
                          QStringLiteral("GaidDetails"),
                          {QStringLiteral("GaidID")},
                          QStringLiteral("Gaid"),
                          {QStringLiteral("ID")}});
    });
    EXPECT_EQ(snapshot(*cnn), before);
}

TEST_F(CatalogChangeTest, AFailureInsideARebuildLeavesTheTableAsItWas)
{
    const QString before = snapshot(*cnn);
    // The hook is static. It throws once the rows have been copied into the rebuilt table, halfway
    // through the change.
    Catalog::setRebuildHookForTests([](const QString& step) {
        if (step == QLatin1String("copied")) throw Error(err::DataEngine, QStringLiteral("injected"));
    });
    expectError(err::DataEngine, [&] {
        cat->changeColumn(
            QStringLiteral("GaidDetails"),
            ColumnDef::of(QStringLiteral("Qty"), CatalogType::Double, 0, true, QStringLiteral("0")));
    });
    // Clearing the hook keeps later rebuilds, in this test and others, from failing.
    Catalog::setRebuildHookForTests({});
    EXPECT_EQ(snapshot(*cnn), before);
    // The failed change must also leave no transaction open.
    EXPECT_FALSE(cnn->inTransaction());

    // A value the new definition refuses fails the whole change too.
    expectError(err::DataEngine, [&] {
        // Row 3 holds 100 characters, so narrowing Details to 50 fails the copy and the whole
        // change.
        cat->changeColumn(QStringLiteral("GaidDetails"),
                          ColumnDef::of(QStringLiteral("Details"), CatalogType::Text, 50));
    });
    EXPECT_EQ(snapshot(*cnn), before);
}

TEST_F(CatalogChangeTest, ARebuildKeepsRowsIdsSequenceIndexesAndRelations)
{
    cat->addRelation({QStringLiteral("GaidGaidDetails"),
                      QStringLiteral("GaidDetails"),
                      {QStringLiteral("GaidID")},
                      QStringLiteral("Gaid"),
                      {QStringLiteral("ID")},
                      true,
                      false});
    // Row 4 is added and then deleted, so the sequence stands at 4 while the highest ID left is 3.
    cnn->execute(QStringLiteral("INSERT INTO GaidDetails (GaidID, Details) VALUES (1, 'last')"));
    cnn->execute(QStringLiteral("DELETE FROM GaidDetails WHERE ID = 4"));
    // Both columns change in one rebuild.
    cat->changeColumns(
        QStringLiteral("GaidDetails"),
        {{ColumnDef::of(QStringLiteral("Qty"), CatalogType::Double, 0, true, QStringLiteral("0")), {}, {}},
         {ColumnDef::of(QStringLiteral("Details"), CatalogType::Text, 250), {}, {}}});
    const ColumnInfo qty = cat->requireColumn(QStringLiteral("GaidDetails"), QStringLiteral("Qty"));
    EXPECT_EQ(qty.typeCode, CatalogType::Double);
    EXPECT_EQ(cat->requireColumn(QStringLiteral("GaidDetails"), QStringLiteral("Details")).size, 250);
    // Qty is now Double, so 7 reads as 7.0. Row 2's Nulls stay Null, and fOn keeps -1 and 0.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT group_concat(ID || '=' || coalesce(Qty, 'N') || '/' || "
                                         "coalesce(Price, 'N') || '/' || fOn, ' ') FROM GaidDetails")),
              Variant("1=7.0/2.5/-1 2=N/N/0 3=-3.0/-0.25/0"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Details FROM GaidDetails WHERE ID = 1")),
              Variant("قيد 'أول'"));
    // The 100-character text survives because the new limit is 250.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT length(Details) FROM GaidDetails WHERE ID = 3")),
              Variant(int64_t(100)));
    const auto ix = cat->index(QStringLiteral("GaidDetails"), QStringLiteral("Details"));
    ASSERT_TRUE(ix.has_value());
    EXPECT_TRUE(ix->unique);
    EXPECT_EQ(ix->sqlName, QStringLiteral("GaidDetails_Details"));
    ASSERT_EQ(cat->foreignKeys(QStringLiteral("GaidDetails")).size(), 1);
    EXPECT_EQ(cat->foreignKeys(QStringLiteral("GaidDetails"))[0].name, QStringLiteral("GaidGaidDetails"));
    // The deleted last ID is never handed out again.
    cnn->execute(QStringLiteral("INSERT INTO GaidDetails (GaidID) VALUES (1)"));
    // The new row gets 5, not 4, which shows the sequence was carried over.
    EXPECT_EQ(cnn->lastInsertId(), 5);
    // The other columns keep their checks: text in a number column is still refused.
    expectError(err::DataEngine,
                [&] { cnn->execute(QStringLiteral("UPDATE GaidDetails SET Price = 'abc'")); });
    expectError(err::DataEngine, [&] { cnn->execute(QStringLiteral("UPDATE GaidDetails SET fOn = -2")); });
}

TEST_F(CatalogChangeTest, RelationsThatRowsWouldBreakAreNotAdded)
{
    // GaidID 99 has no matching Gaid, so the relation would break this row.
    cnn->execute(QStringLiteral("INSERT INTO GaidDetails (GaidID, Details) VALUES (99, 'orphan')"));
    const QString before = snapshot(*cnn);
    const QString msg = expectError(err::DataEngine, [&] {
        cat->addRelation({QStringLiteral("GaidGaidDetails"),
                          QStringLiteral("GaidDetails"),
                          {QStringLiteral("GaidID")},
                          QStringLiteral("Gaid"),
                          {QStringLiteral("ID")}});
    });
    EXPECT_TRUE(msg.contains(QLatin1String("FOREIGN KEY"))) << msg.toStdString();
    EXPECT_EQ(snapshot(*cnn), before);
    // foreign_keys reads 1 again after the refused change.
    EXPECT_EQ(cnn->scalar(QStringLiteral("PRAGMA foreign_keys")), Variant(int64_t(1)));
}

TEST_F(CatalogChangeTest, ColumnsAddedAndDroppedAsTheOriginalEngineDid)
{
    // A column that may not hold Null, added to a table with rows, takes its default or the empty text.
    cat->addColumn(QStringLiteral("GaidDetails"),
                   ColumnDef::of(QStringLiteral("fNote"), CatalogType::Text, 20, false));
    cat->addColumn(QStringLiteral("GaidDetails"),
                   ColumnDef::of(QStringLiteral("fKind"), CatalogType::Long, 0, false));
    cat->addColumn(QStringLiteral("Gaid"), ColumnDef::of(QStringLiteral("fRate"), CatalogType::Double, 0,
                                                         false, QStringLiteral("'0'")));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM GaidDetails WHERE fNote = '' AND fKind = 0")),
              Variant(int64_t(3)));
    EXPECT_FALSE(cat->requireColumn(QStringLiteral("GaidDetails"), QStringLiteral("fNote")).nullable);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT typeof(fRate) || fRate FROM Gaid WHERE ID = 1")),
              Variant("real0.0"));
    // Default "0" given as text or as a number is one default.
    cat->addColumn(QStringLiteral("Gaid"), ColumnDef::of(QStringLiteral("fRate2"), CatalogType::Double, 0,
                                                         true, QStringLiteral("0")));
    // The text default '0' and the number default 0 are stored as the same defaultSql.
    EXPECT_EQ(cat->requireColumn(QStringLiteral("Gaid"), QStringLiteral("fRate")).defaultSql,
              cat->requireColumn(QStringLiteral("Gaid"), QStringLiteral("fRate2")).defaultSql);

    const QString before = snapshot(*cnn);
    // An index uses Details: the engine refuses to drop it, and an existing column is not added again.
    expectError(err::DataEngine,
                [&] { cat->dropColumn(QStringLiteral("GaidDetails"), QStringLiteral("Details")); });
    expectError(err::DataEngine, [&] {
        cat->addColumn(QStringLiteral("GaidDetails"),
                       ColumnDef::of(QStringLiteral("Qty"), CatalogType::Text, 10));
    });
    EXPECT_EQ(snapshot(*cnn), before);
    // Price is in no index, so it can be dropped.
    cat->dropColumn(QStringLiteral("GaidDetails"), QStringLiteral("Price"));
    EXPECT_FALSE(cat->hasColumn(QStringLiteral("GaidDetails"), QStringLiteral("Price")));
}

TEST_F(CatalogChangeTest, ARebuildInsideAnOpenTransactionNeedsRelationsOff)
{
    cat->addRelation({QStringLiteral("GaidGaidDetails"),
                      QStringLiteral("GaidDetails"),
                      {QStringLiteral("GaidID")},
                      QStringLiteral("Gaid"),
                      {QStringLiteral("ID")},
                      true,
                      true});
    const QString before = snapshot(*cnn);
    {
        // Dropping Gaid with relations enforced would delete its details: refused.
        TransactionGuard tx(cnn);
        // Inside a plain transaction with relations enforced, rebuilding Gaid would drop it and
        // cascade the delete to its details. The change is refused with error 5 before it starts.
        expectError(err::InvalidProcedureCall, [&] {
            cat->changeColumn(QStringLiteral("Gaid"),
                              ColumnDef::of(QStringLiteral("GaidNo"), CatalogType::Double));
        });
    }
    EXPECT_EQ(snapshot(*cnn), before);
    {
        StructureChange change(cnn);
        cat->changeColumn(QStringLiteral("Gaid"),
                          ColumnDef::of(QStringLiteral("GaidNo"), CatalogType::Double));
        change.commit();
    }
    EXPECT_EQ(datatest::count(*cnn, QStringLiteral("GaidDetails")), 3);
    EXPECT_EQ(cat->requireColumn(QStringLiteral("Gaid"), QStringLiteral("GaidNo")).typeCode,
              CatalogType::Double);
    EXPECT_EQ(cnn->scalar(QStringLiteral("PRAGMA foreign_keys")), Variant(int64_t(1)));
    // The relation still works: deleting a Gaid deletes its details.
    cnn->execute(QStringLiteral("DELETE FROM Gaid WHERE ID = 2"));
    // Rows 2 and 3 belong to Gaid 2, so one detail remains, which shows the cascade survived the
    // rebuild.
    EXPECT_EQ(datatest::count(*cnn, QStringLiteral("GaidDetails")), 1);
}
