// The card menu's commands in the account and cost-centre windows, driven as a user drives them:
// the editor panel, saving, deleting with its questions, the cost-centre step through a stand-in
// chooser, and the cost-centre chooser GetCostNoFromTree.
#include "tools_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/card_editor.h"
#include "common/card_trees.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tools/accounts/FrmBrowseCost.h"
#include "tools/accounts/GetAccNoFromTree.h"
#include "tools/accounts/GetCostNoFromTree.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace toolstest;
using namespace tools::accounts;
using namespace common;
using platform::Variant;
using platform::ui::Node;
using platform::ui::TestDriver;
using product::Card;

namespace {

namespace ui = platform::ui;

constexpr int Rtl = 0x180000; // the reading flags of every box in Arabic
constexpr int Question = ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion + Rtl;

// Fixture for driving the account and cost-centre windows through their menus, buttons and keys.
// Each test starts with branch 1 chosen and the account tree's reload flag at "1", so the tests
// can see a save or delete set that flag to "0". The cost-centre chooser in place at SetUp is kept
// and put back in TearDown, so a test that replaces it cannot leak its replacement into the next
// test.
class EditorWindowTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tools::TallexTools t;
        handOver(t);
        setting(QStringLiteral("LastBranch"), QStringLiteral("1"));
        setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
        // Copied before any test body runs, because several tests assign their own chooser to the
        // shared costCentreChooser().
        savedChooser = costCentreChooser();
    }
    void TearDown() override
    {
        // The chooser is restored before the kept windows are unloaded and the base fixture tears
        // down, so nothing after this point can reach a test's lambda and the locals it captured
        // by reference.
        costCentreChooser() = savedChooser;
        unloadKeptBrowseAcc();
        unloadBrowseCost();
        ToolsTest::TearDown();
    }

    // Writes one key under the "Setting" section of the store named SettingsName, the same store
    // the windows read and write.
    void setting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    QString setting(const QString& key)
    {
        return platform::SettingsStore(SettingsName)
            .value(QStringLiteral("Setting"), key, QStringLiteral("<none>"));
    }
    // Runs one scalar query on the test connection; params bind in order to the query's "?" marks.
    Variant value(const QString& sql, const platform::Params& params = {})
    {
        return cnn->scalar(sql, params);
    }

    // The window shown (a search focuses its box), by name and by number, starts with.
    template <class W> std::unique_ptr<W> shown(bool byName = false)
    {
        // Each call builds a new window on the tools context; the caller owns it through the
        // returned pointer.
        auto w = std::make_unique<W>(tools::context());
        w->showModeless();
        // byName false sets Option1[1] and true sets Option1[0], so the default is search by
        // number; Combo1 then starts on its first entry.
        w->Option1[byName ? 0 : 1]->setValue(true);
        w->Combo1->setListIndex(0);
        return w;
    }
    static void select(FrmBrowseAcc& w, const QString& accNo)
    {
        // An empty number selects the root node; any other number selects the card's node by its
        // key, which must already be in the tree.
        w.TreeView1->setSelectedItem(w.TreeView1->node(accNo.isEmpty() ? RootKey : cardKey(accNo)));
    }
    static QString selectedNo(FrmBrowseAcc& w)
    {
        Node* n = w.TreeView1->selectedItem();
        return n ? nodeNumber(n->key()) : QStringLiteral("<none>");
    }
    static void key(ui::Control* c, int qtKey)
    {
        // Press and release go straight to the control's widget, so the key reaches it whether or
        // not the window has focus.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(c->widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(c->widget(), &release);
    }
    // Every control that the open editor locks, with whether it is enabled.
    static QList<bool> lockedControls(FrmBrowseAcc& w)
    {
        // Ten flags in a fixed order: the three card-menu items, the tree, the search box, the
        // combo and the four command buttons. expectEditor compares them as one list.
        return {w.MenuAcc[0]->enabled(), w.MenuAcc[1]->enabled(), w.MenuAcc[2]->enabled(),
                w.TreeView1->enabled(),  w.Text1->enabled(),      w.Combo1->enabled(),
                w.Command1->enabled(),   w.Command2->enabled(),   w.Command3->enabled(),
                w.Command4->enabled()};
    }
    // Checks both layouts. Closed, the tree sits at 1260 with height 5555. Open, it moves down by
    // 1805 to 3065 and shrinks to 3750. Its bottom stays at 6815 either way. All ten locked
    // controls must be disabled while the editor is open and enabled when it is closed.
    static void expectEditor(FrmBrowseAcc& w, bool open)
    {
        EXPECT_EQ(w.FrameAdd->visible(), open);
        EXPECT_EQ(w.TreeView1->top(), open ? 1260 + 1805 : 1260);
        EXPECT_EQ(w.TreeView1->height(), open ? 3750 : 5555);
        EXPECT_EQ(lockedControls(w), QList<bool>(10, !open));
    }

    CostCentreChooser savedChooser;
};

