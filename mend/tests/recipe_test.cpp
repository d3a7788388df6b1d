// The column helpers and the type-change recipe in its numeric and text forms.
#include "mend/column_helpers.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "testkit/testkit.h"
#include <QFile>

using namespace platform;
using mendtest::expectError;

namespace {

using mendtest::InstantClock;

// Pauses of the numeric form pass at once.

class RecipeTest : public ::testing::Test
{
protected:
    // Every test runs on the instant clock, so the pauses of ChangeToDouble pass at once and
    // clock.total adds them up. The clock is detached before the fixture is destroyed.
    void SetUp() override { mend::setPauseClock(&clock); }
    void TearDown() override { mend::setPauseClock(nullptr); }
    InstantClock clock;
};

} // namespace

TEST_F(RecipeTest, EdgeCasesOfTheTypeChange)
{
    // One change and what it must leave behind. twins are leftover "_1" columns planted in the
    // file, prepare alters the file first, change applies the recipe, and table, column, type and
    // size are checked afterwards.
    struct Case
    {
        const char* what;
        QList<fixtures::LeftoverTwin> twins;
        std::function<void(Catalog&, Connection&)> prepare;
        std::function<void(Catalog&)> change;
        QString table;
        QString column;
        CatalogType type;
        int size;
        QString values; // dumpValues of the column afterwards; empty: as before the change
    };
    // Builds the change closure that runs ChangeToDouble on one table and column.
    const auto toDouble = [](const QString& t, const QString& c) {
        return [t, c](Catalog& cat) { mend::ChangeToDouble(cat, t, c); };
    };
    // Four of the five cases use ChangeToDouble, which is why the clock total at the end is
    // counted for four columns.
    const QList<Case> cases = {
        {"a Long 5 becomes a Double 5",
         {},
         [](Catalog&, Connection& cnn) {
             // Row 1 is set to 5 so that a Long value is seen to survive as a Double; the expected
             // dump lists 5 first.
             cnn.execute(QStringLiteral("UPDATE Provider SET CashDis = 5 WHERE rowid = 1"));
         },
         toDouble(QStringLiteral("Provider"), QStringLiteral("CashDis")),
         QStringLiteral("Provider"),
         QStringLiteral("CashDis"),
         CatalogType::Double,
         0,
         QStringLiteral("Provider.CashDis: 5|NULL|-3")},
        {"a leftover twin with the column intact: the column's values win",
         {{QStringLiteral("Provider"), QStringLiteral("CreditDis"), false}},
         {},
         toDouble(QStringLiteral("Provider"), QStringLiteral("CreditDis")),
         QStringLiteral("Provider"),
         QStringLiteral("CreditDis"),
         CatalogType::Double,
         0,
         {}},
        {"a leftover twin with the column missing: the twin's values come back",
         {{QStringLiteral("SaleMen"), QStringLiteral("ComsionFunds"), true}},
         {},
         toDouble(QStringLiteral("SaleMen"), QStringLiteral("ComsionFunds")),
         QStringLiteral("SaleMen"),
         QStringLiteral("ComsionFunds"),
         CatalogType::Double,
         0,
         {}},
        {"a table without the column ends with it Double, Nullable, Default 0",
         {},
         [](Catalog& cat, Connection&) {
             // With the column dropped, the change must add it, and every row then shows the
             // default 0.
             cat.dropColumn(QStringLiteral("Customer"), QStringLiteral("ToBillDis"));
         },
         toDouble(QStringLiteral("Customer"), QStringLiteral("ToBillDis")),
         QStringLiteral("Customer"),
         QStringLiteral("ToBillDis"),
         CatalogType::Double,
         0,
         QStringLiteral("Customer.ToBillDis: 0|0|0")},
        {"CategoryNo of size 15 widened to 20 keeps the numbers",
         {},
         [](Catalog&, Connection& cnn) {
             // A fifteen-digit number fills the old size of 15, so any truncation during the
             // widening would show.
             cnn.execute(
                 QStringLiteral("UPDATE Category SET CategoryNo = '123456789012345' WHERE rowid = 1"));
         },
         [](Catalog& cat) {
             mend::WidenText(cat, QStringLiteral("Category"), QStringLiteral("CategoryNo"), 20);
         },
         QStringLiteral("Category"),
         QStringLiteral("CategoryNo"),
         CatalogType::Text,
         20,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::OldStructureOptions o;
        o.twins = c.twins;
        fixtures::OldCompanyFile file(o);
        const auto cnn = mendtest::open(file.path());
        Catalog cat(cnn);
        if (c.prepare) c.prepare(cat, *cnn);
        // The values before, read from the twin when it holds the only copy.
        const bool fromTwin = !c.twins.isEmpty() && c.twins.first().columnMissing;
        QString before =
            fixtures::dumpValues(file.path(), {{c.table, fromTwin ? mend::twinOf(c.column) : c.column}});
        // The twin's dump is labelled with the _1 name, so "ComsionFunds_1:" is rewritten to
        // "ComsionFunds:" to compare with the dump taken after the change.
        before.replace(QStringLiteral("_1:"), QStringLiteral(":"));
        c.change(cat);
        const ColumnInfo col = cat.requireColumn(c.table, c.column);
        EXPECT_EQ(col.typeCode, c.type);
        EXPECT_EQ(col.size, c.size);
        // Every Double result must be nullable with default 0, not only the case that names this
        // in its title.
        if (c.type == CatalogType::Double) {
            EXPECT_TRUE(col.nullable);
            EXPECT_EQ(col.defaultSql, QStringLiteral("0"));
        }
        // No change may leave its twin behind.
        EXPECT_FALSE(cat.hasColumn(c.table, mend::twinOf(c.column)));
        EXPECT_EQ(fixtures::dumpValues(file.path(), {{c.table, c.column}}),
                  c.values.isEmpty() ? before : c.values);
        // The recipe must not leave a transaction open on the connection.
        EXPECT_FALSE(cnn->inTransaction());
    }
    // The numeric form kept its pauses: five of 0.3 s for each of the four columns.
    EXPECT_NEAR(clock.total, 4 * 5 * 0.3, 0.05);
}

TEST_F(RecipeTest, AColumnAtItsTargetIsLeftAlone)
{
    fixtures::OldCompanyFile file;
    const auto cnn = mendtest::open(file.path());
    Catalog cat(cnn);
    mend::WidenText(cat, QStringLiteral("Category"), QStringLiteral("CategoryNo"), 20);
    const QString schema =
        cnn->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Category'")).asString();
    const QString dump = fixtures::dumpCatalog(file.path());
    // A second call at the target size 20 must change neither the table's SQL nor the catalog
    // dump.
    mend::WidenText(cat, QStringLiteral("Category"), QStringLiteral("CategoryNo"), 20);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Category'")).asString(),
              schema);
    EXPECT_EQ(fixtures::dumpCatalog(file.path()), dump);
    // Inside an open transaction the numeric form does not pause.
    const double paused = clock.total;
    {
        // StructureChange holds a transaction open on the connection, so ChangeToDouble adds no
        // pause here, as the unchanged clock total shows; commit keeps the change.
        StructureChange change(cnn);
        mend::ChangeToDouble(cat, QStringLiteral("Provider"), QStringLiteral("CashDis"));
        change.commit();
    }
    EXPECT_EQ(clock.total, paused);
    EXPECT_EQ(cat.requireColumn(QStringLiteral("Provider"), QStringLiteral("CashDis")).typeCode,
              CatalogType::Double);
}

