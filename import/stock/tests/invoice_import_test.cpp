// The sales and purchases tabs of the stock importer: the old invoice with its returns written
// through the hidden entry forms, and an existing invoice replaced inside the new one's save.
#include "stock_fixture.h"

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/day_numbers.h"
#include "import/entry/entry_registry.h"
#include "platform/data/statement.h"

using namespace stocktest;
using import::stock::RecordOutcome;

namespace {

class InvoiceImport : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        import::entry::forms().unloadAll();
        for (int k = 0; k < 2; ++k) {
            imp.CboCashier[size_t(k)].entries = {{s("الصندوق"), 77}};
            imp.CboCashier[size_t(k)].chosen = 0;
        }
        imp.hooks.view = [this] {
            if (imp.tab == 3 || imp.tab == 4) imp.viewInvoice(imp.tab == 3);
        };
        imp.hooks.docProgress = [this](int w) { docBars << w; };
    }
    void TearDown() override
    {
        import::entry::forms().unloadAll();
        StockTest::TearDown();
    }
    // Opens the tab and moves to the old invoice of this number.
    void show(int tab, int number)
    {
        imp.tab = tab;
        imp.openOldRs();
        while (!imp.OldRs.eof() && imp.OldRs[s("رقم_الفاتورة")].value().toLong() != number)
            imp.OldRs.moveNext();
        ASSERT_FALSE(imp.OldRs.eof()) << number;
        ASSERT_TRUE(imp.viewInvoice(tab == 3));
    }
    double debitOf(int64_t customer)
    {
        return value(QStringLiteral("SELECT IFNULL(Debit, 0) FROM Customer WHERE ID = ?"), {customer})
            .toDouble();
    }
    int64_t customerNo12()
    {
        return value(QStringLiteral("SELECT ID FROM Customer WHERE fNo = 12 AND BranchID = 1")).toLong();
    }
    QList<int> docBars;
    // A form's Load puts the company's calendar in force for the process; each test starts Gregorian.
    dates::CalendarSettingGuard calendar{dates::GregorianCode};
};

} // namespace

TEST_F(InvoiceImport, TheDocumentTabsIndexTheWorkCopysLinesReturnsAndCosts)
{
    show(3, 101);
    const int64_t n = imp.OldDb
                          ->scalar(QStringLiteral(
                              "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                              "('ix_sale_lines', 'ix_sale_returns', 'ix_sale_return_lines', 'ix_buy_lines', "
                              "'ix_buy_returns', 'ix_buy_return_lines', 'ix_sale_costs')"))
                          .toLong();
    EXPECT_EQ(n, 7);
    // The look-up of an invoice's lines uses its index rather than reading the whole table.
    platform::Statement st(imp.OldDb, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM \"ف1_مبيعات\" WHERE "
                                                     "\"رقم_الفرع\" = 1 AND \"رقم_الفاتورة\" = 101"));
    QString plan;
    while (st.step())
        plan += st.column(3).toString();
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_sale_lines"))) << plan.toStdString();
}