// Fields per card are number, parent number ("_" for the root), Arabic name, English name and,
// where present, a fifth value. Cards "1" and "101" carry 1 there, and the tests read it back as
// fType. IDs follow the listed order, which is why ids["2"] is 2.
QList<Card> smallChart()
{
    // "2" gets ID 2 (the cost-centre cases name it); 201 has journal lines in some tests.
    return {{"1", "_", "الأصول", "Assets", 1},
            {"2", "_", "الخصوم", "Liabilities"},
            {"101", "1", "الصندوق", "Cash", 1},
            {"201", "2", "الموردون", "Suppliers"},
            {"202", "2", "القروض", "Loans"}};
}

} // namespace

// Add command end to end: the refusal on the root, the editor's defaults, the checks before
// saving, the rows written, and the refusal of a parent that has journal lines.
TEST_F(EditorWindowTest, AddingACardOpensTheEditorSavesAndFindsTheParent)
{
    const auto ids = company->addCards(smallChart());
    // Gives the parent credit and debit values, so the new card's row can be checked for the same
    // values copied from its parent.
    company->exec("UPDATE CardAcc SET Credit = 1, Debit = 4 WHERE AccNo = '1'");
    auto w = shown<FrmBrowseAcc>();
    expectEditor(*w, false);

    // On the root: the message, and no editor.
    select(*w, {});
    // The OK answer is queued before the click, because the message box opens inside the click
    // handler and needs an answer waiting.
    TestDriver::queueAnswer(ui::vbOK);
    w->MenuAcc[0]->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يجب تحديد اسم الحساب الرئيسي"));
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbInformation + Rtl);
    expectEditor(*w, false);

    select(*w, "1");
    w->MenuAcc[0]->fireClick();
    expectEditor(*w, true);
    EXPECT_EQ(w->editMode(), QStringLiteral("Add"));
    EXPECT_EQ(w->keptCardNo(), QStringLiteral("1"));
    EXPECT_EQ(w->keptCardId(), ids["1"]);
    // The proposed number is the next free one under "1": its only child is 101, so 102.
    EXPECT_EQ(w->txtAccNo->text(), QStringLiteral("102"));
    EXPECT_TRUE(w->txtAccNo->enabled());
    EXPECT_EQ(w->lblAccFatherNo->caption(), QStringLiteral("1"));
    EXPECT_EQ(w->lblAccFatherName->caption(), QStringLiteral("الأصول"));
    EXPECT_EQ(w->Label4[0]->caption(), QStringLiteral("رقم الحساب:"));
    EXPECT_EQ(w->Label4[3]->caption(), QStringLiteral("الحساب الرئيسي :"));
    // The editor caps the number at 12 characters and the Arabic name at 60. The name's limit is
    // what the emoji test below depends on.
    EXPECT_EQ(w->txtAccNo->lineEdit()->maxLength(), 12);
    EXPECT_EQ(w->txtAccNameA->lineEdit()->maxLength(), 60);

    // Saving without a name, then without a number: the messages, the editor stays.
    TestDriver::clearShown();
    // Two answers are queued for two saves. The first fails on the empty name even though the
    // proposed number is filled in. The second fails on a number of two spaces, which counts as no
    // number.
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    TestDriver::queueAnswer(ui::vbOK);
    w->txtAccNo->setText(QStringLiteral("  "));
    w->txtAccNameA->setText(QStringLiteral("x"));
    w->CmdSave->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("يجب إدخال اسم حساب"));
    EXPECT_EQ(TestDriver::shown()[1].prompt, QStringLiteral("يجب ادخال رقم حساب"));
    EXPECT_EQ(TestDriver::shown()[1].buttons, ui::vbInformation + Rtl);
    expectEditor(*w, true);

    // A number taken by another card: refused, nothing written.
    TestDriver::clearShown();
    // 201 already belongs to card 201 under another parent, so the uniqueness check covers the
    // whole chart, not only the chosen parent's children.
    w->txtAccNo->setText(QStringLiteral("201"));
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم الحساب موجود مسبقاً"));
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbCritical + Rtl);
    // Five is smallChart's card count: the refused save inserted nothing.
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc").toLong(), 5);
    expectEditor(*w, true);

    // Saved: the editor closes, the tree shows the card, the find selects the parent.
    TestDriver::clearShown();
    w->txtAccNo->setText(QStringLiteral("102"));
    w->txtAccNameA->setText(QStringLiteral(" البنك "));
    w->CmdSave->fireClick();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    expectEditor(*w, false);
    EXPECT_EQ(w->editMode(), QString());
    platform::Statement st(
        cnn, QStringLiteral("SELECT ID, AccNameA, fType, Credit, Debit, StartDebit, StartCredit, "
                            "MaxBalance FROM CardAcc WHERE AccNo = '102'"));
    ASSERT_TRUE(st.step());
    const int64_t newId = st.column(0).toLong();
    EXPECT_EQ(st.column(1).text(), QStringLiteral("البنك"));
    // fType, Credit and Debit match the parent's 1, 1 and 4, while both opening balances and
    // MaxBalance start at zero.
    EXPECT_EQ(st.column(2).toLong(), 1);
    EXPECT_EQ(st.column(3).toLong(), 1);
    EXPECT_EQ(st.column(4).toDouble(), 4.0);
    for (int i : {5, 6, 7})
        EXPECT_EQ(st.column(i).toDouble(), 0.0);
    // The statement is reset so its read on the database ends before the next queries.
    st.reset();
    // Haves on the parent now counts two children, 101 and the new 102, and the parent's
    // SubCardsID list holds the new ID as a whole item.
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '1'").toLong(), 2);
    EXPECT_TRUE(common::listHoldsId(value("SELECT SubCardsID FROM CardAcc WHERE AccNo = '1'").text(), newId));
    // The save must leave the CardAcc lock row unlocked, or the next edit elsewhere would find the
    // table locked.
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'").toLong(), 0);
    ASSERT_NE(w->TreeView1->find(cardKey("102")), nullptr);
    EXPECT_EQ(w->TreeView1->node(cardKey("102"))->image(), QStringLiteral("PageR"));
    // After the save the search box holds the parent's number and the find selects the parent, not
    // the new card.
    EXPECT_EQ(w->Text1->text(), QStringLiteral("1"));
    EXPECT_EQ(selectedNo(*w), QStringLiteral("1"));
    // SetUp left the reload flag at "1"; the save writes "0".
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("0"));

    // A card with journal lines cannot become a parent.
    company->exec(QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID) VALUES (1, 1);"
                                 "INSERT INTO GaidDetails (GaidID, AccNoID) VALUES (last_insert_rowid(), %1)")
                      .arg(ids["201"]));
    select(*w, "201");
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbOK);
    w->MenuAcc[0]->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::lastShown().prompt,
              QStringLiteral("رقم الحساب 201\nلايمكن استخدامه كحساب رئيسي بسبب وجود بعض القيود عليه"));
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbCritical + Rtl);
    expectEditor(*w, false);
    w->hide();
}

