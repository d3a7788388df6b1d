// Two libraries' account windows in one process: the import library's build and the tools
// library's window each run on their own connection, branch and settings name.
#include "tools_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "import/account_browser.h"
#include "import/import_context.h"
#include "platform/store/settings_store.h"
#include "tools/accounts/GetAccNoFromTree.h"

using namespace toolstest;
using common::cardKey;

TEST_F(ToolsTest, ImportBuildAndToolsWindowKeepTheirOwnState)
{
    fixtures::CompanyFile importFile;
    importFile.addCards({{"7", "_", "حساب الاستيراد", "Import card", 0, 4}});
    importFile.exec(
        QStringLiteral("INSERT INTO Branch (ID, fNo, AName, EName) VALUES (4, '4', 'فرع 4', 'B4')"));
    company->addCards({{"1", "_", "حساب الأدوات", "Tools card"}});
    const QString importSettings = QStringLiteral("IMPORT\\TEST");
    platform::SettingsStore(SettingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), "1");
    platform::SettingsStore(SettingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"), "1");

    tools::TallexTools t;
    handOver(t);
    common::LibraryContext& imp = import::context();
    imp.cnn = platform::Connection::open(importFile.path());
    imp.iniPath = importSettings;

    common::FrmBrowseAcc& iw = import::accountBrowser();
    iw.vBrnchID = 4;
    iw.showModeless();
    EXPECT_NE(iw.TreeView1->find(cardKey("7")), nullptr);
    EXPECT_EQ(iw.TreeView1->find(cardKey("1")), nullptr);
    EXPECT_EQ(&import::accountBrowser(), &iw);
    // The import build's load wrote its own settings, not the tools library's.
    EXPECT_EQ(platform::SettingsStore(importSettings)
                  .value(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree")),
              QStringLiteral("0"));
    EXPECT_EQ(platform::SettingsStore(SettingsName)
                  .value(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree")),
              QStringLiteral("1"));
    // The tools library keeps no window for it.
    EXPECT_EQ(tools::accounts::keptBrowseAcc(), nullptr);

    {
        common::FrmBrowseAcc tw(tools::context());
        tw.showModeless();
        EXPECT_NE(tw.TreeView1->find(cardKey("1")), nullptr);
        EXPECT_EQ(tw.TreeView1->find(cardKey("7")), nullptr);
    }
    // The import window's tree is as it was.
    EXPECT_EQ(iw.TreeView1->count(), 2);
    EXPECT_EQ(iw.branch(), 4);

    import::unloadAccountBrowser();
    EXPECT_EQ(import::keptAccountBrowser(), nullptr);
    imp.cnn.reset();
    imp.iniPath.clear();
}
