// TallexHost run as a scripting client runs it, on a copy of the demo company: the script that
// drives the account browser, the workstation's branch on a fresh machine, and a quiet stderr.
#include "host/host_app.h"

#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest-spi.h>

namespace {

using testkit::HostRun;

class HostScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the demo company is not built";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
        cnn = platform::Connection::open(data);
    }

    // The host on the demo copy, with fresh settings (the test's own settings root) and no
    // runtime folder, as on a freshly set-up machine.
    HostRun host(const QStringList& args, const QString& script = {})
    {
        return testkit::runHost(files.dataArgs() + files.scriptArgs(script) + args);
    }

    static QStringList chooser()
    {
        return {QStringLiteral("--call"),
                QStringLiteral("GetAccNoFromTree"),
                QStringLiteral("False"),
                QStringLiteral("False"),
                QStringLiteral("False"),
                QStringLiteral("0"),
                QString()};
    }

    QString value(const QString& sql) { return cnn->scalar(sql).text(); }
    QString rootText()
    {
        return QStringLiteral("دليل الحسابات - ") +
               value(QStringLiteral("SELECT AName FROM Branch ORDER BY ID LIMIT 1"));
    }

    testkit::ScopedSettingsRoot settings; // the host process inherits it
    testkit::TempDir dir;
    testkit::HostFiles files{dir};
    const QString data = files.data();
    const QString product = files.product();
    std::shared_ptr<platform::Connection> cnn;
};

} // namespace

TEST_F(HostScriptTest, AFreshMachineSeesTheFirstBranchsChart)
{
    const QStringList top =
        cnn->scalar(QStringLiteral("SELECT group_concat(AccNo, ' ') FROM (SELECT AccNo FROM "
                                   "CardAcc WHERE fFather = '_' AND BranchID = (SELECT min(ID) "
                                   "FROM Branch) ORDER BY AccNo)"))
            .text()
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_FALSE(top.isEmpty());
    QString script = QStringLiteral("in FrmBrowseAcc\nexpect TreeView1 \"%1\"\n").arg(rootText());
    for (const QString& no : top)
        script += QStringLiteral("pick TreeView1 R%1\n").arg(no);
    script += QStringLiteral("key F5\n");
    const HostRun r = host(chooser(), script);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, top.last()); // the card picked last
    EXPECT_EQ(platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
                  .value(QStringLiteral("Setting"), QStringLiteral("LastBranch")),
              value(QStringLiteral("SELECT min(ID) FROM Branch")));
}

TEST_F(HostScriptTest, PickingACardAndPressingOkPrintsItsNumberEscPrintsNothing)
{
    const QString leaf = value(QStringLiteral("SELECT AccNo FROM CardAcc WHERE BranchID = 1 AND Haves = 0 "
                                              "ORDER BY AccNo DESC LIMIT 1"));
    ASSERT_FALSE(leaf.isEmpty());
    HostRun r = host(chooser(), QStringLiteral("# the chooser's OK button\n"
                                               "in FrmBrowseAcc\n"
                                               "pick TreeView1 R%1\n"
                                               "click Command2\n")
                                    .arg(leaf));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, leaf);
    EXPECT_EQ(r.err, QString());

    r = host(chooser(), QStringLiteral("in FrmBrowseAcc\npick TreeView1 R%1\nkey Esc\n").arg(leaf));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QString());
}

