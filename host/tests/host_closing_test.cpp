// A whole year-end closing of a copy of the demo company, driven from outside through TallexHost's
// script, then read back with plain SQL: the carried balances in the new year's file, the old file
// marked as an archive, the data source re-pointed, and the host working on the new file.
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ClosingDsn = QStringLiteral("CLOSINGTEST");
const QString SettingsName = QStringLiteral("QUORVEX\\TALLEX2");

using testkit::HostRun;

class HostClosingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the demo company is not built";
        ASSERT_TRUE(files.copyDemo());
        // The test's own product folder, with its data folder, where the new year's file goes.
        ASSERT_TRUE(files.copyProduct());
        ASSERT_TRUE(QDir().mkpath(product + QStringLiteral("/Files")));
    }

    // The host on the demo copy through a data source, with fresh settings (the test's own
    // settings root, which the host process inherits).
    HostRun host(const QStringList& args, const QString& script)
    {
        return testkit::runHost(QStringList{QStringLiteral("--dsn"), ClosingDsn, QStringLiteral("--fallback"), data,
                                            QStringLiteral("--product"), product} +
                                    files.scriptArgs(script) + args,
                                120000);
    }

    static QString text(const QString& file, const QString& sql)
    {
        auto cnn = platform::Connection::open(file);
        return cnn->scalar(sql).text();
    }

    // Every card's net opening balance as the new year must carry it: its debits (opening and
    // movement) less its credits, in ten-thousandths so that -0 and rounding cannot differ.
    static QString expectedNets(const QString& file)
    {
        return text(
            file,
            QStringLiteral("SELECT group_concat(ID || ':' || n, ',') FROM (SELECT ID, CAST(round(("
                           "ifnull(StartDebit, 0) + ifnull(BalanceDebit, 0) - ifnull(StartCredit, 0) - "
                           "ifnull(BalanceCredit, 0)) * 10000) AS INTEGER) AS n FROM CardAcc ORDER BY ID)"));
    }
    static QString carriedNets(const QString& file)
    {
        return text(
            file, QStringLiteral("SELECT group_concat(ID || ':' || n, ',') FROM (SELECT ID, CAST(round(("
                                 "ifnull(StartDebit, 0) - ifnull(StartCredit, 0)) * 10000) AS INTEGER) AS n "
                                 "FROM CardAcc ORDER BY ID)"));
    }
    // The old file's rows that the closing must leave alone.
    static QString snapshot(const QString& file)
    {
        return text(file, QStringLiteral(
                              "SELECT count(*) || '|' || total(StartDebit) || '|' || total(BalanceDebit) "
                              "|| '|' || total(StartCredit) || '|' || total(BalanceCredit) FROM CardAcc")) +
               u'#' + text(file, QStringLiteral("SELECT count(*) FROM GaidDetails")) + u'#' +
               text(file, QStringLiteral("SELECT StartYear || '|' || EndYear FROM SysInfo"));
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    testkit::HostFiles files{dir};
    const QString data = files.data();
    const QString product = files.product();
    const QString newFile = product + QStringLiteral("/Files/DEMO_1.MDB");
};

} // namespace

