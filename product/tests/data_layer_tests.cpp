// The template and the fixtures' files through the data layer: Yes/No as text, keys never reused,
// the lock queue's size, and the catalog reading back sizes and index names.
#include "platform/data/data.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>

using platform::Connection;
using platform::Recordset;

namespace {

// A copy of the built template in the test's own folder, so the build's file stays untouched.
class TemplateCopy
{
public:
    TemplateCopy()
    {
        m_path = m_dir.file(QStringLiteral("COMPANY.MDB"));
        EXPECT_TRUE(
            QFile::copy(QDir(testkit::productDir()).filePath(QStringLiteral("TALLEXDB.mdb")), m_path));
        m_cnn = Connection::open(m_path);
    }
    const std::shared_ptr<Connection>& cnn() const { return m_cnn; }

private:
    testkit::TempDir m_dir;
    QString m_path;
    std::shared_ptr<Connection> m_cnn;
};

} // namespace

TEST(TemplateThroughDataLayer, YesNoFieldsReadTrueAndFalse)
{
    TemplateCopy t;
    Recordset sys(t.cnn(), QStringLiteral("SELECT IsArchive, PrintHeader FROM SysInfo"));
    ASSERT_EQ(sys.recordCount(), 1);
    EXPECT_EQ(sys[QStringLiteral("IsArchive")].text(), QStringLiteral("False"));
    EXPECT_EQ(sys[QStringLiteral("PrintHeader")].text(), QStringLiteral("True"));

    {
        Recordset lock(t.cnn(), QStringLiteral("SELECT * FROM LockTables WHERE TableName = ?"),
                       {QStringLiteral("CardAcc")});
        ASSERT_EQ(lock.recordCount(), 1);
        EXPECT_EQ(lock[QStringLiteral("fLocked")].text(), QStringLiteral("False"));
        lock[QStringLiteral("fLocked")] = platform::Variant(true);
        lock.update();
    }
    Recordset again(t.cnn(), QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"),
                    {QStringLiteral("CardAcc")});
    EXPECT_EQ(again[QStringLiteral("fLocked")].text(), QStringLiteral("True"));
    // Stored the way the original kept a yes: -1.
    EXPECT_EQ(t.cnn()
                  ->scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'"))
                  .toString(),
              QStringLiteral("-1"));
}

// IDs are kept inside text lists, so a deleted row's ID must never come back, also for the last row.
TEST(TemplateThroughDataLayer, AutoNumberKeysAreNeverReused)
{
    TemplateCopy t;
    for (const char* table :
         {"Branch", "CardAcc", "Class", "Gaid", "SaleInvoice", "UserAndRight", "DueDate"}) {
        SCOPED_TRACE(table);
        Recordset rs;
        rs.openTable(t.cnn(), QLatin1String(table));
        rs.addNew();
        rs.update();
        const qint64 first = rs[QStringLiteral("ID")].value().toString().toLongLong();
        ASSERT_GT(first, 0);
        rs.deleteRecord();
        rs.addNew();
        rs.update();
        const qint64 second = rs[QStringLiteral("ID")].value().toString().toLongLong();
        EXPECT_GT(second, first);
        // Through a plain statement too.
        t.cnn()->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        t.cnn()->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table)));
        EXPECT_GT(t.cnn()->lastInsertId(), second);
    }
}

TEST(TemplateThroughDataLayer, LockQueueRefusesMoreThan250Characters)
{
    TemplateCopy t;
    const QString update = QStringLiteral("UPDATE LockTables SET vUsers = ? WHERE TableName = ?");
    const QString fits = QString(248, QLatin1Char('a')).prepend(QLatin1Char('[')).append(QLatin1Char(']'));
    ASSERT_EQ(fits.size(), 250);
    EXPECT_EQ(t.cnn()->execute(update, {fits, QStringLiteral("Sales")}), 1);
    const QString tooLong = fits + QStringLiteral("[b]");
    EXPECT_THROW(t.cnn()->execute(update, {tooLong, QStringLiteral("Sales")}), platform::Error);
    // The refused write leaves the queue as it was.
    EXPECT_EQ(
        t.cnn()->scalar(QStringLiteral("SELECT vUsers FROM LockTables WHERE TableName = 'Sales'")).toString(),
        fits);
    // Arabic names count in characters, not bytes.
    const QString arabic = QStringLiteral("[%1]").arg(QString(248, QChar(0x0639)));
    EXPECT_EQ(t.cnn()->execute(update, {arabic, QStringLiteral("Sales")}), 1);
}

// What the maintenance program reads back: sizes and per-table index names.
TEST(TemplateThroughDataLayer, CatalogReadsSizesAndIndexNames)
{
    TemplateCopy t;
    platform::Catalog cat(t.cnn());
    const struct
    {
        const char* table;
        const char* column;
        int size;
    } sizes[] = {{"GaidDetails", "Details", 250},   {"Category", "CategoryNo", 20},
                 {"SInvSData", "Description", 255}, {"Report_D", "C1", 250},
                 {"LockTables", "vUsers", 250},     {"SysInfo", "LastCompact", 10}};
    for (const auto& s : sizes) {
        const auto col = cat.column(QLatin1String(s.table), QLatin1String(s.column));
        ASSERT_TRUE(col.has_value()) << s.table << "." << s.column;
        EXPECT_EQ(col->size, s.size) << s.table << "." << s.column;
        EXPECT_EQ(col->type, platform::DataType::Text);
        EXPECT_TRUE(col->noCase);
    }
    const auto invNo = cat.index(QStringLiteral("SaleInvoice"), QStringLiteral("InvNo"));
    ASSERT_TRUE(invNo.has_value());
    EXPECT_TRUE(invNo->unique);
    EXPECT_EQ(invNo->columns, (QStringList{QStringLiteral("InvoiceNo"), QStringLiteral("BranchID")}));
    EXPECT_TRUE(cat.index(QStringLiteral("Quotation"), QStringLiteral("fNo")).has_value());
    EXPECT_FALSE(cat.index(QStringLiteral("SaleInvoice"), QStringLiteral("fNo")).has_value());
    const auto key = cat.column(QStringLiteral("CardAcc"), QStringLiteral("ID"));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->autoIncrement);
    EXPECT_EQ(cat.column(QStringLiteral("CardAcc"), QStringLiteral("BudgetSelect"))->type,
              platform::DataType::YesNo);
}

// A fixture's file works with the data layer like any company file.
TEST(FixturesThroughDataLayer, ChartReadsBack)
{
    fixtures::CompanyFile f;
    f.addCards({{"1", "_", "الأصول", "Assets"}, {"11", "1", "النقدية", "Cash"}});
    auto cnn = Connection::open(f.path());
    Recordset rs(
        cnn,
        QStringLiteral("SELECT AccNo, Haves, BudgetSelect FROM CardAcc WHERE BranchID = ? ORDER BY AccNo"),
        {f.branchId()});
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("Haves")].text(), QStringLiteral("1"));
    EXPECT_EQ(rs[QStringLiteral("BudgetSelect")].text(), QStringLiteral("False"));
}
