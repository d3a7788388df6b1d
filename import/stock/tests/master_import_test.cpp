// The master-data imports and the runs over the old records, without the window: items, customers
// and suppliers, the replace answers, the classification, the checks and the failures.
#include "stock_fixture.h"

using namespace stocktest;
namespace ui = platform::ui;
using import::stock::PartyKind;

namespace {

// Builds on StockTest, whose shared importer, prompt script and captured message boxes every test
// here drives. The helper sets up the replace-answer runs: it gives several old customers matches
// in the company file, so the run raises a prompt for each of those.
class MasterImport : public StockTest
{
protected:
    // Three old customers of branch 1 that the company file holds already (12, 20, 21), and a new one (30).
    void threeExistingCustomers()
    {
        const QString t = s("العملاء");
        // Adds branch-1 customers 20, 21 and 30 to the work copy next to its customer 12. A
        // cancelled run lists these four numbers in this order: 12, 20, 21, 30.
        addOld(t, {1, 20, s("عميل عشرين"), "", "", "", ""});
        addOld(t, {1, 21, s("عميل واحد وعشرين"), "", "", "", ""});
        addOld(t, {1, 30, s("عميل جديد"), "", "", "", ""});
        // Stores 12, 20 and 21 in the company file under the names "old N". A kept record still
        // shows that name and a replaced one shows the work copy's name. Customer 30 has no match,
        // so it is written without a prompt.
        for (int no : {12, 20, 21})
            cnn().execute("INSERT INTO Customer (BranchID, fNo, AName) VALUES (1, ?, ?)",
                          {no, QStringLiteral("old %1").arg(no)});
        // Card 12 is the customers' parent account. Without it the run stops at the first record
        // with the parent-account message instead of reaching any prompt.
        company.addCards({{"12", "_", s("العملاء"), "Customers"}});
        imp.customer.parentAcc = "12";
        // The tab is opened only after the rows are added, so its record set reads them.
        openTab(1);
    }
};

} // namespace