TEST_F(InvoiceImport, CreditSaleWithTwoReturnsIsWrittenThroughTheForms)
{
    show(3, 101);
    EXPECT_EQ(imp.sales.No, "101");
    EXPECT_EQ(imp.sales.Date, "2023/01/01");
    EXPECT_EQ(imp.sales.Name, s("مؤسسة النور"));
    EXPECT_EQ(imp.sales.Amount, "29.00");
    EXPECT_EQ(imp.sales.returns, QStringList({"301", "302"}));
    EXPECT_EQ(imp.sales.RDate, "2023/02/01");
    imp.showReturn(true, 1);
    EXPECT_EQ(imp.sales.RAmount, "2.50");

    EXPECT_EQ(imp.importOne(), RecordOutcome::Written) << boxes.join("|").toStdString();
    ASSERT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo = 101 AND BranchID = 1")), 1);
    const int64_t id = value(QStringLiteral("SELECT ID FROM SaleInvoice WHERE InvoiceNo = 101")).toLong();
    const int64_t customer = customerNo12();
    ASSERT_GT(customer, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT CustomerID FROM SaleInvoice WHERE ID = ?"), {id}).toLong(),
              customer);
    EXPECT_EQ(value(QStringLiteral("SELECT Payment FROM SaleInvoice WHERE ID = ?"), {id}).toLong(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT CashierAccID FROM SaleInvoice WHERE ID = ?"), {id}).toLong(), 77);
    EXPECT_EQ(
        value(QStringLiteral("SELECT substr(fDate, 1, 10) FROM SaleInvoice WHERE ID = ?"), {id}).toString(),
        "2023/01/01");
    // The credit sale's net is added to the customer's debit once.
    const double net = value(QStringLiteral("SELECT Net FROM SaleInvoice WHERE ID = ?"), {id}).toDouble();
    EXPECT_NEAR(debitOf(customer), net, 1e-9);

    // Lines: a Null and a zero quantity give 1, a negative one passes; cost from the first cost row.
    struct Line
    {
        const char* item;
        double qty, cost;
    } const lines[] = {{"A001", 1, 4.5}, {"A002", 1, 0}, {"A003", -2, 2.0}};
    for (const Line& l : lines) {
        const QString sql =
            QStringLiteral("SELECT %1 FROM SInvSData d JOIN Category c ON c.CategoryID = d.CategoryID "
                           "WHERE d.InvoiceID = ? AND c.CategoryNo = ?");
        EXPECT_DOUBLE_EQ(value(sql.arg("d.Quantity"), {id, l.item}).toDouble(), l.qty) << l.item;
        EXPECT_DOUBLE_EQ(value(sql.arg("d.CostPrice"), {id, l.item}).toDouble(), l.cost) << l.item;
        EXPECT_EQ(value(sql.arg("d.UnitID"), {id, l.item}).toLong(), 7) << l.item;
    }

    // Both returns, linked to the new invoice; the second, without a customer number, has none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RSaleInvoice WHERE InvSaleID = ?"), {id}), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT CustomerID FROM RSaleInvoice WHERE InvoiceNo = 301")).toLong(),
              customer);
    EXPECT_LE(value(QStringLiteral("SELECT CustomerID FROM RSaleInvoice WHERE InvoiceNo = 302")).toLong(), 0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM RSInvSData d JOIN RSaleInvoice r ON r.ID = d.InvoiceID "
                             "WHERE r.InvSaleID = ?"),
              {id}),
        2);
    // A return's cost is the invoice's old cost of the item.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("SELECT d.CostPrice FROM RSInvSData d JOIN RSaleInvoice r ON r.ID = "
                             "d.InvoiceID WHERE r.InvoiceNo = 302"))
            .toDouble(),
        2.0);
    // Returns leave the balance alone; the bar ran and ended empty; the record left the list.
    EXPECT_NEAR(debitOf(customer), net, 1e-9);
    EXPECT_FALSE(docBars.isEmpty());
    EXPECT_EQ(docBars.last(), 15);
    EXPECT_EQ(oldCount(s("ف_مبيعات")), 2);
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(InvoiceImport, CashSaleWithoutCustomerChangesNoBalanceAndKeepsTheOldName)
{
    show(3, 102);
    EXPECT_TRUE(imp.sales.returns.isEmpty());
    const double before = value(QStringLiteral("SELECT IFNULL(SUM(Debit), 0) FROM Customer")).toDouble();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    EXPECT_LE(value(QStringLiteral("SELECT CustomerID FROM SaleInvoice WHERE InvoiceNo = 102")).toLong(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT CustomerName FROM SaleInvoice WHERE InvoiceNo = 102")).toString(),
              s("نقدي"));
    EXPECT_EQ(value(QStringLiteral("SELECT Payment FROM SaleInvoice WHERE InvoiceNo = 102")).toLong(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT IFNULL(SUM(Debit), 0) FROM Customer")).toDouble(), before);
}

TEST_F(InvoiceImport, InvoiceWithoutLinesAndNoCashBox)
{
    addOld(s("ف_مبيعات"),
           {1, 150, 0, s("نقدي"), -1, 0.0, 0.0, 0.0, "", "2023-05-01 00:00:00", "2023-05-01 00:00:00"});
    addOld(s("ف_مشتروات"),
           {1, 250, 0, s("مورد"), -1, 0.0, 0.0, 0.0, "", "2023-05-01 00:00:00", "2023-05-01 00:00:00"});
    // No cash box chosen: the message, nothing written, the run ends.
    imp.CboCashier[0].chosen = -1;
    show(3, 150);
    EXPECT_EQ(imp.importOne(), RecordOutcome::Stopped);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], s("يجب تحديد حساب الصندوق"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice")), 0);
    // With the box: a sales invoice without lines is a header alone.
    imp.CboCashier[0].chosen = 0;
    show(3, 150);
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo = 150")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SInvSData")), 0);
    // A purchase invoice without lines is refused by its form: shown, nothing stored, still listed.
    show(4, 250);
    boxes.clear();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Failed);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Err:"))) << boxes[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BuyInvoice")), 0);
    EXPECT_EQ(oldCount(s("ف_مشتروات")), 2);
    EXPECT_EQ(
        value(QStringLiteral("SELECT IFNULL(MAX(fLocked), 0) FROM LockTables WHERE TableName = 'BuyInvoice'"))
            .toLong(),
        0);
}

