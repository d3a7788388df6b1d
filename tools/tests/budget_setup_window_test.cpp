// The balance-sheet account selection window: opening on a branch with nothing chosen, the root
// refused, adding and removing through the buttons and their questions, saving (Esc included),
// the load question for a card whose parent is missing, help, a failing add, the host member and
// pictures in Arabic and English.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"
#include "platform/sys/help.h"
#include "platform/ui/message_box.h"
#include "tools/accounts/FrmBudgetSetup.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeView>

using namespace toolstest;
using tools::accounts::FrmBudgetSetup;
namespace ui = platform::ui;

namespace {

class BudgetSetupWindow : public ToolsTest
{
protected:
    // In the credit list, cards carry extra trailing values. 213 differs from the others in its
    // fifth value and is the card the credit chart leaves out. 12 shares 11's Arabic name, so
    // saving must match cards by number rather than by name.
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        // Credit side: 2 > 21 > 211, 212 (> 2121), 213 posting card; 22 top level below 2.
        // Debit side: 1 > 11 > 111; 12 named as 11.
        company->addCards({
            {"1", "_", "الأصول", "Assets"},
            {"11", "1", "نقدية", "Cash"},
            {"111", "11", "صندوق", "Till"},
            {"12", "1", "نقدية", "Cash 2"},
            {"2", "_", "الخصوم", "Liabilities", 0, 1, {}, {}, 1},
            {"21", "2", "دائنون", "Creditors", 0, 1, {}, {}, 1},
            {"211", "21", "مورد أ", "Supplier A", 0, 1, {}, {}, 1},
            {"212", "21", "مورد ب", "Supplier B", 0, 1, {}, {}, 1},
            {"2121", "212", "فرع ب", "Branch B", 0, 1, {}, {}, 1},
            {"213", "21", "مورد ج", "Supplier C", 1, 1, {}, {}, 1},
            {"22", "2", "قروض", "Loans", 0, 1, {}, {}, 1},
        });
    }
    // Writes one key in the "Setting" section of the settings store the fixture names
    // SettingsName. Pictures uses it to switch Language to "E" before reloading the language file.
    void setting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    // Pictures go to an accounts-pictures folder one level above the test output folder, the same
    // folder the card-editor picture test writes to. mkpath runs on every call and leaves an
    // existing folder as it is.
    QString picturePath(const QString& name)
    {
        const QString out = testkit::outDir() + QStringLiteral("/../accounts-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }
    // The branch is set after construction and before showModeless. The tests read the loaded
    // trees, and the load question, as soon as this returns, so the window must know its branch
    // when it is shown.
    std::unique_ptr<FrmBudgetSetup> open()
    {
        auto w = std::make_unique<FrmBudgetSetup>(tools::context());
        w->vBranchID = 1;
        w->showModeless();
        return w;
    }
    // The card numbers of a tree's nodes, the root left out, sorted.
    static QStringList cards(ui::TreeView* t)
    {
        QStringList out;
        // Node keys are "R" followed by the card number, and the root's key is a bare "R", so
        // mid(1) strips the prefix: "R2121" gives "2121". The sort is textual, so "2121" falls
        // between "212" and "22" in the expected lists.
        for (ui::Node* n : t->nodes())
            if (n->key() != QLatin1String("R")) out << n->key().mid(1);
        out.sort();
        return out;
    }
    // Every card node hangs under the node of its parent card (the root for top-level cards).
    void expectUnderParents(ui::TreeView* t, const QString& table)
    {
        // Chart trees are checked against CardAcc and chosen trees against BudgetSetup, each
        // through its own fFather column. A father of "_" marks a top-level card, whose node must
        // hang under the root "R". ASSERT_NE only leaves this helper, so the calling test goes on
        // after a node without a parent.
        for (ui::Node* n : t->nodes()) {
            if (n->key() == QLatin1String("R")) continue;
            const QString father =
                cnn->scalar(QStringLiteral("SELECT fFather FROM %1 WHERE AccNo = ?").arg(table),
                            {n->key().mid(1)})
                    .text();
            ASSERT_NE(n->parent(), nullptr) << n->key().toStdString();
            EXPECT_EQ(n->parent()->key(),
                      father == QLatin1String("_") ? QStringLiteral("R") : QLatin1String("R") + father)
                << n->key().toStdString();
        }
    }
    // The saved choice: card numbers whose BudgetSelect is nonzero, in AccNo order. It reflects
    // only what Save or Esc wrote, never the window's working rows.
    QStringList marked()
    {
        QStringList out;
        platform::Statement st(
            cnn, QStringLiteral("SELECT AccNo FROM CardAcc WHERE BudgetSelect <> 0 ORDER BY AccNo"));
        while (st.step())
            out << st.column(0).text();
        return out;
    }
    // The controls shown together do not overlap, the pages on the tab strip apart (they lie on it
    // by design), and each lies within its container.
    static void expectLaidOut(FrmBudgetSetup& w)
    {
        // A control counts as shown only if it and every container above it are visible and it has
        // a position. Controls without a position are left out of both the bounds check and the
        // overlap check.
        auto shown = [](ui::Control* c) {
            for (ui::Control* x = c; x; x = x->container())
                if (!x->visible()) return false;
            return c->hasPosition();
        };
        for (ui::Control* a : w.controls()) {
            if (!shown(a)) continue;
            // The bounds start at 0,0, the container's own coordinates. A control without a
            // container is held to the form's scale size instead.
            const QRectF outer = a->container()
                                     ? QRectF(0, 0, a->container()->width(), a->container()->height())
                                     : QRectF(0, 0, w.scaleWidth(), w.scaleHeight());
            EXPECT_TRUE(outer.contains(rectOf(a))) << a->objectName().toStdString();
            // Only controls in the same container are compared. Each pair is met twice, once from
            // each side, so a failure may name the two controls in either order.
            for (ui::Control* b : w.controls()) {
                if (b == a || !shown(b) || b->container() != a->container()) continue;
                // Overlap with the tab strip is allowed only for the two Frame1 pages and
                // Picture1, and then only if the page lies wholly inside the strip. Any other
                // control touching the strip fails the check below.
                if ((a == w.TabStrip1 || b == w.TabStrip1) && rectOf(a).intersects(rectOf(b))) {
                    const ui::Control* page = a == w.TabStrip1 ? b : a;
                    EXPECT_TRUE(page == w.Frame1[0] || page == w.Frame1[1] || page == w.Picture1)
                        << page->objectName().toStdString();
                    // rectOf takes a non-const control, hence the cast on a page that is only
                    // read.
                    EXPECT_TRUE(rectOf(w.TabStrip1).contains(rectOf(const_cast<ui::Control*>(page))));
                    continue;
                }
                EXPECT_FALSE(rectOf(a).intersects(rectOf(b)))
                    << a->objectName().toStdString() << " / " << b->objectName().toStdString();
            }
        }
    }
    // BudgetSetup holds the window's working rows. The tests see them change as cards are added or
    // removed before any save, while the CardAcc marks change only on Save or Esc.
    int64_t setupRows() { return cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM BudgetSetup")).toLong(); }
    // Chart and chosen trees both key a card's node as "R" plus its number, so selecting by number
    // works on either.
    static void select(ui::TreeView* t, const QString& accNo)
    {
        t->setSelectedItem(t->node(QLatin1String("R") + accNo));
    }

    // Handed over in SetUp. The host-member test calls ShowBudgetSetup on it.
    tools::TallexTools tools;
};

// Opening writes no working rows and leaves Save off. With no card selected by the test, each of
// the four buttons answers with one information box and writes nothing.
TEST_F(BudgetSetupWindow, OpensWithRootsAloneAndRefusesTheRoot)
{
    auto w = open();
    EXPECT_EQ(w->caption(), QStringLiteral("إعداد  الميزانية"));
    // Tab indexes start at 1. Index 1 is the credit page, shown by Frame1[0], and selecting index
    // 2 below swaps in Frame1[1].
    EXPECT_EQ(w->TabStrip1->selectedIndex(), 1) << "the window opens on the credit page";
    EXPECT_TRUE(w->Frame1[0]->visible());
    EXPECT_FALSE(w->Frame1[1]->visible());
    EXPECT_FALSE(w->Picture1->visible());
    EXPECT_FALSE(w->Cmd_Save->enabled());
    EXPECT_EQ(w->Label1[4]->caption(), QStringLiteral("جاري تحميل دليل الحسابات [ميزانية - دائن] . . ."))
        << "the panel told the last tree loaded";
    // Both chosen trees hold only their root "R", whose text names the side. TreeView2 is the
    // credit pair and TreeView1 the debit pair, and in each pair index 0 is the chart and index 1
    // the chosen tree.
    for (ui::TreeView* t : {w->TreeView2[1], w->TreeView1[1]}) {
        ASSERT_EQ(t->count(), 1);
        EXPECT_EQ(t->node(1)->key(), QStringLiteral("R"));
    }
    EXPECT_EQ(w->TreeView2[1]->node(1)->text(), QStringLiteral("ميزانية - دائن"));
    EXPECT_EQ(w->TreeView1[1]->node(1)->text(), QStringLiteral("ميزانية - مدين"));
    // 213 is not offered on the credit chart, while 22, a second child of 2, is. 12 is offered on
    // the debit side although its Arabic name repeats 11's.
    EXPECT_EQ(cards(w->TreeView2[0]), QStringList({"2", "21", "211", "212", "2121", "22"}));
    EXPECT_EQ(cards(w->TreeView1[0]), QStringList({"1", "11", "111", "12"}));
    // A chart node reads the Arabic name, two blanks, then the card number.
    EXPECT_EQ(w->TreeView2[0]->node(QStringLiteral("R211"))->text(), QStringLiteral("مورد أ  211"));
    for (ui::TreeView* t : {w->TreeView2[0], w->TreeView2[1], w->TreeView1[0], w->TreeView1[1]})
        EXPECT_EQ(t->treeView()->layoutDirection(), Qt::RightToLeft);

    // The queued OK answers the box each click raises. The mask 0xF0 keeps only the icon bits of
    // the shown box's buttons value, and a later test uses 0xF for the button set.
    for (ui::CommandButton* b : {w->CmdCreditAdd, w->CmdCreditRemove, w->CmdDebitAdd, w->CmdDebitRemove}) {
        SCOPED_TRACE(b->name().toStdString());
        ui::TestDriver::clearShown();
        ui::TestDriver::queueAnswer(ui::vbOK);
        b->fireClick();
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("اختر الحساب"));
        EXPECT_EQ(ui::TestDriver::lastShown().buttons & 0xF0, int(ui::vbInformation));
        EXPECT_EQ(setupRows(), 0);
        EXPECT_FALSE(w->Cmd_Save->enabled());
    }
    // The tab strip shows one page at a time.
    w->TabStrip1->setSelectedIndex(2);
    EXPECT_FALSE(w->Frame1[0]->visible());
    EXPECT_TRUE(w->Frame1[1]->visible());
    w->unload();
}

// Under SQLite "_" sorts after the digits: the debit chart's rows in parent order bring the
// top-level card last, and every card must still hang under its parent.
TEST_F(BudgetSetupWindow, ChartTreesHoldEveryCardUnderItsParentAndSwapFolderIcons)
{
    // chartRows(false) gives the debit chart's rows as the model orders them. Checking that card 1
    // comes last makes sure the placement checks below really meet a parent that arrives after its
    // children.
    auto w = open();
    ASSERT_EQ(w->model()->chartRows(false).last().accNo, QStringLiteral("1"))
        << "the top-level card comes last";
    expectUnderParents(w->TreeView1[0], QStringLiteral("CardAcc"));
    expectUnderParents(w->TreeView2[0], QStringLiteral("CardAcc"));
    ui::Node* n = w->TreeView1[0]->node(QStringLiteral("R11"));
    // A leaf shows PageY, and a card with children swaps CloseY for OpenY as it is collapsed and
    // expanded. Collapsing a second time checks that the icon follows every change, not only the
    // first.
    EXPECT_EQ(w->TreeView1[0]->node(QStringLiteral("R111"))->image(), QStringLiteral("PageY"));
    n->setExpanded(false);
    EXPECT_EQ(n->image(), QStringLiteral("CloseY"));
    n->setExpanded(true);
    EXPECT_EQ(n->image(), QStringLiteral("OpenY"));
    n->setExpanded(false);
    EXPECT_EQ(n->image(), QStringLiteral("CloseY"));
    EXPECT_EQ(w->TreeView1[0]->node(QStringLiteral("R"))->image(), QString()) << "the root has no icon";
    w->unload();
}

TEST_F(BudgetSetupWindow, AddingAsksBelowTheTopLevelAndShowsEachCardOnce)
{
    // Each case is one add on a freshly opened window. answer is the reply queued to the question
    // about the parent's branches, and chosen is the expected chosen tree afterwards.
    struct Case
    {
        const char* card;
        bool credit;
        int answer; // 0: no question expected
        QStringList chosen;
    };
    // Top-level cards 2 and 1 go in alone, without a question. For 211, No brings only its
    // ancestors 2 and 21, while Yes also brings 21's other child 212 but not 212's own child 2121.
    // 111 with No behaves the same way on the debit side.
    const QList<Case> cases = {
        {"2", true, 0, {"2"}},
        {"1", false, 0, {"1"}},
        {"211", true, ui::vbNo, {"2", "21", "211"}},
        {"211", true, ui::vbYes, {"2", "21", "211", "212"}},
        {"111", false, ui::vbNo, {"1", "11", "111"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // Each case starts without working rows, so an earlier case's adds cannot show in this
        // case's chosen tree.
        cnn->execute(QStringLiteral("DELETE FROM BudgetSetup"));
        auto w = open();
        ui::TreeView* chart = c.credit ? w->TreeView2[0] : w->TreeView1[0];
        ui::TreeView* chosen = c.credit ? w->TreeView2[1] : w->TreeView1[1];
        ui::TreeView* other = c.credit ? w->TreeView1[1] : w->TreeView2[1];
        select(chart, QString::fromUtf8(c.card));
        ui::TestDriver::clearShown();
        // With answer 0 nothing is queued, and a count of 0 shown boxes below proves that no
        // question was asked.
        if (c.answer) ui::TestDriver::queueAnswer(c.answer);
        (c.credit ? w->CmdCreditAdd : w->CmdDebitAdd)->fireClick();
        EXPECT_EQ(ui::TestDriver::shown().size(), c.answer ? 1 : 0);
        EXPECT_EQ(cards(chosen), c.chosen);
        // The other side's chosen tree keeps only its root, so an add touches its own side alone.
        EXPECT_EQ(other->count(), 1);
        expectUnderParents(chosen, QStringLiteral("BudgetSetup"));
        EXPECT_TRUE(w->Cmd_Save->enabled());
        w->unload();
    }
    // The unsaved cases leave no trace after reopening: the debit chosen tree is back to its root.
    auto w = open(); // reopening drops the unsaved choice
    EXPECT_EQ(w->TreeView1[1]->count(), 1);
    select(w->TreeView2[0], QStringLiteral("211"));
    ui::TestDriver::queueAnswer(ui::vbNo);
    w->CmdCreditAdd->fireClick();
    // The question names the parent 21 by its Arabic name, not the selected card 211, and carries
    // the question icon.
    EXPECT_EQ(ui::TestDriver::lastShown().prompt,
              QStringLiteral("هل تريد إدراج جميع الحسابات المتفرعه من حساب دائنون"));
    EXPECT_EQ(ui::TestDriver::lastShown().buttons & 0xF0, int(ui::vbQuestion));
    // 2121 with No brings its ancestors: 212 is added, while 2 and 21 are already there and are
    // not repeated. Re-adding 211 afterwards changes neither the tree nor the row count.
    select(w->TreeView2[0], QStringLiteral("2121"));
    ui::TestDriver::queueAnswer(ui::vbNo);
    w->CmdCreditAdd->fireClick();
    select(w->TreeView2[0], QStringLiteral("211"));
    ui::TestDriver::queueAnswer(ui::vbNo);
    w->CmdCreditAdd->fireClick();
    EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2", "21", "211", "212", "2121"}));
    EXPECT_EQ(setupRows(), 5) << "a card added twice is kept once";
    w->unload();
}

TEST_F(BudgetSetupWindow, RemovingTakesTheSubtreeAndEscSavesUntilSaved)
{
    auto w = open();
    // 2121 with No brings 2, 21 and 212 on the credit side. 11 with No brings 1 on the debit side.
    select(w->TreeView2[0], QStringLiteral("2121"));
    ui::TestDriver::queueAnswer(ui::vbNo);
    w->CmdCreditAdd->fireClick();
    select(w->TreeView1[0], QStringLiteral("11"));
    ui::TestDriver::queueAnswer(ui::vbNo);
    w->CmdDebitAdd->fireClick();
    EXPECT_TRUE(w->Cmd_Save->enabled());

    // Esc saves exactly the chosen cards: 12 bears 11's Arabic name and stays unmarked.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    // Esc saves while the window stays open, and Save goes off. The marks then equal the chosen
    // cards of both sides and nothing more.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->Cmd_Save->enabled());
    EXPECT_EQ(marked(), QStringList({"1", "11", "2", "21", "212", "2121"}));

    // A shown card whose row another workstation's opening of the branch dropped meanwhile:
    // nothing happens, the tree stays as it is and Save stays off.
    cnn->execute(QStringLiteral("DELETE FROM BudgetSetup WHERE AccNo = '2121'"));
    // The row count drops from six to five only through the external delete, so the check below
    // that it is still 5 shows that the click wrote nothing.
    select(w->TreeView2[1], QStringLiteral("2121"));
    ui::TestDriver::clearShown();
    w->CmdCreditRemove->fireClick();
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_FALSE(w->Cmd_Save->enabled());
    EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2", "21", "212", "2121"}));
    EXPECT_EQ(setupRows(), 5);

    // Below the top level: No removes the card with its descendants.
    select(w->TreeView2[1], QStringLiteral("212"));
    // No removes 212 together with its child 2121. The question again names the parent 21, and
    // Save comes back on.
    ui::TestDriver::queueAnswer(ui::vbNo);
    w->CmdCreditRemove->fireClick();
    EXPECT_EQ(ui::TestDriver::lastShown().prompt,
              QStringLiteral("هل تريد إزالة جميع الحسابات المتفرعه من حساب دائنون"));
    EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2", "21"}));
    EXPECT_TRUE(w->Cmd_Save->enabled());

    // A top-level card goes with its descendants on its side only, without a question.
    select(w->TreeView1[1], QStringLiteral("1"));
    // Removing 1 on the debit side also takes 11, leaving the debit chosen tree with its root
    // only. The credit side keeps 2 and 21.
    ui::TestDriver::clearShown();
    w->CmdDebitRemove->fireClick();
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_EQ(w->TreeView1[1]->count(), 1);
    EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2", "21"}));

    // Closing without saving: the next opening shows the choice as last saved.
    w->CmdExit->fireClick();
    // CmdExit unloads without saving, so the marks stay as the Esc save left them.
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(marked(), QStringList({"1", "11", "2", "21", "212", "2121"}));
    // Reopening rebuilds both chosen trees from the marks, so 212 and 2121 return.
    w = open();
    EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2", "21", "212", "2121"}));
    EXPECT_EQ(cards(w->TreeView1[1]), QStringList({"1", "11"}));
    // Esc with nothing to save does nothing.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    // With Save off, Esc neither saves nor closes the window.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(marked(), QStringList({"1", "11", "2", "21", "212", "2121"}));
    w->unload();
}

// Yes on 212 removes every chosen card below its parent 21, here 211 as well as 212 and 2121,
// leaving only 2 and 21.
TEST_F(BudgetSetupWindow, RemovingWithYesTakesEveryChosenCardBelowTheParent)
{
    auto w = open();
    // Each add answers No, so after both the credit chosen tree holds 2, 21, 211, 212 and 2121.
    for (const char* card : {"2121", "211"}) {
        select(w->TreeView2[0], QString::fromUtf8(card));
        ui::TestDriver::queueAnswer(ui::vbNo);
        w->CmdCreditAdd->fireClick();
    }
    select(w->TreeView2[1], QStringLiteral("212"));
    ui::TestDriver::queueAnswer(ui::vbYes);
    w->CmdCreditRemove->fireClick();
    EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2", "21"}));
    w->unload();
}

TEST_F(BudgetSetupWindow, ACardWhoseParentIsMissingAsksWhetherToGoOn)
{
    // Marked below an unmarked parent: the chosen tree cannot place it.
    cnn->execute(QStringLiteral("UPDATE CardAcc SET BudgetSelect = -1 WHERE AccNo IN ('211', '2')"));
    // Whatever the answer, the question comes once, during opening. The test checks only the
    // prompt's framing: the card number first, the continue question last, and the Yes/No button
    // set in the low mask 0xF.
    for (int answer : {int(ui::vbYes), int(ui::vbNo)}) {
        SCOPED_TRACE(answer);
        ui::TestDriver::clearShown();
        ui::TestDriver::queueAnswer(answer);
        auto w = open();
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        const QString prompt = ui::TestDriver::lastShown().prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("رقم الحساب: 211\nحدث خطأ رقم35601\n")))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith(QStringLiteral("\nهل تريد الاستمرار؟")));
        EXPECT_EQ(ui::TestDriver::lastShown().buttons & 0xF, int(ui::vbYesNo));
        // Either answer leaves 211 out and 2 in the chosen credit tree, since 211's parent 21 is
        // not marked.
        EXPECT_EQ(cards(w->TreeView2[1]), QStringList({"2"}));
        EXPECT_FALSE(w->Picture1->visible()) << "the panel is hidden on either answer";
        w->unload();
    }
}

// Card 1 is marked, so opening writes one working row. The trigger is created after opening, so
// only the add's insert of 21 is refused.
TEST_F(BudgetSetupWindow, AFailingAddIsShownAndChangesNothing)
{
    cnn->execute(QStringLiteral("UPDATE CardAcc SET BudgetSelect = -1 WHERE AccNo = '1'"));
    auto w = open();
    cnn->execute(QStringLiteral("CREATE TRIGGER NoMore BEFORE INSERT ON BudgetSetup WHEN NEW.AccNo = '21' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    select(w->TreeView2[0], QStringLiteral("211"));
    // Two answers are queued in order: No for the question about 21's branches, then OK for the
    // error box that follows.
    ui::TestDriver::queueAnswer(ui::vbNo);
    ui::TestDriver::queueAnswer(ui::vbOK);
    w->CmdCreditAdd->fireClick();
    EXPECT_TRUE(ui::TestDriver::lastShown().prompt.contains(QStringLiteral("refused")));
    EXPECT_EQ(ui::TestDriver::lastShown().buttons & 0xF0, int(ui::vbExclamation));
    // Only the row for 1 from opening remains. Neither 2, whose insert the trigger allows, nor 211
    // is left behind, so the add writes all its cards or none.
    EXPECT_EQ(setupRows(), 1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT AccNo FROM BudgetSetup")).text(), QStringLiteral("1"));
    EXPECT_FALSE(w->Cmd_Save->enabled());
    w->unload();
}

TEST_F(BudgetSetupWindow, F1OpensItsHelpTopic)
{
    // Records the URLs the window asks the desktop to open and reports success, so no browser
    // starts.
    struct RecordingOpener : platform::DesktopOpener
    {
        bool openUrl(const QUrl& url) override
        {
            opened.append(url);
            return true;
        }
        QList<QUrl> opened;
    };
    // The help page is written under the product's help folder before opening, so a real file
    // stands at the path F1 resolves.
    QDir().mkpath(product.file(QStringLiteral("help")));
    QFile page(product.file(QStringLiteral("help/148.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    auto opener = std::make_shared<RecordingOpener>();
    // The recording opener is installed only while scope lives.
    platform::ScopedDesktopOpener scope(opener);
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_F1);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].toLocalFile().endsWith(QStringLiteral("help/148.html")));
    w->unload();
}

TEST_F(BudgetSetupWindow, TheToolsMemberShowsTheBranchAndReturnsWhenClosed)
{
    // Card 1 is marked so the handler finds a card in the debit chosen tree.
    cnn->execute(QStringLiteral("UPDATE CardAcc SET BudgetSelect = -1 WHERE AccNo = '1'"));
    bool shown = false;
    // The handler runs while the form is shown modally inside ShowBudgetSetup. It checks the form,
    // then closes it with CmdExit so the call can return.
    ui::TestDriver::onModal(QStringLiteral("FrmBudgetSetup"), [&](ui::Form& f) {
        auto& w = static_cast<FrmBudgetSetup&>(f);
        shown = w.isVisible() && w.vBranchID == 1;
        EXPECT_EQ(cards(w.TreeView1[1]), QStringList({"1"}));
        w.CmdExit->fireClick();
    });
    tools.ShowBudgetSetup(1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}

TEST_F(BudgetSetupWindow, Pictures)
{
    // Five marked cards give both chosen trees content for the pictures.
    cnn->execute(
        QStringLiteral("UPDATE CardAcc SET BudgetSelect = -1 WHERE AccNo IN ('1', '11', '2', '21', '211')"));
    {
        // The Arabic pictures come first, in a block, so that window is gone before the language
        // changes.
        auto w = open();
        expectLaidOut(*w);
        // ensureVisible scrolls 21 into view before the grab. The debit page gets the same for 111
        // after switching tabs.
        w->TreeView2[0]->node(QStringLiteral("R21"))->ensureVisible();
        ASSERT_TRUE(ui::grabToPng(w.get(), picturePath(QStringLiteral("FrmBudgetSetup_A_credit.png"))));
        testkit::expectNoOverlaps(*w);
        w->TabStrip1->setSelectedIndex(2);
        w->TreeView1[0]->node(QStringLiteral("R111"))->ensureVisible();
        ASSERT_TRUE(ui::grabToPng(w.get(), picturePath(QStringLiteral("FrmBudgetSetup_A_debit.png"))));
        testkit::expectNoOverlaps(*w);
        w->unload();
    }
    struct LangCopy : testkit::TempDir
    {
        // The language file is copied into a temporary folder and given owner read and write
        // permissions before InitialLang loads it. lang lives to the end of the test.
        LangCopy()
        {
            QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                        file(QStringLiteral("ZELQUA.DRV")));
            QFile::setPermissions(file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
        }
    } lang;
    // Language "E" is written before InitialLang reloads the language file, and the English window
    // opens after that.
    setting(QStringLiteral("Language"), QStringLiteral("E"));
    ASSERT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
    auto w = open();
    EXPECT_EQ(w->caption(), QStringLiteral("Balance sheet setup"));
    EXPECT_EQ(w->TabStrip1->tabCaption(1), QStringLiteral("Balance sheet accounts (credit)"));
    EXPECT_EQ(w->CmdCreditAdd->toolTipText(), QStringLiteral("Insert"));
    for (ui::TreeView* t : {w->TreeView2[0], w->TreeView2[1], w->TreeView1[0], w->TreeView1[1]})
        EXPECT_EQ(t->treeView()->layoutDirection(), Qt::LeftToRight);
    for (ui::TreeView* t : {w->TreeView2[0], w->TreeView2[1]})
        EXPECT_EQ(t->node(QStringLiteral("R"))->text(), QStringLiteral("Balance sheet - credit"));
    for (ui::TreeView* t : {w->TreeView1[0], w->TreeView1[1]})
        EXPECT_EQ(t->node(QStringLiteral("R"))->text(), QStringLiteral("Balance sheet - debit"));
    EXPECT_EQ(w->TreeView2[1]->node(QStringLiteral("R21"))->text(), QStringLiteral("Creditors  21"));
    // In English the layout is mirrored, so the chart tree's left edge is left of the chosen
    // tree's.
    EXPECT_LT(w->TreeView2[0]->left(), w->TreeView2[1]->left()) << "the chart stands on the left in English";
    expectLaidOut(*w);
    ASSERT_TRUE(ui::grabToPng(w.get(), picturePath(QStringLiteral("FrmBudgetSetup_E_credit.png"))));
    testkit::expectNoOverlaps(*w);
    w->TabStrip1->setSelectedIndex(2);
    ASSERT_TRUE(ui::grabToPng(w.get(), picturePath(QStringLiteral("FrmBudgetSetup_E_debit.png"))));
    testkit::expectNoOverlaps(*w);
    // The root is refused in English as well: selecting "R" and adding shows only the English
    // prompt to choose an account.
    w->TreeView1[0]->setSelectedItem(w->TreeView1[0]->node(QStringLiteral("R")));
    ui::TestDriver::queueAnswer(ui::vbOK);
    w->CmdDebitAdd->fireClick();
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("Choose the account"));
    w->unload();
}

} // namespace
