// Seeded random documents through the purchase forms' spreads (the invoice's net column 8 and the
// return's column 17) at both amount formats: the recompute ends within its passes, the line
// discounts reach the asked discount, no net goes below 0, a discount above the gross is refused,
// and the labels agree with the lines.
#include "purchase_fixture.h"

#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvBuy_R.h"

#include <cmath>
#include <random>

using namespace entrytest;
using namespace import::entry;

namespace {

// One generated purchase document: its lines and the text typed into the discount box, which is
// "0", an amount in the given format, or a one-decimal percentage ending in "%".
struct BuyDoc
{
    std::vector<BuyLine> lines;
    QString discount;
};

// One seed and format always give the same document, because every draw comes from the single
// mt19937 seeded here. The gross adds each line's amount after it is formatted and read back, so
// it is the rounded gross the grid shows, not the exact product.
BuyDoc randomBuyDoc(uint32_t seed, const QString& fmt)
{
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    BuyDoc d;
    const int n = std::uniform_int_distribution<int>(1, 8)(rng);
    double gross = 0;
    for (int i = 0; i < n; ++i) {
        // About one line in three gets a whole quantity from 1 to 19; the rest get up to three
        // decimals.
        const bool whole = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
        const double qty = whole ? std::floor(uni(1, 20)) : std::round(uni(0.001, 20) * 1000) / 1000;
        // A whole number from 1 to 9999999 divided by 100, so prices run from 0.01 to 99999.99
        // with at most two decimals.
        const double price = std::round(uni(1, 9999999)) / 100.0;
        // The unit alternates 1, 2, 1, … by line index.
        d.lines.push_back({plainText(qty), plainText(price), 1 + i % 2});
        gross += readNumber(amountText(qty * price, fmt));
    }
    // Six outcomes over five branches, so the default takes two in six. Case 1 asks exactly the
    // gross, where every net must reach 0. Case 2 asks more than the gross, which must be refused.
    // Case 3 is a percentage. The default asks a fraction of the gross.
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
        d.discount = QStringLiteral("0");
        break;
    case 1:
        d.discount = amountText(gross, fmt);
        break;
    case 2:
        // A factor from 1.01 to 3, so a gross of 100 asks 101 to 300.
        d.discount = amountText(gross * uni(1.01, 3), fmt);
        break;
    case 3:
        d.discount = plainText(std::round(uni(0.1, 99.9) * 10) / 10) + QLatin1Char('%');
        break;
    default:
        d.discount = amountText(gross * uni(0.0001, 0.999), fmt);
        break;
    }
    return d;
}

class PurchaseSpreadProperty : public PurchaseTest
{
protected:
    // Each document starts from branch 1 and a fresh Add on the same form object, so the grid and
    // labels of the previous seed are cleared before the fill.
    template <class Form> void enter(Form& f, const QString& fmt, const BuyDoc& doc)
    {
        f.vBrnID = 1;
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        fillPurchase(f, QStringLiteral("1"), doc.lines, doc.discount, fmt);
    }
    template <class Form> void check(Form& f, bool invoice, const QString& fmt, const BuyDoc& doc, uint32_t seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + fmt.toStdString() +
                     (invoice ? " invoice" : " return"));
        enter(f, fmt, doc);
        // Gross (6) and discount (7) share columns on both forms; only the net column differs, 8
        // on the invoice and 17 on the return.
        const int N = invoice ? 8 : 17;
        // The smallest step of the format, 10 to the minus its decimals: 0.01 at "0.00". A
        // tolerance of half a unit allows one rounding of the total.
        const double unit = std::pow(10.0, -formatDecimals(fmt));
        EXPECT_LE(f.lastSpreadPasses(), 15);
        double grossSum = 0, discSum = 0;
        for (int r = 1; r <= static_cast<int>(doc.lines.size()); ++r) {
            const double gross = currency(readNumber(f.Grid1.TextMatrix(r, 6)));
            const double disc = currency(readNumber(f.Grid1.TextMatrix(r, 7)));
            const double net = currency(readNumber(f.Grid1.TextMatrix(r, N)));
            grossSum += gross;
            discSum += disc;
            EXPECT_GE(net, 0) << r;
            // Each line's net is its gross less its discount, checked per row so a failure names
            // the row.
            EXPECT_NEAR(gross - disc, net, 0.00011) << r;
        }
        // The discount box now holds the asked amount (a percentage turned into an amount).
        const double asked = readNumber(f.txtDiscount2.Text);
        if (invoice && readNumber(doc.discount) == 0) {
            // Already applied: nothing spread, the labels as written.
            EXPECT_EQ(discSum, 0);
            return;
        }
        // The invoice's box becomes the sum of the line discounts: its asked amount is checked by the
        // caller, which knows it.
        if (!invoice) {
            // On the return, the line discounts add up to the asked amount within half a unit.
            EXPECT_NEAR(discSum, asked, unit / 2 + 1e-9)
                << "asked " << doc.discount.toStdString() << " gross " << grossSum;
        }
        if (invoice) {
            // On the invoice, the total label is the formatted sum of the cell grosses. The box
            // equals the line discounts, and total equals discount plus amount.
            EXPECT_EQ(f.lblTotal.Text, amountText(grossSum, fmt));
            EXPECT_NEAR(readNumber(f.txtDiscount2.Text), discSum, unit / 2 + 1e-9);
            EXPECT_NEAR(readNumber(f.lblTotal.Text),
                        readNumber(f.txtDiscount2.Text) + readNumber(f.lblAmount.Text), 1e-6);
        } else {
            // On the return, the amount label keeps the undiscounted gross sum rather than gross
            // less discount.
            EXPECT_EQ(f.lblAmount.Text, amountText(grossSum, fmt));
        }
    }
};

