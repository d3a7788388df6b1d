// The host's command line calls BookMarks_Bill and CopyCatg on a copy of the demo company, its
// windows answered by a script, the way a scripting client drives the component.
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include "platform/data/connection.h"

namespace {

// Fixture for host command-line calls. A temporary directory gets copies of the demo company and
// the product files, and every call passes the data arguments and any script.
class HostBookmarksCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // FAIL rather than skip, so a missing demo build shows up as a failure.
        if (testkit::HostFiles::builtDemo().isEmpty()) FAIL() << "the demo company is not built";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
    }

    using Run = testkit::HostRun;
    // The command line is the data arguments, then the script arguments for an optional window
    // script, then "--call" followed by the member name and its parameters.
    Run host(const QStringList& call, const QString& script = {})
    {
        return testkit::runHost(files.dataArgs() + files.scriptArgs(script) +
                                QStringList{QStringLiteral("--call")} + call);
    }

    testkit::TempDir dir;
    testkit::HostFiles files{dir};
    // data is initialised from files, which is built on dir. This relies on these three members
    // being declared in this order.
    const QString data = files.data();
};

} // namespace

TEST_F(HostBookmarksCall, MarkingThenChoosingPrintsTheDocumentsId)
{
    // The connection is scoped, so it is closed before the host process opens the same file.
    int64_t id = 0;
    {
        auto cnn = platform::Connection::open(data);
        // All marks are removed first, so the listing in the second call shows only the new
        // invoice and View acts on it.
        cnn->execute(QStringLiteral("DELETE FROM BookMark"));
        cnn->execute(QStringLiteral("INSERT INTO SaleInvoice (InvoiceNo, fDate, CustomerName) "
                                    "VALUES (7, '2026/12/14', 'زبون')"));
        id = cnn->lastInsertId();
    }
    // BookMarks_Bill with type 1, the new id and True marks the invoice. The host prints the
    // member's answer, 0.
    Run r = host(
        {QStringLiteral("BookMarks_Bill"), QStringLiteral("1"), QString::number(id), QStringLiteral("True")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0"));
    {
        auto cnn = platform::Connection::open(data);
        EXPECT_EQ(
            cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM BookMark WHERE InvType = 1 AND InvID = ?"), {id})
                .toLong(),
            1);
    }
    // Called with only the type and 0, the member lists type 1. The script clicks CmdView in
    // FrmBookMark, and the printed answer is the document's id.
    r = host({QStringLiteral("BookMarks_Bill"), QStringLiteral("1"), QStringLiteral("0")},
             QStringLiteral("in FrmBookMark\nclick CmdView\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::number(id));
}

TEST_F(HostBookmarksCall, CopyCatgShowsTheWindowAndReturnsWhenClosed)
{
    // The script checks CmdStart's caption before clicking CmdExit. A zero exit code shows the
    // call returned after the window closed.
    const Run r = host({QStringLiteral("CopyCatg")},
                       QStringLiteral("in FrmCopyCatg\nexpect CmdStart إبدأ\nclick CmdExit\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}
