// Two libraries in one process: each keeps its own connection and settings name, although both
// carry the same common kit.
#include "tools_fixture.h"

#include "common/data_helpers.h"
#include "import/import_context.h"
#include "platform/store/settings_store.h"

using namespace toolstest;

namespace import {
// The import library's own reading through its copy of the common kit (import_probe.cpp).
QString probeFieldValue(const QString& vTable, const QString& vField, QString& vCondition);
int32_t probeLastBranch();
} // namespace import

TEST_F(ToolsTest, EachLibraryKeepsItsOwnConnectionAndSettingsName)
{
    fixtures::CompanyFile importFile;
    importFile.exec(QStringLiteral("UPDATE SysInfo SET Name = 'ملف الاستيراد'"));
    company->exec(QStringLiteral("UPDATE SysInfo SET Name = 'ملف الأدوات'"));
    platform::SettingsStore(SettingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), "3");
    platform::SettingsStore(QStringLiteral("IMPORT\\TEST"))
        .setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), "8");

    // The tools library through its hand-over, the import library through its own context.
    tools::TallexTools t;
    handOver(t);
    common::LibraryContext& imp = import::context();
    ASSERT_NE(&imp, &tools::context());
    imp.cnn = platform::Connection::open(importFile.path());
    imp.iniPath = QStringLiteral("IMPORT\\TEST");

    QString none;
    EXPECT_EQ(t.GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("Name"), none),
              QStringLiteral("ملف الأدوات"));
    EXPECT_EQ(import::probeFieldValue(QStringLiteral("SysInfo"), QStringLiteral("Name"), none),
              QStringLiteral("ملف الاستيراد"));
    EXPECT_EQ(common::GetLastBranch(tools::context()), 3);
    EXPECT_EQ(import::probeLastBranch(), 8);

    // A new hand-over to the tools library leaves the import library's state alone, and the other
    // way round.
    t.SeTAppPath(QStringLiteral("/opt/other/"), QStringLiteral("OTHER\\NAME"), QStringLiteral("X"));
    EXPECT_EQ(imp.iniPath, QStringLiteral("IMPORT\\TEST"));
    EXPECT_EQ(import::probeLastBranch(), 8);
    imp.cnn.reset();
    EXPECT_EQ(t.GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("Name"), none),
              QStringLiteral("ملف الأدوات"));
    EXPECT_THROW(import::probeFieldValue(QStringLiteral("SysInfo"), QStringLiteral("Name"), none),
                 platform::Error);
    imp.iniPath.clear();
}
