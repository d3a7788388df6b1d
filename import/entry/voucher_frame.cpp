#include "import/entry/voucher_frame.h"

#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/data/connection.h"

namespace import::entry {

VoucherFrame::VoucherFrame(EntryContext ctx, FormKind kind) : EntryFrame(std::move(ctx), std::move(kind)) {}

void VoucherFrame::afterLoad()
{
    // A voucher has no payment combo: its type combo, left without a selection; both date boxes
    // follow the company's calendar.
    CboPayment.Clear();
    txtBillDate.CalendarType = CalndrType;
    txtBillDate.AutoChange = CalndrAutoChange;
    CboType.Clear();
    CboType.AddItem(import::GetLangMsg(QStringLiteral("نقدي")));
    CboType.AddItem(import::GetLangMsg(QStringLiteral("شيك")));
}

TextBox* VoucherFrame::textBox(const QString& name)
{
    // Only the voucher's own boxes: the frame's footer and note are not on a voucher.
    const std::pair<const char*, TextBox*> boxes[] = {{"txtfNo", &txtfNo},
                                                      {"txtMoney1", &txtMoney1},
                                                      {"txtBillNo", &txtBillNo},
                                                      {"txtAccFunds", &txtAccFunds}};
    for (const auto& [n, box] : boxes)
        if (name == QLatin1String(n)) return box;
    return nullptr;
}

ComboBox* VoucherFrame::comboBox(const QString& name)
{
    return name == QLatin1String("CboType") ? &CboType : nullptr;
}

DateBox* VoucherFrame::dateBox(const QString& name)
{
    return name == QLatin1String("txtBillDate") ? &txtBillDate : nullptr;
}

void VoucherFrame::clearVoucher()
{
    txtfNo.Text.clear();
    txtDate1.setDateValue(QString());
    txtBillNo.Text.clear();
    txtBillDate.setDateValue(QString());
    txtMoney1.Text = zeroAmount();
    txtAccFunds.Text.clear();
}

VoucherFrame::Amounts VoucherFrame::amounts() const
{
    Amounts a;
    a.money = amountBox(txtMoney1, QStringLiteral("txtMoney1"));
    a.type = CboType.ListIndex;
    a.cheque = a.type == 1 ? a.money : 0.0;
    a.cash = a.type == 1 ? 0.0 : a.money;
    // A cash voucher keeps no cheque in its header; any other type (none chosen too) takes the boxes.
    a.billNo = a.type == 0 ? QStringLiteral("") : txtBillNo.Text;
    a.billDate = a.type == 0 ? QStringLiteral("") : txtBillDate.Value;
    return a;
}

void VoucherFrame::writeDetails(int64_t id, const QString& action, const char* accountColumn, int32_t account,
                                const QString& payer, const QString& details, int32_t bankID)
{
    if (action.compare(QLatin1String("READ"), Qt::CaseInsensitive) == 0) return;
    platform::Connection& c = cnn();
    // The table and column names are the form's own constants, never input.
    const QString lines = kind().lines;
    const QString idColumn = kind().header + QStringLiteral("ID");
    c.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(lines, idColumn), {id});
    c.execute(
        QStringLiteral("INSERT INTO %1 (%2, %3, fPayer, Details, fType, BankID, BillDate, BillNo, Amount) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(lines, idColumn, QLatin1String(accountColumn)),
        {id, account, payer, details, CboType.ListIndex, bankID, txtBillDate.Value, txtBillNo.Text,
         amountBox(txtMoney1, QStringLiteral("txtMoney1"))});
    probe("line");
}

void VoucherFrame::replaceDocument(int64_t oldID)
{
    platform::Connection& c = cnn();
    const QString& header = kind().header;
    const platform::Variant found = c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ? AND BranchID = ?").arg(header), {oldID, vBrnID});
    if (found.toLong() == 0)
        throw EntryError(QStringLiteral("%1 %2 is not in branch %3").arg(header).arg(oldID).arg(vBrnID));
    // Its detail row goes with it through the cascade; a voucher moved no balance.
    c.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(header), {oldID});
}

void VoucherFrame::afterSave(int64_t)
{
    EditMode.clear();
}

void VoucherFrame::Exit()
{
    undoOrUnload();
}

} // namespace import::entry