TEST_F(PurchaseSpreadProperty, SeededRandomDocumentsThroughBothPurchaseForms)
{
    // For each format, one invoice form and one return form are loaded once and reused for all
    // 1500 seeds.
    for (const QString& fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        FrmInvBuy inv(makeContext(fmt));
        inv.Load();
        FrmInvBuy_R ret(makeContext(fmt));
        ret.Load();
        for (uint32_t seed = 1; seed <= 1500; ++seed) {
            const BuyDoc doc = randomBuyDoc(seed, fmt);
            // The asked amount as the form turns it: a percentage of the total label.
            double asked = readNumber(doc.discount);
            // A percentage is taken of the unrounded sum of qty × price, formatted, then
            // multiplied and formatted again. For example, 2 × 50 + 1 × 150 at "10%" gives 250, so
            // 25.
            if (doc.discount.contains(u'%')) {
                double total = 0;
                for (const BuyLine& l : doc.lines)
                    total += readNumber(l.qty) * readNumber(l.price);
                asked = readNumber(amountText(readNumber(amountText(total, fmt)) * asked / 100.0, fmt));
            }
            // The sum of each line's gross rounded to the format, the gross the grid cells hold.
            double cellGross = 0;
            for (const BuyLine& l : doc.lines)
                cellGross += currency(readNumber(amountText(readNumber(l.qty) * readNumber(l.price), fmt)));
            const double places = std::pow(10.0, formatDecimals(fmt));
            // The amounts are compared in whole units of the format, so doubles near a boundary
            // cannot tip the test; at "0.00", 250.00 becomes 25000. Only a discount strictly above
            // the gross must throw, from both forms; an equal one is spread.
            if (std::llround(asked * places) > std::llround(cellGross * places)) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " " + fmt.toStdString());
                EXPECT_THROW(enter(inv, fmt, doc), EntryError);
                EXPECT_THROW(enter(ret, fmt, doc), EntryError);
                continue;
            }
            check(inv, true, fmt, doc, seed);
            double gross = 0;
            for (int r = 1; r <= static_cast<int>(doc.lines.size()); ++r)
                gross += currency(readNumber(inv.Grid1.TextMatrix(r, 6)));
            // This is the check check() leaves to its caller: a non-zero discount ends up in the
            // invoice's box as the asked amount, within half a unit.
            if (readNumber(doc.discount) != 0) {
                const double unit = std::pow(10.0, -formatDecimals(fmt));
                EXPECT_NEAR(readNumber(inv.txtDiscount2.Text), asked, unit / 2 + 1e-9)
                    << "seed " << seed << " " << fmt.toStdString() << " asked " << doc.discount.toStdString();
            }
            check(ret, false, fmt, doc, seed);
            // Stops at the first failing seed, so the trace names one document instead of
            // hundreds.
            if (HasFailure()) return;
        }
    }
}

} // namespace
