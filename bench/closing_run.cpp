// The year-end closing of one branch of two (ClosingRun: the work copy, the deletes, the sub-card
// lists, the carry-forward, the quantities, the move and the archive mark) on a generated year of
// 20,000 cards, 1,000,000 journal lines and 200,000 document rows, with the trading balances kept
// so that there is no result to place. The baseline does the same work as plain SQL on a copy of the
// same file: the backup copy, the deletes, one GROUP BY over the journal lines for the carry-forward,
// one statement each for the lists and the quantities, then the move and the mark. Both new files
// must hold the same balances, lists and quantities. Prints the seconds of each path (the best of
// two rounds, or of the number of rounds given, run in either order in turn), their steps, and the
// ratio.
#include "closing/closing_run.h"
#include "bench_support.h"
#include "closing/closing_context.h"
#include "closing/data_helpers.h"
#include "platform/core/currency.h"
#include "platform/data/compaction.h"
#include "platform/data/data.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

using platform::currencyUnitsSql;

const QString YearStart = QStringLiteral("2026/01/01");
const QString YearEnd = QStringLiteral("2026/12/31");

// A Currency column's value from whole ten-thousandths, as Currency::toVariant writes it.
QString fromUnits(const QString& units)
{
    return QStringLiteral("(CASE WHEN (%1) % 10000 = 0 THEN (%1) / 10000 ELSE (%1) / 10000.0 END)")
        .arg(units);
}

// Four top-level cards (two of the balance sheet, one trading, one profit and loss), five children
// each, ten grandchildren under each child and 99 leaves under each grandchild: 20,024 cards in
// four levels for branch 1; branch 2 gets the first three levels and ten leaves under each
// grandchild (2,224 cards).
int makeChart(platform::Connection& cnn)
{
    platform::TransactionGuard tx(cnn);
    platform::Statement ins(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, "
                       "Haves, fType, Credit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    int count = 0;
    auto two = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int branch : {1, 2}) {
        const int leaves = branch == 1 ? 99 : 10;
        auto add = [&](const QString& no, const QString& father, int haves, int type, int credit) {
            ins.execute({int64_t(branch), no, QStringLiteral("حساب ") + no, QStringLiteral("Account ") + no,
                         father, haves, type, credit});
            ++count;
        };
        for (int a = 1; a <= 4; ++a) {
            const QString na = QString::number(a);
            const int type = a <= 2 ? 0 : a == 3 ? 2 : 1;
            const int credit = a == 2 ? 1 : 0;
            add(na, QStringLiteral("_"), 5, type, credit);
            for (int b = 1; b <= 5; ++b) {
                const QString nb = na + two(b);
                add(nb, na, 10, type, credit);
                for (int c = 1; c <= 10; ++c) {
                    const QString nc = nb + two(c);
                    add(nc, nb, leaves, type, credit);
                    for (int d = 1; d <= leaves; ++d)
                        add(nc + two(d), nc, 0, type, credit);
                }
            }
        }
    }
    tx.commit();
    return count;
}

