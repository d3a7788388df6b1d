// The account import: every account into an empty branch, the replace answers as a table, and the
// checks with their messages.
#include "accounts_fixture.h"

#include "platform/ui/message_box.h"

using namespace acctest;
namespace ui = platform::ui;
using import::accounts::AccountBoxes;
using import::accounts::AccountOutcome;
using import::accounts::OldCard;

namespace {

// Collects the prompt text of every message box the test driver recorded, in the order shown, so a
// test can compare the whole sequence of messages with one expected list.
QStringList boxPrompts()
{
    QStringList out;
    for (const ui::ShownBox& b : ui::TestDriver::shown())
        out << b.prompt;
    return out;
}

} // namespace

// The fixture's old branch 1 holds seven accounts and the target branch holds none. No account
// conflicts, so no replace prompt and no message box appear, every old row leaves the list, and
// ImportAnswer is back at -1 when the run ends.
TEST_F(AccountsTest, ImportAllIntoAnEmptyBranchWritesEveryAccountWithCountsAndLists)
{
    const AccountImporter::RunResult r = imp.importAll();
    EXPECT_EQ(r.written, 7);
    EXPECT_FALSE(r.stopped);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_TRUE(prompt.asked().isEmpty());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(imp.oldCards().isEmpty());
    EXPECT_EQ(imp.ImportAnswer, -1);

    const auto c = chart();
    // QMap keys come back sorted as text, so "111" precedes "12" and "2"; this is not the order of
    // the import.
    EXPECT_EQ(c.keys(), (QStringList{"1", "11", "111", "12", "2", "21", "211"}));
    EXPECT_EQ(c["1"].father, "_");
    EXPECT_EQ(c["2"].father, "_");
    EXPECT_EQ(c["111"].father, "11");
    // Account 1 counts 11 and 12 under it, 11 counts only 111, and 111 has no children.
    EXPECT_EQ(c["1"].haves, 2);
    EXPECT_EQ(c["11"].haves, 1);
    EXPECT_EQ(c["111"].haves, 0);
    expectHavesCountChildren(c);
    expectListsRebuilt(c);
    // An empty limit is 0; the old edition has no English names.
    EXPECT_EQ(c["1"].maxBalance, 0.0);
    // These amounts come from the fixture's year file. They show that a limit and opening balances
    // that are present are written as read.
    EXPECT_EQ(c["111"].maxBalance, 10000.0);
    EXPECT_EQ(c["111"].startDebit, 500.0);
    EXPECT_EQ(c["211"].startCredit, 500.0);
    for (const CardRow& row : c)
        EXPECT_EQ(row.nameE, "");
    EXPECT_EQ(c["111"].nameA, s("الصندوق"));
    // Nothing reached the other branch.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CardAcc WHERE BranchID <> 1")), 0);
}

// Two accounts, 9 and its child 91, already exist. Only old account 1 is imported, with padded
// names, and the rows that were there before must keep their counts, names and lists.
TEST_F(AccountsTest, TopLevelAccountGetsUnderscoreAndChangesNoOtherRow)
{
    company.addCards({{"9", "_", s("حساب قائم"), "Standing"}, {"91", "9", s("فرعي"), "Sub"}});
    const auto before = chart();
    imp.requeryOld();
    const OldCard top = imp.oldCards().first();
    ASSERT_EQ(top.boxes.txtAccNo, "1");
    AccountBoxes typed = top.boxes;
    // The spaces around the Arabic and English names must be trimmed away in the written row.
    typed.txtAccNameA = QStringLiteral("  ") + typed.txtAccNameA + QStringLiteral(" ");
    typed.txtAccNameE = QStringLiteral(" Assets ");
    EXPECT_EQ(imp.importOne(top, typed), AccountOutcome::Written);

    const auto after = chart();
    ASSERT_TRUE(after.contains("1"));
    EXPECT_EQ(after["1"].father, "_");
    // Haves is 0 because 11 and 12 are not imported in this test.
    EXPECT_EQ(after["1"].haves, 0);
    EXPECT_EQ(after["1"].nameA, s("الأصول"));
    EXPECT_EQ(after["1"].nameE, "Assets");
    // A card with no descendants holds only its own ID as its sub-card list, which matches
    // expectedSubCards in the fixture.
    EXPECT_EQ(after["1"].subCards, QString::number(after["1"].id));
    // Each account that existed before the import, 9 and 91, is compared field by field with its
    // state afterwards.
    for (const QString& no : before.keys()) {
        EXPECT_EQ(after[no].haves, before[no].haves) << no.toStdString();
        EXPECT_EQ(after[no].nameA, before[no].nameA);
        EXPECT_EQ(after[no].subCards, before[no].subCards);
    }
    // A Written outcome deletes the old row from the work copy, so "1" is no longer listed.
    EXPECT_FALSE(listed().contains("1"));
}

