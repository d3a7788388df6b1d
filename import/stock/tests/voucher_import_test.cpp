// The vouchers tab of the stock importer: receipts and payments written through the hidden entry
// forms, the payee's account found or made, automatic numbering and the checks before any write.
#include "stock_fixture.h"

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/day_numbers.h"
#include "import/entry/entry_registry.h"

using namespace stocktest;
using import::stock::RecordOutcome;

namespace {

// Answers the prompt after another workstation deleted the stored voucher meanwhile.
class DeletingPrompt final : public import::ReplacePrompt
{
public:
    std::function<void()> meanwhile;
    int ask(const QString&, const QString&) override
    {
        if (meanwhile) meanwhile();
        return import::Replace;
    }
};

class VoucherImport : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        ids = openVoucherTab();
    }
    void TearDown() override
    {
        import::entry::forms().unloadAll();
        StockTest::TearDown();
    }
    QHash<QString, qint64> ids;
};

} // namespace

TEST_F(VoucherImport, ViewShowsTheVoucherAndItsKind)
{
    EXPECT_EQ(imp.voucher.No, "1");
    EXPECT_EQ(imp.voucher.Date, "2023/01/01");
    EXPECT_EQ(imp.voucher.Caption, s("سند قبض"));
    EXPECT_EQ(imp.voucher.Money, "100.00");
    EXPECT_EQ(imp.voucher.Type, s("عميل"));
    imp.OldRs.moveNext();
    imp.viewVoucher();
    EXPECT_EQ(imp.voucher.Caption, s("سند صرف"));
    setSetting("Language", "E");
    imp.viewVoucher();
    EXPECT_EQ(imp.voucher.Caption, "Payment Voucher");
}

