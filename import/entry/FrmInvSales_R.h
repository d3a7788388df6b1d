// The sales return entry form: one RSaleInvoice header pointing at the returned invoice and its
// RSInvSData lines at their full totals; no balance changes.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class FrmInvSales_R : public EntryFrame
{
public:
    explicit FrmInvSales_R(EntryContext ctx);

    TextBox txtSaleNo, txtCusNo, TxtCusName;
    DateBox TxtDateSale;
    TimeBox TxtTimeSale;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;
    void Exit() override;
    void txtDiscount2_KeyPress(int KeyAscii) override;
    void Form_KeyDown(int KeyCode) override;
    void CalcTotals();

protected:
    Release releasePoint() const override { return Release::AfterHeader; }
    int64_t insertHeader() override;
    void afterSave(int64_t id) override;
};

} // namespace import::entry
