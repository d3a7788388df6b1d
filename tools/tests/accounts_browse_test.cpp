// The account tree browser and its chooser: placing every card, the question for a card that cannot
// be placed, choosing and cancelling, the kept window, searching, keys and the card menu.
#include "tools_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/card_browse_rules.h"
#include "common/card_images.h"
#include "platform/store/settings_store.h"
#include "platform/sys/help.h"
#include "platform/ui/ui.h"
#include "tools/accounts/GetAccNoFromTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTreeWidget>
#include <functional>

using namespace toolstest;
using namespace tools::accounts;
using namespace common;
using platform::ui::msgBox;
using platform::ui::Node;
using platform::ui::TestDriver;
using product::Card;

namespace {

namespace ui = platform::ui;

// Cards given so that the rows do not come parent first: "2" has the child "10", whose own child
// "1001" sorts (by its parent's number "10") before "2"'s children; "200" hangs under "1"; the
// top-level cards sort after the digits.
QList<Card> browseChart()
{
    return {
        {"1001", "10", "حساب فرعي", "Sub account", 0},
        {"10", "2", "حساب عشرة", "Account ten", 0},
        {"101", "1", "الصندوق", "Cash", 0},
        {"12", "1", "البنوك", "Banks", 0},
        {"1201", "12", "البنك الأهلي", "National bank", 0},
        {"200", "1", "حساب منقول", "Moved account", 0},
        {"3", "_", "المصروفات", "Expenses", 1},
        {"301", "3", "الرواتب", "Salaries", 1},
        {"4", "_", "المتاجرة", "Trading", 2},
        {"1", "_", "الأصول", "Assets", 0},
        {"2", "_", "الخصوم", "Liabilities", 0},
    };
}

class BrowseTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tools::TallexTools t;
        handOver(t);
        setting(QStringLiteral("LastBranch"), QStringLiteral("1"));
        chart = browseChart();
        ids = company->addCards(chart);
    }
    void TearDown() override
    {
        unloadKeptBrowseAcc();
        ToolsTest::TearDown();
    }

    void setting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    QString setting(const QString& key)
    {
        return platform::SettingsStore(SettingsName)
            .value(QStringLiteral("Setting"), key, QStringLiteral("<none>"));
    }

    // Calls the chooser; `act` works on the window while it is shown and must hide it.
    QString chooseWith(const std::function<void(FrmBrowseAcc&)>& act, int16_t vDefault = 0,
                       const QString& vString = {}, bool addNew = false, bool edit = false, bool del = false)
    {
        TestDriver::onModal(QStringLiteral("FrmBrowseAcc"),
                            [act](ui::Form& f) { act(static_cast<FrmBrowseAcc&>(f)); });
        return GetAccNoFromTree(tools::context(), addNew, edit, del, vDefault, vString);
    }
    static void pick(FrmBrowseAcc& w, const QString& accNo)
    {
        w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey(accNo)));
        w.Command2->fireClick();
    }
    static QString selectedNo(FrmBrowseAcc& w)
    {
        Node* n = w.TreeView1->selectedItem();
        return n ? nodeNumber(n->key()) : QStringLiteral("<none>");
    }
    static void key(ui::Control* c, int qtKey)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(c->widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(c->widget(), &release);
    }

    QList<Card> chart;
    QHash<QString, qint64> ids;
};

} // namespace

TEST(CardBrowseRules, PlacementPutsEveryParentFirstWhateverTheRowOrder)
{
    // Children before parents, top-level rows last, a card under a number that is not its prefix,
    // a missing parent and a loop.
    const QList<PlacedCard> cards = {
        {"10101", "101"}, {"101", "1"}, {"200", "1"}, {"55", "5"},  {"1", "_"},
        {"LA", "LB"},     {"LB", "LA"}, {"2", "_"},   {"201", "2"},
    };
    const std::vector<int> order = placementOrder(cards);
    ASSERT_EQ(order.size(), size_t(cards.size()));
    QStringList placed;
    for (int i : order)
        placed.append(cards[i].accNo);
    // Each placeable card after its parent; the unplaceable ones at the end, in row order.
    for (const PlacedCard& c : cards)
        if (c.father != "_" && placed.contains(c.father) && !QStringList{"LA", "LB"}.contains(c.accNo)) {
            EXPECT_LT(placed.indexOf(c.father), placed.indexOf(c.accNo)) << c.accNo.toStdString();
        }
    EXPECT_EQ(placed.mid(6), (QStringList{"55", "LA", "LB"}));
    EXPECT_EQ(placed.first(), QStringLiteral("1"));
}

