// Copying classes and items between branches: the class matching and its account links, the item
// rules, progress, stopping, a failure in the middle, two workstations at once, and the window.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "tools/lookups/FrmCopyCatg.h"
#include "tools/lookups/copy_catg.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolstest;
using tools::lookups::CopyClassToBranch;
using tools::lookups::FrmCopyCatg;
namespace ui = platform::ui;

namespace {

// A run driven without a window.
struct TestRun : tools::lookups::CopyRunHost
{
    // Read through running(); the hooks below clear it to stop the run, and the run ends once it
    // finishes the item it is on.
    bool go = true;
    // Answer of updateExisting(). A hook may flip it mid-run, and it then applies from the next
    // item that reads it.
    bool update = false;
    // Each percent passed to setProgress, in order. Four items give 25, 50, 75, 100.
    QList<int> progress;
    // Counts processEvents calls. The run makes two per item, so items 1, 2, 3 own the counts 1–2,
    // 3–4, 5–6, and the hooks key their actions on these numbers.
    int events = 0;
    std::function<void(TestRun&)> onEvents; // after each processing of events
    bool running() const override { return go; }
    void setProgress(int percent) override { progress << percent; }
    void processEvents() override
    {
        // Counting before the hook lets the hook see the number of the call it runs in: the third
        // call sees 3.
        ++events;
        if (onEvents) onEvents(*this);
    }
    bool updateExisting() const override { return update; }
};

// Works on one company file with branch 1 as the source and branch 2 as the target. Each branch
// has its own cards, so the same card number has a different ID in each.
class CopyCatg : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        // This title is what every message box of the window must carry, as
        // TheWindowChecksItsChoicesFirst checks.
        tools.SetAppTitle(QStringLiteral("تالكس"));
        cnn->execute(
            QStringLiteral("INSERT INTO Branch (ID, AName, EName) VALUES (2, 'فرع جدة', 'Jeddah branch')"));
        // Branch 1 gets cards 1, 11 and 12. Branch 2 below gets only 1 and 11, so a link to card
        // 12 has nothing to map to in the target.
        source = company->addCards({{QStringLiteral("1"), QStringLiteral("_"), QStringLiteral("الأصول"),
                                     QStringLiteral("Assets"), 0, 1},
                                    {QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("الصندوق"),
                                     QStringLiteral("Cash"), 0, 1},
                                    {QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("البنك"),
                                     QStringLiteral("Bank"), 0, 1}});
        target = company->addCards({{QStringLiteral("1"), QStringLiteral("_"), QStringLiteral("الأصول"),
                                     QStringLiteral("Assets"), 0, 2},
                                    {QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("الصندوق"),
                                     QStringLiteral("Cash"), 0, 2}});
        // Without distinct IDs, a copied class that kept the source's card IDs would pass the link
        // checks unnoticed.
        ASSERT_NE(source[QStringLiteral("11")], target[QStringLiteral("11")]);
        // The window takes branch 1 as the workstation's branch and preselects it as the source.
        setting(QStringLiteral("LastBranch"), QStringLiteral("1"));
    }
    void setting(const QString& key, const QString& value)
    {
        // Writes under the "Setting" section of the store named SettingsName, where the window and
        // InitialLang read LastBranch and Language.
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    // A class of a branch: Cash_S on card "11", Credit_S on "12", ToBill_S 0, the others on "1".
    int32_t addClass(int branch, const platform::Variant& aName, const platform::Variant& eName, int fNo = 1)
    {
        // Any branch other than 1 takes the target's cards. A missing number gives QHash's default
        // of 0, so a branch 2 class gets AccID_Credit_S 0.
        const QHash<QString, qint64>& cards = branch == 1 ? source : target;
        cnn->execute(
            QStringLiteral("INSERT INTO Class (BranchID, fNo, AName, EName, AccID_Cash_S, AccID_Credit_S, "
                           "AccID_ToBill_S, AccID_Cash_B, AccID_Credit_B, AccID_Cash_SR, AccID_Credit_SR, "
                           "AccID_ToBill_SR, AccID_Cash_BR, AccID_Credit_BR) VALUES (?, ?, ?, ?, ?, ?, 0, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {branch, fNo, aName, eName, cards.value(QStringLiteral("11")), cards.value(QStringLiteral("12")),
             cards.value(QStringLiteral("1")), cards.value(QStringLiteral("1")),
             cards.value(QStringLiteral("1")), cards.value(QStringLiteral("1")),
             cards.value(QStringLiteral("1")), cards.value(QStringLiteral("1")),
             cards.value(QStringLiteral("1"))});
        // The new ID is cut to 32 bits, the width the copy functions take class IDs in.
        return int32_t(cnn->lastInsertId());
    }
    int64_t addItem(int branch, int32_t classId, const platform::Variant& no, const QString& name,
                    double price = 10)
    {
        // Several fixed values (fType 3, stock 40 and 12, WholeSaleQtyU1 6) are ones the copy must
        // not carry over. The prices derive from price: with 10 they become CostPrice 7, SPriceU1
        // 10, LSPriceU1 9, WholeSalePriceU1 8 and MPriceU1 11, as the expected A1 row shows.
        cnn->execute(
            QStringLiteral("INSERT INTO Category (CategoryNo, FactoryNo, BranchID, AName, EName, ClassID, "
                           "ProviderID, fType, AQuantity, IQuantity, RQuantity, RPoint, CostPrice, Location, "
                           "JoinUnit, ShowJoinPrice, ExtraData, U1, RateU1, SPriceU1, LSPriceU1, "
                           "WholeSalePriceU1, MPriceU1, P1RateU1, P2RateU1, U5, SPriceU5, WholeSaleQtyU1) "
                           "VALUES (?, ?, ?, ?, ?, ?, 7, 3, 40, 12, 5, 2, ?, 'رف 4', 1, 1, 'x', 3, 1, ?, ?, "
                           "?, ?, 0.5, 0.25, 9, 99, 6)"),
            {no, QStringLiteral("F-") + name, branch, name, name + QStringLiteral(" E"), classId, price - 3,
             price, price - 1, price - 2, price + 1});
        return cnn->lastInsertId();
    }
    int64_t count(const QString& sql, const platform::Params& params = {})
    {
        // Used for any single-value query, not only counts. A NULL or absent result reads as
        // whatever toLong gives.
        return cnn->scalar(sql, params).toLong();
    }
    int64_t targetItems()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Category WHERE BranchID = 2"));
    }
    int64_t targetClasses() { return count(QStringLiteral("SELECT COUNT(*) FROM Class WHERE BranchID = 2")); }
    QString itemText(const QString& no, const QString& columns)
    {
        // Only the first row is read. With duplicate numbers in branch 2 the rest would be hidden,
        // so the callers first count rows where that matters.
        platform::Recordset rs(
            cnn, QStringLiteral("SELECT %1 FROM Category WHERE BranchID = 2 AND CategoryNo = ?").arg(columns),
            {no});
        // A missing item shows as "(none)" rather than an empty string, so a failed comparison
        // names the cause.
        if (rs.eof()) return QStringLiteral("(none)");
        QStringList out;
        // Fields are joined with '|' in the order of the columns asked for. "*" gives the whole
        // row, which the tests use to prove an item untouched.
        for (int i = 0; i < rs.fieldCount(); ++i)
            out << rs.field(i).text();
        return out.join(QLatin1Char('|'));
    }
    // Loads the window, copies every class of the main branch into the second one and answers the
    // box that the run ends with.
    void startRunAnsweringItsBox(FrmCopyCatg& w)
    {
        w.load();
        // Index 1 is the second branch. CmdSelect[0] then ticks every listed class.
        w.CboToBranch->setListIndex(1);
        w.CmdSelect[0]->fireClick();
        // The answer is queued before the click because the run and its closing box both happen
        // inside fireClick.
        ui::TestDriver::queueAnswer(ui::vbOK);
        w.CmdStart->fireClick();
    }
    void run(const QList<int32_t>& classes, TestRun& r)
    {
        // Always copies from branch 1 to branch 2 on the fixture's own connection. The host r
        // supplies stopping, updating and progress.
        tools::lookups::CopyItemsToBranch(*cnn, 1, 2, classes, r);
    }
    QString picturePath(const QString& name)
    {
        // Pictures go beside the test output directory, and mkpath makes it when it does not exist
        // yet.
        const QString out = testkit::outDir() + QStringLiteral("/../lookups-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }

    tools::TallexTools tools;
    QHash<QString, qint64> source, target;
};

TEST_F(CopyCatg, ANewClassTakesTheTargetBranchsCardsAndTheNextNumber)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    const int32_t tools2 = addClass(1, QStringLiteral("أدوات"), QStringLiteral("Tools"), 2);
    // The target has no classes, so the copy gets fNo 1. The next copy below gets 2, the highest
    // target number plus one.
    const int32_t copied = CopyClassToBranch(*cnn, food, 1, 2);
    platform::Recordset rs(cnn, QStringLiteral("SELECT * FROM Class WHERE ID = ?"), {copied});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs[QStringLiteral("BranchID")].text(), QStringLiteral("2"));
    EXPECT_EQ(rs[QStringLiteral("fNo")].text(), QStringLiteral("1"));
    EXPECT_EQ(rs[QStringLiteral("AName")].text(), QStringLiteral("مواد غذائية"));
    EXPECT_EQ(rs[QStringLiteral("EName")].text(), QStringLiteral("Food"));
    // Links are matched by card number: source card 11 becomes target card 11, whose ID differs.
    EXPECT_EQ(rs[QStringLiteral("AccID_Cash_S")].value().toLong(), target[QStringLiteral("11")]);
    EXPECT_EQ(rs[QStringLiteral("AccID_Credit_S")].value().toLong(), 0) << "the target branch has no card 12";
    EXPECT_EQ(rs[QStringLiteral("AccID_ToBill_S")].value().toLong(), 0) << "a source link of 0";
    for (const char* link : {"AccID_Cash_B", "AccID_Credit_B", "AccID_Cash_SR", "AccID_Credit_SR",
                             "AccID_ToBill_SR", "AccID_Cash_BR", "AccID_Credit_BR"})
        EXPECT_EQ(rs[QString::fromLatin1(link)].value().toLong(), target[QStringLiteral("1")]) << link;

    // tools2 is copied second, so its number is 1 + 1 = 2 whatever its own fNo.
    EXPECT_EQ(
        count(QStringLiteral("SELECT fNo FROM Class WHERE ID = ?"), {CopyClassToBranch(*cnn, tools2, 1, 2)}),
        2);
    // Asked again, the class is found by its names; a class of another branch is not found.
    EXPECT_EQ(CopyClassToBranch(*cnn, food, 1, 2), copied);
    EXPECT_EQ(targetClasses(), 2);
    // From branch 2 the source class is not found, since it belongs to branch 1, and 0 is
    // returned. An unknown ID also gives 0.
    EXPECT_EQ(CopyClassToBranch(*cnn, food, 2, 1), 0);
    EXPECT_EQ(CopyClassToBranch(*cnn, 9999, 1, 2), 0);
}

