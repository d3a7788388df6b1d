#include "import/entry/FrmInvSales_R.h"

#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

namespace import::entry {

namespace ui = platform::ui;

namespace {
int32_t longOf(double v)
{
    return platform::CLng(platform::Variant(v));
}
} // namespace

FrmInvSales_R::FrmInvSales_R(EntryContext ctx)
    : EntryFrame(std::move(ctx),
                 FormKind{QStringLiteral("FrmInvSales_R"), QStringLiteral("إرتجاع فاتورة مبيعات"),
                          QStringLiteral("RSaleInvoice"), QStringLiteral("RSInvSData"),
                          QStringLiteral("RSales"), 18})
{
}

TextBox* FrmInvSales_R::textBox(const QString& name)
{
    if (name == QLatin1String("txtSaleNo")) return &txtSaleNo;
    if (name == QLatin1String("txtCusNo")) return &txtCusNo;
    if (name == QLatin1String("TxtCusName")) return &TxtCusName;
    return EntryFrame::textBox(name);
}

void FrmInvSales_R::ClearForm()
{
    ResetGrid();
    vCustomerID = -1;
    txtfNo.Text.clear();
    txtDate1.setDateValue(QString());
    txtSaleNo.Text = QStringLiteral("0");
    txtSaleNo.Tag = QStringLiteral("0");
    TxtDateSale.setDateValue(QString());
    TxtTimeSale.setTimeValue(QString());
    txtCusNo.Text = QStringLiteral("0");
    TxtCusName.Text.clear();
    TxtCusName.Tag = QStringLiteral("0");
    txtNote.Text.clear();
    lblAmount.Text = zeroAmount();
}

void FrmInvSales_R::txtDiscount2_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13) return;
    if (txtDiscount2.Text.contains(QLatin1Char('%'))) {
        QString t = txtDiscount2.Text;
        t.remove(QLatin1Char('%'));
        txtDiscount2.Text = amount(readNumber(lblTotal.Text) / 100.0 * readNumber(t));
    }
    if (readNumber(txtDiscount2.Text) > 0) SpreadDiscount(0, 17);
    SpreadDiscount(readNumber(txtDiscount2.Text), 17);
    CalcTotals();
}

void FrmInvSales_R::CalcTotals()
{
    const int row = Grid1.Row;
    double A = 0;
    for (int r = 1; r < Grid1.Rows(); ++r)
        A = currency(A + currency(readNumber(Grid1.TextMatrix(r, 6))));
    lblAmount.Text = amount(A);
    Grid1.Row = row;
}

int64_t FrmInvSales_R::insertHeader()
{
    platform::Connection& c = cnn();
    c.execute(
        QStringLiteral("INSERT INTO RSaleInvoice (UserID, InvoiceNo, fDate, fTime, CustomerID, Payment, "
                       "CashierAccID, BranchID, note, Net, InvSaleID, SaleManID, SMInvNo, SMInvDate) "
                       "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, '', '')"),
        {longOf(readNumber(txtfNo.Text)), txtDate1.Value, txtTime1.Value, vCustomerID, CboPayment.ListIndex,
         vCashierID, vBrnID, txtNote.Text, currency(readNumber(lblAmount.Text)),
         longOf(readNumber(txtSaleNo.Tag))});
    // The row just inserted, not the first one of its number: a number may repeat among returns.
    return c.lastInsertId();
}

void FrmInvSales_R::DetailRows(int64_t id, const QString& action)
{
    if (action.compare(QLatin1String("READ"), Qt::CaseInsensitive) == 0) return;
    platform::Connection& c = cnn();
    c.execute(QStringLiteral("DELETE FROM RSInvSData WHERE InvoiceID = ?"), {id});
    const QString sql =
        QStringLiteral("INSERT INTO RSInvSData (InvoiceID, CategoryID, Description, UnitID, Quantity, "
                       "ActualQty, Price, Total, HidePrice, SpecialOffer, ActualPrice, CostPrice, "
                       "Net, ExpireDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto num = [this](int r, int col) { return readNumber(Grid1.TextMatrix(r, col)); };
    for (int r = 1; r < Grid1.Rows(); ++r) {
        // The quantity is stored as given: the quantity columns hold fractions.
        const double q = num(r, 4);
        if (!(q > 0)) continue;
        c.execute(sql,
                  {id, longOf(num(r, 11)), descriptionOf(Grid1.TextMatrix(r, 2)), longOf(num(r, 9)), q, q,
                   currency(num(r, 5)), currency(num(r, 6)),
                   platform::yesNo(Grid1.TextMatrix(r, 12) == QLatin1String("H")), num(r, 14),
                   currency(num(r, 13)), currency(num(r, 15)), currency(num(r, 6)), Grid1.TextMatrix(r, 16)});
        probe("line");
    }
}

void FrmInvSales_R::afterSave(int64_t)
{
    EditMode.clear();
}

void FrmInvSales_R::Exit()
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

void FrmInvSales_R::Form_KeyDown(int KeyCode)
{
    switch (KeyCode) {
    case 27:
        Cmd_Exit.press("Cmd_Exit");
        break;
    case 113:
        if (Cmd_Add.Visible && Cmd_Add.Enabled) Cmd_Add.press("Cmd_Add");
        break;
    case 116:
        if (Cmd_Save.Visible && Cmd_Save.Enabled) Cmd_Save.press("Cmd_Save");
        break;
    default:
        break;
    }
}

} // namespace import::entry
