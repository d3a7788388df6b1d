// The upgrade of one file (UpgradeFile) on old-structure fixtures: the short finish, the cost
// repair, the Logo ID, the lock queues, the error box with Retry and Cancel.
#include "mend/mend_runs.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"
#include <QCryptographicHash>
#include <QDate>
#include <QFile>

using namespace platform;
using platform::ui::TestDriver;

namespace {

using mendtest::InstantClock;
using mendtest::checksum;


// Opens its own connection per question and writes a NULL result as the text NULL, so an answer
// never confuses NULL with an empty text.
QString askFile(const QString& path, const QString& sql)
{
    const auto cnn = Connection::open(path);
    const Variant v = cnn->scalar(sql);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// Runs a whole script, so several statements separated by semicolons go in one call.
void exec(const QString& path, const QString& sql)
{
    Connection::open(path)->executeScript(sql);
}


// Formats today as year/month/day with slashes, the form LastCompact is compared in.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
}

// Each upgrade gets a new window and runs; after UpgradeFile returns, whatever the outcome, the
// run must no longer hold the file.
void upgrade(const QString& path, const QString& commandLine = {})
{
    mend::MendWindow window;
    mend::MendRuns runs(window, commandLine);
    runs.UpgradeFile(path);
    EXPECT_FALSE(runs.holds(path));
}

// Resets the driver before and after each test so queued answers and recorded boxes do not carry
// over between tests, and sets the pause clock for the test's duration.
class UpgradeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mend::setPauseClock(&clock);
        TestDriver::reset();
    }
    void TearDown() override
    {
        TestDriver::reset();
        mend::setPauseClock(nullptr);
    }
    InstantClock clock;
};

} // namespace

TEST_F(UpgradeFileTest, AFolderCommandLineOnAnUpgradedFileGetsOnlyTheShortFinish)
{
    fixtures::OldCompanyFile file;
    const QString path = file.path();
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM pragma_table_info('BuyInvoice') WHERE name = 'fSpecial'"), "0");
    upgrade(path, QStringLiteral("/srv/files"));
    // The first run on an old file is a full one whatever the command line.
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM pragma_table_info('BuyInvoice') WHERE name = 'fSpecial'"), "1");
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM SaleMen WHERE ComsionFunds IS NULL"), "0");

    // Marks by which the short finish can be told from the full run: a NULL commission, a report
    // row, an old LastCompact and users in every lock row.
    exec(path, "UPDATE SaleMen SET ComsionFunds = NULL WHERE ID = (SELECT min(ID) FROM SaleMen);"
               "INSERT INTO Report_D (AccID) VALUES (1); UPDATE SysInfo SET LastCompact = '1999/01/01';"
               "UPDATE LockTables SET vUsers = 'a,b';");
    const QString report = "SELECT (SELECT count(*) FROM Report_D) + (SELECT count(*) FROM Report_H)";
    // On a file the first run upgraded, a folder command line empties the reports and stamps
    // LastCompact but leaves the NULL and the lock users.
    upgrade(path, QStringLiteral("/srv/files"));
    EXPECT_EQ(askFile(path, report), "0");
    EXPECT_EQ(askFile(path, "SELECT LastCompact FROM SysInfo"), today());
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM SaleMen WHERE ComsionFunds IS NULL"), "1");
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM LockTables WHERE vUsers = 'a,b'"),
              askFile(path, "SELECT count(*) FROM LockTables"));

    // The same file with an empty command line gets the whole run.
    upgrade(path);
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM SaleMen WHERE ComsionFunds IS NULL"), "0");
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM LockTables WHERE vUsers <> ''"), "0");
    EXPECT_TRUE(TestDriver::shown().isEmpty());
}

TEST_F(UpgradeFileTest, TheCostRepairResetsOnlyInflatedLinesOnce)
{
    fixtures::OldCompanyFile file;
    const QString path = file.path();
    upgrade(path);
    // One inserted sale line and, when item is not 0, its item; the want fields are what the
    // second upgrade must leave.
    struct Line
    {
        const char* name;
        int item; // 0: no such item
        double itemCost;
        double lineCost;
        double quantity;
        const char* costOk; // "NULL", "0" or "1"
        double wantCost;
        const char* wantOk;
    };
    // The cases fit this rule: a line is reset to its item's cost and marked 1 only with a
    // quantity above one, an existing item, fCostOK not 1 and a line cost above five thirds of the
    // item cost. 30 × 5 / 3 = 50, so 51 is reset and 50 kept; 31 × 5 / 3 = 51.67, so 51.5 is kept,
    // while whole-number 155 / 3 = 51 would reset it.
    const QList<Line> lines = {
        {"more than five thirds, two pieces", 9001, 30, 51, 2, "NULL", 30, "1"},
        {"exactly five thirds", 9002, 30, 50, 1 + 1, "0", 50, "0"},
        {"one piece", 9003, 30, 51, 1, "NULL", 51, "NULL"},
        {"the item is gone", 0, 30, 51, 2, "NULL", 51, "NULL"},
        {"repaired before", 9004, 30, 51, 2, "1", 51, "1"},
        {"whole-number division would repair it", 9005, 31, 51.5, 2, "0", 51.5, "0"},
    };
    int id = 9100;
    for (const Line& l : lines) {
        // The gone item's line points at 8999, for which no Category row is inserted.
        if (l.item)
            exec(path, QStringLiteral("INSERT INTO Category (CategoryID, CostPrice) VALUES (%1, %2)")
                           .arg(l.item)
                           .arg(l.itemCost));
        exec(path, QStringLiteral("INSERT INTO SInvSData (ID, CategoryID, CostPrice, ActualQty, fCostOK) "
                                  "VALUES (%1, %2, %3, %4, %5)")
                       .arg(id++)
                       .arg(l.item ? l.item : 8999)
                       .arg(l.lineCost)
                       .arg(l.quantity)
                       .arg(QLatin1String(l.costOk)));
    }
    // The rows were added after the first upgrade, so this second run is the one that meets them.
    upgrade(path);
    id = 9100;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        const QString where = QStringLiteral(" FROM SInvSData WHERE ID = %1").arg(id++);
        EXPECT_EQ(askFile(path, "SELECT CostPrice" + where).toDouble(), l.wantCost);
        EXPECT_EQ(askFile(path, "SELECT fCostOK" + where), QLatin1String(l.wantOk));
    }
}

