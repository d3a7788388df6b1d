// Seeded random documents through both discount spreads at both amount formats: the recompute
// ends within its passes, the line discounts reach the asked discount, no net passes 0, a discount
// above the document's net is refused, and the totals agree with the lines. Seeds that once failed
// stay as cases.
#include "entry_fixture.h"

#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvSales_R.h"

#include <random>

using namespace entrytest;
using namespace import::entry;

namespace {

struct Doc
{
    std::vector<Line> lines;
    QString discount;
    double given = 0; // the total the importer writes into lblTotal
};

Doc randomDoc(uint32_t seed, const QString& fmt)
{
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Doc d;
    const int n = std::uniform_int_distribution<int>(1, 8)(rng);
    double gross = 0;
    for (int i = 0; i < n; ++i) {
        const int qtyKind = std::uniform_int_distribution<int>(0, 2)(rng);
        const double qty = qtyKind == 0 ? std::floor(uni(1, 20)) : std::round(uni(0.001, 20) * 1000) / 1000;
        const double price = std::round(uni(1, 9999999)) / 100.0;
        d.lines.push_back({plainText(qty), plainText(price), 1 + i % 2});
        gross += readNumber(amountText(qty * price, fmt));
        d.given += readNumber(plainText(qty)) * readNumber(plainText(price));
    }
    d.given = readNumber(amountText(d.given, fmt));
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
        d.discount = QStringLiteral("0");
        break;
    case 1:
        d.discount = amountText(gross, fmt); // equal to the gross
        break;
    case 2:
        d.discount = amountText(gross * uni(1.01, 3), fmt); // above it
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

class SpreadProperty : public EntryTest
{
};

// The sum of the lines' gross as the cells show it.
double cellGross(const Doc& doc, const QString& fmt)
{
    double g = 0;
    for (const Line& l : doc.lines)
        g += currency(readNumber(amountText(readNumber(l.qty) * readNumber(l.price), fmt)));
    return g;
}

// Whether the asked discount is above what the document's lines can carry (at the format's
// precision, where the discount is written in it).
bool aboveGross(const Doc& doc, const QString& fmt)
{
    if (doc.discount.contains(u'%')) return false; // at most 99.9 % of the given total
    const double unit = std::pow(10.0, formatDecimals(fmt));
    return std::llround(readNumber(doc.discount) * unit) > std::llround(cellGross(doc, fmt) * unit);
}

void checkDocument(EntryFrame& f, bool invoice, const QString& fmt, const Doc& doc, uint32_t seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + " " + fmt.toStdString() +
                 (invoice ? " invoice" : " return"));
    const int decimals = formatDecimals(fmt);
    const int N = invoice ? 8 : 17;
    const int lines = static_cast<int>(doc.lines.size());
    EXPECT_LE(f.lastSpreadPasses(), 15);
    double grossSum = 0, discSum = 0;
    for (int r = 1; r <= lines; ++r) {
        const double gross = currency(readNumber(f.Grid1.TextMatrix(r, 6)));
        const double disc = currency(readNumber(f.Grid1.TextMatrix(r, 7)));
        const double net = currency(readNumber(f.Grid1.TextMatrix(r, N)));
        grossSum += gross;
        discSum += disc;
        EXPECT_GE(net, 0) << r;
        EXPECT_NEAR(gross - disc, net, 0.00011) << r;
    }
    // The asked amount: a percentage is of the total the importer gave.
    double asked = readNumber(doc.discount);
    if (doc.discount.contains(u'%')) asked = doc.given / 100.0 * asked;
    if (!invoice && doc.discount.contains(u'%')) asked = readNumber(amountText(asked, fmt));
    const double expected = asked;
    const double unit = std::pow(10.0, -decimals);
    EXPECT_NEAR(discSum, expected, unit / 2 + 1e-9)
        << "asked " << doc.discount.toStdString() << " gross " << grossSum << " given " << doc.given
        << " passes " << f.lastSpreadPasses();
    if (invoice) {
        EXPECT_EQ(f.lblTotal.Text, amountText(grossSum, fmt));
        EXPECT_NEAR(readNumber(f.txtDiscount2.Text), discSum, unit / 2 + 1e-9);
        EXPECT_NEAR(readNumber(f.lblTotal.Text),
                    readNumber(f.txtDiscount2.Text) + readNumber(f.lblAmount.Text), 1e-6);
    } else {
        EXPECT_EQ(f.lblAmount.Text, amountText(grossSum, fmt));
    }
}

TEST_F(SpreadProperty, SeededRandomDocumentsThroughBothSpreads)
{
    // Seeds that once failed come first.
    std::vector<uint32_t> seeds = {35}; // a return whose rounded lines overshot the discount by 0.01
    for (uint32_t s = 1; s <= 1500; ++s)
        seeds.push_back(s);
    for (const QString fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        FrmInvSales inv(makeContext(fmt));
        inv.Load();
        FrmInvSales_R ret(makeContext(fmt));
        ret.Load();
        for (uint32_t seed : seeds) {
            const Doc doc = randomDoc(seed, fmt);
            if (aboveGross(doc, fmt)) {
                SCOPED_TRACE("seed " + std::to_string(seed));
                EXPECT_THROW(fillInvoice(inv, 1, QStringLiteral("1"), doc.lines, doc.discount, fmt), EntryError);
                EXPECT_THROW(fillInvoice(ret, 1, QStringLiteral("1"), doc.lines, doc.discount, fmt), EntryError);
                continue;
            }
            fillInvoice(inv, 1, QStringLiteral("1"), doc.lines, doc.discount, fmt);
            checkDocument(inv, true, fmt, doc, seed);
            fillInvoice(ret, 1, QStringLiteral("1"), doc.lines, doc.discount, fmt);
            checkDocument(ret, false, fmt, doc, seed);
            if (HasFailure()) return;
        }
    }
}

// Documents with negative lines (goods taken back, credits) of up to 130 % of the positive ones,
// through the sales invoice's spread, the purchase invoice's and a return's: every line's net stays
// between its gross and 0, the line discounts add up to the asked discount exactly, and a discount
// above the document's net is refused before anything is spread.
TEST_F(SpreadProperty, DocumentsWithNegativeLines)
{
    for (const QString& fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        const int decimals = formatDecimals(fmt);
        FrmInvSales inv(makeContext(fmt));
        FrmInvBuy buy(makeContext(fmt));
        FrmInvSales_R ret(makeContext(fmt));
        for (uint32_t seed = 1; seed <= 600; ++seed) {
            std::mt19937 rng(seed);
            auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
            std::vector<Line> lines;
            double positive = 0;
            const int nPos = std::uniform_int_distribution<int>(1, 5)(rng);
            for (int i = 0; i < nPos; ++i) {
                const double qty = std::floor(uni(1, 20));
                const double price = std::round(uni(1, 999999)) / 100.0;
                lines.push_back({plainText(qty), plainText(price), 1});
                positive += qty * price;
            }
            const double share = uni(0, 1.3);
            const int nNeg = std::uniform_int_distribution<int>(0, 3)(rng);
            for (int i = 0; i < nNeg; ++i)
                lines.push_back({QStringLiteral("1"), plainText(-std::round(positive * share / nNeg * 100) / 100), 2});
            std::shuffle(lines.begin(), lines.end(), rng);
            double gross = 0, given = 0;
            for (const Line& l : lines) {
                gross += currency(readNumber(amountText(readNumber(l.qty) * readNumber(l.price), fmt)));
                given += readNumber(l.qty) * readNumber(l.price);
            }
            given = readNumber(amountText(given, fmt));
            QString discount;
            switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
            case 0:
                discount = amountText(std::max(gross, 0.0), fmt);
                break;
            case 1:
                discount = amountText(std::max(gross, 0.0) + uni(0.01, 50), fmt);
                break;
            case 2:
                // A percentage of a total below 0 would be a negative discount: none is asked.
                discount = given > 0 ? plainText(std::round(uni(0.1, 99.9) * 10) / 10) + QLatin1Char('%')
                                     : QStringLiteral("0");
                break;
            default:
                discount = amountText(std::max(gross, 0.0) * uni(0, 1), fmt);
                break;
            }
            for (int which = 0; which < 3; ++which) {
                EntryFrame& f = which == 0 ? static_cast<EntryFrame&>(inv)
                                           : which == 1 ? static_cast<EntryFrame&>(buy) : static_cast<EntryFrame&>(ret);
                SCOPED_TRACE("seed " + std::to_string(seed) + " " + fmt.toStdString() + " " +
                             f.kind().name.toStdString() + " discount " + discount.toStdString());
                f.Load();
                // The discount as the form reads it: a percentage of the given total, written plainly
                // by the sales invoice and in the amount format by the others.
                double asked = readNumber(discount);
                if (discount.contains(u'%')) {
                    if (which == 1)
                        asked = readNumber(amountText(given * asked / 100.0, fmt));
                    else if (which == 2)
                        asked = readNumber(amountText(given / 100.0 * asked, fmt));
                    else
                        asked = readNumber(plainText(given / 100.0 * asked));
                }
                const double unit = std::pow(10.0, which == 0 ? 4 : decimals);
                const bool refused = asked > 0 && std::llround(asked * unit) > std::llround(gross * unit);
                if (refused) {
                    EXPECT_THROW(fillInvoice(f, 1, QStringLiteral("1"), lines, discount, fmt), EntryError);
                    continue;
                }
                fillInvoice(f, 1, QStringLiteral("1"), lines, discount, fmt);
                EXPECT_LE(f.lastSpreadPasses(), 15);
                const int N = which == 2 ? 17 : 8;
                double discSum = 0;
                for (int r = 1; r <= static_cast<int>(lines.size()); ++r) {
                    const double g = currency(readNumber(f.Grid1.TextMatrix(r, 6)));
                    const double d = currency(readNumber(f.Grid1.TextMatrix(r, 7)));
                    const double n = currency(readNumber(f.Grid1.TextMatrix(r, N)));
                    discSum += d;
                    EXPECT_NEAR(g - d, n, 0.00011) << r;
                    if (g >= 0) {
                        EXPECT_GE(n, 0) << r;
                        EXPECT_LE(n, g) << r;
                    } else {
                        EXPECT_LE(n, 0) << r;
                        EXPECT_GE(n, g) << r;
                    }
                }
                EXPECT_NEAR(discSum, asked, 0.5 / unit + 1e-9);
                if (which != 2) {
                    // The footer is the lines' sums, as the header stores them.
                    EXPECT_NEAR(readNumber(f.lblTotal.Text), gross, 0.5 * std::pow(10.0, -decimals) + 1e-9);
                    EXPECT_NEAR(readNumber(f.lblTotal.Text),
                                readNumber(f.txtDiscount2.Text) + readNumber(f.lblAmount.Text), 1e-6);
                }
                if (HasFailure()) return;
            }
        }
    }
}

} // namespace