// 100,000 entries of ten lines each on branch 1's leaves and 1,000 of ten lines on branch 2's, one
// entry in twenty unposted; 20,000 sale and purchase invoices with nine lines each (200,000 rows, one
// in five of branch 2); items, transfers both ways, receipts and work-table rows.
void makeYear(platform::Connection& cnn)
{
    platform::TransactionGuard tx(cnn);
    cnn.executeScript(QStringLiteral(
        "CREATE TEMP TABLE leaves1 AS SELECT ID FROM CardAcc WHERE Haves = 0 AND BranchID = 1;"
        "CREATE TEMP TABLE leaves2 AS SELECT ID FROM CardAcc WHERE Haves = 0 AND BranchID = 2;"));
    const int64_t n1 = cnn.scalar(QStringLiteral("SELECT count(*) FROM leaves1")).asLong();
    const int64_t n2 = cnn.scalar(QStringLiteral("SELECT count(*) FROM leaves2")).asLong();
    cnn.executeScript(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 101000) "
            "INSERT INTO Gaid (ID, GaidNo, BranchID, fDate, Done) SELECT i, i, CASE WHEN i <= 100000 "
            "THEN 1 ELSE 2 END, strftime('%Y/%m/%d', '2025-01-01', '+' || (i % 365) || ' days'), "
            "CASE WHEN i % 20 = 0 THEN 0 ELSE -1 END FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1009999) "
            "INSERT INTO GaidDetails (GaidID, AccNoID, Debit, Credit) SELECT 1 + i / 10, "
            "CASE WHEN i < 1000000 THEN (SELECT ID FROM leaves1 WHERE rowid = 1 + (i * 7919) % %1) "
            "ELSE (SELECT ID FROM leaves2 WHERE rowid = 1 + (i * 7919) % %2) END, "
            "CASE WHEN i % 2 = 0 THEN ((i * 104729) % 1000000) / 100.0 ELSE 0 END, "
            "CASE WHEN i % 2 = 1 THEN ((i * 130363) % 1000000) / 100.0 ELSE 0 END FROM n;"
            "DROP TABLE leaves1; DROP TABLE leaves2;")
            .arg(n1)
            .arg(n2));
    // Opening balances on one leaf in seven, on either side.
    cnn.executeScript(QStringLiteral(
        "UPDATE CardAcc SET StartDebit = CASE WHEN ID % 2 = 0 THEN (ID * 37 % 100000) / 100.0 ELSE 0 END, "
        "StartCredit = CASE WHEN ID % 2 = 1 THEN (ID * 53 % 100000) / 100.0 ELSE 0 END "
        "WHERE Haves = 0 AND ID % 7 = 0;"
        "UPDATE CardAcc SET StartDebit = 0 WHERE StartDebit IS NULL;"
        "UPDATE CardAcc SET StartCredit = 0 WHERE StartCredit IS NULL;"));
    // The year's movements of each card, its subtree's posted lines, as posting keeps them.
    cnn.executeScript(
        QStringLiteral(
            "CREATE TEMP TABLE mv (id INTEGER PRIMARY KEY, d INTEGER, c INTEGER);"
            "INSERT INTO mv SELECT l.AccNoID, SUM(%1), SUM(%2) FROM GaidDetails l JOIN Gaid g ON g.ID = "
            "l.GaidID WHERE g.Done <> 0 GROUP BY l.AccNoID;"
            "CREATE TEMP TABLE tot AS WITH RECURSIVE anc(leaf, id) AS (SELECT ID, ID FROM CardAcc UNION ALL "
            "SELECT anc.leaf, p.ID FROM anc JOIN CardAcc k ON k.ID = anc.id JOIN CardAcc p ON p.BranchID = "
            "k.BranchID AND p.AccNo = k.fFather) SELECT anc.id AS id, SUM(mv.d) AS d, SUM(mv.c) AS c "
            "FROM anc JOIN mv ON mv.id = anc.leaf GROUP BY anc.id;"
            "UPDATE CardAcc SET BalanceDebit = %3, BalanceCredit = %4 FROM tot WHERE CardAcc.ID = tot.id;"
            "UPDATE CardAcc SET BalanceDebit = 0, BalanceCredit = 0 WHERE ID NOT IN (SELECT id FROM tot);"
            "DROP TABLE mv; DROP TABLE tot;")
            .arg(currencyUnitsSql(QStringLiteral("l.Debit")), currencyUnitsSql(QStringLiteral("l.Credit")),
                 fromUnits(QStringLiteral("tot.d")), fromUnits(QStringLiteral("tot.c"))));
    cnn.executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO SaleInvoice (ID, InvoiceNo, BranchID) SELECT i, i, CASE WHEN i % 5 = 0 THEN 2 ELSE 1 "
        "END FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 89999) "
        "INSERT INTO SInvSData (InvoiceID, Quantity) SELECT 1 + i / 9, 1 + i % 7 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO BuyInvoice (ID, InvoiceNo, BranchID) SELECT i, i, CASE WHEN i % 5 = 0 THEN 2 ELSE 1 "
        "END FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 89999) "
        "INSERT INTO BInvData (InvoiceID, Quantity) SELECT 1 + i / 9, 1 + i % 5 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO Category (CategoryNo, BranchID, AQuantity, IQuantity) SELECT 'C' || i, 1 + i % 2, "
        "i % 97, 1 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO Transfer (ID, FromBranchID, ToBranchID) SELECT i, 1 + i % 2, 2 - i % 2 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
        "INSERT INTO TransferData (TransferID, Quantity) SELECT 1 + i / 5, 1 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO Receipt (ID, BranchID) SELECT i, 1 + i % 2 FROM n;"
        "INSERT INTO ReceiptDetails (ReceiptID) SELECT ID FROM Receipt;"
        "INSERT INTO BookMark (InvType, InvID) VALUES (1, 2);"
        "INSERT INTO CurrentUsers DEFAULT VALUES;"
        "UPDATE SysInfo SET StartYear = '2025/01/01', EndYear = '2025/12/31', IsArchive = 0;"));
    tx.commit();
}

