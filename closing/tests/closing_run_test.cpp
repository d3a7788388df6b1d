// The closing run without its window: the carry-forward rules, a whole closing of one branch of
// two, the result decisions, and failures that must leave the current file as it was.
#include "closing/closing_run.h"

#include "closing/data_helpers.h"
#include "closing_fixture.h"
#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/foreign_file.h"
#include "platform/data/statement.h"
#include "platform/data/tests/data_fixture.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "testkit/sqlite_shell.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <unistd.h>

using closing::CardAmounts;
using closing::ClosingOutcome;
using platform::Currency;

namespace {

using closingtest::cur;


QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every row of every table, as text, read through a connection of its own.
QStringList snapshot(const QString& path, bool withoutArchiveMark = false)
{
    auto cnn = platform::Connection::open(path);
    QStringList tables;
    {
        platform::Statement st(cnn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                   "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (st.step())
            tables << st.column(0).asString();
    }
    QStringList out;
    for (const QString& t : tables) {
        platform::Statement st(cnn, QStringLiteral("SELECT * FROM [%1] ORDER BY 1").arg(t));
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i) {
                if (withoutArchiveMark && t == QLatin1String("SysInfo") &&
                    st.columnName(i) == QLatin1String("IsArchive"))
                    continue;
                const platform::Variant v = st.column(i);
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << t + u':' + cells.join(u'|');
        }
    }
    return out;
}

qint64 count(const QString& path, const QString& sql)
{
    return platform::Connection::open(path)->scalar(sql).toString().toLongLong();
}

// Answers from a script, and counts what was asked.
struct Script : closing::ClosingQuestions
{
    bool start = true;
    QList<bool> carry;    // answers to "carry the result?", in turn (default Yes)
    QList<bool> keep;     // answers to the second question (default No)
    QList<QString> place; // the account chosen on the account page; "" for Cancel_Balance
    QList<int> dropped;   // answers to "are you sure?"
    int asked = 0, placed = 0;
    QList<Currency> results;

    bool confirmStart() override { return start; }
    bool carryResult(const QString&, Currency r) override
    {
        ++asked;
        results << r;
        return carry.isEmpty() ? true : carry.takeFirst();
    }
    bool keepTradingBalances(const QString&) override { return keep.isEmpty() ? false : keep.takeFirst(); }
    std::optional<QString> placeResult(int32_t, Currency) override
    {
        ++placed;
        const QString acc = place.isEmpty() ? QStringLiteral("1") : place.takeFirst();
        if (acc.isEmpty()) return std::nullopt;
        return acc;
    }
    int confirmDropped() override { return dropped.isEmpty() ? 6 : dropped.takeFirst(); }
    bool retryFiscalYear(const QString&) override { return false; }
};

// The journal fixture with documents of both branches, transfers both ways, work-table rows and
// items, and a data folder of its own.
struct Closing : closingtest::Journal
{
    QString folder;
    QString newPath;
    Closing()
    {
        folder = file.folder() + QStringLiteral("/Files/");
        QDir().mkpath(folder);
        newPath = folder + QStringLiteral("Co2026.MDB");
        file.exec(QStringLiteral("UPDATE SysInfo SET IsArchive = 0"));
        for (int b : {1, 2}) {
            file.exec(QStringLiteral("INSERT INTO Category (BranchID, CategoryNo, AQuantity, IQuantity) "
                                     "VALUES (%1, 'C%1', %2, 1)")
                          .arg(b)
                          .arg(b * 10 + 5));
            file.exec(QStringLiteral("INSERT INTO SaleInvoice (ID, InvoiceNo, BranchID) VALUES (%1, %1, %1)")
                          .arg(b));
            file.exec(QStringLiteral("INSERT INTO SInvSData (InvoiceID, Quantity) VALUES (%1, 3)").arg(b));
            file.exec(QStringLiteral("INSERT INTO Receipt (ID, BranchID) VALUES (%1, %1)").arg(b));
            file.exec(QStringLiteral("INSERT INTO ReceiptDetails (ReceiptID) VALUES (%1)").arg(b));
            file.exec(QStringLiteral("INSERT INTO StatmentNo (BranchID) VALUES (%1)").arg(b));
            // Transfer b: sent by branch b to the other one.
            file.exec(
                QStringLiteral("INSERT INTO Transfer (ID, FromBranchID, ToBranchID) VALUES (%1, %1, %2)")
                    .arg(b)
                    .arg(3 - b));
            file.exec(
                QStringLiteral("INSERT INTO TransferData (TransferID, Quantity) VALUES (%1, 1)").arg(b));
        }
        file.exec(QStringLiteral("INSERT INTO BookMark (InvType, InvID) VALUES (1, 2)"));
        file.exec(QStringLiteral("INSERT INTO CurrentUsers DEFAULT VALUES"));
    }
    QString source() const { return platform::DataSources::dataFile(QStringLiteral("HOSTDSN")); }
};

} // namespace

