// The purchase invoice form: its recompute against hand-worked cases, the rows it writes, its two
// checks, its failures, replacing an invoice with its returns, and its keys.
#include "purchase_fixture.h"

#include "import/entry/FrmInvBuy.h"
#include "import/entry/entry_registry.h"
#include "platform/data/connection.h"
#include "platform/ui/test_driver.h"

using namespace entrytest;
using namespace import::entry;

namespace {

// One FrmInvBuy is kept across calls to opened() and is rebuilt only when the amount format
// changes. Tests therefore refill the same form object several times.
class BuyTest : public PurchaseTest
{
public:
    // Every call resets the form to a new invoice: branch 1, OpenMyRec, then Add. This holds
    // whatever the form held before.
    FrmInvBuy& opened(const QString& fmt = QStringLiteral("0.00"))
    {
        // A new form is built on the first call or when fmt differs. For example, going from
        // "0.00" to "0.000" replaces it, which also drops its earlier state.
        if (!form || form->ctx().AmountFormat != fmt) {
            form = std::make_unique<FrmInvBuy>(makeContext(fmt));
            form->Load();
        }
        form->vBrnID = 1;
        form->OpenMyRec();
        form->Cmd_Add.press("Cmd_Add");
        return *form;
    }
    // total and net default to null strings. fillPurchase then fills both labels with the sum of
    // the line amounts, so a test passes them only to model labels that disagree with the lines.
    FrmInvBuy& prepared(const std::vector<BuyLine>& lines, const QString& discount = QStringLiteral("0"),
                        const QString& fmt = QStringLiteral("0.00"),
                        const QString& number = QStringLiteral("7"), const QString& total = QString(),
                        const QString& net = QString())
    {
        FrmInvBuy& f = opened(fmt);
        fillPurchase(f, number, lines, discount, fmt, total, net);
        return f;
    }
    // Checked after every save, failed or not: no transaction may still be open and the BuyInvoice
    // flag must be clear.
    void expectNothingOpen()
    {
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QStringLiteral("BuyInvoice")));
    }
    int64_t headers() { return count(QStringLiteral("SELECT count(*) FROM BuyInvoice")); }
    int64_t lines() { return count(QStringLiteral("SELECT count(*) FROM BInvData")); }
    std::unique_ptr<FrmInvBuy> form;
};