// The seconds between named points of a run, printed as one line.
struct Steps
{
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    QStringList parts;
    void at(const char* name)
    {
        const auto now = std::chrono::steady_clock::now();
        parts << QStringLiteral("%1 %2")
                     .arg(QLatin1String(name))
                     .arg(std::chrono::duration<double>(now - last).count(), 0, 'f', 2);
        last = now;
    }
};

// The document tables the closing clears by branch, each with its lines and their key.
struct DocTable
{
    const char *header, *lines, *key;
};
constexpr DocTable kDocs[] = {
    {"SaleInvoice", "SInvSData", "InvoiceID"},
    {"BuyInvoice", "BInvData", "InvoiceID"},
    {"BuyOrder", "BuyOrderData", "BuyOrderID"},
    {"DamagedCategory", "DamagedData", "DamagedID"},
    {"Gaid", "GaidDetails", "GaidID"},
    {"Inventory", "InventoryData", "InventoryID"},
    {"JobOrder", "JobOrderData", "JobOrderID"},
    {"Offer", "OfferData", "OfferID"},
    {"Payment", "PaymentDetails", "PaymentID"},
    {"Quotation", "QuotationData", "QuotationID"},
    {"RBuyInvoice", "RBInvData", "InvoiceID"},
    {"Receipt", "ReceiptDetails", "ReceiptID"},
    {"ReceiptBill", nullptr, nullptr},
    {"RRBill", nullptr, nullptr},
    {"RSaleInvoice", "RSInvSData", "InvoiceID"},
    {"RSMBill", "RSMBillData", "RSMBillID"},
    {"RTOBill", "RToBillData", "RToBillID"},
    {"SMBill", "SMBillData", "SMBillID"},
    {"StatmentNo", nullptr, nullptr},
    {"TOBill", "ToBillData", "ToBillID"},
};

