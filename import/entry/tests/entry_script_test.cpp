// The scripted fill of a form from Name=Value texts, and the host's EntrySave run headlessly.
#include "entry_fixture.h"

#include "import/entry/FrmInvSales_R.h"
#include "import/entry/entry_script.h"
#include "platform/data/connection.h"
#include "testkit/host_run.h"

using namespace entrytest;
using namespace import::entry;

namespace {

// The form is loaded, opened on branch 1 and put into Add before any text is applied. applyValue
// is then tried on the same form both with texts it must accept and with texts it must refuse.
TEST_F(EntryTest, NameValueTextsReachTheirHolders)
{
    FrmInvSales_R f(makeContext());
    f.Load();
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    // Each text is split at its first '=' only, so "TxtCusName=x=y" leaves "x=y" in the box. A
    // bare name sets the holder's own value: Text, Value, ListIndex or the integer variable.
    // ".Tag" sets a box's tag, "Grid1.Rows" the row count and "Grid1(r,c)" one cell.
    for (const char* a :
         {"vCashierID=5", "vCustomerID=12", "txtfNo=9001", "txtSaleNo.Tag=12", "CboPayment=1", "Grid1.Rows=4",
          "Grid1(1,11)=5", "txtDate1=2024/03/11", "txtTime1=10:15", "TxtCusName=x=y"})
        applyValue(f, QString::fromUtf8(a));
    EXPECT_EQ(f.vCashierID, 5);
    EXPECT_EQ(f.vCustomerID, 12);
    EXPECT_EQ(f.txtfNo.Text, "9001");
    EXPECT_EQ(f.txtSaleNo.Tag, "12");
    EXPECT_EQ(f.CboPayment.ListIndex, 1);
    EXPECT_EQ(f.Grid1.Rows(), 4);
    EXPECT_EQ(f.Grid1.TextMatrix(1, 11), "5");
    EXPECT_EQ(f.txtDate1.Value, "2024/03/11");
    EXPECT_EQ(f.txtTime1.Value, "10:15");
    EXPECT_EQ(f.TxtCusName.Text, "x=y");
    // Every one of these must throw: unknown names, a combo position past the one accepted above,
    // row 9 of a four-row grid, a non-number, 4294967296 (2^32) for an integer, a text without
    // '=', and a tag on an unknown box.
    for (const char* bad : {"txtNope=1", "txtCustomerName=1", "CboPayment=2", "Grid1(9,1)=1", "vBrnID=x",
                            "vBrnID=4294967296", "noequals", "txtNope.Tag=1"})
        EXPECT_ANY_THROW(applyValue(f, QString::fromUtf8(bad))) << bad;
}

// Only Load runs before scriptedSave, which takes the texts, saves and answers the new ID.
TEST_F(EntryTest, ScriptedSaveOfAReturn)
{
    FrmInvSales_R f(makeContext());
    f.Load();
    const int64_t id =
        scriptedSave(f, {"vBrnID=2", "txtfNo=8", "txtSaleNo.Tag=12", "Grid1.Rows=3", "Grid1(1,11)=1",
                         "Grid1(1,4)=2", "Grid1(1,5)=3", "Grid1(1,6)=6", "lblTotal=6"});
    // The tag text reaches InvSaleID and vBrnID reaches BranchID. Net is the lblTotal given: 6,
    // from one line of 2 at 3.
    EXPECT_EQ(
        cnn()
            .scalar(QStringLiteral("SELECT InvSaleID || '/' || BranchID || '/' || Net FROM RSaleInvoice "
                                   "WHERE ID = ?"),
                    {id})
            .text(),
        "12/2/6");
}

// host starts the host executable on the fixture's company and product directory with the
// EntrySave call, appends the test's own arguments (form name first), and waits up to 60 s.
class HostEntrySave : public EntryTest
{
protected:
    using Run = testkit::HostRun;
    Run host(const QStringList& args)
    {
        return testkit::runHost(QStringList{QStringLiteral("--data"), company.path(),
                                            QStringLiteral("--product"), testkit::productDir(),
                                            QStringLiteral("--call"), QStringLiteral("EntrySave")} +
                                    args,
                                60000);
    }
};

// The invoice is on credit (CboPayment=1) to customer 12 for 20, so the customer's Debit shows the
// save.
TEST_F(HostEntrySave, SavesPrintsTheIdAndFailsWithTheError)
{
    const QStringList invoice = {"FrmInvSales",    "vBrnID=1",      "txtfNo=9001",   "CboPayment=1",
                                 "vCustomerID=12", "Grid1.Rows=3",  "Grid1(1,11)=1", "Grid1(1,4)=2",
                                 "Grid1(1,5)=10",  "Grid1(1,6)=20", "Grid1(1,8)=20", "lblTotal=20"};
    // On success the host prints the saved ID on stdout, which must match the row found by its
    // number.
    const Run ok = host(invoice);
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out,
              cnn().scalar(QStringLiteral("SELECT ID FROM SaleInvoice WHERE InvoiceNo = 9001")).text());
    EXPECT_EQ(cnn().scalar(QStringLiteral("SELECT Debit FROM Customer WHERE ID = 12")).toDouble(), 20.0);

    // A repeat of number 9001 in branch 1 fails with exit 1 and an error text. The debit stays at
    // 20 and the Sales flag is cleared, so nothing of the second try remains.
    const Run twice = host(invoice); // the same number in the branch
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_FALSE(twice.err.trimmed().isEmpty());
    EXPECT_EQ(cnn().scalar(QStringLiteral("SELECT Debit FROM Customer WHERE ID = 12")).toDouble(), 20.0);
    EXPECT_FALSE(flagSet(QStringLiteral("Sales")));

    const Run unknown = host({"FrmInvSales", "vBrnID=1", "txtfNo=9002", "txtBogus=1"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("txtBogus"))) << unknown.err.toStdString();
    const Run noForm = host({"FrmNothing"});
    EXPECT_EQ(noForm.exitCode, 1);
    // Neither the unknown box nor the unknown form stored anything: only the first invoice exists.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 1);
}

} // namespace