TEST(CardBrowseRules, ImagesSearchAndKeys)
{
    using platform::Variant;
    struct ImageCase
    {
        Variant haves, fType;
        QString key;
    };
    const QList<ImageCase> images = {
        {Variant(int64_t(2)), Variant(int64_t(1)), "CloseR"},
        {Variant(int64_t(0)), Variant(int64_t(2)), "PageG"},
        {Variant(int64_t(1)), Variant(int64_t(0)), "CloseY"},
        {Variant::null(), Variant(int64_t(0)), "PageY"},
        {Variant(int64_t(0)), Variant(int64_t(3)), "Page"},
        {Variant(int64_t(4)), Variant::null(), "Close"},
    };
    for (const ImageCase& c : images)
        EXPECT_EQ(cardImageKey(c.haves, c.fType), c.key);
    EXPECT_EQ(expandedImageKey("CloseG"), QStringLiteral("OpenG"));
    EXPECT_EQ(collapsedImageKey("OpenR"), QStringLiteral("CloseR"));
    EXPECT_EQ(expandedImageKey("PageY"), QStringLiteral("PageY"));
    for (const QString& k : cardImageKeys())
        EXPECT_EQ(cardImage(k).size(), QSize(13, 13)) << k.toStdString();

    struct MatchCase
    {
        QString text, search;
        bool byName;
        int mode;
        bool match;
    };
    const QList<MatchCase> matches = {
        {"البنوك==12", "البن", true, 0, true},  {"البنوك==12", "12", true, 0, false},
        {"البنوك==12", "12", false, 0, true},   {"البنوك==1201", "120", false, 0, true},
        {"البنوك==12", "2", false, 0, false},   {"البنوك==12", "2", true, 1, true}, // contains: whole text
        {"Banks==12", "banks", true, 0, false}, {"Banks==12", "", true, 0, true},
        {"a==b==3", "b==", false, 0, true},
    };
    for (const MatchCase& c : matches)
        EXPECT_EQ(nodeMatches(c.text, c.search, c.byName, c.mode), c.match)
            << c.text.toStdString() << " / " << c.search.toStdString();
    EXPECT_EQ(nodeNumber(cardKey("1201")), QStringLiteral("1201"));
}

TEST_F(BrowseTest, LoadPlacesEveryCardUnderItsParent)
{
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    FrmBrowseAcc w(tools::context());
    w.load();
    w.FillTree();

    ASSERT_EQ(w.TreeView1->count(), chart.size() + 1);
    Node* root = w.TreeView1->node(RootKey);
    EXPECT_EQ(root->text(), QStringLiteral("دليل الحسابات - الفرع الرئيسي"));
    EXPECT_TRUE(root->expanded());
    EXPECT_EQ(w.TreeView1->nodes().first(), root);
    for (const Card& c : chart) {
        Node* n = w.TreeView1->node(cardKey(c.AccNo));
        EXPECT_EQ(n->parent()->key(), c.fFather == "_" ? RootKey : cardKey(c.fFather))
            << c.AccNo.toStdString();
        EXPECT_EQ(n->text(), c.AccNameA + "==" + c.AccNo);
        EXPECT_EQ(n->tag(), c.AccNo);
    }
    EXPECT_EQ(w.TreeView1->node(cardKey("1"))->image(), QStringLiteral("CloseY"));
    EXPECT_EQ(w.TreeView1->node(cardKey("3"))->image(), QStringLiteral("CloseR"));
    EXPECT_EQ(w.TreeView1->node(cardKey("301"))->image(), QStringLiteral("PageR"));
    EXPECT_EQ(w.TreeView1->node(cardKey("4"))->image(), QStringLiteral("PageG"));
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("0"));
    EXPECT_TRUE(w.treeLoaded());
    EXPECT_FALSE(w.Picture1->visible());
    EXPECT_TRUE(w.Command2->enabled() && w.Text1->enabled() && w.Frame1->enabled());
    EXPECT_EQ(w.ProgressBar1->value(), 100);
    EXPECT_EQ(w.TreeView1->selectedItem(), root);

    // Expanding a folder opens its picture, collapsing closes it.
    Node* one = w.TreeView1->node(cardKey("1"));
    one->setExpanded(true);
    EXPECT_EQ(one->image(), QStringLiteral("OpenY"));
    one->setExpanded(false);
    EXPECT_EQ(one->image(), QStringLiteral("CloseY"));

    // With the setting at 0, a window that has loaded keeps its tree.
    company->addCards({{"5", "_", "جديد", "New"}});
    w.FillTree();
    EXPECT_EQ(w.TreeView1->find(cardKey("5")), nullptr);
    // The reload button loads again.
    w.Command3->fireClick();
    EXPECT_NE(w.TreeView1->find(cardKey("5")), nullptr);
    EXPECT_EQ(w.TreeView1->count(), chart.size() + 2);
}