TEST_F(CopyCatg, ATwinClassIsUsedAsItIsAndEmptyNamesMatchNull)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    const int32_t twin = addClass(2, QStringLiteral("مواد غذائية"), QStringLiteral("Food"), 7);
    // The twin's links are changed so that any rewrite by the copy would show.
    cnn->execute(QStringLiteral("UPDATE Class SET AccID_Cash_S = 0, AccID_Credit_S = 555 WHERE ID = ?"),
                 {twin});
    // A class of the same names in the target is returned as it is: its links stay 0 and 555, and
    // its fNo stays 7.
    EXPECT_EQ(CopyClassToBranch(*cnn, food, 1, 2), twin);
    EXPECT_EQ(count(QStringLiteral("SELECT AccID_Credit_S FROM Class WHERE ID = ?"), {twin}), 555);
    EXPECT_EQ(count(QStringLiteral("SELECT AccID_Cash_S FROM Class WHERE ID = ?"), {twin}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT fNo FROM Class WHERE ID = ?"), {twin}), 7);

    // A class without an English name matches its twin whose name is empty, and is not made anew.
    const int32_t noName = addClass(1, QStringLiteral("متفرقات"), platform::Variant());
    const int32_t emptyTwin = addClass(2, QStringLiteral("متفرقات"), QString());
    EXPECT_EQ(CopyClassToBranch(*cnn, noName, 1, 2), emptyTwin);
    // Both names are NULL. The second call finds the class the first made, so NULL matches NULL.
    const int32_t unnamed = addClass(1, platform::Variant(), platform::Variant());
    const int32_t made = CopyClassToBranch(*cnn, unnamed, 1, 2);
    EXPECT_EQ(CopyClassToBranch(*cnn, unnamed, 1, 2), made);
    // The target holds fNo 7 and 1 at this point, so the new class gets 7 + 1 = 8.
    EXPECT_EQ(count(QStringLiteral("SELECT fNo FROM Class WHERE ID = ?"), {made}), 8);
}

TEST_F(CopyCatg, NewExistingAndRepeatedItems)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    const int32_t drinks = addClass(1, QStringLiteral("مشروبات"), QStringLiteral("Drinks"));
    const int32_t empty = addClass(1, QStringLiteral("فارغة"), QStringLiteral("Empty"));
    addItem(1, food, QStringLiteral("A1"), QStringLiteral("أرز"), 10);
    addItem(1, food, QStringLiteral("A2"), QStringLiteral("سكر"), 20);
    addItem(1, food, QStringLiteral("A1"), QStringLiteral("أرز مكرر"), 30); // the same number again
    addItem(1, drinks, QStringLiteral("D1"), QStringLiteral("عصير"), 5);
    // An item without a number. Its copy must still be found again on the second run.
    addItem(1, food, platform::Variant(), QStringLiteral("بلا رقم"), 1);
    // The target branch already has D1, in a class of its own, with its stock.
    const int32_t own = addClass(2, QStringLiteral("قديم"), QStringLiteral("Old"));
    addItem(2, own, QStringLiteral("D1"), QStringLiteral("عصير قديم"), 4);
    // Only D1 is in branch 2 now, so this marks D1's factory number and stock for the checks
    // below.
    cnn->execute(QStringLiteral(
        "UPDATE Category SET FactoryNo = 'OLD', AQuantity = 8, IQuantity = 6 WHERE BranchID = 2"));
    const QString before = itemText(QStringLiteral("D1"), QStringLiteral("*"));

    TestRun r;
    // Empty has no items, and Drinks' only item D1 already exists in the target. With updates off,
    // neither class is created.
    run({food, drinks, empty}, r);
    const QString targetFood =
        QString::number(count(QStringLiteral("SELECT ID FROM Class WHERE BranchID = 2 AND EName = 'Food'")));
    EXPECT_EQ(itemText(QStringLiteral("A1"),
                       QStringLiteral(
                           "CategoryNo, FactoryNo, AName, EName, ClassID, ProviderID, AQuantity, IQuantity, "
                           "RQuantity, RPoint, CostPrice, Location, JoinUnit, ShowJoinPrice, ExtraData, U1, "
                           "RateU1, SPriceU1, LSPriceU1, WholeSalePriceU1, MPriceU1, P1RateU1, P2RateU1, U5, "
                           "SPriceU5")),
              QStringLiteral("A1|F-أرز|أرز|أرز E|%1|7|0|0|5|2|7|رف 4|1|1|x|3|1|10|9|8|11|0.5|0.25|9|99")
                  .arg(targetFood))
        << "stock starts at 0";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category WHERE BranchID = 2 AND CategoryNo = 'A1' "
                                   "AND (fType = 3 OR WholeSaleQtyU1 = 6)")),
              0)
        << "fType and the sale quantities take the defaults";
    EXPECT_EQ(itemText(QStringLiteral("D1"), QStringLiteral("*")), before)
        << "an existing item is left alone";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category WHERE BranchID = 2 AND CategoryNo = 'A1'")),
              1);
    EXPECT_EQ(itemText(QStringLiteral("A1"), QStringLiteral("AName")), QStringLiteral("أرز"));
    EXPECT_EQ(targetItems(), 4) << "A1, A2, the item without a number, and D1";
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Class WHERE BranchID = 2 AND EName IN ('Drinks', 'Empty')")),
              0)
        << "the class of an untouched item and a class without items are not created";
    EXPECT_EQ(targetClasses(), 2) << "several items of one class create it once";

    // Run again with updates: the existing items take the source's data and keep their own stock.
    TestRun again;
    again.update = true;
    // Drinks is now created, since D1 is updated into it. D1 keeps FactoryNo OLD and its stock 8
    // and 6 and takes the source's name and price 5.
    run({food, drinks}, again);
    EXPECT_EQ(targetItems(), 4) << "the item without a number is not added twice";
    const QString targetDrinks = QString::number(
        count(QStringLiteral("SELECT ID FROM Class WHERE BranchID = 2 AND EName = 'Drinks'")));
    EXPECT_EQ(
        itemText(QStringLiteral("D1"),
                 QStringLiteral("CategoryNo, FactoryNo, AQuantity, IQuantity, AName, ClassID, SPriceU1")),
        QStringLiteral("D1|OLD|8|6|عصير|%1|5").arg(targetDrinks));
    // The second source A1 (price 30) is processed after the first and overwrites it.
    EXPECT_EQ(itemText(QStringLiteral("A1"), QStringLiteral("AName, SPriceU1")),
              QStringLiteral("أرز مكرر|30"))
        << "the second A1 counts as existing and updates the first";
}