TEST_F(BuyTest, DiscountsAgainstHandWorkedCases)
{
    struct Case
    {
        const char* name;
        std::vector<BuyLine> lines;
        QString discount, total, net;
        // Expected cells per line: discount (7), net (8), actual price (13); then the three labels.
        std::vector<std::array<double, 3>> cells;
        // The values expected in lblTotal, txtDiscount2 and lblAmount after the recompute, also
        // used for the stored header.
        double lblTotal, txtDiscount2, lblAmount;
        // Whether column 0 of each line is expected to end in '*'. It is false in every case here.
        bool marked = false;
    };
    // In "one pass", 15 on a gross of 150 is 10%. The 100 line takes 10 and the 50 line takes 5,
    // giving nets 90 and 45. The per-piece actual prices are 90/2=45 and 45/1=45.
    const std::vector<Case> cases = {
        // One pass at 10% reaches the discount exactly: actual prices are the nets per piece.
        {"one pass",
         {{"2", "50"}, {"1", "50"}},
         "15",
         "150",
         "150",
         {{10, 90, 45}, {5, 45, 45}},
         150,
         15,
         135},
        // The passes stop at 9.99; the completion takes the missing cent from the first largest net.
        {"thirds", {{"1", "10"}, {"1", "10"}, {"1", "10"}}, "10", "30", "30", {}, 30, 10, 20},
        // No total given: the discount is spread over the lines' own gross all the same.
        {"no total", {{"2", "50"}, {"1", "50"}}, "15", "0", "0", {{10, 90, 45}, {5, 45, 45}}, 150, 15, 135},
    };
    // The cases run in two and three decimals. opened() rebuilds the form only when the format
    // switches.
    for (const QString& fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + fmt.toStdString());
            FrmInvBuy& f = prepared(c.lines, c.discount, fmt, QStringLiteral("7"), c.total, c.net);
            // lastSpreadPasses counts the form's spreading passes. It must stay within 15, and a
            // discount that is an exact 10% must need just one pass.
            EXPECT_LE(f.lastSpreadPasses(), 15);
            if (QLatin1String(c.name) == QLatin1String("one pass")) {
                EXPECT_EQ(f.lastSpreadPasses(), 1);
            }
            // The "thirds" case has no expected cells, so this loop checks nothing for it. Its
            // cells are checked below.
            for (size_t i = 0; i < c.cells.size(); ++i) {
                const int r = static_cast<int>(i) + 1;
                EXPECT_EQ(f.Grid1.TextMatrix(r, 8), amountText(c.cells[i][1], fmt)) << r;
                EXPECT_EQ(readNumber(f.Grid1.TextMatrix(r, 7)), c.cells[i][0]) << r;
                EXPECT_EQ(f.Grid1.TextMatrix(r, 13), amountText(c.cells[i][2], fmt)) << r;
                EXPECT_EQ(f.Grid1.TextMatrix(r, 0).endsWith(u'*'), c.marked) << r;
            }
            // 10 over three lines of 10 gives 3.33 each, or 9.99 in all. The missing cent goes to
            // row 1, giving 3.34 + 3.33 + 3.33 = 10. In three decimals it is 3.334 + 3.333 +
            // 3.333.
            if (QLatin1String(c.name) == QLatin1String("thirds")) {
                const QString third =
                    fmt == QLatin1String("0.00") ? QStringLiteral("3.33") : QStringLiteral("3.333");
                const QString more =
                    fmt == QLatin1String("0.00") ? QStringLiteral("3.34") : QStringLiteral("3.334");
                EXPECT_EQ(f.Grid1.TextMatrix(1, 7), more);
                EXPECT_EQ(f.Grid1.TextMatrix(2, 7), third);
                EXPECT_EQ(f.Grid1.TextMatrix(3, 7), third);
                // Every line has quantity 1, so the per-piece actual price equals the line net
                // once the total is matched exactly.
                for (int r = 1; r <= 3; ++r) // set by the exact match the completion reached
                    EXPECT_EQ(f.Grid1.TextMatrix(r, 13), f.Grid1.TextMatrix(r, 8)) << r;
            }
            EXPECT_EQ(f.lblTotal.Text, amountText(c.lblTotal, fmt));
            EXPECT_EQ(f.txtDiscount2.Text, amountText(c.txtDiscount2, fmt));
            EXPECT_EQ(f.lblAmount.Text, amountText(c.lblAmount, fmt));
            // What is stored is what the form shows.
            const int64_t id = f.Save();
            EXPECT_EQ(row(QStringLiteral("SELECT Total, Discount, Net FROM BuyInvoice WHERE ID = ?"), {id}),
                      (QStringList{QString::number(c.lblTotal), QString::number(c.txtDiscount2),
                                   QString::number(c.lblAmount)}));
            EXPECT_NEAR(
                cnn()
                    .scalar(QStringLiteral("SELECT sum(Discount) FROM BInvData WHERE InvoiceID = ?"), {id})
                    .toDouble(),
                c.txtDiscount2, 1e-9);
        }
        // "10%" of 250 becomes an amount in the format.
        FrmInvBuy& p = prepared({{"1", "250"}}, QStringLiteral("10%"), fmt);
        // A percentage in the discount box is turned into an amount in the current format: 10% of
        // 250 is 25, which leaves 225.
        EXPECT_EQ(p.txtDiscount2.Text,
                  fmt == QLatin1String("0.00") ? QStringLiteral("25.00") : QStringLiteral("25.000"));
        EXPECT_EQ(p.lblAmount.Text, amountText(225, fmt));
    }
}

