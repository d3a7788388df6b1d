// Fresh company files from the fixtures: charts given as tables, the schema's checks and relations.
#include "platform/core/error.h"
#include "product/fixtures.h"
#include "product/schema.h"
#include "product/tests/sqlite_read.h"
#include "product/tests/tree_check.h"
#include "testkit/testkit.h"

#include <algorithm>

using fixtures::Card;
using fixtures::TreeLists;
using sqliteread::Db;

namespace {

QVariantList cardRow(const Db& db, const QString& table, const QString& accNo, qint64 branch = 1)
{
    const auto rows =
        db.rows(QStringLiteral("SELECT Haves, SubCardsID FROM %1 WHERE AccNo = '%2' AND BranchID = %3")
                    .arg(table, accNo)
                    .arg(branch));
    return rows.isEmpty() ? QVariantList() : rows.first();
}

QStringList sortedIds(const QVariant& list)
{
    QStringList ids = list.toString().split(QLatin1Char(','));
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Children given before their parents, and a card "200" under "1": the lists come from the numbers'
// links, not from row order or the shape of the numbers.
TEST(Fixtures, ChartListsAreComputedFromTheLinks)
{
    fixtures::CompanyFile f;
    const auto id = f.addCards({
        {"200", "1", "أصول أخرى", "Other assets"},
        {"20001", "200", "تأمينات", "Deposits"},
        {"1", "_", "الأصول", "Assets"},
        {"2", "_", "الخصوم", "Liabilities", 0, 1, {}, {}, 1},
        {"11", "1", "نقدية", "Cash"},
    });
    ASSERT_EQ(id.size(), 5);
    Db db(f.path());
    const QVariantList one = cardRow(db, QStringLiteral("CardAcc"), QStringLiteral("1"));
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one.at(0).toInt(), 2);
    QStringList want{QString::number(id["200"]), QString::number(id["20001"]), QString::number(id["11"])};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sortedIds(one.at(1)), want);
    EXPECT_EQ(cardRow(db, QStringLiteral("CardAcc"), QStringLiteral("200")),
              (QVariantList{QVariant(qint64(1)), QVariant(QString::number(id["20001"]))}));
    // Leaves hold their own ID.
    for (const char* leaf : {"20001", "2", "11"})
        EXPECT_EQ(cardRow(db, QStringLiteral("CardAcc"), QLatin1String(leaf)),
                  (QVariantList{QVariant(qint64(0)), QVariant(QString::number(id[QLatin1String(leaf)]))}))
            << leaf;
    EXPECT_EQ(db.value(QStringLiteral("SELECT Credit FROM CardAcc WHERE AccNo = '2'")).toInt(), 1);
}

// Each branch is a tree of its own, even when the numbers repeat; cost centres get their list
// columns too.
TEST(Fixtures, BranchesAndCostCentresAreTreesOfTheirOwn)
{
    fixtures::CompanyFile f;
    f.exec(QStringLiteral("INSERT INTO Branch (ID, AName) VALUES (2, 'فرع جدة')"));
    f.addCards({{"1", "_", "أ", "A", 0, 1}, {"101", "1", "ب", "B", 0, 1}, {"1", "_", "أ", "A", 0, 2}});
    f.addCards({{"1", "_", "الإدارة", "Administration"}, {"101", "1", "المالية", "Finance"}},
               TreeLists::Compute, QStringLiteral("Costing"));
    Db db(f.path());
    for (const char* table : {"CardAcc", "Costing"}) {
        const QStringList bad =
            treecheck::problems(treecheck::readRows(db.handle(), QLatin1String(table), true));
        EXPECT_TRUE(bad.isEmpty()) << table << ": " << bad.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(cardRow(db, QStringLiteral("CardAcc"), QStringLiteral("1"), 2).value(0).toInt(), 0);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT fNo, AName, EName FROM Costing WHERE AccNo = '101'")),
              (QList<QVariantList>{{QVariant(qint64(101)), QVariant(QStringLiteral("المالية")),
                                    QVariant(QStringLiteral("Finance"))}}));
}

// Lists given by the test stay as given, wrong ones included, so that a test can start from a
// broken tree.
TEST(Fixtures, ListsCanBeGivenAsTheyAre)
{
    fixtures::CompanyFile f;
    f.addCards({{"1", "_", "أ", "A", 0, 1, 5, QStringLiteral("99,98")}, {"11", "1", "ب", "B"}},
               TreeLists::AsGiven);
    Db db(f.path());
    EXPECT_EQ(cardRow(db, QStringLiteral("CardAcc"), QStringLiteral("1")),
              (QVariantList{QVariant(qint64(5)), QVariant(QStringLiteral("99,98"))}));
    EXPECT_EQ(cardRow(db, QStringLiteral("CardAcc"), QStringLiteral("11")),
              (QVariantList{QVariant(qint64(0)), QVariant()}));
}

TEST(Fixtures, OptionsChooseRowsAndBranch)
{
    testkit::TempDir dir;
    const QString bare = fixtures::makeCompanyFile(dir.path(), {QStringLiteral("BARE.MDB"), false, false});
    const QString full = fixtures::makeCompanyFile(dir.path());
    Db b(bare), f(full);
    EXPECT_EQ(
        b.value(QStringLiteral("SELECT (SELECT count(*) FROM SysInfo) + (SELECT count(*) FROM NewAcc) + "
                               "(SELECT count(*) FROM Branch)"))
            .toInt(),
        0);
    EXPECT_EQ(f.value(QStringLiteral("SELECT count(*) FROM SysInfo")).toInt(), 1);
    EXPECT_EQ(f.value(QStringLiteral("SELECT count(*) FROM Branch")).toInt(), 1);
    // A file that exists is never overwritten.
    EXPECT_THROW(fixtures::makeCompanyFile(dir.path()), platform::Error);
}