TEST_F(InvoiceImport, OldLinesWithoutAnItemNumberAreLeftOutAndSaid)
{
    addOld(s("ف_مبيعات"),
           {1, 160, 0, s("نقدي"), -1, 0.0, 0.0, 0.0, "", "2023-05-01 00:00:00", "2023-05-01 00:00:00"});
    addOld(s("ف1_مبيعات"), {1, 160, "A001", s("بدون وصف"), 2.0, 5.4});
    addOld(s("ف1_مبيعات"), {1, 160, "", s("سطر بلا رقم"), 1.0, 9.0});
    addOld(s("ف1_مبيعات"), {1, 160, platform::Variant::null(), s("سطر آخر"), 1.0, 9.0});
    addOld(s("ف1_مبيعات"), {1, 160, "  ", s("ثالث"), 1.0, 9.0});
    const qint64 items = count(QStringLiteral("SELECT COUNT(*) FROM Category"));
    show(3, 160);
    boxes.clear();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    // Once for the invoice, with the item number's own message.
    EXPECT_EQ(boxes, QStringList{s("إدخل رقم الصنف")});
    // No item without a number, and only the numbered line stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category WHERE trim(IFNULL(CategoryNo, '')) = ''")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category")), items + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SInvSData d JOIN SaleInvoice i ON i.ID = d.InvoiceID "
                                   "WHERE i.InvoiceNo = 160")),
              1);
    // Directly, an empty number gives no item.
    EXPECT_EQ(imp.EnsureCategory(QString()), 0);
    EXPECT_EQ(imp.EnsureCategory(QStringLiteral(" ")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category")), items + 1);
}

namespace {

struct ReplaceCase
{
    const char* name;
    bool sales;
    QList<int> answers; // given at the prompt, in order
    bool replaced;
    RecordOutcome outcome;
};

class InvoiceReplace : public InvoiceImport, public ::testing::WithParamInterface<ReplaceCase>
{
};

} // namespace

TEST_P(InvoiceReplace, ExistingInvoiceOfTheSameNumber)
{
    const ReplaceCase& c = GetParam();
    const int tab = c.sales ? 3 : 4;
    const int number = c.sales ? 101 : 201;
    const QString table = c.sales ? QStringLiteral("SaleInvoice") : QStringLiteral("BuyInvoice");
    const QString returns = c.sales ? QStringLiteral("RSaleInvoice") : QStringLiteral("RBuyInvoice");
    const QString link = c.sales ? QStringLiteral("InvSaleID") : QStringLiteral("InvBuyID");
    // Another workstation holds the "SaleInvoice" flag (the sales forms lock "Sales"); the import's
    // checks may not clear it. ("BuyInvoice" is the purchase form's own lock, taken as the form takes it.)
    cnn().execute(QStringLiteral("DELETE FROM LockTables WHERE TableName = 'SaleInvoice'"));
    cnn().execute(QStringLiteral("INSERT INTO LockTables (TableName, fLocked) VALUES ('SaleInvoice', -1)"));

    show(tab, number);
    ASSERT_EQ(imp.importInvoice(c.sales), RecordOutcome::Written) << boxes.join("|").toStdString();
    const int64_t oldId =
        value(QStringLiteral("SELECT ID FROM %1 WHERE InvoiceNo = ?").arg(table), {number}).toLong();
    const int64_t customer = customerNo12();
    const double debit = c.sales ? debitOf(customer) : 0;
    const qint64 returnCount = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(returns));
    ASSERT_GT(returnCount, 0);

    prompt = import::ScriptedReplacePrompt(c.answers);
    imp.ImportAnswer = -1;
    show(tab, number);
    EXPECT_EQ(imp.importInvoice(c.sales), c.outcome);
    EXPECT_EQ(prompt.asked().size(), c.answers.size());
    EXPECT_EQ(prompt.asked()[0].first, s("رقم الفاتورة:") + QString::number(number));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE InvoiceNo = ?").arg(table), {number}), 1);
    const int64_t nowId =
        value(QStringLiteral("SELECT ID FROM %1 WHERE InvoiceNo = ?").arg(table), {number}).toLong();
    EXPECT_EQ(nowId != oldId, c.replaced);
    // The old file's returns are there once, linked to the invoice that is there now.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(returns)), returnCount);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(returns, link), {nowId}),
              returnCount);
    // The customer's debit is as if the invoice had been written once.
    if (c.sales) {
        EXPECT_NEAR(debitOf(customer), debit, 1e-9);
    }
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0 AND TableName = 'SaleInvoice'")),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, InvoiceReplace,
    ::testing::Values(ReplaceCase{"sales_replace", true, {1}, true, RecordOutcome::Written},
                      ReplaceCase{"sales_keep", true, {2}, false, RecordOutcome::Kept},
                      ReplaceCase{"sales_replace_all", true, {3}, true, RecordOutcome::Written},
                      ReplaceCase{"sales_keep_all", true, {4}, false, RecordOutcome::Kept},
                      ReplaceCase{"sales_cancel", true, {5}, false, RecordOutcome::Stopped},
                      ReplaceCase{"sales_closed_asked_again", true, {0, 1}, true, RecordOutcome::Written},
                      ReplaceCase{"buy_replace", false, {1}, true, RecordOutcome::Written},
                      ReplaceCase{"buy_keep", false, {2}, false, RecordOutcome::Kept},
                      ReplaceCase{"buy_replace_all", false, {3}, true, RecordOutcome::Written},
                      ReplaceCase{"buy_keep_all", false, {4}, false, RecordOutcome::Kept},
                      ReplaceCase{"buy_cancel", false, {5}, false, RecordOutcome::Stopped},
                      ReplaceCase{"buy_closed_asked_again", false, {0, 1}, true, RecordOutcome::Written}),
    [](const ::testing::TestParamInfo<ReplaceCase>& i) { return std::string(i.param.name); });

