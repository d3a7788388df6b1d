// An invoice discount on documents with negative lines (goods taken back or credits on the same
// invoice), worked by hand: the header, the lines and the customer's balance for sales and purchase
// invoices and their returns, and the refusal of a discount above the document's net.
#include "purchase_fixture.h"

#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvBuy_R.h"
#include "import/entry/FrmInvSales_R.h"
#include "platform/data/connection.h"

using namespace entrytest;
using namespace import::entry;

namespace {

struct DiscountCase
{
    const char* name;
    std::vector<Line> lines;
    QString discount;
    bool refused;
    // Worked by hand (0.00): each line's discount and net, then the header's total, discount, net.
    std::vector<std::pair<double, double>> cells;
    double total, disc, net;
};

// Lines of 400 (4 x 100) beside negative parts of 0, 100, 300 and 400, and the discount as an
// amount and as a percentage of the total.
const std::vector<DiscountCase>& discountCases()
{
    static const std::vector<DiscountCase> cases = {
        {"positive only", {{"2", "50"}, {"1", "150"}}, "10", false, {{4, 96}, {6, 144}}, 250, 10, 240},
        {"positive only, percent", {{"2", "50"}, {"1", "150"}}, "10%", false, {{10, 90}, {15, 135}}, 250, 25, 225},
        {"small negative part", {{"4", "100"}, {"-1", "100", 2}}, "30", false, {{40, 360}, {-10, -90}}, 300, 30, 270},
        {"large negative part", {{"4", "100"}, {"-3", "100", 2}}, "10", false, {{40, 360}, {-30, -270}}, 100, 10, 90},
        {"large negative part, percent",
         {{"4", "100"}, {"-3", "100", 2}},
         "10%",
         false,
         {{40, 360}, {-30, -270}},
         100,
         10,
         90},
        {"large negative part, five", {{"4", "100"}, {"-3", "100", 2}}, "5", false, {{20, 380}, {-15, -285}}, 100, 5, 95},
        {"discount equal to the net", {{"4", "100"}, {"-3", "100", 2}}, "100", false, {{400, 0}, {-300, 0}}, 100, 100, 0},
        {"negative part equal to the positive, no discount",
         {{"4", "100"}, {"-4", "100", 2}},
         "0",
         false,
         {{0, 400}, {0, -400}},
         0,
         0,
         0},
        {"negative part equal to the positive", {{"4", "100"}, {"-4", "100", 2}}, "5", true, {}, 0, 0, 0},
        {"above the net", {{"4", "100"}, {"-3", "100", 2}}, "100.01", true, {}, 0, 0, 0},
        {"above the net, percent", {{"4", "100"}, {"-3", "100", 2}}, "101%", true, {}, 0, 0, 0},
        {"above the net, no negative part", {{"2", "50"}, {"1", "150"}}, "400", true, {}, 0, 0, 0},
    };
    return cases;
}

const char* const Refusal = "الحسم أكبر من صافي الفاتورة";

class InvoiceDiscountTable : public PurchaseTest
{
protected:
    double debit12()
    {
        return cnn().scalar(QStringLiteral("SELECT Debit FROM Customer WHERE ID = 12")).toDouble();
    }
    // The document's recompute and save as the importer runs them: the party goes in after the grid.
    // Answers the saved ID, or 0 with the refusal's text when the form refused.
    int64_t enterAndSave(EntryFrame& f, const DiscountCase& c, QString& refusal)
    {
        try {
            fillInvoice(f, 1, QString::number(++m_number), c.lines, c.discount, QStringLiteral("0.00"));
        } catch (const EntryError& e) {
            refusal = e.description();
            return 0;
        }
        f.CboPayment.ListIndex = 1;
        if (auto* provider = f.publicValue(QStringLiteral("vProviderID")))
            *provider = 12;
        else
            f.vCustomerID = 12;
        f.Cmd_Save.press("Cmd_Save");
        return f.savedId();
    }
    void expectLines(const QString& table, const QString& netColumn, int64_t id, const DiscountCase& c)
    {
        const QStringList got = rows(
            QStringLiteral("SELECT Discount, %1 FROM %2 WHERE InvoiceID = ? ORDER BY ID").arg(netColumn, table),
            {id});
        ASSERT_EQ(got.size(), static_cast<qsizetype>(c.cells.size()));
        double sum = 0;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(got[qsizetype(i)], QStringLiteral("%1|%2").arg(c.cells[i].first).arg(c.cells[i].second)) << i;
            sum += c.cells[i].first;
        }
        EXPECT_NEAR(sum, c.disc, 1e-9);
    }
    int m_number = 100;
};