TEST_F(BuyTest, ADiscountAlreadyAppliedInTheLabelsIsCarriedByTheLines)
{
    // Labels that hold the discount taken off while the lines carry none: the discount is spread,
    // so that the stored lines add up to the header the labels give.
    FrmInvBuy& f = prepared({{"2", "50"}, {"1", "50"}}, QStringLiteral("15"), QStringLiteral("0.00"),
                            QStringLiteral("7"), QStringLiteral("150"), QStringLiteral("135"));
    // The 15 in the labels is spread by the lines' gross, 100 and 50. That gives 10 and 5, with
    // nets 90 and 45.
    EXPECT_EQ(f.Grid1.TextMatrix(1, 7), QStringLiteral("10.00"));
    EXPECT_EQ(f.Grid1.TextMatrix(1, 8), QStringLiteral("90.00"));
    EXPECT_EQ(f.lblTotal.Text, QStringLiteral("150.00"));
    EXPECT_EQ(f.lblAmount.Text, QStringLiteral("135.00"));
    EXPECT_EQ(f.txtDiscount2.Text, QStringLiteral("15.00"));
    const int64_t id = f.Save();
    EXPECT_EQ(row(QStringLiteral("SELECT Total, Discount, Net FROM BuyInvoice WHERE ID = ?"), {id}),
              (QStringList{"150", "15", "135"}));
    // The stored lines add up to the stored header: 10+5=15 and 90+45=135.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Discount, Total FROM BInvData WHERE InvoiceID = ? ORDER BY ID"), {id}),
        (QStringList{"10|90", "5|45"}));
    // Lines that already carry the labels' discount are left as the caller wrote them.
    opened();
    // One line of 10 with labels 10 and 10. Cells 7 and 8 and the labels are then set by hand to a
    // discount of 4 and a net of 6 before Enter (key 13).
    fillPurchase(*form, QStringLiteral("8"), {{"1", "10"}}, QStringLiteral("0"), QStringLiteral("0.00"),
                 QStringLiteral("10"), QStringLiteral("10"));
    form->Grid1.setTextMatrix(1, 7, QStringLiteral("4"));
    form->Grid1.setTextMatrix(1, 8, QStringLiteral("6"));
    form->txtDiscount2.Text = QStringLiteral("4");
    form->lblAmount.Text = QStringLiteral("6");
    form->txtDiscount2_KeyPress(13);
    // Enter does not spread the discount again over a line that already carries it, so the
    // hand-set net of 6 stays unformatted.
    EXPECT_EQ(form->Grid1.TextMatrix(1, 8), QStringLiteral("6"));
    // Leaving the discount box recomputes the totals from the lines.
    form->txtDiscount2_LostFocus();
    // After leaving the box, both texts are reformatted to 0.00 from the line values: net 6 and
    // discount 4.
    EXPECT_EQ(form->lblAmount.Text, QStringLiteral("6.00"));
    EXPECT_EQ(form->txtDiscount2.Text, QStringLiteral("4.00"));
}

// Under the English setting, a new invoice gets titled columns and 10 grid rows: a title row plus
// nine line rows.
TEST_F(BuyTest, NewTitlesTheGridAndGivesNineLineRows)
{
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    FrmInvBuy& f = opened();
    EXPECT_EQ(f.Grid1.Rows(), 10);
    EXPECT_EQ(f.Grid1.Row, 1);
    EXPECT_EQ(f.Grid1.TextMatrix(0, 0), QStringLiteral("No."));
    EXPECT_EQ(f.Grid1.TextMatrix(0, 8), QStringLiteral("Total"));
    EXPECT_EQ(f.Grid1.TextMatrix(0, 9), QString());
    // No supplier is chosen yet, so vProviderID is -1, and the totals start at zero in the format.
    EXPECT_EQ(f.vProviderID, -1);
    EXPECT_EQ(f.EditMode, QStringLiteral("Add"));
    EXPECT_EQ(f.txtDate1.DateValue, QStringLiteral("2024/03/11"));
    EXPECT_EQ(f.txtProvNo.Text, QStringLiteral("0"));
    EXPECT_EQ(f.lblTotal.Text, QStringLiteral("0.00"));
    // Back to Arabic. Exit, then opened() on the same form object (same format) shows that the
    // titles follow the setting at the next Add.
    setSetting(QStringLiteral("Language"), QStringLiteral("A"));
    f.Cmd_Exit.press("Cmd_Exit");
    opened();
    EXPECT_EQ(f.Grid1.TextMatrix(0, 0), QStringLiteral("م"));
    EXPECT_EQ(f.Grid1.TextMatrix(0, 7), QStringLiteral("الحسم"));
}