TEST_F(HostScriptTest, ABoxAnsweredNoFollowsTheNoPath)
{
    // The search without a text asks first; No leaves the selection on the root, Yes searches
    // and takes the first card.
    const QString first =
        value(QStringLiteral("SELECT min(AccNo) FROM CardAcc WHERE BranchID = 1 AND fFather = '_'"));
    HostRun r =
        host(chooser(), QStringLiteral("in FrmBrowseAcc\nbox No\nclick Command4\nexpect TreeView1 \"%1\"\n"
                                       "key Esc\n")
                            .arg(rootText()));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());

    r = host(chooser(), QStringLiteral("in FrmBrowseAcc\nbox Yes\nclick Command4\nkey F5\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, first);
}

TEST_F(HostScriptTest, AFailingScriptEndsWithExitCode3NamingTheLine)
{
    const struct
    {
        const char* script;
        const char* says;
    } cases[] = {
        // A box that no line answers (the search without a text asks).
        {"in FrmBrowseAcc\nclick Command4\nkey Esc\n", "script line 2 (click Command4)"},
        // A line left over when the member returns.
        {"in FrmBrowseAcc\nkey Esc\nkey Esc\n", "script line 3 (key Esc): left over"},
        // A line that cannot be read.
        {"in FrmBrowseAcc\nclick\n", "script line 2 (click)"},
        // A control the window lacks (tried for the full ten seconds).
        {"in FrmBrowseAcc\nclick CmdNope\n",
         "script line 2 (click CmdNope): window FrmBrowseAcc has no control CmdNope"},
    };
    for (const auto& c : cases) {
        const HostRun r = host(chooser(), QString::fromUtf8(c.script));
        EXPECT_EQ(r.exitCode, 3) << c.script;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.script << " -> " << r.err.toStdString();
        EXPECT_EQ(r.out, QString()) << c.script;
    }
}

TEST_F(HostScriptTest, StderrCarriesOnlyTheHostsOwnLines)
{
    // Without a runtime folder and on the offscreen platform Qt has warnings of its own to give.
    HostRun r = host({QStringLiteral("--call"), QStringLiteral("DataFile")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QString());

    const QString png = dir.file(QStringLiteral("browse.png"));
    r = host(QStringList{QStringLiteral("--snap"), png} + chooser());
    EXPECT_EQ(r.exitCode, 0);
    for (const QString& line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("TallexHost: "))) << line.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("FrmBrowseAcc closed unanswered")));
}

TEST_F(HostScriptTest, AHostThatDoesNotFinishIsKilledAtItsTimeout)
{
    // The statement under EXPECT_NONFATAL_FAILURE may not name locals.
    static QStringList args;
    static HostRun r;
    args = files.dataArgs() + files.scriptArgs(QStringLiteral("in FrmBrowseAcc\nwait 60000\n")) + chooser();
    EXPECT_NONFATAL_FAILURE(r = testkit::runHost(args, 3000), "TallexHost did not finish within 3 s: killed");
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.exitCode, -1);
}

