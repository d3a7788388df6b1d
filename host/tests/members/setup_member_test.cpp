// The host's TallexSetup.Wizard1 in-process: the hand-over, and a wizard run beside TallexTools in
// one process that leaves the tools library's connection and settings name as they were.
#include "demo_host_test.h"

#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizNewFile.h"
#include "setup/wizard/FrmWizStart.h"
#include "tools/tools_context.h"

#include <QDir>
#include <QPushButton>

namespace {

using namespace platform::ui;

class SetupMemberTest : public DemoHostTest
{
};

TEST_F(SetupMemberTest, AWizardRunLeavesTheToolsLibraryAsItWas)
{
    ASSERT_TRUE(registry.contains(QStringLiteral("StartWizard")));
    EXPECT_EQ(registry.find(QStringLiteral("StartWizard"))->group, QStringLiteral("TallexSetup.Wizard1"));
    // The hand-over: the host's product folder, title, settings name and connection.
    EXPECT_EQ(setup::context().appPath, context.productPath);
    EXPECT_EQ(setup::context().appTitle, context.title);
    EXPECT_EQ(setup::context().iniPath, context.settingsName);
    EXPECT_EQ(setup::context().cnn, context.connection);
    EXPECT_NE(setup::context().langCnn, nullptr);

    const QString folder = dir.file(QStringLiteral("data")) + QLatin1Char('/');
    platform::SettingsStore(context.settingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("Path_Files"), folder);
    const auto toolsCnn = tools::context().cnn;
    const QString toolsIni = tools::context().iniPath;
    ASSERT_EQ(toolsCnn, context.connection);

    bool madeAndOpen = false;
    TestDriver::onModal(QStringLiteral("FrmWizStart"), [&](Form& f) {
        auto& s = static_cast<setup::FrmWizStart&>(f);
        TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [](Form& f) {
            auto& p = static_cast<setup::FrmWizNewFile&>(f);
            p.TxtFile->setText(QStringLiteral("Second"));
            p.CmdNextStep->button()->click();
        });
        // On the page after the new file, which the Cancel there unwinds back through this one.
        TestDriver::onModal(QStringLiteral("FrmWizBranch"), [&](Form& b) {
            // The file exists and the wizard works on it, while the tools library keeps the host's.
            madeAndOpen =
                setup::context().cnn && setup::context().cnn->path() == folder + QStringLiteral("Second.MDB");
            EXPECT_EQ(tools::context().cnn, toolsCnn);
            TestDriver::queueAnswer(vbYes);
            static_cast<setup::WizardPage&>(b).CmdCancel->button()->click();
        });
        s.CmdNextStep->button()->click();
    });
    EXPECT_EQ(registry.call(QStringLiteral("StartWizard"), {}), QString());
    EXPECT_TRUE(madeAndOpen);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(tools::context().cnn, toolsCnn);
    EXPECT_EQ(tools::context().iniPath, toolsIni);
    EXPECT_EQ(registry.call(QStringLiteral("NewFileCreated"), {}), QString());
    // The host's connection still works.
    EXPECT_GT(context.connection->scalar(QStringLiteral("SELECT count(*) FROM Branch")).toLong(), 0);
}

} // namespace
