#include "import/entry/FrmInvBuy.h"

#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace import::entry {

FrmInvBuy::FrmInvBuy(EntryContext ctx)
    : EntryFrame(std::move(ctx), FormKind{QStringLiteral("FrmInvBuy"), QStringLiteral("فاتورة مشتريات"),
                                          QStringLiteral("BuyInvoice"), QStringLiteral("BInvData"),
                                          QStringLiteral("BuyInvoice"), 17})
{
}

QStringList FrmInvBuy::gridTitles()
{
    return {QStringLiteral("م"),       QStringLiteral("رقم الصنف"), QStringLiteral("اسم الصنف"),
            QStringLiteral("الوحدة"),  QStringLiteral("الكمية"),    QStringLiteral("السعر"),
            QStringLiteral("المجموع"), QStringLiteral("الحسم"),     QStringLiteral("الاجمالي")};
}

TextBox* FrmInvBuy::textBox(const QString& name)
{
    if (name == QLatin1String("txtProvNo")) return &txtProvNo;
    if (name == QLatin1String("txtProviderName")) return &txtProviderName;
    return EntryFrame::textBox(name);
}

int32_t* FrmInvBuy::publicValue(const QString& name)
{
    return name == QLatin1String("vProviderID") ? &vProviderID : nullptr;
}

void FrmInvBuy::ClearForm()
{
    ResetGrid();
    const QStringList titles = gridTitles();
    for (int c = 0; c < titles.size(); ++c)
        Grid1.setTextMatrix(0, c, import::GetLangMsg(titles[c]));
    CboPayment.ListIndex = CboPayment.items.isEmpty() ? -1 : 0;
    txtfNo.Text.clear();
    txtDate1.setDateValue(QString());
    txtProvNo.Text = QStringLiteral("0");
    txtProviderName.Text.clear();
    vProviderID = -1;
    txtNote.Text.clear();
    lblTotal.Text = zeroAmount();
    lblAmount.Text = zeroAmount();
    txtDiscount2.Text = QStringLiteral("0");
}

void FrmInvBuy::afterNew()
{
    // Eight line rows after the one ResetGrid leaves: rows 1 to 9, the first one current.
    Grid1.setRows(Grid1.Rows() + 8);
    Grid1.Row = 1;
}

void FrmInvBuy::txtDiscount2_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13) return;
    if (txtDiscount2.Text.contains(QLatin1Char('%')))
        txtDiscount2.Text = amount(readNumber(lblTotal.Text) * readNumber(txtDiscount2.Text) / 100.0);
    const double D = readNumber(txtDiscount2.Text);
    // The labels already hold the discount taken off: the lines stay as the caller wrote them.
    // Compared at the precision the amounts are stored with, so that 100.1 = 90.05 + 10.05 holds.
    if (currency(readNumber(lblTotal.Text)) == currency(readNumber(lblAmount.Text) + D)) return;
    if (D > 0) SpreadDiscount(0, 8);
    SpreadDiscount(D, 8);
    CalcTotals();
}

void FrmInvBuy::CalcTotals()
{
    const int row = Grid1.Row;
    double total = 0;
    double discount = 0;
    for (int r = 1; r < Grid1.Rows(); ++r) {
        const double disc = currency(readNumber(Grid1.TextMatrix(r, 7)));
        const double net = currency(readNumber(Grid1.TextMatrix(r, 8)));
        total = currency(total + disc + net);
        discount = currency(discount + disc);
    }
    lblTotal.Text = amount(total);
    txtDiscount2.Text = amount(discount);
    lblAmount.Text = amount(readNumber(lblTotal.Text) - readNumber(txtDiscount2.Text));
    Grid1.Row = row;
}

void FrmInvBuy::checkBeforeSave()
{
    // A hidden form shows no box: the refusal reaches the importer with the message, before
    // anything is locked or written.
    Grid1.Row = Grid1.Rows() > 1 ? 1 : Grid1.Row;
    if (Grid1.Rows() < 2 || Grid1.TextMatrix(1, 1).isEmpty())
        throw EntryError(import::GetLangMsg(QStringLiteral("يجب إدخال صنف واحد على الأقل")));
    if (txtDate1.Value.isEmpty()) throw EntryError(import::GetLangMsg(QStringLiteral("أدخل التاريخ")));
}

int64_t FrmInvBuy::insertHeader()
{
    platform::Connection& c = cnn();
    const QString name = vProviderID == -1 ? txtProviderName.Text : QStringLiteral("");
    c.execute(
        QStringLiteral("INSERT INTO BuyInvoice (UserID, InvoiceNo, fDate, fTime, ProviderID, ProviderName, "
                       "Payment, CashierAccID, UpdatePrice, BranchID, note, Total, Net, Discount, "
                       "ProvInvNo, ProvInvDate, DueDate) "
                       "VALUES (0, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, '0', '', '')"),
        {longOf(readNumber(txtfNo.Text)), txtDate1.Value, txtTime1.Value, vProviderID, name,
         CboPayment.ListIndex, vCashierID, vBrnID, txtNote.Text, currency(readNumber(lblTotal.Text)),
         currency(readNumber(lblAmount.Text)), currency(readNumber(txtDiscount2.Text))});
    // The row just inserted: purchase invoice numbers may repeat within a branch.
    return c.lastInsertId();
}

void FrmInvBuy::DetailRows(int64_t id, const QString& action)
{
    if (action.compare(QLatin1String("READ"), Qt::CaseInsensitive) == 0) return;
    platform::Connection& c = cnn();
    c.execute(QStringLiteral("DELETE FROM BInvData WHERE InvoiceID = ?"), {id});
    const QString sql =
        QStringLiteral("INSERT INTO BInvData (InvoiceID, CategoryID, Description, UnitID, "
                       "Quantity, ActualQty, Price, Discount, Total, ActualPrice, ExpireDate, "
                       "BonusOffer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    auto num = [this](int r, int col) { return readNumber(Grid1.TextMatrix(r, col)); };
    for (int r = 1; r < Grid1.Rows(); ++r) {
        const int32_t item = longOf(num(r, 11));
        if (item == 0) continue;
        // The quantity is stored as given: the quantity columns hold fractions.
        const double q = num(r, 4);
        c.execute(sql,
                  {id, item, descriptionOf(Grid1.TextMatrix(r, 2)), longOf(num(r, 9)), q, q,
                   currency(num(r, 5)), num(r, 7), currency(num(r, 8)), num(r, 13), Grid1.TextMatrix(r, 16)});
        probe("line");
    }
}

void FrmInvBuy::replaceDocument(int64_t oldID)
{
    platform::Connection& c = cnn();
    const platform::Variant found = c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM BuyInvoice WHERE ID = ? AND BranchID = ?"), {oldID, vBrnID});
    if (found.toLong() == 0)
        throw EntryError(QStringLiteral("Purchase invoice %1 is not in branch %2").arg(oldID).arg(vBrnID));
    // Returns imported for the invoice go with it (their lines, like the invoice's, through the
    // cascade). No balance was moved by either, so none is taken back.
    c.execute(QStringLiteral("DELETE FROM RBuyInvoice WHERE InvBuyID = ?"), {oldID});
    c.execute(QStringLiteral("DELETE FROM BuyInvoice WHERE ID = ?"), {oldID});
}

void FrmInvBuy::afterSave(int64_t id)
{
    Tag = QString::number(id);
}

void FrmInvBuy::Exit()
{
    Tag.clear();
    Visible = false;
}

void FrmInvBuy::Form_KeyDown(int KeyCode)
{
    if (KeyCode == 27) Cmd_Exit.press("Cmd_Exit");
}

} // namespace import::entry