TEST_F(MasterImport, ItemsImportAllIntoAnEmptyBranch)
{
    // The branch's only class. Its ID becomes the chosen class entry, and the check below expects
    // both written items to carry it as ClassID.
    cnn().execute("INSERT INTO Class (BranchID, fNo, AName, EName) VALUES (1, 1, 'عام', 'General')");
    const qint64 classId = value("SELECT ID FROM Class").toLong();
    imp.CboClass.entries = {{s("عام"), int32_t(classId)}};
    imp.CboClass.chosen = 0;
    // Picks the second unit entry; the check below expects its value, 8, in U1 of every written
    // item.
    imp.CboUnit.chosen = 1; // carton
    imp.item.chkClass = false;
    openTab(0);
    // A001, A002 and A003 are the three branch-1 items the run walks in order.
    ASSERT_EQ(imp.OldRs.recordCount(), 3);
    imp.importAll();

    // A001 has no description and no English name: its check refuses it, it stays listed, and the
    // run goes on with the others.
    EXPECT_EQ(boxes, QStringList{s("إدخل اسم الصنف")});
    // Only A002 and A003 are written: a refused record does not end the run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category WHERE BranchID = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category WHERE BranchID = 1 AND RateU1 = 1 AND JoinUnit = -1 AND "
                    "ShowJoinPrice = 0 AND MPriceU1 = 0 AND ExtraData = ' ' AND U1 = 8 AND ClassID = ?",
                    {classId}),
              2);
    EXPECT_EQ(value("SELECT AName FROM Category WHERE CategoryNo = 'A002'").text(), s("قلم x أزرق"));
    EXPECT_EQ(value("SELECT AName FROM Category WHERE CategoryNo = 'A003'").text(), s("صابون 'لوكس'"));
    EXPECT_EQ(value("SELECT IQuantity FROM Category WHERE CategoryNo = 'A003'").toDouble(), 0.0);
    EXPECT_EQ(value("SELECT AQuantity FROM Category WHERE CategoryNo = 'A002'").toDouble(), 100.0);
    EXPECT_EQ(value("SELECT SPriceU1 FROM Category WHERE CategoryNo = 'A002'").toDouble(), 1.5);
    EXPECT_EQ(value("SELECT WholeSalePriceU1 FROM Category WHERE CategoryNo = 'A002'").toDouble(), 1.38);
    EXPECT_EQ(value("SELECT CostPrice FROM Category WHERE CategoryNo = 'A003'").toDouble(), 2.0);
    // The progress bar moves by 2000 for each of the three records and is then set to 15, the
    // width the importer reports below.
    EXPECT_EQ(bars, (QList<int>{2000, 4000, 6000, 15}));
    EXPECT_EQ(imp.barWidth, 15);
    // Only the refused A001 is still listed; the written records were removed from the work copy.
    EXPECT_EQ(oldCount(s("الاصناف")), 1);
    EXPECT_EQ(oldCount(s("الاصناف"), 2), 1);
    // No standing replace answer survives the run.
    EXPECT_EQ(imp.ImportAnswer, -1);
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(MasterImport, CustomerNumberIsPaddedStoredAsANumberAndFoundOnlyInItsBranch)
{
    company.addCards({{"12", "_", s("العملاء"), "Customers"}});
    // A customer 12 in branch 2 must not count as a match for branch 1's customer 12.
    cnn().execute("INSERT INTO Customer (BranchID, fNo, AName) VALUES (2, 12, 'branch two')");
    imp.customer.parentAcc = "12";
    openTab(1);
    // The view shows the number as read, "12". The import pads the box to four digits, "0012", yet
    // stores fNo as the integer 12, as the typeof check confirms.
    EXPECT_EQ(imp.customer.No, "12");
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    EXPECT_EQ(imp.customer.No, "0012");
    EXPECT_TRUE(prompt.asked().isEmpty()); // branch 2's customer 12 is not ours
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Customer WHERE BranchID = 1 AND fNo = 12 AND typeof(fNo) = 'integer'"),
        1);
    // Fields the old record leaves empty get fixed fillers: CountryID -1 and EName a single space.
    EXPECT_EQ(value("SELECT AName FROM Customer WHERE BranchID = 1").text(), s("مؤسسة النور"));
    EXPECT_EQ(value("SELECT CountryID FROM Customer WHERE BranchID = 1").toLong(), -1);
    EXPECT_EQ(value("SELECT EName FROM Customer WHERE BranchID = 1").text(), " ");

    // The same customer again: now it exists in the branch and the prompt shows both.
    addOld(s("العملاء"), {1, 12, s("مؤسسة النور الجديدة"), "", "", "", ""});
    // The record set is reopened so it reads the row just added, and view() loads that row into
    // the boxes.
    imp.openOldRs();
    view();
    // Answer 2 keeps the stored customer, so the record comes back Kept. Answer 1, used elsewhere,
    // replaces it and gives Written.
    prompt = import::ScriptedReplacePrompt({2});
    EXPECT_EQ(imp.importOne(), RecordOutcome::Kept);
    ASSERT_EQ(prompt.asked().size(), 1);
    // The prompt pairs the stored record's text with the incoming one. Each holds the number and
    // the name, joined by CR LF.
    EXPECT_EQ(prompt.asked()[0].first, s("رقم العميل :12\r\nالاسم :مؤسسة النور"));
    EXPECT_EQ(prompt.asked()[0].second, s("رقم العميل :12\r\nالاسم :مؤسسة النور الجديدة"));
}

TEST_F(MasterImport, MissingParentAccountEndsTheRunWithTheRecordListed)
{
    // No parent account is set for either tab, so both the customer run and the supplier run must
    // stop at their first record.
    for (int tab : {1, 2}) {
        boxes.clear();
        openTab(tab);
        const qint64 before = imp.OldRs.recordCount();
        ASSERT_GT(before, 0);
        imp.importAll();
        // One message, nothing removed from the work copy and nothing written in either party
        // table. The state is left as before the run: FirstVoucher stays true and ImportAnswer is
        // back at -1.
        EXPECT_EQ(boxes,
                  QStringList{tab == 1 ? s("يجب تحديد رقم حساب العملاء") : s("يجب تحديد رقم حساب الموردين")});
        EXPECT_EQ(imp.OldRs.recordCount(), before);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Customer") + count("SELECT COUNT(*) FROM Provider"), 0);
        EXPECT_TRUE(imp.FirstVoucher);
        EXPECT_EQ(imp.ImportAnswer, -1);
    }
}

