// The template data file the build writes holds the host's document tables with every column the
// system names, at the type and properties that the structure steps give it: a file the upgrade
// brings up to date and a new one made from the template must be alike.
#include "platform/data/catalog.h"
#include "platform/data/connection.h"
#include "testkit/testkit.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::CatalogType;

namespace {

// One named column: its type as the steps write it ("" when the system names the column without
// fixing its type), whether it is Nullable and whether its Default is "0" (only where a step sets
// them), and whether it numbers its rows.
struct Named
{
    QString table;
    QString column;
    QString type; // "Long", "Double", "Currency", "Boolean", "Text(n)" or empty
    // When true, the test checks that the column is nullable and has default "0"; when false,
    // neither property is checked.
    bool nullableDefault0 = false;
    // Compared for every typed entry, so false asserts that the column does not number its rows.
    bool autoIncrement = false;
};

// The quantity columns, Double once the quantity conversion has run (as in the template).
const char* const quantityColumns[][2] = {
    {"BuyOrderData", "Quantity"},    {"DamagedData", "Quantity"},   {"DamagedData", "ActualQty"},
    {"ExpireCatg", "Qty"},           {"InventoryData", "StartInv"}, {"InventoryData", "Damaged"},
    {"InventoryData", "fMove"},      {"InventoryData", "EndInv"},   {"InventoryData", "ActualInv"},
    {"InventoryData", "Difference"}, {"JobOrderData", "Quantity"},  {"JobOrderData", "ActualQty"},
    {"JoinCategory", "Quantity"},    {"OfferData", "Quantity"},     {"OfferData", "ActualQty"},
    {"QuotationData", "Quantity"},   {"RBillData", "Quantity"},     {"RSMBillData", "Quantity"},
    {"RSMBillData", "ActualQty"},    {"RToBillData", "Quantity"},   {"RToBillData", "ActualQty"},
    {"SMBillData", "Quantity"},      {"SMBillData", "ActualQty"},   {"SMBillStock", "ActualQty"},
    {"ToBillData", "Quantity"},      {"ToBillData", "ActualQty"},   {"TransferData", "Quantity"},
    {"TransferData", "ActualQty"}};

// Builds the list from the explicit entries first, then Report_D's C1 to C20, then TmpAcc's ID,
// ID1 to ID12, BranchID and fFather, then each quantity column as Double. Entries with only three
// values leave both flags false. BranchsAcc.ID is the one entry that sets autoIncrement.
QList<Named> namedColumns()
{
    QList<Named> out = {
        {"Quotation", "ID", ""},
        {"Quotation", "QuotationNo", ""},
        {"Quotation", "fDate", ""},
        {"Quotation", "CustomerID", ""},
        {"Quotation", "CustomerName", ""},
        {"Quotation", "BranchID", ""},
        {"QuotationData", "Description", "Text(255)"},
        {"ToBill", "ID", ""},
        {"ToBill", "ToBillNo", ""},
        {"ToBill", "fDate", ""},
        {"ToBill", "CustomerID", ""},
        {"ToBill", "BranchID", ""},
        {"RToBill", "ID", ""},
        {"RToBill", "RToBillNo", ""},
        {"RToBill", "fDate", ""},
        {"RToBill", "CustomerID", ""},
        {"RToBill", "ToBillID", ""},
        {"RToBill", "SaleManIDMaster", "Long", true},
        {"RToBill", "BranchID", ""},
        {"BuyOrder", "ID", ""},
        {"BuyOrder", "OrderNo", ""},
        {"BuyOrder", "fDate", ""},
        {"BuyOrder", "ProviderID", ""},
        {"BuyOrder", "ProviderName", ""},
        {"BuyOrder", "BranchID", ""},
        {"Transfer", "ID", ""},
        {"Transfer", "TransNo", ""},
        {"Transfer", "fDate", ""},
        {"Transfer", "FromBranchID", ""},
        {"Transfer", "ToBranchID", ""},
        {"Transfer", "fCommision", "Double", true},
        {"Transfer", "UpdatePrice", "Long", true},
        {"Transfer", "GaidMode", "Long", true},
        {"TransferData", "CategoryID2", "Long", true},
        {"Inventory", "BranchID", ""},
        {"Inventory", "fTime", "Text(5)"},
        {"Inventory", "FirstQty", "Boolean"},
        {"DamagedCategory", "BranchID", ""},
        {"DamagedCategory", "fTime", "Text(5)"},
        {"SMBill", "BranchID", ""},
        {"SMBill", "Amount", "Currency", true},
        {"SMBillData", "Price", "Currency", true},
        {"SMBillData", "ActualPrice", "Currency", true},
        {"SMBillData", "Total", "Currency", true},
        {"RSMBill", "BranchID", ""},
        {"RSMBill", "Amount", "Currency", true},
        {"RSMBillData", "Price", "Currency", true},
        {"RSMBillData", "ActualPrice", "Currency", true},
        {"RSMBillData", "Total", "Currency", true},
        {"JobOrderData", "Description", "Text(255)"},
        {"Offer", "BranchID", ""},
        {"ReceiptBill", "BranchID", ""},
        {"RRBill", "BranchID", ""},
        {"StatmentNo", "BranchID", ""},
        {"SaleMen", "ComsionFunds", "Double", true},
        {"SaleMen", "ComsionSales", "Double", true},
        {"SaleMen", "HasStock", "Long", true},
        {"Report_D", "AccID", "Long", true},
        {"BranchsAcc", "ID", "Long", false, true},
        {"BranchsAcc", "BranchID", "Long", true},
        {"BranchsAcc", "Branch2ID", "Long", true},
        {"BranchsAcc", "AccCreditID", "Long", true},
        {"BranchsAcc", "AccDebitID", "Long", true},
    };
    // Twenty text columns, Report_D.C1 through Report_D.C20, each of size 250.
    for (int i = 1; i <= 20; ++i)
        out.append({"Report_D", QStringLiteral("C%1").arg(i), "Text(250)"});
    // TmpAcc.ID is a plain nullable Long with default 0 and no autonumbering, which matches the
    // later check that TmpAcc has no key.
    out.append({"TmpAcc", "ID", "Long", true});
    for (int i = 1; i <= 12; ++i)
        out.append({"TmpAcc", QStringLiteral("ID%1").arg(i), "Long", true});
    out.append({"TmpAcc", "BranchID", "Long", true});
    out.append({"TmpAcc", "fFather", "Text(15)"});
    // The quantity columns carry no flags, so only their Double type is checked.
    for (const auto& q : quantityColumns)
        out.append({q[0], q[1], "Double"});
    return out;
}

// Converts the catalog's type code to the spelling Named uses. For a text column of size 5 it
// gives "Text(5)". Any other code falls back to the declared type as written, so a mismatch shows
// the raw declaration in the failure message.
QString typeText(const platform::ColumnInfo& c)
{
    switch (c.typeCode) {
    case CatalogType::Long:
        return QStringLiteral("Long");
    case CatalogType::Double:
        return QStringLiteral("Double");
    case CatalogType::Currency:
        return QStringLiteral("Currency");
    case CatalogType::YesNo:
        return QStringLiteral("Boolean");
    case CatalogType::Text:
        return QStringLiteral("Text(%1)").arg(c.size);
    default:
        return c.declaredType;
    }
}

class HostTablesTest : public ::testing::Test
{
protected:
    // Copies the template from the product folder into a temporary folder and opens the copy
    // read-only. A failed assertion here stops the test before its body runs, so the body never
    // sees an empty cat.
    void SetUp() override
    {
        // A copy, so that nothing here can touch the product folder's file.
        const QString source = QDir(testkit::productDir()).filePath(QStringLiteral("TALLEXDB.mdb"));
        ASSERT_TRUE(QFile::exists(source)) << source.toStdString();
        path = dir.file(QStringLiteral("TALLEXDB.mdb"));
        ASSERT_TRUE(QFile::copy(source, path));
        platform::OpenOptions o;
        o.readOnly = true;
        // The catalog is built only after the copy exists, which is why it is held in an optional.
        cat.emplace(platform::Connection::open(path, o));
    }
    testkit::TempDir dir;
    QString path;
    std::optional<platform::Catalog> cat;
};

} // namespace

