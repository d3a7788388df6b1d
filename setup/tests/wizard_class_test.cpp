// The item-class page after the cash-box page: the first class offered with the default accounts,
// Save with its refusals and the number taken under the lock, Edit, the account menu and the
// browse button, and Next going on only after a successful save.
#include "wizard_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/card_browse_rules.h"
#include "platform/data/statement.h"

#include "setup/account_browser.h"
#include "setup/wizard/FrmWizBranch.h"
#include "setup/wizard/FrmWizCashier.h"
#include "setup/wizard/FrmWizClass.h"
#include <QScrollBar>
#include <QTableWidget>

namespace {

using namespace wiztest;
using setup::FrmWizBranch;
using setup::FrmWizClass;

// Links the wizard pages as Start, Branch, Cashier, Class and then the fixture's last page, so
// each test reaches the class page only after the branch and cash-box pages. The helpers query
// Class, CardAcc and LockTables through the wizard's own connection, filtered by the branch the
// wizard created.
class WizardClassTest : public WizardTest
{
protected:
    // The page links are set only after the base SetUp and only if the test was not skipped. The
    // Class link returns the fixture's `last` page, so Finish there ends the wizard.
    void SetUp() override
    {
        WizardTest::SetUp();
        if (IsSkipped()) return;
        setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), [] { return &setup::wizCashierPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizCashier"), [] { return &setup::wizClassPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizClass"), [this] { return last.get(); });
    }
    // Clears the three links SetUp made and unloads the account browser and the pages before the
    // base TearDown, so the next test builds fresh pages with no leftover grid or mode state.
    void TearDown() override
    {
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
        setup::setPageAfter(QStringLiteral("FrmWizCashier"), nullptr);
        setup::setPageAfter(QStringLiteral("FrmWizClass"), nullptr);
        setup::unloadAccountBrowser();
        setup::wizClassPage().unload();
        setup::wizCashierPage().unload();
        setup::wizBranchPage().unload();
        WizardTest::TearDown();
    }

    // Valid only while the wizard has its file open, which means inside the callbacks that `run`
    // hands to the pages.
    static platform::Connection& db() { return *setup::WizardConnection(); }
    // Every query here filters on this branch, so rows written under another branch ID stay out of
    // the counts and lookups.
    static int64_t branch() { return setup::GetWizardBranchID(); }
    // Finds a card by its account number within the wizard branch only. The tests compare its
    // result with the IDs held in the grid's hidden column.
    static qint64 id(const QString& accNo)
    {
        return db()
            .scalar(QStringLiteral("SELECT ID FROM CardAcc WHERE AccNo = ? AND BranchID = ?"),
                    {accNo, branch()})
            .toLong();
    }
    // Counts only this branch's classes. In the save test, four rows are added but one goes to
    // branch()+100, so the count there is 3.
    static int classCount()
    {
        return int(db().scalar(QStringLiteral("SELECT Count(*) FROM Class WHERE BranchID = ?"), {branch()})
                       .toLong());
    }
    // Reads the Class row of LockTables. Each test expects it false after every save or refusal,
    // so the lock taken for the number is released on every path.
    static bool lockHeld()
    {
        return db()
            .scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'Class'"))
            .toBool();
    }
    // Writes straight to the table without going through the page. A negative `forBranch` means
    // the wizard branch.
    static void addClass(int64_t no, const QString& aName, const QString& eName = QString(),
                         int64_t forBranch = -1)
    {
        db().execute(QStringLiteral("INSERT INTO Class (fNo, BranchID, AName, EName) VALUES (?, ?, ?, ?)"),
                     {no, forBranch < 0 ? branch() : forBranch, aName, eName});
    }
    // The page's focus child (the last control given the focus, active window or not).
    static bool focused(const FrmWizClass& p, const Control* c)
    {
        // focusWidget gives the page's focus child even when its window is not active.
        // isAncestorOf also covers a control whose widget wraps an inner editor.
        QWidget* w = p.focusWidget();
        return w && (w == c->widget() || c->widget()->isAncestorOf(w));
    }
    // Rows 1 to 10 are the ten account links, and row 0 is the header. Column 2 holds account
    // numbers and column 3 holds card IDs.
    static QStringList column(const FrmWizClass& p, int c)
    {
        QStringList l;
        for (int r = 1; r <= 10; ++r)
            l << p.Grid1->textMatrix(r, c);
        return l;
    }

    // Runs the wizard to the class page (chart entry `chart` on the branch page); `beforeClass` runs
    // on the cash-box page, before the class page loads.
    void run(int chart, std::function<void(FrmWizClass&)> onClass, std::function<void()> beforeClass = {},
             std::function<void()> afterClass = {}, std::function<void()> lookups = {})
    {
        queueNewFile(QStringLiteral("CLASS"));
        TestDriver::onModal(QStringLiteral("FrmWizBranch"), [=](Form& f) {
            auto& p = static_cast<FrmWizBranch&>(f);
            // Entry 1 gives a chart, so the class page offers its default accounts. Entry 0 gives
            // none, which leaves the links empty.
            p.CboBranchACC->setListIndex(chart);
            click(p.CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmWizCashier"), [=](Form& f) {
            // Runs while the cash-box page is up, so any rows it inserts are already stored when
            // the class page loads.
            if (beforeClass) beforeClass();
            click(static_cast<setup::FrmWizCashier&>(f).CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmWizClass"),
                            [=](Form& f) { onClass(static_cast<FrmWizClass&>(f)); });
        // Lets a test register handlers for lookups opened from the class page. They are
        // registered after the class handler and before the last page's.
        if (lookups) lookups();
        TestDriver::onModal(QStringLiteral("FrmStandInLast"), [=](Form& f) {
            // Runs on the last page, after the class page has closed, to check what Next saved.
            if (afterClass) afterClass();
            click(static_cast<StandInPage&>(f).CmdFinish);
        });
        // StartWizard drives the whole chain. The check afterwards catches any registered page
        // that was never shown.
        wizard.StartWizard();
        EXPECT_EQ(TestDriver::pendingModals(), 0);
    }
};

TEST_F(WizardClassTest, TheFirstClassIsOfferedWithTheDefaultAccountsAndNextSavesIt)
{
    // Filled inside the class-page callback and read later on the last page, so it is captured by
    // reference and relies on that order of calls.
    QList<qint64> expected;
    run(
        1,
        [&](FrmWizClass& p) {
            EXPECT_EQ(p.editMode(), QStringLiteral("Add"));
            EXPECT_EQ(p.txtfNo->text(), QStringLiteral("1"));
            EXPECT_EQ(p.txtAName->text(), QStringLiteral("فئه1"));
            EXPECT_EQ(p.txtEName->text(), QStringLiteral("Group1"));
            EXPECT_EQ(column(p, 2), FrmWizClass::defaultAccounts());
            for (const QString& no : FrmWizClass::defaultAccounts())
                expected << id(no);
            // Column 3 is hidden (width 0) but carries the card ID of each default account number.
            for (int r = 1; r <= 10; ++r)
                EXPECT_EQ(p.Grid1->textMatrix(r, 3).toLongLong(), expected[r - 1]) << r;
            EXPECT_EQ(p.Grid1->textMatrix(1, 4), QStringLiteral("مبيعات نقدية"));
            // The layout: headers, captions, widths, row heights and colours.
            EXPECT_EQ(p.Grid1->textMatrix(0, 2), QStringLiteral("رقم حساب الفئة"));
            EXPECT_EQ(p.Grid1->textMatrix(0, 4), QStringLiteral("اسم الحساب"));
            EXPECT_EQ(p.Grid1->textMatrix(8, 1), QStringLiteral("مرتجع بضاعة تحت التصريف"));
            EXPECT_EQ(p.Grid1->textMatrix(10, 0), QStringLiteral("10"));
            EXPECT_EQ(p.Grid1->colWidth(3), 0);
            EXPECT_EQ(p.Grid1->colWidth(4), 1520);
            EXPECT_EQ(p.Grid1->colAlignment(1), MSFlexGrid::flexAlignRightCenter);
            EXPECT_EQ(p.Grid1->rowHeight(6), p.txtfNo->height());
            // The current cell is moved to row 2, column 2 because cellBackColor reads the current
            // cell.
            p.Grid1->setRow(2);
            p.Grid1->setCol(2);
            EXPECT_EQ(p.Grid1->cellBackColor(), QColor(0xB4FAC8 & 0xFF, 0xFA, 0xB4));
            // Button state 1.
            EXPECT_FALSE(p.Cmd_Add->enabled());
            EXPECT_FALSE(p.Cmd_Edit->enabled());
            EXPECT_TRUE(p.Cmd_Save->enabled());
            EXPECT_FALSE(p.CmdFinish->enabled());
            // In Add mode, Next saves the class before the wizard moves on.
            click(p.CmdNextStep);
        },
        {},
        [&] {
            // Asserted so that the statement below never steps past an empty result.
            ASSERT_EQ(classCount(), 1);
            // The link columns are read in linkColumns order, so result column 3+i is compared
            // with grid row i+1.
            platform::Statement st(
                setup::WizardConnection(),
                QStringLiteral("SELECT fNo, AName, EName, %1 FROM Class WHERE BranchID = ?")
                    .arg(FrmWizClass::linkColumns().join(QStringLiteral(", "))));
            st.bind(1, branch());
            ASSERT_TRUE(st.step());
            EXPECT_EQ(st.column(0).toLong(), 1);
            EXPECT_EQ(st.column(1).toString(), QStringLiteral("فئه1"));
            EXPECT_EQ(st.column(2).toString(), QStringLiteral("Group1"));
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(st.column(3 + i).toLong(), expected[i]) << i;
            EXPECT_FALSE(lockHeld());
            // Shown after the save, in state 2.
            auto& p = setup::wizClassPage();
            // After the save the number is shown padded to four digits, so 1 becomes "0001".
            EXPECT_EQ(p.txtfNo->text(), QStringLiteral("0001"));
            EXPECT_TRUE(p.Cmd_Edit->enabled());
            EXPECT_FALSE(p.Cmd_Save->enabled());
            EXPECT_EQ(column(p, 2), FrmWizClass::defaultAccounts());
        });
}

TEST_F(WizardClassTest, NoChartLeavesTheLinksEmptyAndSavesThemAsZero)
{
    run(
        0,
        [&](FrmWizClass& p) {
            EXPECT_EQ(column(p, 2), QStringList(10, QString()));
            click(p.CmdNextStep);
        },
        {},
        [&] {
            ASSERT_EQ(classCount(), 1);
            // Both links are stored as 0, so their sum is 0. The next check shows that no empty
            // link is stored as NULL.
            EXPECT_EQ(
                db().scalar(QStringLiteral("SELECT AccID_Cash_S + AccID_Credit_BR FROM Class")).toLong(), 0);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT Count(*) FROM Class WHERE AccID_ToBill_SR IS NULL"))
                          .toLong(),
                      0);
        });
}

TEST_F(WizardClassTest, SaveRefusesAndTakesTheNumberUnderTheLock)
{
    run(1, [&](FrmWizClass& p) {
        // Classes 1, 2 and 5 exist; another branch has the name "ب" and the number 9.
        addClass(1, QStringLiteral("أ"));
        addClass(2, QStringLiteral("ب"));
        addClass(5, QStringLiteral("ج"), QStringLiteral("C"));
        // This row sits in another branch, so it is outside classCount and outside the duplicate
        // checks. Its name "د" is accepted later.
        addClass(9, QStringLiteral("د"), QString(), branch() + 100);
        struct Case
        {
            QString no, aName, eName, text;
            int icon;
            TextBox* focus;
        };
        // Empty, "0" and "abc" fail the number check. "12ab" passes it and is later taken as 12,
        // so the empty-name check fires instead. "3" with "ب" repeats class 2's name.
        const QList<Case> cases{
            {QString(), QStringLiteral("x"), QString(), QStringLiteral("ادخل  الرقم"), vbInformation,
             p.txtfNo},
            {QStringLiteral("0"), QStringLiteral("x"), QString(), QStringLiteral("ادخل  الرقم"),
             vbInformation, p.txtfNo},
            {QStringLiteral("abc"), QStringLiteral("x"), QString(), QStringLiteral("ادخل  الرقم"),
             vbInformation, p.txtfNo},
            {QStringLiteral("12ab"), QString(), QString(), QStringLiteral("ادخل  اسم الفئة"), vbInformation,
             p.txtAName},
            {QStringLiteral("3"), QStringLiteral("ب"), QString(), QStringLiteral("اسم الفئة موجود مسبقاً"),
             vbCritical, p.txtAName},
        };
        for (const Case& c : cases) {
            p.txtfNo->setText(c.no);
            p.txtAName->setText(c.aName);
            p.txtEName->setText(c.eName);
            // Each refusal shows a box, and the queued answer closes it so the click can return.
            TestDriver::queueAnswer(vbOK);
            click(p.Cmd_Save);
            EXPECT_EQ(TestDriver::lastShown().prompt, c.text) << qPrintable(c.no);
            EXPECT_EQ(TestDriver::lastShown().buttons, c.icon + setup::rtlFlags());
            EXPECT_TRUE(p.Cmd_Save->enabled());
            EXPECT_TRUE(focused(p, c.focus)) << qPrintable(c.text);
            EXPECT_FALSE(lockHeld());
            EXPECT_EQ(classCount(), 3);
        }
        // Only an English name, a typed number: saved as 6, shown 0006.
        p.txtfNo->setText(QStringLiteral("2"));
        p.txtAName->setText(QString());
        p.txtEName->setText(QStringLiteral("Only English"));
        click(p.Cmd_Save);
        EXPECT_EQ(classCount(), 4);
        EXPECT_EQ(p.txtfNo->text(), QStringLiteral("0006"));
        EXPECT_EQ(p.txtEName->text(), QStringLiteral("Only English"));
        EXPECT_FALSE(lockHeld());
        EXPECT_FALSE(db().inTransaction());
        // Editing the shown class to another branch's Arabic name, keeping its number: accepted.
        click(p.Cmd_Edit);
        EXPECT_EQ(p.editMode(), QStringLiteral("Edit"));
        EXPECT_TRUE(p.CmdBrowse->visible());
        // The duplicate-name check is per branch, so a name used only by another branch passes.
        p.txtAName->setText(QStringLiteral("د"));
        click(p.Cmd_Save);
        EXPECT_FALSE(p.Cmd_Save->enabled());
        EXPECT_EQ(p.txtAName->text(), QStringLiteral("د"));
        EXPECT_EQ(p.txtfNo->text(), QStringLiteral("0006"));
        // Editing it to another class's number, then name: refused.
        click(p.Cmd_Edit);
        // 5 belongs to class "ج", so the save is refused and the focus goes back to the number
        // box.
        p.txtfNo->setText(QStringLiteral("5"));
        TestDriver::queueAnswer(vbOK);
        click(p.Cmd_Save);
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم الفئة موجود مسبقاً"));
        EXPECT_TRUE(focused(p, p.txtfNo));
        p.txtfNo->setText(QStringLiteral("6"));
        p.txtAName->setText(QStringLiteral("ج"));
        TestDriver::queueAnswer(vbOK);
        click(p.Cmd_Save);
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("اسم الفئة موجود مسبقاً"));
        // Another class's English name: accepted; and the number changed to a free one.
        p.txtAName->setText(QStringLiteral("هـ"));
        p.txtEName->setText(QStringLiteral("C"));
        p.txtfNo->setText(QStringLiteral("12ab"));
        click(p.Cmd_Save);
        EXPECT_FALSE(p.Cmd_Save->enabled());
        EXPECT_EQ(p.txtfNo->text(), QStringLiteral("0012"));
        EXPECT_EQ(classCount(), 4);
        EXPECT_FALSE(lockHeld());
        // Next with nothing being entered goes on.
        click(p.CmdNextStep);
    });
}

