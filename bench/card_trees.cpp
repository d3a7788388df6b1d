// A 20,000-card chart: loading it into the account tree browser against reading the same rows with
// plain SQL, and the full sub-card list rebuild against a recursive query doing the same writes.
// Prints the time of each path and its ratio to the baseline measured in the same run.
#include "common/card_trees.h"
#include "bench_support.h"
#include "common/FrmBrowseAcc.h"
#include "common/card_browse_rules.h"
#include "platform/data/data.h"
#include "platform/store/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <time.h>

namespace {

const QString kSettings = QStringLiteral("BENCH\\CARDS");

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The best processor time of each path, beside the best elapsed time: on a machine busy with
// other work the elapsed times scatter (waits for the disk, for a processor), the processor time
// this thread spent much less.
struct Best
{
    double wall = 1e300;
    double cpu = 1e300;
};

double timedMs(const std::function<void()>& work, Best* best = nullptr)
{
    const double cpu0 = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (best) {
        best->wall = std::min(best->wall, wall);
        best->cpu = std::min(best->cpu, threadCpuMs() - cpu0);
    }
    return wall;
}

// Five top-level cards, ten children each, ten grandchildren each, 39 leaves under each
// grandchild: 20,055 cards in four levels, numbered as the editor numbers them.
int makeChart(platform::Connection& cnn)
{
    cnn.execute(QStringLiteral("DELETE FROM CardAcc"));
    platform::TransactionGuard tx(cnn);
    platform::Statement ins(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, Haves, fType, "
                       "SubCardsID) VALUES (1, ?, ?, ?, ?, ?, ?, '')"));
    int count = 0;
    auto add = [&](const QString& no, const QString& father, int haves, int type) {
        ins.execute({no, QStringLiteral("حساب ") + no, QStringLiteral("Account ") + no, father, haves, type});
        ++count;
    };
    auto two = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int a = 1; a <= 5; ++a) {
        const QString na = QString::number(a);
        const int type = a <= 2 ? 0 : (a == 5 ? 2 : 1);
        add(na, QStringLiteral("_"), 10, type);
        for (int b = 1; b <= 10; ++b) {
            const QString nb = na + two(b);
            add(nb, na, 10, type);
            for (int c = 1; c <= 10; ++c) {
                const QString nc = nb + two(c);
                add(nc, nb, 39, type);
                for (int d = 1; d <= 39; ++d)
                    add(nc + two(d), nc, 0, type);
            }
        }
    }
    tx.commit();
    return count;
}

// Plain SQL reading the rows the browser reads, in its order.
void rawRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT AccNo, fFather, Haves, fType, AccNameA FROM CardAcc WHERE BranchID = ? "
                       "ORDER BY (fFather <> '_'), fFather, AccNo",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, 1);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i : {0, 1, 4})
            bytes += size_t(sqlite3_column_bytes(st, i));
        bytes += size_t(sqlite3_column_int(st, 2) + sqlite3_column_int(st, 3));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0) std::fprintf(stderr, "no rows read\n");
}

// Plain SQL doing the rebuild's writes: every parent's descendant list from a recursive query, then
// every leaf's own ID, in one transaction.
void rawRebuild(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // The lists go into a keyed temporary table first, so that the update finds each parent's
    // list by its number.
    const char* sql =
        "BEGIN IMMEDIATE;"
        "CREATE TEMP TABLE sub (anc TEXT COLLATE NOCASE PRIMARY KEY, list TEXT);"
        "INSERT INTO sub WITH RECURSIVE d(anc, id, no) AS ("
        " SELECT p.AccNo, c.ID, c.AccNo FROM CardAcc p"
        "  JOIN CardAcc c ON c.BranchID = 1 AND c.fFather = p.AccNo"
        "  WHERE p.BranchID = 1 AND p.Haves > 0"
        " UNION ALL"
        " SELECT d.anc, c.ID, c.AccNo FROM d JOIN CardAcc c ON c.BranchID = 1 AND c.fFather = d.no)"
        " SELECT anc, group_concat(id) FROM d GROUP BY anc;"
        "UPDATE CardAcc SET SubCardsID = sub.list FROM sub"
        " WHERE CardAcc.BranchID = 1 AND CardAcc.AccNo = sub.anc;"
        "UPDATE CardAcc SET SubCardsID = CAST(ID AS TEXT) WHERE BranchID = 1 AND Haves = 0;"
        "DROP TABLE sub;"
        "COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw rebuild failed: %s\n", error);
        sqlite3_free(error);
    }
    sqlite3_close(db);
}

