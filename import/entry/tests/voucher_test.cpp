// The receipt and payment voucher forms, side by side: the cash and cheque split over the type
// positions, the detail row, the bank value, what Load and New leave, failures, replacement,
// the undo question and the registry.
#include "purchase_fixture.h"

#include "import/entry/FrmReceipt.h"
#include "import/entry/entry_registry.h"
#include "import/entry/entry_script.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

using namespace entrytest;
using namespace import::entry;
namespace ui = platform::ui;

namespace {

// What tells the two voucher forms apart in these tests.
struct VoucherKind
{
    // The form name, the header table and the detail table it writes.
    const char* form;
    const char* header;
    const char* details;
    const char* key;      // the detail row's column naming the header
    const char* number;   // the header's number column
    const char* cashier;  // the header's cash-box column
    const char* party;    // the detail row's account column
    const char* partyVar; // the form's public value of that account
    const char* payer;    // the payer or payee box
    const char* details1; // the details box
    // The vBankID the form gives after New: 0 for the receipt, -1 for the payment. It is also the
    // BankID stored when no bank is set.
    int bankAfterNew;
};

const VoucherKind kReceipt{"FrmReceipt",
                           "Receipt",
                           "ReceiptDetails",
                           "ReceiptID",
                           "ReceiptNo",
                           "AccIDTo",
                           "From_AccNoID",
                           "vFrom_AccNoID",
                           "txtFrom",
                           "txtDetails1",
                           0};
const VoucherKind kPayment{
    "FrmPayment", "Payment",     "PaymentDetails", "PaymentID",  "PaymentNo", "AccIDFrom",
    "To_AccNoID", "vTo_AccNoID", "txtTo",          "txtDetails", -1};

// Every test runs its checks on both forms, in this order.
const std::vector<const VoucherKind*> kVouchers = {&kReceipt, &kPayment};

// The registry makes each form on first use and hands back the same instance afterwards, so a form
// that prepared() filled is the one a later registry.form() call returns.
class VoucherTest : public PurchaseTest
{
public:
    VoucherTest() : registry([this] { return makeContext(); }) {}

    // The importer's order for one voucher, through the scripted fill.
    EntryFrame& prepared(const VoucherKind& k, int type, const QString& number = QStringLiteral("20"),
                         const QString& money = QStringLiteral("500"))
    {
        // Forms are reused between calls, so what one call leaves in the form, such as the type or
        // the bank, can reach the next.
        EntryFrame& f = registry.form(QString::fromLatin1(k.form));
        f.vBrnID = 1;
        // OpenMyRec and then Add put the form into add mode before any value is applied; the
        // values are then set in the order the importer uses.
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        for (const QString& a :
             {QStringLiteral("txtDate1=2024/03/15"), QStringLiteral("vCashierID=5"),
              QStringLiteral("txtfNo=") + number, QString::fromLatin1(k.partyVar) + QStringLiteral("=33"),
              QString::fromLatin1(k.payer) + QStringLiteral("=أحمد"), QStringLiteral("txtMoney1=") + money,
              QStringLiteral("CboType=") + QString::number(type), QStringLiteral("txtBillDate=2024/04/01"),
              QStringLiteral("txtBillNo=CH-77"), QString::fromLatin1(k.details1) + QStringLiteral("=دفعة")})
            applyValue(f, a);
        return f;
    }
    // Checks that a finished or failed save has closed its transaction and cleared the header
    // table's lock flag.
    void expectNothingOpen(const VoucherKind& k)
    {
        EXPECT_FALSE(cnn().inTransaction());
        EXPECT_FALSE(flagSet(QString::fromLatin1(k.header)));
    }
    int64_t countOf(const char* table)
    {
        return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    }

