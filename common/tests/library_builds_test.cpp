// The import, setup and closing libraries' builds of the account window, each shown directly with
// its library's profile on a context of its own: where each differs from the tools library's
// window, and the deletion and save rules they share with it.
#include "common/FrmBrowseAcc.h"
#include "common/card_browse_rules.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/ui.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

using namespace common;
using platform::Variant;
using platform::ui::Node;
using platform::ui::TestDriver;
using product::Card;

namespace {

namespace ui = platform::ui;
using Build = CardTreeKind::Build;

constexpr int Rtl = 0x180000;
const QString SettingsName = QStringLiteral("LIBRARY\\BUILD");

class LibraryBuildsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctx.libraryName = QStringLiteral("TallexImport");
        ctx.cnn = platform::Connection::open(company.path());
        ctx.iniPath = SettingsName;
        setting(QStringLiteral("LastBranch"), QStringLiteral("1"));
        setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
        company.exec(QStringLiteral(
            "INSERT INTO Branch (ID, fNo, AName, EName) VALUES (2, '2', 'فرع ثان', 'Second')"));
        company.addCards({{"1", "_", "الأصول", "Assets", 1},
                          {"101", "1", "الصندوق", "Cash", 2},
                          {"102", "1", "البنك", "Bank", 1},
                          {"10101", "101", "صندوق الفرع", "Branch cash"},
                          {"2", "_", "الخصوم", "Liabilities"},
                          {"201", "2", "الموردون", "Suppliers"},
                          {"9", "_", "فرع ثان", "Other", 0, 2},
                          {"905", "9", "حساب الفرع الثاني", "Second's card", 0, 2}});
    }
    void TearDown() override { ctx.cnn.reset(); }

    void setting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    Variant value(const QString& sql) { return ctx.cnn->scalar(sql); }

    std::unique_ptr<FrmBrowseAcc> shown(const CardTreeKind& kind, int32_t importBranch = 1)
    {
        auto w = std::make_unique<FrmBrowseAcc>(ctx, kind);
        w->vBrnchID = importBranch;
        w->showModeless();
        w->Option1[1]->setValue(true);
        w->Combo1->setListIndex(0);
        return w;
    }
    CardTreeKind setupKind()
    {
        return CardTreeKind::setupAccounts(ctx, [] { return 1; });
    }
    CardTreeKind closingKind() { return CardTreeKind::closingAccounts(ctx, &closingBranch); }

    static void select(FrmBrowseAcc& w, const QString& accNo)
    {
        w.TreeView1->setSelectedItem(w.TreeView1->node(accNo.isEmpty() ? RootKey : cardKey(accNo)));
    }
    static QString selectedNo(FrmBrowseAcc& w)
    {
        Node* n = w.TreeView1->selectedItem();
        return n ? nodeNumber(n->key()) : QStringLiteral("<none>");
    }
    static QStringList childNumbers(Node* n)
    {
        QStringList out;
        for (Node* c = n->child(); c; c = c->next())
            out.append(nodeNumber(c->key()));
        return out;
    }
    // Saves a new card under the parent with the number and name given.
    static void addCard(FrmBrowseAcc& w, const QString& parent, const QString& accNo, const QString& name)
    {
        select(w, parent);
        w.MenuAcc[0]->fireClick();
        if (!accNo.isEmpty()) w.txtAccNo->setText(accNo);
        w.txtAccNameA->setText(name);
        w.CmdSave->fireClick();
    }
    static void key(QWidget* target, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods);
        QCoreApplication::sendEvent(target, &release);
    }

    testkit::ScopedSettingsRoot settings;
    ui::UiTestScope uiScope;
    fixtures::CompanyFile company;
    LibraryContext ctx;
    int32_t closingBranch = 1;
};

