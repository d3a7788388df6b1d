// The purchase invoice entry form: one BuyInvoice header and its BInvData lines in one
// transaction. A purchase moves no balance: no supplier, account card or item quantity changes.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class FrmInvBuy : public EntryFrame
{
public:
    explicit FrmInvBuy(EntryContext ctx);

    int32_t vProviderID = -1;
    TextBox txtProvNo, txtProviderName;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    int32_t* publicValue(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;
    void Exit() override;
    void txtDiscount2_KeyPress(int KeyAscii) override;
    // Leaving the discount box recomputes the totals too.
    void txtDiscount2_LostFocus() { CalcTotals(); }
    void Form_KeyDown(int KeyCode) override;
    void CalcTotals();

    // The titles of row 0, columns 0 to 8.
    static QStringList gridTitles();

protected:
    Release releasePoint() const override { return Release::AfterHeader; }
    void checkBeforeSave() override;
    int64_t insertHeader() override;
    void settleTotals() override { CalcTotals(); }
    void replaceDocument(int64_t oldID) override;
    void afterSave(int64_t id) override;
    void afterNew() override;
};

} // namespace import::entry