    FormRegistry registry;
};

// Type 0 is cash, 1 is cheque and -1 is neither. The money goes to fCheque only for type 1 and to
// fCash otherwise. The bill number and date are blanked only for cash, so type -1 still stores
// CH-77. The detail row keeps both for every type.
TEST_F(VoucherTest, TheCashAndChequeSplitOverTheTypePositions)
{
    // A snapshot of the tables no voucher should touch, compared again at the end.
    const QString untouched = untouchedTables();
    for (const VoucherKind* k : kVouchers) {
        for (int type : {0, 1, -1}) {
            SCOPED_TRACE(std::string(k->form) + " type " + std::to_string(type));
            EntryFrame& f = prepared(*k, type);
            f.Cmd_Save.press("Cmd_Save");
            const int64_t id = f.savedId();
            // After a save the form leaves add mode, with an empty EditMode and state 2.
            EXPECT_EQ(f.EditMode, QString());
            EXPECT_EQ(f.formState(), 2);
            expectNothingOpen(*k);
            const bool cheque = type == 1;
            const bool cash = type == 0;
            EXPECT_EQ(
                row(QStringLiteral("SELECT UserID, BranchID, %1, fDate, %2, Amount, fCash, fCheque, ftype, "
                                   "BillNo, BillDate, Details FROM %3 WHERE ID = ?")
                        .arg(QLatin1String(k->number), QLatin1String(k->cashier), QLatin1String(k->header)),
                    {id}),
                (QStringList{"0", "1", "20", "2024/03/15", "5", "500", cheque ? "0" : "500",
                             cheque ? "500" : "0", QString::number(type), cash ? "" : "CH-77",
                             cash ? "" : "2024/04/01", "دفعة"}));
            EXPECT_EQ(
                rows(QStringLiteral(
                         "SELECT %1, fPayer, Details, fType, BankID, BillDate, BillNo, Amount FROM %2 "
                         "WHERE %3 = ?")
                         .arg(QLatin1String(k->party), QLatin1String(k->details), QLatin1String(k->key)),
                     {id}),
                (QStringList{QStringLiteral("33|أحمد|دفعة|%1|%2|2024/04/01|CH-77|500")
                                 .arg(type)
                                 .arg(k->bankAfterNew)}));
        }
        // All three saves used number 20 and each made its own voucher, so the number does not
        // have to be unique.
        EXPECT_EQ(countOf(k->header), 3);
        EXPECT_EQ(countOf(k->details), 3); // three vouchers of one number, each with its own row
    }
    // The receipt's header columns that only it has.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT SaleManID, SMinvNo, SMinvDate FROM Receipt")),
              QStringList{"0|0|"});
    EXPECT_EQ(untouchedTables(), untouched);
    // Deleting a header takes its detail row and nothing else.
    cnn().execute(QStringLiteral("DELETE FROM Receipt"));
    cnn().execute(QStringLiteral("DELETE FROM Payment"));
    EXPECT_EQ(countOf("ReceiptDetails") + countOf("PaymentDetails"), 0);
    EXPECT_EQ(untouchedTables(), untouched);
}

