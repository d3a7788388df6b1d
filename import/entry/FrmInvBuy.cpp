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
    // Labels that already hold the discount taken off leave the lines as the caller wrote them, but
    // only when the lines carry that discount too: a header is stored as the sum of its lines.
    // Compared at the precision the amounts are stored with, so that 100.1 = 90.05 + 10.05 holds.
    if (currency(readNumber(lblTotal.Text)) == currency(readNumber(lblAmount.Text) + D) &&
        columnSum(7, QStringLiteral("txtDiscount2")).toDouble() == currency(D) &&
        addAmounts(columnSum(7, QStringLiteral("txtDiscount2")), columnSum(8, QStringLiteral("lblAmount")),
                   QStringLiteral("lblTotal"))
                .toDouble() == currency(readNumber(lblTotal.Text)))
        return;
    if (D > 0) SpreadDiscount(0, 8);
    SpreadDiscount(D, 8);
    CalcTotals();
}

void FrmInvBuy::CalcTotals()
{
    const int row = Grid1.Row;
    m_linesDiscount = columnSum(7, QStringLiteral("txtDiscount2"));
    m_linesNet = columnSum(8, QStringLiteral("lblAmount"));
    m_linesTotal = addAmounts(m_linesDiscount, m_linesNet, QStringLiteral("lblTotal"));
    lblTotal.Text = amount(m_linesTotal.toDouble());
    txtDiscount2.Text = amount(m_linesDiscount.toDouble());
    // The labels agree among themselves as shown; the header stores the exact sums.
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
        {longBox(txtfNo.Text, QStringLiteral("txtfNo")), txtDate1.Value, txtTime1.Value, vProviderID, name,
         CboPayment.ListIndex, vCashierID, vBrnID, txtNote.Text, m_linesTotal.toDouble(), m_linesNet.toDouble(),
         m_linesDiscount.toDouble()});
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
    for (int r : storedLines()) {
        // The quantity is stored as given: the quantity columns hold fractions.
        const double q = numberCell(r, 4);
        c.execute(sql, {id, longCell(r, 11), descriptionOf(Grid1.TextMatrix(r, 2)), longCell(r, 9), q, q,
                        amountCell(r, 5), amountCell(r, 7), amountCell(r, 8), amountCell(r, 13),
                        Grid1.TextMatrix(r, 16)});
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
