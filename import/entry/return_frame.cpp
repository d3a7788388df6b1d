/*
 * Discount and totals for the return forms, built on EntryFrame's hooks: the release point comes
 * after the header, only rows with a positive quantity are stored, and settling the totals means
 * CalcTotals.
 */
#include "import/entry/return_frame.h"

#include "import/entry/entry_numbers.h"

namespace import::entry {

ReturnFrame::ReturnFrame(EntryContext ctx, FormKind kind) : EntryFrame(std::move(ctx), std::move(kind)) {}

void ReturnFrame::txtDiscount2_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13) return;
    if (txtDiscount2.Text.contains(QLatin1Char('%'))) {
        QString t = txtDiscount2.Text;
        t.remove(QLatin1Char('%'));
        // A percent is taken of lblTotal: "10%" with a total of 250 becomes the amount 25 before
        // it is spread.
        txtDiscount2.Text = amount(readNumber(lblTotal.Text) / 100.0 * readNumber(t));
    }
    const double D = readNumber(txtDiscount2.Text);
    if (D > 0) SpreadDiscount(0, 17);
    SpreadDiscount(D, 17);
    CalcTotals();
}

void ReturnFrame::CalcTotals()
{
    // The stored net is the sum of the line amounts before any discount.
    const int row = Grid1.Row;
    m_linesNet = columnSum(6, QStringLiteral("lblAmount"));
    lblAmount.Text = amount(m_linesNet.toDouble());
    Grid1.Row = row;
}

bool ReturnFrame::storesRow(int r) const
{
    // Column 4 is the quantity; a blank cell or "0" reads 0, so that row is left out.
    return readNumber(Grid1.TextMatrix(r, 4)) > 0;
}

void ReturnFrame::afterSave(int64_t)
{
    EditMode.clear();
}

void ReturnFrame::Exit()
{
    undoOrUnload();
}

void ReturnFrame::Form_KeyDown(int KeyCode)
{
    pressButtonKeys(KeyCode);
}

} // namespace import::entry