TEST_F(LibraryBuildsTest, ImportBuildWorksOnVBrnchIDWithoutHelpOrMenuAndLoadsTwiceAfterANewCard)
{
    // Without a branch the tree holds the root alone.
    {
        auto w = shown(CardTreeKind::importAccounts(ctx), 0);
        EXPECT_EQ(w->TreeView1->count(), 1);
    }
    auto w = shown(CardTreeKind::importAccounts(ctx), 1);
    EXPECT_EQ(w->TreeView1->count(), 7);
    EXPECT_EQ(w->loadCount(), 1);

    // F1 and a right click on the tree do nothing.
    TestDriver::clearShown();
    key(w->Text1->widget(), Qt::Key_F1);
    w->TreeView1->onMouseDown(ui::vbRightButton, 0, 10, 10);
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_TRUE(TestDriver::poppedMenus().isEmpty());

    // A new card: no cost-centre step, the tree loaded twice; an edit: once.
    addCard(*w, QStringLiteral("2"), QStringLiteral("202"), QStringLiteral("القروض"));
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_EQ(w->loadCount(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT BranchID FROM CardAcc WHERE AccNo = '202'")).toLong(), 1);
    select(*w, QStringLiteral("202"));
    w->MenuAcc[1]->fireClick();
    w->txtAccNameA->setText(QStringLiteral("قروض طويلة"));
    w->CmdSave->fireClick();
    EXPECT_EQ(w->loadCount(), 4);
    EXPECT_EQ(value(QStringLiteral("SELECT AccNameA FROM CardAcc WHERE AccNo = '202'")).text(),
              QStringLiteral("قروض طويلة"));
}

TEST_F(LibraryBuildsTest, SetupBuildShowsPlainImagesAndLoadsChildrenOnAClick)
{
    auto w = shown(setupKind());
    // Kinds 1 and 2 show the images of kind 0.
    EXPECT_EQ(w->TreeView1->node(cardKey("1"))->image(), QStringLiteral("Close"));
    EXPECT_EQ(w->TreeView1->node(cardKey("101"))->image(), QStringLiteral("Close"));
    EXPECT_EQ(w->TreeView1->node(cardKey("102"))->image(), QStringLiteral("Page"));
    EXPECT_EQ(w->TreeView1->node(cardKey("201"))->image(), QStringLiteral("Page"));

    // A collapsed card whose children are not in the tree gets them on a click, in number order.
    Node* one = w->TreeView1->node(cardKey("1"));
    w->TreeView1->remove(w->TreeView1->node(cardKey("101")));
    w->TreeView1->remove(w->TreeView1->node(cardKey("102")));
    one->setExpanded(false);
    one->setImage(QStringLiteral("Close"));
    w->TreeView1->onNodeClick(one);
    EXPECT_EQ(childNumbers(one), (QStringList{"101", "102"}));
    EXPECT_TRUE(one->expanded());
    EXPECT_EQ(one->image(), QStringLiteral("Open"));
    EXPECT_EQ(w->TreeView1->node(cardKey("101"))->image(), QStringLiteral("Close"));
    EXPECT_FALSE(w->TreeView1->node(cardKey("101"))->expanded());

    // A child that cannot be added: Retry repeats the step, Ignore goes on with the next card.
    Node* two = w->TreeView1->node(cardKey("2"));
    w->TreeView1->remove(w->TreeView1->node(cardKey("201")));
    w->TreeView1->add(one, ui::tvwChild, cardKey("201"), QStringLiteral("x"), QStringLiteral("Page"));
    two->setImage(QStringLiteral("Close"));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbRetry);
    TestDriver::queueAnswer(ui::vbIgnore);
    w->TreeView1->onNodeClick(two);
    ASSERT_EQ(TestDriver::shown().size(), 2);
    for (const ui::ShownBox& b : TestDriver::shown()) {
        EXPECT_TRUE(b.prompt.startsWith(QStringLiteral("حدث الخطأ التالي:")));
        EXPECT_EQ(b.buttons, ui::vbAbortRetryIgnore + ui::vbQuestion + Rtl);
    }
    EXPECT_EQ(two->children(), 0);
}

TEST_F(LibraryBuildsTest, SetupBuildSelectsTheNodeAgainAfterASave)
{
    auto w = shown(setupKind());
    select(*w, QStringLiteral("101"));
    w->MenuAcc[1]->fireClick();
    w->txtAccNameA->setText(QStringLiteral("الخزينة"));
    w->CmdSave->fireClick();
    EXPECT_EQ(w->loadCount(), 2);
    EXPECT_EQ(selectedNo(*w), QStringLiteral("101"));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("101"));

    // A leaf whose number changes: its old key is gone, the selection stays where the reload left it.
    select(*w, QStringLiteral("102"));
    w->MenuAcc[1]->fireClick();
    w->txtAccNo->setText(QStringLiteral("109"));
    w->CmdSave->fireClick();
    EXPECT_EQ(w->loadCount(), 3);
    EXPECT_EQ(selectedNo(*w), QString());
    EXPECT_NE(w->TreeView1->find(cardKey("109")), nullptr);

    // A new card: its parent is selected again.
    addCard(*w, QStringLiteral("2"), QString(), QStringLiteral("القروض"));
    EXPECT_EQ(selectedNo(*w), QStringLiteral("2"));
    EXPECT_NE(w->TreeView1->find(cardKey("202")), nullptr);
}

