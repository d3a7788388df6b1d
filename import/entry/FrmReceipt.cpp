/*
 * Stores a receipt voucher through the shared voucher frame. insertHeader writes a Receipt header
 * whose AccIDTo is the cash box. DetailRows then writes the payer account from vFrom_AccNoID into
 * the ReceiptDetails row through writeDetails. Unlike the payment form, this form keeps a bank
 * combo. ClearForm resets that combo's choice and then leaves the shared fields to clearVoucher.
 */
#include "import/entry/FrmReceipt.h"

#include "import/entry/entry_numbers.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace import::entry {

FrmReceipt::FrmReceipt(EntryContext ctx)
    : VoucherFrame(std::move(ctx), FormKind{QStringLiteral("FrmReceipt"), QStringLiteral("سند قبض"),
                                            QStringLiteral("Receipt"), QStringLiteral("ReceiptDetails"),
                                            QStringLiteral("Receipt"), 0})
{
}

TextBox* FrmReceipt::textBox(const QString& name)
{
    if (name == QLatin1String("txtFrom")) return &txtFrom;
    if (name == QLatin1String("txtDetails1")) return &txtDetails1;
    return VoucherFrame::textBox(name);
}

int32_t* FrmReceipt::publicValue(const QString& name)
{
    if (name == QLatin1String("vFrom_AccNoID")) return &vFrom_AccNoID;
    if (name == QLatin1String("vBankID")) return &vBankID;
    // Unknown value names answer nullptr and do not fall back to the frame.
    return nullptr;
}

void FrmReceipt::ClearForm()
{
    txtDetails1.Text.clear();
    CboBank.ListIndex = -1;
    txtFrom.Text.clear();
    clearVoucher();
}

int64_t FrmReceipt::insertHeader()
{
    const Amounts a = amounts();
    platform::Connection& c = cnn();
    // SaleManID, SMinvNo and SMinvDate are always written as 0, '0' and an empty text. Only the
    // twelve placeholders take the form's values, bound in the order of the list below.
    c.execute(QStringLiteral(
                  "INSERT INTO Receipt (UserID, BranchID, ReceiptNo, fDate, fTime, AccIDTo, Amount, fCash, "
                  "fCheque, SaleManID, SMinvNo, SMinvDate, ftype, BillNo, BillDate, Details) "
                  "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, 0, '0', '', ?, ?, ?, ?)"),
              {vBrnID, longBox(txtfNo.Text, QStringLiteral("txtfNo")), txtDate1.Value,
               txtTime1.Value, vCashierID, a.money, a.cash, a.cheque, a.type,
               a.billNo, a.billDate, txtDetails1.Text});
    // The row just inserted, not the first one of its number: numbers may repeat in a branch.
    return c.lastInsertId();
}

void FrmReceipt::DetailRows(int64_t id, const QString& action)
{
    // runSave calls this with the new header's ID and the action "SAVE", inside the same
    // transaction as the header.
    writeDetails(id, action, "From_AccNoID", vFrom_AccNoID, txtFrom.Text, txtDetails1.Text, vBankID);
}

} // namespace import::entry