TEST_F(HostTablesTest, TheTemplateHoldsEveryNamedColumnWithItsTypeAndProperties)
{
    const QList<Named> named = namedColumns();
    // SCOPED_TRACE names the table and column in every failure; ASSERT stops at the first missing
    // column, since later checks would dereference an empty optional.
    for (const Named& n : named) {
        SCOPED_TRACE((n.table + u'.' + n.column).toStdString());
        const std::optional<platform::ColumnInfo> c = cat->column(n.table, n.column);
        ASSERT_TRUE(c.has_value()) << "missing";
        // With no type in the entry, only the column's presence is checked.
        if (n.type.isEmpty()) continue; // named only: its definition is the host's
        EXPECT_EQ(typeText(*c), n.type);
        if (n.nullableDefault0) {
            EXPECT_TRUE(c->nullable);
            // The default is trimmed, so whitespace in the stored default text does not count as a
            // difference.
            EXPECT_EQ(c->defaultSql.trimmed(), QStringLiteral("0"));
        }
        // Checked even when nullableDefault0 is false, so every typed column is checked for
        // autonumbering.
        EXPECT_EQ(c->autoIncrement, n.autoIncrement);
    }
    // A Boolean the step gives Default "0" without Nullable.
    EXPECT_EQ(cat->column(QStringLiteral("Inventory"), QStringLiteral("FirstQty"))->defaultSql.trimmed(),
              QStringLiteral("0"));
    // Tables of the family whose columns are the host's alone.
    for (const char* t : {"Report_H", "CurrentUsers", "DetailsRep", "JobOrder", "BookMark", "Stkr"})
        EXPECT_TRUE(cat->hasTable(QString::fromLatin1(t))) << t;
}

