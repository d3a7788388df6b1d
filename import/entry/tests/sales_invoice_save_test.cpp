// What a sales invoice's save writes, its balance change, the failures that leave nothing behind,
// and the replacement of an earlier invoice inside the new one's transaction.
#include "entry_fixture.h"

#include "platform/data/connection.h"

using namespace entrytest;
using namespace import::entry;

namespace {

// One FrmInvSales is made and loaded at the first prepare of a test and kept, so every later save
// in that test goes through the same form object.
class InvoiceSave : public EntryTest
{
public:
    // Saves one invoice in the importer's order; payment 1 is on credit.
    int64_t saveInvoice(const QString& number, int payment, int32_t customer, const std::vector<Line>& lines,
                        const QString& discount = QStringLiteral("0"), int32_t branch = 1)
    {
        // Fills the form, presses Save and returns the ID the form reports for the stored header.
        prepare(number, payment, customer, lines, discount, branch);
        form->Cmd_Save.press("Cmd_Save");
        return form->savedId();
    }
    void prepare(const QString& number, int payment, int32_t customer, const std::vector<Line>& lines,
                 const QString& discount = QStringLiteral("0"), int32_t branch = 1)
    {
        // Load runs only when the form is created; later documents reuse the loaded form.
        if (!form) {
            form = std::make_unique<FrmInvSales>(makeContext());
            form->Load();
        }
        fillInvoiceWithParty(number, payment, customer, lines, discount, branch);
    }
    void fillInvoiceWithParty(const QString& number, int payment, int32_t customer,
                              const std::vector<Line>& lines, const QString& discount, int32_t branch)
    {
        // The party goes in before the grid, as the importer writes it.
        FrmInvSales& f = *form;
        // The branch is set on the form and also passed to fillInvoice, which fills the grid and
        // discount at the "0.00" format.
        f.vBrnID = branch;
        fillInvoice(f, branch, number, lines, discount, QStringLiteral("0.00"));
        // Payment index 0 is cash and 1 is credit.
        f.CboPayment.ListIndex = payment;
        // A customer of -1 skips the assignment, leaving the form's own value; the tests use it
        // for a partyless invoice.
        if (customer != -1) f.vCustomerID = customer;
        f.txtCustomerName.Text = QStringLiteral("زبون نقدي");
        f.txtTime1.setTimeValue(QStringLiteral("10:30"));
    }
    // Gives an empty QVariant for a NULL Debit, so a balance never set can be told from 0.
    QVariant debit(int id)
    {
        const platform::Variant v =
            cnn().scalar(QStringLiteral("SELECT Debit FROM Customer WHERE ID = ?"), {id});
        return v.isNull() ? QVariant() : QVariant(v.toDouble());
    }
    // After any save, whether it succeeds or fails, no transaction may stay open and the "Sales"
    // lock flag must be clear.
    void expectNothingOpen()
    {
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
    }