TEST_F(WizardClassTest, ANumberTheColumnCannotHoldIsRefusedAndNothingIsWritten)
{
    run(1, [&](FrmWizClass& p) {
        const auto storedNo = [](const QString& aName) {
            return db()
                .scalar(QStringLiteral("SELECT typeof(fNo) || ':' || fNo FROM Class WHERE AName = ?"),
                        {aName})
                .toString();
        };
        const auto refusedWith = [&](const QString& text) {
            EXPECT_EQ(TestDriver::lastShown().prompt,
                      QStringLiteral("قيمة خارج الحدود المسموح بها\ntxtfNo = ") + text);
            EXPECT_EQ(TestDriver::lastShown().buttons, vbExclamation + setup::rtlFlags());
            EXPECT_TRUE(p.Cmd_Save->enabled());
            EXPECT_TRUE(focused(p, p.txtfNo));
            EXPECT_FALSE(lockHeld());
            EXPECT_FALSE(db().inTransaction());
        };
        // A new class after the highest number a Long holds would take one more than it can hold.
        addClass(2147483647, QStringLiteral("ز"));
        TestDriver::queueAnswer(vbOK);
        click(p.Cmd_Save);
        refusedWith(QStringLiteral("2147483648"));
        EXPECT_EQ(classCount(), 1);
        // Emptying the table makes the next Add take 1.
        db().execute(QStringLiteral("DELETE FROM Class"));
        click(p.Cmd_Save);
        ASSERT_EQ(classCount(), 1);
        const QString name = p.txtAName->text();
        // typeof confirms the number is stored as an integer, not as text or a real.
        EXPECT_EQ(storedNo(name), QStringLiteral("integer:1"));
        // Typed numbers while editing (the box holds 10 characters): outside the Long range refused,
        // the row keeps its number.
        click(p.Cmd_Edit);
        // Each value is outside the Long range, either too large or too far below it. The stored
        // row must keep 1 after each refusal.
        for (const char* typed :
             {"9999999999", "2147483648", "-3e9", "1e300", "-1e300", "1E10", "1e999", "2.15e9"}) {
            const QString text = QString::fromLatin1(typed);
            p.txtfNo->setText(text);
            TestDriver::queueAnswer(vbOK);
            click(p.Cmd_Save);
            refusedWith(text);
            EXPECT_EQ(storedNo(name), QStringLiteral("integer:1")) << typed;
        }
        // In range: a fraction is stored as the whole number the column holds (half to even), and
        // the edges of the range as typed.
        const QList<QPair<QString, QString>> stored{
            {QStringLiteral("3.5"), QStringLiteral("integer:4")},
            {QStringLiteral("2.5"), QStringLiteral("integer:2")},
            {QStringLiteral("2147483647"), QStringLiteral("integer:2147483647")},
            {QStringLiteral("-2.147e9"), QStringLiteral("integer:-2147000000")}};
        for (const auto& [typed, row] : stored) {
            // A refused save leaves Save enabled and edit mode on. A successful save turns Save
            // off, so Edit is clicked again.
            if (!p.Cmd_Save->enabled()) click(p.Cmd_Edit);
            p.txtfNo->setText(typed);
            click(p.Cmd_Save);
            EXPECT_FALSE(p.Cmd_Save->enabled()) << qPrintable(typed);
            EXPECT_EQ(storedNo(name), row) << qPrintable(typed);
        }
        EXPECT_EQ(classCount(), 1);
        click(p.CmdNextStep);
    });
}