TEST_F(BrowseTest, CardsThatCannotBePlacedAskWhetherToGoOn)
{
    // A missing parent, a number that repeats, a kind outside 0..2; "501" hangs under the bad "5".
    company->addCards({{"55", "9", "يتيم", "Orphan"},
                       {"101", "1", "مكرر", "Repeated"},
                       {"5", "_", "نوع خاطئ", "Bad kind", 7},
                       {"501", "5", "تحت الخاطئ", "Under bad"}},
                      product::TreeLists::Compute);
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    {
        // Yes to every question: each card is skipped and the load completes.
        TestDriver::setMessageBoxHandler([](const ui::ShownBox&) { return int(ui::vbYes); });
        FrmBrowseAcc w(tools::context());
        w.load();
        w.FillTree();
        TestDriver::setMessageBoxHandler({});
        QStringList asked;
        for (const ui::ShownBox& b : TestDriver::shown()) {
            EXPECT_EQ(b.buttons & 0xF0, int(ui::vbQuestion));
            EXPECT_EQ(b.buttons & 0x7, int(ui::vbYesNo));
            EXPECT_TRUE(b.prompt.startsWith(QStringLiteral("حدث خطأ رقم ")));
            EXPECT_TRUE(b.prompt.endsWith(QStringLiteral("\r\nهل تريد الاستمرار؟")));
            asked.append(
                b.prompt.section(QStringLiteral("رقم الحساب:"), 1).section(QStringLiteral("\r\n"), 0, 0));
        }
        asked.sort();
        EXPECT_EQ(asked, (QStringList{"101", "5", "501", "55"}));
        EXPECT_EQ(w.TreeView1->count(), chart.size() + 1);
        EXPECT_EQ(w.TreeView1->node(cardKey("101"))->text(),
                  QStringLiteral("الصندوق==101")); // the first one stays
        EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("0"));
        EXPECT_FALSE(w.Picture1->visible());
    }
    TestDriver::clearShown();
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    {
        // No stops the load at the first such card: the setting stays at 1 and the panel stays
        // shown until its cancel button, while the controls work again.
        TestDriver::queueAnswer(ui::vbNo);
        FrmBrowseAcc w(tools::context());
        w.load();
        w.FillTree();
        EXPECT_EQ(TestDriver::shown().size(), 1);
        EXPECT_LT(w.TreeView1->count(), chart.size() + 1);
        EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("1"));
        EXPECT_FALSE(w.treeLoaded());
        EXPECT_TRUE(w.Picture1->visible());
        EXPECT_TRUE(w.Command2->enabled() && w.Text1->enabled() && w.Command3->enabled());
        w.Cmd_Cancel->fireClick();
        EXPECT_FALSE(w.Picture1->visible());
        EXPECT_FALSE(w.Cmd_Cancel->enabled());
    }
}

TEST_F(BrowseTest, ChooserAnswersTheConfirmedNumberOrNothing)
{
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) { pick(w, "1201"); }), QStringLiteral("1201"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) { w.Command1->fireClick(); }), QString());

    // Choosing the root says what is missing and keeps the window open.
    TestDriver::clearShown();
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) {
                  w.TreeView1->setSelectedItem(w.TreeView1->node(RootKey));
                  TestDriver::queueAnswer(ui::vbOK);
                  w.Command2->fireClick();
                  EXPECT_TRUE(w.isVisible());
                  w.Option1[1]->setValue(true);
                  TestDriver::queueAnswer(ui::vbOK);
                  w.Command2->fireClick();
                  pick(w, "200");
              }),
              QStringLiteral("200"));
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("يجب تحديد اسم الحساب"));
    EXPECT_EQ(TestDriver::shown()[1].prompt, QStringLiteral("يجب تحديد رقم الحساب"));
    EXPECT_EQ(TestDriver::shown()[0].buttons, int(ui::vbInformation) + 0x180000);
    // The confirmed choice stored the search settings.
    EXPECT_EQ(setting(QStringLiteral("Browse by name")), QStringLiteral("False"));
    EXPECT_EQ(setting(QStringLiteral("Search")), QStringLiteral("0"));

    // Keys: Esc cancels, F5 confirms, and a double-click on the tree confirms too.
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) { key(w.Text1, Qt::Key_Escape); }), QString());
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) {
                  w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey("301")));
                  key(w.Text1, Qt::Key_F5);
              }),
              QStringLiteral("301"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) {
                  w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey("4")));
                  w.TreeView1->onDblClick();
              }),
              QStringLiteral("4"));
}