// With addAccount set, each new customer gets a card under parent 12, numbered as the parent
// followed by a three-digit sequence: 12001, then 12002.
TEST_F(MasterImport, AccountOptionMakesNumberedAccountsUnderTheParentAndFindsThemAgain)
{
    company.addCards({{"12", "_", s("العملاء"), "Customers", 0, 1, {}, {}, 1, 0}});
    addOld(s("العملاء"), {1, 13, s("عميل ثان"), "", "", "", ""});
    imp.customer.parentAcc = "12";
    imp.customer.addAccount = true;
    openTab(1);
    imp.importAll();
    EXPECT_EQ(imp.OldRs.recordCount(), 0);
    EXPECT_EQ(
        value("SELECT AccNo FROM CardAcc c JOIN Customer u ON u.AccNoID = c.ID WHERE u.fNo = 12").text(),
        "12001");
    EXPECT_EQ(
        value("SELECT AccNo FROM CardAcc c JOIN Customer u ON u.AccNoID = c.ID WHERE u.fNo = 13").text(),
        "12002");
    // The parent's Haves counts its children: two after two customers.
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '12'").toLong(), 2);
    EXPECT_EQ(value("SELECT Credit FROM CardAcc WHERE AccNo = '12002'").toLong(), 1);
    EXPECT_EQ(value("SELECT fFather FROM CardAcc WHERE AccNo = '12002'").text(), "12");
    const qint64 id = value("SELECT ID FROM CardAcc WHERE AccNo = '12002'").toLong();
    // A child's SubCardsID holds its own ID. The parent's lists both children joined by a comma,
    // and id - 1 holds because the two cards were added one after the other.
    EXPECT_EQ(value("SELECT SubCardsID FROM CardAcc WHERE AccNo = '12002'").text(), QString::number(id));
    EXPECT_EQ(value("SELECT SubCardsID FROM CardAcc WHERE AccNo = '12'").text(),
              QStringLiteral("%1,%2").arg(id - 1).arg(id));
    // With the name of an existing child, the call returns that card's ID instead of adding one.
    // So CardAcc still holds three rows: the parent and its two children.
    EXPECT_EQ(imp.EnsurePartyAccount("12", s("عميل ثان")), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc"), 3);
    // Both flags are cleared once the run ends.
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'").toLong(), 0);
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'Customer'").toLong(), 0);
}

// The replace answers of a run over three existing customers and a new one.
struct AnswerCase
{
    // Case label, also used as the instantiated test's name.
    const char* name;
    // Scripted prompt answers, taken in order, one for each prompt shown.
    QList<int> answers;
    // When set, the run is stopped from the event pump partway through.
    bool stopAtSecond;
    // How many prompts the run is expected to show.
    int prompts;
    QStringList listedAfter; // old numbers left in the work copy
    QStringList names;       // AName of 12, 20, 21, 30 ("" when absent)
};

class AnswerMatrix : public MasterImport, public ::testing::WithParamInterface<AnswerCase>
{
};

// Each case runs importAll over 12, 20, 21 and 30. It checks the number of prompts, what stays
// listed in the work copy, and the stored names.
TEST_P(AnswerMatrix, OfTheRun)
{
    const AnswerCase& c = GetParam();
    threeExistingCustomers();
    prompt = import::ScriptedReplacePrompt(c.answers);
    // The pump hook counts calls. The run pumps once and then the import pumps, so the third call
    // falls in the second record, after customer 12 was kept. Stopping there leaves 20, 21 and 30
    // listed and 30 unwritten.
    int pumps = 0;
    onPump = [&] {
        if (c.stopAtSecond && ++pumps == 3) imp.stop(); // the run's pump, then the import's
    };
    imp.importAll();
    EXPECT_EQ(prompt.asked().size(), c.prompts);
    QStringList listed;
    // Reads the branch-1 customer numbers still in the work copy, in row order, to compare with
    // listedAfter.
    platform::Statement st(imp.OldDb, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = 1")
                                          .arg(s("رقم_العميل"), s("العملاء"), s("رقم_الفرع")));
    while (st.step())
        listed << st.column(0).text();
    EXPECT_EQ(listed, c.listedAfter);
    QStringList names;
    for (int no : {12, 20, 21, 30})
        names << value("SELECT AName FROM Customer WHERE BranchID = 1 AND fNo = ?", {no}).text();
    EXPECT_EQ(names, c.names);
    // Whatever the answers, the run ends with no standing answer and no longer running.
    EXPECT_EQ(imp.ImportAnswer, -1);
    EXPECT_FALSE(imp.running());
}

const QString kNew = QString::fromUtf8("عميل جديد");
const QString kN12 = QString::fromUtf8("مؤسسة النور");
// Answers: 1 replaces one, 2 keeps one, 3 replaces all the rest, 4 keeps all the rest, 5 cancels
// the run, 0 closes the prompt and asks again. In closed_asked_again, 12 gets 0 then 1 and is
// replaced. 20 gets 2. 21 gets 0 then 2, which makes five prompts in all.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerMatrix,
    ::testing::Values(
        AnswerCase{"keep_each", {2, 2, 2}, false, 3, {}, {"old 12", "old 20", "old 21", kNew}},
        AnswerCase{"keep_all", {4}, false, 1, {}, {"old 12", "old 20", "old 21", kNew}},
        AnswerCase{"cancel", {5}, false, 1, {"12", "20", "21", "30"}, {"old 12", "old 20", "old 21", ""}},
        AnswerCase{"replace_all",
                   {3},
                   false,
                   1,
                   {},
                   {kN12, QString::fromUtf8("عميل عشرين"), QString::fromUtf8("عميل واحد وعشرين"), kNew}},
        AnswerCase{"closed_asked_again", {0, 1, 2, 0, 2}, false, 5, {}, {kN12, "old 20", "old 21", kNew}},
        AnswerCase{"stop", {2}, true, 1, {"20", "21", "30"}, {"old 12", "old 20", "old 21", ""}}),
    [](const ::testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });

TEST_F(MasterImport, ReplacedCustomerKeepsItsBalancesAndLinksAndReplacedItemItsOtherUnits)
{
    company.addCards({{"12", "_", s("العملاء"), "Customers"}});
    // Fills the balance, discount, place and link fields with distinct values, so the check can
    // tell whether the replace keeps them.
    cnn().execute(
        "INSERT INTO Customer (BranchID, fNo, AName, Debit, Credit, Balance, CreditDis, CashDis, ToBillDis, "
        "CountryID, CityID, AccNoID, StartDebit) VALUES (1, 12, 'x', 10, 20, 30, 1.5, 2.5, 3.5, 4, 5, 6, 7)");
    imp.customer.parentAcc = "12";
    openTab(1);
    prompt = import::ScriptedReplacePrompt({1});
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    platform::Statement st(
        cnn().shared_from_this(),
        "SELECT AName, Debit, Credit, Balance, CreditDis, CashDis, ToBillDis, CountryID, CityID, "
        "AccNoID, StartDebit, Phone FROM Customer WHERE fNo = 12");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).text(), s("مؤسسة النور"));
    QStringList kept;
    // Columns 1 to 10 must come back unchanged. Phone, column 11, takes the imported "0123" with
    // its leading zero.
    for (int i = 1; i <= 10; ++i)
        kept << platform::CStr(st.column(i));
    EXPECT_EQ(kept, QStringList({"10", "20", "30", "1.5", "2.5", "3.5", "4", "5", "6", "7"}));
    EXPECT_EQ(st.column(11).text(), "0123");

    // A002 already stored with second-unit data, a factory number and a supplier link. The replace
    // must keep these while it rewrites the name and U1.
    cnn().execute(
        "INSERT INTO Category (BranchID, CategoryNo, AName, U2, RateU2, SPriceU2, FactoryNo, ProviderID) "
        "VALUES (1, 'A002', 'old', 8, 12, 9.5, 'F-1', 44)");
    imp.item.chkClass = false;
    openTab(0);
    // Position 2 is A002.
    imp.OldRs.setAbsolutePosition(2);
    view();
    prompt = import::ScriptedReplacePrompt({1});
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    platform::Statement it(cnn().shared_from_this(),
                           "SELECT AName, U2, RateU2, SPriceU2, FactoryNo, ProviderID, U1 FROM Category");
    ASSERT_TRUE(it.step());
    EXPECT_EQ(it.column(0).text(), s("قلم x أزرق"));
    // The second-unit fields, FactoryNo and ProviderID keep their stored values, and U1 takes 7
    // from the import.
    EXPECT_EQ(QStringList({it.column(1).text(), it.column(2).text(), it.column(3).text(), it.column(4).text(),
                           it.column(5).text(), it.column(6).text()}),
              QStringList({"8", "12", "9.5", "F-1", "44", "7"}));
    // There is only one Category row: the item was replaced in place, not added.
    EXPECT_FALSE(it.step());
}