TEST(ClosingRun, CarryForwardRules)
{
    struct Case
    {
        int fType;
        bool keep;
        const char *sd, *sc, *bd, *bc; // start debit/credit, movements debit/credit
        const char *wantD, *wantC;
    } cases[] = {
        {0, false, "100", "0", "400", "200", "300", "0"},       // debit 500, credit 200
        {0, false, "0", "50", "100", "250.5", "0", "200.5"},    // credit side
        {0, false, "10.1", "0.1", "0.2", "10.2", "0", "0"},     // equal sides, exact decimals
        {1, false, "100", "0", "400", "200", "0", "0"},         // P&L card, box cleared
        {2, true, "100", "0", "400", "200", "300", "0"},        // trading card, box ticked
        {2, true, "0", "0", "0.0001", "0.0003", "0", "0.0002"}, // smallest amounts stay exact
    };
    for (const Case& c : cases) {
        const CardAmounts r =
            closing::carryForwardCard({c.fType, cur(c.sd), cur(c.sc), cur(c.bd), cur(c.bc)}, c.keep);
        EXPECT_EQ(r.StartDebit, cur(c.wantD)) << c.sd << ' ' << c.bd;
        EXPECT_EQ(r.StartCredit, cur(c.wantC)) << c.sc << ' ' << c.bc;
        EXPECT_TRUE(r.BalanceDebit.isZero());
        EXPECT_TRUE(r.BalanceCredit.isZero());
    }
}

