// Documents saved from outside through the host's EntrySave, whatever rows the caller fills: the
// stored header is the sum of the stored lines and the balance moves by the header; a value outside
// its column's range, or a grid subscript or row count beyond the grid, is refused whole.
#include "purchase_fixture.h"

using namespace entrytest;

namespace {

// Fixture over PurchaseTest that starts customer 12's balance at 2104, so every expected balance
// below is that figure plus what the save should move.
class StoredTotals : public PurchaseTest
{
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        // This runs once per test; HeaderLinesAndBalanceWorkedByHand sets the balance again for
        // each case, because an earlier case in its loop may have moved it.
        cnn().execute(QStringLiteral("UPDATE Customer SET Debit = 2104 WHERE ID = 12"));
    }
    // A grid line: item, quantity, price, gross (columns 11, 4, 5, 6 and the net column 8).
    static QStringList line(int r, const QString& item, const QString& qty, const QString& price,
                            const QString& gross)
    {
        // Each returned string is one "Grid1(row,col)=value" argument for the host. Columns 1 and
        // 10 repeat the item and the quantity, and column 9 is set to 1. The gross is written into
        // the net column as well, so a line given by this helper carries no discount of its own.
        const QString p = QStringLiteral("Grid1(%1,").arg(r);
        return {p + "11)=" + item, p + "1)=" + item, p + "4)=" + qty, p + "10)=" + qty, p + "5)=" + price, p + "6)=" + gross,
                p + "8)=" + gross, p + "9)=1"};
    }
    // The balance comes back as text, so the expected values are compared as written, e.g. "2204".
    QString debit() { return row(QStringLiteral("SELECT Debit FROM Customer WHERE ID = 12")).value(0); }
};

// One document saved through the host, and what the database must hold afterwards: the header as a
// single row's columns, and each stored line as one string with its columns joined by '|'.
struct DocCase
{
    const char* name;
    QStringList args;
    const char* headerSql; // the stored header's amounts
    QStringList header;
    const char* linesSql; // the stored lines' amounts, in order
    QStringList lines;
    const char* debit; // customer 12's balance after the save (2104 before)
};

