// The sales and purchases tabs of the stock importer: the old invoice shown with its returns, and
// its import through the hidden entry forms. Each document is saved by its form in one transaction;
// an existing invoice of the same number is replaced inside the new invoice's own save, so the
// replaced invoice (with its returns and the debit it had added) and the new one never both exist
// or both go missing.
#include "import/stock/stock_import.h"

#include "import/stock/form_probe.h"
#include "import/stock/old_values.h"

#include "import/documents/old_cost.h"
#include "import/entry/entry_context.h"
#include "import/entry/entry_numbers.h"
#include "import/entry/entry_registry.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

namespace import::stock {

using platform::Error;
using platform::Recordset;
using platform::Variant;
namespace ui = platform::ui;

using old::plain;
using old::s;
using old::text;

namespace {

QString q(const char* utf8)
{
    return QLatin1Char('"') + QString::fromUtf8(utf8) + QLatin1Char('"');
}

// The names that differ between the two tabs.
struct Kind
{
    const char* header;     // old invoice headers
    const char* lines;      // old invoice lines
    const char* rHeader;    // old return headers
    const char* rLines;     // old return lines
    const char* partyNo;    // old party number
    const char* partyName;  // old party name
    const char* form;       // invoice entry form
    const char* rForm;      // return entry form
    const char* partyValue; // the forms' party value
    const char* nameBox;    // invoice form's party name box
    const char* noBox;      // invoice form's party number box
    const char* rNameBox;   // return form's party name box
    const char* rNoBox;     // return form's party number box
    const char* linkBox;    // return form's box whose Tag links the invoice
    const char* table;      // the invoice table of the company file
    int cashier;            // CboCashier element
};

const Kind kSales{"ف_مبيعات",    "ف1_مبيعات",       "ف_ارتجاع_مبيعات", "ف1_ارتجاع_مبيعات",
                  "رقم_العميل",  "اسم_العميل",      "FrmInvSales",     "FrmInvSales_R",
                  "vCustomerID", "txtCustomerName", "txtCusNo",        "TxtCusName",
                  "txtCusNo",    "txtSaleNo",       "SaleInvoice",     0};
const Kind kBuy{"ف_مشتروات",   "ف1_مشتروات",      "ف_ارتجاع_مشتروات", "ف1_ارتجاع_مشتروات",
                "رقم_المورد",  "اسم_المورد",      "FrmInvBuy",        "FrmInvBuy_R",
                "vProviderID", "txtProviderName", "txtProvNo",        "TxtProvName",
                "txtProvNo",   "txtBuyNo",        "BuyInvoice",       1};

int32_t* partyOf(entry::EntryFrame& f, const char* name)
{
    if (QLatin1String(name) == QLatin1String("vCustomerID")) return &f.vCustomerID;
    int32_t* v = f.publicValue(QString::fromLatin1(name));
    if (!v) throw Error(5, QStringLiteral("%1 has no %2").arg(f.kind().name, QString::fromLatin1(name)));
    return v;
}

entry::TextBox& box(entry::EntryFrame& f, const char* name)
{
    entry::TextBox* b = f.textBox(QString::fromLatin1(name));
    if (!b) throw Error(5, QStringLiteral("%1 has no %2").arg(f.kind().name, QString::fromLatin1(name)));
    return *b;
}

} // namespace

bool StockImporter::viewInvoice(bool salesTab)
{
    const Kind& k = salesTab ? kSales : kBuy;
    InvoiceBoxes& b = salesTab ? sales : purchases;
    b.No.clear();
    b.Date.clear();
    b.Name.clear();
    b.Amount.clear();
    if (!OldRs.isOpen() || OldRs.recordCount() == 0 || OldRs.bof() || OldRs.eof()) return false;
    b.No = text(OldRs, "رقم_الفاتورة");
    const Variant d = OldRs[s("تاريخ_الفاتوره1")].value();
    b.Date = old::shownDate(d);
    b.Name = text(OldRs, k.partyName);
    const Variant amount = OldRs[s("المتبقي")].value();
    b.Amount = amount.isNull() ? QString() : platform::Format(amount, AmountFormat);
    // FillSaleReturns / FillBuyReturns.
    b.returns.clear();
    b.chosenReturn = -1;
    b.RDate.clear();
    b.RName.clear();
    b.RAmount.clear();
    Recordset rs;
    rs.open(OldDb,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY rowid")
                .arg(q("رقم_الارتجاع"), q(k.rHeader), q("رقم_الفرع"), q("رقم_الفاتورة")),
            {oldBranch, platform::Val(b.No)});
    while (rs.isOpen() && !rs.eof()) {
        b.returns << text(rs, "رقم_الارتجاع");
        rs.moveNext();
    }
    rs.close();
    if (!b.returns.isEmpty()) showReturn(salesTab, 0);
    return true;
}

void StockImporter::showReturn(bool salesTab, int index)
{
    const Kind& k = salesTab ? kSales : kBuy;
    InvoiceBoxes& b = salesTab ? sales : purchases;
    b.chosenReturn = index;
    b.RDate.clear();
    b.RName.clear();
    b.RAmount.clear();
    if (index < 0 || index >= b.returns.size()) return;
    Recordset rs;
    rs.open(OldDb,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ? ORDER BY rowid")
                .arg(q(k.rHeader), q("رقم_الفرع"), q("رقم_الفاتورة"), q("رقم_الارتجاع")),
            {oldBranch, platform::Val(b.No), platform::Val(b.returns[index])});
    if (rs.isOpen() && !rs.eof()) {
        const Variant d = rs[s("تاريخ_الارتجاع1")].value();
        b.RDate = old::shownDate(d);
        b.RName = text(rs, k.partyName);
        const Variant amount = rs[s("المتبقي")].value();
        b.RAmount = amount.isNull() ? QString() : platform::Format(amount, AmountFormat);
    }
    rs.close();
}

RecordOutcome StockImporter::importInvoice(bool salesTab)
{
    const Kind& k = salesTab ? kSales : kBuy;
    const InvoiceBoxes& b = salesTab ? sales : purchases;
    // Every check comes before anything is written: the cash box, then the existing number.
    if (CboCashier[size_t(k.cashier)].chosen < 0) {
        msg(GetLangMsg(s("يجب تحديد حساب الصندوق")), ui::vbCritical);
        ImportAnswer = 5;
        return RecordOutcome::Stopped;
    }
    pump();
    const double number = platform::Val(b.No);
    int64_t existing = 0;
    Variant existingNo;
    {
        Recordset rs;
        rs.open(sharedCnn(),
                QStringLiteral("SELECT ID, InvoiceNo FROM %1 WHERE InvoiceNo = ? AND BranchID = ?")
                    .arg(QString::fromLatin1(k.table)),
                {number, int(targetBranch)});
        if (rs.isOpen() && !rs.eof()) {
            existing = rs[QStringLiteral("ID")].value().toLong();
            existingNo = rs[QStringLiteral("InvoiceNo")].value();
        }
    }
    if (existing != 0) {
        if (ImportAnswer == 4) return RecordOutcome::Kept;
        if (ImportAnswer == 5) return RecordOutcome::Stopped;
        // Answer 2 keeps this invoice only: the next existing one is asked about again, for
        // purchases as for sales. The lock flags are left to whoever set them.
        if (ImportAnswer <= 2) {
            const QString label = GetLangMsg(s("رقم الفاتورة:"));
            ImportAnswer =
                int16_t(ask(label + platform::CStr(existingNo), label + text(OldRs, "رقم_الفاتورة")));
        }
        if (ImportAnswer == 2 || ImportAnswer == 4) return RecordOutcome::Kept;
        if (ImportAnswer != 1 && ImportAnswer != 3) return RecordOutcome::Stopped;
    }
    try {
        const int64_t id = addInvoice(salesTab, existing);
        if (hooks.docProgress) hooks.docProgress(15);
        probe("invoice");
        if (!b.returns.isEmpty()) {
            addReturns(salesTab, id);
            if (hooks.docProgress) hooks.docProgress(15);
        }
    } catch (const Error& e) {
        if (hooks.docProgress) hooks.docProgress(15);
        showFailure(e.number(), e.description());
        ImportAnswer = 5;
        return RecordOutcome::Failed;
    }
    return RecordOutcome::Written;
}

namespace {

// An old line's quantity (a missing or zero one counts as 1) and unit price, as the grid takes them.
double oldQuantity(Recordset& line)
{
    const Variant qv = line[s("الكميه")].value();
    const double qty = qv.isNull() ? 1 : platform::Val(platform::CStr(qv));
    return qty == 0 ? 1 : qty;
}
QString oldPrice(Recordset& line)
{
    const Variant pv = line[s("السعر")].value();
    return pv.isNull() ? QStringLiteral("0") : plain(pv.toDouble());
}

// The old document's amounts against their columns, before any party or item is found or made for
// it: a document the entry form would refuse as an overflow leaves nothing behind.
void checkOldAmounts(Recordset& header, Recordset& lines)
{
    entry::checkedAmount(text(header, "الخصم"), QStringLiteral("txtDiscount2"));
    if (!lines.isOpen() || lines.recordCount() == 0) return;
    int row = 0;
    for (lines.moveFirst(); !lines.eof(); lines.moveNext()) {
        ++row;
        const double qty = oldQuantity(lines);
        const QString price = oldPrice(lines);
        entry::checkedNumber(plain(qty), QStringLiteral("Grid1(%1,4)").arg(row));
        entry::checkedAmount(price, QStringLiteral("Grid1(%1,5)").arg(row));
        entry::checkedAmount(plain(qty * platform::Val(price)), QStringLiteral("Grid1(%1,6)").arg(row));
    }
    lines.moveFirst();
}

// One old line into one grid row; the item is found or made in the target branch. A line
// without an item number names no item: its row keeps item 0 and is not stored. Answers false
// for such a line.
bool fillRow(StockImporter& imp, entry::EntryFrame& f, int row, Recordset& line, bool withCost,
             int32_t invoiceNo)
{
    const QString itemNo = text(line, "رقم_الصنف");
    const int32_t itemId = itemNo.trimmed().isEmpty() ? 0 : imp.EnsureCategory(itemNo);
    f.Grid1.setTextMatrix(row, 11, QString::number(itemId));
    if (itemId == 0) return !itemNo.trimmed().isEmpty();
    f.Grid1.setTextMatrix(row, 1, itemNo);
    f.Grid1.setTextMatrix(row, 2, text(line, "الوصف"));
    const double qty = oldQuantity(line);
    const QString price = oldPrice(line);
    f.Grid1.setTextMatrix(row, 4, plain(qty));
    f.Grid1.setTextMatrix(row, 5, price);
    f.Grid1.setTextMatrix(row, 6, plain(qty * platform::Val(price)));
    f.Grid1.setTextMatrix(row, 8, f.Grid1.TextMatrix(row, 6));
    f.Grid1.setTextMatrix(row, 9, QString::number(imp.CboUnit.chosenId()));
    f.Grid1.setTextMatrix(row, 10, plain(qty));
    f.Grid1.setTextMatrix(row, 12, QStringLiteral("0"));
    f.Grid1.setTextMatrix(row, 13, price);
    f.Grid1.setTextMatrix(row, 14, QStringLiteral("0"));
    if (withCost && f.Grid1.Cols() > 15) {
        const double cost = import::documents::GetOldCost(
            *imp.OldDb, int16_t(platform::CLng(line[s("رقم_الفرع")].value())), itemNo, invoiceNo);
        f.Grid1.setTextMatrix(row, 15, plain(cost));
    }
    return true;
}

// The header columns every document shares: payment, party, cash box, footer, note, date, number.
void fillHeader(StockImporter& imp, entry::EntryFrame& f, Recordset& old, const Kind& k, bool isReturn,
                bool purchaseReturn)
{
    f.CboPayment.ListIndex = 0;
    int32_t* party = partyOf(f, k.partyValue);
    // Every document starts with no party of its own; only its own old number gives it one.
    *party = -1;
    const double partyNo = platform::Val(text(old, k.partyNo));
    if (purchaseReturn ? partyNo > 0 : partyNo != 0)
        *party = QLatin1String(k.partyValue) == QLatin1String("vCustomerID")
                     ? imp.EnsureCustomer(platform::CLng(Variant(partyNo)))
                     : imp.EnsureProvider(platform::CLng(Variant(partyNo)));
    const Variant cash = old[s("نقدي")].value();
    if (!platform::nonZero(cash, true)) f.CboPayment.ListIndex = 1;
    box(f, isReturn ? k.rNameBox : k.nameBox).Text = text(old, k.partyName);
    box(f, isReturn ? k.rNoBox : k.noBox).Text = text(old, k.partyNo);
    f.vCashierID = imp.CboCashier[size_t(k.cashier)].chosenId();
    f.lblTotal.Text = text(old, "الاجمالي");
    f.txtDiscount2.Text = text(old, "الخصم");
    f.lblAmount.Text = text(old, "المتبقي");
    f.txtNote.Text = text(old, "ملاحظه");
    f.txtDate1.setDateValue(
        old::formDate(f, old[s(isReturn ? "تاريخ_الارتجاع1" : "تاريخ_الفاتوره1")].value()));
    f.txtfNo.Text = text(old, isReturn ? "رقم_الارتجاع" : "رقم_الفاتورة");
}

} // namespace

void StockImporter::tellLineWithoutItemNo()
{
    // Once per document: its lines without an item number were left out.
    msg(GetLangMsg(s("إدخل رقم الصنف")), ui::vbInformation);
}

int64_t StockImporter::addInvoice(bool salesTab, int64_t replaceId)
{
    const Kind& k = salesTab ? kSales : kBuy;
    entry::EntryFrame& f = entry::forms().form(QString::fromLatin1(k.form));
    f.vBrnID = targetBranch;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    const int32_t invoiceNo = platform::CLng(Variant(platform::Val(text(OldRs, "رقم_الفاتورة"))));
    Recordset lines;
    lines.open(OldDb,
               QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? ORDER BY rowid")
                   .arg(q(k.lines), q("رقم_الفرع"), q("رقم_الفاتورة")),
               {oldBranch, invoiceNo});
    checkOldAmounts(OldRs, lines);
    fillHeader(*this, f, OldRs, k, false, false);
    const int count = lines.isOpen() ? int(lines.recordCount()) : 0;
    f.Grid1.setRows(count + 2);
    f.Grid1.Row = 0;
    if (count > 0) lines.moveFirst();
    bool skipped = false;
    while (lines.isOpen() && !lines.eof()) {
        ++f.Grid1.Row;
        if (hooks.docProgress) hooks.docProgress(int(double(f.Grid1.Row) / count * 6000));
        skipped |= !fillRow(*this, f, f.Grid1.Row, lines, salesTab, invoiceNo);
        lines.moveNext();
    }
    lines.close();
    if (skipped) tellLineWithoutItemNo();
    f.txtDiscount2_KeyPress(13);
    int64_t id = 0;
    {
        const FormProbe stops(f, hooks.probe);
        id = replaceId != 0 ? f.SaveReplacing(replaceId) : (f.Cmd_Save.press("Cmd_Save"), f.savedId());
    }
    if (hooks.docProgress) hooks.docProgress(15);
    return id;
}

void StockImporter::addReturns(bool salesTab, int64_t invoiceId)
{
    const Kind& k = salesTab ? kSales : kBuy;
    const InvoiceBoxes& b = salesTab ? sales : purchases;
    const int32_t invoiceNo = platform::CLng(Variant(platform::Val(b.No)));
    Recordset rs;
    rs.open(OldDb,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? ORDER BY rowid")
                .arg(q(k.rHeader), q("رقم_الفرع"), q("رقم_الفاتورة")),
            {oldBranch, invoiceNo});
    const int count = rs.isOpen() ? int(rs.recordCount()) : 0;
    if (count > 0) rs.moveFirst();
    const QString formName = QString::fromLatin1(k.rForm);
    struct Unload
    {
        QString name;
        ~Unload() { entry::forms().unload(name); }
    } unload{formName};
    entry::EntryFrame& f = entry::forms().form(formName);
    f.vBrnID = targetBranch;
    f.OpenMyRec();
    int position = 0;
    while (rs.isOpen() && !rs.eof()) {
        ++position;
        if (hooks.docProgress) hooks.docProgress(int(double(position) / count * 6000));
        f.Cmd_Add.press("Cmd_Add");
        Recordset lines;
        lines.open(OldDb,
                   QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? ORDER BY rowid")
                       .arg(q(k.rLines), q("رقم_الفرع"), q("رقم_الارتجاع")),
                   {oldBranch, rs[s("رقم_الارتجاع")].value()});
        checkOldAmounts(rs, lines);
        fillHeader(*this, f, rs, k, true, !salesTab);
        box(f, k.linkBox).Tag = QString::number(invoiceId);
        const int n = lines.isOpen() ? int(lines.recordCount()) : 0;
        if (n > 0) {
            f.Grid1.setRows(n + 2);
            lines.moveFirst();
        }
        f.Grid1.Row = 0;
        bool skipped = false;
        while (lines.isOpen() && !lines.eof()) {
            ++f.Grid1.Row;
            skipped |= !fillRow(*this, f, f.Grid1.Row, lines, salesTab, invoiceNo);
            lines.moveNext();
        }
        lines.close();
        if (skipped) tellLineWithoutItemNo();
        f.txtDiscount2_KeyPress(13);
        {
            const FormProbe stops(f, hooks.probe);
            f.Cmd_Save.press("Cmd_Save");
        }
        probe("return");
        rs.moveNext();
    }
    rs.close();
}

} // namespace import::stock