TEST_F(LibraryBuildsTest, ClosingBuildReloadsOnlyForAnotherBranch)
{
    auto w = shown(closingKind());
    EXPECT_EQ(w->loadCount(), 1);
    EXPECT_EQ(w->ownBranch(), 1);
    w->hide();
    w->showModeless();
    EXPECT_EQ(w->loadCount(), 1);
    closingBranch = 2;
    w->hide();
    w->showModeless();
    EXPECT_EQ(w->loadCount(), 2);
    EXPECT_EQ(w->ownBranch(), 2);
    EXPECT_NE(w->TreeView1->find(cardKey("905")), nullptr);
    EXPECT_EQ(w->TreeView1->find(cardKey("101")), nullptr);
    // It still writes "ReLoadAccTree" = "0" without reading it.
    EXPECT_EQ(platform::SettingsStore(SettingsName)
                  .value(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree")),
              QStringLiteral("0"));
}

TEST_F(LibraryBuildsTest, ClosingBuildRefusesANumberOfAnyBranchProposesOneAndGoesToTheSavedCard)
{
    auto w = shown(closingKind());
    // A first child is proposed "1".
    select(*w, QStringLiteral("201"));
    w->MenuAcc[0]->fireClick();
    EXPECT_EQ(w->txtAccNo->text(), QStringLiteral("1"));
    w->cmdCancel->fireClick();
    select(*w, QStringLiteral("2"));
    w->MenuAcc[0]->fireClick();
    EXPECT_EQ(w->txtAccNo->text(), QStringLiteral("202"));

    // "905" belongs to branch 2 only, and is refused here all the same.
    w->txtAccNo->setText(QStringLiteral("905"));
    w->txtAccNameA->setText(QStringLiteral("مكرر"));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbOK);
    w->CmdSave->fireClick();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("رقم الحساب موجود مسبقاً"));
    EXPECT_TRUE(w->editorOpen());

    // Saved: GotoAccount selects the first node whose text holds the number.
    w->txtAccNo->setText(QStringLiteral(" 203 "));
    w->CmdSave->fireClick();
    EXPECT_FALSE(w->editorOpen());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM CardAcc WHERE AccNo = '203'")).toLong(), 1);
    EXPECT_EQ(selectedNo(*w), QStringLiteral("203"));
    EXPECT_EQ(closingBranch, 1);
}

TEST_F(LibraryBuildsTest, ClosingFindLoadsMissingCardsOnceAndAsksAtEveryEnd)
{
    auto w = shown(closingKind());
    // The tree lacks the whole of "1": the search of the data file brings back the match, its
    // ancestors and their children, each once.
    w->TreeView1->remove(w->TreeView1->node(cardKey("1")));
    w->Text1->setText(QStringLiteral("10101"));
    select(*w, {});
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    w->FindText();
    EXPECT_EQ(selectedNo(*w), QStringLiteral("10101"));
    QSet<QString> keys;
    for (Node* n : w->TreeView1->nodes())
        keys.insert(n->key());
    EXPECT_EQ(keys.size(), w->TreeView1->count());
    for (const char* no : {"1", "101", "102", "10101", "2", "201"})
        EXPECT_NE(w->TreeView1->find(cardKey(no)), nullptr) << no;
    EXPECT_EQ(w->TreeView1->node(cardKey("101"))->image(), QStringLiteral("OpenG"));

    // Nothing after the last match: the question comes every time, not only once.
    const QString again = QStringLiteral("هل تريد البحث من البداية؟");
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    w->FindText();
    TestDriver::queueAnswer(ui::vbNo);
    w->FindText();
    int asked = 0;
    for (const ui::ShownBox& b : TestDriver::shown())
        if (b.prompt.endsWith(again)) ++asked;
    EXPECT_EQ(asked, 2);

    // A text in no card: the end is told (OK only) and the search stops.
    w->Text1->setText(QStringLiteral("777"));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    TestDriver::queueAnswer(ui::vbOK);
    w->FindText();
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbOKOnly + Rtl);
}

