// An import-all run killed (SIGKILL) inside a record's transaction, in a child process: what the
// company file holds afterwards is whole, and the next run takes the flags left set over after the
// lock wait's 15 seconds.
#include "stock_fixture.h"

#include "import/entry/entry_registry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>

using namespace stocktest;

namespace {

const char* const kDb = "TALLEX_STOCK_AGENT_DB";
const char* const kWork = "TALLEX_STOCK_AGENT_WORK";
const char* const kProduct = "TALLEX_STOCK_AGENT_PRODUCT";
const char* const kTab = "TALLEX_STOCK_AGENT_TAB";
const char* const kPoint = "TALLEX_STOCK_AGENT_POINT";

class KilledRun : public StockTest
{
protected:
    // Runs import all of the tab in a child process and kills it once it stands at the point.
    void killAt(int tab, const char* point)
    {
        imp.OldRs.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kDb, company.path());
        env.insert(kWork, imp.OldDb->path());
        env.insert(kProduct, import::context().appPath);
        env.insert(kTab, QString::number(tab));
        env.insert(kPoint, QString::fromLatin1(point));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StockAgent.Run"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("AT ") && child.state() == QProcess::Running) {
            child.waitForReadyRead(20000);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains(QByteArray("AT ") + point)) << out.toStdString();
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
    qint64 flag(const char* name)
    {
        return value("SELECT fLocked FROM LockTables WHERE TableName = ?", {QString::fromLatin1(name)})
            .toLong();
    }
};

} // namespace