TEST_F(VoucherTest, TheBankValueLoadAndNew)
{
    // The calendar settings must reach both date boxes when the form loads.
    cnn().execute(QStringLiteral("UPDATE SysInfo SET CalndrType = 1, CalndrAutoChange = -1"));
    for (const VoucherKind* k : kVouchers) {
        SCOPED_TRACE(k->form);
        EntryFrame& f = registry.form(QString::fromLatin1(k->form));
        ComboBox* type = f.comboBox(QStringLiteral("CboType"));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->items, (QStringList{QStringLiteral("نقدي"), QStringLiteral("شيك")}));
        // Nothing is selected in the type combo after load, so it reads -1.
        EXPECT_EQ(type->ListIndex, -1);
        EXPECT_EQ(f.dateBox(QStringLiteral("txtBillDate"))->CalendarType, 1);
        EXPECT_TRUE(f.dateBox(QStringLiteral("txtBillDate"))->AutoChange);
        EXPECT_EQ(f.txtDate1.CalendarType, 1);
        EXPECT_TRUE(f.txtDate1.AutoChange);
        EXPECT_EQ(f.textBox(QStringLiteral("txtNote")), nullptr); // no such box on a voucher
        // The bank set after New is stored; New gives the form's own value again.
        prepared(*k, 1);
        *f.publicValue(QStringLiteral("vBankID")) = 9;
        const int64_t id = f.Save();
        EXPECT_EQ(count(QStringLiteral("SELECT BankID FROM %1 WHERE %2 = ?")
                            .arg(QLatin1String(k->details), QLatin1String(k->key)),
                        {id}),
                  9);
        // After New, the payment gives -1 again, while the receipt keeps the 9 set before.
        prepared(*k, 1);
        EXPECT_EQ(*f.publicValue(QStringLiteral("vBankID")), k->bankAfterNew == -1 ? -1 : 9);
        EXPECT_EQ(f.textBox(QStringLiteral("txtMoney1"))->Text, QStringLiteral("500"));
        // New clears the boxes but keeps the type.
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        EXPECT_EQ(f.textBox(QStringLiteral("txtMoney1"))->Text, QStringLiteral("0.00"));
        EXPECT_EQ(f.textBox(QStringLiteral("txtBillNo"))->Text, QString());
        EXPECT_EQ(f.dateBox(QStringLiteral("txtBillDate"))->Value, QString());
        EXPECT_EQ(type->ListIndex, 1);
        EXPECT_FALSE(f.txtDate1.DateValue.isEmpty());
    }
    // Enter in the receipt's type combo is swallowed.
    auto& receipt = static_cast<FrmReceipt&>(registry.form(QStringLiteral("FrmReceipt")));
    // KeyPress returns the key to pass on: 0 swallows Enter (13), and other keys, such as 65, come
    // back unchanged.
    EXPECT_EQ(receipt.CboType_KeyPress(13), 0);
    EXPECT_EQ(receipt.CboType_KeyPress(65), 65);
}

TEST_F(VoucherTest, DetailRowsLeavesExactlyTheNewRow)
{
    for (const VoucherKind* k : kVouchers) {
        SCOPED_TRACE(k->form);
        EntryFrame& f = prepared(*k, 1);
        const int64_t id = f.Save();
        // A stray detail row for the same header, to show that DetailRows replaces rather than
        // adds.
        cnn().execute(QStringLiteral("INSERT INTO %1 (%2, Amount) VALUES (?, 1)")
                          .arg(QLatin1String(k->details), QLatin1String(k->key)),
                      {id});
        // The amount is changed after the save, so a stored 750 can only have come from
        // DetailRows.
        f.textBox(QStringLiteral("txtMoney1"))->Text = QStringLiteral("750");
        f.DetailRows(id, QStringLiteral("save"));
        EXPECT_EQ(rows(QStringLiteral("SELECT Amount FROM %1 WHERE %2 = ?")
                           .arg(QLatin1String(k->details), QLatin1String(k->key)),
                       {id}),
                  QStringList{"750"});
        f.DetailRows(id, QStringLiteral("READ")); // reads nothing, writes nothing
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(k->details))), 1);
    }
}

TEST_F(VoucherTest, AFailureInsideSaveStoresNothingAndFreesTheFlag)
{
    for (const VoucherKind* k : kVouchers) {
        SCOPED_TRACE(k->form);
        // The trigger makes the detail insert fail after the header insert, so the header must be
        // rolled back with it.
        cnn().execute(
            QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'x'); END")
                .arg(QLatin1String(k->details)));
        EXPECT_ANY_THROW(prepared(*k, 1).Cmd_Save.press("Cmd_Save"));
        cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_EQ(countOf(k->header), 0);
        EXPECT_EQ(countOf(k->details), 0);
        expectNothingOpen(*k);
        EntryFrame& f = registry.form(QString::fromLatin1(k->form));
        // The failed save leaves the form in state 1, still adding, so a plain Save right after
        // stores one voucher and one detail row.
        EXPECT_EQ(f.formState(), 1);
        EXPECT_GT(f.Save(), 0);
        EXPECT_EQ(countOf(k->details), 1);
    }
}

