// The payment voucher entry form: one Payment header and its one PaymentDetails row, money paid
// from a cash box to an account in cash or by cheque; no balance changes.
#pragma once

#include "import/entry/voucher_frame.h"

namespace import::entry {

class FrmPayment : public VoucherFrame
{
public:
    explicit FrmPayment(EntryContext ctx);

    int32_t vTo_AccNoID = 0;
    int32_t vBankID = -1; // New sets it to -1; the importer never sets it

    TextBox txtTo, txtDetails;

    void ClearForm() override;
    TextBox* textBox(const QString& name) override;
    int32_t* publicValue(const QString& name) override;
    void DetailRows(int64_t id, const QString& action) override;

protected:
    int64_t insertHeader() override;
};

} // namespace import::entry
