// The journal-entry types window as the host offers it (ShowGaidType), on a copy of the demo company.
#include "host/member_registry.h"

#include "platform/data/connection.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"
#include "tools/accounts/FrmGaidType.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace ui = platform::ui;

namespace {

class GaidTypeMember : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = testkit::productDir() + QStringLiteral("/Files/DEMO.MDB");
        if (!QFileInfo(demo).isFile()) GTEST_SKIP() << "the demo company is not built";
        data = dir.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(demo, data));
        context.connection = platform::Connection::open(data);
        context.dataFile = data;
        context.productPath = testkit::productDir() + QStringLiteral("/");
        context.langFile = context.productPath + QStringLiteral("ZELQUA.DRV");
        host::runRegistrars(registry, context);
    }

    testkit::ScopedSettingsRoot settings;
    ui::UiTestScope scope;
    testkit::TempDir dir;
    QString data;
    host::HostContext context;
    host::MemberRegistry registry;
};

} // namespace

TEST_F(GaidTypeMember, ShowGaidTypeShowsTheTypesAndReturnsWhenClosed)
{
    const int64_t types =
        context.connection->scalar(QStringLiteral("SELECT COUNT(*) FROM GaidType")).toLong();
    bool shown = false;
    ui::TestDriver::onModal(QStringLiteral("FrmGaidType"), [&](ui::Form& f) {
        auto& w = static_cast<tools::accounts::FrmGaidType&>(f);
        shown = f.isVisible();
        EXPECT_EQ(w.model()->count(), types);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(registry.call(QStringLiteral("ShowGaidType"), {}), QString());
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}