TEST(ClosingRun, ClosesOneBranchIntoTheNewFileAndMarksTheOldOneLast)
{
    Closing f;
    ASSERT_TRUE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), f.file.path()));
    f.file.exec(
        QStringLiteral("UPDATE CardAcc SET BalanceDebit = 400, BalanceCredit = 200, StartDebit = 100, "
                       "StartCredit = 0 WHERE BranchID = 1 AND AccNo = '1'"));
    const QStringList snap = snapshot(f.file.path(), true);

    Script s;
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")))
        << run.error().toStdString();
    const QString work = run.workCopyPath();
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith(QLatin1String("QV~")));
    EXPECT_EQ(QFileInfo(work).fileName(), QFileInfo(work).fileName().toUpper());
    EXPECT_FALSE(work.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive));
    EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(QFileInfo(work).absolutePath(), QFileInfo(f.newPath).absolutePath());

    const ClosingOutcome out = run.run({{1, QStringLiteral("الفرع الأول")}}, false, f.newPath,
                                       QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest"));
    ASSERT_EQ(out, ClosingOutcome::Done) << run.error().toStdString();
    EXPECT_EQ(run.log().last(), QStringLiteral("اكتمل"));
    EXPECT_FALSE(QFileInfo::exists(work));

    // The old file: only its archive mark changed.
    EXPECT_EQ(snapshot(f.file.path(), true), snap);
    EXPECT_EQ(count(f.file.path(), QStringLiteral("SELECT IsArchive FROM SysInfo")), -1);

    // The new file.
    const QString n = f.newPath;
    EXPECT_EQ(count(n, QStringLiteral("SELECT IsArchive FROM SysInfo")), 0);
    EXPECT_EQ(
        platform::Connection::open(n)->scalar(QStringLiteral("SELECT StartYear FROM SysInfo")).toString(),
        QStringLiteral("2026/01/01"));
    for (const char* t : {"Gaid", "SaleInvoice", "Receipt", "StatmentNo"})
        EXPECT_EQ(
            count(n, QStringLiteral("SELECT count(*) FROM %1 WHERE BranchID = 1").arg(QLatin1String(t))), 0)
            << t;
    EXPECT_GT(count(n, QStringLiteral("SELECT count(*) FROM Gaid WHERE BranchID = 2")), 0);
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM SaleInvoice WHERE BranchID = 2")), 1);
    // No line is left without its header.
    EXPECT_EQ(count(n, QStringLiteral(
                           "SELECT count(*) FROM GaidDetails WHERE GaidID NOT IN (SELECT ID FROM Gaid)")),
              0);
    EXPECT_EQ(
        count(n, QStringLiteral(
                     "SELECT count(*) FROM SInvSData WHERE InvoiceID NOT IN (SELECT ID FROM SaleInvoice)")),
        0);
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM SInvSData")), 1);
    // The transfer branch 1 sent is gone; the one it received stays.
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM Transfer WHERE FromBranchID = 1")), 0);
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM Transfer WHERE ToBranchID = 1")), 1);
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM TransferData")), 1);
    // The work tables are empty although branch 2 was not closed.
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM BookMark")), 0);
    EXPECT_EQ(count(n, QStringLiteral("SELECT count(*) FROM CurrentUsers")), 0);
    // Quantities: branch 1 carried, branch 2 untouched.
    EXPECT_EQ(count(n, QStringLiteral("SELECT IQuantity FROM Category WHERE BranchID = 1")), 15);
    EXPECT_EQ(count(n, QStringLiteral("SELECT IQuantity FROM Category WHERE BranchID = 2")), 1);
    // Carry-forward: the balance-sheet card 1 had 500 debit and 200 credit, and received the result.
    ASSERT_EQ(s.results.size(), 1);
    auto cnn = platform::Connection::open(n);
    const Currency d = Currency::fromVariant(
        cnn->scalar(QStringLiteral("SELECT StartDebit FROM CardAcc WHERE BranchID = 1 AND AccNo = '1'")));
    const Currency c = Currency::fromVariant(
        cnn->scalar(QStringLiteral("SELECT StartCredit FROM CardAcc WHERE BranchID = 1 AND AccNo = '1'")));
    const Currency net = cur("300") - s.results.first();
    EXPECT_EQ(d - c, net);
    EXPECT_TRUE(d.isZero() || c.isZero());
    EXPECT_EQ(
        count(n, QStringLiteral(
                     "SELECT count(*) FROM CardAcc WHERE BranchID = 1 AND (BalanceDebit <> 0 "
                     "OR BalanceCredit <> 0 OR (fType > 0 AND (StartDebit <> 0 OR StartCredit <> 0)))")),
        0);
    // Branch 2 untouched.
    EXPECT_EQ(count(n, QStringLiteral("SELECT StartDebit FROM CardAcc WHERE BranchID = 2 AND AccNo = '4'")),
              9000);

    // The host's data source and the setting lead to the new file.
    EXPECT_EQ(f.source(), f.newPath);
    EXPECT_EQ(platform::SettingsStore(QStringLiteral("ClosingTest"))
                  .value(QStringLiteral("Setting"), QStringLiteral("DataBaseFile")),
              f.newPath);
}

TEST(ClosingRun, ResultDecisions)
{
    // An entry dated after 2020 counts; Cancel at "are you sure?" rolls back and a second start
    // places the result exactly once.
    Closing f;
    f.entry(1, "2025/12/30", {{"8", 7, 0}});
    Script s;
    s.place = {QString(), QStringLiteral("1")};
    s.dropped = {2};
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    const QStringList prepared = snapshot(run.workCopyPath());
    EXPECT_EQ(run.run({{1, QStringLiteral("B1")}}, false, f.newPath, QStringLiteral("HOSTDSN"),
                      QStringLiteral("ClosingTest")),
              ClosingOutcome::Cancelled);
    EXPECT_EQ(snapshot(run.workCopyPath()), prepared);
    EXPECT_FALSE(QFileInfo::exists(f.newPath));
    ASSERT_EQ(s.results.size(), 1);
    const Currency result = s.results.first();
    EXPECT_FALSE(result.isZero());

    ASSERT_EQ(run.run({{1, QStringLiteral("B1")}}, false, f.newPath, QStringLiteral("HOSTDSN"),
                      QStringLiteral("ClosingTest")),
              ClosingOutcome::Done)
        << run.error().toStdString();
    ASSERT_EQ(s.results.size(), 2);
    EXPECT_EQ(s.results[1], result);
    const Currency startCredit = Currency::fromVariant(platform::Connection::open(f.newPath)->scalar(
        QStringLiteral("SELECT StartCredit - StartDebit FROM CardAcc WHERE BranchID = 1 AND AccNo = '1'")));
    EXPECT_EQ(startCredit, result); // card 1 had no balance of its own
}

