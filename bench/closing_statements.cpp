// The closing's net result of a branch (GetNetProfitLoss: a hidden trading build inside a
// profit-and-loss build) over 2,000 trading and profit-and-loss cards four levels deep and
// 1,000,000 journal lines, against one plain SQL query that computes the same net result. The two
// must agree to the ten-thousandth. Prints the time of each path and their ratio.
#include "bench_support.h"
#include "closing/account_helpers.h"
#include "closing/closing_context.h"
#include "closing/statements.h"
#include "platform/core/currency.h"
#include "platform/data/data.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <time.h>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Elapsed milliseconds; the processor time of this thread goes to *cpu (on a busy machine the
// elapsed times scatter much more than the processor time).
double timedMs(const std::function<void()>& work, double* cpu = nullptr)
{
    const double cpu0 = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (cpu) *cpu = std::min(*cpu, threadCpuMs() - cpu0);
    return wall;
}

// Four top-level cards (two trading, two profit and loss), four children each, five grandchildren
// under each child and 24 leaves under each grandchild: 2,020 cards in four levels.
int makeChart(platform::Connection& cnn)
{
    platform::TransactionGuard tx(cnn);
    platform::Statement ins(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, "
                       "Haves, fType, StartDebit, StartCredit) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int count = 0;
    auto add = [&](const QString& no, const QString& father, int haves, int type, double d, double c) {
        ins.execute(
            {no, QStringLiteral("حساب ") + no, QStringLiteral("Account ") + no, father, haves, type, d, c});
        ++count;
    };
    auto two = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int a = 1; a <= 4; ++a) {
        const QString na = QString::number(a + 3);
        const int type = a <= 2 ? 2 : 1;
        add(na, QStringLiteral("_"), 4, type, 1234.56 * a, 987.65 * a);
        for (int b = 1; b <= 4; ++b) {
            const QString nb = na + two(b);
            add(nb, na, 5, type, 10, 20);
            for (int c = 1; c <= 5; ++c) {
                const QString nc = nb + two(c);
                add(nc, nb, 24, type, 0, 0);
                for (int d = 1; d <= 24; ++d)
                    add(nc + two(d), nc, 0, type, 0, 0);
            }
        }
    }
    tx.commit();
    return count;
}

// 100,000 entries of ten lines each on random leaves, amounts with two decimals; one entry in
// twenty unposted, dates over two years around the period.
void makeJournal(platform::Connection& cnn)
{
    platform::TransactionGuard tx(cnn);
    cnn.executeScript(QStringLiteral(
        "CREATE TEMP TABLE leaves AS SELECT ID FROM CardAcc WHERE Haves = 0 AND fType IN (1, 2);"));
    const int64_t leaves = cnn.scalar(QStringLiteral("SELECT count(*) FROM leaves")).asLong();
    cnn.executeScript(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                       "INSERT INTO Gaid (ID, GaidNo, BranchID, fDate, Done) SELECT i, i, 1, "
                       "strftime('%Y/%m/%d', '2024-10-01', '+' || (i % 500) || ' days'), CASE WHEN i % 20 = "
                       "0 THEN 0 ELSE -1 END "
                       "FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                       "INSERT INTO GaidDetails (GaidID, AccNoID, Debit, Credit) SELECT 1 + i / 10, "
                       "(SELECT ID FROM leaves WHERE rowid = 1 + (i * 7919) % %1), "
                       "CASE WHEN i % 2 = 0 THEN ((i * 104729) % 1000000) / 100.0 ELSE 0 END, "
                       "CASE WHEN i % 2 = 1 THEN ((i * 130363) % 1000000) / 100.0 ELSE 0 END FROM n;"
                       "DROP TABLE leaves;")
            .arg(leaves));
    tx.commit();
}

