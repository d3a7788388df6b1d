// The purchase return entry form: one RBuyInvoice header pointing at the purchase invoice the goods
// go back against, and its RBInvData lines at their amounts before discount; no balance changes.
#pragma once

#include "import/entry/return_frame.h"

namespace import::entry {

class FrmInvBuy_R : public ReturnFrame
{
public:
    explicit FrmInvBuy_R(EntryContext ctx);

    int32_t vProviderID = -1;
    TextBox txtBuyNo, txtProvNo, TxtProvName;
    DateBox TxtDateBuy;
    TimeBox TxtTimeBuy;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    int32_t* publicValue(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;

protected:
    int64_t insertHeader() override;
};

} // namespace import::entry