TEST_F(HostClosingTest, AWholeClosingFromOutsideCarriesTheBalancesAndMovesTheHostToTheNewYear)
{
    // Cards of every kind with opening balances and movements of the test's own, on both sides, equal
    // sides, and on trading and profit-and-loss cards as well.
    platform::Connection::open(data)->execute(QStringLiteral(
        "UPDATE CardAcc SET StartDebit = CASE ID % 4 WHEN 0 THEN 500 WHEN 2 THEN 0 ELSE 0 END, "
        "StartCredit = CASE ID % 4 WHEN 2 THEN 300 ELSE 0 END, "
        "BalanceDebit = CASE ID % 4 WHEN 1 THEN 125.5 WHEN 2 THEN 50.25 WHEN 3 THEN 10 ELSE 0 END, "
        "BalanceCredit = CASE ID % 4 WHEN 0 THEN 200 WHEN 1 THEN 125.5 WHEN 3 THEN 1234.75 ELSE 0 END"));
    ASSERT_NE(text(data, QStringLiteral("SELECT count(*) FROM CardAcc WHERE fType > 0 AND ID % 4 <> 1")),
              QStringLiteral("0"));
    const QString expected = expectedNets(data);
    ASSERT_TRUE(expected.contains(QStringLiteral(":3000000,"))) << expected.toStdString(); // 500 - 200
    ASSERT_TRUE(expected.contains(QStringLiteral(":-2497500"))) << expected.toStdString(); // 50.25 - 300
    const QString before = snapshot(data);
    const QString oldStart = text(data, QStringLiteral("SELECT StartYear FROM SysInfo"));
    ASSERT_GE(oldStart.size(), 4);
    ASSERT_EQ(text(data, QStringLiteral("SELECT ifnull(IsArchive, 0) FROM SysInfo")), QStringLiteral("0"));

    // The first page as proposed; the branch page with every branch chosen and the trading and
    // profit-and-loss balances kept, so that there is no result to place; the start question; then
    // Exit on the finished log.
    const QString script = QStringLiteral("in Frm_Locked\n"
                                          "click CmdOk_NewFile\n"
                                          "box OK\n"
                                          "click chkMoveTrdeAcc\n"
                                          "box OK\n"
                                          "click CmdBrnchOK\n"
                                          "click CmdCancel\n");
    const HostRun r = host({QStringLiteral("--call"), QStringLiteral("StartLock"), QStringLiteral("--then"),
                            QStringLiteral("DataFile")},
                           script);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();

    // The host works on the new year's file after StartLock.
    EXPECT_EQ(QFileInfo(r.out.split(u'\n').last().trimmed()).absoluteFilePath(),
              QFileInfo(newFile).absoluteFilePath());
    ASSERT_TRUE(QFileInfo(newFile).isFile());

    // The new file: the new fiscal year, not an archive, every card's balance carried into its
    // opening and its movement cleared.
    EXPECT_EQ(text(newFile, QStringLiteral("SELECT substr(StartYear, 1, 4) FROM SysInfo")).toInt(),
              oldStart.left(4).toInt() + 1);
    EXPECT_EQ(text(newFile, QStringLiteral("SELECT ifnull(IsArchive, 0) FROM SysInfo")), QStringLiteral("0"));
    EXPECT_EQ(carriedNets(newFile), expected);
    EXPECT_EQ(text(newFile, QStringLiteral("SELECT count(*) FROM CardAcc WHERE ifnull(BalanceDebit, 0) <> 0 "
                                           "OR ifnull(BalanceCredit, 0) <> 0")),
              QStringLiteral("0"));
    EXPECT_EQ(text(newFile, QStringLiteral("SELECT count(*) FROM GaidDetails")), QStringLiteral("0"));

    // The old file: marked as an archive, otherwise as it was.
    EXPECT_EQ(text(data, QStringLiteral("SELECT IsArchive FROM SysInfo")), QStringLiteral("-1"));
    EXPECT_EQ(snapshot(data), before);

    // The data source and the setting name the new file.
    EXPECT_EQ(QFileInfo(platform::DataSources::dataFile(ClosingDsn)).absoluteFilePath(),
              QFileInfo(newFile).absoluteFilePath());
    EXPECT_EQ(QFileInfo(platform::SettingsStore(SettingsName)
                            .value(QStringLiteral("Setting"), QStringLiteral("DataBaseFile")))
                  .absoluteFilePath(),
              QFileInfo(newFile).absoluteFilePath());
}