TEST(ClosingRun, NoThenYesKeepsTradingBalancesForThatBranchOnly)
{
    Closing f;
    Script s;
    s.carry = {false, false};
    s.keep = {true, false};
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    ASSERT_EQ(run.run({{1, QStringLiteral("B1")}, {2, QStringLiteral("B2")}}, false, f.newPath,
                      QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest")),
              ClosingOutcome::Done)
        << run.error().toStdString();
    EXPECT_EQ(s.asked, 2);
    EXPECT_EQ(s.placed, 0);
    // Branch 1 kept its trading and P&L balances; branch 2 started them from nothing.
    EXPECT_GT(count(f.newPath, QStringLiteral("SELECT count(*) FROM CardAcc WHERE BranchID = 1 AND fType > 0 "
                                              "AND (StartDebit <> 0 OR StartCredit <> 0)")),
              0);
    EXPECT_EQ(count(f.newPath, QStringLiteral("SELECT count(*) FROM CardAcc WHERE BranchID = 2 AND fType > 0 "
                                              "AND (StartDebit <> 0 OR StartCredit <> 0)")),
              0);
}

TEST(ClosingRun, TickedOptionHoldsForEveryBranchAndAsksNothing)
{
    Closing f;
    Script s;
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    ASSERT_EQ(run.run({{1, QStringLiteral("B1")}, {2, QStringLiteral("B2")}}, true, f.newPath,
                      QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest")),
              ClosingOutcome::Done);
    EXPECT_EQ(s.asked, 0);
    for (int b : {1, 2})
        EXPECT_GT(
            count(f.newPath, QStringLiteral("SELECT count(*) FROM CardAcc WHERE BranchID = %1 AND fType > 0 "
                                            "AND (StartDebit <> 0 OR StartCredit <> 0)")
                                 .arg(b)),
            0)
            << b;
}

TEST(ClosingRun, FailuresLeaveTheCurrentFileAsItWas)
{
    // A failure part-way through the branches, and a file that appears at the new name before the
    // move: the current file stays byte for byte, unmarked and current, and no new file is named.
    for (const char* point : {"deleted", "carry", "appears"}) {
        Closing f;
        ASSERT_TRUE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), f.file.path()));
        closing::state().CompanyConnection.reset();
        const QByteArray hash = fileHash(f.file.path());
        closing::state().CompanyConnection = platform::Connection::open(f.file.path());
        Script s;
        closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
        ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
        const QString stranger = QByteArray("someone else's file");
        run.checkpoint = [&](const char* at) {
            if (qstrcmp(point, "appears") == 0 && qstrcmp(at, "commit") == 0) {
                QFile g(f.newPath);
                ASSERT_TRUE(g.open(QIODevice::WriteOnly));
                g.write(stranger.toUtf8());
            } else if (qstrcmp(point, at) == 0)
                throw platform::Error(platform::err::DataEngine, QStringLiteral("injected"));
        };
        const ClosingOutcome out =
            run.run({{1, QStringLiteral("B1")}, {2, QStringLiteral("B2")}}, false, f.newPath,
                    QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest"));
        EXPECT_EQ(out,
                  qstrcmp(point, "appears") == 0 ? ClosingOutcome::MoveFailed : ClosingOutcome::RunFailed)
            << point;
        EXPECT_NE(run.log().last(), QStringLiteral("اكتمل"));
        EXPECT_FALSE(run.error().isEmpty());
        closing::state().CompanyConnection.reset();
        EXPECT_EQ(fileHash(f.file.path()), hash) << point;
        if (qstrcmp(point, "appears") == 0) {
            QFile g(f.newPath);
            ASSERT_TRUE(g.open(QIODevice::ReadOnly));
            EXPECT_EQ(g.readAll(), stranger.toUtf8());
        } else {
            EXPECT_FALSE(QFileInfo::exists(f.newPath)) << point;
        }
        EXPECT_EQ(f.source(), f.file.path()) << point;
        run.discardWorkCopy();
    }
}