TEST_F(UpgradeFileTest, TheLogoTakesTheSmallestIdAndASecondRunChangesNothing)
{
    fixtures::OldCompanyFile file;
    const QString path = file.path();
    // A single Logo row with ID 7 must end at -2147483648, the smallest 32-bit int, and a second
    // run must change neither the catalog nor these values.
    exec(path, "DELETE FROM Logo; INSERT INTO Logo (ID) VALUES (7);");
    upgrade(path);
    EXPECT_EQ(askFile(path, "SELECT ID FROM Logo"), "-2147483648");
    const QString before =
        fixtures::dumpCatalog(path) +
        fixtures::dumpValues(path, {{"Logo", "ID"}, {"SInvSData", "CostPrice"}, {"SInvSData", "fCostOK"}});
    upgrade(path);
    EXPECT_EQ(fixtures::dumpCatalog(path) +
                  fixtures::dumpValues(
                      path, {{"Logo", "ID"}, {"SInvSData", "CostPrice"}, {"SInvSData", "fCostOK"}}),
              before);
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM Logo"), "1");
}

TEST_F(UpgradeFileTest, AFileThatIsNotADatabaseIsRefusedBeforeAnyChange)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("TEXT.MDB"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 5000 bytes of x under a database name.
        f.write(QByteArray(5000, 'x'));
    }
    const QByteArray before = checksum(path);
    // Retry opens the file again and fails again; Cancel then ends the run.
    TestDriver::queueAnswer(ui::vbRetry);
    TestDriver::queueAnswer(ui::vbCancel);
    upgrade(path);
    ASSERT_EQ(TestDriver::shown().size(), 2); // Retry opened it again, Cancel gave up
    const ui::ShownBox box = TestDriver::shown().first();
    EXPECT_TRUE(box.prompt.startsWith(path + QStringLiteral("\r\nErr:"))) << box.prompt.toStdString();
    EXPECT_EQ(box.buttons, ui::vbRetryCancel | ui::vbQuestion);
    // Neither the file nor its folder changed: no copy or side file remains.
    EXPECT_EQ(checksum(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("TEXT.MDB")});
}

TEST_F(UpgradeFileTest, AStepThatFailsOnceRunsAgainOnRetryAndTheRunCompletes)
{
    fixtures::OldCompanyFile file;
    const QString path = file.path();
    // WidenGaidDetails hands a missing table to the box; the table is back before Retry.
    exec(path, "ALTER TABLE GaidDetails RENAME TO GaidDetailsAway");
    int boxes = 0;
    TestDriver::setMessageBoxHandler([&](const ui::ShownBox& box) {
        ++boxes;
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("Err:3265"))) << box.prompt.toStdString();
        exec(path, "ALTER TABLE GaidDetailsAway RENAME TO GaidDetails");
        return int(ui::vbRetry);
    });
    upgrade(path);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(askFile(path, "SELECT type FROM pragma_table_info('GaidDetails') WHERE name = 'Details'"),
              "VARCHAR(250)");
    EXPECT_EQ(askFile(path, "SELECT LastCompact FROM SysInfo"), today());
    EXPECT_EQ(askFile(path, "SELECT ID FROM Logo"), "-2147483648");
}

TEST_F(UpgradeFileTest, CancelKeepsTheChangesMadeSoFar)
{
    fixtures::OldCompanyFile file;
    const QString path = file.path();
    // The failure comes after the report emptying and the LastCompact stamp, which survive the
    // Cancel.
    exec(path, "ALTER TABLE GaidDetails RENAME TO GaidDetailsAway; INSERT INTO Report_D DEFAULT VALUES;");
    TestDriver::queueAnswer(ui::vbCancel);
    upgrade(path);
    EXPECT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM Report_D"), "0");
    EXPECT_EQ(askFile(path, "SELECT LastCompact FROM SysInfo"), today());
    // The steps after the failing one did not run.
    EXPECT_EQ(askFile(path, "SELECT count(*) FROM pragma_table_info('BuyInvoice') WHERE name = 'fSpecial'"), "0");
}

TEST_F(UpgradeFileTest, RepeatingInvoiceNumbersAreNamedOnceAfterTheFile)
{
    fixtures::OldStructureOptions o;
    o.duplicateInvoiceNumbers = true;
    fixtures::OldCompanyFile file(o);
    // The one box is answered OK; its prompt must start with the file path and a line break and
    // contain a slash.
    TestDriver::queueAnswer(ui::vbOK);
    upgrade(file.path());
    ASSERT_EQ(TestDriver::shown().size(), 1);
    const QString prompt = TestDriver::shown().first().prompt;
    EXPECT_TRUE(prompt.startsWith(file.path() + QStringLiteral("\r\n"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QLatin1Char('/'))) << prompt.toStdString();
}
