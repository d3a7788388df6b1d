// The steps' edge cases, each on a small variant of the old-structure file.
#include "mend/pause.h"
#include "mend/tests/mend_test_support.h"
#include "mend/upgrade_steps.h"
#include "product/fixtures.h"
#include "product/old_structure.h"
#include "testkit/testkit.h"

using platform::Catalog;
using platform::CatalogType;
using platform::ColumnInfo;

namespace {

using mendtest::InstantClock;


// Runs `fn` with a catalog on the file.
void on(const QString& path, const std::function<void(Catalog&, platform::Connection&)>& fn)
{
    // Each call opens its own connection and catalog and lets them go when fn returns, so a step
    // and the checks after it never share a connection.
    const auto cnn = mendtest::open(path);
    Catalog cat(cnn);
    fn(cat, *cnn);
}

// An empty result means the column is absent; cases test the optional itself for existence and
// dereference it for size or type.
std::optional<ColumnInfo> col(const QString& path, const QString& table, const QString& column)
{
    const auto cnn = mendtest::open(path);
    return Catalog(cnn).column(table, column);
}

// The dump reads as "Table.Column: v1|v2|v3" with NULL written out, which is why replacing
// "|NULL|" with "||" turns a middle NULL into an empty text.
QString values(const QString& path, const QString& table, const QString& column)
{
    return fixtures::dumpValues(path, {{table, column}});
}

QStringList columnNames(const QString& path, const QString& table)
{
    const auto cnn = mendtest::open(path);
    QStringList out;
    for (const ColumnInfo& c : Catalog(cnn).columns(table))
        out << c.name;
    return out;
}

// Each index becomes "name(cols)" or "name unique(cols)"; the list is sorted and space-joined so a
// comparison does not depend on the order the catalog reports them, and a table without indexes
// gives an empty string.
QString indexes(const QString& path, const QString& table)
{
    const auto cnn = mendtest::open(path);
    QStringList out;
    for (const platform::IndexInfo& i : Catalog(cnn).indexes(table))
        out << QStringLiteral("%1%2(%3)")
                   .arg(i.name, i.unique ? QStringLiteral(" unique") : QString(), i.columns.join(u','));
    out.sort();
    return out.join(u' ');
}

// Joins the stored SQL of every schema entry for the table, its indexes included, into one text;
// equal text before and after a step shows the step rebuilt nothing.
QString tableSql(const QString& path, const QString& table)
{
    return mendtest::open(path)
        ->scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE tbl_name = ?"),
                 {table})
        .text();
}

void sql(const QString& path, const QString& statement)
{
    fixtures::exec(path, statement);
}

// Sets the column to Text of the given size through the catalog, to prepare a variant before the
// step under test runs.
void widen(const QString& path, const QString& table, const QString& column, int size)
{
    on(path, [&](Catalog& c, platform::Connection&) {
        c.changeColumn(table, platform::ColumnDef::of(column, CatalogType::Text, size));
    });
}

// leaveOut names the tables the fixture is built without; body gets the path of the fresh file and
// makes its own checks.
struct EdgeCase
{
    const char* name;
    QStringList leaveOut;
    std::function<void(const QString& path)> body;
};

// gtest prints the case by its name.
void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case installs its own clock for the steps' pauses and clears it afterwards, so no later
// test sees this fixture's clock.
class UpgradeEdgeTest : public ::testing::TestWithParam<EdgeCase>
{
protected:
    void SetUp() override { mend::setPauseClock(&clock); }
    void TearDown() override { mend::setPauseClock(nullptr); }
    InstantClock clock;
};

// Runs one call on a fresh connection with the names cat and cnn in scope; the void cast keeps
// steps that take only the catalog from leaving cnn unused. It needs a variable named path
// wherever it is used.
#define STEP(call)                                                                                           \
    on(path, [&](Catalog& cat, platform::Connection& cnn) {                                                  \
        (void)cnn;                                                                                           \
        call;                                                                                                \
    })