TEST(ClosingRun, CancelledFiscalYearFailsThePreparationAndRemovesTheCopy)
{
    Closing f;
    Script s; // retryFiscalYear answers Cancel
    f.file.exec(QStringLiteral(
        "CREATE TRIGGER NoYear BEFORE UPDATE ON SysInfo BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // The work copy carries the trigger: opened as a test's file, not refused as someone else's.
    platform::testhooks::acceptFileTriggers(true);
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    EXPECT_FALSE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    platform::testhooks::acceptFileTriggers(false);
    EXPECT_TRUE(run.workCopyPath().isEmpty());
    EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
}

TEST(ClosingRun, AFileAnotherProcessHoldsIsRefusedAsInUseBeforeAnyCopy)
{
    Closing f;
    Script s;
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    {
        datatest::HoldingPeer other(f.file.path());
        ASSERT_EQ(other.answer(), QStringLiteral("ready"));
        EXPECT_FALSE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
        EXPECT_TRUE(run.error().startsWith(QString::number(platform::err::FileAlreadyOpen)))
            << run.error().toStdString();
        EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
    }
    // While the closing holds the file, another process cannot open it; our own connection works.
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    EXPECT_EQ(datatest::peer({QStringLiteral("open"), f.file.path()}),
              QStringLiteral("error %1").arg(platform::err::FileAlreadyOpen));
    EXPECT_GT(
        closing::state().CompanyConnection->scalar(QStringLiteral("SELECT count(*) FROM Gaid")).asLong(), 0);
    run.discardWorkCopy();
    EXPECT_EQ(datatest::peer({QStringLiteral("open"), f.file.path()}), QStringLiteral("opened"));
}

// Another program (the sqlite3 shell) beside the closing: one writing or reading when the closing
// starts keeps it from starting, with nothing made; from the snapshot to the archive mark no program
// writes the current file, so nothing lands in the archive only; afterwards it may write again.
TEST(ClosingRun, NoOtherProgramWritesTheCurrentFileFromTheSnapshotToTheMark)
{
    Closing f;
    ASSERT_TRUE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), f.file.path()));
    Script s;
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    {
        testkit::SqliteShell writer(f.file.path());
        EXPECT_EQ(writer.beginWrite(QStringLiteral("BookMark"), QStringLiteral("InvType"), QStringLiteral("7")),
                  QString());
        EXPECT_FALSE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
        EXPECT_TRUE(run.error().startsWith(QString::number(platform::err::FileAlreadyOpen)))
            << run.error().toStdString();
        EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
        EXPECT_EQ(writer.run(QStringLiteral("COMMIT;")), QString());
    }
    const qint64 marks = count(f.file.path(), QStringLiteral("SELECT count(*) FROM BookMark"));
    const QByteArray hash = fileHash(f.file.path());

    testkit::SqliteShell other(f.file.path());
    EXPECT_EQ(other.beginRead(), QStringLiteral("1"));
    EXPECT_FALSE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    EXPECT_TRUE(run.error().startsWith(QString::number(platform::err::FileAlreadyOpen)))
        << run.error().toStdString();
    EXPECT_TRUE(run.error().contains(f.file.path()));
    EXPECT_FALSE(run.error().contains(QStringLiteral("locked"))) << run.error().toStdString();
    EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
    EXPECT_EQ(fileHash(f.file.path()), hash);
    EXPECT_EQ(other.run(QStringLiteral("COMMIT;")), QString());

    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")))
        << run.error().toStdString();
    EXPECT_TRUE(other.run(QStringLiteral("INSERT INTO BookMark (InvType) VALUES (8);")).contains(
        QStringLiteral("locked")));
    const ClosingOutcome out = run.run({{1, QStringLiteral("الفرع الأول")}}, false, f.newPath,
                                       QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest"));
    ASSERT_EQ(out, ClosingOutcome::Done) << run.error().toStdString();
    EXPECT_EQ(count(f.file.path(), QStringLiteral("SELECT IsArchive FROM SysInfo")), -1);
    EXPECT_EQ(count(f.file.path(), QStringLiteral("SELECT count(*) FROM BookMark")), marks);
    EXPECT_EQ(other.run(QStringLiteral("INSERT INTO BookMark (InvType) VALUES (9);")), QString());
}