// The Arabic name box takes text through the real QLineEdit. The limit of 60 counts UTF-16 units,
// and the emoji takes two. With 59 letters the emoji would need units 60 and 61, so it is left out
// and 59 units are kept. With 58 letters it ends exactly at 60 and is kept whole. Neither case may
// store half of the pair.
TEST_F(EditorWindowTest, ANameTypedToTheLimitKeepsItsLastCharacterWholeOrLeavesItOut)
{
    company->addCards(smallChart());
    auto w = shown<FrmBrowseAcc>();
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x9F"); // outside the basic plane: two units
    const struct
    {
        const char* no;
        int letters; // before the emoji
        int kept;    // UTF-16 units stored
    } cases[] = {{"102", 59, 59}, {"103", 58, 60}};
    for (const auto& c : cases) {
        select(*w, "1");
        w->MenuAcc[0]->fireClick();
        expectEditor(*w, true);
        w->txtAccNo->setText(QString::fromLatin1(c.no));
        w->txtAccNameA->setText(QString());
        // insert() goes through the line edit's own length limit, as typing or pasting would,
        // whereas setText is used above only to empty the box.
        w->txtAccNameA->lineEdit()->insert(QString(c.letters, QChar(0x0628)) + emoji); // as typed or pasted
        w->CmdSave->fireClick();
        expectEditor(*w, false);
        const QString stored = value(QStringLiteral("SELECT AccNameA FROM CardAcc WHERE AccNo = '%1'")
                                         .arg(QString::fromLatin1(c.no)))
                                   .text();
        EXPECT_EQ(stored.size(), c.kept) << c.no;
        EXPECT_FALSE(stored.contains(QChar(QChar::ReplacementCharacter))) << c.no;
        EXPECT_EQ(stored.endsWith(emoji), c.kept == 60) << c.no;
    }
    w->hide();
}

// Edit command on a parent and on a leaf, closing with Esc and Cancel, and the duplicate-number
// check while editing.
TEST_F(EditorWindowTest, EditingKeepsAParentsNumberAndEscClosesTheEditor)
{
    company->addCards(smallChart());
    auto w = shown<FrmBrowseAcc>();

    // A parent card: its number box is disabled.
    select(*w, "2");
    w->MenuAcc[1]->fireClick();
    expectEditor(*w, true);
    EXPECT_FALSE(w->txtAccNo->enabled());
    // Card 2 sits at the root, so the parent number shows "_" and the parent name is empty.
    EXPECT_EQ(w->lblAccFatherNo->caption(), QStringLiteral("_"));
    EXPECT_EQ(w->lblAccFatherName->caption(), QString());
    // Esc closes the editor and leaves the window shown.
    key(w->txtAccNameA, Qt::Key_Escape);
    expectEditor(*w, false);
    EXPECT_TRUE(w->isVisible());
    // Esc only hides the editor; the mode stays "Edit" until a save clears it.
    EXPECT_EQ(w->editMode(), QStringLiteral("Edit")); // only a save clears the mode

    // A leaf: its number and names are shown, and it saves under its own number.
    select(*w, "202");
    w->MenuAcc[1]->fireClick();
    EXPECT_TRUE(w->txtAccNo->enabled());
    EXPECT_EQ(w->txtAccNo->text(), QStringLiteral("202"));
    EXPECT_EQ(w->txtAccNameE->text(), QStringLiteral("Loans"));
    EXPECT_EQ(w->lblAccFatherName->caption(), QStringLiteral("الخصوم"));
    w->txtAccNameA->setText(QStringLiteral("قروض طويلة"));
    w->CmdSave->fireClick();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    expectEditor(*w, false);
    EXPECT_EQ(value("SELECT AccNameA FROM CardAcc WHERE AccNo = '202'").text(), QStringLiteral("قروض طويلة"));
    // Tree nodes read name, "==", then number, so the renamed node shows the new name at once.
    EXPECT_EQ(w->TreeView1->node(cardKey("202"))->text(), QStringLiteral("قروض طويلة==202"));
    // The find looks for the number before the edit.
    EXPECT_EQ(w->Text1->text(), QStringLiteral("202"));
    EXPECT_EQ(selectedNo(*w), QStringLiteral("202"));

    // Another card's number: refused, nothing written, the editor stays open.
    w->MenuAcc[1]->fireClick();
    w->txtAccNo->setText(QStringLiteral("201"));
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم الحساب موجود مسبقاً"));
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc WHERE AccNo = '202'").toLong(), 1);
    expectEditor(*w, true);
    // Cancel closes the editor without writing; the refused number is not saved.
    w->cmdCancel->fireClick();
    expectEditor(*w, false);
    w->hide();
}