const QList<EdgeCase> edgeCases = {
    {"GaidDetailsOf250Untouched",
     {},
     [](const QString& path) {
         // The column is first set to 250, so the step finds it already at its width and the
         // schema text must not change.
         widen(path, "GaidDetails", "Details", 250);
         const QString before = tableSql(path, "GaidDetails");
         STEP(mend::WidenGaidDetails(cat, cnn));
         EXPECT_EQ(tableSql(path, "GaidDetails"), before);
     }},
    {"GaidDetailsOf100WidenedWithItsTexts",
     {},
     [](const QString& path) {
         // The fixture's Details is narrower; the values taken here prove the widening kept every
         // text.
         const QString before = values(path, "GaidDetails", "Details");
         STEP(mend::WidenGaidDetails(cat, cnn));
         EXPECT_EQ(col(path, "GaidDetails", "Details")->size, 250);
         EXPECT_EQ(values(path, "GaidDetails", "Details"), before);
     }},
    {"GaidDetailsMissingReachesTheRun",
     {},
     [](const QString& path) {
         STEP(cat.dropColumn("GaidDetails", "Details"));
         // A direct call with the column gone throws ItemNotFound to its caller.
         mendtest::expectError(platform::err::ItemNotFound, [&] { STEP(mend::WidenGaidDetails(cat, cnn)); });
         // Through the list: the failure reaches the run, Retry runs the step again, Cancel ends.
         const auto cnn = mendtest::open(path);
         // RunUpgradeSteps is given only the path and the catalog; the callback answers Retry the
         // first time and Cancel the second.
         Catalog cat(cnn);
         mend::UpgradeContext ctx;
         ctx.path = path;
         ctx.catalog = &cat;
         QStringList asked;
         EXPECT_FALSE(mend::RunUpgradeSteps(ctx, [&](const QString& step, const platform::Error& e) {
             asked << QStringLiteral("%1 %2").arg(step).arg(e.number());
             return asked.size() < 2 ? mend::FailureAnswer::Retry : mend::FailureAnswer::Cancel;
         }));
         // Two identical entries show that Retry ran the same step again and it failed the same
         // way, and that Cancel made the run return false.
         EXPECT_EQ(asked, QStringList({"WidenGaidDetails 3265", "WidenGaidDetails 3265"}));
         EXPECT_FALSE(cat.hasColumn("SInvSData", "fCostOK")); // the steps after it did not run
     }},
    {"JobOrderDataOf255UntouchedWithItsNulls",
     {},
     [](const QString& path) {
         // At 255 the column is already at its width, so the step leaves it and its NULL as they
         // are.
         widen(path, "JobOrderData", "Description", 255);
         sql(path, "UPDATE JobOrderData SET Description = NULL WHERE rowid = 1");
         const QString before = values(path, "JobOrderData", "Description");
         STEP(mend::UpgradeJobOrderData(cat, cnn));
         EXPECT_EQ(values(path, "JobOrderData", "Description"), before);
         EXPECT_TRUE(before.contains("NULL"));
     }},
    {"JobOrderDataOf50WidenedNullsBecomeEmpty",
     {},
     [](const QString& path) {
         // Values are cut to 40 characters first so they fit the 50 the column is then set to; the
         // step widens to 255, turns the NULL in row 2 into an empty text and leaves no
         // Description_1 column behind.
         sql(path, "UPDATE JobOrderData SET Description = substr(Description, 1, 40)");
         sql(path, "UPDATE JobOrderData SET Description = NULL WHERE rowid = 2");
         widen(path, "JobOrderData", "Description", 50);
         const QString before = values(path, "JobOrderData", "Description");
         STEP(mend::UpgradeJobOrderData(cat, cnn));
         EXPECT_EQ(col(path, "JobOrderData", "Description")->size, 255);
         QString want = before;
         want.replace("|NULL|", "||");
         EXPECT_EQ(values(path, "JobOrderData", "Description"), want);
         EXPECT_FALSE(columnNames(path, "JobOrderData").contains("Description_1"));
     }},
    {"JobOrderDataWithoutDescriptionGainsItEmpty",
     {},
     [](const QString& path) {
         // A missing Description is added at 255 with an empty text in each of the fixture's three
         // rows, hence "||".
         STEP(cat.dropColumn("JobOrderData", "Description"));
         STEP(mend::UpgradeJobOrderData(cat, cnn));
         EXPECT_EQ(col(path, "JobOrderData", "Description")->size, 255);
         EXPECT_EQ(values(path, "JobOrderData", "Description"), "JobOrderData.Description: ||");
     }},
    {"QuotationDataOf100StaysAndItsNullsBecomeEmptyOnEveryRun",
     {},
     [](const QString& path) {
         // Added at 100 with x in row 1; the step keeps the width and empties NULLs, and the loop
         // sets row 3 back to NULL so the second run must empty it again.
         STEP(cat.addColumn("QuotationData", platform::ColumnDef::of("Description", CatalogType::Text, 100)));
         sql(path, "UPDATE QuotationData SET Description = 'x' WHERE rowid = 1");
         for (int run = 0; run < 2; ++run) {
             STEP(mend::UpgradeQuotationData(cat, cnn));
             EXPECT_EQ(col(path, "QuotationData", "Description")->size, 100);
             EXPECT_EQ(values(path, "QuotationData", "Description"), "QuotationData.Description: x||");
             sql(path, "UPDATE QuotationData SET Description = NULL WHERE rowid = 3");
         }
     }},
    {"SInvSDataOf150WidenedAndGainsExtraValue",
     {},
     [](const QString& path) {
         // Widened from 150 to 255 with the texts kept, and ExtraValue added as Currency holding 0
         // in all three rows.
         widen(path, "SInvSData", "Description", 150);
         const QString before = values(path, "SInvSData", "Description");
         STEP(mend::UpgradeSInvSData(cat, cnn));
         EXPECT_EQ(col(path, "SInvSData", "Description")->size, 255);
         EXPECT_EQ(values(path, "SInvSData", "Description"), before);
         ASSERT_TRUE(col(path, "SInvSData", "ExtraValue"));
         EXPECT_EQ(col(path, "SInvSData", "ExtraValue")->typeCode, CatalogType::Currency);
         EXPECT_EQ(values(path, "SInvSData", "ExtraValue"), "SInvSData.ExtraValue: 0|0|0");
     }},
    {"RBInvDataDiscntPercntAsLongStaysLong",
     {},
     [](const QString& path) {
         // A DiscntPercnt that is already Long is left Long while Discount still becomes Currency.
         STEP(cat.addColumn("RBInvData", platform::ColumnDef::of("DiscntPercnt", CatalogType::Long)));
         STEP(mend::UpgradeRBInvData(cat));
         EXPECT_EQ(col(path, "RBInvData", "DiscntPercnt")->typeCode, CatalogType::Long);
         EXPECT_EQ(col(path, "RBInvData", "Discount")->typeCode, CatalogType::Currency);
     }},
    {"IndexedCategoryNoOf15WidenedTo20WithItsIndex",
     {},
     [](const QString& path) {
         // CategoryNo is the second column of a two-column index, so the widening must keep that
         // index as well as the values.
         const QString before = values(path, "Category", "CategoryNo");
         const QString ix = indexes(path, "Category");
         ASSERT_TRUE(ix.contains("CategoryNo(BranchID,CategoryNo)"));
         STEP(mend::WidenCategoryNo(cat, cnn));
         EXPECT_EQ(col(path, "Category", "CategoryNo")->size, 20);
         EXPECT_EQ(values(path, "Category", "CategoryNo"), before);
         EXPECT_EQ(indexes(path, "Category"), ix);
         const QString after = tableSql(path, "Category");
         STEP(mend::WidenCategoryNo(cat, cnn)); // Text(20): untouched
         EXPECT_EQ(tableSql(path, "Category"), after);
     }},
    {"ExtraDataOf100WidenedTo200",
     {},
     [](const QString& path) {
         // ExtraData goes from 100 to 200 with the values kept.
         const QString before = values(path, "Category", "ExtraData");
         STEP(mend::UpgradeCategory(cat));
         EXPECT_EQ(col(path, "Category", "ExtraData")->size, 200);
         EXPECT_EQ(values(path, "Category", "ExtraData"), before);
     }},
    {"CategoryLackingOnlyLeastSaleQtyU3GainsOnlyIt",
     {},
     [](const QString& path) {
         // After a full first call, dropping one column and calling again must add only that
         // column, at the end, and keep the 2.5 written to an existing quantity column.
         STEP(mend::UpgradeCategory(cat));
         STEP(cat.dropColumn("Category", "LeastSaleQtyU3"));
         sql(path, "UPDATE Category SET WholeSaleQtyU1 = 2.5");
         QStringList before = columnNames(path, "Category");
         STEP(mend::UpgradeCategory(cat));
         EXPECT_EQ(columnNames(path, "Category"), before << "LeastSaleQtyU3");
         EXPECT_EQ(values(path, "Category", "WholeSaleQtyU1"), "Category.WholeSaleQtyU1: 2.5|2.5|2.5");
     }},
    {"SysInfoGainsTheColumnsInOrderAfterItsOwn",
     {},
     [](const QString& path) {
         // The step appends 25 columns after the table's own: the first, in any letter case, is
         // resale, the twentieth is IsArchive and the last is FixInvSale.
         const QStringList own = columnNames(path, "SysInfo");
         STEP(mend::UpgradeSysInfo(cat));
         const QStringList all = columnNames(path, "SysInfo");
         ASSERT_EQ(all.size(), own.size() + 25);
         EXPECT_EQ(all.mid(0, own.size()), own);
         EXPECT_EQ(all.at(own.size()).toLower(), "resale");
         EXPECT_EQ(all.last(), "FixInvSale");
         EXPECT_EQ(all.at(own.size() + 19), "IsArchive");
     }},
    {"SysInfoLackingOnlyIsArchiveOrWithANarrowName_E",
     {},
     [](const QString& path) {
         // A Name_E already there at 50 stays at 50; after IsArchive is dropped, the next call
         // adds it back alone and at the end.
         STEP(cat.addColumn("SysInfo", platform::ColumnDef::of("Name_E", CatalogType::Text, 50)));
         STEP(mend::UpgradeSysInfo(cat));
         STEP(cat.dropColumn("SysInfo", "IsArchive"));
         QStringList before = columnNames(path, "SysInfo");
         STEP(mend::UpgradeSysInfo(cat));
         EXPECT_EQ(columnNames(path, "SysInfo"), before << "IsArchive");
         EXPECT_EQ(col(path, "SysInfo", "Name_E")->size, 50);
     }},
    {"NoSysInfoChangesNothing",
     {"SysInfo"},
     [](const QString& path) {
         // With SysInfo left out of the fixture, the step must leave the whole catalog as it was.
         const QString before = fixtures::dumpCatalog(path);
         STEP(mend::UpgradeSysInfo(cat));
         EXPECT_EQ(fixtures::dumpCatalog(path), before);
     }},
    {"Report_DWithC1Of250",
     {},
     [](const QString& path) {
         // C1 at 250 marks the table as already done; AccID must still be there after the step.
         widen(path, "Report_D", "C1", 250);
         STEP(mend::UpgradeReport_D(cat));
         EXPECT_EQ(col(path, "Report_D", "C1")->size, 250);
         EXPECT_EQ(col(path, "Report_D", "C2")->size, 100); // the test reads C1 only
         EXPECT_TRUE(col(path, "Report_D", "AccID"));
     }},
    {"Report_DWithC1Of100",
     {},
     [](const QString& path) {
         // Starting from C1 at 100, all twenty columns C1 to C20 end at 250 and C7's values
         // survive.
         const QString before = values(path, "Report_D", "C7");
         STEP(mend::UpgradeReport_D(cat));
         for (int i = 1; i <= 20; ++i)
             EXPECT_EQ(col(path, "Report_D", QStringLiteral("C%1").arg(i))->size, 250) << i;
         EXPECT_EQ(values(path, "Report_D", "C7"), before);
     }},
    {"Report_DWithoutC1",
     {},
     [](const QString& path) {
         // With C1 gone the step still ends with all twenty columns at 250, C1 included.
         STEP(cat.dropColumn("Report_D", "C1"));
         STEP(mend::UpgradeReport_D(cat));
         for (int i = 1; i <= 20; ++i)
             EXPECT_EQ(col(path, "Report_D", QStringLiteral("C%1").arg(i))->size, 250) << i;
     }},
    {"BranchsAccMissingLackingBranch2IDAndTwice",
     {},
     [](const QString& path) {
         // A missing table is made with these five columns in order, three indexes and an
         // auto-increment ID; a second call changes no catalog entry.
         STEP(mend::CreateBranchsAcc(cat));
         EXPECT_EQ(columnNames(path, "BranchsAcc"),
                   QStringList({"ID", "BranchID", "Branch2ID", "AccCreditID", "AccDebitID"}));
         EXPECT_EQ(indexes(path, "BranchsAcc"), "BranchID(BranchID) ID unique(ID) PrimaryKey unique(ID)");
         EXPECT_TRUE(col(path, "BranchsAcc", "ID")->autoIncrement);
         const QString once = fixtures::dumpCatalog(path);
         STEP(mend::CreateBranchsAcc(cat));
         EXPECT_EQ(fixtures::dumpCatalog(path), once);
         STEP(cat.dropIndex("BranchsAcc", "BranchID"));
         STEP(cat.dropColumn("BranchsAcc", "Branch2ID"));
         // With the index and a column dropped, the next call restores the column but, as the
         // expected list shows, not the BranchID index.
         STEP(mend::CreateBranchsAcc(cat));
         EXPECT_TRUE(col(path, "BranchsAcc", "Branch2ID"));
         EXPECT_EQ(indexes(path, "BranchsAcc"), "ID unique(ID) PrimaryKey unique(ID)");
     }},
    {"AnExistingCostingGainsOnlyItsFourColumns",
     {},
     [](const QString& path) {
         // An existing Costing with a column and an index of its own; the step must add only fNo,
         // AName, EName and Fnote after them and keep the row, its quoted text included.
         sql(path, "CREATE TABLE Costing (ID INTEGER PRIMARY KEY AUTOINCREMENT, BranchID LONG DEFAULT 0, "
                   "AccNo VARCHAR(15), AccNameA VARCHAR(60), Extra LONG)");
         sql(path, "CREATE INDEX Costing_AccNo ON Costing (AccNo)");
         sql(path,
             "INSERT INTO Costing (BranchID, AccNo, AccNameA, Extra) VALUES (1, '01', 'مركز ''أ''', 7)");
         const QString rows = fixtures::dumpValues(
             path, {{"Costing", "ID"}, {"Costing", "AccNo"}, {"Costing", "AccNameA"}, {"Costing", "Extra"}});
         STEP(mend::CreateCostingTable(cat));
         EXPECT_EQ(columnNames(path, "Costing"), QStringList({"ID", "BranchID", "AccNo", "AccNameA", "Extra",
                                                              "fNo", "AName", "EName", "Fnote"}));
         EXPECT_EQ(indexes(path, "Costing"), "AccNo(AccNo) PrimaryKey unique(ID)");
         EXPECT_EQ(
             fixtures::dumpValues(
                 path,
                 {{"Costing", "ID"}, {"Costing", "AccNo"}, {"Costing", "AccNameA"}, {"Costing", "Extra"}}),
             rows);
     }},
    {"NewCostingCostingDataAndTmpAcc",
     {},
     [](const QString& path) {
         // Created from scratch: CostingData gets three indexes, and TmpAcc gets ID, ID1 to ID12,
         // BranchID and fFather with no index, no key and no auto-increment.
         STEP(mend::CreateCostingTable(cat));
         STEP(mend::CreateCostingDataTable(cat));
         STEP(mend::CreateTmpAccTable(cat));
         EXPECT_TRUE(columnNames(path, "Costing").contains("SubCardsID")); // the chart's columns too
         EXPECT_EQ(indexes(path, "CostingData"), "CostID(CostID) ID unique(ID) PrimaryKey unique(ID)");
         QStringList tmp = {"ID"};
         for (int i = 1; i <= 12; ++i)
             tmp << QStringLiteral("ID%1").arg(i);
         tmp << "BranchID"
             << "fFather";
         EXPECT_EQ(columnNames(path, "TmpAcc"), tmp);
         EXPECT_EQ(indexes(path, "TmpAcc"), "");
         EXPECT_FALSE(col(path, "TmpAcc", "ID")->autoIncrement);
         EXPECT_FALSE(col(path, "TmpAcc", "ID")->primaryKey);
     }},
    {"UniqueQuotationFNoBecomesNonUnique",
     {},
     [](const QString& path) {
         // The unique fNo index over QuotationNo must become a plain index over the same column.
         EXPECT_TRUE(indexes(path, "Quotation").contains("fNo unique(QuotationNo)"));
         STEP(mend::ReindexQuotation(cat));
         EXPECT_TRUE(indexes(path, "Quotation").contains("fNo(QuotationNo)"));
         EXPECT_FALSE(indexes(path, "Quotation").contains("fNo unique"));
     }},
    {"NonUniqueRBuyInvoiceFNoStaysBesideInvoiceNo",
     {},
     [](const QString& path) {
         // fNo is made non-unique beforehand; the step keeps it, and the table also has an
         // InvoiceNo index afterwards.
         STEP(cat.dropIndex("RBuyInvoice", "fNo"));
         STEP(cat.createIndex("RBuyInvoice", "fNo", {"InvoiceNo"}, false));
         STEP(mend::UpgradeRBuyInvoice(cat));
         const QString ix = indexes(path, "RBuyInvoice");
         EXPECT_TRUE(ix.contains("fNo(InvoiceNo)")) << ix.toStdString();
         EXPECT_TRUE(ix.contains("InvoiceNo(InvoiceNo)")) << ix.toStdString();
     }},
    {"CreateRaletionTwiceAddsEachOnce",
     {},
     [](const QString& path) {
         // Both tables exist before the keys are made; two calls still leave one key on each
         // table: CostingData to Costing with ON UPDATE CASCADE, and Costing to Branch.
         STEP(mend::CreateCostingTable(cat));
         STEP(mend::CreateCostingDataTable(cat));
         STEP(mend::CreateRaletion(cat));
         STEP(mend::CreateRaletion(cat));
         const auto cnn = mendtest::open(path);
         Catalog cat(cnn);
         ASSERT_EQ(cat.foreignKeys("CostingData").size(), 1);
         EXPECT_EQ(cat.foreignKeys("CostingData").first().name, "Costing");
         EXPECT_EQ(cat.foreignKeys("CostingData").first().onUpdate, "CASCADE");
         ASSERT_EQ(cat.foreignKeys("Costing").size(), 1);
         EXPECT_EQ(cat.foreignKeys("Costing").first().refTable, "Branch");
     }},
    {"CreateRaletionRefusedByOrphanRowsGoesOn",
     {},
     [](const QString& path) {
         STEP(mend::CreateCostingTable(cat));
         STEP(mend::CreateCostingDataTable(cat));
         // A row with CostID 999 has no Costing row to point to, so the CostingData key is not
         // made; the step goes on, makes the Costing key and keeps the row.
         sql(path, "INSERT INTO CostingData (CostID, SubAccID) VALUES (999, '')");
         STEP(mend::CreateRaletion(cat));
         const auto cnn = mendtest::open(path);
         Catalog cat(cnn);
         EXPECT_TRUE(cat.foreignKeys("CostingData").isEmpty());
         EXPECT_EQ(cat.foreignKeys("Costing").size(), 1);
         EXPECT_EQ(cnn->scalar("SELECT COUNT(*) FROM CostingData").toLong(), 1);
     }},
    {"CustomerCashDisOfCurrencyReadsFromDouble",
     {},
     [](const QString& path) {
         // CashDis is set to Currency with default 0, then rows 1 and 2 get 2.5 and NULL; each of
         // two runs must leave a Double column with both values and no twin columns.
         STEP(cat.changeColumn("Customer",
                               platform::ColumnDef::of("CashDis", CatalogType::Currency, 0, true, "0")));
         sql(path, "UPDATE Customer SET CashDis = 2.5 WHERE rowid = 1");
         sql(path, "UPDATE Customer SET CashDis = NULL WHERE rowid = 2");
         for (int run = 0; run < 2; ++run) {
             STEP(mend::UpgradeCustomerDiscounts(path, cat));
             EXPECT_EQ(col(path, "Customer", "CashDis")->typeCode, CatalogType::Double);
             EXPECT_TRUE(values(path, "Customer", "CashDis").startsWith("Customer.CashDis: 2.5|NULL|"));
         }
         EXPECT_TRUE(mendtest::twinColumns(path).isEmpty());
     }},
    {"DiscountStepsHandOnAFileTheyCannotOpen",
     {},
     [](const QString& path) {
         // The path lies in a folder that does not exist; both discount steps work from the path
         // and must throw platform::Error to the caller.
         const QString gone = path + QStringLiteral(".missing/X.MDB");
         EXPECT_THROW(STEP(mend::UpgradeCustomerDiscounts(gone, cat)), platform::Error);
         EXPECT_THROW(STEP(mend::ConvertProviderDiscounts(gone, cat)), platform::Error);
     }},
    {"NoConsignmentTablesTheFourStepsEndQuietly",
     {"SMBill", "RSMBill", "SMBillData", "RSMBillData"},
     [](const QString& path) {
         // With the four consignment tables left out, each of the four steps returns without
         // touching the catalog.
         const QString before = fixtures::dumpCatalog(path);
         STEP(mend::UpgradeSMBill(cat));
         STEP(mend::UpgradeSMBillData(cat));
         STEP(mend::UpgradeRSMBill(cat));
         STEP(mend::UpgradeRSMBillData(cat));
         EXPECT_EQ(fixtures::dumpCatalog(path), before);
     }},
};

} // namespace

// Each case gets a fresh old-structure file without the tables it leaves out, and the file must
// still pass checkDatabase after the body.
TEST_P(UpgradeEdgeTest, Case)
{
    fixtures::OldStructureOptions o;
    o.leaveOut = GetParam().leaveOut;
    fixtures::OldCompanyFile file(o);
    GetParam().body(file.path());
    EXPECT_TRUE(platform::checkDatabase(file.path(), false));
}

// Test names are the case names, which gtest requires to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, UpgradeEdgeTest, ::testing::ValuesIn(edgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });
