// The receipt voucher entry form: one Receipt header and its one ReceiptDetails row, money received
// into a cash box in cash or by cheque; no balance changes and no journal entry.
#pragma once

#include "import/entry/voucher_frame.h"

namespace import::entry {

class FrmReceipt : public VoucherFrame
{
public:
    explicit FrmReceipt(EntryContext ctx);

    int32_t vFrom_AccNoID = 0;
    int32_t vBankID = 0; // never set by the importer

    TextBox txtFrom, txtDetails1;
    ComboBox CboBank;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    int32_t* publicValue(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;
    // Enter in the type combo is swallowed (answers 0); it would move the focus on in a window.
    int CboType_KeyPress(int KeyAscii) { return KeyAscii == 13 ? 0 : KeyAscii; }

protected:
    int64_t insertHeader() override;
};

} // namespace import::entry