TEST_F(LibraryBuildsTest, ClosingCancelStopsTheLoadOfMissingCards)
{
    auto w = shown(closingKind());
    w->TreeView1->remove(w->TreeView1->node(cardKey("1")));
    w->TreeView1->remove(w->TreeView1->node(cardKey("2")));
    // Every card holds "0" or "1"; the first pair's group loads, then the pending press stops it.
    w->Text1->setText(QStringLiteral("0"));
    w->Combo1->setListIndex(1);
    select(*w, {});
    TestDriver::queueAnswer(ui::vbYes);
    QTimer::singleShot(0, w.get(), [&] { w->Cmd_Cancel->fireClick(); });
    TestDriver::setMessageBoxHandler([](const ui::ShownBox&) { return int(ui::vbNo); });
    w->FindText();
    TestDriver::setMessageBoxHandler({});
    EXPECT_TRUE(w->stopRequested());
    EXPECT_FALSE(w->Picture1->visible());
    EXPECT_LT(w->TreeView1->count(), 7);
}

// The deletion rule of the tools library's window holds in the three builds.
TEST_F(LibraryBuildsTest, EveryBuildRefusesACardWithMovementsAndDeletesDeepSubtreesWhole)
{
    QList<Card> chain{{"D1", "_", "عميق 1", "Deep 1"}};
    for (int i = 2; i <= 14; ++i)
        chain.append(Card{QStringLiteral("D%1").arg(i), QStringLiteral("D%1").arg(i - 1),
                          QStringLiteral("عميق %1").arg(i), QStringLiteral("Deep %1").arg(i)});
    company.addCards(chain);
    const qint64 id = value(QStringLiteral("SELECT ID FROM CardAcc WHERE AccNo = '201'")).toLong();
    company.exec(QStringLiteral(
                     "INSERT INTO Gaid (GaidNo, BranchID) VALUES (1, 1);"
                     "INSERT INTO GaidDetails (GaidID, AccNoID, CostID) VALUES (last_insert_rowid(), %1, 0)")
                     .arg(id));
    const QList<CardTreeKind> kinds{CardTreeKind::importAccounts(ctx), setupKind(), closingKind()};
    for (int k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) company.addCards(chain);
        auto w = shown(kinds[k]);
        select(*w, QStringLiteral("201"));
        TestDriver::clearShown();
        TestDriver::queueAnswer(ui::vbYes);
        TestDriver::queueAnswer(ui::vbOK);
        w->MenuAcc[2]->fireClick();
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("توجد حركه على هذا الحساب , لايمكن حذفه"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM CardAcc WHERE AccNo = '201'")).toLong(), 1);

        select(*w, QStringLiteral("D1"));
        for (int i = 0; i < 3; ++i)
            TestDriver::queueAnswer(ui::vbYes);
        // The search for the parent's number that follows (the import build's) ends without a match.
        TestDriver::setMessageBoxHandler([](const ui::ShownBox&) { return int(ui::vbNo); });
        w->MenuAcc[2]->fireClick();
        TestDriver::setMessageBoxHandler({});
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM CardAcc WHERE AccNo LIKE 'D%'")).toLong(), 0);
        EXPECT_EQ(
            value(QStringLiteral(
                      "SELECT count(*) FROM CardAcc c WHERE c.fFather <> '_' AND NOT EXISTS "
                      "(SELECT 1 FROM CardAcc p WHERE p.AccNo = c.fFather AND p.BranchID = c.BranchID)"))
                .toLong(),
            0);
        EXPECT_EQ(w->TreeView1->find(cardKey("D1")), nullptr);
    }
}

} // namespace