TEST_F(VoucherTest, SaveReplacingTakesTheOldVoucherWithItsDetailRow)
{
    for (const VoucherKind* k : kVouchers) {
        SCOPED_TRACE(k->form);
        // Two vouchers, 20 for 100 as a cheque and 21 for 50 in cash; the replacement below
        // targets the first.
        const int64_t old = prepared(*k, 1, QStringLiteral("20"), QStringLiteral("100")).Save();
        const int64_t other = prepared(*k, 0, QStringLiteral("21"), QStringLiteral("50")).Save();
        // Headers joined to their detail rows, so both halves of each voucher are compared
        // together.
        auto snapshot = [&] {
            return rows(
                QStringLiteral(
                    "SELECT h.ID, h.Amount, d.Amount FROM %1 h JOIN %2 d ON d.%3 = h.ID ORDER BY h.ID")
                    .arg(QLatin1String(k->header), QLatin1String(k->details), QLatin1String(k->key)));
        };
        const QStringList before = snapshot();
        // Gone: nothing written.
        EXPECT_THROW(prepared(*k, 1, QStringLiteral("20"), QStringLiteral("300")).SaveReplacing(other + 100),
                     EntryError);
        EXPECT_EQ(snapshot(), before);
        expectNothingOpen(*k);
        // A failure after the deletion leaves the old voucher as it was.
        cnn().execute(
            QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'x'); END")
                .arg(QLatin1String(k->details)));
        // The old voucher is deleted before the new one is written, so the trigger shows the
        // deletion is rolled back too.
        EXPECT_ANY_THROW(prepared(*k, 1, QStringLiteral("20"), QStringLiteral("300")).SaveReplacing(old));
        cnn().execute(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_EQ(snapshot(), before);
        expectNothingOpen(*k);

        // The replacement gets a new ID rather than the old one, and the other voucher stays as it
        // was.
        const int64_t fresh = prepared(*k, 1, QStringLiteral("20"), QStringLiteral("300")).SaveReplacing(old);
        EXPECT_EQ(snapshot(), (QStringList{QStringLiteral("%1|50|50").arg(other),
                                           QStringLiteral("%1|300|300").arg(fresh)}));
        EXPECT_EQ(countOf(k->details), 2);
        expectNothingOpen(*k);
    }
}

TEST_F(VoucherTest, TheUndoQuestionAndTheRegistry)
{
    for (const VoucherKind* k : kVouchers) {
        SCOPED_TRACE(k->form);
        // asked collects each question the message box was shown; answer is what the box replies.
        asked.clear();
        EntryFrame& f = prepared(*k, 0);
        answer = ui::vbNo;
        // Exit while adding asks the undo question; answering no keeps the form in Add, state 1.
        f.Cmd_Exit.press("Cmd_Exit");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], QStringLiteral("هل تريد التراجع حقاً ؟"));
        EXPECT_EQ(askedStyle, ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion);
        EXPECT_EQ(f.formState(), 1);
        EXPECT_EQ(f.EditMode, QStringLiteral("Add"));
        answer = ui::vbYes;
        // Answering yes drops the unsaved voucher, so nothing is stored and the form goes to state
        // 2.
        f.Cmd_Exit.press("Cmd_Exit");
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(f.formState(), 2);
        EXPECT_EQ(f.EditMode, QString());
        EXPECT_EQ(countOf(k->header), 0);
        f.vCashierID = 77;
        // Escape does nothing on a voucher form, so the form stays loaded.
        f.Form_KeyDown(27); // no keys of its own
        EXPECT_TRUE(registry.isLoaded(QString::fromLatin1(k->form)));
        // Exit in state 2 unloads the form without a question, so the count of questions stays at
        // 2.
        f.Cmd_Exit.press("Cmd_Exit"); // state 2: unloads, asking nothing
        EXPECT_EQ(asked.size(), 2);
        EXPECT_FALSE(registry.isLoaded(QString::fromLatin1(k->form)));
        EntryFrame& fresh = registry.form(QString::fromLatin1(k->form));
        // The form made again starts from its own defaults: the cashier set on the unloaded
        // instance does not carry over, and the state is 0.
        EXPECT_EQ(fresh.vCashierID, 0);
        EXPECT_EQ(fresh.formState(), 0);
    }
}

} // namespace
