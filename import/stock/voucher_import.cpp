// The vouchers tab of the stock importer: the old voucher shown, and its import as a receipt or a
// payment through the hidden entry forms. Every check (cash box, parent accounts, the prompt) comes
// before anything is written; an existing voucher of the same number is replaced inside the new
// voucher's own save.
#include "import/stock/stock_import.h"

#include "import/stock/form_probe.h"
#include "import/stock/old_values.h"

#include "import/entry/entry_numbers.h"
#include "import/entry/entry_registry.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

#include <functional>
#include <optional>

namespace import::stock {

using platform::Error;
using platform::Recordset;
using platform::Variant;
namespace ui = platform::ui;

using old::formDate;
using old::number;
using old::plain;
using old::s;
using old::text;

namespace {

template <typename T> T& need(T* p, const QString& what)
{
    if (!p) throw Error(5, QStringLiteral("The entry form has no %1").arg(what));
    return *p;
}

} // namespace

bool StockImporter::viewVoucher()
{
    voucher = VoucherBoxes{};
    if (!OldRs.isOpen() || OldRs.recordCount() == 0 || OldRs.bof() || OldRs.eof()) return false;
    const bool payment = !platform::nonZero(OldRs[s("نوع_السند")].value());
    if (GetLanguage() == QLatin1String("E"))
        voucher.Caption = QLatin1String(payment ? "Payment" : "Receipt") + QStringLiteral(" Voucher");
    else
        voucher.Caption = s("سند ") + s(payment ? "صرف" : "قبض");
    voucher.No = text(OldRs, "رقم_السند");
    voucher.Date = old::shownDate(OldRs[s("التاريخ1")].value());
    voucher.Type = text(OldRs, "المستفيد1");
    voucher.TypeTag = text(OldRs, "نوع_السند");
    const Variant money = OldRs[s("المبلغ")].value();
    voucher.Money = money.isNull() ? QString() : platform::Format(money, AmountFormat);
    voucher.Name = text(OldRs, "الاسم");
    voucher.Detail = text(OldRs, "مقابل");
    return true;
}

RecordOutcome StockImporter::importVoucher()
{
    if (CboCashier[2].chosen < 0) {
        msg(GetLangMsg(s("يجب تحديد حساب الصندوق")), ui::vbCritical);
        ImportAnswer = 5;
        return RecordOutcome::Stopped;
    }
    // The parent accounts are checked once per run, before any voucher is replaced or written.
    if (FirstVoucher) {
        auto parentMissing = [this](const QString& accNo) {
            return platform::Val(GetFieldValue(QStringLiteral("CardAcc"), QStringLiteral("ID"),
                                               QStringLiteral("AccNo = ? AND BranchID = ?"),
                                               {accNo, int(targetBranch)})) == 0;
        };
        if (parentMissing(voucherCustomerParent)) {
            msg(GetLangMsg(s("يجب تحديد رقم حساب العملاء")), ui::vbInformation);
            ImportAnswer = 5;
            return RecordOutcome::Stopped;
        }
        if (parentMissing(voucherProviderParent)) {
            msg(GetLangMsg(s("يجب تحديد رقم حساب الموردين")), ui::vbInformation);
            ImportAnswer = 5;
            return RecordOutcome::Stopped;
        }
        FirstVoucher = false;
    }
    // The tag keeps the old kind's text: a Yes/No kind reads "True" there, which is not zero.
    const bool receipt = platform::nonZero(Variant(voucher.TypeTag));
    int64_t existing = 0;
    if (!autoVoucherNo) {
        const QString table = receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
        const QString column = receipt ? QStringLiteral("ReceiptNo") : QStringLiteral("PaymentNo");
        pump();
        Recordset rs;
        rs.open(sharedCnn(),
                QStringLiteral("SELECT ID, %2 FROM %1 WHERE %2 = ? AND BranchID = ?").arg(table, column),
                {platform::Val(voucher.No), int(targetBranch)});
        if (rs.isOpen() && !rs.eof()) {
            existing = rs[QStringLiteral("ID")].value().toLong();
            if (ImportAnswer == 4) return RecordOutcome::Kept;
            if (ImportAnswer == 5) return RecordOutcome::Stopped;
            if (ImportAnswer <= 2) {
                const QString label = GetLangMsg(s("رقم السند:"));
                ImportAnswer = int16_t(
                    ask(label + platform::CStr(rs[column].value()), label + text(OldRs, "رقم_السند")));
            }
            if (ImportAnswer == 2 || ImportAnswer == 4) return RecordOutcome::Kept;
            if (ImportAnswer != 1 && ImportAnswer != 3) return RecordOutcome::Stopped;
        }
    }
    try {
        addVoucher(receipt, existing);
    } catch (const Error& e) {
        if (hooks.docProgress) hooks.docProgress(15);
        showFailure(e.number(), e.description());
        ImportAnswer = 5;
        return RecordOutcome::Failed;
    }
    if (hooks.docProgress) hooks.docProgress(15);
    return RecordOutcome::Written;
}

int64_t StockImporter::addVoucher(bool receipt, int64_t replaceId)
{
    entry::EntryFrame& f =
        entry::forms().form(receipt ? QStringLiteral("FrmReceipt") : QStringLiteral("FrmPayment"));
    f.vBrnID = targetBranch;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    f.txtDate1.setDateValue(formDate(f, OldRs[s("التاريخ1")].value()));
    f.vCashierID = CboCashier[2].chosenId();
    f.txtfNo.Text = text(OldRs, "رقم_السند");

    // The amount is checked before the payee is looked up or made: a voucher refused for it leaves
    // nothing behind.
    const Variant money = OldRs[s("المبلغ")].value();
    const QString moneyText = money.isNull() ? QString() : plain(money.toDouble());
    entry::checkedAmount(moneyText, QStringLiteral("txtMoney1"));

    // The payee's account: the customer's or supplier's own, or one made under the chosen parent.
    // An empty payee kind is a supplier, an empty cheque mark a cheque.
    const bool customer = !platform::nonZero(OldRs[s("المستفيد")].value(), true);
    const int32_t oldNo = platform::CLng(Variant(number(OldRs, "رقم_المستفيد")));
    const int32_t partyId = customer ? EnsureCustomer(oldNo) : EnsureProvider(oldNo);
    const QString table = customer ? QStringLiteral("Customer") : QStringLiteral("Provider");
    const int32_t account = platform::CLng(Variant(platform::Val(
        GetFieldValue(table, QStringLiteral("AccNoID"), QStringLiteral("ID = ?"), {int(partyId)}))));
    int32_t& accountValue =
        need(f.publicValue(receipt ? QStringLiteral("vFrom_AccNoID") : QStringLiteral("vTo_AccNoID")),
             QStringLiteral("party account"));
    accountValue = account;
    // A payee without an account gets one under the chosen parent, linked to it, inside the
    // voucher's own transaction: a voucher that fails leaves neither the account nor the link.
    std::function<void()> makeAccount;
    if (account == 0) {
        const QString parent = customer ? voucherCustomerParent : voucherProviderParent;
        const QString name = text(OldRs, "الاسم");
        makeAccount = [this, &accountValue, parent, name, table, partyId] {
            const int32_t made = EnsurePartyAccount(parent, name);
            cnn().execute(QStringLiteral("UPDATE %1 SET AccNoID = ? WHERE ID = ?").arg(table),
                          {made, partyId});
            accountValue = made;
        };
    }
    need(f.textBox(receipt ? QStringLiteral("txtFrom") : QStringLiteral("txtTo")), QStringLiteral("name box"))
        .Text = text(OldRs, "الاسم");
    need(f.textBox(QStringLiteral("txtMoney1")), QStringLiteral("txtMoney1")).Text = moneyText;
    need(f.comboBox(QStringLiteral("CboType")), QStringLiteral("CboType")).ListIndex =
        platform::nonZero(OldRs[s("شيك")].value(), true) ? 1 : 0;
    need(f.dateBox(QStringLiteral("txtBillDate")), QStringLiteral("txtBillDate"))
        .setDateValue(formDate(f, OldRs[s("تاريخ_الشيك1")].value()));
    need(f.textBox(QStringLiteral("txtBillNo")), QStringLiteral("txtBillNo")).Text = text(OldRs, "رقم_الشيك");
    need(f.textBox(receipt ? QStringLiteral("txtDetails1") : QStringLiteral("txtDetails")),
         QStringLiteral("details"))
        .Text = text(OldRs, "مقابل");
    if (autoVoucherNo)
        f.txtfNo.Text =
            QString::number(GetNextNo(receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment"),
                                      receipt ? QStringLiteral("ReceiptNo") : QStringLiteral("PaymentNo"),
                                      QStringLiteral("BranchID=%1").arg(targetBranch)));
    const FormProbe stops(f, hooks.probe);
    if (!makeAccount) {
        if (replaceId != 0) return f.SaveReplacing(replaceId);
        f.Cmd_Save.press("Cmd_Save");
        return f.savedId();
    }
    // The accounts' flag is taken before the voucher's transaction starts, so that no wait for it
    // runs while the transaction holds the file; the account is made under it.
    std::optional<common::ScopedTableLock> cardLock;
    if (!m_cardLockHeld) cardLock.emplace(import::context(), QStringLiteral("CardAcc"), hooks.lockServices);
    struct Held
    {
        bool& flag;
        bool was;
        ~Held() { flag = was; }
    } held{m_cardLockHeld, m_cardLockHeld};
    m_cardLockHeld = true;
    const int64_t id = f.SaveWith(replaceId, makeAccount);
    if (cardLock) cardLock->release();
    return id;
}

} // namespace import::stock