TEST_F(BrowseTest, KeptWindowIsReusedUntilTheSettingAsksForAReload)
{
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) { pick(w, "12"); }), QStringLiteral("12"));
    FrmBrowseAcc* first = keptBrowseAcc();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("0"));

    // A card added meanwhile stays unseen while the setting reads 0; the last choice is still
    // selected and the initial search starts after it.
    company->addCards({{"1202", "12", "بنك ثان", "Second bank"}});
    QString selectedOnEntry;
    EXPECT_EQ(chooseWith(
                  [&](FrmBrowseAcc& w) {
                      EXPECT_EQ(w.TreeView1->find(cardKey("1202")), nullptr);
                      selectedOnEntry = selectedNo(w);
                      w.Command2->fireClick();
                  },
                  1, QStringLiteral("12")),
              QStringLiteral("1201"));
    EXPECT_EQ(selectedOnEntry, QStringLiteral("1201"));
    EXPECT_EQ(keptBrowseAcc(), first);

    // With the setting at 1 the chooser starts over with a fresh window and the new card.
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) {
                  EXPECT_NE(w.TreeView1->find(cardKey("1202")), nullptr);
                  pick(w, "1202");
              }),
              QStringLiteral("1202"));
    EXPECT_EQ(setting(QStringLiteral("ReLoadAccTree")), QStringLiteral("0"));
}

TEST_F(BrowseTest, FreshWindowLoadsItsTreeEvenWhenTheSettingReadsZero)
{
    // An earlier process left the setting at 0; this process has never loaded the tree.
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("0"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) {
                  EXPECT_EQ(w.TreeView1->count(), 12);
                  pick(w, "301");
              }),
              QStringLiteral("301"));
}

TEST_F(BrowseTest, InitialSearchSelectsTheFirstMatchInTheGivenMode)
{
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    struct Case
    {
        int16_t mode;
        QString text;
        QString selected;
        bool byName;
        QString box;
    };
    const QList<Case> cases = {
        {1, "12", "12", false, "12"},              // by number, first in loading order
        {2, "الر", "301", true, "الر"},            // by name
        {0, "12", "<root>", true, ""},             // no initial search: the box stays empty
        {2, "لا يوجد", "<root>", true, "لا يوجد"}, // nothing found: the selection stays
    };
    for (const Case& c : cases) {
        unloadKeptBrowseAcc();
        setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
        setting(QStringLiteral("Browse by name"), QStringLiteral("True"));
        chooseWith(
            [&](FrmBrowseAcc& w) {
                const QString sel = selectedNo(w);
                EXPECT_EQ(sel.isEmpty() ? QStringLiteral("<root>") : sel, c.selected) << c.text.toStdString();
                EXPECT_EQ(w.searchByName(), c.byName);
                EXPECT_EQ(w.Text1->text(), c.box);
                w.Command1->fireClick();
            },
            c.mode, c.text);
    }
}

TEST_F(BrowseTest, FindTextSearchesOnAndOffersToStartAgain)
{
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    FrmBrowseAcc w(tools::context());
    w.showModeless();             // the search focuses its box, which needs the window shown
    w.Option1[1]->setValue(true); // by number, starts with
    w.Combo1->setListIndex(0);

    // Enter in the search box finds the next match, then the next one.
    w.Text1->setText(QStringLiteral("12"));
    key(w.Text1, Qt::Key_Return);
    EXPECT_EQ(selectedNo(w), QStringLiteral("12"));
    w.FindText();
    EXPECT_EQ(selectedNo(w), QStringLiteral("1201"));
    // Past the last match: asked to start again; Yes finds the first one from the top.
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    w.FindText();
    EXPECT_EQ(selectedNo(w), QStringLiteral("12"));
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::shown()[0].prompt,
              QStringLiteral("انتهى البحث عن [12]\nهل تريد البحث من البداية؟"));
    EXPECT_EQ(TestDriver::shown()[0].buttons, int(ui::vbYesNo) + int(ui::vbInformation) + 0x180000);
    // After a restarted search, reaching the end again gives the plain message, once.
    w.FindText(); // 1201
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbOK);
    w.FindText();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("انتهى البحث عن [12]"));
    EXPECT_FALSE(w.restartFlag());

    // Nothing to find: Yes searches from the top, still nothing, the plain message ends it.
    w.Text1->setText(QStringLiteral("99"));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbYes);
    TestDriver::queueAnswer(ui::vbOK);
    w.FindText();
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(TestDriver::shown()[1].prompt, QStringLiteral("انتهى البحث عن [99]"));
    // "contains" searches the whole text, so a name search finds digits of numbers.
    w.Option1[0]->setValue(true);
    w.Combo1->setListIndex(1);
    w.Text1->setText(QStringLiteral("20"));
    w.TreeView1->setSelectedItem(w.TreeView1->node(RootKey));
    w.FindText();
    EXPECT_EQ(selectedNo(w), QStringLiteral("200")); // "حساب منقول==200", loaded before 1201

    // An empty search box asks first; No ends the command, Yes searches (an empty text matches
    // the next node) and is remembered.
    w.Text1->setText(QString());
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbNo);
    w.FindText();
    EXPECT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(selectedNo(w), QStringLiteral("200"));
    TestDriver::queueAnswer(ui::vbYes);
    w.FindText();
    EXPECT_TRUE(w.blankSearchFlag());
    EXPECT_EQ(selectedNo(w), QStringLiteral("1201"));
    TestDriver::clearShown();
    w.FindText();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
}