TEST_F(MasterImport, ClassificationAsClassesOrAsSuppliers)
{
    openTab(0);
    imp.OldRs.setAbsolutePosition(2);
    view();
    // As a class: " Tools " is the class "Tools", with the next number and no accounts in a branch
    // without classes.
    imp.item.chkClass = true;
    // The name is trimmed to "Tools". A branch with no classes numbers it 1 and gives it zero
    // accounts, so the sum of the two account columns is 0.
    imp.item.Tasneef = " Tools ";
    EXPECT_EQ(imp.AddCategory(), RecordOutcome::Written) << plainBoxes.join("|").toStdString();
    EXPECT_EQ(
        value("SELECT AName || '/' || fNo || '/' || (AccID_Cash_S + AccID_Credit_BR) FROM Class").text(),
        "Tools/1/0");
    // The class list is rebuilt with the new class, so the item's ClassID points at it.
    EXPECT_EQ(imp.CboClass.entries.size(), 1);
    EXPECT_EQ(imp.CboClass.entries[0].text, "Tools");
    EXPECT_EQ(value("SELECT ClassID FROM Category").toLong(), value("SELECT ID FROM Class").toLong());

    // The next class of the branch takes the first class's ten accounts.
    cnn().execute("UPDATE Class SET AccID_Cash_S = 11, AccID_Credit_BR = 22");
    imp.item.Tasneef = "Paint";
    imp.item.CategoryNo = "B1";
    EXPECT_EQ(imp.AddCategory(), RecordOutcome::Written);
    EXPECT_EQ(
        value("SELECT fNo || '/' || AccID_Cash_S || '/' || AccID_Credit_BR FROM Class WHERE AName = 'Paint'")
            .text(),
        "2/11/22");

    // Stored in other capitals: found, listed as stored.
    imp.CboClass.entries.clear();
    // "paint" finds the stored "Paint" without regard to case, so no third class is made. The
    // cleared list is refilled with the stored spelling, and that entry is chosen.
    imp.item.Tasneef = "paint";
    imp.item.CategoryNo = "B2";
    EXPECT_EQ(imp.AddCategory(), RecordOutcome::Written);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Class"), 2);
    ASSERT_EQ(imp.CboClass.entries.size(), 1);
    EXPECT_EQ(imp.CboClass.entries[0].text, "Paint");
    EXPECT_EQ(imp.CboClass.chosen, 0);

    // As the supplier: the item's class is "فئه1", its supplier the next supplier number.
    cnn().execute("INSERT INTO Provider (BranchID, fNo, AName) VALUES (1, 4, 'existing')");
    imp.item.chkClass = false;
    imp.item.chkProvider = true;
    openTab(0); // A001, A002, A003 of branch 1
    imp.OldRs.setAbsolutePosition(3);
    view();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    // When classifying by supplier, the item goes into a class named "فئه1", made here, and the
    // classification text becomes the supplier's name.
    const qint64 classId =
        value(QStringLiteral("SELECT ID FROM Class WHERE AName = '%1'").arg(s("فئه1"))).toLong();
    ASSERT_GT(classId, 0);
    platform::Statement st(
        cnn().shared_from_this(),
        "SELECT c.ClassID, p.fNo, p.AName, p.APerson, p.EName FROM Category c JOIN Provider p "
        "ON p.ID = c.ProviderID WHERE c.CategoryNo = 'A003'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).toLong(), classId);
    EXPECT_EQ(st.column(1).toLong(), 5);
    EXPECT_EQ(st.column(2).text(), s("منظفات"));
    // The new supplier gets an empty APerson and a single-space EName.
    EXPECT_EQ(st.column(3).text(), "");
    EXPECT_EQ(st.column(4).text(), " ");
}

TEST_F(MasterImport, ANewClassOrSupplierNumberBeyondTheLongColumnIsRefusedInTheUsersLanguage)
{
    for (const bool asClass : {true, false}) {
        SCOPED_TRACE(asClass);
        const char* table = asClass ? "Class" : "Provider";
        cnn().execute(QStringLiteral("DELETE FROM Category"));
        // An fNo at the top of the signed 32-bit range makes the next number, 2147483648, overflow
        // the column.
        cnn().execute(QStringLiteral("INSERT INTO %1 (BranchID, fNo, AName) VALUES (1, 2147483647, 'top')")
                          .arg(QString::fromLatin1(table)));
        openTab(0);
        imp.OldRs.setAbsolutePosition(2);
        view();
        imp.item.chkClass = asClass;
        imp.item.chkProvider = !asClass;
        imp.item.Tasneef = "Beyond";
        plainBoxes.clear();
        // Sets the answer of the plain error box, so Abort is taken when the overflow is reported.
        plainAnswer = platform::ui::vbAbort;
        // Abort rolls the item back and ends the run.
        EXPECT_EQ(imp.AddCategory(), RecordOutcome::Failed);
        ASSERT_FALSE(plainBoxes.isEmpty());
        // The message holds the error code, the range message in the user's language, and the
        // column with the value it could not take.
        EXPECT_EQ(plainBoxes.first(), s("Err:6\nقيمة خارج الحدود المسموح بها\nfNo = 2147483648"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE AName = 'Beyond' OR fNo > 2147483647")
                            .arg(QString::fromLatin1(table))),
                  0);
        // The DELETE at the top of the loop emptied Category, so an empty table shows the item
        // itself was rolled back too.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 0);
    }
}

TEST_F(MasterImport, AnEmptyClassificationMakesNoNamelessClassOrSupplier)
{
    // A class and a supplier the branch has, one of them chosen before: an empty classification
    // chooses neither and makes nothing, as classes and as the supplier alike.
    cnn().execute("INSERT INTO Provider (BranchID, fNo, AName) VALUES (1, 4, 'existing')");
    const qint64 classes = count("SELECT COUNT(*) FROM Class"),
                 suppliers = count("SELECT COUNT(*) FROM Provider");
    openTab(0);
    view();
    const struct
    {
        bool asClasses;
        const char* tasneef;
        const char* number;
    } cases[] = {{true, "", "E1"}, {true, "   ", "E2"}, {false, "", "E3"}, {false, " \t ", "E4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        imp.item.chkClass = c.asClasses;
        imp.item.chkProvider = !c.asClasses;
        imp.item.Tasneef = QString::fromLatin1(c.tasneef);
        imp.item.CategoryNo = QString::fromLatin1(c.number);
        imp.item.AName = QStringLiteral("named");
        // An entry is chosen beforehand to show that an empty classification clears the choice to
        // -1, not merely leaves it.
        imp.CboClass.entries = {{QStringLiteral("existing"), 1}};
        imp.CboClass.chosen = 0;
        EXPECT_EQ(imp.AddCategory(), RecordOutcome::Written) << plainBoxes.join("|").toStdString();
        EXPECT_EQ(imp.CboClass.chosen, -1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Class"), classes);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Provider"), suppliers);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Class WHERE trim(AName) = ''"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Provider WHERE trim(AName) = ''"), 0);
        // The item itself is written, with no class or supplier of its own.
        EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM Category WHERE CategoryNo = ?")
                            .arg(c.asClasses ? "ClassID" : "ProviderID"),
                        {QString::fromLatin1(c.number)})
                      .toLong(),
                  -1);
    }
}