TEST_F(InvoiceImport, ImportAllAsksAgainAfterKeepAndWritesNewNumbersAfterKeepAll)
{
    // Two purchase invoices already in the branch: answer 2 for the first asks again at the second.
    addOld(s("ف_مشتروات"), {1, 202, 5, s("شركة التوريد"), 0, 9.0, 0.0, 9.0, "", "2023-08-01 00:00:00",
                            "2023-08-01 00:00:00"});
    addOld(s("ف1_مشتروات"), {1, 202, "A003", s("صابون"), 2.0, 4.5});
    imp.tab = 4;
    imp.openOldRs();
    imp.importAll();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BuyInvoice")), 2) << boxes.join("|").toStdString();
    for (int no : {201, 202})
        addOld(s("ف_مشتروات"), {1, no, 5, s("شركة التوريد"), 0, 9.0, 0.0, 9.0, "", "2023-08-01 00:00:00",
                                "2023-08-01 00:00:00"});
    prompt = import::ScriptedReplacePrompt({2, 2});
    imp.openOldRs();
    imp.importAll();
    EXPECT_EQ(prompt.asked().size(), 2);
    EXPECT_EQ(oldCount(s("ف_مشتروات")), 0);

    // Sales: keep all at the first existing number, and a new number is still written.
    show(3, 101);
    ASSERT_EQ(imp.importInvoice(true), RecordOutcome::Written);
    prompt = import::ScriptedReplacePrompt({4});
    imp.openOldRs();
    imp.importAll();
    EXPECT_EQ(prompt.asked().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo = 101")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo IN (102, 103)")), 2);
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(InvoiceImport, HijriCompanyStoresTheOldDateInHijriTextAndTheViewTurnsHijriOnceAFormHasLoaded)
{
    cnn().execute(QStringLiteral("UPDATE SysInfo SET CalndrType = 1"));
    import::entry::forms().unloadAll();
    show(3, 102);
    EXPECT_EQ(imp.sales.Date, "2023/12/31");
    ASSERT_EQ(imp.importInvoice(true), RecordOutcome::Written) << boxes.join("|").toStdString();
    // 31 December 2023 is 18 Jumada al-Akhirah 1445.
    const QString stored =
        value(QStringLiteral("SELECT fDate FROM SaleInvoice WHERE InvoiceNo = 102")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("1445/06/1"))) << stored.toStdString();
    EXPECT_EQ(stored,
              dates::writeDate(dates::gregorianToJdn(2023, 12, 31), dates::DateForm::Full, dates::HijriCode));
    // The form's Load has put the company's calendar in force: the views now show Hijri dates too.
    show(3, 101);
    EXPECT_EQ(imp.sales.Date,
              dates::writeDate(dates::gregorianToJdn(2023, 1, 1), dates::DateForm::Full, dates::HijriCode));
}