TEST_F(EditorWindowTest, EnterInTheEditorSavesTheCard)
{
    company->addCards(smallChart());
    auto w = shown<FrmBrowseAcc>();
    select(*w, "202");
    w->MenuAcc[1]->fireClick();
    w->txtAccNameE->setText(QStringLiteral("Long loans"));
    // Return in the English name box acts as the save button. No box appears and the window stays
    // shown.
    key(w->txtAccNameE, Qt::Key_Return);
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    expectEditor(*w, false);
    EXPECT_EQ(value("SELECT AccNameE FROM CardAcc WHERE AccNo = '202'").text(), QStringLiteral("Long loans"));
    EXPECT_TRUE(w->isVisible());
    w->hide();
}

// Deleting card 2, which has two children, asks up to three questions, and a No at any of them
// stops it. Journal lines or an opening balance refuse the delete after the first question.
TEST_F(EditorWindowTest, DeletingAsksItsQuestionsAndRebuildsTheParent)
{
    const auto ids = company->addCards(smallChart());
    auto w = shown<FrmBrowseAcc>();
    const int64_t cards = value("SELECT count(*) FROM CardAcc").toLong();

    // No to the first, second or third question changes nothing.
    for (int noAt = 0; noAt < 3; ++noAt) {
        select(*w, "2");
        TestDriver::clearShown();
        for (int i = 0; i < noAt; ++i)
            TestDriver::queueAnswer(ui::vbYes);
        TestDriver::queueAnswer(ui::vbNo);
        w->MenuAcc[2]->fireClick();
        ASSERT_EQ(TestDriver::shown().size(), noAt + 1);
        for (const ui::ShownBox& b : TestDriver::shown())
            EXPECT_EQ(b.buttons, Question);
        EXPECT_EQ(value("SELECT count(*) FROM CardAcc").toLong(), cards);
    }
    // After the loop, the shown list holds the last round's three boxes, so all three prompts can
    // be checked by position.
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("هل تريد بالتأكيد حذف كرت الحساب الحالي ؟"));
    EXPECT_EQ(
        TestDriver::shown()[1].prompt,
        QStringLiteral("هل تريد إزالة هذا الحساب مع جميع الحسابات المتفرعه منه\rسيتم إزالة جميع الحركات "
                       "التي تندرج تحت هذه الحسابات\rهل تريد الإستمرار؟"));
    EXPECT_EQ(TestDriver::shown()[2].prompt,
              QStringLiteral("هذه آخر محاولة للتراجع عن عملية الحذف\rهل تريد الإستمرار؟"));

    // A leaf with journal lines, or a subtree holding one: refused after the first question.
    company->exec(QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID) VALUES (1, 1);"
                                 "INSERT INTO GaidDetails (GaidID, AccNoID) VALUES (last_insert_rowid(), %1)")
                      .arg(ids["201"]));
    // 201 carries the line itself, and 2 carries it through its child. Both are refused with the
    // same message after one Yes.
    for (const QString& no : {QStringLiteral("201"), QStringLiteral("2")}) {
        select(*w, no);
        TestDriver::clearShown();
        TestDriver::queueAnswer(ui::vbYes);
        TestDriver::queueAnswer(ui::vbOK);
        w->MenuAcc[2]->fireClick();
        ASSERT_EQ(TestDriver::shown().size(), 2) << no.toStdString();
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("توجد حركه على هذا الحساب , لايمكن حذفه"));
        EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbCritical + Rtl);
    }
    // An opening balance has its own message.
    company->exec("UPDATE CardAcc SET StartDebit = 10 WHERE AccNo = '101'");
    select(*w, "101");
    TestDriver::queueAnswer(ui::vbYes);
    TestDriver::queueAnswer(ui::vbOK);
    w->MenuAcc[2]->fireClick();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يوجد رصيد افتتاحي لهذا الحساب , لايمكن حذفه"));
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc").toLong(), cards);

    // The lines gone, three Yes delete 2 with its children; the search box holds its parent's
    // number "_", and the reloaded tree lacks them.
    company->exec("DELETE FROM GaidDetails; DELETE FROM Gaid");
    select(*w, "2");
    TestDriver::clearShown();
    for (int i = 0; i < 3; ++i)
        TestDriver::queueAnswer(ui::vbYes);
    // After the delete, the find on "_" ends with a message box; the handler answers No to it and
    // to any other box not covered by a queued answer. It is cleared right after the click so no
    // later box gets this answer.
    TestDriver::setMessageBoxHandler([](const ui::ShownBox&) { return int(ui::vbNo); }); // the find's end
    w->MenuAcc[2]->fireClick();
    TestDriver::setMessageBoxHandler({});
    // Card 2 goes with both children, 201 and 202, so the count drops by 3 from 5 to 2. The tree
    // then holds those two cards plus its root node, 3 nodes.
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc").toLong(), cards - 3);
    EXPECT_EQ(w->TreeView1->find(cardKey("2")), nullptr);
    EXPECT_EQ(w->TreeView1->find(cardKey("201")), nullptr);
    EXPECT_EQ(w->TreeView1->count(), int(cards - 3 + 1));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("_"));
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("0"));

    // A leaf: one question; its parent's count and list follow.
    company->exec("UPDATE CardAcc SET StartDebit = 0 WHERE AccNo = '101'");
    select(*w, "101");
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    w->MenuAcc[2]->fireClick();
    // A leaf needs one Yes only. The parent's Haves drops to 0, and its SubCardsID list is left
    // holding the parent's own ID alone.
    EXPECT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '1'").toLong(), 0);
    EXPECT_EQ(value("SELECT SubCardsID FROM CardAcc WHERE AccNo = '1'").text(), QString::number(ids["1"]));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("1"));
    EXPECT_EQ(selectedNo(*w), QStringLiteral("1"));
    w->hide();
}