TEST_F(MasterImport, BoxChecksAndTheirFocus)
{
    // Each case opens a tab, spoils one box of the loaded record, and expects the refusal's
    // message, the focused box, and its icon (information unless given).
    struct Case
    {
        int tab;
        std::function<void(StockImporter&)> spoil;
        QString message, focus;
        int icon = ui::vbInformation;
    };
    // A typed number beyond its column's range is refused whole as an overflow, naming its box.
    auto overflow = [](const QString& box, const QString& value) {
        return "Err:6\n" + s("قيمة خارج الحدود المسموح بها") + "\n" + box + " = " + value;
    };
    // A customer number that is no number and a supplier number of 0 are both refused as missing
    // numbers, not as overflows.
    const QList<Case> cases = {
        {0, [](StockImporter& i) { i.item.CategoryNo.clear(); }, s("إدخل رقم الصنف"), "TxtCategoryNo"},
        {0, [](StockImporter& i) { i.item.AName.clear(); }, s("إدخل اسم الصنف"), "TxtAName"},
        {1, [](StockImporter& i) { i.customer.No = "abc"; }, s("أدخل رقم العميل"), "txtCustomerNo"},
        {1, [](StockImporter& i) { i.customer.Name.clear(); }, s("أدخل اسم العميل"), "txtCustomerName"},
        {2, [](StockImporter& i) { i.provider.No = "0"; }, s("أدخل رقم المورد"), "txtProvNo"},
        {2, [](StockImporter& i) { i.provider.Name.clear(); }, s("أدخل اسم المورد"), "TxtProvName"},
        {0, [](StockImporter& i) { i.item.AQuantity = "1e400"; }, overflow("TxtAQuantity", "1e400"),
         "TxtAQuantity", ui::vbCritical},
        {0, [](StockImporter& i) { i.item.RPoint = "-1e400"; }, overflow("TxtRPoint", "-1e400"), "TxtRPoint",
         ui::vbCritical},
        {0, [](StockImporter& i) { i.item.CostPrice = "1e400"; }, overflow("TxtCostPrice", "1e400"),
         "TxtCostPrice", ui::vbCritical},
        // One above the currency maximum.
        {0, [](StockImporter& i) { i.item.CostPrice = "922337203685478"; },
         overflow("TxtCostPrice", "922337203685478"), "TxtCostPrice", ui::vbCritical},
        {0, [](StockImporter& i) { i.item.price[4] = "1e300"; }, overflow("txtPrice(4)", "1e300"),
         "txtPrice(4)", ui::vbCritical},
        {1, [](StockImporter& i) { i.customer.No = "99999999999"; }, overflow("txtCustomerNo", "99999999999"),
         "txtCustomerNo", ui::vbCritical},
        {2, [](StockImporter& i) { i.provider.No = "-3000000000"; }, overflow("txtProvNo", "-3000000000"),
         "txtProvNo", ui::vbCritical},
    };
    // The parent card lets each case get past the parent-account check to the box being tested.
    company.addCards({{"12", "_", s("العملاء"), "Customers"}});
    imp.item.chkClass = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        boxes.clear();
        focused.clear();
        imp.customer.parentAcc = imp.provider.parentAcc = "12";
        openTab(c.tab);
        // Position 2 when the tab has two records, else its only one.
        imp.OldRs.setAbsolutePosition(2 <= imp.OldRs.recordCount() ? 2 : 1);
        view();
        c.spoil(imp);
        // A refused record must stay listed, so the count before is compared after.
        const qint64 listed = imp.OldRs.recordCount();
        EXPECT_EQ(imp.importOne(), RecordOutcome::Refused);
        EXPECT_EQ(boxes, QStringList{c.message});
        EXPECT_EQ(focused, QStringList{c.focus});
        EXPECT_EQ(imp.OldRs.recordCount(), listed);
        // Masking to the low byte compares only the icon part of the last box's style.
        EXPECT_EQ(styles.last() & 0xff, c.icon);
    }
    // No case wrote anything or left a flag set.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category") + count("SELECT COUNT(*) FROM Customer") +
                  count("SELECT COUNT(*) FROM Provider") + count("SELECT COUNT(*) FROM Class"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0"), 0);
}