    std::unique_ptr<FrmInvSales> form;
};

TEST_F(InvoiceSave, TheHeaderAndLinesAsWritten)
{
    // The first line has text "a#b#c" and the hide mark "H". The second has item 0, which is not
    // saved. The third has item 2 with a lowercase "h".
    const std::vector<Line> lines = {{"2.5", "10", 1, QStringLiteral("a#b#c"), QStringLiteral("H")},
                                     {"1", "5", 0, QStringLiteral("skipped")},
                                     {"3", "1", 2, QStringLiteral("plain"), QStringLiteral("h")}};
    const int64_t id = saveInvoice(QStringLiteral("9001"), 0, -1, lines);
    EXPECT_GT(id, 0);
    // After the save, Tag holds the new ID as text and the state is 2, while EditMode stays "Add".
    EXPECT_EQ(form->Tag, QString::number(id));
    EXPECT_EQ(form->formState(), 2);
    EXPECT_EQ(form->EditMode, QStringLiteral("Add"));
    expectNothingOpen();

    auto h = cnn().prepare(QStringLiteral(
        "SELECT InvoiceNo, fDate, fTime, CustomerID, CustomerName, Payment, CashierAccID, BranchID, note, "
        "Total, "
        "Net, Discount, SaleManID, SMinvNo, SMinvDate, DueDate, UserID FROM SaleInvoice WHERE ID = ?"));
    h.bindAll({id});
    ASSERT_TRUE(h.step());
    // Total and Net are 28, from 2.5 × 10 + 3 × 1; the item-0 line adds nothing. SaleManID is -1
    // and the SM fields stay empty.
    const QStringList expected = {"9001", "2024/03/11", "10:30", "-1", "زبون نقدي", "0", "5", "1", "ملاحظة",
                                  "28",   "28",         "0",     "-1", "",          "",  "",  "0"};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(h.column(c).text(), expected[c]) << c;

    auto l = cnn().prepare(QStringLiteral(
        "SELECT CategoryID, Description, UnitID, Quantity, ActualQty, Price, Discount, Total, HidePrice, "
        "SpecialOffer, ActualPrice, CostPrice, Net, ExpireDate FROM SInvSData WHERE InvoiceID = ? ORDER BY "
        "ID"));
    l.bindAll({id});
    ASSERT_TRUE(l.step());
    // The description is the text after the first "#", so "a#b#c" stores "b#c". HidePrice is -1
    // for "H", and Net equals Total with no discount.
    const QStringList first = {"1",  "b#c", "1", "2.5", "2.5", "10", "0",
                               "25", "-1",  "0", "10",  "1.5", "25", ""};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(l.column(c).text(), first[c]) << c;
    ASSERT_TRUE(l.step());
    EXPECT_EQ(l.column(0).text(), "2");
    EXPECT_EQ(l.column(1).text(), "");  // no "#": no description
    EXPECT_EQ(l.column(8).text(), "0"); // only "H" hides the price
    EXPECT_FALSE(l.step());             // the item-0 row and the empty last row are not lines
}

TEST_F(InvoiceSave, TheLastRowIsNeverRead)
{
    prepare(QStringLiteral("1"), 0, -1, {{"1", "10"}});
    // A value in the empty entry row is no line.
    form->Grid1.setTextMatrix(2, 11, QStringLiteral("2"));
    form->Grid1.setTextMatrix(2, 4, QStringLiteral("1"));
    form->Cmd_Save.press("Cmd_Save");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SInvSData")), 1);
}

TEST_F(InvoiceSave, ACreditSaleRaisesTheCustomersDebitByTheStoredNet)
{
    // Credit with 10%: gross 2 × 50 + 150 = 250, discount 25, so 225 goes onto customer 12's
    // debit.
    saveInvoice(QStringLiteral("1"), 1, 12, {{"2", "50"}, {"1", "150"}}, QStringLiteral("10%"));
    EXPECT_EQ(debit(12), QVariant(225.0));
    // A Null balance counts as 0.
    saveInvoice(QStringLiteral("2"), 1, 13, {{"1", "19.99"}});
    EXPECT_EQ(debit(13), QVariant(19.99));
    expectNothingOpen();
}

TEST_F(InvoiceSave, CashSalesAndCreditWithoutCustomerTouchNoMasterRow)
{
    // A cash sale with a customer and a credit sale with no customer must both leave the snapshot
    // of the other tables as it was.
    const QString before = untouchedTables();
    saveInvoice(QStringLiteral("1"), 0, 12, {{"1", "10"}});
    saveInvoice(QStringLiteral("2"), 1, -1, {{"1", "10"}});
    EXPECT_EQ(untouchedTables(), before);
    // Deleting a header removes its lines and changes no balance.
    cnn().execute(QStringLiteral("DELETE FROM SaleInvoice"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SInvSData")), 0);
    EXPECT_EQ(untouchedTables(), before);
}

TEST_F(InvoiceSave, AFailureInsideTheSaveLeavesNothingAndTheNextSaves)
{
    // Each fault is set up after the document is filled and undone after the failed press, so the
    // next round starts clean.
    struct Fault
    {
        const char* name;
        std::function<void(InvoiceSave&)> arrange;
        std::function<void(InvoiceSave&)> undo;
    };
    // The three faults strike at different points of the save: the third line's insert, an item ID
    // of 2^32 in row 2's column 11, and the customer's balance update.
    const std::vector<Fault> faults = {
        {"third line refused",
         [](InvoiceSave& t) {
             // Aborts once an invoice reaches three lines, after the header and two lines are
             // already written, so the whole save must roll back.
             t.cnn().execute(QStringLiteral(
                 "CREATE TRIGGER refuse AFTER INSERT ON SInvSData WHEN (SELECT count(*) FROM SInvSData "
                 "WHERE InvoiceID = NEW.InvoiceID) >= 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         [](InvoiceSave& t) { t.cnn().execute(QStringLiteral("DROP TRIGGER refuse")); }},
        {"item ID beyond 32 bits",
         [](InvoiceSave& t) { t.form->Grid1.setTextMatrix(2, 11, QStringLiteral("4294967296")); },
         [](InvoiceSave&) {}},
        {"balance update refused",
         [](InvoiceSave& t) {
             // Refuses any Debit change, which in a credit save comes after the header and all
             // lines are in.
             t.cnn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Debit ON Customer BEGIN "
                                            "SELECT RAISE(ABORT, 'no'); END"));
         },
         [](InvoiceSave& t) { t.cnn().execute(QStringLiteral("DROP TRIGGER refuse")); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const QString before = untouchedTables();
        // Reusing number 50 each round works only because each failed save left no header behind.
        prepare(QStringLiteral("50"), 1, 12, {{"1", "10"}, {"2", "10"}, {"3", "10"}});
        fault.arrange(*this);
        EXPECT_ANY_THROW(form->Cmd_Save.press("Cmd_Save"));
        fault.undo(*this);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SInvSData")), 0);
        EXPECT_EQ(untouchedTables(), before);
        expectNothingOpen();
    }
    // A missing lock row.
    cnn().execute(QStringLiteral("DELETE FROM LockTables WHERE TableName = 'Sales'"));
    prepare(QStringLiteral("50"), 1, 12, {{"1", "10"}});
    EXPECT_ANY_THROW(form->Cmd_Save.press("Cmd_Save"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 0);
    EXPECT_FALSE(cnn().inTransaction());
    cnn().execute(
        QStringLiteral("INSERT INTO LockTables (TableName, vUsers, fLocked) VALUES ('Sales', '', 0)"));
    // The next document saves.
    EXPECT_GT(saveInvoice(QStringLiteral("50"), 1, 12, {{"1", "10"}}), 0);
    // The debit is exactly 10, so none of the failed attempts left any amount on customer 12.
    EXPECT_EQ(debit(12), QVariant(10.0));
}

TEST_F(InvoiceSave, TheSameNumberTwiceInABranchFailsOnTheIndex)
{
    // A second save of number 7 in branch 1 throws on the unique index. The first invoice and its
    // debit of 10 stay as they were.
    saveInvoice(QStringLiteral("7"), 1, 12, {{"1", "10"}});
    prepare(QStringLiteral("7"), 1, 12, {{"1", "20"}});
    EXPECT_ANY_THROW(form->Cmd_Save.press("Cmd_Save"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 1);
    EXPECT_EQ(debit(12), QVariant(10.0));
    expectNothingOpen();
    // Another branch takes the number.
    EXPECT_GT(saveInvoice(QStringLiteral("7"), 0, -1, {{"1", "10"}}, QStringLiteral("0"), 2), 0);
}

TEST_F(InvoiceSave, ASaveRefusesToRunInsideAnOpenTransaction)
{
    prepare(QStringLiteral("1"), 0, -1, {{"1", "10"}});
    // A transaction opened by the caller makes the save throw EntryError instead of joining it.
    // After the rollback, the same filled form saves normally.
    cnn().begin();
    EXPECT_THROW(form->Cmd_Save.press("Cmd_Save"), EntryError);
    cnn().rollback();
    EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
    form->Cmd_Save.press("Cmd_Save");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 1);
}

// Adds the saving of a new invoice that replaces an older one.
class InvoiceReplace : public InvoiceSave
{
protected:
    // A credit invoice of customer 12 with two returns imported for it.
    int64_t oldInvoice(int payment = 1, int32_t customer = 12)
    {
        // The old invoice has a gross of 1 × 40 + 2 × 30 = 100 on credit, so the debit rises to
        // 100. Two returns of net 5 are inserted directly, each with one line, linked through
        // InvSaleID. They do not touch the balance.
        const int64_t id = saveInvoice(QStringLiteral("100"), payment, customer, {{"1", "40"}, {"2", "30"}});
        for (int n : {1, 2}) {
            cnn().execute(
                QStringLiteral(
                    "INSERT INTO RSaleInvoice (InvoiceNo, BranchID, InvSaleID, Net) VALUES (?, 1, ?, 5)"),
                {n, id});
            cnn().execute(
                QStringLiteral("INSERT INTO RSInvSData (InvoiceID, CategoryID, Quantity) VALUES (?, 1, 1)"),
                {cnn().lastInsertId()});
        }
        return id;
    }
    // The snapshot adds every row of the four invoice and return tables to untouchedTables. A NULL
    // is written as "~", so NULL and empty text differ.
    QString snapshot()
    {
        QString out = untouchedTables();
        for (const char* t : {"SaleInvoice", "SInvSData", "RSaleInvoice", "RSInvSData"}) {
            auto st = cnn().prepare(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(t)));
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    out += st.column(c).isNull() ? QStringLiteral("~|") : st.column(c).text() + u'|';
        }
        return out;
    }
    // The replacement keeps number 100 with one line of 25. SaveReplacing returns the new header's
    // ID.
    int64_t replace(int64_t oldID, int payment, int32_t customer, int32_t branch = 1)
    {
        prepare(QStringLiteral("100"), payment, customer, {{"1", "25"}}, QStringLiteral("0"), branch);
        return form->SaveReplacing(oldID);
    }
};

TEST_F(InvoiceReplace, ACreditInvoiceWithItsReturnsIsReplacedWhole)
{
    const int64_t old = oldInvoice();
    EXPECT_EQ(debit(12), QVariant(100.0));
    // The debit goes from 100 to 25: the old net comes off and the new one goes on. The old
    // invoice's lines, returns and return lines are all gone.
    const int64_t id = replace(old, 1, 12);
    EXPECT_NE(id, old);
    EXPECT_EQ(debit(12), QVariant(25.0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SInvSData WHERE InvoiceID = ?"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SInvSData")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSaleInvoice")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSInvSData")), 0);
    expectNothingOpen();
}

TEST_F(InvoiceReplace, CashAndPartylessInvoicesMoveNoBalance)
{
    // An old cash invoice with a customer, then an old credit invoice without one, are each
    // replaced by a partyless cash invoice. The DELETE first clears the previous round's invoice.
    for (auto [payment, customer] : {std::pair{0, 12}, std::pair{1, -1}}) {
        cnn().execute(QStringLiteral("DELETE FROM SaleInvoice"));
        const int64_t old = oldInvoice(payment, customer);
        const QString before = untouchedTables();
        replace(old, 0, -1);
        EXPECT_EQ(untouchedTables(), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 1);
    }
}

TEST_F(InvoiceReplace, AGoneOrForeignOldInvoiceFailsWithNothingWritten)
{
    const int64_t old = oldInvoice();
    const QString before = snapshot();
    // An ID that does not exist throws EntryError and leaves every row as it was.
    EXPECT_THROW(replace(old + 99, 1, 12), EntryError);
    EXPECT_EQ(snapshot(), before);
    expectNothingOpen();
    // A replacement prepared in branch 2 may not remove branch 1's invoice.
    prepare(QStringLiteral("100"), 1, 12, {{"1", "25"}}, QStringLiteral("0"), 2);
    EXPECT_THROW(form->SaveReplacing(old), EntryError); // of branch 1, saved into branch 2
    EXPECT_EQ(snapshot(), before);
    expectNothingOpen();
}

TEST_F(InvoiceReplace, AFailureAfterTheDeletionPutsEverythingBack)
{
    const int64_t old = oldInvoice();
    const QString before = snapshot();
    // Every line insert aborts, so the failure comes after the old invoice is deleted. An
    // identical snapshot shows that the deletion and the returns came back.
    cnn().execute(QStringLiteral(
        "CREATE TRIGGER refuse AFTER INSERT ON SInvSData BEGIN SELECT RAISE(ABORT, 'x'); END"));
    EXPECT_ANY_THROW(replace(old, 1, 12));
    cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(snapshot(), before);
    expectNothingOpen();
}

} // namespace
