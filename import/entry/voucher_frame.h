// What the two voucher forms share: one header and its one details row, an amount paid or received
// in cash or by cheque, no grid and no balance changes. Each form names its own account, its payer
// box and its details box.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class VoucherFrame : public EntryFrame
{
public:
    TextBox txtMoney1, txtBillNo, txtAccFunds;
    ComboBox CboType;
    DateBox txtBillDate;

    TextBox* textBox(const QString& name) override;
    ComboBox* comboBox(const QString& name) override;
    DateBox* dateBox(const QString& name) override;
    void Exit() override;

protected:
    VoucherFrame(EntryContext ctx, FormKind kind);

    // The amount split by the type combo, and the cheque the header keeps.
    struct Amounts
    {
        double money = 0;
        double cash = 0;
        double cheque = 0;
        int type = -1;
        QString billNo, billDate;
    };
    Amounts amounts() const;
    // The boxes both forms clear; the type combo keeps its position.
    void clearVoucher();
    // Replaces the details row of header id: accountColumn is the details table's account column.
    void writeDetails(int64_t id, const QString& action, const char* accountColumn, int32_t account,
                      const QString& payer, const QString& details, int32_t bankID);

    Release releasePoint() const override { return Release::AfterHeader; }
    void afterLoad() override;
    void replaceDocument(int64_t oldID) override;
    void afterSave(int64_t id) override;
};

} // namespace import::entry
