#include "import/entry/FrmInvSales.h"

#include "import/entry/entry_numbers.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace import::entry {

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
    vCustomerID = -1;
    lblTotal.Text = zeroAmount();
    txtDiscount2.Text = QStringLiteral("0");
    lblDiscount.Text = zeroAmount();
    lblAmount.Text = zeroAmount();
}

void FrmInvSales::txtDiscount2_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13) return;
    if (txtDiscount2.Text.contains(QLatin1Char('%'))) {
        QString t = txtDiscount2.Text;
        t.remove(QLatin1Char('%'));
        txtDiscount2.Text = plainText(readNumber(lblTotal.Text) / 100.0 * readNumber(t));
    }
    const double D0 = readNumber(txtDiscount2.Text);
    if (D0 > 0) SpreadInvoiceDiscount(0, 0);
    // The spread completes the asked discount itself, so the shortfall never lands on row 1.
    SpreadInvoiceDiscount(readNumber(txtDiscount2.Text), readNumber(lblTotal.Text));
    CalcTotals();
}

void FrmInvSales::SpreadInvoiceDiscount(double D, double T)
{
    // Plain texts in the cells; what the passes leave missing is completed to currency precision,
    // the precision the lines are stored with.
    spread(D, T, 8, 4, [](double v) { return plainText(v); });
}

void FrmInvSales::CalcTotals()
{
    const int row = Grid1.Row;
    double G = 0;
    double X = 0;
    for (int r = 1; r < Grid1.Rows(); ++r) {
        const double net = currency(readNumber(Grid1.TextMatrix(r, 8)));
        const double disc = currency(readNumber(Grid1.TextMatrix(r, 7)));
        G = currency(G + net + disc);
        X = currency(X + disc);
        const double qty = readNumber(Grid1.TextMatrix(r, 4));
        if (readNumber(Grid1.TextMatrix(r, 8)) > 0 && qty != 0)
            Grid1.setTextMatrix(r, 13, amount(readNumber(Grid1.TextMatrix(r, 8)) / qty));
    }
    lblTotal.Text = amount(G);
    txtDiscount2.Text = amount(X);
    lblDiscount.Text = zeroAmount();
    if (readNumber(txtDiscount2.Text) > 0 && readNumber(lblTotal.Text) != 0)
        lblDiscount.Text = amount(readNumber(txtDiscount2.Text) / readNumber(lblTotal.Text) * 100.0);
    lblAmount.Text = amount(readNumber(lblTotal.Text) - readNumber(txtDiscount2.Text));
    Grid1.Row = row;
}

int64_t FrmInvSales::insertHeader()
{
    platform::Connection& c = cnn();
    const QString name = vCustomerID == -1 ? txtCustomerName.Text : QString();
    c.execute(QStringLiteral("INSERT INTO SaleInvoice (fDate, fTime, CustomerID, CustomerName, Payment, "
                             "CashierAccID, BranchID, note, Total, Net, Discount, SaleManID, SMinvNo, "
                             "SMinvDate, DueDate, UserID, InvoiceNo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, '', '', '', 0, ?)"),
              {txtDate1.Value, txtTime1.Value, vCustomerID, name, CboPayment.ListIndex, vCashierID, vBrnID,
               txtNote.Text, currency(readNumber(lblTotal.Text)), currency(readNumber(lblAmount.Text)),
               currency(readNumber(txtDiscount2.Text)), longOf(txtfNo.Text)});
    return c.lastInsertId();
}

void FrmInvSales::DetailRows(int64_t id, const QString& action)
{
    if (action.compare(QLatin1String("SAVE"), Qt::CaseInsensitive) != 0) return;
    platform::Connection& c = cnn();
    c.execute(QStringLiteral("DELETE FROM SInvSData WHERE InvoiceID = ?"), {id});
    const QString sql =
        QStringLiteral("INSERT INTO SInvSData (InvoiceID, CategoryID, Description, UnitID, Quantity, "
                       "ActualQty, Price, Discount, Total, HidePrice, SpecialOffer, ActualPrice, "
                       "CostPrice, Net, ExpireDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto num = [this](int r, int col) { return readNumber(Grid1.TextMatrix(r, col)); };
    // The last row is the empty entry row.
    for (int r = 1; r <= Grid1.Rows() - 2; ++r) {
        const int32_t item = longOf(num(r, 11));
        if (item == 0) continue;
        c.execute(sql,
                  {id, item, descriptionOf(Grid1.TextMatrix(r, 2)), longOf(num(r, 9)), num(r, 4), num(r, 10),
                   currency(num(r, 5)), currency(num(r, 7)), currency(num(r, 8)),
                   platform::yesNo(Grid1.TextMatrix(r, 12) == QLatin1String("H")), num(r, 14),
                   currency(num(r, 13)), currency(num(r, 15)), currency(num(r, 6)), Grid1.TextMatrix(r, 16)});
        probe("line");
    }
}

void FrmInvSales::afterLines(int64_t id)
{
    if (CboPayment.ListIndex != 1) return;
    // A Null balance counts as 0; the net is the one just stored.
    cnn().execute(QStringLiteral("UPDATE Customer SET Debit = IFNULL(Debit, 0) + "
                                 "(SELECT Net FROM SaleInvoice WHERE ID = ?) WHERE ID = ?"),
                  {id, vCustomerID});
}

void FrmInvSales::replaceDocument(int64_t oldID)
{
    platform::Connection& c = cnn();
    const platform::Variant found = c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE ID = ? AND BranchID = ?"), {oldID, vBrnID});
    if (found.toLong() == 0)
        throw EntryError(QStringLiteral("Sales invoice %1 is not in branch %2").arg(oldID).arg(vBrnID));
    c.execute(QStringLiteral("UPDATE Customer SET Debit = IFNULL(Debit, 0) - "
                             "(SELECT Net FROM SaleInvoice WHERE ID = ?) "
                             "WHERE ID = (SELECT CustomerID FROM SaleInvoice WHERE ID = ? AND Payment = 1)"),
              {oldID, oldID});
    // Returns imported for the invoice go with it (their lines through the cascade).
    c.execute(QStringLiteral("DELETE FROM RSaleInvoice WHERE InvSaleID = ?"), {oldID});
    c.execute(QStringLiteral("DELETE FROM SaleInvoice WHERE ID = ?"), {oldID});
}

void FrmInvSales::afterSave(int64_t id)
{
    Tag = QString::number(id);
}

void FrmInvSales::Exit()
{
    Tag.clear();
    Visible = false;
}

} // namespace import::entry