TEST_F(CopyCatg, ProgressStopAndUpdatesTickedDuringTheRun)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    for (int i = 1; i <= 4; ++i)
        addItem(1, food, QStringLiteral("A%1").arg(i), QStringLiteral("صنف %1").arg(i));
    {
        TestRun r;
        run({food}, r);
        // Four items: each step is 100 / 4 = 25 percent.
        EXPECT_EQ(r.progress, (QList<int>{25, 50, 75, 100}));
        EXPECT_EQ(r.events, 8) << "events are processed twice per item";
    }
    cnn->execute(QStringLiteral("DELETE FROM Category WHERE BranchID = 2"));
    {
        TestRun r;
        r.onEvents = [](TestRun& t) {
            // Count 3 is the first event of item 2. Item 2 still completes (progress 50), and the
            // stop is honoured before item 3.
            if (t.events == 3) t.go = false; // the stop arrives at the start of item 2
        };
        run({food}, r);
        EXPECT_EQ(r.progress, (QList<int>{25, 50}));
        EXPECT_EQ(targetItems(), 2) << "item 2 is finished, item 3 not taken up";
    }
    // All four exist now; updates ticked after item 2 change items 3 and 4 only.
    TestRun all;
    // A1 and A2 exist and are skipped, while A3 and A4 are added, so all four exist for the update
    // check.
    run({food}, all);
    cnn->execute(QStringLiteral("UPDATE Category SET AName = 'قديم' WHERE BranchID = 2"));
    TestRun r;
    r.onEvents = [](TestRun& t) {
        // Count 4 is item 2's second event, so the flag is first read for item 3. Items 3 and 4
        // take the source names, and A1 and A2 keep the marked name.
        if (t.events == 4) t.update = true;
    };
    run({food}, r);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Category WHERE BranchID = 2 AND AName = 'قديم'")),
              2);
    EXPECT_EQ(itemText(QStringLiteral("A3"), QStringLiteral("AName")), QStringLiteral("صنف 3"));
    EXPECT_EQ(itemText(QStringLiteral("A2"), QStringLiteral("AName")), QStringLiteral("قديم"));
}