// The boxes, not the old card, decide what is written. "12.5abc" gives its leading number 12.5,
// "x1" starts with no number and gives 0, and an empty limit gives 0.
TEST_F(AccountsTest, CorrectionsInTheBoxesAreWhatIsWritten)
{
    imp.requeryOld();
    const OldCard top = imp.oldCards().first();
    AccountBoxes b = top.boxes;
    b.txtAccNo = QStringLiteral("7");
    b.txtStartDebit = QStringLiteral("12.5abc");
    b.txtStartCredit = QStringLiteral("x1");
    b.txtMaxDebit = QString();
    b.ChkCredit = 1;
    b.CboAccType = 2;
    EXPECT_EQ(imp.importOne(top, b), AccountOutcome::Written);
    const auto c = chart();
    ASSERT_TRUE(c.contains("7"));
    EXPECT_EQ(c["7"].startDebit, 12.5);
    EXPECT_EQ(c["7"].startCredit, 0.0);
    EXPECT_EQ(c["7"].maxBalance, 0.0);
    // count returns the first column of the first row, so here it reads the Credit value itself,
    // which ChkCredit = 1 set. It does not count rows.
    EXPECT_EQ(count(QStringLiteral("SELECT Credit FROM CardAcc WHERE AccNo = '7'")), 1);
    // CboAccType 2 is stored as fType 2, the trading kind of AccountBoxes.
    EXPECT_EQ(count(QStringLiteral("SELECT fType FROM CardAcc WHERE AccNo = '7'")), 2);
}

// The branch holds 1, 2, 11 and 12 (12 under 2, where the old chart has it under 1); 111, 21 and
// 211 are new. The list runs 1, 2, 11, 12, 111, 21, 211.
struct MatrixCase
{
    const char* name;
    QList<int> answers;
    // The number of replace prompts the run is expected to show.
    int asked;
    QStringList overwritten; // existing accounts that now hold the old names
    QStringList added;       // new accounts written
    QStringList listedAfter; // old rows still listed
    // The value expected in RunResult::stopped.
    bool stopped;
};

class AnswerMatrix : public AccountsTest, public ::testing::WithParamInterface<MatrixCase>
{
};