TEST_F(RecipeTest, AFailureInsideTheChangeLeavesTheColumnAsItWas)
{
    fixtures::OldStructureOptions o;
    // CashDis gets a leftover twin with the column intact, so the rollback has both columns to
    // restore.
    o.twins = {{QStringLiteral("Provider"), QStringLiteral("CashDis"), false}};
    fixtures::OldCompanyFile file(o);
    const QString catalog = fixtures::dumpCatalog(file.path());
    const QString values = fixtures::dumpValues(
        file.path(),
        {{"Provider", "CashDis"}, {"Provider", "CashDis_1"}, {"Provider", "CreditDis"}, {"Provider", "ID"}});
    const auto cnn = mendtest::open(file.path());
    Catalog cat(cnn);
    // The hook throws a DataEngine error when the rebuild reports its "copied" step. The recipe
    // must pass that error on and leave the file unchanged.
    Catalog::setRebuildHookForTests([](const QString& step) {
        if (step == QLatin1String("copied")) throw Error(err::DataEngine, QStringLiteral("disk full"));
    });
    expectError(err::DataEngine,
                [&] { mend::ChangeToDouble(cat, QStringLiteral("Provider"), QStringLiteral("CashDis")); });
    // The hook is set on the class rather than on cat, so it is cleared before the checks to keep
    // it from firing in later tests.
    Catalog::setRebuildHookForTests({});
    // The catalog, the column, its twin, a neighbouring column and ID must all match the dumps
    // taken before the change.
    EXPECT_EQ(fixtures::dumpCatalog(file.path()), catalog);
    EXPECT_EQ(fixtures::dumpValues(file.path(), {{"Provider", "CashDis"},
                                                 {"Provider", "CashDis_1"},
                                                 {"Provider", "CreditDis"},
                                                 {"Provider", "ID"}}),
              values);
}