TEST_F(CopyCatg, AFailureAtTheThirdItemKeepsTheFirstTwo)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    for (int i = 1; i <= 4; ++i)
        addItem(1, food, QStringLiteral("A%1").arg(i), QStringLiteral("صنف %1").arg(i));
    // The trigger aborts only A3's insert, making the run fail on its third item.
    cnn->execute(
        QStringLiteral("CREATE TRIGGER no_a3 BEFORE INSERT ON Category WHEN NEW.CategoryNo = 'A3' BEGIN "
                       "SELECT RAISE(ABORT, 'item A3 refused'); END"));
    TestRun r;
    // A1 and A2 stay written and Food is created once, so the failure undoes only the refused
    // item. No transaction is left open.
    EXPECT_THROW(run({food}, r), platform::Error);
    EXPECT_EQ(targetItems(), 2);
    EXPECT_EQ(targetClasses(), 1);
    EXPECT_FALSE(cnn->inTransaction());
}

TEST_F(CopyCatg, TwoProcessesCopyingAtOnceLeaveEachItemAndClassOnce)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    const int32_t drinks = addClass(1, QStringLiteral("مشروبات"), QStringLiteral("Drinks"));
    // Odd numbers go to Food and even to Drinks: 8 and 7 items, so both processes must create both
    // classes.
    for (int i = 1; i <= 15; ++i)
        addItem(1, i % 2 ? food : drinks, QStringLiteral("A%1").arg(i), QStringLiteral("صنف %1").arg(i));
    const QString path = company->path();
    // The pipe is a start gate: each child blocks reading one byte until the parent writes, so
    // both copies begin close together.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (pid_t& kid : kids) {
        kid = fork();
        if (kid == 0) {
            // The child drops its write end. If the parent dies, read then returns 0 instead of
            // blocking, and the child exits with 2.
            close(go[1]);
            char c;
            int rc = read(go[0], &c, 1) == 1 ? 0 : 2;
            try {
                // Each child opens its own connection to the file, as a separate workstation
                // would.
                auto own = platform::Connection::open(path);
                TestRun r;
                tools::lookups::CopyItemsToBranch(*own, 1, 2, {food, drinks}, r);
            } catch (...) {
                rc = 1;
            }
            // _exit leaves the child without running the parent's inherited destructors and test
            // machinery. The exit code alone carries the result.
            _exit(rc);
        }
    }
    close(go[0]);
    // One byte per child releases both at once.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // With both runs done, each of the 15 numbers and both classes exist once, with distinct class
    // numbers.
    EXPECT_EQ(targetItems(), 15);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT CategoryNo) FROM Category WHERE BranchID = 2")),
              15);
    EXPECT_EQ(targetClasses(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT fNo) FROM Class WHERE BranchID = 2")), 2);
}