// A new account under a parent listed in a cost centre's SubAccID offers to join that cost centre.
// The chooser is replaced by a lambda that runs the lookup's query, records the names it lists and
// returns the ID in answer.
TEST_F(EditorWindowTest, NewAccountJoinsItsParentsCostCentreThroughTheChooser)
{
    const auto ids = company->addCards(smallChart());
    ASSERT_EQ(ids["2"], 2);
    const auto cc = company->addCards({{"A", "_", "مركز أ", "Centre A"}, {"B", "_", "مركز ب", "Centre B"}},
                                      product::TreeLists::Compute, QStringLiteral("Costing"));
    // A's list "5,2,9" holds card 2's ID as a whole item. B's "12,30" holds no card of smallChart.
    company->exec(
        QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (%1, '5,2,9'), (%2, '12,30')")
            .arg(cc["A"])
            .arg(cc["B"]));

    // The stand-in chooser runs the lookup's query as the lookup would and answers what it is told.
    QList<QStringList> listed;
    int64_t answer = 0;
    // The query is built from the lookup's table, field names and condition, and its params are
    // bound in order. Only the name column (index 2) is recorded, so listed shows which cost
    // centres the lookup would offer.
    costCentreChooser() = [&](const CostCentreLookup& l) {
        platform::Params params;
        for (const Variant& v : l.params)
            params.append(v);
        platform::Statement st(cnn, QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5")
                                        .arg(l.fieldId, l.fieldNo, l.fieldName, l.tableName, l.condition));
        st.bindAll(params);
        QStringList names;
        while (st.step())
            names.append(st.column(2).text());
        listed.append(names);
        EXPECT_EQ(l.titleNo, QStringLiteral("رقم المركز"));
        EXPECT_EQ(l.titleName, QStringLiteral("مركز التكلفه"));
        return answer;
    };
    auto w = shown<FrmBrowseAcc>();
    // Adds a card with the given number under the given parent and returns its stored ID, or 0
    // when no row was saved.
    const auto addUnder = [&](const QString& parent, const QString& number) {
        select(*w, parent);
        w->MenuAcc[0]->fireClick();
        w->txtAccNo->setText(number);
        w->txtAccNameA->setText(QStringLiteral("حساب ") + number);
        w->CmdSave->fireClick();
        return value("SELECT ID FROM CardAcc WHERE AccNo = ?", {number}).toLong();
    };
    const QString list = QStringLiteral("SELECT SubAccID FROM CostingData WHERE CostID = ?");

    // Yes, and the lookup answered A: A's list ends with the new ID; B is not listed.
    answer = cc["A"];
    TestDriver::queueAnswer(ui::vbYes);
    const int64_t first = addUnder("2", "203");
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::lastShown().prompt,
              QStringLiteral(
                  "الحساب الرئيسي موجود ضمن مراكز تكلفه\r\nهل تريد اضافة هذا الحساب الى نفس مركز التكلفه"));
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbYesNo + ui::vbQuestion + Rtl);
    // Only A is offered, because only A's list holds the parent.
    EXPECT_EQ(listed, (QList<QStringList>{{"مركز أ"}}));
    // The new ID is appended at the end of A's list: with first as its ID, "5,2,9" becomes
    // "5,2,9," followed by that ID.
    EXPECT_EQ(value(list, {cc["A"]}).text(), QStringLiteral("5,2,9,%1").arg(first));
    EXPECT_EQ(value(list, {cc["B"]}).text(), QStringLiteral("12,30"));

    // The lookup closed without a choice, or No to the question: nothing is written.
    answer = 0;
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    addUnder("2", "204");
    TestDriver::queueAnswer(ui::vbNo);
    addUnder("2", "205");
    EXPECT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(value(list, {cc["A"]}).text(), QStringLiteral("5,2,9,%1").arg(first));

    // Under a parent whose ID only B's "12,30" seems to hold (1): no question, no lookup.
    ASSERT_EQ(ids["1"], 1);
    // "11,31" contains the character "1" but no item equal to 1, so parent 1 is not found in any
    // list and no question is asked.
    company->exec(QStringLiteral("UPDATE CostingData SET SubAccID = '11,31' WHERE CostID = %1").arg(cc["B"]));
    TestDriver::clearShown();
    addUnder("1", "102");
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc WHERE AccNo IN ('203', '204', '205', '102')").toLong(), 4);
    w->hide();
}