TEST(HostBranch, TheWorkstationsBranchIsTheFilesFirstWhenMissingOrUnknown)
{
    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    platform::OpenOptions create;
    create.create = true;
    host::HostContext ctx;
    ctx.connection = platform::Connection::open(dir.file(QStringLiteral("A.MDB")), create);
    ctx.connection->execute(QStringLiteral("CREATE TABLE Other (ID INTEGER PRIMARY KEY)"));
    platform::SettingsStore store(ctx.settingsName);
    const QString section = QStringLiteral("Setting"), key = QStringLiteral("LastBranch");

    host::ensureCurrentBranch(ctx); // no branch table: nothing to choose
    EXPECT_EQ(store.value(section, key, QStringLiteral("none")), QStringLiteral("none"));
    ctx.connection->execute(QStringLiteral("CREATE TABLE Branch (ID INTEGER PRIMARY KEY, AName TEXT)"));
    host::ensureCurrentBranch(ctx); // no branch yet
    EXPECT_EQ(store.value(section, key, QStringLiteral("none")), QStringLiteral("none"));
    ctx.connection->execute(
        QStringLiteral("INSERT INTO Branch (ID, AName) VALUES (7, 'b7'), (3, 'b3'), (9, 'b9')"));

    const struct
    {
        const char* stored; // nullptr: missing
        const char* expected;
    } cases[] = {{nullptr, "3"}, {"-1", "3"}, {"", "3"}, {"5", "3"}, {"x", "3"}, {"9", "9"}, {"7", "7"}};
    for (const auto& c : cases) {
        if (c.stored)
            store.setValue(section, key, QString::fromUtf8(c.stored));
        else
            store.remove(section, key);
        host::ensureCurrentBranch(ctx);
        EXPECT_EQ(store.value(section, key), QString::fromUtf8(c.expected))
            << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(HostScriptTest, TheLookupAndTheCostCentreChooserAnswerWhatTheScriptChose)
{
    // The lookup over the accounts, ordered by number: two rows down from the first, then OK.
    const QString third =
        value(QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = 1 ORDER BY AccNo LIMIT 1 OFFSET 2"));
    ASSERT_FALSE(third.isEmpty());
    HostRun r =
        host({QStringLiteral("--call"), QStringLiteral("GetFrmBrowse"), QStringLiteral("BranchID = 1"),
              QStringLiteral("CardAcc"), QStringLiteral("CardAcc.AccNo"), QStringLiteral("AccNameA"),
              QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("0")},
             QStringLiteral("in FrmBrowseM\nkey Down\nkey Down\nclick cmdOK\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, third);

    // The cost-centre tree: a leaf picked and confirmed prints its number.
    const QString leaf = value(QStringLiteral("SELECT AccNo FROM Costing WHERE BranchID = 1 AND Haves = 0 "
                                              "ORDER BY AccNo LIMIT 1"));
    ASSERT_FALSE(leaf.isEmpty());
    r = host({QStringLiteral("--call"), QStringLiteral("GetCostNoFromTree"), QStringLiteral("False"),
              QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("0")},
             QStringLiteral("in FrmBrowseCost\npick TreeView1 R%1\nclick Command2\n").arg(leaf));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, leaf);
}

TEST_F(HostScriptTest, EscClosesTheLookupTheBookmarksAndTheItemCopy)
{
    // The lookup: Esc is its Cancel, with the focus in the search box or after moving in the list.
    for (const char* script : {"in FrmBrowseM\nkey Esc\n", "in FrmBrowseM\nkey Down\nkey Esc\n"}) {
        SCOPED_TRACE(script);
        const HostRun r =
            host({QStringLiteral("--call"), QStringLiteral("GetFrmBrowse"), QStringLiteral("BranchID = 1"),
                  QStringLiteral("CardAcc"), QStringLiteral("CardAcc.AccNo"), QStringLiteral("AccNameA"),
                  QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("0")},
                 QString::fromUtf8(script));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("0")); // no choice
    }
    // The pending documents: closed without a choice.
    HostRun r = host({QStringLiteral("--call"), QStringLiteral("BookMarks_Bill"), QStringLiteral("1")},
                     QStringLiteral("in FrmBookMark\nkey Esc\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0"));
    // The item copy between branches.
    r = host({QStringLiteral("--call"), QStringLiteral("CopyCatg")}, QStringLiteral("in FrmCopyCatg\nkey Esc\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(HostScriptTest, ABackupAndItsRestoreDrivenFromOutsideGiveTheStoredFileBackByteForByte)
{
    // A second data file in the product's data folder, backed up through the backup tab.
    ASSERT_TRUE(QDir().mkpath(product + QStringLiteral("/Files")));
    const QString other = product + QStringLiteral("/Files/OTHER.MDB");
    ASSERT_TRUE(QFile::copy(data, other));
    const QString backups = dir.file(QStringLiteral("backups"));
    const QString restored = dir.file(QStringLiteral("restored"));
    ASSERT_TRUE(QDir().mkpath(backups) && QDir().mkpath(restored));
    HostRun r = host({QStringLiteral("--call"), QStringLiteral("ShowBackup"), QStringLiteral("False")},
                     QStringLiteral("in FrmBackup\n"
                                    "set txtBackupTo %1/\n"
                                    "set cboBackupFile T1.VQZ\n"
                                    "pick lstFiles(0) OTHER\n"
                                    "click CmdStartBackup\n"
                                    "in frmBackupInfo\n"
                                    "click cmdOK\n"
                                    "in FrmBackup\n"
                                    "click CmdExit\n")
                         .arg(backups));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(backups + QStringLiteral("/T1.VQZ")));
    // The backup compacts the file it stores: what is on disk now is what the container holds.
    QFile original(other);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray stored = original.readAll();

    r = host({QStringLiteral("--call"), QStringLiteral("ShowBackup"), QStringLiteral("False")},
             QStringLiteral("in FrmBackup\n"
                            "pick SSTab1 إسترجاع\n"
                            "set txtRestoreFrom %1/\n"
                            "pick SSTab1 نسخ إحتياطي\n"
                            "pick SSTab1 إسترجاع\n"
                            "pick FileRestore T1.VQZ\n"
                            "click CmdOpen\n"
                            "pick lstFiles(1) OTHER\n"
                            "set txtFilesPath %2/\n"
                            "click CmdStartRestore\n"
                            "wait 1000\n"
                            "click CmdExit\n")
                 .arg(backups, restored));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile back(restored + QStringLiteral("/OTHER.MDB"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), stored);
}

TEST_F(HostScriptTest, DateAndTimeBoxesAreTypedIntoAndLeftByTheirRules)
{
    // The demo windows hold one box each and answer its Value when closed.
    HostRun r = host({QStringLiteral("--call"), QStringLiteral("DateBoxDemo"), QStringLiteral("0"),
                      QStringLiteral("True"), QStringLiteral("2010/10/10")},
                     QStringLiteral("in FrmDateDemo\nset txtDate1 2024/02/30\nexpect txtDate1 2024/02/29\n"
                                    "set txtDate1 23/2/29\nclick CmdOK\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2023/02/28"));
    r = host({QStringLiteral("--call"), QStringLiteral("TimeBoxDemo"), QStringLiteral("08:15")},
             QStringLiteral("in FrmTimeDemo\nexpect txtTime1 08:15\nset txtTime1 10:75\nclick CmdOK\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("11:00"));

    // A window's own dates: the trading statement's period.
    r = host({QStringLiteral("--call"), QStringLiteral("RptTradeAcc")},
             QStringLiteral("in RptTradeAcc\nset txtDate1 2024/01/01\nset txtDate2 2024/02/31\n"
                            "expect txtDate1 2024/01/01\nexpect txtDate2 2024/02/29\nclick CmdExit\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    // What no one could type into the boxes ends the run on its line.
    r = host({QStringLiteral("--call"), QStringLiteral("TimeBoxDemo"), QStringLiteral("08:15")},
             QStringLiteral("in FrmTimeDemo\nset txtTime1 8.15\nclick CmdOK\n"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("script line 2 (set txtTime1 8.15): a time box takes HH:MM")))
        << r.err.toStdString();
}

TEST_F(HostScriptTest, TheDateAndTimeBoxDemosOpenWithTheFocusInTheirBox)
{
    // A key typed first, before anything was clicked, steps the part of the box that has the
    // focus, and Tab leaves that part (on the OK button Up would do nothing).
    HostRun r = host({QStringLiteral("--call"), QStringLiteral("DateBoxDemo"), QStringLiteral("0"),
                      QStringLiteral("True"), QStringLiteral("2010/10/10")},
                     QStringLiteral("in FrmDateDemo\nkey Up\nkey Tab\nclick CmdOK\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE((QStringList{QStringLiteral("2010/10/11"), QStringLiteral("2010/11/10"), QStringLiteral("2011/10/10")}
                     .contains(r.out)))
        << r.out.toStdString();
    r = host({QStringLiteral("--call"), QStringLiteral("TimeBoxDemo"), QStringLiteral("08:15")},
             QStringLiteral("in FrmTimeDemo\nkey Up\nkey Tab\nclick CmdOK\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE((QStringList{QStringLiteral("09:15"), QStringLiteral("08:16")}.contains(r.out))) << r.out.toStdString();
}

TEST_F(HostScriptTest, PickChoosesATabStripsTabByNumberOrCaption)
{
    // Each page's buttons can be reached only while its tab is chosen; with no account chosen they
    // ask for one.
    HostRun r = host({QStringLiteral("--call"), QStringLiteral("ShowBudgetSetup"), QStringLiteral("1")},
                     QStringLiteral("in FrmBudgetSetup\npick TabStrip1 2\nclick CmdDebitAdd\nbox OK اختر الحساب\n"
                                    "pick TabStrip1 \"(حسابات الميزانيه (دائن\"\nclick CmdCreditAdd\nbox OK\n"
                                    "click CmdExit\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    r = host({QStringLiteral("--call"), QStringLiteral("ShowBudgetSetup"), QStringLiteral("1")},
             QStringLiteral("in FrmBudgetSetup\npick TabStrip1 3\nclick CmdExit\n"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("script line 2 (pick TabStrip1 3): tab strip TabStrip1 has no tab")))
        << r.err.toStdString();
}