// --- the window ---

TEST_F(CopyCatg, TheWindowChecksItsChoicesFirst)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    addItem(1, food, QStringLiteral("A1"), QStringLiteral("أرز"));
    FrmCopyCatg w(tools::context());
    w.load();
    // The main branch and the second branch inserted in SetUp.
    EXPECT_EQ(w.CboBranch->listCount(), 2);
    EXPECT_EQ(w.CboBranch->text(), QStringLiteral("الفرع الرئيسي")) << "the workstation's branch";
    EXPECT_EQ(w.CboToBranch->listIndex(), -1);
    // Only the source branch's classes are listed.
    EXPECT_EQ(w.List1->listCount(), 1);
    EXPECT_EQ(w.List1->list(0), QStringLiteral("مواد غذائية"));
    EXPECT_FALSE(w.ProgressBar1->visible());
    EXPECT_EQ(w.CmdStart->caption(), QStringLiteral("إبدأ"));
    expectNoOverlaps(w);
    bool barShown = false;
    // Stays false when every choice is rejected before a run starts.
    w.onItemProgress = [&](int) { barShown = true; };

    struct Case
    {
        int from, to;
        bool tick;
        QString text;
        int icon;
    };
    // Checked in order: no source, no target, the same branch, nothing ticked. Only the last uses
    // the information icon.
    const Case cases[] = {
        {-1, 1, true, QStringLiteral("حدد الفرع الذي تريد نسخ الإصناف منه"), ui::vbCritical},
        {0, -1, true, QStringLiteral("حدد الفرع الذي تريد نسخ الإصناف إليه"), ui::vbCritical},
        {0, 0, true, QStringLiteral("لايمكن نقل أصناف الى نفس الفرع"), ui::vbCritical},
        {0, 1, false, QStringLiteral("يجب تحديد بند واحد على الأقل"), ui::vbInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        w.CboBranch->setListIndex(c.from);
        w.CboToBranch->setListIndex(c.to);
        // CmdSelect[0] ticks all classes and CmdSelect[1] clears them.
        w.CmdSelect[c.tick ? 0 : 1]->fireClick();
        ui::TestDriver::queueAnswer(ui::vbOK);
        w.CmdStart->fireClick();
        const ui::ShownBox box = ui::TestDriver::lastShown();
        EXPECT_EQ(box.prompt, c.text);
        // The box flags are the icon plus the right-to-left flags.
        EXPECT_EQ(box.buttons, c.icon + common::RtlMsgBoxFlags);
        EXPECT_EQ(box.title, QStringLiteral("تالكس"));
        // The window was never switched to running, so its choices stay enabled.
        EXPECT_TRUE(w.CboBranch->enabled());
    }
    EXPECT_FALSE(barShown);
    EXPECT_EQ(targetItems(), 0);
    // Changing the source branch lists its classes, unticked.
    w.CboBranch->setListIndex(1);
    EXPECT_EQ(w.List1->listCount(), 0);
    w.CmdExit->fireClick();
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(CopyCatg, RunningThroughTheWindowWithAStop)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    addClass(1, QStringLiteral("مشروبات"), QStringLiteral("Drinks"));
    for (int i = 1; i <= 4; ++i)
        addItem(1, food, QStringLiteral("A%1").arg(i), QStringLiteral("صنف %1").arg(i));
    FrmCopyCatg w(tools::context());
    w.load();
    w.CboToBranch->setListIndex(1);
    w.List1->setSelected(0, true);
    // Taken while idle, before the run starts.
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmCopyCatg_A_idle.png"))));
    QList<int> seen;
    // Runs on each item's progress, while the window shows its running state: Start reads stop,
    // Exit and the list are locked, and Check1 stays open so updates can be ticked mid-run.
    w.onItemProgress = [&](int percent) {
        seen << percent;
        EXPECT_TRUE(w.isRunning());
        EXPECT_EQ(w.CmdStart->caption(), QStringLiteral("توقف"));
        EXPECT_FALSE(w.CmdExit->enabled());
        EXPECT_FALSE(w.List1->enabled());
        EXPECT_TRUE(w.Check1->enabled());
        if (percent == 50) {
            ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmCopyCatg_A_running.png"))));
            // Unloading is refused while a run is going on.
            EXPECT_FALSE(w.unload()) << "the window stays during a run";
            // Answering No to the stop question keeps the run going. The Yes queued next stops it
            // after item 2.
            ui::TestDriver::queueAnswer(ui::vbNo);
            w.CmdStart->fireClick();
            EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("هل تريد التوقف ؟"));
            EXPECT_TRUE(w.isRunning());
            ui::TestDriver::queueAnswer(ui::vbYes);
            w.CmdStart->fireClick();
        }
    };
    // A real mouse click on the widget, so the run starts through the button's own signal rather
    // than fireClick.
    QTest::mouseClick(w.CmdStart->widget(), Qt::LeftButton);
    EXPECT_EQ(seen, (QList<int>{25, 50}));
    EXPECT_EQ(targetItems(), 2);
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.CmdStart->caption(), QStringLiteral("بدء النسخ"));
    EXPECT_TRUE(w.CmdExit->enabled());
    EXPECT_TRUE(w.List1->enabled());
    // Ticking all keeps the highlighted entry.
    w.List1->setListIndex(1);
    w.CmdSelect[0]->fireClick();
    EXPECT_EQ(w.List1->selCount(), 2);
    EXPECT_EQ(w.List1->listIndex(), 1);
    w.CmdSelect[1]->fireClick();
    EXPECT_EQ(w.List1->selCount(), 0);
    w.CmdExit->fireClick();
}