TEST_F(VoucherImport, AllFourKindsWithAccountsMadeOnceAndAnEmptyChequeDate)
{
    imp.importAll();
    ASSERT_EQ(oldCount(s("السندات")), 0) << boxes.join("|").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt WHERE BranchID = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payment WHERE BranchID = 1"), 2);
    // The customer and the supplier each got one account under the chosen parent, linked.
    const qint64 customerAcc = value("SELECT AccNoID FROM Customer WHERE fNo = 12 AND BranchID = 1").toLong();
    const qint64 supplierAcc = value("SELECT AccNoID FROM Provider WHERE fNo = 5 AND BranchID = 1").toLong();
    EXPECT_GT(customerAcc, 0);
    EXPECT_GT(supplierAcc, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE fFather = '12'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE fFather = '21'"), 1);
    // Receipt 1: cash from the customer into the cash box.
    EXPECT_EQ(value("SELECT AccIDTo FROM Receipt WHERE ReceiptNo = 1").toLong(), ids["18"]);
    EXPECT_EQ(value("SELECT d.From_AccNoID FROM ReceiptDetails d JOIN Receipt r ON r.ID = d.ReceiptID "
                    "WHERE r.ReceiptNo = 1")
                  .toLong(),
              customerAcc);
    EXPECT_EQ(value("SELECT ftype FROM Receipt WHERE ReceiptNo = 1").toLong(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM Receipt WHERE ReceiptNo = 1").toDouble(), 100.0);
    // Payment 2: a cheque to the supplier with its date and number.
    EXPECT_EQ(value("SELECT d.To_AccNoID FROM PaymentDetails d JOIN Payment p ON p.ID = d.PaymentID "
                    "WHERE p.PaymentNo = 2")
                  .toLong(),
              supplierAcc);
    EXPECT_EQ(value("SELECT BillNo FROM Payment WHERE PaymentNo = 2").toString(), "CH-77");
    EXPECT_EQ(value("SELECT BillDate FROM Payment WHERE PaymentNo = 2").toString(), "2023/04/10");
    EXPECT_EQ(value("SELECT AccIDFrom FROM Payment WHERE PaymentNo = 2").toLong(), ids["18"]);
    // Receipt 3: a cheque whose date is empty keeps it empty.
    EXPECT_EQ(value("SELECT ftype FROM Receipt WHERE ReceiptNo = 3").toLong(), 1);
    EXPECT_EQ(value("SELECT IFNULL(BillDate, '') FROM Receipt WHERE ReceiptNo = 3").toString(), "");
    EXPECT_EQ(value("SELECT fDate FROM Payment WHERE PaymentNo = 4").toString(), "2023/12/31");
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(VoucherImport, NumberingReplacementAndTheChecksBeforeAnyWrite)
{
    // A missing parent account stops the run before anything is written or replaced.
    imp.importOne();
    ASSERT_EQ(count("SELECT COUNT(*) FROM Receipt WHERE ReceiptNo = 1"), 1);
    const qint64 first = value("SELECT ID FROM Receipt WHERE ReceiptNo = 1").toLong();
    addOld(s("السندات"), {1, 1, "2023-02-02 00:00:00", 1, 0, s("عميل"), 12, s("مؤسسة النور"), 5.0, 0,
                          platform::Variant::null(), "", s("ثانية")});
    imp.voucherProviderParent = QStringLiteral("99");
    imp.openOldRs();
    while (!imp.OldRs.eof() && imp.OldRs[s("مقابل")].value().toString() != s("ثانية"))
        imp.OldRs.moveNext();
    imp.viewVoucher();
    prompt = import::ScriptedReplacePrompt({1});
    boxes.clear();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Stopped);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], s("يجب تحديد رقم حساب الموردين"));
    EXPECT_EQ(prompt.asked().size(), 0);
    EXPECT_EQ(value("SELECT ID FROM Receipt WHERE ReceiptNo = 1").toLong(), first);

    // Manual numbering: the prompt, then the voucher replaced in the same save (its line too).
    imp.voucherProviderParent = QStringLiteral("21");
    imp.viewVoucher();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    EXPECT_EQ(prompt.asked().size(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt WHERE ReceiptNo = 1"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM Receipt WHERE ReceiptNo = 1").toDouble(), 5.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ReceiptDetails"), 1);

    // Automatic numbering: no prompt, the branch's highest number plus one; a receipt and a
    // payment come to share a number.
    imp.autoVoucherNo = true;
    prompt = import::ScriptedReplacePrompt(QList<int>{});
    imp.openOldRs();
    imp.viewVoucher();
    imp.importAll();
    EXPECT_EQ(prompt.asked().size(), 0);
    // Left in the copy: payment 2, receipt 3, payment 4; receipt 1 is already in the branch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt"), 2);
    EXPECT_EQ(count("SELECT MAX(ReceiptNo) FROM Receipt"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payment"), 2);
    EXPECT_EQ(count("SELECT MAX(PaymentNo) FROM Payment"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer WHERE fNo = 12"), 1);
}

TEST_F(VoucherImport, AFailedSaveLeavesNoAccountAndNoLinkAndEndsTheRun)
{
    ASSERT_EQ(imp.importOne(), RecordOutcome::Written);
    const qint64 cards = count("SELECT COUNT(*) FROM CardAcc");
    // Listed now: receipt 1 again, from customer 13 who has no account yet, then receipt 9.
    imp.OldRs.close();
    imp.OldDb->execute(QStringLiteral("DELETE FROM \"%1\"").arg(s("السندات")));
    addOld(s("السندات"), {1, 1, "2023-02-02 00:00:00", 1, 0, s("عميل"), 13, s("عميل جديد"), 5.0, 0,
                          platform::Variant::null(), "", s("ثانية")});
    addOld(s("السندات"), {1, 9, "2023-02-03 00:00:00", 1, 0, s("عميل"), 12, s("مؤسسة النور"), 7.0, 0,
                          platform::Variant::null(), "", s("تالية")});
    // While the prompt is open, another workstation deletes receipt 1: the form's replacement
    // finds nothing to replace and refuses inside its save, after the account was made.
    DeletingPrompt racing;
    racing.meanwhile = [this] {
        auto other = platform::Connection::open(company.path());
        other->execute(QStringLiteral("DELETE FROM Receipt WHERE ReceiptNo = 1"));
    };
    imp.hooks.prompt = &racing;
    imp.openOldRs();
    imp.viewVoucher();
    ASSERT_EQ(imp.voucher.Name, s("عميل جديد"));
    boxes.clear();
    imp.importAll();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Err:"))) << boxes[0].toStdString();
    // The run ended there: both vouchers stay listed, receipt 9 was not written.
    EXPECT_EQ(oldCount(s("السندات")), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt"), 0);
    // Neither the account nor the link of the payee outlived the failed save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc"), cards);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE AccNameA = ?", {s("عميل جديد")}), 0);
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '12'").toLong(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer WHERE fNo = 13 AND BranchID = 1 AND AccNoID <> 0"), 0);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM LockTables WHERE TableName IN ('Receipt', 'CardAcc') AND fLocked <> 0"),
        0);

    // Imported again, both are new vouchers and the payee's account is made and linked once.
    imp.hooks.prompt = &prompt;
    imp.openOldRs();
    imp.viewVoucher();
    imp.importAll();
    EXPECT_EQ(oldCount(s("السندات")), 0) << boxes.join("|").toStdString();
    const qint64 acc = value("SELECT AccNoID FROM Customer WHERE fNo = 13 AND BranchID = 1").toLong();
    EXPECT_GT(acc, 0);
    EXPECT_EQ(value("SELECT AccNameA FROM CardAcc WHERE ID = ?", {acc}).toString(), s("عميل جديد"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc"), cards + 1);
    EXPECT_EQ(value("SELECT d.From_AccNoID FROM ReceiptDetails d JOIN Receipt r ON r.ID = d.ReceiptID "
                    "WHERE r.ReceiptNo = 1")
                  .toLong(),
              acc);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt"), 2);
    EXPECT_EQ(prompt.asked().size(), 0);
}

TEST_F(VoucherImport, HijriCompanyStoresEachVouchersOldDateInHijriText)
{
    // A form's Load puts the company's calendar in force for the process; put it back afterwards.
    dates::CalendarSettingGuard calendar{dates::GregorianCode};
    cnn().execute(QStringLiteral("UPDATE SysInfo SET CalndrType = 1"));
    import::entry::forms().unloadAll();
    imp.openOldRs();
    imp.viewVoucher();
    EXPECT_EQ(imp.voucher.Date, "2023/01/01"); // no form has loaded yet
    auto hijri = [](int y, int m, int d) {
        return dates::writeDate(dates::gregorianToJdn(y, m, d), dates::DateForm::Full, dates::HijriCode);
    };
    imp.importAll();
    ASSERT_EQ(oldCount(s("السندات")), 0) << boxes.join("|").toStdString();
    const struct
    {
        const char* table;
        const char* number;
        int no, y, m, d;
    } dated[] = {{"Receipt", "ReceiptNo", 1, 2023, 1, 1},
                 {"Payment", "PaymentNo", 2, 2023, 3, 10},
                 {"Receipt", "ReceiptNo", 3, 2023, 5, 5},
                 {"Payment", "PaymentNo", 4, 2023, 12, 31}};
    for (const auto& v : dated) {
        SCOPED_TRACE(v.no);
        EXPECT_EQ(value(QStringLiteral("SELECT fDate FROM %1 WHERE %2 = ?").arg(v.table, v.number), {v.no})
                      .toString(),
                  hijri(v.y, v.m, v.d));
    }
    // 1 January 2023 is 8 Jumada al-Akhirah 1444; the cheque's date follows the calendar too, and
    // an empty one stays empty.
    EXPECT_TRUE(hijri(2023, 1, 1).startsWith(QStringLiteral("1444/06/0"))) << hijri(2023, 1, 1).toStdString();
    EXPECT_EQ(value("SELECT BillDate FROM Payment WHERE PaymentNo = 2").toString(), hijri(2023, 4, 10));
    EXPECT_EQ(value("SELECT IFNULL(BillDate, '') FROM Receipt WHERE ReceiptNo = 3").toString(), "");

    // The forms have loaded: the view shows the old date in Hijri now.
    addOld(s("السندات"), {1, 5, "2023-12-31 00:00:00", 1, 0, s("عميل"), 12, s("مؤسسة النور"), 1.0, 0,
                          platform::Variant::null(), "", s("أخرى")});
    imp.openOldRs();
    imp.viewVoucher();
    EXPECT_EQ(imp.voucher.Date, hijri(2023, 12, 31));
}

// The old file's flag columns as genuine Yes/No columns, declared and stored as the Jet reader
// writes them (-1 and 0), so that the data layer hands them back as Yes/No values.
TEST_F(VoucherImport, YesNoFlagColumnsChooseTheKindPayeeAndCheque)
{
    const QString table = s("السندات");
    fx::Table vouchers;
    for (const fx::Table& t : fx::stockSchema())
        if (t.name == table) vouchers = t;
    for (fx::Column& c : vouchers.columns)
        if (c.name == s("نوع_السند") || c.name == s("المستفيد") || c.name == s("شيك"))
            c.type = import::jet::JetType::Bool;
    imp.OldRs.close();
    imp.OldDb->execute(QStringLiteral("DROP TABLE \"%1\"").arg(table));
    imp.OldDb->execute(fx::createTableSql(vouchers));
    const platform::Variant Yes(-1), No(0);
    // A receipt from a customer in cash; a payment to a supplier by cheque; a receipt from a
    // supplier by cheque.
    addOld(table, {1, 1, "2023-01-01 00:00:00", Yes, No, s("عميل"), 12, s("مؤسسة النور"), 100.0, No,
                   platform::Variant::null(), "", s("نقدا")});
    addOld(table, {1, 2, "2023-03-10 00:00:00", No, Yes, s("مورد"), 5, s("شركة التوريد"), 250.5, Yes,
                   "2023-04-10 00:00:00", "CH-77", s("شيك للمورد")});
    addOld(table, {1, 3, "2023-05-05 00:00:00", Yes, Yes, s("مورد"), 5, s("شركة التوريد"), 20.0, Yes,
                   "2023-05-20 00:00:00", "CH-78", s("شيك من المورد")});
    imp.openOldRs();
    imp.viewVoucher();
    ASSERT_EQ(imp.OldRs[s("شيك")].value().type(), platform::Variant::Type::Bool);
    EXPECT_EQ(imp.voucher.Caption, s("سند قبض"));
    imp.importAll();
    ASSERT_EQ(oldCount(table), 0) << boxes.join("|").toStdString();

    const qint64 customerAcc = value("SELECT AccNoID FROM Customer WHERE fNo = 12 AND BranchID = 1").toLong();
    const qint64 supplierAcc = value("SELECT AccNoID FROM Provider WHERE fNo = 5 AND BranchID = 1").toLong();
    auto voucher = [this](const char* sql) {
        QStringList out;
        platform::Recordset rs(cnn().shared_from_this(), QString::fromUtf8(sql));
        for (int c = 0; c < rs.fieldCount(); ++c)
            out << rs.field(c).text();
        return out;
    };
    EXPECT_EQ(voucher("SELECT h.ftype, h.fCash, h.fCheque, h.BillNo, h.BillDate, d.fType, d.From_AccNoID "
                      "FROM Receipt h JOIN ReceiptDetails d ON d.ReceiptID = h.ID WHERE h.ReceiptNo = 1"),
              (QStringList{"0", "100", "0", "", "", "0", QString::number(customerAcc)}));
    EXPECT_EQ(voucher("SELECT h.ftype, h.fCash, h.fCheque, h.BillNo, h.BillDate, d.fType, d.To_AccNoID "
                      "FROM Payment h JOIN PaymentDetails d ON d.PaymentID = h.ID WHERE h.PaymentNo = 2"),
              (QStringList{"1", "0", "250.5", "CH-77", "2023/04/10", "1", QString::number(supplierAcc)}));
    EXPECT_EQ(voucher("SELECT h.ftype, h.fCash, h.fCheque, h.BillNo, h.BillDate, d.fType, d.From_AccNoID "
                      "FROM Receipt h JOIN ReceiptDetails d ON d.ReceiptID = h.ID WHERE h.ReceiptNo = 3"),
              (QStringList{"1", "0", "20", "CH-78", "2023/05/20", "1", QString::number(supplierAcc)}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payment"), 1);
}

// An old amount beyond the currency range is refused whole: the box names the overflow, nothing
// is written (not even the payee or its account), no flag stays set and the voucher stays listed.
TEST_F(VoucherImport, AnAmountBeyondTheCurrencyRangeIsRefusedWhole)
{
    const QString table = s("السندات");
    imp.OldDb->execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    addOld(table, {1, 9, "2023-01-01 00:00:00", 1, 0, s("عميل"), 12, s("مؤسسة النور"), 1e300, 0,
                   platform::Variant::null(), "", s("مبلغ هائل")});
    imp.openOldRs();
    imp.viewVoucher();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Failed);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Err:6\n" + s("قيمة خارج الحدود المسموح بها"))) << boxes[0].toStdString();
    EXPECT_EQ(oldCount(table), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt") + count("SELECT COUNT(*) FROM ReceiptDetails"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE fFather = '12'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0"), 0);
}