// One save of a new card through the editor, from CmdSave to the selected parent (checks, write,
// sub-card rebuild, reload of the window's tree, find), against the same window's reload plus
// UpdateSubCardsID with the same arguments, measured apart; each run saves a new number.
void benchSave(common::LibraryContext& ctx, platform::SettingsStore& settings, int runs)
{
    using common::cardKey;
    const QString parent = QStringLiteral("10101");
    common::FrmBrowseAcc w(ctx);
    settings.setValue(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    w.showModeless();
    w.Option1[1]->setValue(true); // by number: the find goes to the parent
    w.Combo1->setListIndex(0);
    double save = 1e300, reload = 1e300, rebuild = 1e300;
    QString lastNo;
    for (int r = 0; r < runs; ++r) {
        w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey(parent)));
        w.MenuAcc[0]->fireClick();
        lastNo = w.txtAccNo->text();
        w.txtAccNameA->setText(QStringLiteral("حساب جديد"));
        save = std::min(save, timedMs([&] { w.CmdSave->fireClick(); }));
        const auto* selected = w.TreeView1->selectedItem();
        if (!selected || selected->key() != cardKey(parent) || !w.TreeView1->find(cardKey(lastNo)))
            std::fprintf(stderr, "the save did not end on its parent with the new card shown\n");

        settings.setValue(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
        reload = std::min(reload, timedMs([&] { w.FillTree(); }));
        rebuild = std::min(rebuild, timedMs([&] {
                               common::UpdateSubCardsID(ctx, lastNo, 1, false,
                                                        static_cast<common::CardProgress*>(nullptr), true);
                           }));
    }
    w.hide();
    std::printf("reload + UpdateSubCardsID     %8.1f ms   (%.1f + %.1f)\n", reload + rebuild, reload,
                rebuild);
    std::printf("save of a new card, CmdSave   %8.1f ms   ratio %.2f (aim <= 1.20)\n", save,
                save / (reload + rebuild));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("settings")).toLocal8Bit());
    QApplication app(argc, argv);

    // A company data file from the product's template beside the build's programs.
    const QString productDir = bench::productDir();
    const QString path = dir.filePath(QStringLiteral("BENCH.MDB"));
    if (!bench::copyTemplate(path)) return 1;

    common::LibraryContext ctx;
    ctx.libraryName = QStringLiteral("bench");
    ctx.cnn = platform::Connection::open(path);
    ctx.iniPath = kSettings;
    ctx.appPath = productDir + QLatin1Char('/');
    platform::SettingsStore settings(kSettings);
    settings.setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), QStringLiteral("1"));
    settings.setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("A"));
    const int cards = makeChart(*ctx.cnn);

    common::FrmBrowseAcc window(ctx);
    window.load();
    const int runs = 7;
    double readSql = 1e300, load = 1e300, reload = 1e300, rebuildSql = 1e300, rebuild = 1e300;
    Best readBest, loadBest, reloadBest;
    double toolsShown = 1e300, importLoad = 1e300, setupLoad = 1e300, closingLoad = 1e300;
    int32_t closingBranch = 1;
    // The paths take turns, so that a busy moment of the machine does not fall on one alone.
    for (int r = 0; r < runs; ++r) {
        readSql = std::min(readSql, timedMs([&] { rawRead(path); }, &readBest));
        // The chooser's load: a fresh window (the kept one is dropped when the tree must be
        // built again), loaded and filled.
        {
            std::unique_ptr<common::FrmBrowseAcc> fresh;
            settings.setValue(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"),
                              QStringLiteral("1"));
            // The tree's view hears of the nodes once control is back in the event loop: that
            // round is part of the load.
            load = std::min(load, timedMs(
                                      [&] {
                                          fresh = std::make_unique<common::FrmBrowseAcc>(ctx);
                                          fresh->load();
                                          fresh->FillTree();
                                          QCoreApplication::processEvents();
                                      },
                                      &loadBest));
            if (fresh->TreeView1->count() != cards + 1)
                std::fprintf(stderr, "the tree holds %d nodes for %d cards\n", fresh->TreeView1->count(),
                             cards);
        }
        // The same load in each library's build of the window.
        {
            const auto timedBuild = [&](const common::CardTreeKind& kind, bool activate) {
                std::unique_ptr<common::FrmBrowseAcc> fresh;
                settings.setValue(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"),
                                  QStringLiteral("1"));
                const double ms = timedMs([&] {
                    fresh = std::make_unique<common::FrmBrowseAcc>(ctx, kind);
                    fresh->vBrnchID = 1;
                    // Shown, as the libraries show them: their loads ask at every error, and
                    // focusing a control of a window not on screen is one.
                    fresh->showModeless();
                    if (!activate) fresh->FillTree();
                });
                if (fresh->TreeView1->count() != cards + 1)
                    std::fprintf(stderr, "a build's tree holds %d nodes for %d cards\n",
                                 fresh->TreeView1->count(), cards);
                return ms;
            };
            toolsShown = std::min(toolsShown, timedBuild(common::CardTreeKind::accounts(), true));
            importLoad = std::min(importLoad, timedBuild(common::CardTreeKind::importAccounts(ctx), true));
            setupLoad = std::min(
                setupLoad, timedBuild(common::CardTreeKind::setupAccounts(ctx, [] { return 1; }), true));
            closingLoad = std::min(
                closingLoad, timedBuild(common::CardTreeKind::closingAccounts(ctx, &closingBranch), true));
        }
        // The reload button on a window that holds the tree: emptied, then filled again.
        settings.setValue(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
        reload = std::min(reload, timedMs(
                                      [&] {
                                          window.FillTree();
                                          QCoreApplication::processEvents();
                                      },
                                      &reloadBest));
        rebuildSql = std::min(rebuildSql, timedMs([&] { rawRebuild(path); }));
        rebuild = std::min(rebuild, timedMs([&] {
                               common::UpdateSubCardsID(ctx, QString(), 1, true,
                                                        static_cast<common::CardProgress*>(nullptr), true);
                           }));
    }
    if (window.TreeView1->count() != cards + 1)
        std::fprintf(stderr, "the tree holds %d nodes for %d cards\n", window.TreeView1->count(), cards);

    std::printf("%d cards, best of %d runs\n", cards, runs);
    std::printf("read rows, plain SQL          %8.1f ms\n", readSql);
    std::printf("load into FrmBrowseAcc        %8.1f ms   ratio %.2f (aim <= 3.00)\n", load, load / readSql);
    std::printf("tools window shown and loaded %8.1f ms   (the baseline of the builds)\n", toolsShown);
    std::printf("import build's load           %8.1f ms   ratio %.2f to the tools window's (aim <= 1.20)\n",
                importLoad, importLoad / toolsShown);
    std::printf("setup build's load            %8.1f ms   ratio %.2f to the tools window's (aim <= 1.20)\n",
                setupLoad, setupLoad / toolsShown);
    std::printf("closing build's load         %8.1f ms   ratio %.2f to the tools window's (aim <= 1.20)\n",
                closingLoad, closingLoad / toolsShown);
    std::printf("reload of a loaded tree       %8.1f ms   ratio %.2f (emptying the old tree included)\n",
                reload, reload / readSql);
    std::printf("processor time: read %.1f ms, load %.1f ms (ratio %.2f), reload %.1f ms (ratio %.2f)\n",
                readBest.cpu, loadBest.cpu, loadBest.cpu / readBest.cpu, reloadBest.cpu,
                reloadBest.cpu / readBest.cpu);
    std::printf("rebuild, recursive query      %8.1f ms\n", rebuildSql);
    std::printf("UpdateSubCardsID (all)        %8.1f ms   ratio %.2f (aim <= 3.00)\n", rebuild,
                rebuild / rebuildSql);
    benchSave(ctx, settings, runs);
    return 0;
}