TEST_F(WizardClassTest, NextWithARefusedClassStaysAndTheMenuChangesOnlyTheCurrentRow)
{
    run(
        1,
        [&](FrmWizClass& p) {
            // Empty names make Next refuse like Save does. The page stays and nothing is stored.
            p.txtAName->setText(QString());
            p.txtEName->setText(QString());
            TestDriver::queueAnswer(vbOK);
            click(p.CmdNextStep); // refused: the page stays
            EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("ادخل  اسم الفئة"));
            EXPECT_TRUE(p.isVisible());
            EXPECT_EQ(classCount(), 0);
            p.txtAName->setText(QStringLiteral("فئة"));

            // The browse button: on column 2 of the current row, hidden when the grid scrolls.
            p.Grid1->setRow(3);
            // Places the browse button on column 2 of the current row.
            p.placeBrowse(true);
            EXPECT_TRUE(p.CmdBrowse->visible());
            EXPECT_EQ(p.Grid1->col(), 2);
            QTableWidget* t = p.Grid1->table();
            const QRect cell = t->visualRect(t->model()->index(3, 2));
            const QPoint at = t->viewport()->mapTo(t, cell.topLeft());
            // The button's coordinates are the cell's pixel offset in the grid times 15, with a
            // tolerance of 1 for rounding.
            EXPECT_NEAR(p.CmdBrowse->left(), p.Grid1->left() + at.x() * 15.0, 1);
            EXPECT_NEAR(p.CmdBrowse->top(), p.Grid1->top() + at.y() * 15.0, 1);
            t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
            // Checked only when the grid can scroll at all; otherwise the button stays visible.
            if (t->verticalScrollBar()->maximum() > 0) {
                EXPECT_FALSE(p.CmdBrowse->visible());
            }
            // Puts the button back after scrolling, before the menu tests.
            p.placeBrowse(true);

            // Remove, then the menu closed without a choice: only the current row changes.
            TestDriver::queueMenuChoice(QStringLiteral("Menu1"), 1);
            click(p.CmdBrowse);
            EXPECT_EQ(TestDriver::poppedMenus().last(), QStringLiteral("Mnu1"));
            EXPECT_EQ(p.Menu1[0]->caption(), QStringLiteral("إدراج رقم حساب"));
            EXPECT_EQ(p.Menu1[1]->caption(), QStringLiteral("إزالة رقم الحساب"));
            EXPECT_EQ(p.Grid1->textMatrix(3, 2), QString());
            EXPECT_EQ(p.Grid1->textMatrix(3, 3), QStringLiteral("0"));
            EXPECT_EQ(p.Grid1->textMatrix(4, 2), QStringLiteral("311"));
            // With no choice queued, the menu closes without one and row 3 stays empty.
            click(p.CmdBrowse);
            EXPECT_EQ(p.Grid1->textMatrix(3, 2), QString());

            // Insert: a card with sub-accounts is refused, a leaf replaces the row.
            p.Grid1->setRow(1);
            // Insert opens the first FrmBrowseAcc handler, which picks card "1". That card has
            // sub-accounts, so it is refused and row 1 keeps 411.
            TestDriver::queueMenuChoice(QStringLiteral("Menu1"), 0);
            TestDriver::queueAnswer(vbOK);
            click(p.CmdBrowse);
            EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم الحساب :1\nغير قابل للحركة"));
            EXPECT_EQ(p.Grid1->textMatrix(1, 2), QStringLiteral("411"));
            // The second handler loads each tree level before looking up its child, then picks the
            // leaf 1211. The leaf's number, ID and name replace row 1.
            TestDriver::queueMenuChoice(QStringLiteral("Menu1"), 0);
            click(p.CmdBrowse);
            EXPECT_EQ(p.Grid1->textMatrix(1, 2), QStringLiteral("1211"));
            EXPECT_EQ(p.Grid1->textMatrix(1, 3).toLongLong(), id(QStringLiteral("1211")));
            EXPECT_EQ(p.Grid1->textMatrix(1, 4), QStringLiteral("الصندوق الرئيسي"));
            click(p.CmdNextStep);
        },
        {},
        [&] {
            // Row 1 is stored in AccID_Cash_S, and the removed row 3 is stored as 0 in
            // AccID_ToBill_S.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT AccID_Cash_S FROM Class")).toLong(),
                      id(QStringLiteral("1211")));
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT AccID_ToBill_S FROM Class")).toLong(), 0);
            // Not being entered: no browse button.
            EXPECT_FALSE(setup::wizClassPage().CmdBrowse->visible());
        },
        [] {
            TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [](Form& f) {
                auto& b = static_cast<common::FrmBrowseAcc&>(f);
                b.TreeView1->setSelectedItem(b.TreeView1->node(common::cardKey(QStringLiteral("1"))));
                b.Command2->fireClick();
            });
            TestDriver::onModal(QStringLiteral("FrmBrowseAcc"), [](Form& f) {
                auto& b = static_cast<common::FrmBrowseAcc&>(f);
                platform::ui::Node* node = nullptr;
                for (const char* no : {"1", "12", "121", "1211"}) {
                    node = b.TreeView1->node(common::cardKey(QString::fromLatin1(no)));
                    ASSERT_NE(node, nullptr);
                    b.loadChildren(node);
                }
                b.TreeView1->setSelectedItem(node);
                b.Command2->fireClick();
            });
        });
}

