/*
 * Stores a payment voucher through the shared voucher frame. The constructor names the Payment
 * header table, the PaymentDetails line table and the Payment lock, with no grid columns. During a
 * save, insertHeader writes the header from the frame's amounts and boxes, then DetailRows gives
 * writeDetails the payee account, its text, the details and the bank under that header's ID. The
 * importer reaches the boxes and values by name through textBox and publicValue.
 */
#include "import/entry/FrmPayment.h"

#include "import/entry/entry_numbers.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace import::entry {

FrmPayment::FrmPayment(EntryContext ctx)
    : VoucherFrame(std::move(ctx), FormKind{QStringLiteral("FrmPayment"), QStringLiteral("سند صرف"),
                                            QStringLiteral("Payment"), QStringLiteral("PaymentDetails"),
                                            QStringLiteral("Payment"), 0})
{
}

TextBox* FrmPayment::textBox(const QString& name)
{
    if (name == QLatin1String("txtTo")) return &txtTo;
    if (name == QLatin1String("txtDetails")) return &txtDetails;
    // Other names go on to VoucherFrame's lookup, so the frame's shared boxes such as txtfNo stay
    // reachable.
    return VoucherFrame::textBox(name);
}

int32_t* FrmPayment::publicValue(const QString& name)
{
    if (name == QLatin1String("vTo_AccNoID")) return &vTo_AccNoID;
    if (name == QLatin1String("vBankID")) return &vBankID;
    // Unknown value names answer nullptr and do not fall back to the frame.
    return nullptr;
}

void FrmPayment::ClearForm()
{
    txtDetails.Text.clear();
    vBankID = -1;
    txtTo.Text.clear();
    clearVoucher();
}

int64_t FrmPayment::insertHeader()
{
    const Amounts a = amounts();
    platform::Connection& c = cnn();
    // UserID is always 0, and the cash box vCashierID is stored as AccIDFrom, the account the
    // money leaves. A txtfNo text outside the long range refuses the whole document with error 6.
    c.execute(
        QStringLiteral("INSERT INTO Payment (UserID, BranchID, PaymentNo, fDate, fTime, AccIDFrom, Amount, "
                       "fCash, fCheque, ftype, BillNo, BillDate, Details) "
                       "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {vBrnID, longBox(txtfNo.Text, QStringLiteral("txtfNo")), txtDate1.Value, txtTime1.Value,
         vCashierID, a.money, a.cash, a.cheque, a.type, a.billNo, a.billDate,
         txtDetails.Text});
    // The row just inserted, not the first one of its number: numbers may repeat in a branch.
    return c.lastInsertId();
}

void FrmPayment::DetailRows(int64_t id, const QString& action)
{
    writeDetails(id, action, "To_AccNoID", vTo_AccNoID, txtTo.Text, txtDetails.Text, vBankID);
}

} // namespace import::entry