// A line's item is the target branch's item of its number, or a placeholder made for it: the item
// never comes back 0. When the placeholder cannot be made (another workstation holds the file
// longer than the wait), the whole invoice is refused rather than stored without that line.
TEST_F(InvoiceImport, ALineWhosePlaceholderItemCannotBeMadeLeavesTheInvoiceUnwritten)
{
    show(3, 102); // a cash sale of one line of A001, which the company does not hold yet
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category")), 0);
    auto other = platform::Connection::open(company.path());
    other->beginImmediate();
    const int wait = cnn().busyTimeout();
    cnn().setBusyTimeout(50);
    boxes.clear();
    const RecordOutcome outcome = imp.importOne();
    cnn().setBusyTimeout(wait);
    other->rollback();
    EXPECT_EQ(outcome, RecordOutcome::Failed);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Err:"))) << boxes[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SInvSData")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0")), 0);
    EXPECT_EQ(oldCount(s("ف_مبيعات")), 3); // the invoice stays listed

    // Once the file is free the same invoice is written whole with its item.
    show(3, 102);
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written) << boxes.join("|").toStdString();
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM SInvSData d JOIN SaleInvoice s ON s.ID = d.InvoiceID "
                             "JOIN Category c ON c.CategoryID = d.CategoryID WHERE s.InvoiceNo = 102 "
                             "AND c.CategoryNo = 'A001' AND d.CategoryID <> 0")),
        1);
}

// An old line whose price is beyond the currency range: the invoice is refused as an overflow
// before its customer or items are found or made, and stays listed.
TEST_F(InvoiceImport, AnOldAmountBeyondTheCurrencyRangeLeavesNothingBehind)
{
    addOld(s("ف_مبيعات"), {1, 160, 12, s("مؤسسة النور"), 0, 1e300, 0.0, 1e300, "", "2023-05-01 00:00:00",
                          "2023-05-01 00:00:00"});
    addOld(s("ف1_مبيعات"), {1, 160, "A001", s("بدون وصف"), 1.0, 1e300});
    const qint64 customers = count(QStringLiteral("SELECT COUNT(*) FROM Customer"));
    show(3, 160);
    boxes.clear();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Failed);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Err:6\n" + s("قيمة خارج الحدود المسموح بها")) &&
                boxes[0].contains(QStringLiteral("Grid1(1,5)")))
        << boxes[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Customer")), customers);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0")), 0);
    EXPECT_EQ(oldCount(s("ف_مبيعات")), 4);
}
