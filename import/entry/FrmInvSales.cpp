/*
 * Handles sales invoice entry. Pressing Enter in the discount box turns a percentage into an
 * amount, spreads it across the lines and calls CalcTotals. CalcTotals sums line columns 7 and 8
 * into the m_lines fields that insertHeader stores. DetailRows writes SInvSData lines only for
 * SAVE. For a credit sale (payment index 1), afterLines adds the stored Net to the customer's
 * Debit, and replaceDocument takes that amount back before it deletes an old invoice and its
 * returns.
 */
#include "import/entry/FrmInvSales.h"

#include "import/entry/entry_numbers.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"

namespace import::entry {

// The third and fourth names are the tables that insertHeader and DetailRows write.
FrmInvSales::FrmInvSales(EntryContext ctx)
    : EntryFrame(std::move(ctx), FormKind{QStringLiteral("FrmInvSales"), QStringLiteral("مبيعات"),
                                          QStringLiteral("SaleInvoice"), QStringLiteral("SInvSData"),
                                          QStringLiteral("Sales"), 17})
{
}

TextBox* FrmInvSales::textBox(const QString& name)
{
    if (name == QLatin1String("txtCusNo")) return &txtCusNo;
    if (name == QLatin1String("txtCustomerName")) return &txtCustomerName;
    // lblDiscount is looked up by name like the editable boxes, so it can be set the same way.
    if (name == QLatin1String("lblDiscount")) return &lblDiscount;
    return EntryFrame::textBox(name);
}

void FrmInvSales::ClearForm()
{
    ResetGrid();
    txtfNo.Text.clear();
    txtDate1.setDateValue(QString());
    txtCustomerName.Text.clear();
    txtNote.Text.clear();
    txtCusNo.Text = QStringLiteral("0");
    // -1 means no customer is chosen. insertHeader then stores the typed customer name, and
    // afterLines moves no balance.
    vCustomerID = -1;
    lblTotal.Text = zeroAmount();
    txtDiscount2.Text = QStringLiteral("0");
    lblDiscount.Text = zeroAmount();
    lblAmount.Text = zeroAmount();
}

void FrmInvSales::txtDiscount2_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13) return;
    // With "10%" and lblTotal at 250, t becomes "10" and the box gets plainText of 250 / 100 * 10
    // = 25.
    if (txtDiscount2.Text.contains(QLatin1Char('%'))) {
        QString t = txtDiscount2.Text;
        t.remove(QLatin1Char('%'));
        txtDiscount2.Text = plainText(readNumber(lblTotal.Text) / 100.0 * readNumber(t));
    }
    const double D0 = readNumber(txtDiscount2.Text);
    // A positive discount is first spread as 0 against a total of 0, then spread as entered
    // against lblTotal.
    if (D0 > 0) SpreadInvoiceDiscount(0, 0);
    // The spread completes the asked discount itself, so the shortfall never lands on row 1.
    SpreadInvoiceDiscount(readNumber(txtDiscount2.Text), readNumber(lblTotal.Text));
    CalcTotals();
}

// D is spread against T through spread with 8 and 4, and each cell value is written with plainText
// instead of amount.
void FrmInvSales::SpreadInvoiceDiscount(double D, double T)
{
    // Plain texts in the cells; what the passes leave missing is completed to currency precision,
    // the precision the lines are stored with.
    spread(D, T, 8, 4, [](double v) { return plainText(v); });
}

void FrmInvSales::CalcTotals()
{
    // The current row is put back at the end, so a recalculation does not move the user's
    // position.
    const int row = Grid1.Row;
    m_linesNet = columnSum(8, QStringLiteral("lblAmount"));
    m_linesDiscount = columnSum(7, QStringLiteral("txtDiscount2"));
    // The total is rebuilt from the lines: a net of 90 and a discount of 10 give 100. addAmounts
    // checks the sum under the label lblTotal.
    m_linesTotal = addAmounts(m_linesNet, m_linesDiscount, QStringLiteral("lblTotal"));
    // Column 13 becomes the line net over the quantity, for example 90 / 3 = 30. This runs only
    // for a positive net and a nonzero quantity, so no division by zero can occur. DetailRows
    // stores column 13 as ActualPrice.
    for (int r : storedLines()) {
        const double qty = readNumber(Grid1.TextMatrix(r, 4));
        if (readNumber(Grid1.TextMatrix(r, 8)) > 0 && qty != 0)
            Grid1.setTextMatrix(r, 13, amount(readNumber(Grid1.TextMatrix(r, 8)) / qty));
    }
    lblTotal.Text = amount(m_linesTotal.toDouble());
    txtDiscount2.Text = amount(m_linesDiscount.toDouble());
    lblDiscount.Text = zeroAmount();
    // lblDiscount shows a percentage: a discount of 10 on a total of 100 shows 10. It stays at
    // zero unless the discount is positive and the total is nonzero.
    if (m_linesDiscount > platform::Currency() && !m_linesTotal.isZero())
        lblDiscount.Text = amount(m_linesDiscount.toDouble() / m_linesTotal.toDouble() * 100.0);
    // The labels agree among themselves as shown; the header stores the exact sums.
    lblAmount.Text = amount(readNumber(lblTotal.Text) - readNumber(txtDiscount2.Text));
    Grid1.Row = row;
}

bool FrmInvSales::storesRow(int r) const
{
    // With Rows() at 5, only rows 1 to 3 can be stored and row 4 is skipped.
    return r <= Grid1.Rows() - 2 && EntryFrame::storesRow(r);
}