// The child's side: a run on the files the parent names, held at the point until it is killed.
TEST(StockAgent, Run)
{
    if (qEnvironmentVariableIsEmpty(kDb)) GTEST_SKIP() << "run by KilledRun only";
    common::LibraryContext& ctx = import::context();
    ctx.cnn = platform::Connection::open(qEnvironmentVariable(kDb));
    ctx.appPath = qEnvironmentVariable(kProduct);
    ctx.iniPath = importtest::SettingsName;
    ASSERT_TRUE(common::OpenProductLang(ctx));
    StockImporter imp;
    imp.OldDb = platform::Connection::open(qEnvironmentVariable(kWork));
    imp.targetBranch = 1;
    imp.oldBranch = platform::Variant(1);
    imp.CboUnit.entries = {{"u", 7}};
    imp.CboUnit.chosen = 0;
    imp.item.chkClass = false;
    imp.customer.parentAcc = "12";
    imp.customer.addAccount = true;
    imp.tab = qEnvironmentVariable(kTab).toInt();
    const QByteArray point = qEnvironmentVariable(kPoint).toLatin1();
    imp.hooks.msgBox = [](const QString&, int) { return 1; };
    imp.hooks.processEvents = [] {};
    import::ScriptedReplacePrompt prompt({3});
    imp.hooks.prompt = &prompt;
    imp.hooks.view = [&] {
        if (imp.tab == 0) imp.viewItem();
        if (imp.tab == 1) imp.viewParty(import::stock::PartyKind::Customer);
        if (imp.tab == 3) imp.viewInvoice(true);
        if (imp.tab == 5) imp.viewVoucher();
    };
    imp.CboCashier[0].entries = {{"box", 77}};
    imp.CboCashier[0].chosen = 0;
    imp.CboCashier[2].entries = {
        {"box",
         int32_t(ctx.cnn->scalar(QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM CardAcc WHERE AccNo = '18'"))
                     .toLong())}};
    imp.CboCashier[2].chosen = 0;
    imp.voucherCustomerParent = QStringLiteral("12");
    imp.voucherProviderParent = QStringLiteral("21");
    imp.hooks.probe = [&](const char* at) {
        if (point != at) return;
        std::printf("AT %s\n", at);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    };
    imp.openOldRs();
    imp.importAll();
    FAIL() << "the run never reached " << point.constData();
}

TEST_F(KilledRun, ItemsAndCustomersStayWholeAndTheirFlagsAreTakenOver)
{
    company.addCards({{"12", "_", s("العملاء"), "Customers"}});
    // Items: killed after the row was written, before the commit.
    killAt(0, "category");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 0);
    EXPECT_EQ(flag("Category"), -1);

    imp.item.chkClass = false;
    openTab(0);
    const double before = clock.now;
    imp.importAll();
    EXPECT_GE(clock.now - before, 15.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 2); // A001 has no name and stays listed
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Category WHERE RateU1 = 1 AND JoinUnit = -1 AND ExtraData = ' ' AND "
              "AName <> '' AND U1 = 7"),
        2);
    EXPECT_EQ(flag("Category"), 0);

    // Customers with their accounts: killed after the parent's count was raised, inside the
    // customer's transaction.
    killAt(1, "haves");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc"), 1);
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '12'").toLong(), 0);
    EXPECT_EQ(flag("Customer"), -1);
    EXPECT_EQ(flag("CardAcc"), -1);

    imp.customer.parentAcc = "12";
    imp.customer.addAccount = true;
    openTab(1);
    const double again = clock.now;
    imp.importAll();
    EXPECT_GE(clock.now - again, 15.0);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Customer c JOIN CardAcc a ON a.ID = c.AccNoID WHERE a.AccNo = '12001'"),
        1);
    EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '12'").toLong(), 1);
    EXPECT_EQ(flag("Customer"), 0);
    EXPECT_EQ(flag("CardAcc"), 0);
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(KilledRun, ReplacedCreditSaleKilledBetweenTheInvoiceAndItsReturns)
{
    import::entry::forms().unloadAll();
    imp.CboCashier[0].entries = {{"box", 77}};
    imp.CboCashier[0].chosen = 0;
    imp.tab = 3;
    imp.openOldRs();
    ASSERT_TRUE(imp.viewInvoice(true));
    ASSERT_EQ(imp.importInvoice(true), RecordOutcome::Written);
    imp.OldRs.close();
    import::entry::forms().unloadAll();
    const qint64 lines = count("SELECT COUNT(*) FROM SInvSData");
    // The customer's debit matches the credit sales the file holds.
    auto balanced = [this] {
        return value("SELECT IFNULL(SUM(Debit), 0) FROM Customer").toDouble() ==
               value("SELECT IFNULL(SUM(Net), 0) FROM SaleInvoice WHERE Payment = 1").toDouble();
    };
    ASSERT_TRUE(balanced());

    // Killed after the replacing invoice committed, before its returns: the new invoice is whole,
    // the old one went with its returns, and the balance holds.
    killAt(3, "invoice");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo = 101"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SInvSData"), lines);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RSaleInvoice"), 0);
    EXPECT_TRUE(balanced());
    EXPECT_EQ(oldCount(s("ف_مبيعات")), 3); // the invoice stays listed

    // Killed after the first return: that return is whole and linked; importing again replaces
    // the invoice whole, returns and all.
    killAt(3, "return");
    EXPECT_EQ(count("SELECT COUNT(*) FROM RSaleInvoice"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RSaleInvoice r JOIN SaleInvoice s ON s.ID = r.InvSaleID"), 1);
    EXPECT_TRUE(balanced());

    prompt = import::ScriptedReplacePrompt({1});
    imp.tab = 3;
    imp.openOldRs();
    ASSERT_TRUE(imp.viewInvoice(true));
    EXPECT_EQ(imp.importInvoice(true), RecordOutcome::Written) << boxes.join("|").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo = 101"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RSaleInvoice r JOIN SaleInvoice s ON s.ID = r.InvSaleID"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RSaleInvoice"), 2);
    EXPECT_TRUE(balanced());
    EXPECT_EQ(value("PRAGMA integrity_check").toString(), "ok");
    import::entry::forms().unloadAll();
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(KilledRun, VoucherReplacementKilledInsideTheSaveAndAfterItsCommit)
{
    openVoucherTab();
    imp.importAll();
    ASSERT_EQ(oldCount(s("السندات")), 0) << boxes.join("|").toStdString();
    import::entry::forms().unloadAll();
    const qint64 oldId = value("SELECT ID FROM Receipt WHERE ReceiptNo = 1").toLong();
    const qint64 customerAcc = value("SELECT AccNoID FROM Customer WHERE fNo = 12 AND BranchID = 1").toLong();
    ASSERT_GT(customerAcc, 0);
    // Vouchers move no balance and write no journal: the accounts and the journal stay as they are
    // whichever voucher survives.
    const QString ledger = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Gaid) || '/' || (SELECT COUNT(*) FROM GaidDetails) || '/' || "
        "(SELECT IFNULL(SUM(Debit), 0) FROM CardAcc) || '/' || (SELECT IFNULL(SUM(Credit), 0) FROM CardAcc)");
    const QString books = value(ledger).toString();

    // The file's receipt 1 comes again from customer 13, who has no account yet, with another
    // amount and detail: it replaces the stored one, and the account is made inside its save.
    addOld(s("السندات"), {1, 1, "2023-02-02 00:00:00", 1, 0, s("عميل"), 13, s("عميل جديد"), 5.0, 1,
                          "2023-02-20 00:00:00", "CH-90", s("بديل")});
    auto newAccount = [this] {
        return value("SELECT IFNULL(MAX(AccNoID), 0) FROM Customer WHERE fNo = 13 AND BranchID = 1").toLong();
    };
    // The old receipt whole: its header, its one detail row, its payee's account.
    auto oldWhole = [&] {
        EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt WHERE ReceiptNo = 1"), 1);
        EXPECT_EQ(value("SELECT ID FROM Receipt WHERE ReceiptNo = 1").toLong(), oldId);
        EXPECT_DOUBLE_EQ(value("SELECT Amount FROM Receipt WHERE ReceiptNo = 1").toDouble(), 100.0);
        EXPECT_EQ(value("SELECT d.Details FROM ReceiptDetails d WHERE d.ReceiptID = ?", {oldId}).toString(),
                  s("دفعة"));
        EXPECT_EQ(value("SELECT From_AccNoID FROM ReceiptDetails WHERE ReceiptID = ?", {oldId}).toLong(),
                  customerAcc);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ReceiptDetails"), 2); // receipts 1 and 3
        // Nor was the new payee's account made or linked.
        EXPECT_EQ(newAccount(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE fFather = '12'"), 1);
        EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '12'").toLong(), 1);
        EXPECT_EQ(value(ledger).toString(), books);
        EXPECT_EQ(value("PRAGMA integrity_check").toString(), "ok");
    };
    // The new receipt whole, in the old one's place.
    auto newWhole = [&] {
        EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt WHERE ReceiptNo = 1"), 1);
        const qint64 id = value("SELECT ID FROM Receipt WHERE ReceiptNo = 1").toLong();
        EXPECT_NE(id, oldId);
        EXPECT_DOUBLE_EQ(value("SELECT Amount FROM Receipt WHERE ID = ?", {id}).toDouble(), 5.0);
        EXPECT_EQ(value("SELECT BillNo FROM Receipt WHERE ID = ?", {id}).toString(), "CH-90");
        EXPECT_EQ(value("SELECT Details FROM ReceiptDetails WHERE ReceiptID = ?", {id}).toString(),
                  s("بديل"));
        EXPECT_GT(newAccount(), 0);
        EXPECT_EQ(value("SELECT From_AccNoID FROM ReceiptDetails WHERE ReceiptID = ?", {id}).toLong(),
                  newAccount());
        EXPECT_EQ(value("SELECT AccNameA FROM CardAcc WHERE ID = ?", {newAccount()}).toString(),
                  s("عميل جديد"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE fFather = '12'"), 2);
        EXPECT_EQ(value("SELECT Haves FROM CardAcc WHERE AccNo = '12'").toLong(), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ReceiptDetails WHERE ReceiptID = ?", {oldId}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ReceiptDetails"), 2);
        EXPECT_EQ(value(ledger).toString(), books);
        EXPECT_EQ(value("PRAGMA integrity_check").toString(), "ok");
    };

    // Inside the save: after the old receipt was deleted, and with the account, the new receipt and
    // its line written but not committed. Either way the old receipt is there whole and the
    // voucher stays listed.
    for (const char* point : {"replaced", "commit"}) {
        SCOPED_TRACE(point);
        killAt(5, point);
        oldWhole();
        EXPECT_EQ(oldCount(s("السندات")), 1);
        // The killed run's flags stay set; the next run's wait would take them over after 15
        // seconds, which the child's clock would spend for real.
        EXPECT_EQ(flag("Receipt"), -1);
        EXPECT_EQ(flag("CardAcc"), -1);
        cnn().execute(
            QStringLiteral("UPDATE LockTables SET fLocked = 0 WHERE TableName IN ('Receipt', 'CardAcc')"));
    }
    // After the commit: the new receipt is whole.
    killAt(5, "committed");
    newWhole();

    EXPECT_EQ(flag("Receipt"), 0);  // a voucher's flag is released inside its transaction
    EXPECT_EQ(flag("CardAcc"), -1); // the accounts' flag only after the commit

    // The voucher is still listed: importing it again replaces the new receipt by its like.
    prompt = import::ScriptedReplacePrompt({1});
    imp.openOldRs();
    imp.viewVoucher();
    boxes.clear();
    EXPECT_EQ(imp.importOne(), RecordOutcome::Written) << boxes.join("|").toStdString();
    EXPECT_EQ(prompt.asked().size(), 1);
    EXPECT_EQ(oldCount(s("السندات")), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Receipt WHERE ReceiptNo = 1"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM Receipt WHERE ReceiptNo = 1").toDouble(), 5.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ReceiptDetails"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CardAcc WHERE fFather = '12'"), 2); // the account is found again
    EXPECT_EQ(flag("Receipt"), 0);
    import::entry::forms().unloadAll();
    EXPECT_EQ(sha256(source), sourceDigest);
}