TEST_P(AnswerMatrix, AnswersDecideWhatIsWrittenListedAndAsked)
{
    const MatrixCase& m = GetParam();
    // Each existing account holds the name "قديم" plus its number, so an overwrite can be told
    // apart from a kept row.
    company.addCards({{"1", "_", s("قديم 1"), ""},
                      {"2", "_", s("قديم 2"), ""},
                      {"11", "1", s("قديم 11"), ""},
                      {"12", "2", s("قديم 12"), ""}});
    // Each conflict consumes one scripted answer in turn. remaining() being 0 later proves that
    // every scripted answer was used.
    prompt = import::ScriptedReplacePrompt(m.answers);
    const auto r = imp.importAll();
    EXPECT_EQ(r.stopped, m.stopped);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(prompt.asked().size(), m.asked);
    EXPECT_EQ(prompt.remaining(), 0);
    if (!prompt.asked().isEmpty()) {
        // The first text holds the name already in the branch and the second holds the old
        // account's name. Each text joins its number line and name line with CR LF.
        EXPECT_EQ(prompt.asked().first().first, s("رقم الحساب :1\r\nاسم الحساب :قديم 1"));
        EXPECT_EQ(prompt.asked().first().second, s("رقم الحساب :1\r\nاسم الحساب :الأصول"));
    }
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());

    const auto c = chart();
    const QMap<QString, QString> oldNames{
        {"1", s("الأصول")},    {"2", s("الخصوم")},    {"11", s("النقدية")},    {"12", s("المدينون")},
        {"111", s("الصندوق")}, {"21", s("الدائنون")}, {"211", s("مورد رئيسي")}};
    for (const QString& no : {"1", "2", "11", "12"}) {
        const bool written = m.overwritten.contains(no);
        // An account that was not overwritten keeps its "قديم" name followed by its number.
        EXPECT_EQ(c[no].nameA, written ? oldNames[no] : s("قديم ") + no) << no.toStdString();
    }
    for (const QString& no : {"111", "21", "211"})
        EXPECT_EQ(c.contains(no), m.added.contains(no)) << no.toStdString();
    // An overwrite that moves 12 from 2 to 1 leaves both parents' counts right.
    EXPECT_EQ(c["12"].father, m.overwritten.contains("12") ? "1" : "2");
    expectHavesCountChildren(c);
    // The sub-card lists are checked only when the run wrote something.
    if (!m.overwritten.isEmpty() || !m.added.isEmpty()) expectListsRebuilt(c);
    EXPECT_EQ(listed(), m.listedAfter);
    // ImportAnswer is back at -1 after every run, including after a cancel or a yes to all.
    EXPECT_EQ(imp.ImportAnswer, -1);
}

