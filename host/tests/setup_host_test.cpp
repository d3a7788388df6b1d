// TallexHost --call StartWizard driven by a script: cancelled on the new-file page, it prints an
// empty NewFileCreated and leaves no file; run to Finish, it keeps a file that a host opens.
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/store/settings_store.h"

#include <QDir>
#include <QFileInfo>

namespace {

TEST(SetupHost, StartWizardCancelledOnTheNewFilePagePrintsNothingAndLeavesNoFile)
{
    const QString templ = testkit::productDir() + QStringLiteral("/TALLEXDB.mdb");
    if (!QFileInfo(templ).isFile()) GTEST_SKIP() << "the template data file is not built";
    testkit::ScopedSettingsRoot settings; // the host process inherits it
    testkit::TempDir dir;
    testkit::HostFiles files{dir};
    ASSERT_TRUE(files.copyProduct({QStringLiteral("TALLEXDB.mdb"), QStringLiteral("ZELQUA.DRV")}));
    const QString product = files.product();
    const QStringList script = files.scriptArgs(QStringLiteral("in FrmWizStart\n"
                                                               "click CmdNextStep\n"
                                                               "in FrmWizNewFile\n"
                                                               "set TxtFile Acme\n"
                                                               "click CmdCancel\n"
                                                               "box Yes\n"));
    const testkit::HostRun r =
        testkit::runHost(QStringList{QStringLiteral("--product"), product} + script +
                         QStringList{QStringLiteral("--call"), QStringLiteral("StartWizard")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString(); // -1 when it did not exit normally
    EXPECT_EQ(r.out, QString());
    // The data folder was made and holds nothing.
    EXPECT_TRUE(QFileInfo(product + QStringLiteral("/Files")).isDir());
    EXPECT_EQ(QDir(product + QStringLiteral("/Files")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The whole wizard from outside, in each language: every page answered by the script, Finish on the
// company page with a Hijri calendar. The host prints the new file's path, the file is free as soon as
// the host has ended, and another host opens it and finds the company the pages wrote.
TEST(SetupHost, AWholeRunInEachLanguageKeepsAFileAnotherHostOpens)
{
    const QString templ = testkit::productDir() + QStringLiteral("/TALLEXDB.mdb");
    if (!QFileInfo(templ).isFile()) GTEST_SKIP() << "the template data file is not built";
    struct Case
    {
        const char* language;
        const char* name;
        const char* calendar;
    };
    for (const Case& c : {Case{"A", "شركة النور", "هجري"}, Case{"E", "Nour Trading", "Hijri"}}) {
        SCOPED_TRACE(c.language);
        testkit::ScopedSettingsRoot settings; // the host processes inherit it
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(c.language));
        testkit::TempDir dir;
        testkit::HostFiles files{dir};
        ASSERT_TRUE(files.copyProduct({QStringLiteral("TALLEXDB.mdb"), QStringLiteral("ZELQUA.DRV")}));
        const QString product = files.product();
        const QStringList script =
            files.scriptArgs(QStringLiteral("in FrmWizStart\n"
                                            "click CmdNextStep\n"
                                            "in FrmWizNewFile\n"
                                            "set TxtFile NOUR\n"
                                            "click CmdNextStep\n"
                                            "in FrmWizBranch\n"
                                            "click CmdNextStep\n"
                                            "in FrmWizCashier\n"
                                            "click CmdNextStep\n"
                                            "in FrmWizClass\n"
                                            "click CmdNextStep\n"
                                            "in FrmWizCompany\n"
                                            "set txtName %1\n"
                                            "set CboCalendar %2\n"
                                            "click CmdFinish\n")
                                 .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.calendar)));
        const testkit::HostRun r =
            testkit::runHost(QStringList{QStringLiteral("--product"), product} + script +
                             QStringList{QStringLiteral("--call"), QStringLiteral("StartWizard")});
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString file = product + QStringLiteral("/Files/NOUR.MDB");
        EXPECT_EQ(QFileInfo(r.out).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
        ASSERT_TRUE(QFileInfo(file).isFile());
        EXPECT_NE(platform::FileInUseLock::tryExclusive(file), nullptr);

        const testkit::HostRun name = testkit::runHost(
            {QStringLiteral("--data"), file, QStringLiteral("--product"), product, QStringLiteral("--call"),
             QStringLiteral("GetFieldValue"), QStringLiteral("SysInfo"), QStringLiteral("Name")});
        ASSERT_TRUE(name.finished);
        EXPECT_EQ(name.exitCode, 0) << name.err.toStdString();
        EXPECT_EQ(name.out, QString::fromUtf8(c.name));
        auto db = platform::Connection::open(file);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT CalndrType FROM SysInfo")).toLong(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Count(*) FROM Branch")).toLong(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Count(*) FROM Class")).toLong(), 1);
    }
}

} // namespace
