// TallexHost --call StartWizard driven by a script: cancelled on the new-file page, it prints an
// empty NewFileCreated and leaves no file.
#include "testkit/host_run.h"
#include "testkit/testkit.h"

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

} // namespace