// Trace of "closed" with answers 0, 1, 2, 0: account 1 is closed unanswered and stays listed, 2 is
// yes and overwritten, 11 is no and leaves the list unwritten, and 12 is closed and stays listed.
// In "no_then_yes_to_all", the first no keeps 1, and the yes to all then covers 2, 11 and 12
// without another prompt, so only 2 prompts are asked.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AnswerMatrix,
    ::testing::Values(
        MatrixCase{"yes_each", {1, 1, 1, 1}, 4, {"1", "2", "11", "12"}, {"111", "21", "211"}, {}, false},
        MatrixCase{"no_each", {2, 2, 2, 2}, 4, {}, {"111", "21", "211"}, {}, false},
        MatrixCase{"yes_to_all", {3}, 1, {"1", "2", "11", "12"}, {"111", "21", "211"}, {}, false},
        // No to all keeps every existing account; new ones are still written.
        MatrixCase{"no_to_all", {4}, 1, {}, {"111", "21", "211"}, {}, false},
        MatrixCase{"cancel", {5}, 1, {}, {}, {"1", "2", "11", "12", "111", "21", "211"}, true},
        // A prompt closed without an answer writes nothing for that account, which stays listed;
        // the next conflict asks again.
        MatrixCase{"closed", {0, 1, 2, 0}, 4, {"2"}, {"111", "21", "211"}, {"1", "12"}, false},
        MatrixCase{"yes_then_cancel", {1, 5}, 2, {"1"}, {}, {"2", "11", "12", "111", "21", "211"}, true},
        MatrixCase{"no_then_yes_to_all", {2, 3}, 2, {"2", "11", "12"}, {"111", "21", "211"}, {}, false}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

struct CheckCase
{
    const char* name;
    std::function<void(AccountBoxes&)> change; // applied to account 11 of the old branch
    QStringList messages;
    int style;
    // Whether the refusal ends the run at account 11 itself, rather than letting it continue with
    // 12.
    bool runEnds;
};

class Checks : public AccountsTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(Checks, RefusedAccountIsReportedAndStaysListed)
{
    const CheckCase& k = GetParam();
    // Journal lines on account 1 of the branch: it cannot become a parent.
    if (QString::fromLatin1(k.name) == QLatin1String("parent_with_lines")) {
        const auto ids = company.addCards({{"5", "_", s("حساب عليه قيود"), ""}});
        company.exec(QStringLiteral("INSERT INTO Gaid (ID, GaidNo, BranchID) VALUES (900, 900, 1)"));
        company.exec(QStringLiteral("INSERT INTO GaidDetails (GaidID, AccNoID, Debit) VALUES (900, %1, 1)")
                         .arg(ids["5"]));
    }
    // Each expected message box needs one queued OK answer.
    for (int i = 0; i < k.messages.size(); ++i)
        ui::TestDriver::queueAnswer(ui::vbOK);
    QList<import::accounts::FocusField> focused;
    imp.focus = [&](import::accounts::FocusField f) { focused << f; };
    // Only account 11's boxes are altered. Every other account is imported from its boxes as read.
    const auto r = imp.importAll({}, [&](const OldCard& card) {
        AccountBoxes b = card.boxes;
        if (b.txtAccNo == "11") k.change(b);
        return b;
    });
    EXPECT_EQ(boxPrompts(), k.messages);
    ASSERT_EQ(ui::TestDriver::shown().size(), k.messages.size());
    // Only the first box's buttons are compared with the case's style.
    EXPECT_EQ(ui::TestDriver::shown().first().buttons, k.style);
    // The fields take no focus while every account is imported.
    EXPECT_TRUE(focused.isEmpty());
    // Every case ends stopped. Either 11's own missing parent stops the run, or 11 stays unwritten
    // and 111 later finds no parent. That second stop is why most cases expect the second "missing
    // parent" message.
    EXPECT_TRUE(r.stopped);
    const auto c = chart();
    EXPECT_TRUE(c.contains("1"));
    EXPECT_FALSE(c.contains("11"));
    EXPECT_TRUE(listed().contains("11"));
    // With runEnds, the missing parent stops at 11, so 11 and every account after it stay listed.
    if (k.runEnds) {
        // Nothing after the account in hand started.
        EXPECT_EQ(listed(), (QStringList{"11", "12", "111", "21", "211"}));
    } else {
        // The run went on with 12; 111 then meets its missing parent, which ends it.
        EXPECT_TRUE(c.contains("12"));
        EXPECT_EQ(listed(), (QStringList{"11", "111", "21", "211"}));
    }
    expectHavesCountChildren(c);
}

// The right-aligned, right-to-left reading flags that the importer's information and exclamation
// boxes carry.
constexpr int kRtl = ui::vbMsgBoxRight + ui::vbMsgBoxRtlReading;

// In "empty_number", a number of only spaces counts as empty. "parent_with_lines" expects its text
// as "رقم الحساب 5", a line feed and the refusal. Its box is vbCritical without the right-to-left
// flags.
INSTANTIATE_TEST_SUITE_P(
    Accounts, Checks,
    ::testing::Values(CheckCase{"empty_number",
                                [](AccountBoxes& b) { b.txtAccNo = QStringLiteral("  "); },
                                {s("يجب ادخال رقم حساب"), s("الحساب الرئيسي غير موجود")},
                                ui::vbInformation + kRtl,
                                false},
                      CheckCase{"empty_names",
                                [](AccountBoxes& b) {
                                    // A single space in the Arabic name, with the English name
                                    // also empty, leaves no name after trimming.
                                    b.txtAccNameA = QStringLiteral(" ");
                                    b.txtAccNameE.clear();
                                },
                                {s("يجب إدخال اسم حساب"), s("الحساب الرئيسي غير موجود")},
                                ui::vbInformation + kRtl,
                                false},
                      CheckCase{"missing_parent",
                                [](AccountBoxes& b) { b.txtAccFather = QStringLiteral("99"); },
                                {s("الحساب الرئيسي غير موجود")},
                                ui::vbInformation + kRtl,
                                true},
                      CheckCase{"parent_with_lines",
                                [](AccountBoxes& b) { b.txtAccFather = QStringLiteral("5"); },
                                {s("رقم الحساب 5\nلايمكن استخدامه كحساب رئيسي بسبب وجود بعض القيود عليه"),
                                 s("الحساب الرئيسي غير موجود")},
                                ui::vbCritical,
                                false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Imported as the shown account, a refused record asks the window to focus the failing field, here
// the Arabic name. No row is written and the old row stays listed.
TEST_F(AccountsTest, ShownAccountRefusedByACheckTakesTheFocusAndStaysListed)
{
    imp.requeryOld();
    QList<import::accounts::FocusField> focused;
    imp.focus = [&](import::accounts::FocusField f) { focused << f; };
    const OldCard top = imp.oldCards().first();
    AccountBoxes b = top.boxes;
    b.txtAccNameA.clear();
    ui::TestDriver::queueAnswer(ui::vbOK);
    EXPECT_EQ(imp.importOne(top, b), AccountOutcome::Refused);
    EXPECT_EQ(focused, QList<import::accounts::FocusField>{import::accounts::FocusField::AccNameA});
    EXPECT_TRUE(chart().isEmpty());
    EXPECT_TRUE(listed().contains("1"));
}

TEST_F(AccountsTest, AnAmountItsCurrencyColumnCannotHoldIsRefusedNamingItsBox)
{
    using import::accounts::FocusField;
    // Account 1 exists with its own amounts: a refused overwrite leaves them and asks nothing.
    company.addCards({{"1", "_", s("قائم"), ""}});
    // The statement has no WHERE clause and sets every CardAcc row. Only account 1 exists here, so
    // it is the one given 5, 6 and 7, which lets the test see that a refused overwrite leaves its
    // amounts unchanged.
    cnn().execute(QStringLiteral("UPDATE CardAcc SET StartDebit = 5, StartCredit = 6, MaxBalance = 7"));
    imp.requeryOld();
    QList<FocusField> focused;
    imp.focus = [&](FocusField f) { focused << f; };
    const OldCard top = imp.oldCards().first();
    struct Case
    {
        // A pointer to member picks which box each case fills with the bad amount.
        QString AccountBoxes::*box;
        const char* name;
        FocusField field;
        const char* text;
    };
    // The accepted range tested here is ±922337203685477, written below as it reads. Values past
    // it, such as 9.3e14, -922337203685478 and 99999999999999999, are refused, and so are texts
    // like 1e300 and 1e999.
    const Case cases[] = {
        {&AccountBoxes::txtStartDebit, "txtStartDebit", FocusField::StartDebit, "1e300"},
        {&AccountBoxes::txtStartDebit, "txtStartDebit", FocusField::StartDebit, "9.3e14"},
        {&AccountBoxes::txtStartCredit, "txtStartCredit", FocusField::StartCredit, "-1e300"},
        {&AccountBoxes::txtStartCredit, "txtStartCredit", FocusField::StartCredit, "99999999999999999"},
        {&AccountBoxes::txtMaxDebit, "txtMaxDebit", FocusField::MaxDebit, "1e999"},
        {&AccountBoxes::txtMaxDebit, "txtMaxDebit", FocusField::MaxDebit, "-922337203685478"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AccountBoxes b = top.boxes;
        b.*c.box = QString::fromLatin1(c.text);
        focused.clear();
        ui::TestDriver::queueAnswer(ui::vbOK);
        EXPECT_EQ(imp.importOne(top, b), AccountOutcome::Refused);
        ASSERT_FALSE(ui::TestDriver::shown().isEmpty());
        // The message names the refused box and quotes the text typed: "قيمة خارج الحدود المسموح
        // بها", a line feed, then the box name, " = " and the text.
        EXPECT_EQ(ui::TestDriver::shown().last().prompt,
                  s("قيمة خارج الحدود المسموح بها\n") + QString::fromLatin1(c.name) + QStringLiteral(" = ") +
                      QString::fromLatin1(c.text));
        EXPECT_EQ(ui::TestDriver::shown().last().buttons,
                  ui::vbExclamation + ui::vbMsgBoxRight + ui::vbMsgBoxRtlReading);
        EXPECT_EQ(focused, QList<FocusField>{c.field});
        // The amount check comes before the replace prompt, so an existing account is refused
        // without being asked about.
        EXPECT_TRUE(prompt.asked().isEmpty());
        const auto row = chart()["1"];
        EXPECT_EQ(row.nameA, s("قائم"));
        EXPECT_EQ(row.startDebit, 5.0);
        EXPECT_EQ(row.startCredit, 6.0);
        EXPECT_EQ(row.maxBalance, 7.0);
        EXPECT_TRUE(listed().contains("1"));
        // The CardAcc flag reads 0 after each refusal, so no check leaves the lock held.
        EXPECT_EQ(count(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'")), 0);
    }
    // A new account with such an amount is not added either.
    const OldCard second = imp.oldCards().at(1);
    AccountBoxes added = second.boxes;
    added.txtStartDebit = QStringLiteral("1e300");
    ui::TestDriver::queueAnswer(ui::vbOK);
    EXPECT_EQ(imp.importOne(second, added), AccountOutcome::Refused);
    EXPECT_FALSE(chart().contains(second.boxes.txtAccNo));
    // The edges of the range are written as they read.
    AccountBoxes b = top.boxes;
    b.txtStartDebit = QStringLiteral("922337203685477");
    b.txtStartCredit = QStringLiteral("-922337203685477");
    b.txtMaxDebit = QStringLiteral("12.5");
    // Account 1 exists, so the overwrite needs a scripted yes (1) before it can be written.
    prompt = import::ScriptedReplacePrompt({1});
    EXPECT_EQ(imp.importOne(top, b), AccountOutcome::Written);
    const auto row = chart()["1"];
    EXPECT_EQ(row.startDebit, 922337203685477.0);
    EXPECT_EQ(row.startCredit, -922337203685477.0);
    EXPECT_EQ(row.maxBalance, 12.5);
}

// Account 11 exists under 1. Naming 11 as 1's parent would place 1 inside its own branch, so the
// import is refused before any prompt and 1 keeps "_" as its parent.
TEST_F(AccountsTest, AnAccountCannotMoveUnderItsOwnSubAccount)
{
    company.addCards({{"1", "_", s("قديم 1"), ""}, {"11", "1", s("قديم 11"), ""}});
    imp.requeryOld();
    const OldCard top = imp.oldCards().first();
    AccountBoxes b = top.boxes;
    b.txtAccFather = QStringLiteral("11");
    ui::TestDriver::queueAnswer(ui::vbOK);
    EXPECT_EQ(imp.importOne(top, b), AccountOutcome::Refused);
    EXPECT_TRUE(prompt.asked().isEmpty());
    const auto c = chart();
    EXPECT_EQ(c["1"].father, "_");
    expectHavesCountChildren(c);
}

// The list runs 1, 2, 11, 12. Accounts 1, 2 and 11 are written before 12's nineteen-digit number
// fails inside its transaction.
TEST_F(AccountsTest, AFailingWriteRollsTheAccountBackReleasesTheLockAndEndsTheRun)
{
    // A number longer than the column takes is refused by the data file inside the transaction.
    ui::TestDriver::queueAnswer(ui::vbOK);
    const auto r = imp.importAll({}, [](const OldCard& card) {
        AccountBoxes b = card.boxes;
        if (b.txtAccNo == "12") b.txtAccNo = QStringLiteral("1234567890123456789");
        return b;
    });
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    // The failure box follows failureText: "Err:", the number, a line feed and the description.
    EXPECT_TRUE(ui::TestDriver::shown().first().prompt.startsWith(QStringLiteral("Err:")));
    EXPECT_TRUE(ui::TestDriver::shown().first().prompt.contains(QLatin1Char('\n')));
    const auto c = chart();
    EXPECT_EQ(c.keys(), (QStringList{"1", "11", "2"}));
    expectHavesCountChildren(c);
    // After the rollback, no transaction stays open and the CardAcc lock flag reads 0.
    EXPECT_FALSE(cnn().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'")), 0);
    // The failed account and every account after it stay listed, because the run ended at 12.
    EXPECT_EQ(listed(), (QStringList{"12", "111", "21", "211"}));
}