TEST_F(CopyCatg, AFailingRunIsReportedAndTheWindowReturnsToIdle)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    for (int i = 1; i <= 4; ++i)
        addItem(1, food, QStringLiteral("A%1").arg(i), QStringLiteral("صنف %1").arg(i));
    cnn->execute(
        QStringLiteral("CREATE TRIGGER no_a3 BEFORE INSERT ON Category WHEN NEW.CategoryNo = 'A3' BEGIN "
                       "SELECT RAISE(ABORT, 'item A3 refused'); END"));
    FrmCopyCatg w(tools::context());
    startRunAnsweringItsBox(w);
    // The box carries the database's own message, and the two items before A3 stay.
    EXPECT_TRUE(ui::TestDriver::lastShown().prompt.contains(QStringLiteral("item A3 refused")));
    EXPECT_EQ(targetItems(), 2);
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.CmdStart->caption(), QStringLiteral("بدء النسخ"));
    EXPECT_TRUE(w.CmdExit->enabled());
    w.CmdExit->fireClick();
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(CopyCatg, ANewClassNumberBeyondTheLongColumnStopsTheRunBeforeTheClassIsWritten)
{
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    addItem(1, food, QStringLiteral("A1"), QStringLiteral("صنف 1"));
    // The target branch's highest class number is the highest a Long holds.
    addClass(2, QStringLiteral("أخرى"), QStringLiteral("Other"), 2147483647);
    // The error comes before the class row is written, so the target still holds only Other.
    EXPECT_EQ(testkit::errorOf([&] { CopyClassToBranch(*cnn, food, 1, 2); }), platform::err::Overflow);
    EXPECT_EQ(targetClasses(), 1);

    FrmCopyCatg w(tools::context());
    startRunAnsweringItsBox(w);
    EXPECT_EQ(ui::TestDriver::lastShown().prompt,
              QStringLiteral("قيمة خارج الحدود المسموح بها\nfNo = 2147483648"));
    // This box uses MsgRtlFlags from the context, unlike the choice boxes that use RtlMsgBoxFlags.
    EXPECT_EQ(ui::TestDriver::lastShown().buttons, ui::vbExclamation + common::MsgRtlFlags(tools::context()));
    EXPECT_EQ(targetClasses(), 1);
    EXPECT_EQ(targetItems(), 0);
    // Neither the direct call nor the run stored an out-of-range number, and no item was copied
    // without its class.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Class WHERE fNo > 2147483647")), 0);
    EXPECT_FALSE(w.isRunning());
    w.CmdExit->fireClick();
}