TEST_F(BuyTest, TheRowsWritten)
{
    const QString untouched = untouchedTables();
    FrmInvBuy& f = opened();
    // The text after the first '#' becomes Description ("white", "b#c"), and a text without '#'
    // stores an empty one. The line with item 0 is not stored. That is why the header Total is 17
    // (5+10+2) and not 26.
    fillPurchase(f, QStringLiteral("31"),
                 {{"0.5", "10", 1, QStringLiteral("صنف#white"), QStringLiteral("3")},
                  {"2.5", "4", 2, QStringLiteral("a#b#c")},
                  {"1", "9", 0},
                  {"1", "2", 2, QStringLiteral("plain")}},
                 QStringLiteral("0"), QStringLiteral("0.00"));
    // Column 16 of a line is stored as its ExpireDate, and the lines without one store an empty
    // date.
    f.Grid1.setTextMatrix(1, 16, QStringLiteral("2025/01/31"));
    f.CboPayment.ListIndex = 1;
    f.vProviderID = 12;
    // With a supplier ID set, the typed name is not stored: ProviderName comes out empty.
    f.txtProviderName.Text = QStringLiteral("ignored");
    f.txtTime1.setTimeValue(QStringLiteral("10:20"));
    f.Cmd_Save.press("Cmd_Save");
    const int64_t id = f.savedId();
    // After Save the form keeps the new ID in Tag, stays in Add, and reports state 2.
    EXPECT_EQ(f.Tag, QString::number(id));
    EXPECT_EQ(f.EditMode, QStringLiteral("Add"));
    EXPECT_EQ(f.formState(), 2);
    expectNothingOpen();
    EXPECT_EQ(
        row(QStringLiteral("SELECT UserID, InvoiceNo, fDate, fTime, ProviderID, ProviderName, Payment, "
                           "CashierAccID, UpdatePrice, BranchID, note, Total, Net, Discount, ProvInvNo, "
                           "ProvInvDate, DueDate FROM BuyInvoice WHERE ID = ?"),
            {id}),
        (QStringList{"0", "31", "2024/03/11", "10:20", "12", "", "1", "5", "0", "1", "ملاحظة", "17", "17",
                     "0", "0", "", ""}));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT InvoiceID, CategoryID, Description, UnitID, Quantity, ActualQty, Price, "
                  "Discount, Total, ActualPrice, ExpireDate, BonusOffer FROM BInvData ORDER BY ID")),
              (QStringList{QStringLiteral("%1|1|white|3|0.5|0.5|10|0|5|10|2025/01/31|0").arg(id),
                           QStringLiteral("%1|2|b#c|1|2.5|2.5|4|0|10|4||0").arg(id),
                           QStringLiteral("%1|2||1|1|1|2|0|2|2||0").arg(id)}));
    // A supplier without a record keeps its name; an empty date is refused (below), a late number
    // of the same branch is a second invoice.
    opened();
    // The same number 31 in branch 1 saves again as a second invoice.
    fillPurchase(*form, QStringLiteral("31"), {{"1", "3"}}, QStringLiteral("0"), QStringLiteral("0.00"));
    // vProviderID is still -1 from the fresh Add, so the typed name is what is stored.
    form->txtProviderName.Text = QStringLiteral("مورد نقدي");
    const int64_t second = form->Save();
    EXPECT_EQ(row(QStringLiteral("SELECT ProviderID, ProviderName FROM BuyInvoice WHERE ID = ?"), {second}),
              (QStringList{"-1", "مورد نقدي"}));
    // Two invoices of one number keep their own lines.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BInvData WHERE InvoiceID = ?"), {id}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BInvData WHERE InvoiceID = ?"), {second}), 1);
    // Tables that purchase saves must not touch are compared as texts before and after.
    EXPECT_EQ(untouchedTables(), untouched);
    // Deleting a header takes its lines and nothing else.
    cnn().execute(QStringLiteral("DELETE FROM BuyInvoice WHERE ID = ?"), {id});
    // Only the deleted header's three lines go. The second invoice keeps its one line.
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(untouchedTables(), untouched);
}

