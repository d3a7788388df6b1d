// The purchase return entry form: one RBuyInvoice header pointing at the purchase invoice the goods
// go back against, and its RBInvData lines at their amounts before discount; no balance changes.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class FrmInvBuy_R : public EntryFrame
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