TEST_F(RecipeTest, HelpersIgnoreTheirFailures)
{
    fixtures::OldStructureOptions o;
    // OfferData and JoinCategory are left out, so helpers that touch them meet missing tables.
    o.leaveOut = {QStringLiteral("OfferData"), QStringLiteral("JoinCategory")};
    fixtures::OldCompanyFile file(o);
    const auto cnn = mendtest::open(file.path());
    Catalog cat(cnn);

    // FieldExists is false for a missing table and for a missing column.
    EXPECT_FALSE(mend::FieldExists(cat, QStringLiteral("OfferData"), QStringLiteral("Quantity")));
    EXPECT_FALSE(mend::FieldExists(cat, QStringLiteral("BuyInvoice"), QStringLiteral("fSpecial")));
    // The table name matches regardless of case.
    EXPECT_TRUE(mend::FieldExists(cat, QStringLiteral("buyinvoice"), QStringLiteral("ID")));

    const QString catalog = fixtures::dumpCatalog(file.path());
    const QString values = fixtures::dumpValues(file.path(), mendtest::quantityPairs());
    // Each UpdateCopy names a missing column or table, and must neither throw nor change anything.
    mend::UpdateCopy(QStringLiteral("SInvSData"), QStringLiteral("Nope"), QStringLiteral("Quantity"), *cnn);
    mend::UpdateCopy(QStringLiteral("SInvSData"), QStringLiteral("Quantity"), QStringLiteral("Nope"), *cnn);
    mend::UpdateCopy(QStringLiteral("Nope"), QStringLiteral("Quantity"), QStringLiteral("ActualQty"), *cnn);
    // An indexed column cannot be dropped; a missing one is passed over; an existing column of
    // another type is not added again.
    mend::DropColumn(QStringLiteral("Quotation"), QStringLiteral("QuotationNo"), cat);
    mend::DropColumn(QStringLiteral("Quotation"), QStringLiteral("Nope"), cat);
    mend::DropColumn(QStringLiteral("Nope"), QStringLiteral("ID"), cat);
    mend::AddNumericColumn(QStringLiteral("Category"), QStringLiteral("CategoryNo"), cat,
                           CatalogType::Double);
    mend::AddNumericColumn(QStringLiteral("Nope"), QStringLiteral("X"), cat, CatalogType::Double);
    // None of the calls above altered the catalog or any quantity value.
    EXPECT_EQ(fixtures::dumpCatalog(file.path()), catalog);
    EXPECT_EQ(fixtures::dumpValues(file.path(), mendtest::quantityPairs()), values);

    mend::AddQtyFields(QStringLiteral("_1"), cat);
    // The file ends up with 42 twin columns; ExpireCatg.Qty_1 shows each is Double, nullable and
    // defaults to 0.
    EXPECT_EQ(mendtest::twinColumns(file.path()).size(), 42);
    const ColumnInfo twin = cat.requireColumn(QStringLiteral("ExpireCatg"), QStringLiteral("Qty_1"));
    EXPECT_EQ(twin.typeCode, CatalogType::Double);
    EXPECT_TRUE(twin.nullable);
    EXPECT_EQ(twin.defaultSql, QStringLiteral("0"));
    // Copying from the plain columns into the "_1" twins reproduces every value; once the labels
    // are renamed, the dump equals the one taken before.
    mend::CopyQtyFields(QString(), QStringLiteral("_1"), file.path());
    QString copied = fixtures::dumpValues(file.path(), mendtest::quantityPairs(QStringLiteral("_1")));
    copied.replace(QStringLiteral("_1:"), QStringLiteral(":"));
    EXPECT_EQ(copied, values);
    mend::DropQtyFields(QStringLiteral("_1"), cat);
    // Dropping the twins leaves no column ending in _1.
    EXPECT_TRUE(mendtest::twinColumns(file.path()).isEmpty());
}

TEST(FieldExists, AnUnreadableCatalogAnswersTrue)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("NOTDB.MDB"));
    OpenOptions o;
    o.create = true;
    const auto cnn = Connection::open(path, o);
    cnn->execute(QStringLiteral("CREATE TABLE BuyInvoice (ID INTEGER PRIMARY KEY)"));
    Catalog cat(cnn);
    EXPECT_FALSE(mend::FieldExists(cat, QStringLiteral("BuyInvoice"), QStringLiteral("fSpecial")));
    // The file stops being a database under the open connection.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Every byte is overwritten with 'x' while the connection stays open, so the catalog can
        // no longer be read.
        f.write(QByteArray(int(f.size()), 'x'));
    }
    // Unable to read the catalog, FieldExists answers true, even for a missing column or table.
    EXPECT_TRUE(mend::FieldExists(cat, QStringLiteral("BuyInvoice"), QStringLiteral("fSpecial")));
    EXPECT_TRUE(mend::FieldExists(cat, QStringLiteral("Nope"), QStringLiteral("fSpecial")));
}
