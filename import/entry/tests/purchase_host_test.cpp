// The host's EntrySave on the purchase and voucher forms, run from outside as a scripting client
// would: the saved ID printed, a refusal or an unknown name an error on stderr.
#include "purchase_fixture.h"

#include "platform/data/connection.h"

using namespace entrytest;

namespace {

// Each call goes through the fixture's hostEntrySave: a separate host process run offscreen,
// waited on for up to 60 s.
class HostPurchaseSave : public PurchaseTest
{
protected:
    HostRun host(const QStringList& args) { return hostEntrySave(args); }
};

TEST_F(HostPurchaseSave, EachFormSavesThroughTheHost)
{
    // Both invoice runs use these texts. They give one line of 2 at 10, so 20 in all, and a header
    // discount of 10%.
    const QStringList lines = {"Grid1.Rows=3",  "Grid1(1,1)=1",  "Grid1(1,11)=1",   "Grid1(1,4)=2",
                               "Grid1(1,5)=10", "Grid1(1,6)=20", "Grid1(1,8)=20",   "Grid1(1,9)=1",
                               "lblTotal=20",   "lblAmount=20",  "txtDiscount2=10%"};
    const HostRun buy = host(QStringList{"FrmInvBuy", "vBrnID=1", "txtfNo=501", "vProviderID=12", "CboPayment=1",
                                     "txtDate1=2024/06/01"} +
                         lines);
    ASSERT_EQ(buy.code, 0) << buy.err.toStdString();
    // 10% of 20 gives Discount 2 and Net 18. The ID column must equal what the host printed.
    EXPECT_EQ(row(QStringLiteral(
                  "SELECT ID, InvoiceNo, ProviderID, Payment, Total, Discount, Net FROM BuyInvoice")),
              (QStringList{buy.out, "501", "12", "1", "20", "2", "18"}));
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM BInvData WHERE InvoiceID = ?"), {buy.out.toLongLong()}),
        1);

    // The return points at the invoice through txtBuyNo.Tag, which holds the printed ID. It stores
    // Net 20 even though the same 10% discount text is passed.
    const HostRun ret = host(
        QStringList{"FrmInvBuy_R", "vBrnID=1", "txtfNo=9", "txtBuyNo.Tag=" + buy.out, "txtDate1=2024/06/02"} +
        lines);
    ASSERT_EQ(ret.code, 0) << ret.err.toStdString();
    EXPECT_EQ(row(QStringLiteral("SELECT ID, InvBuyID, Net FROM RBuyInvoice")),
              (QStringList{ret.out, buy.out, "20"}));

    // With CboType=1 the receipt's 500 lands in fCheque and its detail row gets BankID 0.
    const HostRun receipt = host({"FrmReceipt", "vBrnID=1", "txtDate1=2024/06/03", "vCashierID=5", "txtfNo=3",
                              "vFrom_AccNoID=44", "txtFrom=x", "txtMoney1=500", "CboType=1",
                              "txtBillDate=2024/07/01", "txtBillNo=9", "txtDetails1=y"});
    ASSERT_EQ(receipt.code, 0) << receipt.err.toStdString();
    EXPECT_EQ(row(QStringLiteral(
                  "SELECT r.ID, fCheque, d.From_AccNoID, d.BankID FROM Receipt r JOIN ReceiptDetails d "
                  "ON d.ReceiptID = r.ID")),
              (QStringList{receipt.out, "500", "44", "0"}));

    // With CboType=0 the payment's 250 lands in fCash, and its detail row gets BankID -1.
    const HostRun payment = host({"FrmPayment", "vBrnID=1", "txtDate1=2024/06/04", "vCashierID=5", "txtfNo=4",
                              "vTo_AccNoID=45", "txtTo=z", "txtMoney1=250", "CboType=0", "txtDetails=w"});
    ASSERT_EQ(payment.code, 0) << payment.err.toStdString();
    EXPECT_EQ(
        row(QStringLiteral("SELECT p.ID, fCash, d.To_AccNoID, d.BankID FROM Payment p JOIN PaymentDetails d "
                           "ON d.PaymentID = p.ID")),
        (QStringList{payment.out, "250", "45", "-1"}));

    // A refused invoice, a box the form does not have, a combo position it does not offer.
    const HostRun refused =
        host({"FrmInvBuy", "vBrnID=1", "txtfNo=502", "Grid1.Rows=3", "Grid1(1,11)=1", "Grid1(1,4)=1"});
    // Grid1(1,1) is never set, so the line has no item. The at-least-one-item check refuses it,
    // and its Arabic text appears on stderr.
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("يجب إدخال صنف واحد على الأقل")))
        << refused.err.toStdString();
    // txtNote is not a box of the receipt form, and the error names it.
    const HostRun noBox = host({"FrmReceipt", "vBrnID=1", "txtNote=1"});
    EXPECT_EQ(noBox.code, 1);
    EXPECT_TRUE(noBox.err.contains(QStringLiteral("txtNote"))) << noBox.err.toStdString();
    // CboType=2 is a position the payment form's combo does not offer.
    const HostRun noItem = host({"FrmPayment", "vBrnID=1", "CboType=2"});
    EXPECT_EQ(noItem.code, 1);
    // Each table still holds only the single row its successful run wrote.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyInvoice")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Receipt")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Payment")), 1);
    // No save, whether it succeeded or failed, may leave its form's flag set.
    for (const char* flag : {"BuyInvoice", "RBuyInvoice", "Receipt", "Payment"})
        EXPECT_FALSE(flagSet(QString::fromLatin1(flag))) << flag;
}

} // namespace
