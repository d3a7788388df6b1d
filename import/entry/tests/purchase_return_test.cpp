// The purchase return form: its recompute, the rows it writes, what New keeps, its failures, its
// undo question and keys, and the registry that unloads it on Exit.
#include "purchase_fixture.h"

#include "import/entry/FrmInvBuy_R.h"
#include "import/entry/entry_registry.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

using namespace entrytest;
using namespace import::entry;
namespace ui = platform::ui;

namespace {

// Keeps one form across calls, so a later opened() acts as New on the same form and the tests can
// check what New keeps.
class BuyReturnTest : public PurchaseTest
{
public:
    // The amount format is passed in the context at construction, so the form is rebuilt and
    // loaded only when none exists or its format differs. Every call then opens branch 1 and
    // presses Cmd_Add, leaving the form in state 1 with EditMode "Add".
    FrmInvBuy_R& opened(const QString& fmt = QStringLiteral("0.00"))
    {
        if (!form || form->ctx().AmountFormat != fmt) {
            form = std::make_unique<FrmInvBuy_R>(makeContext(fmt));
            form->Load();
        }
        form->vBrnID = 1;
        form->OpenMyRec();
        form->Cmd_Add.press("Cmd_Add");
        return *form;
    }
    // The txtBuyNo tag is what the save stores as InvBuyID (TheRowsWritten checks 77), so each
    // prepared return refers to invoice 44.
    FrmInvBuy_R& prepared(const std::vector<BuyLine>& lines, const QString& discount = QStringLiteral("0"),
                          const QString& fmt = QStringLiteral("0.00"),
                          const QString& number = QStringLiteral("3"))
    {
        FrmInvBuy_R& f = opened(fmt);
        f.txtBuyNo.Tag = QStringLiteral("44");
        fillPurchase(f, number, lines, discount, fmt);
        return f;
    }
    // Run after a save or a failure: no transaction may be left open and the RBuyInvoice flag must
    // be cleared.
    void expectNothingOpen()
    {
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QStringLiteral("RBuyInvoice")));
    }
    int64_t headers() { return count(QStringLiteral("SELECT count(*) FROM RBuyInvoice")); }
    // Null until the first opened(); the discount test resets it so each format starts with a
    // fresh form.
    std::unique_ptr<FrmInvBuy_R> form;
};

