// The options dialog saved in one process and read in the next: a TallexHost run changes company
// options, a setting, a margin and a due-date term through its script, presses OK and is killed
// (SIGKILL, nothing shut down); a fresh dialog in a new process shows every value.
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

// Each test gets its own settings root, temporary folder and copies of the demo company and
// product files, and HostFiles builds every host argument list from those copies.
class OptionsHostTest : public ::testing::Test
{
protected:
    // The test is skipped, not failed, when builtDemo() is empty, while failed copies stop it at
    // once, since every host argument list below points at them.
    void SetUp() override
    {
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the demo company is not built";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
    }

    // The host on the demo copy answering script (none when empty), calling call.
    QStringList args(const QString& script, const QStringList& call)
    {
        // The data arguments come first, then the script's, then "--call" and the call list as
        // given, so the list may itself hold "--then" and a further call, as the first run's list
        // does.
        return files.dataArgs() + files.scriptArgs(script) + QStringList{QStringLiteral("--call")} + call;
    }

    // Members are initialized in declaration order, so the settings root is in place before any
    // host starts, and dir exists before files is built from it.
    testkit::ScopedSettingsRoot settings; // the host processes inherit it
    testkit::TempDir dir;
    testkit::HostFiles files{dir};
};

} // namespace

TEST_F(OptionsHostTest, WhatOkSavedBeforeTheProcessWasKilledShowsInAFreshDialog)
{
    // The snapshot appearing on disk is the only sign the test gets that the first OK has returned
    // and the second dialog is up.
    const QString shown = dir.file(QStringLiteral("second-dialog.png"));
    QProcess first;
    // OK, then a second dialog: once it shows, the first call has returned and the process is
    // killed where it stands.
    testkit::startHost(first,
                       args(QStringLiteral("in FrmOptions\n"
                                           "set txtName_E Two Process Trading\n"
                                           "set txtPhone 0114567890\n"
                                           "pick CboDecimal 0.000\n"
                                           "pick SSTab2 1\n"
                                           "set chkDueInv 1\n"
                                           "click CmdDueInv\n"
                                           "in FrmDueDate\n"
                                           "click Cmd_Add\n"
                                           "set txtAName شهري\n"
                                           "set txtEName Monthly\n"
                                           "set txtDays 30\n"
                                           "click Cmd_Save\n"
                                           "click Cmd_Exit\n"
                                           "in FrmOptions\n"
                                           "pick CboDueDate شهري\n"
                                           "pick SSTab2 2\n"
                                           "click CmdMargin(0)\n"
                                           "in FrmMargin\n"
                                           "set txtMarginTop 1.25\n"
                                           "click cmdOK\n"
                                           "in FrmOptions\n"
                                           "pick SSTab2 3\n"
                                           "set ChkCreateGaid 1\n"
                                           "set txtAutoGaidLines 12\n"
                                           "click cmdOK\n"
                                           "wait 500\n"
                                           "in FrmOptions\n"
                                           "snap %1\n"
                                           "wait 60000\n")
                                .arg(shown),
                            {QStringLiteral("GetOptionsForm"), QStringLiteral("True"), QStringLiteral("0"),
                             QStringLiteral("--then"), QStringLiteral("GetOptionsForm"),
                             QStringLiteral("True"), QStringLiteral("0")}));
    // Polls every 50 ms for at most 60 s, and stops early if the host exits, so a host that dies
    // before the snap is reported at once with its standard error; the script's closing "wait
    // 60000" keeps it from ending on its own meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(shown) && first.state() == QProcess::Running && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(shown)) << first.readAllStandardError().toStdString();
    QThread::msleep(200); // the picture written whole
    // The process is killed while the second dialog still waits, so no orderly shutdown can write
    // anything; the values must already be stored when the first OK returned.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    // CrashExit shows the host ended by the kill and not by exiting, which is what makes the
    // checks below meaningful.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);

    // A new process with a fresh dialog: each expect line checks a value the first run entered,
    // and both dialogs are left by cmdCancel, not OK.
    const testkit::HostRun second = testkit::runHost(
        args(QStringLiteral("in FrmOptions\n"
                            "expect txtName_E \"Two Process Trading\"\n"
                            "expect txtPhone 0114567890\n"
                            "expect CboDecimal 0.000\n"
                            "pick SSTab2 1\n"
                            "expect CboDueDate شهري\n"
                            "pick SSTab2 2\n"
                            "click CmdMargin(0)\n"
                            "in FrmMargin\n"
                            "expect txtMarginTop 1.25\n"
                            "click cmdCancel\n"
                            "in FrmOptions\n"
                            "pick SSTab2 3\n"
                            "expect txtAutoGaidLines 12\n"
                            "click cmdCancel\n"),
             {QStringLiteral("GetOptionsForm"), QStringLiteral("True"), QStringLiteral("0")}));
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();

    // The empty script means no script arguments; the value is read straight from SysInfo.Name_E
    // through GetFieldValue, with an empty fourth argument and a 60 s limit, not through the
    // dialog.
    const testkit::HostRun third =
        testkit::runHost(args(QString(), {QStringLiteral("GetFieldValue"), QStringLiteral("SysInfo"),
                                          QStringLiteral("Name_E"), QString()}),
                         60000);
    ASSERT_TRUE(third.finished);
    // The whole of standard output is compared, so the host must print the value and nothing else.
    EXPECT_EQ(third.out, QStringLiteral("Two Process Trading"));
}
