// The sales invoice entry form: one SaleInvoice header, its SInvSData lines and, for a sale on
// credit, the net added to the customer's Debit, all in one transaction.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class FrmInvSales : public EntryFrame
{
public:
    explicit FrmInvSales(EntryContext ctx);

    TextBox txtCusNo, txtCustomerName, lblDiscount;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;
    void Exit() override;
    void txtDiscount2_KeyPress(int KeyAscii) override;
    void SpreadInvoiceDiscount(double D, double T);
    void CalcTotals();

protected:
    Release releasePoint() const override { return Release::AfterCommit; }
    int64_t insertHeader() override;
    // Rows 1 to Rows-2 with an item: the last row is the empty entry row.
    bool storesRow(int r) const override;
    void settleTotals() override { CalcTotals(); }
    void afterLines(int64_t id) override;
    void replaceDocument(int64_t oldID) override;
    void afterSave(int64_t id) override;
    void afterNew() override { Grid1.Row = 1; }

private:
    // Moves the customer's Debit by delta, refusing a balance beyond the currency range.
    void moveDebit(int64_t customerId, platform::Currency delta);
};

} // namespace import::entry