int64_t FrmInvSales::insertHeader()
{
    platform::Connection& c = cnn();
    // The typed name is stored only for a walk-in customer. A chosen customer gets an empty name.
    const QString name = vCustomerID == -1 ? txtCustomerName.Text : QString();
    c.execute(QStringLiteral("INSERT INTO SaleInvoice (fDate, fTime, CustomerID, CustomerName, Payment, "
                             "CashierAccID, BranchID, note, Total, Net, Discount, SaleManID, SMinvNo, "
                             "SMinvDate, DueDate, UserID, InvoiceNo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, '', '', '', 0, ?)"),
              {txtDate1.Value, txtTime1.Value, vCustomerID, name, CboPayment.ListIndex, vCashierID, vBrnID,
               txtNote.Text, m_linesTotal.toDouble(), m_linesNet.toDouble(), m_linesDiscount.toDouble(),
               longBox(txtfNo.Text, QStringLiteral("txtfNo"))});
    // The new row's own ID, so a repeated invoice number cannot pick a different row.
    return c.lastInsertId();
}

void FrmInvSales::DetailRows(int64_t id, const QString& action)
{
    // Only SAVE (any letter case) writes lines. The return forms, by contrast, write for every
    // action except READ.
    if (action.compare(QLatin1String("SAVE"), Qt::CaseInsensitive) != 0) return;
    platform::Connection& c = cnn();
    c.execute(QStringLiteral("DELETE FROM SInvSData WHERE InvoiceID = ?"), {id});
    const QString sql =
        QStringLiteral("INSERT INTO SInvSData (InvoiceID, CategoryID, Description, UnitID, Quantity, "
                       "ActualQty, Price, Discount, Total, HidePrice, SpecialOffer, ActualPrice, "
                       "CostPrice, Net, ExpireDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int r : storedLines()) {
        // Quantity comes from column 4, ActualQty from 10, Price from 5, Discount from 7, Total
        // from 8 and Net from 6. HidePrice is yes only when column 12 is exactly "H". ActualPrice
        // takes column 13 as set by CalcTotals, and CostPrice takes column 15.
        c.execute(sql, {id, longCell(r, 11), descriptionOf(Grid1.TextMatrix(r, 2)), longCell(r, 9),
                        numberCell(r, 4), numberCell(r, 10), amountCell(r, 5), amountCell(r, 7),
                        amountCell(r, 8), platform::yesNo(Grid1.TextMatrix(r, 12) == QLatin1String("H")),
                        numberCell(r, 14), amountCell(r, 13), amountCell(r, 15), amountCell(r, 6),
                        Grid1.TextMatrix(r, 16)});
        probe("line");
    }
}

void FrmInvSales::afterLines(int64_t id)
{
    // Only payment index 1 moves a balance. Every other payment leaves Customer untouched.
    if (CboPayment.ListIndex != 1) return;
    // The net just stored.
    const platform::Variant net =
        cnn().scalar(QStringLiteral("SELECT Net FROM SaleInvoice WHERE ID = ?"), {id});
    // The Net is read back from the stored row, and a Null Net moves nothing.
    moveDebit(vCustomerID, platform::Currency::fromVariant(platform::Nz(net, 0)));
}

void FrmInvSales::moveDebit(int64_t customerId, platform::Currency delta)
{
    platform::Connection& c = cnn();
    const platform::Variant debit = c.scalar(QStringLiteral("SELECT Debit FROM Customer WHERE ID = ?"), {customerId});
    // No such customer (-1 for none): no balance moves.
    if (debit.isEmpty()) return;
    // A Null balance counts as 0. The transaction holds the file, so the balance read is the one moved.
    const platform::Currency now = platform::Currency::fromVariant(platform::Nz(debit, 0));
    // A Debit of 500 plus a sale of 120 gives 620. replaceDocument passes a negative delta to undo
    // a sale.
    const platform::Currency moved = addAmounts(now, delta, QStringLiteral("Customer.Debit"));
    c.execute(QStringLiteral("UPDATE Customer SET Debit = ? WHERE ID = ?"), {moved.toVariant(), customerId});
}

void FrmInvSales::replaceDocument(int64_t oldID)
{
    platform::Connection& c = cnn();
    const platform::Variant found = c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE ID = ? AND BranchID = ?"), {oldID, vBrnID});
    if (found.toLong() == 0)
        throw EntryError(QStringLiteral("Sales invoice %1 is not in branch %2").arg(oldID).arg(vBrnID));
    // A row comes back only for a credit invoice. The balance must be undone while the invoice row
    // still exists to be read.
    platform::Recordset old(c.shared_from_this(),
                            QStringLiteral("SELECT CustomerID, Net FROM SaleInvoice WHERE ID = ? AND Payment = 1"),
                            {oldID});
    // eof means the old invoice was not a credit sale, so no balance is taken back.
    if (!old.eof())
        moveDebit(old[QStringLiteral("CustomerID")].value().toLong(),
                  -platform::Currency::fromVariant(platform::Nz(old[QStringLiteral("Net")].value(), 0)));
    // Returns imported for the invoice go with it (their lines through the cascade).
    c.execute(QStringLiteral("DELETE FROM RSaleInvoice WHERE InvSaleID = ?"), {oldID});
    // The invoice is deleted after its returns.
    c.execute(QStringLiteral("DELETE FROM SaleInvoice WHERE ID = ?"), {oldID});
}

void FrmInvSales::afterSave(int64_t id)
{
    // Tag holds the saved invoice's ID until Exit clears it.
    Tag = QString::number(id);
}

void FrmInvSales::Exit()
{
    Tag.clear();
    Visible = false;
}

} // namespace import::entry
