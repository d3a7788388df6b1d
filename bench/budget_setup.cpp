// Opening the balance-sheet account selection on a 20,000-card chart with 2,000 chosen cards (the
// rebuild of the branch's working rows and the four trees) against reading the same rows with plain
// SQL in the same run. Prints the time of each path and its ratio to the baseline.
#include "bench_support.h"
#include "platform/data/data.h"
#include "platform/store/settings_store.h"
#include "tools/accounts/FrmBudgetSetup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

const QString kSettings = QStringLiteral("BENCH\\BUDGET");

// Five top-level cards (the first two on the debit side, the others on the credit side), ten
// children each, ten grandchildren each, 39 leaves under each grandchild: 20,055 cards of the
// balance-sheet kind. Chosen: on the debit side card 1, three of its children and the whole
// subtrees of their grandchildren (1,204 cards); on the credit side card 3, two of its children and
// theirs (803 cards).
int makeChart(platform::Connection& cnn)
{
    cnn.execute(QStringLiteral("DELETE FROM CardAcc"));
    cnn.execute(QStringLiteral("DELETE FROM BudgetSetup"));
    platform::TransactionGuard tx(cnn);
    platform::Statement ins(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, "
                       "Haves, fType, Credit, BudgetSelect, SubCardsID) "
                       "VALUES (1, ?, ?, ?, ?, ?, 0, ?, ?, '')"));
    int count = 0;
    auto add = [&](const QString& no, const QString& father, int haves, int credit, bool chosen) {
        ins.execute({no, QStringLiteral("حساب ") + no, QStringLiteral("Account ") + no, father, haves, credit,
                     chosen ? -1 : 0});
        ++count;
    };
    auto two = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int a = 1; a <= 5; ++a) {
        const QString na = QString::number(a);
        const int credit = a <= 2 ? 0 : 1;
        const int chosenChildren = a == 1 ? 3 : (a == 3 ? 2 : 0);
        add(na, QStringLiteral("_"), 10, credit, chosenChildren > 0);
        for (int b = 1; b <= 10; ++b) {
            const QString nb = na + two(b);
            const bool chosen = b <= chosenChildren;
            add(nb, na, 10, credit, chosen);
            for (int c = 1; c <= 10; ++c) {
                const QString nc = nb + two(c);
                add(nc, nb, 39, credit, chosen);
                for (int d = 1; d <= 39; ++d)
                    add(nc + two(d), nc, 0, credit, chosen);
            }
        }
    }
    tx.commit();
    return count;
}

// Plain SQL reading what the window reads: the marked cards it copies, and the rows of the four
// trees.
void rawRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* queries[] = {
        "SELECT AccNo, AccNameA, AccNameE, Credit, fFather, Haves, BranchID FROM CardAcc "
        "WHERE BranchID = 1 AND BudgetSelect <> 0",
        "SELECT AccNo, AccNameA, AccNameE, fFather, Haves FROM CardAcc WHERE BranchID = 1 AND fType = 0 "
        "AND Credit = 0 ORDER BY fFather, AccNo",
        "SELECT AccNo, AccNameA, AccNameE, fFather, Haves FROM CardAcc WHERE BranchID = 1 AND BudgetSelect "
        "<> 0 "
        "AND Credit = 0 ORDER BY fFather, AccNo",
        "SELECT AccNo, AccNameA, AccNameE, fFather, Haves FROM CardAcc WHERE BranchID = 1 AND fType = 0 "
        "AND Credit = 1 ORDER BY fFather",
        "SELECT AccNo, AccNameA, AccNameE, fFather, Haves FROM CardAcc WHERE BranchID = 1 AND BudgetSelect "
        "<> 0 "
        "AND Credit = 1 ORDER BY fFather, AccNo",
    };
    size_t bytes = 0;
    for (const char* sql : queries) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i : {0, 1, 3})
                bytes += size_t(sqlite3_column_bytes(st, i));
            bytes += size_t(sqlite3_column_int(st, 4));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (bytes == 0) std::fprintf(stderr, "no rows read\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("settings")).toLocal8Bit());
    QApplication app(argc, argv);

    const QString productDir = bench::productDir();
    const QString path = dir.filePath(QStringLiteral("BENCH.MDB"));
    if (!bench::copyTemplate(path)) return 1;

    common::LibraryContext ctx;
    ctx.libraryName = QStringLiteral("bench");
    ctx.cnn = platform::Connection::open(path);
    ctx.iniPath = kSettings;
    ctx.appPath = productDir + QLatin1Char('/');
    platform::SettingsStore settings(kSettings);
    settings.setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("A"));
    const int cards = makeChart(*ctx.cnn);
    const int64_t chosen =
        ctx.cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM CardAcc WHERE BudgetSelect <> 0")).toLong();

    const int runs = 5;
    double readSql = 1e300, open = 1e300;
    // The paths take turns, so that a busy moment of the machine does not fall on one alone.
    for (int r = 0; r < runs; ++r) {
        readSql = std::min(readSql, bench::timedMs([&] { rawRead(path); }));
        std::unique_ptr<tools::accounts::FrmBudgetSetup> w;
        // Loaded (the working rows rebuilt), shown and activated (the four trees filled); the
        // trees' views hear of the nodes once control is back in the event loop.
        open = std::min(open, bench::timedMs([&] {
                            w = std::make_unique<tools::accounts::FrmBudgetSetup>(ctx);
                            w->vBranchID = 1;
                            w->showModeless();
                            QCoreApplication::processEvents();
                        }));
        const int nodes = w->TreeView1[0]->count() + w->TreeView2[0]->count() + w->TreeView1[1]->count() +
                          w->TreeView2[1]->count();
        if (nodes != cards + int(chosen) + 4)
            std::fprintf(stderr, "the trees hold %d nodes for %d cards and %lld chosen\n", nodes, cards,
                         static_cast<long long>(chosen));
        w->unload();
    }
    std::printf("%d cards, %lld chosen, best of %d runs\n", cards, static_cast<long long>(chosen), runs);
    std::printf("read rows, plain SQL          %8.1f ms\n", readSql);
    std::printf("open FrmBudgetSetup           %8.1f ms   ratio %.2f (aim <= 5.00)\n", open, open / readSql);
    return 0;
}
