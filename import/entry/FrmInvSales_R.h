// The sales return entry form: one RSaleInvoice header pointing at the returned invoice and its
// RSInvSData lines at their full totals; no balance changes.
#pragma once

#include "import/entry/return_frame.h"

namespace import::entry {

class FrmInvSales_R : public ReturnFrame
{
public:
    explicit FrmInvSales_R(EntryContext ctx);

    TextBox txtSaleNo, txtCusNo, TxtCusName;
    DateBox TxtDateSale;
    TimeBox TxtTimeSale;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;

protected:
    int64_t insertHeader() override;
};

} // namespace import::entry