TEST_F(InvoiceDiscountTable, SalesInvoicesWithNegativeLines)
{
    for (const DiscountCase& c : discountCases()) {
        SCOPED_TRACE(c.name);
        FrmInvSales f(makeContext());
        f.Load();
        const double before = debit12();
        const int64_t headers = count(QStringLiteral("SELECT count(*) FROM SaleInvoice"));
        QString refusal;
        const int64_t id = enterAndSave(f, c, refusal);
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
        if (c.refused) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(refusal, QString::fromUtf8(Refusal));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), headers);
            EXPECT_EQ(debit12(), before);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(QStringLiteral("SELECT Total, Discount, Net FROM SaleInvoice WHERE ID = ?"), {id}),
                  (QStringList{QString::number(c.total), QString::number(c.disc), QString::number(c.net)}));
        expectLines(QStringLiteral("SInvSData"), QStringLiteral("Total"), id, c);
        // The receivable is the net: the customer owes what the invoice says.
        EXPECT_NEAR(debit12() - before, c.net, 1e-9);
    }
}

TEST_F(InvoiceDiscountTable, PurchaseInvoicesWithNegativeLines)
{
    const QString providers = rows(QStringLiteral("SELECT * FROM Provider ORDER BY ID")).join(u'\n');
    for (const DiscountCase& c : discountCases()) {
        SCOPED_TRACE(c.name);
        FrmInvBuy f(makeContext());
        f.Load();
        const int64_t headers = count(QStringLiteral("SELECT count(*) FROM BuyInvoice"));
        QString refusal;
        const int64_t id = enterAndSave(f, c, refusal);
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QStringLiteral("BuyInvoice")));
        if (c.refused) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(refusal, QString::fromUtf8(Refusal));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyInvoice")), headers);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(QStringLiteral("SELECT Total, Discount, Net FROM BuyInvoice WHERE ID = ?"), {id}),
                  (QStringList{QString::number(c.total), QString::number(c.disc), QString::number(c.net)}));
        expectLines(QStringLiteral("BInvData"), QStringLiteral("Total"), id, c);
    }
    // A purchase moves no balance.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Provider ORDER BY ID")).join(u'\n'), providers);
}

TEST_F(InvoiceDiscountTable, ReturnsShareTheSpreadAndItsRefusal)
{
    // A return stores its lines at their amounts; the spread reaches the asked discount on the net
    // column, over lines of a negative price too, and refuses a discount above the return's net.
    FrmInvSales_R sales(makeContext());
    FrmInvBuy_R buys(makeContext());
    for (EntryFrame* f : {static_cast<EntryFrame*>(&sales), static_cast<EntryFrame*>(&buys)}) {
        SCOPED_TRACE(f->kind().name.toStdString());
        f->Load();
        fillInvoice(*f, 1, QStringLiteral("5"), {{"4", "100"}, {"1", "-300", 2}}, QStringLiteral("10"),
                    QStringLiteral("0.00"));
        EXPECT_EQ(f->Grid1.TextMatrix(1, 7), QStringLiteral("40.00"));
        EXPECT_EQ(f->Grid1.TextMatrix(2, 7), QStringLiteral("-30.00"));
        EXPECT_EQ(f->Grid1.TextMatrix(1, 17), QStringLiteral("360.00"));
        EXPECT_EQ(f->Grid1.TextMatrix(2, 17), QStringLiteral("-270.00"));
        EXPECT_EQ(f->lblAmount.Text, QStringLiteral("100.00"));
        const int64_t id = f->Save();
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(QStringLiteral("SELECT Net FROM %1 WHERE ID = ?").arg(f->kind().header), {id}),
                  QStringList{QStringLiteral("100")});

        const int64_t headers = count(QStringLiteral("SELECT count(*) FROM %1").arg(f->kind().header));
        try {
            fillInvoice(*f, 1, QStringLiteral("6"), {{"4", "100"}, {"1", "-300", 2}}, QStringLiteral("150"),
                        QStringLiteral("0.00"));
            ADD_FAILURE() << "a discount above the return's net was taken";
        } catch (const EntryError& e) {
            EXPECT_EQ(e.description(), QString::fromUtf8(Refusal));
        }
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(f->kind().header)), headers);
    }
}

TEST_F(InvoiceDiscountTable, TheRefusalSpeaksTheUsersLanguage)
{
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    FrmInvSales f(makeContext());
    f.Load();
    QString refusal;
    EXPECT_EQ(enterAndSave(f, discountCases().back(), refusal), 0);
    EXPECT_EQ(refusal, QStringLiteral("The discount is more than the invoice's net amount"));
}

} // namespace