TEST_F(BuyTest, TheTwoChecksRefuseBeforeAnythingIsLockedOrWritten)
{
    struct Case
    {
        const char* language;
        bool emptyItem;
        QString message;
    };
    const Case cases[] = {{"A", true, QStringLiteral("يجب إدخال صنف واحد على الأقل")},
                          {"E", true, QStringLiteral("At least one item must be entered")},
                          {"A", false, QStringLiteral("أدخل التاريخ")},
                          {"E", false, QStringLiteral("Enter the date")}};
    // The driver's record of shown messages is emptied here and checked at the end. Both refusals
    // reach the caller only as an EntryError, never as a shown message.
    platform::ui::TestDriver::clearShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.emptyItem ? " item" : " date"));
        setSetting(QStringLiteral("Language"), QString::fromLatin1(c.language));
        // Each case refills the same form with two good lines and then spoils one field: the item
        // cell of row 1, or the date.
        FrmInvBuy& f = prepared({{"1", "10"}, {"1", "5"}});
        if (c.emptyItem)
            f.Grid1.setTextMatrix(1, 1, QString()); // an item the importer could not match
        else
            f.txtDate1.setDateValue(QString());
        try {
            f.Cmd_Save.press("Cmd_Save");
            ADD_FAILURE() << "saved";
        } catch (const EntryError& e) {
            EXPECT_EQ(e.description(), c.message);
        }
        // The form stays in state 1 (still being edited). No header, line, transaction or flag is
        // left.
        EXPECT_EQ(f.formState(), 1);
        EXPECT_EQ(headers(), 0);
        EXPECT_EQ(lines(), 0);
        expectNothingOpen();
    }
    EXPECT_TRUE(platform::ui::TestDriver::shown().isEmpty());
    // The invoice saves once the row holds its item number.
    form->Grid1.setTextMatrix(1, 1, QStringLiteral("1"));
    form->txtDate1.setDateValue(QStringLiteral("2024/03/11"));
    EXPECT_GT(form->Save(), 0);
    EXPECT_EQ(lines(), 2);
}

TEST_F(BuyTest, AFailureInsideSaveStoresNothingAndFreesTheFlag)
{
    // The trigger aborts the insert of a third line, once the two lines before it are already
    // written.
    cnn().execute(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON BInvData WHEN "
                                 "(SELECT count(*) FROM BInvData) >= 3 BEGIN SELECT RAISE(ABORT, 'x'); END"));
    // The abort undoes the whole save: no header, no lines, and the flag is freed.
    EXPECT_ANY_THROW(prepared({{"1", "10"}, {"1", "5"}, {"1", "4"}}).Cmd_Save.press("Cmd_Save"));
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(lines(), 0);
    expectNothingOpen();
    // An item ID beyond 32 bits fails too, with nothing written.
    FrmInvBuy& f = prepared({{"1", "10"}});
    // Column 11 holds the item ID, and 4294967296 is 2^32, one past the 32-bit range.
    f.Grid1.setTextMatrix(1, 11, QStringLiteral("4294967296"));
    EXPECT_ANY_THROW(f.Save());
    EXPECT_EQ(headers(), 0);
    expectNothingOpen();
    cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
    // Once the trigger is dropped, the same three lines save.
    EXPECT_GT(prepared({{"1", "10"}, {"1", "5"}, {"1", "4"}}).Save(), 0);
    EXPECT_EQ(lines(), 3);
}