TEST_F(CopyCatg, EnglishPicturesAndTheMember)
{
    // The copy is made writable for the owner before InitialLang loads it with Language set to E.
    QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                product.file(QStringLiteral("ZELQUA.DRV")));
    QFile::setPermissions(product.file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
    setting(QStringLiteral("Language"), QStringLiteral("E"));
    ASSERT_TRUE(common::InitialLang(tools::context(), product.file(QStringLiteral("ZELQUA.DRV"))));
    const int32_t food = addClass(1, QStringLiteral("مواد غذائية"), QStringLiteral("Food"));
    for (int i = 1; i <= 2; ++i)
        addItem(1, food, QStringLiteral("A%1").arg(i), QStringLiteral("صنف %1").arg(i));
    bool shown = false;
    // Runs when tools.CopyCatg shows the window modally. Everything inside happens while the
    // window is up.
    ui::TestDriver::onModal(QStringLiteral("FrmCopyCatg"), [&](ui::Form& f) {
        auto& w = static_cast<FrmCopyCatg&>(f);
        shown = w.isVisible();
        EXPECT_EQ(w.caption(), QStringLiteral("Moving data between branches"));
        EXPECT_EQ(w.CboBranch->text(), QStringLiteral("Main branch"));
        EXPECT_EQ(w.List1->list(0), QStringLiteral("Food"));
        EXPECT_EQ(w.CmdStart->caption(), QStringLiteral("Start"));
        EXPECT_EQ(w.CmdExit->caption(), QStringLiteral("Exit Esc"));
        EXPECT_EQ(w.Check1->caption(), QStringLiteral("Update the item's data if it exists."));
        // In English the layout is mirrored from the Arabic one.
        EXPECT_LT(w.CmdStart->left(), w.CmdExit->left()) << "mirrored: Start stands on the left";
        expectNoOverlaps(w);
        EXPECT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmCopyCatg_E_idle.png"))));
        w.CboToBranch->setListIndex(1);
        w.CmdSelect[0]->fireClick();
        w.onItemProgress = [&](int percent) {
            if (percent == 50 && w.isRunning())
                EXPECT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmCopyCatg_E_running.png"))));
        };
        w.CmdStart->fireClick();
        // After the run, Start shows the English form of its idle caption.
        EXPECT_EQ(w.CmdStart->caption(), common::GetLangMsg(tools::context(), QStringLiteral("بدء النسخ")));
        w.CmdExit->fireClick();
    });
    tools.CopyCatg();
    EXPECT_TRUE(shown);
    EXPECT_EQ(targetItems(), 2);
    // The window opened exactly once and was handled, with none left waiting.
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}

} // namespace
