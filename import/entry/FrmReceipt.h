// The receipt voucher entry form: one Receipt header and its one ReceiptDetails row, money received
// into a cash box in cash or by cheque; no balance changes and no journal entry.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class FrmReceipt : public EntryFrame
{
public:
    explicit FrmReceipt(EntryContext ctx);

    int32_t vFrom_AccNoID = 0;
    int32_t vBankID = 0; // never set by the importer

    TextBox txtMoney1, txtFrom, txtDetails1, txtBillNo, txtAccFunds;
    ComboBox CboType, CboBank;
    DateBox txtBillDate;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    int32_t* publicValue(const QString& name) override;
    ComboBox* comboBox(const QString& name) override;
    DateBox* dateBox(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;
    void Exit() override;
    // Enter in the type combo is swallowed (answers 0); it would move the focus on in a window.
    int CboType_KeyPress(int KeyAscii) { return KeyAscii == 13 ? 0 : KeyAscii; }

protected:
    Release releasePoint() const override { return Release::AfterHeader; }
    void afterLoad() override;
    int64_t insertHeader() override;
    void replaceDocument(int64_t oldID) override;
    void afterSave(int64_t id) override;
};

} // namespace import::entry
