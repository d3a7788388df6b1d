// Seeded random documents through both discount spreads at both amount formats: the recompute
// ends within its passes, the line discounts reach the asked discount (or the gross, when less),
// no net goes below 0, and the totals agree with the lines. Seeds that once failed stay as cases.
#include "entry_fixture.h"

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
    const double expected = std::min(asked, grossSum);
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
            fillInvoice(inv, 1, QStringLiteral("1"), doc.lines, doc.discount, fmt);
            checkDocument(inv, true, fmt, doc, seed);
            fillInvoice(ret, 1, QStringLiteral("1"), doc.lines, doc.discount, fmt);
            checkDocument(ret, false, fmt, doc, seed);
            if (HasFailure()) return;
        }
    }
}

} // namespace
