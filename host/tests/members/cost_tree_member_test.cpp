// The host's GetCostNoFromTree member on a copy of the demo company: in-process with the window
// driven by the test, and as the program runs it from its command line.
#include "demo_host_test.h"
#include "host/member_registry.h"

#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"
#include "tools/accounts/FrmBrowseCost.h"
#include "tools/accounts/GetCostNoFromTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

namespace ui = platform::ui;

namespace {

// Adds only a tear-down to the shared demo set-up: tools::accounts::unloadBrowseCost runs after
// each test, so what that call clears does not carry from one test into the next.
class CostTreeMemberTest : public DemoHostTest
{
protected:
    void TearDown() override { tools::accounts::unloadBrowseCost(); }
};

} // namespace

TEST_F(CostTreeMemberTest, AnswersTheCostCentreFoundFromThePresetText)
{
    // The expected answer is read from the copied demo file, not fixed in the test: the AccNo of
    // branch 1's cost centre with that full Arabic name. The member is given only a prefix of the
    // name, so it must find this row from the preset text. The empty check stops the test if the
    // demo lacks the row.
    const QString wanted =
        context.connection
            ->scalar(
                QStringLiteral("SELECT AccNo FROM Costing WHERE BranchID = 1 AND AccNameA = 'معرض الرياض'"))
            .text();
    ASSERT_FALSE(wanted.isEmpty());
    // Registered before the call and run when FrmBrowseCost goes modal: the box must already hold
    // the fifth argument. Return is sent straight to the box's widget, then Command2 is clicked,
    // and the member must answer the AccNo found.
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseCost"), [](ui::Form& f) {
        auto& w = static_cast<tools::accounts::FrmBrowseCost&>(f);
        EXPECT_EQ(w.Text1->text(), QStringLiteral("معرض"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Text1->widget(), &press);
        w.Command2->fireClick();
    });
    EXPECT_EQ(registry.call(QStringLiteral("GetCostNoFromTree"),
                            {QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True"),
                             QStringLiteral("2"), QStringLiteral("معرض")}),
              wanted);
}

TEST_F(CostTreeMemberTest, TheProgramShowsTheCostCentresAndAnswersNothingWhenNobodyChooses)
{
    // Runs the host as its own process with a 60000 ms limit. finished means it ended in that
    // time; a normal exit, nothing printed on standard output and the window's name in the error
    // stream show the browser was shown and closed with no choice.
    const testkit::HostRun r = testkit::runHost(
        {QStringLiteral("--data"), data, QStringLiteral("--product"), context.productPath,
         QStringLiteral("--call"), QStringLiteral("GetCostNoFromTree"), QStringLiteral("False"),
         QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("0"), QString()},
        60000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains(QStringLiteral("FrmBrowseCost"))) << r.err.toStdString();
}
