// The sales return form: its recompute, the rows it writes, its undo question and keys, its
// failures, and the registry that unloads it on Exit.
#include "entry_fixture.h"

#include "import/entry/FrmInvSales_R.h"
#include "import/entry/entry_registry.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

using namespace entrytest;
using namespace import::entry;
namespace ui = platform::ui;

namespace {

// One FrmInvSales_R is made at the first prepared call with that call's format. Later calls reuse
// it, so their format changes only the text the fill writes.
class ReturnTest : public EntryTest
{
public:
    FrmInvSales_R& prepared(const std::vector<Line>& lines, const QString& discount = QStringLiteral("0"),
                            const QString& fmt = QStringLiteral("0.00"),
                            const QString& number = QStringLiteral("3"))
    {
        if (!form) {
            form = std::make_unique<FrmInvSales_R>(makeContext(fmt));
            form->Load();
        }
        // Each document opens branch 1 and presses Add before the fill, so it is entered as a new
        // return.
        form->vBrnID = 1;
        form->OpenMyRec();
        form->Cmd_Add.press("Cmd_Add");
        // The importer's fill, in its order, then the recompute.
        fillReturn(lines, discount, fmt, number);
        return *form;
    }
    // Writes the grid column by column: 11 item, 2 text, 4 quantity, 5 price, 6 and 8 gross, 9
    // unit, 10 quantity, 12 hide mark, 13 price and 14 "0". The row count is the lines plus the
    // header row and the empty entry row.
    void fillReturn(const std::vector<Line>& lines, const QString& discount, const QString& fmt,
                    const QString& number)
    {
        FrmInvSales_R& f = *form;
        f.CboPayment.ListIndex = 1;
        f.vCashierID = 5;
        f.txtDate1.setDateValue(QStringLiteral("2024/03/12"));
        f.txtTime1.setTimeValue(QStringLiteral("11:00"));
        f.txtfNo.Text = number;
        // This tag is stored as the return's InvSaleID, 44 in TheRowsWritten.
        f.txtSaleNo.Tag = QStringLiteral("44");
        f.Grid1.setRows(static_cast<int>(lines.size()) + 2);
        double total = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            const Line& l = lines[i];
            const double gross = readNumber(l.qty) * readNumber(l.price);
            total += gross;
            f.Grid1.setTextMatrix(r, 11, QString::number(l.item));
            f.Grid1.setTextMatrix(r, 2, l.text);
            f.Grid1.setTextMatrix(r, 4, l.qty);
            f.Grid1.setTextMatrix(r, 5, amountText(readNumber(l.price), fmt));
            f.Grid1.setTextMatrix(r, 6, amountText(gross, fmt));
            f.Grid1.setTextMatrix(r, 8, amountText(gross, fmt));
            f.Grid1.setTextMatrix(r, 9, QStringLiteral("1"));
            f.Grid1.setTextMatrix(r, 10, l.qty);
            f.Grid1.setTextMatrix(r, 12, l.hide);
            f.Grid1.setTextMatrix(r, 13, amountText(readNumber(l.price), fmt));
            f.Grid1.setTextMatrix(r, 14, QStringLiteral("0"));
        }
        // Both the total and the amount label start at the gross, and the discount box holds the
        // raw text, a percentage included.
        f.lblTotal.Text = amountText(total, fmt);
        f.txtDiscount2.Text = discount;
        f.lblAmount.Text = amountText(total, fmt);
        // Key 13 (Enter) in the discount box runs the recompute that spreads the discount.
        f.txtDiscount2_KeyPress(13);
    }
    void expectNothingOpen()
    {
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QStringLiteral("RSales")));
    }
    std::unique_ptr<FrmInvSales_R> form;
};