// Same join, this time through the real lookup window. The modal handler counts its rows and
// presses OK, which takes the one row it offers.
TEST_F(EditorWindowTest, NewAccountJoinsTheCostCentreChosenInTheLookupDialog)
{
    const auto ids = company->addCards(smallChart());
    const auto cc = company->addCards({{"A", "_", "مركز أ", "Centre A"}, {"B", "_", "مركز ب", "Centre B"}},
                                      product::TreeLists::Compute, QStringLiteral("Costing"));
    company->exec(
        QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (%1, '5,2,9'), (%2, '12,30')")
            .arg(cc["A"])
            .arg(cc["B"]));
    auto w = shown<FrmBrowseAcc>();
    select(*w, "2");
    w->MenuAcc[0]->fireClick();
    w->txtAccNo->setText(QStringLiteral("203"));
    w->txtAccNameA->setText(QStringLiteral("حساب 203"));
    TestDriver::queueAnswer(ui::vbYes);
    // The real lookup lists only the cost centre that holds the parent; OK takes it.
    int listedRows = -1;
    TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](ui::Form& f) {
        auto& lookup = static_cast<tools::lookups::FrmBrowseM&>(f);
        // -1 is left when the lookup has no result set, which fails the expectation of one row.
        listedRows = lookup.result() ? int(lookup.result()->recordCount()) : -1;
        lookup.cmdOK->fireClick();
    });
    w->CmdSave->fireClick();
    EXPECT_EQ(listedRows, 1);
    const int64_t added = value("SELECT ID FROM CardAcc WHERE AccNo = '203'").toLong();
    ASSERT_GT(added, 0);
    EXPECT_EQ(value("SELECT SubAccID FROM CostingData WHERE CostID = ?", {cc["A"]}).text(),
              QStringLiteral("5,2,9,%1").arg(added));
    EXPECT_EQ(value("SELECT SubAccID FROM CostingData WHERE CostID = ?", {cc["B"]}).text(),
              QStringLiteral("12,30"));
    w->hide();
}

// A chooser that throws during the cost-centre step. The card row is already written, so the error
// is reported in a box that starts with its number, and the editor is still closed so the same
// card cannot be saved a second time.
TEST_F(EditorWindowTest, ChooserWithoutTheLookupStillClosesTheEditorAfterTheSave)
{
    company->addCards(smallChart());
    const auto cc = company->addCards({{"A", "_", "مركز أ", "Centre A"}}, product::TreeLists::Compute,
                                      QStringLiteral("Costing"));
    company->exec(QStringLiteral("INSERT INTO CostingData (CostID, SubAccID) VALUES (%1, '2')").arg(cc["A"]));
    costCentreChooser() = [](const CostCentreLookup&) -> int64_t {
        throw platform::Error(438, QStringLiteral("GetFrmBrowse: not available in this build"));
    };
    auto w = shown<FrmBrowseAcc>();
    select(*w, "2");
    w->MenuAcc[0]->fireClick();
    w->txtAccNameA->setText(QStringLiteral("جديد"));
    TestDriver::queueAnswer(ui::vbYes);
    // Two answers: Yes to the cost-centre question and OK to the error box.
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_TRUE(TestDriver::lastShown().prompt.startsWith(QStringLiteral("حدث خطأ رقم 438")));
    // The card is stored once, and the editor is closed so that it cannot be stored again.
    expectEditor(*w, false);
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc WHERE AccNo = '203'").toLong(), 1);
    EXPECT_NE(w->TreeView1->find(cardKey("203")), nullptr);
    w->hide();
}