TEST_F(StoredTotals, HeaderLinesAndBalanceWorkedByHand)
{
    // The form name comes first, then name=value pairs. CboPayment=1 is the credit sale that moves
    // customer 12's balance; the cash case switches it to 0 and expects 2104 to stay.
    const QStringList sale = {"FrmInvSales", "vBrnID=1", "txtfNo=1", "vCustomerID=12", "CboPayment=1",
                              "txtDate1=2024/06/01"};
    const char* saleHeader = "SELECT Total, Discount, Net FROM SaleInvoice";
    const char* saleLines = "SELECT Quantity, Discount, Total, Net FROM SInvSData ORDER BY ID";
    // The provider is also ID 12, yet every purchase case expects customer 12's balance to stay at
    // 2104.
    const QStringList buy = {"FrmInvBuy", "vBrnID=1", "txtfNo=2", "vProviderID=12", "txtDate1=2024/06/01"};
    const char* buyHeader = "SELECT Total, Discount, Net FROM BuyInvoice";
    // The purchase lines are read without a Net column, unlike the sale lines above.
    const char* buyLines = "SELECT Quantity, Discount, Total FROM BInvData ORDER BY ID";
    const QStringList saleReturn = {"FrmInvSales_R", "vBrnID=1", "txtfNo=3", "vCustomerID=12", "CboPayment=1",
                                    "txtDate1=2024/06/01"};
    const QStringList buyReturn = {"FrmInvBuy_R", "vBrnID=1", "txtfNo=4", "vProviderID=12",
                                   "txtDate1=2024/06/01"};
    // Worked balances: a credit sale adds the stored header net to 2104, so 100 gives 2204. In the
    // negative-line case, 100 - 20 = 80 gross and 10 off is 12.5 %. That takes 12.5 from the 100
    // line, leaving 87.5, and -2.5 from the -20 line, leaving -17.5, so the net is 70 and the
    // balance 2104 + 70 = 2174.
    const DocCase cases[] = {
        // No spare row: the last row is the entry row, so the 50 is neither stored nor charged.
        {"sale, lines up to the last row", sale + QStringList{"Grid1.Rows=3"} + line(1, "1", "1", "100", "100") +
                                               line(2, "2", "1", "50", "50"),
         saleHeader, {"100", "0", "100"}, saleLines, {"1|0|100|100"}, "2204"},
        // A row with amounts and no item is no line.
        {"sale, amounts without an item", sale + QStringList{"Grid1.Rows=4"} + line(1, "1", "1", "100", "100") +
                                              line(2, "0", "1", "50", "50"),
         saleHeader, {"100", "0", "100"}, saleLines, {"1|0|100|100"}, "2204"},
        // A negative line stays a line: 100 - 20 = 80 gross, 10 off, 12.5 % of every line's net, the
        // negative line's too.
        {"sale, a negative line and a discount",
         sale + QStringList{"Grid1.Rows=4", "lblTotal=80", "txtDiscount2=10"} + line(1, "1", "1", "100", "100") +
             line(2, "2", "-2", "10", "-20"),
         saleHeader, {"80", "10", "70"}, saleLines, {"1|12.5|87.5|100", "-2|-2.5|-17.5|-20"}, "2174"},
        // A cash sale moves no balance.
        {"cash sale", QStringList(sale).replaceInStrings("CboPayment=1", "CboPayment=0") +
                          QStringList{"Grid1.Rows=3"} + line(1, "1", "2", "25", "50"),
         saleHeader, {"50", "0", "50"}, saleLines, {"2|0|50|50"}, "2104"},
        // Returns store the rows whose quantity is above 0, and total exactly those.
        {"sales return with a negative row", saleReturn + QStringList{"Grid1.Rows=4"} +
                                                 line(1, "1", "-1", "30", "-30") + line(2, "2", "1", "100", "100"),
         "SELECT Net FROM RSaleInvoice", {"100"}, "SELECT Quantity, Total, Net FROM RSInvSData", {"1|100|100"},
         "2104"},
        {"purchase return with a negative row",
         buyReturn + QStringList{"Grid1.Rows=4"} + line(1, "1", "-1", "30", "-30") + line(2, "2", "1", "100", "100"),
         "SELECT Net FROM RBuyInvoice", {"100"}, "SELECT Quantity, Total FROM RBInvData", {"1|100"}, "2104"},
        {"purchase, amounts without an item",
         buy + QStringList{"Grid1.Rows=4", "lblTotal=70", "lblAmount=70"} + line(1, "1", "2", "10", "20") +
             line(2, "0", "1", "50", "50"),
         buyHeader, {"20", "0", "20"}, buyLines, {"2|0|20"}, "2104"},
        // Labels that already hold the discount while the lines carry none: the lines take it.
        {"purchase, discount only in the labels",
         buy + QStringList{"Grid1.Rows=3", "lblTotal=45", "lblAmount=40", "txtDiscount2=5"} +
             line(1, "1", "3", "15", "45"),
         buyHeader, {"45", "5", "40"}, buyLines, {"3|5|40"}, "2104"},
        {"receipt", {"FrmReceipt", "vBrnID=1", "txtfNo=5", "txtMoney1=500.125", "CboType=0"},
         "SELECT Amount, fCash, fCheque FROM Receipt", {"500.125", "500.125", "0"},
         "SELECT Amount FROM ReceiptDetails", {"500.125"}, "2104"},
    };
    for (const DocCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The headers are cleared and the balance reset so that each case starts alone. The line
        // queries have no filter, so they rely on an earlier case's detail rows going with its
        // deleted header.
        cnn().executeScript(QStringLiteral("DELETE FROM SaleInvoice; DELETE FROM RSaleInvoice; DELETE FROM "
                                           "BuyInvoice; DELETE FROM RBuyInvoice; DELETE FROM Receipt;"
                                           "UPDATE Customer SET Debit = 2104 WHERE ID = 12"));
        // code 0 is a finished save; err holds the host's error text, printed if the assertion
        // fails.
        const HostRun run = hostEntrySave(c.args);
        // ASSERT ends the case at a failed save, since the stored rows would then say nothing
        // about the totals.
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(row(QString::fromLatin1(c.headerSql)), c.header);
        EXPECT_EQ(rows(QString::fromLatin1(c.linesSql)), c.lines);
        EXPECT_EQ(debit(), QString::fromLatin1(c.debit));
    }
}

// One input the host must refuse, with a fragment the error text has to contain.
struct Refusal
{
    const char* name;
    QStringList args;
    const char* what; // the box or cell the message names
};