// A program that begins reading the current file during the run (here on the account page) and
// still reads it at the end keeps the archive mark from being made: the run undoes itself - no new
// file, no closing data source, the old file current, unmarked and byte for byte as before - and
// says so; once the reader is gone a second closing to the same name goes through.
TEST(ClosingRun, AReaderThatCameDuringTheRunTurnsTheEndIntoAnUndo)
{
    Closing f;
    ASSERT_TRUE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), f.file.path()));
    closing::state().CompanyConnection.reset();
    const QByteArray hash = fileHash(f.file.path());
    closing::state().CompanyConnection = platform::Connection::open(f.file.path());
    std::unique_ptr<testkit::SqliteShell> reader;
    struct ReaderOnAccountPage : Script
    {
        std::function<void()> onPlace;
        std::optional<QString> placeResult(int32_t b, Currency r) override
        {
            if (onPlace) onPlace();
            return Script::placeResult(b, r);
        }
    } s;
    s.onPlace = [&] {
        if (reader) return;
        reader = std::make_unique<testkit::SqliteShell>(f.file.path());
        EXPECT_EQ(reader->beginRead(), QStringLiteral("1"));
    };
    {
        closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
        run.checkpoint = [&](const char* at) {
            // The new file is in place when the mark is tried.
            if (qstrcmp(at, "move") == 0) EXPECT_TRUE(QFileInfo::exists(f.newPath));
        };
        ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")))
            << run.error().toStdString();
        const ClosingOutcome out = run.run({{1, QStringLiteral("الفرع الأول")}}, false, f.newPath,
                                           QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest"));
        ASSERT_TRUE(reader) << "the account page was not reached";
        EXPECT_EQ(out, ClosingOutcome::Undone) << run.error().toStdString();
        EXPECT_TRUE(run.error().contains(f.newPath)) << run.error().toStdString();
        EXPECT_TRUE(run.error().contains(QStringLiteral("الملف الحالي لم يتغير وما زال الملف الحالي.")));
        EXPECT_FALSE(run.error().contains(QStringLiteral("locked"))) << run.error().toStdString();
        EXPECT_EQ(run.log().last(), run.error());
        EXPECT_FALSE(QFileInfo::exists(f.newPath));
        EXPECT_FALSE(QFileInfo::exists(f.newPath + QStringLiteral("-journal")));
        EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(platform::DataSources::dataFile(closing::WorkDataSource).isEmpty());
        EXPECT_EQ(f.source(), f.file.path());
        // The reader still reads the file as it was, and the file is free for it and for others.
        EXPECT_EQ(reader->run(QStringLiteral("SELECT IsArchive FROM SysInfo;")), QStringLiteral("0"));
        EXPECT_EQ(reader->run(QStringLiteral("COMMIT;")), QString());
        reader.reset();
    }
    closing::state().CompanyConnection.reset();
    EXPECT_EQ(fileHash(f.file.path()), hash);
    EXPECT_EQ(count(f.file.path(), QStringLiteral("SELECT IsArchive FROM SysInfo")), 0);

    // The second closing, to the same name, with nobody else on the file.
    closing::state().CompanyConnection = platform::Connection::open(f.file.path());
    Script again;
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, again);
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")))
        << run.error().toStdString();
    ASSERT_EQ(run.run({{1, QStringLiteral("الفرع الأول")}}, false, f.newPath, QStringLiteral("HOSTDSN"),
                      QStringLiteral("ClosingTest")),
              ClosingOutcome::Done)
        << run.error().toStdString();
    EXPECT_EQ(count(f.file.path(), QStringLiteral("SELECT IsArchive FROM SysInfo")), -1);
    EXPECT_EQ(count(f.newPath, QStringLiteral("SELECT IsArchive FROM SysInfo")), 0);
    EXPECT_EQ(f.source(), f.newPath);
}