TEST_F(MasterImport, PriceBoxThatIsNoNumberIsRefusedBeforeAnythingIsWritten)
{
    imp.item.chkClass = false;
    openTab(0);
    imp.OldRs.setAbsolutePosition(2);
    view();
    // A price box that is no number. Once mended to 1.5, it lands in SPriceU1.
    imp.item.price[2] = "1.5x";
    plainAnswer = ui::vbAbort;
    // Abort ends the write as Failed, with Err:13. Nothing is written, all three records stay
    // listed, and the Category flag is released.
    EXPECT_EQ(imp.importOne(), RecordOutcome::Failed);
    EXPECT_EQ(plainBoxes, QStringList{"Err:13\nType mismatch"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 0);
    EXPECT_EQ(imp.OldRs.recordCount(), 3);
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'Category'").toLong(), 0);

    // Ignore passes the write over: nothing written, the record stays listed.
    plainAnswer = ui::vbIgnore;
    // Ignore skips this record's write and reports it as Refused.
    EXPECT_EQ(imp.importOne(), RecordOutcome::Refused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 0);
    EXPECT_EQ(imp.OldRs.recordCount(), 3);

    // Retry after the box was mended by the user runs the write again.
    plainBoxes.clear();
    // The box hook mends the price and then answers Retry, so the second attempt passes and only
    // one box is shown.
    imp.hooks.plainBox = [&](const QString& text, int) {
        plainBoxes << text;
        imp.item.price[2] = "1.5";
        return int(ui::vbRetry);
    };
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    EXPECT_EQ(plainBoxes.size(), 1);
    EXPECT_EQ(value("SELECT SPriceU1 FROM Category").toDouble(), 1.5);
}

// Names longer than their columns are refused whole: nothing cut short, the run ends there.
TEST_F(MasterImport, OverLongNamesAreRefusedWholeAndEndTheRun)
{
    // 101 characters, one more than the 100 that the check below allows for AName.
    const QString longName = QString(101, QChar(0x0628));
    // The old edition's own columns held longer texts than the fixture declares.
    imp.OldDb->execute("PRAGMA ignore_check_constraints = ON");
    imp.OldDb->execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%3\" = 'A002'")
                           .arg(s("الاصناف"), s("الوصف"), s("رقم_الصنف")),
                       {longName});
    imp.item.chkClass = false;
    openTab(0);
    plainAnswer = ui::vbAbort;
    // Abort at the error box ends the run at A002.
    imp.importAll();
    ASSERT_EQ(plainBoxes.size(), 1);
    EXPECT_TRUE(plainBoxes[0].startsWith("Err:"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category WHERE CategoryNo = 'A002'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category WHERE length(AName) > 100"), 0);
    // A001 was refused for having no name, A002 failed, and A003 was never reached, so all three
    // stay listed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 0); // A001 refused before it, A003 never reached
    EXPECT_EQ(oldCount(s("الاصناف")), 3);
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'Category'").toLong(), 0);

    boxes.clear();
    company.addCards({{"12", "_", s("العملاء"), "Customers"}});
    // Every customer name in the work copy is too long.
    imp.OldDb->execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(s("العملاء"), s("الاسم")),
                       {longName});
    imp.customer.parentAcc = "12";
    imp.customer.addAccount = true;
    openTab(1);
    imp.importAll();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Err:"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer"), 0);
    // Only the parent card is left: the account made for the customer went back with the
    // customer's write.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc"), 1);
    EXPECT_EQ(oldCount(s("العملاء")), 1);
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'Customer'").toLong(), 0);
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'").toLong(), 0);
    // No transaction is left open after the failure.
    EXPECT_FALSE(cnn().inTransaction());
    // The source file is unchanged.
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(MasterImport, SupplierImportTakesItsOwnLockAndPromptsWithTheLanguagesName)
{
    company.addCards({{"21", "_", s("الموردين"), "Suppliers"}});
    cnn().execute("INSERT INTO Provider (BranchID, fNo, AName, EName) VALUES (1, 5, 'عربي', 'English')");
    // With the language set to E, the prompt shows the stored supplier's English name.
    setSetting("Language", "E");
    imp.provider.parentAcc = "21";
    openTab(2);
    // The fax box keeps its leading zero as text.
    EXPECT_EQ(imp.provider.Fax, "0222");
    prompt = import::ScriptedReplacePrompt({1});
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    ASSERT_EQ(prompt.asked().size(), 1);
    EXPECT_TRUE(prompt.asked()[0].first.contains("English")) << prompt.asked()[0].first.toStdString();
    EXPECT_EQ(value("SELECT AName FROM Provider").text(), s("شركة التوريد"));

    // A supplier flag left set by another workstation is waited for, then taken over after 15 s.
    cnn().execute("UPDATE LockTables SET fLocked = -1 WHERE TableName = 'Provider'");
    addOld(s("الموردين"), {1, 6, s("مورد جديد"), "", "", "", ""});
    imp.openOldRs();
    view();
    const double before = clock.now;
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written);
    EXPECT_GE(clock.now - before, 15.0);
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'Provider'").toLong(), 0);
}