// A trigger aborts any update of Haves. The insert of the new card and the update of its parent's
// count must succeed or fail together, so neither remains and the editor stays open in Add mode.
TEST_F(EditorWindowTest, AFailingWriteIsReportedUndoneAndLeavesTheEditorOpen)
{
    company->addCards(smallChart());
    // The parent's count cannot be written: the new row must go with it.
    company->exec("CREATE TRIGGER NoCount BEFORE UPDATE OF Haves ON CardAcc BEGIN SELECT RAISE(ABORT, 'no "
                  "count'); END");
    auto w = shown<FrmBrowseAcc>();
    select(*w, "2");
    w->MenuAcc[0]->fireClick();
    w->txtAccNameA->setText(QStringLiteral("جديد"));
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_TRUE(TestDriver::lastShown().prompt.startsWith(QStringLiteral("حدث خطأ رقم ")));
    EXPECT_TRUE(TestDriver::lastShown().prompt.contains(QStringLiteral("no count")));
    // The mask keeps only the icon bits of the buttons value, so the check holds whatever reading
    // flags are added.
    EXPECT_EQ(TestDriver::lastShown().buttons & 0xF0, int(ui::vbCritical));
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc WHERE AccNo = '203'").toLong(), 0);
    // Card 2 still counts its two original children.
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '2'").toLong(), 2);
    expectEditor(*w, true);
    EXPECT_EQ(w->editMode(), QStringLiteral("Add"));

    // The same for a deletion: nothing is deleted.
    w->cmdCancel->fireClick();
    select(*w, "202");
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    TestDriver::queueAnswer(ui::vbOK);
    w->MenuAcc[2]->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_TRUE(TestDriver::lastShown().prompt.contains(QStringLiteral("no count")));
    EXPECT_EQ(value("SELECT count(*) FROM CardAcc WHERE AccNo = '202'").toLong(), 1);
    w->hide();
}

// GetCostNoFromTree builds a new FrmBrowseCost for each call, run here through modal handlers.
// Across calls the test follows the search mode, the returned number, and the "Browse by name" and
// "ReLoadAccTree" settings.
TEST_F(EditorWindowTest, CostCentreChooserBuildsAFreshWindowEveryCall)
{
    company->addCards({{"1", "_", "الإدارة", "Admin", 1},
                       {"101", "1", "Sales north", "Sales north", 1},
                       {"102", "1", "Sales south", "Sales south", 1},
                       {"2", "_", "Salaries", "Salaries"}},
                      product::TreeLists::Compute, QStringLiteral("Costing"));
    // "5" is not a value any window in this file writes, so the last check can tell whether
    // anything rewrote the flag.
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("5"));
    setting(QStringLiteral("Browse by name"), QStringLiteral("False"));

    TestDriver::onModal(QStringLiteral("FrmBrowseCost"), [&](ui::Form& f) {
        auto& w = static_cast<FrmBrowseCost&>(f);
        // A dynamic property marks this window, so the second call can show it got a different
        // object.
        w.setProperty("seen", true);
        // Opens with the root selected, searching by name, the text waiting in the box.
        EXPECT_EQ(selectedNo(w), QString());
        EXPECT_TRUE(w.searchByName());
        EXPECT_EQ(w.Text1->text(), QStringLiteral("Sales"));
        EXPECT_EQ(w.Combo1->listIndex(), 0);
        EXPECT_EQ(w.TreeView1->node(RootKey)->text(), QStringLiteral("دليل مراكز التكلفة - الفرع الرئيسي"));
        EXPECT_EQ(w.Option1[0]->caption(), QStringLiteral("بإسم المركز"));
        EXPECT_EQ(w.Label4[0]->caption(), QStringLiteral("رقم مركز التكلفة :"));
        // Return in the search box runs the find for "Sales", which selects 101, the first match.
        key(w.Text1, Qt::Key_Return);
        EXPECT_EQ(selectedNo(w), QStringLiteral("101"));
        w.Option1[1]->setValue(true); // the mode chosen here is the one the next window opens with
        w.Command2->fireClick();
    });
    tools::TallexTools t;
    // Command2 returns the selected number, and the stored "Browse by name" setting is still
    // "False" afterwards.
    EXPECT_EQ(t.GetCostNoFromTree(false, false, false, 2, QStringLiteral("Sales")), QStringLiteral("101"));
    EXPECT_EQ(setting(QStringLiteral("Browse by name")), QStringLiteral("False"));

    TestDriver::onModal(QStringLiteral("FrmBrowseCost"), [&](ui::Form& f) {
        auto& w = static_cast<FrmBrowseCost&>(f);
        EXPECT_FALSE(w.property("seen").isValid()); // a new window
        EXPECT_FALSE(w.searchByName());
        // With the fourth argument 0, the text argument "Sales" is not put into the search box.
        EXPECT_EQ(w.Text1->text(), QString()); // vDefault 0: no text
        EXPECT_TRUE(w.MenuAcc[0]->visible());
        EXPECT_FALSE(w.MenuAcc[2]->visible());
        w.Command1->fireClick();
    });
    // Command1 closes this window without a choice, so the call returns an empty string.
    EXPECT_EQ(t.GetCostNoFromTree(true, false, false, 0, QStringLiteral("Sales")), QString());
    // The account window opens with the mode chosen in the cost-centre window.
    TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [&](ui::Form& f) {
        EXPECT_FALSE(static_cast<FrmBrowseAcc&>(f).searchByName());
        static_cast<FrmBrowseAcc&>(f).Command1->fireClick();
    });
    // The account chooser runs with the reload flag at "1", and the flag is put back to "5" right
    // after it.
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    t.GetAccNoFromTree(false, false, false, 0, {});
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("5"));

    // Nothing of the cost-centre window touches "ReLoadAccTree".
    TestDriver::onModal(QStringLiteral("FrmBrowseCost"), [&](ui::Form& f) {
        auto& w = static_cast<FrmBrowseCost&>(f);
        // Command3 and then Command1 are pressed on a third window, after which the reload flag
        // must still be "5".
        w.Command3->fireClick();
        w.Command1->fireClick();
    });
    t.GetCostNoFromTree(true, true, true, 0, {});
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("5"));
}

