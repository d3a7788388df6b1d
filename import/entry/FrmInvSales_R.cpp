/*
 * Writes a sales return: insertHeader adds one RSaleInvoice row with the form's number, date,
 * time, customer, payment index, cashier, branch, note and m_linesNet as Net. It links the row to
 * the sale through the ID parsed from txtSaleNo.Tag and returns the new row's ID. DetailRows then
 * replaces the RSInvSData lines of that ID with the grid rows from storedLines. No customer
 * balance is changed here.
 */
#include "import/entry/FrmInvSales_R.h"

#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace import::entry {

// The third and fourth names are the tables that insertHeader and DetailRows write.
FrmInvSales_R::FrmInvSales_R(EntryContext ctx)
    : ReturnFrame(std::move(ctx),
                  FormKind{QStringLiteral("FrmInvSales_R"), QStringLiteral("إرتجاع فاتورة مبيعات"),
                           QStringLiteral("RSaleInvoice"), QStringLiteral("RSInvSData"),
                           QStringLiteral("RSales"), 18})
{
}

TextBox* FrmInvSales_R::textBox(const QString& name)
{
    // Exact, case-sensitive names. Anything else goes to the base lookup.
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
    // insertHeader stores this Tag as InvSaleID, so a cleared form links its return to sale 0.
    txtSaleNo.Tag = QStringLiteral("0");
    TxtDateSale.setDateValue(QString());
    TxtTimeSale.setTimeValue(QString());
    txtCusNo.Text = QStringLiteral("0");
    TxtCusName.Text.clear();
    TxtCusName.Tag = QStringLiteral("0");
    txtNote.Text.clear();
    lblAmount.Text = zeroAmount();
}

int64_t FrmInvSales_R::insertHeader()
{
    platform::Connection& c = cnn();
    // UserID 0, SaleManID -1 and empty SMInvNo and SMInvDate are written as fixed values. Only Net
    // is stored, with no Total or Discount.
    c.execute(
        QStringLiteral("INSERT INTO RSaleInvoice (UserID, InvoiceNo, fDate, fTime, CustomerID, Payment, "
                       "CashierAccID, BranchID, note, Net, InvSaleID, SaleManID, SMInvNo, SMInvDate) "
                       "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, '', '')"),
        {longBox(txtfNo.Text, QStringLiteral("txtfNo")), txtDate1.Value, txtTime1.Value, vCustomerID, CboPayment.ListIndex,
         vCashierID, vBrnID, txtNote.Text, m_linesNet.toDouble(),
         longBox(txtSaleNo.Tag, QStringLiteral("txtSaleNo.Tag"))});
    // The row just inserted, not the first one of its number: a number may repeat among returns.
    return c.lastInsertId();
}

void FrmInvSales_R::DetailRows(int64_t id, const QString& action)
{
    // Every action except READ (compared case-insensitively) rewrites the lines. Deleting first
    // keeps a repeated call for the same ID from doubling them.
    if (action.compare(QLatin1String("READ"), Qt::CaseInsensitive) == 0) return;
    platform::Connection& c = cnn();
    c.execute(QStringLiteral("DELETE FROM RSInvSData WHERE InvoiceID = ?"), {id});
    const QString sql =
        QStringLiteral("INSERT INTO RSInvSData (InvoiceID, CategoryID, Description, UnitID, Quantity, "
                       "ActualQty, Price, Total, HidePrice, SpecialOffer, ActualPrice, CostPrice, "
                       "Net, ExpireDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int r : storedLines()) {
        // The quantity is stored as given: the quantity columns hold fractions.
        const double q = numberCell(r, 4);
        // Column 6 feeds both Total and Net. Quantity and ActualQty both take column 4, unlike the
        // sale, which reads ActualQty from column 10. HidePrice is yes only for "H" in column 12,
        // and SpecialOffer, ActualPrice and CostPrice come from columns 14, 13 and 15.
        c.execute(sql, {id, longCell(r, 11), descriptionOf(Grid1.TextMatrix(r, 2)), longCell(r, 9), q, q,
                        amountCell(r, 5), amountCell(r, 6),
                        platform::yesNo(Grid1.TextMatrix(r, 12) == QLatin1String("H")), numberCell(r, 14),
                        amountCell(r, 13), amountCell(r, 15), amountCell(r, 6), Grid1.TextMatrix(r, 16)});
        probe("line");
    }
}

} // namespace import::entry