TEST_F(StoredTotals, ValuesBeyondTheirColumnsAreRefusedWhole)
{
    // Grid1.Rows=3 leaves room for one stored line, at row 1; row 2 is the entry row, as the first
    // worked case above shows.
    const QStringList sale = {"FrmInvSales", "vBrnID=1", "txtfNo=1", "vCustomerID=12", "CboPayment=1",
                              "txtDate1=2024/06/01", "Grid1.Rows=3"};
    // The purchase prefix already sets Grid1(1,1); line() writes it again with the same item.
    const QStringList buy = {"FrmInvBuy", "vBrnID=1", "txtfNo=2", "txtDate1=2024/06/01", "Grid1.Rows=3",
                             "Grid1(1,1)=1"};
    const QStringList ret = {"FrmInvSales_R", "vBrnID=1", "txtfNo=3", "txtDate1=2024/06/01", "Grid1.Rows=3"};
    // Worked limits: two lines of 900000000000000 each fit alone, but their sum of
    // 1800000000000000 does not, so a footer label is named. In the balance case, 922337203683400
    // + 2104 = 922337203685504, which passes the range that 922337203685478, one above the
    // maximum, already leaves.
    const Refusal cases[] = {
        {"a price of 1e300 on a credit sale", sale + line(1, "1", "1", "1e300", "1e300"), "Grid1(1,"},
        {"one above the currency maximum", sale + line(1, "1", "1", "922337203685478", "922337203685478"),
         "Grid1(1,"},
        {"a million times a billion", sale + line(1, "1", "1000000", "1000000000", "1000000000000000"),
         "Grid1(1,"},
        {"two lines whose sum leaves the range",
         QStringList(sale).replaceInStrings("Grid1.Rows=3", "Grid1.Rows=4") +
             line(1, "1", "1", "900000000000000", "900000000000000") +
             line(2, "2", "1", "900000000000000", "900000000000000"),
         "lbl"},
        {"the balance leaves the range", sale + line(1, "1", "1", "922337203683400", "922337203683400"),
         "Customer.Debit"},
        {"an infinite quantity", buy + line(1, "1", "1e400", "1", "1"), "Grid1(1,4)"},
        {"an item number beyond a Long", buy + line(1, "99999999999", "1", "1", "1"), "Grid1(1,11)"},
        {"a return number beyond a Long", QStringList(ret).replaceInStrings("txtfNo=3", "txtfNo=99999999999") +
                                              line(1, "1", "1", "1", "1"),
         "txtfNo"},
        {"a payment of 1e300", {"FrmPayment", "vBrnID=1", "txtfNo=4", "txtMoney1=1e300", "CboType=0"}, "txtMoney1"},
        {"a receipt one above the maximum",
         {"FrmReceipt", "vBrnID=1", "txtfNo=5", "txtMoney1=922337203685478", "CboType=1"}, "txtMoney1"},
    };
    // The tables are not cleared between these cases, so each later check also proves that no
    // earlier refusal left a row behind.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = hostEntrySave(c.args);
        // Exit code 1 is a refusal, unlike the 0 of a finished save.
        EXPECT_EQ(run.code, 1);
        // Every refusal shares one sentence, and c.what pins which box, cell, label or balance the
        // message names.
        EXPECT_TRUE(run.err.contains(QStringLiteral("قيمة خارج الحدود المسموح بها")) &&
                    run.err.contains(QLatin1String(c.what)))
            << run.err.toStdString();
        // "Refused whole" means no header and no detail row in any of these tables, not just the
        // form's own.
        for (const char* table : {"SaleInvoice", "SInvSData", "BuyInvoice", "BInvData", "RSaleInvoice",
                                  "RSInvSData", "Receipt", "ReceiptDetails", "Payment", "PaymentDetails"})
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
        // The balance check covers the case where only the customer update would have overflowed.
        EXPECT_EQ(debit(), QStringLiteral("2104"));
        // A refused save must not leave a table's lock flag set.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LockTables WHERE fLocked <> 0")), 0);
    }
}

// The grid's bounds are checked before anything is saved: a row or column subscript outside the
// declared grid, or a row count above the limit.
TEST_F(StoredTotals, GridSubscriptsAndRowCountsBeyondTheGridAreRefusedAtOnce)
{
    const QStringList sale = {"FrmInvSales", "vBrnID=1", "txtfNo=1", "txtDate1=2024/06/01"};
    // Grid1(3,1) is refused because Rows=3 gives rows 0 to 2, and Grid1(1,17) because the sales
    // grid has no column 17. 10003 rows is one above the largest count accepted below.
    for (const QStringList& extra :
         {QStringList{"Grid1.Rows=3", "Grid1(99999999999,1)=x"}, QStringList{"Grid1.Rows=3", "Grid1(1,17)=x"},
          QStringList{"Grid1.Rows=3", "Grid1(3,1)=x"}, QStringList{"Grid1.Rows=99999999"},
          QStringList{"Grid1.Rows=10003"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const HostRun run = hostEntrySave(sale + extra);
        // out is printed as well on failure, since a save that wrongly went through writes there
        // rather than to err.
        EXPECT_EQ(run.code, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("Grid1"))) << run.err.toStdString();
    }
    // None of the refused runs stored a sale.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 0);
    // Ten thousand lines is still one document.
    const HostRun big = hostEntrySave(sale + QStringList{"Grid1.Rows=10002"} + line(1, "1", "1", "5", "5"));
    // With 10002 rows, rows 1 to 10000 can hold lines. Only row 1 has an item, so only it is
    // stored.
    ASSERT_EQ(big.code, 0) << big.err.toStdString();
    // The net is 5 from the one filled row; the empty rows add nothing.
    EXPECT_EQ(row(QStringLiteral("SELECT Net FROM SaleInvoice")), QStringList{"5"});
}

} // namespace