// The same net result in one query: opening balances of the top-level cards and the posted lines
// of the period on every trading and profit-and-loss card of the branch.
int64_t plainNet(platform::Connection& cnn, const QString& d1, const QString& d2)
{
    using platform::currencyUnitsSql;
    const QString sql =
        QStringLiteral(
            "SELECT (SELECT coalesce(SUM(%1 - %2), 0) FROM CardAcc WHERE BranchID = 1 AND fType IN (1, 2) "
            "AND fFather = '_') + (SELECT coalesce(SUM(%3 - %4), 0) FROM GaidDetails INNER JOIN Gaid ON "
            "Gaid.ID = GaidDetails.GaidID INNER JOIN CardAcc ON CardAcc.ID = GaidDetails.AccNoID WHERE "
            "CardAcc.BranchID = 1 AND CardAcc.fType IN (1, 2) AND Gaid.Done <> 0 AND Gaid.fDate >= ? "
            "AND Gaid.fDate <= ?)")
            .arg(currencyUnitsSql(QStringLiteral("StartCredit")),
                 currencyUnitsSql(QStringLiteral("StartDebit")),
                 currencyUnitsSql(QStringLiteral("GaidDetails.Credit")),
                 currencyUnitsSql(QStringLiteral("GaidDetails.Debit")));
    return cnn.scalar(sql, {d1, d2}).asLong();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("settings")).toLocal8Bit());
    QApplication app(argc, argv);

    const QString path = dir.filePath(QStringLiteral("BENCH.MDB"));
    if (!bench::copyTemplate(path)) return 1;
    auto cnn = platform::Connection::open(path);
    // The whole file fits in the page cache, so that both paths are measured on the work they do
    // and not on the disk (the machine's file cache decides that otherwise).
    cnn->executeScript(QStringLiteral("PRAGMA cache_size = -400000"));
    if (cnn->scalar(QStringLiteral("SELECT count(*) FROM Branch WHERE ID = 1")).asLong() == 0)
        cnn->execute(QStringLiteral("INSERT INTO Branch (ID, AName, EName) VALUES (1, 'الفرع', 'Branch')"));

    int cards = 0;
    const double makeMs = timedMs([&] {
        cards = makeChart(*cnn);
        closing::UpdateSubCardsID(QString(), 1, true, true, cnn);
        makeJournal(*cnn);
    });
    std::printf(
        "data: %d cards, %lld journal lines, made in %.1f s\n", cards,
        static_cast<long long>(cnn->scalar(QStringLiteral("SELECT count(*) FROM GaidDetails")).asLong()),
        makeMs / 1000);

    closing::state().CompanyConnection = cnn;
    closing::state().AmountFormat = QStringLiteral("0.00");
    closing::context().iniPath = QStringLiteral("BENCH\\CLOSING");

    const QString d1 = QStringLiteral("2025/01/01"), d2 = QStringLiteral("2025/12/31");
    double sqlMs = 1e300, netMs = 1e300, sqlCpu = 1e300, netCpu = 1e300;
    int64_t sqlNet = 0;
    platform::Currency net;
    for (int r = 0; r < 3; ++r) {
        sqlMs = std::min(sqlMs, timedMs([&] { sqlNet = plainNet(*cnn, d1, d2); }, &sqlCpu));
        netMs = std::min(netMs, timedMs([&] { net = closing::GetNetProfitLoss(1, d1, d2); }, &netCpu));
    }
    std::printf("plain SQL net result:  %10.1f ms (processor %10.1f ms)  %s\n", sqlMs, sqlCpu,
                qPrintable(platform::Currency::fromUnits(sqlNet).toString()));
    std::printf("GetNetProfitLoss:      %10.1f ms (processor %10.1f ms)  %s\n", netMs, netCpu,
                qPrintable(net.toString()));
    std::printf("ratio GetNetProfitLoss / plain SQL: %.2f elapsed, %.2f processor\n", netMs / sqlMs,
                netCpu / sqlCpu);
    if (net.units() != sqlNet) {
        std::printf("MISMATCH: the two net results differ\n");
        return 1;
    }
    return 0;
}