// The cost-centre window's own editor. Adding and deleting work as in the account window, but with
// the cost centre's texts, no cost-centre step on save, and deletion of the centre's CostingData
// row.
TEST_F(EditorWindowTest, CostCentreEditorSavesAndDeletesWithItsOwnTexts)
{
    const auto cc = company->addCards({{"1", "_", "الإدارة", "Admin", 1},
                                       {"101", "1", "المبيعات", "Sales", 1},
                                       {"102", "1", "المشتريات", "Buying", 1},
                                       {"2", "_", "الفروع", "Branches"}},
                                      product::TreeLists::Compute, QStringLiteral("Costing"));
    // Each of 101 and 102 gets a CostingData row, and one journal line names 101 as its cost
    // centre with account ID 0, so only 101 counts as used.
    company->exec(QStringLiteral(
                      "INSERT INTO CostingData (CostID, SubAccID) VALUES (%1, '7'), (%2, '8');"
                      "INSERT INTO Gaid (GaidNo, BranchID) VALUES (1, 1);"
                      "INSERT INTO GaidDetails (GaidID, AccNoID, CostID) VALUES (last_insert_rowid(), 0, %1)")
                      .arg(cc["101"])
                      .arg(cc["102"]));
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("5"));
    auto w = shown<FrmBrowseCost>();
    // Four cost centres plus the root node.
    EXPECT_EQ(w->TreeView1->count(), 5);

    // The root, then a new cost centre under a parent of kind 1.
    select(*w, {});
    TestDriver::queueAnswer(ui::vbOK);
    // MenuAcc[1] is the edit command here, and on the root it shows the cost centre's message.
    w->MenuAcc[1]->fireClick();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يجب تحديد اسم المركز الرئيسي"));
    select(*w, "1");
    w->MenuAcc[0]->fireClick();
    expectEditor(*w, true);
    EXPECT_EQ(w->txtAccNo->text(), QStringLiteral("103"));
    w->txtAccNo->setText(QStringLiteral("101"));
    w->txtAccNameA->setText(QStringLiteral("التسويق"));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم مركز التكلفة موجود مسبقاً"));
    w->txtAccNo->setText(QStringLiteral("103"));
    TestDriver::clearShown();
    w->CmdSave->fireClick();
    // No box at all, unlike the account window, where a parent listed in a cost centre asks a
    // question.
    EXPECT_TRUE(TestDriver::shown().isEmpty()); // no cost-centre step here
    expectEditor(*w, false);
    EXPECT_EQ(value("SELECT fType FROM Costing WHERE AccNo = '103'").toLong(), 1);
    EXPECT_EQ(w->TreeView1->node(cardKey("103"))->image(), QStringLiteral("PageR"));
    EXPECT_EQ(value("SELECT fLocked FROM LockTables WHERE TableName = 'Costing'").toLong(), 0);
    EXPECT_EQ(selectedNo(*w), QStringLiteral("1"));

    // Journal lines name 101: refused, with the cost centre's message.
    select(*w, "101");
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    TestDriver::queueAnswer(ui::vbOK);
    w->MenuAcc[2]->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("هل تريد بالتأكيد حذف كرت المركز الحالي ؟"));
    EXPECT_EQ(TestDriver::shown()[0].buttons, Question);
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbCritical + Rtl);
    EXPECT_EQ(value("SELECT count(*) FROM Costing WHERE AccNo = '101'").toLong(), 1);

    // 102 goes with its account lists; its parent's number goes into the number box, the search
    // box keeps its text.
    w->Text1->setText(QStringLiteral("10"));
    select(*w, "102");
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    w->MenuAcc[2]->fireClick();
    EXPECT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(value("SELECT count(*) FROM Costing WHERE AccNo = '102'").toLong(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM CostingData WHERE CostID = ?", {cc["102"]}).toLong(), 0);
    EXPECT_EQ(w->txtAccNo->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("10"));
    EXPECT_EQ(w->TreeView1->find(cardKey("102")), nullptr);
    // After the delete the find runs with "10" and selects the remaining match, 101.
    EXPECT_EQ(selectedNo(*w), QStringLiteral("101")); // the find with the search box as it was

    // A cost centre with children: the cost centre's own second question.
    select(*w, "2");
    // Child 201 is added to the database after 2 is selected and is not in the shown tree, yet the
    // second question comes anyway. The children check reads the stored rows.
    company->addCards({{"201", "2", "فرع", "Branch"}}, product::TreeLists::Compute,
                      QStringLiteral("Costing"));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    // No to the second question stops the delete, and the reload flag is still "5" afterwards.
    TestDriver::queueAnswer(ui::vbNo);
    w->MenuAcc[2]->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(TestDriver::lastShown().prompt,
              QStringLiteral("هل تريد إزالة هذا المركز مع جميع المراكز المتفرعه منه\rهل تريد الإستمرار؟"));
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("5"));
    w->hide();
}
