#include "import/entry/FrmPayment.h"

#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

namespace import::entry {

namespace ui = platform::ui;

FrmPayment::FrmPayment(EntryContext ctx)
    : EntryFrame(std::move(ctx),
                 FormKind{QStringLiteral("FrmPayment"), QStringLiteral("سند صرف"), QStringLiteral("Payment"),
                          QStringLiteral("PaymentDetails"), QStringLiteral("Payment"), 0})
{
}

void FrmPayment::afterLoad()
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

TextBox* FrmPayment::textBox(const QString& name)
{
    const std::pair<const char*, TextBox*> boxes[] = {
        {"txtfNo", &txtfNo},         {"txtTo", &txtTo},         {"txtMoney1", &txtMoney1},
        {"txtDetails", &txtDetails}, {"txtBillNo", &txtBillNo}, {"txtAccFunds", &txtAccFunds}};
    for (const auto& [n, box] : boxes)
        if (name == QLatin1String(n)) return box;
    return nullptr;
}

int32_t* FrmPayment::publicValue(const QString& name)
{
    if (name == QLatin1String("vTo_AccNoID")) return &vTo_AccNoID;
    if (name == QLatin1String("vBankID")) return &vBankID;
    return nullptr;
}

ComboBox* FrmPayment::comboBox(const QString& name)
{
    return name == QLatin1String("CboType") ? &CboType : nullptr;
}

DateBox* FrmPayment::dateBox(const QString& name)
{
    return name == QLatin1String("txtBillDate") ? &txtBillDate : nullptr;
}

void FrmPayment::ClearForm()
{
    // The type combo keeps its position.
    txtDetails.Text.clear();
    txtfNo.Text.clear();
    txtDate1.setDateValue(QString());
    vBankID = -1;
    txtTo.Text.clear();
    txtBillNo.Text.clear();
    txtBillDate.setDateValue(QString());
    txtMoney1.Text = zeroAmount();
    txtAccFunds.Text.clear();
}

int64_t FrmPayment::insertHeader()
{
    const double money = readNumber(txtMoney1.Text);
    const int type = CboType.ListIndex;
    const double cheque = type == 1 ? money : 0.0;
    const double cash = type == 1 ? 0.0 : money;
    // A cash voucher keeps no cheque in its header; any other type (none chosen too) takes the boxes.
    const QString billNo = type == 0 ? QStringLiteral("") : txtBillNo.Text;
    const QString billDate = type == 0 ? QStringLiteral("") : txtBillDate.Value;
    platform::Connection& c = cnn();
    c.execute(
        QStringLiteral("INSERT INTO Payment (UserID, BranchID, PaymentNo, fDate, fTime, AccIDFrom, Amount, "
                       "fCash, fCheque, ftype, BillNo, BillDate, Details) "
                       "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {vBrnID, platform::CLng(platform::Variant(readNumber(txtfNo.Text))), txtDate1.Value, txtTime1.Value,
         vCashierID, currency(money), currency(cash), currency(cheque), type, billNo, billDate,
         txtDetails.Text});
    // The row just inserted, not the first one of its number: numbers may repeat in a branch.
    return c.lastInsertId();
}

void FrmPayment::DetailRows(int64_t id, const QString& action)
{
    if (action.compare(QLatin1String("READ"), Qt::CaseInsensitive) == 0) return;
    platform::Connection& c = cnn();
    c.execute(QStringLiteral("DELETE FROM PaymentDetails WHERE PaymentID = ?"), {id});
    c.execute(
        QStringLiteral("INSERT INTO PaymentDetails (PaymentID, To_AccNoID, fPayer, Details, fType, BankID, "
                       "BillDate, BillNo, Amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, vTo_AccNoID, txtTo.Text, txtDetails.Text, CboType.ListIndex, vBankID, txtBillDate.Value,
         txtBillNo.Text, currency(readNumber(txtMoney1.Text))});
    probe("line");
}

void FrmPayment::replaceDocument(int64_t oldID)
{
    platform::Connection& c = cnn();
    const platform::Variant found = c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM Payment WHERE ID = ? AND BranchID = ?"), {oldID, vBrnID});
    if (found.toLong() == 0)
        throw EntryError(QStringLiteral("Payment %1 is not in branch %2").arg(oldID).arg(vBrnID));
    // Its detail row goes with it through the cascade; a payment moved no balance.
    c.execute(QStringLiteral("DELETE FROM Payment WHERE ID = ?"), {oldID});
}

void FrmPayment::afterSave(int64_t)
{
    EditMode.clear();
}

void FrmPayment::Exit()
{
    if (Cmd_Exit.Caption != import::GetLangMsg(QStringLiteral("خروج  Esc"))) {
        const int answer = ctx().ask(import::GetLangMsg(QStringLiteral("هل تريد التراجع حقاً ؟")),
                                     ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion + ctx().MsgRtlFlags);
        if (answer != ui::vbNo) {
            SetFormState(2);
            EditMode.clear();
        }
        return;
    }
    unload();
}

} // namespace import::entry
