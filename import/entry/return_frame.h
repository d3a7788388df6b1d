// What the two return forms share: the discount box and the totals, the undo question on Exit, the
// F2/F5/Esc keys, and a save that ends the edit. Each form names its own invoice, party and line table.
#pragma once

#include "import/entry/entry_frame.h"

namespace import::entry {

class ReturnFrame : public EntryFrame
{
public:
    void Exit() override;
    void txtDiscount2_KeyPress(int KeyAscii) override;
    void Form_KeyDown(int KeyCode) override;
    void CalcTotals();

protected:
    ReturnFrame(EntryContext ctx, FormKind kind);

    Release releasePoint() const override { return Release::AfterHeader; }
    // A return stores the rows whose quantity is above 0.
    bool storesRow(int r) const override;
    void settleTotals() override { CalcTotals(); }
    void afterSave(int64_t id) override;
};

} // namespace import::entry
