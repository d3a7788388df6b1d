// The host's members run as the host runs them (registry, hand-over from the host's context) on a
// copy of the demo company, with the windows they show driven by the test.
#include "demo_host_test.h"
#include "host/member_registry.h"

#include "common/FrmBrowseAcc.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/ui.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"
#include "tools/accounts/GetAccNoFromTree.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QFile>
#include <QFileInfo>

namespace ui = platform::ui;

namespace {

// After each test, tools::accounts::unloadKeptBrowseAcc runs, so the account browser's state does
// not carry into the next test.
class HostMembersTest : public DemoHostTest
{
protected:
    void TearDown() override { tools::accounts::unloadKeptBrowseAcc(); }
};

} // namespace

TEST_F(HostMembersTest, GetAccNoFromTreeAnswersTheCardTheUserConfirms)
{
    // The first branch-1 card by AccNo with Haves = 0, read from the copied file. The tree's node
    // for a card is keyed "R" plus its AccNo, as the handler below uses.
    const QString wanted = context.connection
                               ->scalar(QStringLiteral("SELECT AccNo FROM CardAcc WHERE BranchID = 1 AND "
                                                       "Haves = 0 ORDER BY AccNo LIMIT 1"))
                               .text();
    ASSERT_FALSE(wanted.isEmpty());

    // Selects that card's node and clicks Command2; the member must answer the card's AccNo. The
    // five arguments are three "False", "0" and the empty text.
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [&](ui::Form& f) {
        auto& w = static_cast<common::FrmBrowseAcc&>(f);
        w.TreeView1->setSelectedItem(w.TreeView1->node(QStringLiteral("R") + wanted));
        w.Command2->fireClick();
    });
    EXPECT_EQ(registry.call(QStringLiteral("GetAccNoFromTree"),
                            {QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"),
                             QStringLiteral("0"), QString()}),
              wanted);

    // The same call, closed with Command1 instead, must answer the empty text.
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [&](ui::Form& f) {
        static_cast<common::FrmBrowseAcc&>(f).Command1->fireClick();
    });
    EXPECT_EQ(registry.call(QStringLiteral("GetAccNoFromTree"),
                            {QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"),
                             QStringLiteral("0"), QString()}),
              QString());
}

// A separate host process with a 60000 ms limit: it must end in time with exit code 0, print
// nothing on standard output and name FrmBrowseAcc in its error stream.
TEST_F(HostMembersTest, TheProgramShowsTheBrowserAndAnswersNothingWhenNobodyChooses)
{
    // Run as a scripting client runs it: headless, nobody answers, so the window is closed as its
    // title bar would close it and the member answers the empty text.
    const testkit::HostRun r = testkit::runHost(
        {QStringLiteral("--data"), data, QStringLiteral("--product"), context.productPath,
         QStringLiteral("--call"), QStringLiteral("GetAccNoFromTree"), QStringLiteral("False"),
         QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("0"), QString()},
        60000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains(QStringLiteral("FrmBrowseAcc"))) << r.err.toStdString();
}

TEST_F(HostMembersTest, GetFrmBrowseAnswersTheChosenIdAndSetsSkipGridClick)
{
    // The ID of branch 1's first card by AccNo: the row the grid is expected to offer first.
    const QString first =
        context.connection
            ->scalar(QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = 1 ORDER BY AccNo LIMIT 1"))
            .text();
    ASSERT_FALSE(first.isEmpty());
    // The sixth argument is the grid's first column caption, checked in the handler; the eighth,
    // "0", is vDefaultField.
    const QStringList args = {
        QStringLiteral("BranchID = 1"),     QStringLiteral("CardAcc"), QStringLiteral("CardAcc.AccNo"),
        QStringLiteral("AccNameA as Name"), QStringLiteral("ID"),      QStringLiteral("رقم الحساب"),
        QStringLiteral("اسم الحساب"),       QStringLiteral("0")};
    // SkipGridClick reads "False" before the lookup, "True" after a double-click answer and
    // "False" again after Cancel.
    EXPECT_EQ(registry.call(QStringLiteral("SkipGridClick"), {}), QStringLiteral("False"));

    ui::TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](ui::Form& f) {
        auto& w = static_cast<tools::lookups::FrmBrowseM&>(f);
        EXPECT_EQ(w.DataGrid1->columnCaption(0), QStringLiteral("رقم الحساب"));
        // No row is chosen first, so the double-click answers the ID of the row that is current
        // when the grid opens.
        w.DataGrid1->onDblClick();
    });
    EXPECT_EQ(registry.call(QStringLiteral("GetFrmBrowse"), args), first);
    EXPECT_EQ(registry.call(QStringLiteral("SkipGridClick"), {}), QStringLiteral("True"));

    // Left out, vDefaultField is -1 (the remembered field); Cancel answers "0".
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](ui::Form& f) {
        static_cast<tools::lookups::FrmBrowseM&>(f).cmdCancel->fireClick();
    });
    // mid(0, 7) drops the eighth argument, so vDefaultField takes its default.
    EXPECT_EQ(registry.call(QStringLiteral("GetFrmBrowse"), args.mid(0, 7)), QStringLiteral("0"));
    EXPECT_EQ(registry.call(QStringLiteral("SkipGridClick"), {}), QStringLiteral("False"));
}

// Headless, with seven arguments and no vDefaultField; nobody answers, so standard output must be
// exactly "0" and the error stream must name FrmBrowseM.
TEST_F(HostMembersTest, TheProgramRunsTheLookupAndPrintsItsAnswer)
{
    // Headless and unanswered, the lookup is closed as its title bar would close it: nothing was
    // chosen, and the program prints "0".
    const testkit::HostRun r = testkit::runHost(
        {QStringLiteral("--data"), data, QStringLiteral("--product"), context.productPath,
         QStringLiteral("--call"), QStringLiteral("GetFrmBrowse"), QStringLiteral("BranchID = 1"),
         QStringLiteral("CardAcc"), QStringLiteral("AccNo"), QStringLiteral("AccNameA"), QStringLiteral("ID"),
         QStringLiteral("No"), QStringLiteral("Name")},
        60000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("FrmBrowseM"))) << r.err.toStdString();
}