// The child of the kill test: runs a closing of branch 1 and ends itself with SIGKILL at the point
// named by CLOSING_KILL_AT. Skipped unless started by the kill test.
TEST(ClosingKill, Child)
{
    const QByteArray at = qgetenv("CLOSING_KILL_AT");
    if (at.isEmpty()) GTEST_SKIP() << "started only by ClosingKill.KilledAtEachPoint";
    // The parent's settings, data sources included.
    qputenv("TALLEX_SETTINGS_ROOT", qgetenv("CLOSING_KILL_ROOT"));
    closing::state().CompanyConnection =
        platform::Connection::open(QString::fromLocal8Bit(qgetenv("CLOSING_KILL_FILE")));
    closing::context().iniPath = QStringLiteral("ClosingTest");
    Script s;
    closing::ClosingRun run(closing::state().CompanyConnection,
                            QString::fromLocal8Bit(qgetenv("CLOSING_KILL_FOLDER")), s);
    run.checkpoint = [&](const char* p) {
        if (at == p) ::kill(::getpid(), SIGKILL);
    };
    ASSERT_TRUE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    run.run({{1, QStringLiteral("B1")}}, false, QString::fromLocal8Bit(qgetenv("CLOSING_KILL_NEW")),
            QStringLiteral("HOSTDSN"), QStringLiteral("ClosingTest"));
    ::kill(::getpid(), SIGKILL);
}

TEST(ClosingKill, KilledAtEachPointLeavesAUsableState)
{
    for (const char* point : {"copy", "deleted", "carry", "commit", "move", "mark", "repoint"}) {
        SCOPED_TRACE(point);
        Closing f;
        const QString current = f.file.path();
        ASSERT_TRUE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), current));
        platform::SettingsStore(QStringLiteral("ClosingTest"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("DataBaseFile"), current);
        closing::state().CompanyConnection.reset();
        closing::context().cnn.reset();
        const QStringList snap = snapshot(current, true);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CLOSING_KILL_AT"), QString::fromLatin1(point));
        env.insert(QStringLiteral("CLOSING_KILL_ROOT"),
                   QString::fromLocal8Bit(qgetenv("TALLEX_SETTINGS_ROOT")));
        env.insert(QStringLiteral("CLOSING_KILL_FILE"), current);
        env.insert(QStringLiteral("CLOSING_KILL_FOLDER"), f.folder);
        env.insert(QStringLiteral("CLOSING_KILL_NEW"), f.newPath);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ClosingKill.Child")});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        // The current file: its rows as before; marked only when the kill came after the mark.
        EXPECT_EQ(snapshot(current, true), snap);
        const bool marked = count(current, QStringLiteral("SELECT IsArchive FROM SysInfo")) != 0;
        EXPECT_EQ(marked, qstrcmp(point, "mark") == 0 || qstrcmp(point, "repoint") == 0);
        // A marked old file always has a complete new file beside it.
        if (marked) {
            ASSERT_TRUE(QFileInfo::exists(f.newPath));
            EXPECT_TRUE(platform::checkDatabase(f.newPath, false));
            EXPECT_EQ(count(f.newPath, QStringLiteral("SELECT count(*) FROM Gaid WHERE BranchID = 1")), 0);
        }
        // The data source and the setting name a file that opens.
        const QString named = f.source();
        EXPECT_EQ(named, qstrcmp(point, "repoint") == 0 ? f.newPath : current);
        EXPECT_TRUE(platform::checkDatabase(named)) << named.toStdString();
        EXPECT_EQ(platform::SettingsStore(QStringLiteral("ClosingTest"))
                      .value(QStringLiteral("Setting"), QStringLiteral("DataBaseFile")),
                  qstrcmp(point, "repoint") == 0 ? f.newPath : current);

        // A following closing starts cleanly and clears what the killed one left.
        closing::state().CompanyConnection = platform::Connection::open(named);
        Script s;
        closing::ClosingRun again(closing::state().CompanyConnection, f.folder, s);
        ASSERT_TRUE(again.PrepareWorkCopy(QStringLiteral("2027/01/01"), QStringLiteral("2027/12/31")))
            << again.error().toStdString();
        EXPECT_EQ(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).size(), 1);
        again.discardWorkCopy();
        closing::state().CompanyConnection.reset();
    }
}