TEST_F(ReturnTest, ADiscountLeavesTheStoredTotalsWhole)
{
    for (const QString fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        SCOPED_TRACE(fmt.toStdString());
        // The table is cleared and the form reset each round, so number "3" is free and the form
        // is loaded at the new format.
        cnn().execute(QStringLiteral("DELETE FROM RSaleInvoice"));
        form.reset();
        // The gross is 120 + 2 × 40 = 200, and 10 is shared by gross: 120 takes 6, leaving 114,
        // and 80 takes 4.
        FrmInvSales_R& f = prepared({{"1", "120"}, {"2", "40"}}, QStringLiteral("10"), fmt);
        // The amount label stays at the gross of 200, and the stored header and line totals and
        // nets stay whole.
        EXPECT_EQ(f.lblAmount.Text, amountText(200, fmt));
        EXPECT_EQ(readNumber(f.Grid1.TextMatrix(1, 7)) + readNumber(f.Grid1.TextMatrix(2, 7)), 10.0);
        EXPECT_EQ(f.Grid1.TextMatrix(1, 17), amountText(114, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(1, 13), amountText(114, fmt)); // reached exactly: actual prices
        f.Cmd_Save.press("Cmd_Save");
        EXPECT_EQ(cnn().scalar(QStringLiteral("SELECT Net FROM RSaleInvoice")).toDouble(), 200.0);
        EXPECT_EQ(cnn().scalar(QStringLiteral("SELECT sum(Total) FROM RSInvSData")).toDouble(), 200.0);
        EXPECT_EQ(cnn().scalar(QStringLiteral("SELECT sum(Net) FROM RSInvSData")).toDouble(), 200.0);

        // A second return of 200 at "5%" turns the box into the amount 10 in the form's format.
        prepared({{"1", "200"}}, QStringLiteral("5%"), fmt, QStringLiteral("4"));
        EXPECT_EQ(f.txtDiscount2.Text,
                  fmt == QLatin1String("0.00") ? QStringLiteral("10.00") : QStringLiteral("10.000"));
    }
}

TEST_F(ReturnTest, TheRowsWritten)
{
    // 0.5 × 10 with "x#y" stores description "y" and total 5. The quantity-0 line is dropped, and
    // 2 × 3 adds 6, so the header net is 11.
    FrmInvSales_R& f = prepared({{"0.5", "10", 1, QStringLiteral("x#y")}, {"0", "10", 2}, {"2", "3", 2}});
    f.Cmd_Save.press("Cmd_Save");
    EXPECT_EQ(f.EditMode, QString());
    EXPECT_EQ(f.formState(), 2);
    expectNothingOpen();
    auto h = cnn().prepare(
        QStringLiteral("SELECT UserID, InvoiceNo, fDate, fTime, CustomerID, Payment, CashierAccID, "
                       "BranchID, note, Net, InvSaleID, SaleManID, SMInvNo, SMInvDate FROM RSaleInvoice"));
    ASSERT_TRUE(h.step());
    // CustomerID is -1 because the return sets no party. Payment 1, cashier 5, date, time, number
    // 3 and InvSaleID 44 come from fillReturn.
    const QStringList expected = {"0", "3", "2024/03/12", "11:00", "-1", "1", "5",
                                  "1", "",  "11",         "44",    "-1", "",  ""};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(h.column(c).text(), expected[c]) << c;
    auto l =
        cnn().prepare(QStringLiteral("SELECT CategoryID, Description, Quantity, ActualQty, Price, Total, Net "
                                     "FROM RSInvSData ORDER BY ID"));
    ASSERT_TRUE(l.step());
    const QStringList first = {"1", "y", "0.5", "0.5", "10", "5", "5"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(l.column(c).text(), first[c]) << c;
    ASSERT_TRUE(l.step());
    EXPECT_EQ(l.column(2).text(), "2");
    EXPECT_FALSE(l.step()); // the 0 quantity and the empty last row are skipped
}

TEST_F(ReturnTest, TwoReturnsOfOneNumberKeepTheirOwnLines)
{
    // Both returns carry number "3". Each header still has its own lines, 1 + 2 = 3, and none is
    // empty.
    prepared({{"1", "10"}}).Cmd_Save.press("Cmd_Save");
    prepared({{"1", "10"}, {"1", "20"}}).Cmd_Save.press("Cmd_Save");
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM RSaleInvoice h WHERE (SELECT count(*) FROM RSInvSData l "
                             "WHERE l.InvoiceID = h.ID) = 0")),
        0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSInvSData")), 3);
}

TEST_F(ReturnTest, AFailingLineOrAReplacementStoresNothingAndFreesTheFlag)
{
    // Aborts every line insert, so the save fails after its header is written and must store
    // nothing.
    cnn().execute(QStringLiteral(
        "CREATE TRIGGER refuse AFTER INSERT ON RSInvSData BEGIN SELECT RAISE(ABORT, 'x'); END"));
    EXPECT_ANY_THROW(prepared({{"1", "10"}}).Cmd_Save.press("Cmd_Save"));
    cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSaleInvoice")), 0);
    expectNothingOpen();
    // Returns are never replaced on their own.
    EXPECT_THROW(prepared({{"1", "10"}}).SaveReplacing(1), EntryError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSaleInvoice")), 0);
    expectNothingOpen();
    form->Cmd_Save.press("Cmd_Save");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSInvSData")), 1);
}

TEST_F(ReturnTest, TheUndoQuestionAndTheKeys)
{
    FrmInvSales_R& f = prepared({{"1", "10"}});
    // With "No" as the answer, Esc (27) asks the undo question once and keeps the return in state
    // 1 and "Add" mode.
    answer = ui::vbNo;
    f.Form_KeyDown(27);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("هل تريد التراجع حقاً ؟"));
    // The question has Yes and No buttons, No as the default, and the question icon.
    EXPECT_EQ(askedStyle, ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion);
    EXPECT_EQ(f.formState(), 1);
    EXPECT_EQ(f.EditMode, QStringLiteral("Add"));
    // F2 while Cmd_Add is disabled, F5 while Cmd_Save is hidden: nothing.
    f.Form_KeyDown(113);
    EXPECT_EQ(f.Grid1.Rows(), 3);
    f.Cmd_Save.Visible = false;
    f.Form_KeyDown(116);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSaleInvoice")), 0);
    f.Cmd_Save.Visible = true;
    answer = ui::vbYes;
    // In state 1, Exit with "Yes" undoes: the state goes to 2, EditMode empties, and nothing is
    // unloaded.
    f.Cmd_Exit.press("Cmd_Exit");
    EXPECT_EQ(f.formState(), 2);
    EXPECT_EQ(f.EditMode, QString());
    EXPECT_FALSE(f.unloadRequested());
    // F5 in state 2: Cmd_Save is disabled.
    f.Form_KeyDown(116);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSaleInvoice")), 0);
    // F2 in state 2 starts a new return.
    f.Form_KeyDown(113);
    EXPECT_EQ(f.formState(), 1);
    EXPECT_EQ(f.Grid1.Rows(), 2);
}

TEST_F(ReturnTest, TheRegistryGivesAFreshFormAfterAnExitThatUnloads)
{
    // The registry builds each form by name with a context from this lambda. While a form is
    // loaded, the same name returns the same object.
    FormRegistry registry([this] { return makeContext(); });
    EntryFrame& r1 = registry.form(QStringLiteral("FrmInvSales_R"));
    EXPECT_TRUE(r1.isLoaded());
    r1.vBrnID = 1;
    r1.OpenMyRec();
    r1.vCashierID = 77;
    EXPECT_EQ(&registry.form(QStringLiteral("FrmInvSales_R")), &r1);
    // The return's Exit in state 2 unloads the form. The next lookup loads a fresh one, with
    // cashier 0 and state 0.
    r1.Cmd_Exit.press("Cmd_Exit"); // state 2: unloads
    EXPECT_FALSE(registry.isLoaded(QStringLiteral("FrmInvSales_R")));
    EntryFrame& r2 = registry.form(QStringLiteral("FrmInvSales_R"));
    EXPECT_EQ(r2.vCashierID, 0);
    EXPECT_EQ(r2.formState(), 0); // Load ran again

    EntryFrame& s = registry.form(QStringLiteral("FrmInvSales"));
    s.vCashierID = 9;
    // The invoice's Exit only hides the form, so cashier 9 survives. An explicit unload gives a
    // new form.
    s.Cmd_Exit.press("Cmd_Exit"); // only hides
    EXPECT_EQ(registry.form(QStringLiteral("FrmInvSales")).vCashierID, 9);
    registry.unload(QStringLiteral("FrmInvSales"));
    EXPECT_EQ(registry.form(QStringLiteral("FrmInvSales")).vCashierID, 0);
    // An unknown form name throws EntryError.
    EXPECT_THROW(registry.form(QStringLiteral("FrmNope")), EntryError);
}

} // namespace