TEST_F(BrowseTest, MenuItemsFollowTheCallerAndTheWindowAnswersItsKeys)
{
    // F1 opens the help at the window's topic.
    struct Opener : platform::DesktopOpener
    {
        QList<QUrl> opened;
        bool openUrl(const QUrl& url) override
        {
            opened.append(url);
            return true;
        }
    };
    auto opener = std::make_shared<Opener>();
    platform::ScopedDesktopOpener scoped(opener);
    QDir().mkpath(product.path() + QStringLiteral("/help"));
    QFile page(product.path() + QStringLiteral("/help/132.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    chooseWith(
        [&](FrmBrowseAcc& w) {
            EXPECT_TRUE(w.MenuAcc[0]->visible());
            EXPECT_FALSE(w.MenuAcc[1]->visible());
            EXPECT_TRUE(w.MenuAcc[2]->visible());
            EXPECT_TRUE(w.MenuAcc[4]->visible());
            key(w.Text1, Qt::Key_F1);
            // The card menu pops up from the options button and from a right click on the tree.
            w.CmdOptions->fireClick();
            w.TreeView1->onMouseDown(ui::vbRightButton, 0, 100, 100);
            // Arrow keys in the search box move the tree's selection and leave the focus there.
            w.TreeView1->setSelectedItem(w.TreeView1->node(RootKey));
            key(w.Text1, Qt::Key_Down);
            EXPECT_NE(selectedNo(w), QString());
            w.Command1->fireClick();
        },
        0, {}, true, false, true);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].toLocalFile().endsWith(QStringLiteral("/help/132.html")));
    EXPECT_EQ(TestDriver::poppedMenus(), (QStringList{"MnuAcc", "MnuAcc"}));

    chooseWith(
        [](FrmBrowseAcc& w) {
            EXPECT_FALSE(w.MenuAcc[0]->visible());
            EXPECT_TRUE(w.MenuAcc[1]->visible());
            EXPECT_FALSE(w.MenuAcc[2]->visible());
            w.Command1->fireClick();
        },
        0, {}, false, true, false);
}

TEST_F(BrowseTest, EmptyBranchShowsTheRootAlone)
{
    setting(QStringLiteral("LastBranch"), QStringLiteral("7"));
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    EXPECT_EQ(chooseWith([](FrmBrowseAcc& w) {
                  EXPECT_EQ(w.TreeView1->count(), 1);
                  EXPECT_EQ(w.TreeView1->node(RootKey)->text(), QStringLiteral("دليل الحسابات - "));
                  TestDriver::queueAnswer(ui::vbOK);
                  w.Command2->fireClick(); // the root: a message, the window stays
                  w.Command1->fireClick();
              }),
              QString());
    EXPECT_EQ(TestDriver::shown().size(), 1);
}

TEST_F(BrowseTest, FailingCommandShowsItsErrorAndKeepsTheWindow)
{
    setting(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    FrmBrowseAcc w(tools::context());
    w.showModeless();
    // Without a settings name the choice cannot be stored.
    tools::context().iniPath.clear();
    w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey("12")));
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbOK);
    w.Command2->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_TRUE(TestDriver::shown()[0].prompt.startsWith(QStringLiteral("حدث خطأ رقم 5\n")));
    EXPECT_EQ(TestDriver::shown()[0].buttons & 0xF0, int(ui::vbCritical));
    EXPECT_TRUE(w.isVisible());
    w.hide();
}