TEST(ClosingRun, AFailedWorkCopyStopsThePreparationAndLeavesNothing)
{
    Closing f;
    closing::state().CompanyConnection.reset();
    const QByteArray hash = fileHash(f.file.path());
    closing::state().CompanyConnection = platform::Connection::open(f.file.path());
    Script s;
    closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
    run.checkpoint = [](const char* at) {
        if (qstrcmp(at, "copy") == 0)
            throw platform::Error(platform::err::DataEngine, QStringLiteral("injected"));
    };
    EXPECT_FALSE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
    EXPECT_TRUE(run.error().contains(QStringLiteral("injected")));
    EXPECT_FALSE(run.workConnection());
    EXPECT_FALSE(closing::state().WorkConnection);
    EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
    closing::state().CompanyConnection.reset();
    EXPECT_EQ(fileHash(f.file.path()), hash);
}

TEST(ClosingRun, AWorkCopyThatCannotBeRegisteredOrOpenedStopsThePreparation)
{
    // The closing's own data source cannot be written, or the work copy will not open as a
    // database: the preparation stops and says which step failed, the current file is not written
    // to and is free again, the closing's data source still leads where it led, and no copy is left.
    for (const char* failing : {"register", "open"}) {
        SCOPED_TRACE(failing);
        Closing f;
        const QString before = f.file.folder() + QStringLiteral("/BEFORE.MDB");
        platform::DataSources::registerSource(closing::WorkDataSource, closing::AccessDriver, before);
        closing::state().CompanyConnection.reset();
        const QByteArray hash = fileHash(f.file.path());
        closing::state().CompanyConnection = platform::Connection::open(f.file.path());
        const bool registering = qstrcmp(failing, "register") == 0;
        if (registering) {
            // A folder where the data sources are kept: no registration can be written.
            ASSERT_TRUE(QFile::remove(platform::DataSources::filePath()));
            ASSERT_TRUE(QDir().mkpath(platform::DataSources::filePath()));
            platform::ui::TestDriver::queueAnswer(platform::ui::vbOK);
        }
        platform::ui::TestDriver::clearShown();
        Script s;
        closing::ClosingRun run(closing::state().CompanyConnection, f.folder, s);
        run.checkpoint = [&](const char* at) {
            if (registering || qstrcmp(at, "open") != 0) return;
            QFile copy(run.workCopyPath());
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
            copy.write(QByteArray(8192, 'x'));
        };
        EXPECT_FALSE(run.PrepareWorkCopy(QStringLiteral("2026/01/01"), QStringLiteral("2026/12/31")));
        const QString error = run.error();
        EXPECT_TRUE(error.contains(registering ? QStringLiteral("تعذر تسجيل نسخة العمل: ")
                                               : QStringLiteral("تعذر فتح نسخة العمل: ")))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("الملف الحالي لم يتغير وما زال الملف الحالي.")))
            << error.toStdString();
        if (registering) {
            // The registration's own box, with the store's error.
            ASSERT_EQ(platform::ui::TestDriver::shown().size(), 1);
            EXPECT_TRUE(platform::ui::TestDriver::shown().first().prompt.startsWith(
                QStringLiteral("Error number: 75")))
                << platform::ui::TestDriver::shown().first().prompt.toStdString();
            ASSERT_TRUE(QDir(platform::DataSources::filePath()).removeRecursively());
        } else {
            EXPECT_TRUE(platform::ui::TestDriver::shown().isEmpty());
            EXPECT_EQ(platform::DataSources::dataFile(closing::WorkDataSource), before);
        }
        EXPECT_TRUE(run.workCopyPath().isEmpty());
        EXPECT_FALSE(run.workConnection());
        EXPECT_FALSE(closing::state().WorkConnection);
        EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("QV~*")}, QDir::Files).isEmpty());
        // Another process may work on the current file again.
        EXPECT_EQ(datatest::peer({QStringLiteral("open"), f.file.path()}), QStringLiteral("opened"));
        closing::state().CompanyConnection.reset();
        EXPECT_EQ(fileHash(f.file.path()), hash);
        EXPECT_EQ(count(f.file.path(), QStringLiteral("SELECT IsArchive FROM SysInfo")), 0);
    }
}