TEST_F(HostClosingTest, FromOutsideALongNameIsRefusedOnTheFirstPageAndExitTakesTheWorkCopyAlong)
{
    // A language setting that is no language: the closing is Arabic and none of it reaches a query.
    platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), QStringLiteral("Language"),
                                                   QStringLiteral("x"));
    const QString before = snapshot(data);
    const QString tooLong = QString(140, QChar(0x0645)); // 280 bytes as a file name
    const QString script = QStringLiteral("in Frm_Locked\n"
                                          "set txtNewFile ") +
                           tooLong +
                           QStringLiteral("\n"
                                          "click CmdOk_NewFile\n"
                                          "box OK أدخل اسم الملف الجديد\n"
                                          "set txtNewFile DEMO_2\n"
                                          "click CmdOk_NewFile\n"
                                          "click CmdCancel\n"
                                          "box Yes هل أنت واثق ؟\n");
    const HostRun r = host({QStringLiteral("--call"), QStringLiteral("StartLock")}, script);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    // No new file, no work copy, and the closing's own data source leads nowhere stale.
    EXPECT_EQ(QDir(product + QStringLiteral("/Files")).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(platform::DataSources::dataFile(QStringLiteral("TALLEX2-LCK")).isEmpty());
    EXPECT_EQ(QFileInfo(platform::DataSources::dataFile(ClosingDsn)).absoluteFilePath(), QFileInfo(data).absoluteFilePath());
    EXPECT_EQ(snapshot(data), before);
}

// A ';' in the new file's name or in its folder: the data source names the whole path afterwards,
// and a later host run through it opens the new year's file.
TEST_F(HostClosingTest, ASemicolonInTheNewFileOrItsFolderReachesTheDataSourceWhole)
{
    struct Case
    {
        const char* name;   // typed on the first page; empty for the proposed one
        const char* folder; // the data folder below the test's folder; empty for the product's
    };
    // The folder first: its copy of the demo company is made before the other case marks it.
    for (const Case c : {Case{"", "semi;colon"}, Case{"Y;Z", ""}}) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.folder);
        QString current = data;
        QString folder = product + QStringLiteral("/Files/");
        if (*c.folder) {
            folder = dir.file(QString::fromUtf8(c.folder)) + u'/';
            ASSERT_TRUE(QDir().mkpath(folder));
            current = folder + QStringLiteral("DEMO.MDB");
            ASSERT_TRUE(QFile::copy(data, current));
        }
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Path_Files"), folder);
        platform::DataSources::remove(ClosingDsn);
        const QString target = folder + (*c.name ? QString::fromUtf8(c.name) : QStringLiteral("DEMO_1")) +
                               QStringLiteral(".MDB");
        QString script = QStringLiteral("in Frm_Locked\n");
        if (*c.name) script += QStringLiteral("set txtNewFile ") + QString::fromUtf8(c.name) + u'\n';
        script += QStringLiteral("click CmdOk_NewFile\nbox OK\nclick chkMoveTrdeAcc\nbox OK\n"
                                 "click CmdBrnchOK\nclick CmdCancel\n");
        const HostRun r =
            testkit::runHost(QStringList{QStringLiteral("--dsn"), ClosingDsn, QStringLiteral("--fallback"),
                                         current, QStringLiteral("--product"), product} +
                                 files.scriptArgs(script) +
                                 QStringList{QStringLiteral("--call"), QStringLiteral("StartLock"),
                                             QStringLiteral("--then"), QStringLiteral("DataFile")},
                             120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
        ASSERT_TRUE(QFileInfo(target).isFile());
        EXPECT_EQ(text(current, QStringLiteral("SELECT IsArchive FROM SysInfo")), QStringLiteral("-1"));
        EXPECT_EQ(platform::DataSources::dataFile(ClosingDsn), target);
        EXPECT_EQ(platform::SettingsStore(SettingsName)
                      .value(QStringLiteral("Setting"), QStringLiteral("DataBaseFile")),
                  target);
        // A later start through the data source alone (no fallback) works on the new file.
        const HostRun next =
            testkit::runHost({QStringLiteral("--dsn"), ClosingDsn, QStringLiteral("--product"), product,
                              QStringLiteral("--call"), QStringLiteral("DataFile")});
        ASSERT_EQ(next.exitCode, 0) << next.err.toStdString() << next.out.toStdString();
        EXPECT_EQ(next.out.split(u'\n').last().trimmed(), target);
        QFile::remove(target);
    }
}