TEST_F(BuyTest, SaveReplacingTakesTheOldInvoiceAndItsReturns)
{
    const QString untouched = untouchedTables();
    // Invoice 40 of two lines is saved through the form. Two returns of it, one line each, are
    // then inserted directly.
    auto oldInvoice = [this] {
        const int64_t id = prepared({{"1", "10"}, {"2", "5"}}, QStringLiteral("0"), QStringLiteral("0.00"),
                                    QStringLiteral("40"))
                               .Save();
        for (int n : {1, 2}) {
            cnn().execute(
                QStringLiteral(
                    "INSERT INTO RBuyInvoice (InvoiceNo, BranchID, InvBuyID, Net) VALUES (?, 1, ?, 5)"),
                {n, id});
            // lastInsertId is the return header just inserted, so each return line belongs to its
            // own return.
            cnn().execute(
                QStringLiteral(
                    "INSERT INTO RBInvData (InvoiceID, CategoryID, Quantity, Total) VALUES (?, 1, 1, 5)"),
                {cnn().lastInsertId()});
        }
        return id;
    };
    auto snapshot = [this] {
        // All four tables, tagged by kind and sorted, are read so that any change to old rows
        // shows as a different list.
        return rows(QStringLiteral(
            "SELECT 'B', ID, InvoiceNo, Total FROM BuyInvoice UNION ALL SELECT 'L', InvoiceID, "
            "CategoryID, Total FROM BInvData UNION ALL SELECT 'R', ID, InvBuyID, Net FROM "
            "RBuyInvoice UNION ALL SELECT 'RL', InvoiceID, CategoryID, Total FROM RBInvData "
            "ORDER BY 1, 2, 3"));
    };
    const int64_t old = oldInvoice();
    const QStringList before = snapshot();

    // An ID that is gone, or of another branch, fails with nothing written.
    for (int64_t missing : {old + 100, old}) {
        FrmInvBuy& f =
            prepared({{"1", "7"}}, QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("41"));
        // For old+100 the ID does not exist. For old the form is moved to branch 2 and refilled,
        // so the ID belongs to another branch.
        if (missing == old) {
            f.vBrnID = 2;
            f.OpenMyRec();
            f.Cmd_Add.press("Cmd_Add");
            fillPurchase(f, QStringLiteral("41"), {{"1", "7"}}, QStringLiteral("0"), QStringLiteral("0.00"));
        }
        EXPECT_THROW(f.SaveReplacing(missing), EntryError);
        EXPECT_EQ(snapshot(), before);
        expectNothingOpen();
    }
    // A failure after the deletion leaves the old invoice and its returns as they were.
    cnn().execute(
        QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON BInvData BEGIN SELECT RAISE(ABORT, 'x'); END"));
    // This trigger aborts every BInvData insert, so the replacement fails after the old rows are
    // removed. The snapshot must still show them.
    EXPECT_ANY_THROW(prepared({{"1", "7"}}, QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("40"))
                         .SaveReplacing(old));
    cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(snapshot(), before);
    expectNothingOpen();

    // The replacement's lines give 3 x 7 + 1 x 1 = 22.
    const int64_t fresh =
        prepared({{"3", "7"}, {"1", "1"}}, QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("40"))
            .SaveReplacing(old);
    // The replacement gets a new ID. Only it remains, with its two lines, and both returns of the
    // old invoice and their lines are gone.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, Total FROM BuyInvoice")),
              (QStringList{QStringLiteral("%1|22").arg(fresh)}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BInvData WHERE InvoiceID = ?"), {fresh}), 2);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBuyInvoice")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBInvData")), 0);
    EXPECT_EQ(untouchedTables(), untouched);
    expectNothingOpen();
}

TEST_F(BuyTest, EscHidesTheFormAndEmptiesItsTag)
{
    // The registry builds each form on first request, using the fixture's context.
    FormRegistry registry([this] { return makeContext(); });
    EntryFrame& f = registry.form(QStringLiteral("FrmInvBuy"));
    f.Visible = true;
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    fillPurchase(f, QStringLiteral("5"), {{"1", "10"}}, QStringLiteral("0"), QStringLiteral("0.00"));
    f.Cmd_Save.press("Cmd_Save");
    EXPECT_FALSE(f.Tag.isEmpty());
    // Key 113 has no meaning for this form and leaves it in state 2.
    f.Form_KeyDown(113); // F2: not a key of this form
    EXPECT_EQ(f.formState(), 2);
    // Escape (27) empties Tag and hides the form, and asked stays empty.
    f.Form_KeyDown(27);
    EXPECT_TRUE(f.Tag.isEmpty());
    EXPECT_FALSE(f.Visible);
    EXPECT_TRUE(asked.isEmpty());
    // Only hidden: the registry keeps the same form.
    EXPECT_EQ(&registry.form(QStringLiteral("FrmInvBuy")), &f);
}

} // namespace