// The same closing of branch 1 as plain SQL, from the current file `current` into `newPath`.
void plainClosing(const QString& current, const QString& folder, const QString& newPath, Steps& steps)
{
    auto cnn = platform::Connection::open(current);
    const QString work = folder + QStringLiteral("QV~PLAIN.TMP");
    platform::backupInto(*cnn, work);
    steps.at("copy");
    {
        auto w = platform::Connection::open(work);
        platform::TransactionGuard tx(w, platform::TransactionGuard::Mode::Immediate);
        // The carry-forward: one GROUP BY over the branch's posted lines, rolled up to every
        // ancestor, then every card of the branch in one UPDATE.
        w->executeScript(
            QStringLiteral(
                "CREATE TEMP TABLE mv (id INTEGER PRIMARY KEY, d INTEGER, c INTEGER);"
                "INSERT INTO mv SELECT l.AccNoID, SUM(%1), SUM(%2) FROM GaidDetails l JOIN Gaid g ON g.ID = "
                "l.GaidID WHERE g.BranchID = 1 AND g.Done <> 0 GROUP BY l.AccNoID;"
                "CREATE TEMP TABLE tot (id INTEGER PRIMARY KEY, d INTEGER, c INTEGER);"
                "INSERT INTO tot WITH RECURSIVE anc(leaf, id) AS (SELECT id, id FROM mv UNION ALL SELECT "
                "anc.leaf, p.ID FROM anc JOIN CardAcc k ON k.ID = anc.id JOIN CardAcc p ON p.BranchID = 1 "
                "AND "
                "p.AccNo = k.fFather) SELECT anc.id, SUM(mv.d), SUM(mv.c) FROM anc JOIN mv ON mv.id = "
                "anc.leaf GROUP BY anc.id;")
                .arg(currencyUnitsSql(QStringLiteral("l.Debit")),
                     currencyUnitsSql(QStringLiteral("l.Credit"))));
        steps.at("group");
        // The deletes.
        for (const DocTable& t : kDocs) {
            const QString h = QString::fromLatin1(t.header);
            if (t.lines)
                w->execute(
                    QStringLiteral("DELETE FROM [%1] WHERE [%2] IN (SELECT ID FROM [%3] WHERE BranchID = 1)")
                        .arg(QString::fromLatin1(t.lines), QString::fromLatin1(t.key), h));
            w->execute(QStringLiteral("DELETE FROM [%1] WHERE BranchID = 1").arg(h));
        }
        w->executeScript(QStringLiteral(
            "DELETE FROM TransferData WHERE TransferID IN (SELECT ID FROM Transfer WHERE FromBranchID = 1);"
            "DELETE FROM Transfer WHERE FromBranchID = 1;"
            "DELETE FROM BookMark; DELETE FROM CurrentUsers; DELETE FROM DetailsRep; DELETE FROM Report_D;"
            "DELETE FROM Report_H;"));
        steps.at("deletes");
        // The lists: every parent's descendants, every leaf itself.
        w->executeScript(QStringLiteral(
            "UPDATE CardAcc SET SubCardsID = l.ids FROM (WITH RECURSIVE d(top, id, accNo) AS (SELECT ID, ID, "
            "AccNo FROM CardAcc WHERE BranchID = 1 AND Haves > 0 UNION ALL SELECT d.top, k.ID, k.AccNo FROM "
            "d JOIN CardAcc k ON k.BranchID = 1 AND k.fFather = d.accNo) SELECT top, group_concat(id) AS "
            "ids FROM d WHERE id <> top GROUP BY top) AS l WHERE CardAcc.ID = l.top;"
            "UPDATE CardAcc SET SubCardsID = CAST(ID AS TEXT) WHERE BranchID = 1 AND Haves = 0;"));
        steps.at("lists");
        // The carry-forward itself: the net of opening and movements on its side, movements cleared
        // (the trading balances kept).
        const QString d = QStringLiteral("(%1 + coalesce((SELECT d FROM tot WHERE tot.id = CardAcc.ID), 0))")
                              .arg(currencyUnitsSql(QStringLiteral("StartDebit")));
        const QString c = QStringLiteral("(%1 + coalesce((SELECT c FROM tot WHERE tot.id = CardAcc.ID), 0))")
                              .arg(currencyUnitsSql(QStringLiteral("StartCredit")));
        w->execute(QStringLiteral("UPDATE CardAcc SET StartDebit = CASE WHEN %1 > %2 THEN %3 ELSE 0 END, "
                                  "StartCredit = CASE WHEN %2 > %1 THEN %4 ELSE 0 END, BalanceDebit = 0, "
                                  "BalanceCredit = 0 WHERE BranchID = 1")
                       .arg(d, c, fromUnits(d + u'-' + c), fromUnits(c + u'-' + d)));
        w->execute(QStringLiteral("UPDATE Category SET IQuantity = AQuantity WHERE BranchID = 1"));
        w->execute(QStringLiteral("UPDATE SysInfo SET StartYear = ?, EndYear = ?"), {YearStart, YearEnd});
        w->executeScript(QStringLiteral("DROP TABLE temp.mv; DROP TABLE temp.tot;"));
        tx.commit();
        steps.at("carry+commit");
    }
    // The move, never over an existing file, then the mark.
    if (::link(QFile::encodeName(work).constData(), QFile::encodeName(newPath).constData()) != 0 ||
        ::unlink(QFile::encodeName(work).constData()) != 0)
        throw platform::Error(platform::err::PathFileAccess, QStringLiteral("move failed"));
    steps.at("move");
    platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);
    cnn->execute(QStringLiteral("UPDATE SysInfo SET IsArchive = -1"));
    tx.commit();
    steps.at("mark");
}

// The product's closing of branch 1, the option box ticked: it asks only the start question.
struct Ticked : closing::ClosingQuestions
{
    bool confirmStart() override { return true; }
    bool carryResult(const QString&, platform::Currency) override { return true; }
    bool keepTradingBalances(const QString&) override { return true; }
    std::optional<QString> placeResult(int32_t, platform::Currency) override { return std::nullopt; }
    int confirmDropped() override { return 2; }
    bool retryFiscalYear(const QString&) override { return false; }
};