TEST_F(BuyReturnTest, TheDiscountIsSpreadButTheReturnIsStoredAtItsAmounts)
{
    for (const QString& fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        SCOPED_TRACE(fmt.toStdString());
        form.reset();
        FrmInvBuy_R& f = prepared({{"2", "50"}, {"1", "50"}}, QStringLiteral("15"), fmt);
        // The whole discount is spread in a single pass.
        EXPECT_EQ(f.lastSpreadPasses(), 1);
        EXPECT_EQ(f.Grid1.TextMatrix(1, 17), amountText(90, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(2, 17), amountText(45, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(1, 7), amountText(10, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(1, 13), amountText(45, fmt)); // 90 / 2
        EXPECT_EQ(f.Grid1.TextMatrix(2, 13), amountText(45, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(1, 8), amountText(100, fmt)); // the invoice's net column is not touched
        EXPECT_EQ(f.lblAmount.Text, amountText(150, fmt));
        const int64_t id = f.Save();
        EXPECT_EQ(row(QStringLiteral("SELECT Net FROM RBuyInvoice WHERE ID = ?"), {id}), QStringList{"150"});
        EXPECT_EQ(
            rows(QStringLiteral("SELECT Total, ActualPrice FROM RBInvData WHERE InvoiceID = ? ORDER BY ID"),
                 {id}),
            (QStringList{"100|45", "50|45"}));

        // A discount of 0 only resets the lines.
        prepared({{"2", "50"}, {"1", "20"}}, QStringLiteral("0"), fmt);
        EXPECT_EQ(f.Grid1.TextMatrix(1, 17), amountText(100, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(2, 17), amountText(20, fmt));
        // Column 7 shows a zero amount, which in these formats is the format text itself.
        EXPECT_EQ(f.Grid1.TextMatrix(2, 7), fmt);
        EXPECT_EQ(f.Grid1.TextMatrix(2, 0), QStringLiteral("2"));
        EXPECT_EQ(f.Grid1.TextMatrix(1, 13), amountText(50, fmt)); // the caller's price
        EXPECT_EQ(f.lblAmount.Text, amountText(120, fmt));

        // A percentage of the total label.
        prepared({{"1", "150"}}, QStringLiteral("10%"), fmt);
        // 10% of the 150 total is 15, which leaves 150 − 15 = 135 on the single line.
        EXPECT_EQ(f.txtDiscount2.Text, amountText(15, fmt));
        EXPECT_EQ(f.Grid1.TextMatrix(1, 17), amountText(135, fmt));
    }
}

TEST_F(BuyReturnTest, TheRowsWritten)
{
    // A snapshot of the tables a return must not touch, compared again after the save and after
    // the delete.
    const QString untouched = untouchedTables();
    FrmInvBuy_R& f = opened();
    fillPurchase(f, QStringLiteral("12"),
                 {{"0.5", "10", 1, QStringLiteral("صنف#white"), QStringLiteral("3")},
                  {"2.5", "4", 2, QStringLiteral("a#b#c")},
                  {"0", "9", 2}},
                 QStringLiteral("0"), QStringLiteral("0.00"));
    // A row with a quantity but no item ID (an item the importer did not match).
    f.Grid1.setRows(6);
    // The unmatched row is stored with CategoryID 0, an empty description, UnitID 0 and
    // ActualPrice 0; its 3 brings Net to 5 + 10 + 3 = 18.
    f.Grid1.setTextMatrix(4, 4, QStringLiteral("1"));
    f.Grid1.setTextMatrix(4, 5, QStringLiteral("3.00"));
    f.Grid1.setTextMatrix(4, 6, QStringLiteral("3.00"));
    // Row 1's expiry date is stored as its ExpireDate; the other rows store it empty.
    f.Grid1.setTextMatrix(1, 16, QStringLiteral("2025/01/31"));
    f.txtBuyNo.Tag = QStringLiteral("77");
    f.vProviderID = 12;
    f.CboPayment.ListIndex = 1;
    f.txtTime1.setTimeValue(QStringLiteral("10:20"));
    // Enter (key 13) in the discount box.
    f.txtDiscount2_KeyPress(13);
    f.Cmd_Save.press("Cmd_Save");
    const int64_t id = f.savedId();
    // After a save the form leaves edit mode for state 2 and clears its Tag.
    EXPECT_EQ(f.EditMode, QString());
    EXPECT_EQ(f.formState(), 2);
    EXPECT_EQ(f.Tag, QString());
    expectNothingOpen();
    // Values not set in this test come from fillPurchase in the fixture.
    EXPECT_EQ(row(QStringLiteral("SELECT UserID, InvoiceNo, fDate, fTime, ProviderID, Payment, CashierAccID, "
                                 "BranchID, note, Net, InvBuyID FROM RBuyInvoice WHERE ID = ?"),
                  {id}),
              (QStringList{"0", "12", "2024/03/11", "10:20", "12", "1", "5", "1", "ملاحظة", "18", "77"}));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT InvoiceID, CategoryID, Description, UnitID, Quantity, Price, Total, "
                            "ActualPrice, ExpireDate FROM RBInvData ORDER BY ID")),
        (QStringList{QStringLiteral("%1|1|white|3|0.5|10|5|10|2025/01/31").arg(id),
                     QStringLiteral("%1|2|b#c|1|2.5|4|10|4|").arg(id),
                     QStringLiteral("%1|0||0|1|3|3|0|").arg(id)}));

    // New keeps the payment combo, the total and the discount; "0" in the invoice tag stores 0; an
    // empty grid saves a header alone, an empty date an empty fDate.
    f.txtDiscount2.Text = QStringLiteral("4");
    // Acting as New: the provider resets to -1, the invoice tag to "0", and the grid to one empty
    // line.
    opened();
    EXPECT_EQ(f.CboPayment.ListIndex, 1);
    EXPECT_EQ(f.lblTotal.Text, QStringLiteral("15.00"));
    EXPECT_EQ(f.txtDiscount2.Text, QStringLiteral("4"));
    EXPECT_EQ(f.vProviderID, -1);
    EXPECT_EQ(f.txtBuyNo.Tag, QStringLiteral("0"));
    EXPECT_EQ(f.Grid1.Rows(), 2);
    f.txtDate1.setDateValue(QString());
    f.txtfNo.Text = QStringLiteral("12");
    // Saves a header alone: the empty date becomes an empty fDate, tag "0" becomes 0, and Net is
    // 0.
    const int64_t bare = f.Save();
    EXPECT_EQ(
        row(QStringLiteral("SELECT fDate, InvBuyID, ProviderID, Net FROM RBuyInvoice WHERE ID = ?"), {bare}),
        (QStringList{"", "0", "-1", "0"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBInvData WHERE InvoiceID = ?"), {bare}), 0);
    // Two returns of one number keep their own lines.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBInvData WHERE InvoiceID = ?"), {id}), 3);
    EXPECT_EQ(untouchedTables(), untouched);
    // Deleting a header takes its lines and nothing else.
    cnn().execute(QStringLiteral("DELETE FROM RBuyInvoice WHERE ID = ?"), {id});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBInvData")), 0);
    EXPECT_EQ(untouchedTables(), untouched);
}

// The trigger aborts the second line insert. The whole save, including its header and first line,
// is undone, and the error leaves the button press as an exception.
TEST_F(BuyReturnTest, AFailingLineOrAReplacementStoresNothingAndFreesTheFlag)
{
    cnn().execute(
        QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON RBInvData WHEN "
                       "(SELECT count(*) FROM RBInvData) >= 2 BEGIN SELECT RAISE(ABORT, 'x'); END"));
    EXPECT_ANY_THROW(prepared({{"1", "10"}, {"1", "5"}}).Cmd_Save.press("Cmd_Save"));
    cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBInvData")), 0);
    expectNothingOpen();
    // Returns are never replaced on their own.
    EXPECT_THROW(prepared({{"1", "10"}}).SaveReplacing(1), EntryError);
    EXPECT_EQ(headers(), 0);
    expectNothingOpen();
    form->Cmd_Save.press("Cmd_Save");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBInvData")), 1);
}

// Escape asks the undo question while editing. Answering No keeps state 1 and Add.
TEST_F(BuyReturnTest, TheUndoQuestionTheKeysAndTheRegistry)
{
    FormRegistry registry([this] { return makeContext(); });
    auto& f = static_cast<FrmInvBuy_R&>(registry.form(QStringLiteral("FrmInvBuy_R")));
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    fillPurchase(f, QStringLiteral("4"), {{"1", "10"}}, QStringLiteral("0"), QStringLiteral("0.00"));
    answer = ui::vbNo;
    f.Form_KeyDown(27);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("هل تريد التراجع حقاً ؟"));
    EXPECT_EQ(askedStyle, ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion);
    EXPECT_EQ(f.formState(), 1);
    EXPECT_EQ(f.EditMode, QStringLiteral("Add"));
    // F2 while Cmd_Add is disabled, F5 while Cmd_Save is hidden: nothing.
    f.Form_KeyDown(113);
    EXPECT_EQ(f.Grid1.Rows(), 3);
    f.Cmd_Save.Visible = false;
    f.Form_KeyDown(116);
    EXPECT_EQ(headers(), 0);
    f.Cmd_Save.Visible = true;
    // F5 visible and enabled saves.
    f.Form_KeyDown(116);
    EXPECT_EQ(headers(), 1);
    EXPECT_EQ(f.formState(), 2);
    // F5 in state 2: Cmd_Save is disabled; F2 with Cmd_Add hidden: nothing.
    f.Form_KeyDown(116);
    f.Cmd_Add.Visible = false;
    f.Form_KeyDown(113);
    EXPECT_EQ(f.formState(), 2);
    f.Cmd_Add.Visible = true;
    f.Form_KeyDown(113);
    EXPECT_EQ(f.formState(), 1);
    // Exit with Yes undoes back to state 2 but keeps the form loaded. Escape in state 2 then
    // unloads it without asking, so only two questions were asked in all.
    answer = ui::vbYes;
    f.Cmd_Exit.press("Cmd_Exit");
    EXPECT_EQ(f.formState(), 2);
    EXPECT_EQ(f.EditMode, QString());
    EXPECT_TRUE(registry.isLoaded(QStringLiteral("FrmInvBuy_R")));
    f.vCashierID = 77;
    f.Form_KeyDown(27); // state 2: unloads
    EXPECT_FALSE(registry.isLoaded(QStringLiteral("FrmInvBuy_R")));
    // A new instance is created: vCashierID is back to 0 and the state to 0.
    EntryFrame& fresh = registry.form(QStringLiteral("FrmInvBuy_R"));
    EXPECT_EQ(fresh.vCashierID, 0);
    EXPECT_EQ(fresh.formState(), 0);
    EXPECT_EQ(asked.size(), 2);
}

} // namespace
