// The host's TallexClose: StartLock through the host's data source, which leaves the tools
// library's hand-over alone, and the statement windows and net result offered from the menu.
#include "demo_host_test.h"

#include "closing/closing_context.h"
#include "common/context.h"
#include "platform/core/currency.h"
#include "platform/store/data_sources.h"
#include "platform/ui/form.h"
#include "tools/tools_context.h"

using platform::ui::TestDriver;

// The fixture only adds a TearDown that clears the closing library's shared state after each test.
class ClosingMembersTest : public DemoHostTest
{
protected:
    void TearDown() override
    {
        // Resetting the state and dropping both closing connections keeps one test's StartLock
        // from leaving an open file or stale flags for the next test.
        closing::state() = closing::ClosingContext();
        closing::context().cnn.reset();
        closing::context().langCnn.reset();
    }
};

TEST_F(ClosingMembersTest, StartLockOpensItsOwnConnectionThroughTheDataSource)
{
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(registry.contains(QStringLiteral("StartLock")));
    // StartLock finds its file through the data source name on the context, so TALLEX2 is pointed
    // at the copied demo file first.
    platform::DataSources::registerSource(QStringLiteral("TALLEX2"),
                                          QStringLiteral("Microsoft Access Driver (*.mdb)"), data);
    context.dataSourceName = QStringLiteral("TALLEX2");
    // The tools library's connection and settings path are captured here so the end of the test
    // can show that StartLock left them alone.
    const auto toolsCnn = tools::context().cnn;
    const QString toolsSettings = tools::context().iniPath;
    // A value of "old" is preset so that the later read tells an emptied key apart from a missing
    // one, which would return "none".
    platform::SettingsStore(context.settingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("TransferNewFile"), QStringLiteral("old"));

    bool shown = false;
    // The handler unloads the window at once; it only records that the window was shown.
    TestDriver::onModal(QStringLiteral("Frm_Locked"), [&](platform::ui::Form& f) {
        shown = true;
        f.unload();
    });
    EXPECT_EQ(registry.call(QStringLiteral("StartLock"), {}), QString());
    EXPECT_TRUE(shown);
    EXPECT_EQ(
        platform::SettingsStore(context.settingsName)
            .value(QStringLiteral("Setting"), QStringLiteral("TransferNewFile"), QStringLiteral("none")),
        QString());
    // The closing reads the same file through a connection of its own.
    ASSERT_TRUE(closing::state().CompanyConnection);
    // The connection is a separate object that opens the same file as the host's.
    EXPECT_NE(closing::state().CompanyConnection, context.connection);
    EXPECT_EQ(closing::state().CompanyConnection->path(), data);
    EXPECT_EQ(closing::context().iniPath, context.settingsName);
    // The tools library's hand-over is as it was.
    EXPECT_EQ(tools::context().cnn, toolsCnn);
    EXPECT_EQ(tools::context().iniPath, toolsSettings);
}

TEST_F(ClosingMembersTest, TheStatementWindowsAndTheNetResultAgree)
{
    if (HasFatalFailure() || IsSkipped()) return;
    // The arguments are branch 1 and a date range wide enough to cover all of the demo data.
    const QStringList args{QStringLiteral("1"), QStringLiteral("2000/01/01"), QStringLiteral("2099/12/31")};
    TestDriver::onModal(QStringLiteral("rptLostAndProfit"), [](platform::ui::Form& f) { f.unload(); });
    const QString row = registry.call(QStringLiteral("rptLostAndProfit"), args);
    const QString net = registry.call(QStringLiteral("GetNetProfitLoss"), args);
    ASSERT_TRUE(row.contains(u'|')) << row.toStdString();
    // The leading number of the first '|'-separated field of the statement row must equal the
    // parsed net result.
    EXPECT_EQ(platform::Currency::leadingNumber(row.section(u'|', 0, 0)), *platform::Currency::parse(net))
        << row.toStdString() << " / " << net.toStdString();

    // The trading account window is also dismissed at once; only the shape of its '|'-separated
    // result is checked.
    TestDriver::onModal(QStringLiteral("RptTradeAcc"), [](platform::ui::Form& f) { f.unload(); });
    const QString gross = registry.call(QStringLiteral("RptTradeAcc"), args);
    EXPECT_TRUE(gross.contains(u'|')) << gross.toStdString();
}
