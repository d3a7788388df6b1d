// The host's GetCostNoFromTree member on a copy of the demo company: in-process with the window
// driven by the test, and as the program runs it from its command line.
#include "demo_host_test.h"
#include "host/member_registry.h"

#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"
#include "testkit/testkit.h"
#include "tools/accounts/FrmBrowseCost.h"
#include "tools/accounts/GetCostNoFromTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>

namespace ui = platform::ui;

namespace {

class CostTreeMemberTest : public DemoHostTest
{
protected:
    void TearDown() override { tools::accounts::unloadBrowseCost(); }
};

} // namespace

TEST_F(CostTreeMemberTest, AnswersTheCostCentreFoundFromThePresetText)
{
    const QString wanted =
        context.connection
            ->scalar(
                QStringLiteral("SELECT AccNo FROM Costing WHERE BranchID = 1 AND AccNameA = 'معرض الرياض'"))
            .text();
    ASSERT_FALSE(wanted.isEmpty());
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
    QProcess p;
    p.start(testkit::outDir() + QStringLiteral("/TallexHost"),
            {QStringLiteral("--data"), data, QStringLiteral("--product"), context.productPath,
             QStringLiteral("--call"), QStringLiteral("GetCostNoFromTree"), QStringLiteral("False"),
             QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("0"), QString()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString());
    EXPECT_TRUE(err.contains(QStringLiteral("FrmBrowseCost"))) << err.toStdString();
}