TEST_F(WizardClassTest, AStoredClassIsShownWithItsLinksOfThisBranchOnly)
{
    run(
        1,
        [&](FrmWizClass& p) {
            // A stored class opens in no edit mode and shows the stored row instead of defaults.
            EXPECT_EQ(p.editMode(), QString());
            EXPECT_EQ(p.txtfNo->text(), QStringLiteral("0007"));
            EXPECT_EQ(p.txtAName->text(), QStringLiteral("ثابتة"));
            EXPECT_EQ(p.Grid1->textMatrix(1, 2), QStringLiteral("411"));
            EXPECT_EQ(p.Grid1->textMatrix(2, 2), QString()); // another branch's card
            EXPECT_EQ(p.Grid1->textMatrix(3, 2), QString()); // 0
            EXPECT_TRUE(p.Cmd_Edit->enabled());
            EXPECT_FALSE(p.Cmd_Save->enabled());
            EXPECT_FALSE(p.CmdBrowse->visible());
            click(p.CmdNextStep);
        },
        [&] {
            // Max(ID)+1000 gives an ID no card in the file already uses. The card goes under
            // branch()+50, so the class page treats it as another branch's card.
            const int64_t foreign =
                db().scalar(QStringLiteral("SELECT Max(ID) + 1000 FROM CardAcc")).toLong();
            db().execute(QStringLiteral("INSERT INTO CardAcc (ID, AccNo, BranchID) VALUES (?, '999', ?)"),
                         {foreign, branch() + 50});
            // The class links row 1 to 411, row 2 to the foreign card, and row 3 to 0. Only row 1
            // shows a number.
            db().execute(
                QStringLiteral("INSERT INTO Class (fNo, BranchID, AName, EName, AccID_Cash_S, "
                               "AccID_Credit_S, AccID_ToBill_S) VALUES (7, ?, 'ثابتة', 'Fixed', ?, ?, 0)"),
                {branch(), id(QStringLiteral("411")), foreign});
        },
        [&] { EXPECT_EQ(classCount(), 1); });
}

} // namespace