// Numbers refuse text that is not a number (a number in text is taken as the number), Yes/No holds
// only -1 and 0, and the lock queue refuses more than 250 characters.
TEST(Schema, ColumnsRefuseWhatTheirTypeCannotHold)
{
    struct Case
    {
        const char* table;
        const char* column;
        const char* value;    // SQL literal
        const char* storedAs; // typeof after the write; nullptr: the write fails
    };
    const Case cases[] = {
        {"CardAcc", "Haves", "'abc'", nullptr},
        {"CardAcc", "Haves", "''", nullptr},
        {"CardAcc", "Haves", "' 12 '", "integer"},
        {"CardAcc", "StartDebit", "'12.5'", "real"},
        {"Category", "AQuantity", "'x1'", nullptr},
        {"Category", "AQuantity", "3", "real"},
        {"CardAcc", "BudgetSelect", "1", nullptr},
        {"CardAcc", "BudgetSelect", "'True'", nullptr},
        {"CardAcc", "BudgetSelect", "-1", "integer"},
        {"CardAcc", "BudgetSelect", "'0'", "integer"},
        {"CardAcc", "AccNo", "00012", "text"},
        {"LockTables", "vUsers", "printf('%.250c', 'x')", "text"},
        {"LockTables", "vUsers", "printf('%.251c', 'x')", nullptr},
    };
    fixtures::CompanyFile f({QStringLiteral("T.MDB"), false, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " + c.value);
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.value));
        if (!c.storedAs) {
            EXPECT_THROW(f.exec(insert), platform::Error);
            continue;
        }
        EXPECT_NO_THROW(f.exec(insert));
        Db db(f.path());
        EXPECT_EQ(
            db.value(QStringLiteral("SELECT typeof(%2) FROM %1 WHERE rowid = (SELECT max(rowid) FROM %1)")
                         .arg(QLatin1String(c.table), QLatin1String(c.column)))
                .toString(),
            QLatin1String(c.storedAs));
    }
}

// Columns that may not hold Null start from their defaults, so writers that name only some columns
// (a new cost centre, a company row added by the wizard) still succeed.
TEST(Schema, RequiredColumnsHaveDefaults)
{
    fixtures::CompanyFile f;
    EXPECT_NO_THROW(f.exec(QStringLiteral("INSERT INTO Costing (Haves, fFather, fType, BranchID, AccNo, "
                                          "AccNameA, AccNameE) VALUES (0, '_', 0, 1, '9', 'س', 'S')")));
    EXPECT_NO_THROW(f.exec(
        QStringLiteral("INSERT INTO SysInfo (StartYear, EndYear) VALUES ('2026/01/01', '2026/12/31')")));
    Db db(f.path());
    EXPECT_EQ(db.rows(QStringLiteral("SELECT AName, Fnote FROM Costing WHERE AccNo = '9'")),
              (QList<QVariantList>{{QVariant(QString()), QVariant(QString())}}));
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT count(*) FROM SysInfo WHERE IsArchive = 0 AND Name_E = ''")).toInt(),
        2);
    EXPECT_THROW(f.exec(QStringLiteral("UPDATE SysInfo SET IsArchive = NULL")), platform::Error);
}

// Deleting a document's header takes its lines; a line needs its header; cost centres need their
// branch.
TEST(Schema, RelationsHoldDocumentsTogether)
{
    fixtures::CompanyFile f;
    f.exec(QStringLiteral("INSERT INTO SaleInvoice (ID, InvoiceNo, BranchID) VALUES (7, 1, 1)"));
    f.exec(QStringLiteral("INSERT INTO SInvSData (InvoiceID, Quantity) VALUES (7, 2), (7, 3)"));
    f.exec(QStringLiteral("INSERT INTO Gaid (ID, GaidNo, BranchID) VALUES (4, 1, 1)"));
    f.exec(QStringLiteral("INSERT INTO GaidDetails (GaidID, Debit) VALUES (4, 10)"));
    EXPECT_THROW(f.exec(QStringLiteral("INSERT INTO SInvSData (InvoiceID) VALUES (8)")), platform::Error);
    EXPECT_THROW(f.exec(QStringLiteral("INSERT INTO Costing (BranchID, AccNo) VALUES (5, '1')")),
                 platform::Error);
    // The invoice number is unique within its branch only.
    EXPECT_THROW(f.exec(QStringLiteral("INSERT INTO SaleInvoice (InvoiceNo, BranchID) VALUES (1, 1)")),
                 platform::Error);
    EXPECT_NO_THROW(f.exec(QStringLiteral("INSERT INTO SaleInvoice (InvoiceNo, BranchID) VALUES (1, 2)")));
    f.exec(QStringLiteral("DELETE FROM SaleInvoice WHERE BranchID = 1"));
    f.exec(QStringLiteral("DELETE FROM Gaid WHERE BranchID = 1"));
    Db db(f.path());
    EXPECT_EQ(db.value(QStringLiteral(
                           "SELECT (SELECT count(*) FROM SInvSData) + (SELECT count(*) FROM GaidDetails)"))
                  .toInt(),
              0);
}

TEST(Schema, MalformedDescriptionsNameTheLine)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"table T\n  A strange\n", "line 2: unknown type strange"},
        {"  A long\n", "line 1: line outside a table"},
        {"table T\n  A long\n  index X (B)\n", "line 3: index on unknown column B"},
        {"table T\n  A text(300)\n", "line 2: unknown type text(300)"},
        {"table T\n  A text(5) notnull\n", "line 2: notnull column A needs a default"},
    };
    for (const auto& c : cases) {
        try {
            product::parseSchema(QString::fromUtf8(c.text), QStringLiteral("t"));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << e.description().toStdString();
        }
    }
}