bool productClosing(const QString& current, const QString& folder, const QString& newPath, Steps& steps,
                    platform::ui::Label* status)
{
    // The run writes the account being carried to the window's status line, as from the window.
    closing::setStatusLabel(status);
    closing::state().CompanyConnection = platform::Connection::open(current);
    Ticked answers;
    bool done = false;
    {
        closing::ClosingRun run(closing::state().CompanyConnection, folder, answers);
        // Each point closes the step before it: "open" the copy and its check, "deleted" the
        // fiscal year and the deletes, "carry" the lists, "commit" the carry-forward and the
        // quantities, "move" the move and the new file's check.
        run.checkpoint = [&](const char* at) { steps.at(at); };
        if (run.PrepareWorkCopy(YearStart, YearEnd))
            done = run.run({{1, QStringLiteral("الفرع الأول")}}, true, newPath, QStringLiteral("BENCHDSN"),
                           QStringLiteral("BENCH\\CLOSING")) == closing::ClosingOutcome::Done;
        steps.at("end");
        if (!done) std::fprintf(stderr, "closing failed: %s\n", qPrintable(run.error()));
    }
    closing::state().CompanyConnection.reset();
    closing::state().WorkConnection.reset();
    closing::setStatusLabel(nullptr);
    return done;
}

// What both closings must leave alike: every card's balances and list, every item's quantities,
// and the rows of the document tables.
QStringList outcome(const QString& path)
{
    auto cnn = platform::Connection::open(path);
    QStringList out;
    platform::Statement cards(
        cnn,
        QStringLiteral("SELECT BranchID, AccNo, %1, %2, %3, %4, SubCardsID FROM CardAcc ORDER BY BranchID, "
                       "AccNo")
            .arg(currencyUnitsSql(QStringLiteral("StartDebit")),
                 currencyUnitsSql(QStringLiteral("StartCredit")),
                 currencyUnitsSql(QStringLiteral("BalanceDebit")),
                 currencyUnitsSql(QStringLiteral("BalanceCredit"))));
    while (cards.step()) {
        // A list's order is the builder's; its members are what counts.
        QStringList ids = cards.column(6).isNull() ? QStringList() : cards.column(6).toString().split(u',');
        std::sort(ids.begin(), ids.end());
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(cards.column(0).toString(), cards.column(1).toString(), cards.column(2).toString(),
                        cards.column(3).toString(), cards.column(4).toString(), cards.column(5).toString(),
                        ids.join(u','));
    }
    platform::Statement items(
        cnn, QStringLiteral("SELECT CategoryNo, BranchID, IQuantity FROM Category ORDER BY CategoryID"));
    while (items.step())
        out << items.column(0).toString() + u'|' + items.column(1).toString() + u'|' +
                   items.column(2).toString();
    for (const DocTable& t : kDocs) {
        out << QString::fromLatin1(t.header) + u'=' +
                   cnn->scalar(QStringLiteral("SELECT count(*) FROM [%1]").arg(QString::fromLatin1(t.header)))
                       .toString();
        if (t.lines)
            out << QString::fromLatin1(t.lines) + u'=' +
                       cnn->scalar(
                              QStringLiteral("SELECT count(*) FROM [%1]").arg(QString::fromLatin1(t.lines)))
                           .toString();
    }
    for (const char* t : {"Transfer", "TransferData", "BookMark", "CurrentUsers"})
        out << QString::fromLatin1(t) + u'=' +
                   cnn->scalar(QStringLiteral("SELECT count(*) FROM [%1]").arg(QString::fromLatin1(t)))
                       .toString();
    out << cnn->scalar(QStringLiteral("SELECT StartYear || EndYear || IsArchive FROM SysInfo")).toString();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("settings")).toLocal8Bit());
    QApplication app(argc, argv);
    closing::context().iniPath = QStringLiteral("BENCH\\CLOSING");

    const QString made = dir.filePath(QStringLiteral("YEAR.MDB"));
    if (!bench::copyTemplate(made)) return 1;
    int cards = 0;
    const double makeMs = bench::timedMs([&] {
        auto cnn = platform::Connection::open(made);
        if (cnn->scalar(QStringLiteral("SELECT count(*) FROM Branch")).asLong() == 0)
            cnn->execute(QStringLiteral("INSERT INTO Branch (ID, AName, EName) VALUES (1, 'الفرع الأول', "
                                        "'First branch'), (2, 'الفرع الثاني', 'Second branch')"));
        if (cnn->scalar(QStringLiteral("SELECT count(*) FROM SysInfo")).asLong() == 0)
            cnn->execute(QStringLiteral("INSERT INTO SysInfo (StartYear) VALUES ('2025/01/01')"));
        cards = makeChart(*cnn);
        makeYear(*cnn);
    });
    {
        auto cnn = platform::Connection::open(made);
        std::printf(
            "data: %d cards, %lld journal lines, %lld document rows, %.0f MB, made in %.1f s\n", cards,
            static_cast<long long>(cnn->scalar(QStringLiteral("SELECT count(*) FROM GaidDetails")).asLong()),
            static_cast<long long>(
                cnn->scalar(
                       QStringLiteral("SELECT (SELECT count(*) FROM SaleInvoice) + (SELECT count(*) FROM "
                                      "SInvSData) + (SELECT count(*) FROM BuyInvoice) + (SELECT "
                                      "count(*) FROM BInvData)"))
                    .asLong()),
            double(QFile(made).size()) / 1e6, makeMs / 1000);
    }

    // Each path on its own copy of the year, in its own data folder; the copies are made before
    // either is timed, so both read the file from the same cache.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 2;
    // A shown window with a status line, as the closing window has.
    platform::ui::Form window(QStringLiteral("BenchStatus"));
    auto* status = window.add<platform::ui::Label>(QStringLiteral("lblStatus"));
    status->move(120, 120, 4080, 315);
    window.showModeless();
    double plainMs = 1e300, productMs = 1e300;
    QStringList plainOut, productOut;
    for (int r = 0; r < rounds; ++r) {
        const QString plainDir = dir.filePath(QStringLiteral("plain%1/").arg(r));
        const QString productDir = dir.filePath(QStringLiteral("product%1/").arg(r));
        QDir().mkpath(plainDir);
        QDir().mkpath(productDir);
        if (!QFile::copy(made, plainDir + QStringLiteral("YEAR.MDB")) ||
            !QFile::copy(made, productDir + QStringLiteral("YEAR.MDB")))
            return 1;
        Steps plainSteps, productSteps;
        bool ok = false;
        auto plain = [&] {
            plainSteps = Steps();
            plainMs = std::min(plainMs, bench::timedMs([&] {
                                   plainClosing(plainDir + QStringLiteral("YEAR.MDB"), plainDir,
                                                plainDir + QStringLiteral("NEW.MDB"), plainSteps);
                               }));
        };
        auto product = [&] {
            productSteps = Steps();
            productMs = std::min(productMs, bench::timedMs([&] {
                                     ok = productClosing(productDir + QStringLiteral("YEAR.MDB"), productDir,
                                                         productDir + QStringLiteral("NEW.MDB"), productSteps,
                                                         status);
                                 }));
        };
        // Each round in the other order, so that neither path always runs on a warmer machine.
        if (r % 2 == 0) {
            plain();
            product();
        } else {
            product();
            plain();
        }
        std::printf("  plain steps (s):   %s\n", qPrintable(plainSteps.parts.join(QStringLiteral(", "))));
        std::printf("  product steps (s): %s\n", qPrintable(productSteps.parts.join(QStringLiteral(", "))));
        if (!ok) return 1;
        if (r == 0) {
            plainOut = outcome(plainDir + QStringLiteral("NEW.MDB"));
            productOut = outcome(productDir + QStringLiteral("NEW.MDB"));
            if (outcome(plainDir + QStringLiteral("YEAR.MDB")) !=
                outcome(productDir + QStringLiteral("YEAR.MDB"))) {
                std::printf("MISMATCH: the two archived files differ\n");
                return 1;
            }
        }
        QDir(plainDir).removeRecursively();
        QDir(productDir).removeRecursively();
    }
    std::printf("plain SQL closing:  %8.2f s\n", plainMs / 1000);
    std::printf("ClosingRun:         %8.2f s\n", productMs / 1000);
    std::printf("ratio ClosingRun / plain SQL: %.2f\n", productMs / plainMs);
    if (plainOut != productOut) {
        int shown = 0;
        for (qsizetype i = 0; i < std::min(plainOut.size(), productOut.size()) && shown < 5; ++i)
            if (plainOut[i] != productOut[i]) {
                std::printf("  plain   %s\n  product %s\n", qPrintable(plainOut[i].left(200)),
                            qPrintable(productOut[i].left(200)));
                ++shown;
            }
        std::printf("MISMATCH: the two new files differ (%lld and %lld rows)\n",
                    static_cast<long long>(plainOut.size()), static_cast<long long>(productOut.size()));
        return 1;
    }
    return 0;
}
