/*
 * Writes a purchase return: insertHeader adds one RBuyInvoice row that carries the form's number,
 * date, time, provider, payment index, cashier, branch, note and m_linesNet as Net, plus the
 * purchase invoice ID parsed from txtBuyNo.Tag, and returns that row's new ID. DetailRows then
 * replaces the RBInvData lines of that ID with the grid rows storedLines gives. ClearForm returns
 * the fields to the defaults these two methods read.
 */
#include "import/entry/FrmInvBuy_R.h"

#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace import::entry {

// The third and fourth names are the tables that insertHeader and DetailRows write.
FrmInvBuy_R::FrmInvBuy_R(EntryContext ctx)
    : ReturnFrame(std::move(ctx),
                  FormKind{QStringLiteral("FrmInvBuy_R"), QStringLiteral("إرتجاع فاتورة مشتريات"),
                           QStringLiteral("RBuyInvoice"), QStringLiteral("RBInvData"),
                           QStringLiteral("RBuyInvoice"), 18})
{
}

// Names are matched exactly and case-sensitively, so "TxtProvName" must keep its capital T. Any
// other name goes to the base lookup.
TextBox* FrmInvBuy_R::textBox(const QString& name)
{
    if (name == QLatin1String("txtBuyNo")) return &txtBuyNo;
    if (name == QLatin1String("txtProvNo")) return &txtProvNo;
    if (name == QLatin1String("TxtProvName")) return &TxtProvName;
    return EntryFrame::textBox(name);
}

// Only vProviderID is exposed. Any other name gives nullptr with no base lookup, unlike textBox.
int32_t* FrmInvBuy_R::publicValue(const QString& name)
{
    return name == QLatin1String("vProviderID") ? &vProviderID : nullptr;
}

void FrmInvBuy_R::ClearForm()
{
    // The payment combo, the total and the discount keep what the previous return left.
    ResetGrid();
    vProviderID = -1;
    txtfNo.Text.clear();
    txtDate1.setDateValue(QString());
    txtBuyNo.Text = QStringLiteral("0");
    // This Tag, not the Text, is what insertHeader stores as InvBuyID, so a cleared form links its
    // return to invoice 0.
    txtBuyNo.Tag = QStringLiteral("0");
    TxtDateBuy.setDateValue(QString());
    TxtTimeBuy.TimeValue.clear();
    TxtTimeBuy.Value.clear();
    txtProvNo.Text = QStringLiteral("0");
    TxtProvName.Text.clear();
    TxtProvName.Tag = QStringLiteral("0");
    txtNote.Text.clear();
    lblAmount.Text = zeroAmount();
}

int64_t FrmInvBuy_R::insertHeader()
{
    platform::Connection& c = cnn();
    // Only Net is stored, with no Total or Discount column. The linked invoice ID goes through
    // longBox under its own label, so a bad Tag is reported as such.
    c.execute(QStringLiteral(
                  "INSERT INTO RBuyInvoice (UserID, InvoiceNo, fDate, fTime, ProviderID, Payment, "
                  "CashierAccID, BranchID, note, Net, InvBuyID) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {longBox(txtfNo.Text, QStringLiteral("txtfNo")), txtDate1.Value, txtTime1.Value, vProviderID,
               CboPayment.ListIndex, vCashierID, vBrnID, txtNote.Text, m_linesNet.toDouble(),
               longBox(txtBuyNo.Tag, QStringLiteral("txtBuyNo.Tag"))});
    // The row just inserted, not the first one of its number: a number may repeat among returns.
    return c.lastInsertId();
}

void FrmInvBuy_R::DetailRows(int64_t id, const QString& action)
{
    // Every action except READ (compared case-insensitively) rewrites the lines.
    if (action.compare(QLatin1String("READ"), Qt::CaseInsensitive) == 0) return;
    platform::Connection& c = cnn();
    // Deleting first makes a repeated call for the same ID replace the lines instead of adding
    // them twice.
    c.execute(QStringLiteral("DELETE FROM RBInvData WHERE InvoiceID = ?"), {id});
    const QString sql =
        QStringLiteral("INSERT INTO RBInvData (InvoiceID, CategoryID, Description, UnitID, Quantity, "
                       "Price, Total, ActualPrice, ExpireDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int r : storedLines()) {
        // The quantity is stored as given: the quantity columns hold fractions.
        const double q = numberCell(r, 4);
        // CategoryID comes from column 11 and UnitID from column 9. Price, Total and ActualPrice
        // come from columns 5, 6 and 13, and ExpireDate is the raw text of column 16. No line
        // discount is written.
        c.execute(sql, {id, longCell(r, 11), descriptionOf(Grid1.TextMatrix(r, 2)), longCell(r, 9), q,
                        amountCell(r, 5), amountCell(r, 6), amountCell(r, 13), Grid1.TextMatrix(r, 16)});
        probe("line");
    }
}

} // namespace import::entry