TEST_F(HostTablesTest, TheTablesTheMaintenanceProgramMakesHaveTheirColumnsInOrderAndTheirIndexes)
{
    // Returns column names in the catalog's order, so the comparisons below also check the order
    // of the columns.
    auto names = [&](const QString& table) {
        QStringList out;
        for (const platform::ColumnInfo& c : cat->columns(table))
            out << c.name;
        return out;
    };
    // Formats each non-key index as its name, " unique" if unique, and its columns in parentheses,
    // for example "ID unique (ID)". The list is sorted so the result does not depend on the order
    // the catalog reports.
    auto indexes = [&](const QString& table) {
        QStringList out;
        for (const platform::IndexInfo& i : cat->indexes(table))
            if (!i.primaryKey)
                out << QStringLiteral("%1%2 (%3)")
                           .arg(i.name, i.unique ? QStringLiteral(" unique") : QString(),
                                i.columns.join(u','));
        out.sort();
        return out;
    };
    EXPECT_EQ(names(QStringLiteral("BranchsAcc")),
              QStringList({"ID", "BranchID", "Branch2ID", "AccCreditID", "AccDebitID"}));
    EXPECT_EQ(indexes(QStringLiteral("BranchsAcc")), QStringList({"BranchID (BranchID)", "ID unique (ID)"}));

    // The expected order: ID, then ID1 to ID12, then BranchID and fFather, 15 names in all.
    QStringList tmp = {"ID"};
    for (int i = 1; i <= 12; ++i)
        tmp << QStringLiteral("ID%1").arg(i);
    tmp << QStringLiteral("BranchID") << QStringLiteral("fFather");
    EXPECT_EQ(names(QStringLiteral("TmpAcc")), tmp);
    // TmpAcc has no secondary index; the loop below also checks for a primary key, which the
    // indexes lambda filters out.
    EXPECT_TRUE(indexes(QStringLiteral("TmpAcc")).isEmpty());
    for (const platform::IndexInfo& i : cat->indexes(QStringLiteral("TmpAcc")))
        EXPECT_FALSE(i.primaryKey) << "TmpAcc has no key";

    // The quotations' number: index "fNo", not unique.
    EXPECT_TRUE(indexes(QStringLiteral("Quotation")).contains(QStringLiteral("fNo (QuotationNo)")))
        << indexes(QStringLiteral("Quotation")).join(u';').toStdString();
}
