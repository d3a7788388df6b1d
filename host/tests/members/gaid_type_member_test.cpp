// The journal-entry types window as the host offers it (ShowGaidType), on a copy of the demo company.
#include "demo_host_test.h"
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

class GaidTypeMember : public DemoHostTest
{
};

} // namespace

TEST_F(GaidTypeMember, ShowGaidTypeShowsTheTypesAndReturnsWhenClosed)
{
    // Counted on the same connection before the window opens, so the window's model must list
    // every row of GaidType.
    const int64_t types =
        context.connection->scalar(QStringLiteral("SELECT COUNT(*) FROM GaidType")).toLong();
    bool shown = false;
    // Run when the window goes modal: it records whether the window is visible, checks the row
    // count and presses Escape. The call must then return the empty text, and the driver must have
    // no modal left pending.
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
