// The lookup window over 50,000 items: filling it against reading the same rows with plain SQL, and
// one keystroke's search over the fetched rows against running the same LIKE condition.
// Prints the time of each path and its ratio to the baseline measured in the same run.
#include "bench_support.h"
#include "platform/data/data.h"
#include "platform/store/settings_store.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

// The same key serves as ctx.iniPath and as the SettingsStore section written in main, so the
// window reads the language set there.
const QString kSettings = QStringLiteral("BENCH\\LOOKUP");
constexpr int Items = 50000;

// Inserts Items rows in one transaction with one prepared statement. CategoryNo is zero-padded to
// six digits (i = 42 gives "I000042"). The name is word i % 6, the fixed middle word and i.
// AQuantity is i % 97.
void makeItems(platform::Connection& cnn)
{
    platform::TransactionGuard tx(cnn);
    platform::Statement ins(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO Category (CategoryNo, BranchID, AName, EName, AQuantity) "
                       "VALUES (?, 1, ?, ?, ?)"));
    const QStringList words = {QStringLiteral("تفاح"), QStringLiteral("موز"),    QStringLiteral("تمر"),
                               QStringLiteral("عنب"),  QStringLiteral("برتقال"), QStringLiteral("رمان")};
    for (int i = 0; i < Items; ++i)
        ins.execute({QStringLiteral("I%1").arg(i, 6, 10, QLatin1Char('0')),
                     words[i % words.size()] + QStringLiteral(" صنف ") + QString::number(i),
                     QStringLiteral("Item %1").arg(i), double(i % 97)});
    tx.commit();
}

// Plain SQL reading `sql` to the end, touching every column.
int64_t rawRead(const QString& path, const char* sql)
{
    // Opens read-only, steps to the end and sums every column's byte count so each value is
    // actually fetched. Returns the row count, and complains when no bytes were read at all.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int64_t rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            bytes += size_t(sqlite3_column_bytes(st, i));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0) std::fprintf(stderr, "no rows read\n");
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QApplication and the window run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // The settings root points into the temporary directory and is set before QApplication is
    // created.
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("settings")).toLocal8Bit());
    QApplication app(argc, argv);

    const QString productDir = bench::productDir();
    const QString path = dir.filePath(QStringLiteral("BENCH.MDB"));
    // Without the template company file there is nothing to measure, so the run ends with 1.
    if (!bench::copyTemplate(path)) return 1;

    common::LibraryContext ctx;
    ctx.libraryName = QStringLiteral("bench");
    ctx.cnn = platform::Connection::open(path);
    ctx.iniPath = kSettings;
    ctx.appPath = productDir + QLatin1Char('/');
    platform::SettingsStore(kSettings).setValue(QStringLiteral("Setting"), QStringLiteral("Language"),
                                                QStringLiteral("A"));
    makeItems(*ctx.cnn);

    // These are owned by main. The library holds only pointers to them, so they must outlive lib
    // and every window built on it.
    QString where, table;
    platform::Params params;
    bool dbl = false;
    tools::lookups::LookupLibrary lib;
    lib.ctx = &ctx;
    lib.browseWhere = &where;
    lib.browseTable = &table;
    lib.whereParams = &params;
    lib.gridDblClicked = &dbl;
    where = QStringLiteral("BRANCHID = 1");
    table = QStringLiteral("CATEGORY");

    // The same columns, condition and order as the window's fill, so the raw read is a
    // like-for-like baseline.
    const char* fillSql =
        "Select CategoryID,ANAME,CATEGORYNO,AQuantity From CATEGORY WHERE BRANCHID = 1 Order By "
        "CATEGORYNO";
    // The pattern is the third word of makeItems' list, the middle word and "1", anywhere in the
    // name. It matches items with i % 6 == 2 whose number starts with 1, such as i = 14.
    const char* likeSql = "Select CategoryID,ANAME,CATEGORYNO,AQuantity From CATEGORY WHERE BRANCHID = 1 AND "
                          "ANAME LIKE '%تمر صنف 1%' Order By CATEGORYNO";
    const int runs = 5;
    double readSql = 1e300, fill = 1e300, likeQuery = 1e300, search = 1e300;
    int64_t filled = 0, found = 0, likeRows = 0;
    for (int r = 0; r < runs; ++r) {
        // The raw read is timed again in every run, alternating with the window's work, and only
        // the best time is kept.
        readSql = std::min(readSql, bench::timedMs([&] { rawRead(path, fillSql); }));
        // A new window is made and loaded in every run, with its fields set before load().
        tools::lookups::FrmBrowseM w(lib);
        w.IdField = QStringLiteral("CategoryID");
        w.NameField = w.NameColumn = w.NameOrder = QStringLiteral("ANAME");
        w.NoField = w.NoColumn = w.NoOrder = QStringLiteral("CATEGORYNO");
        w.ThirdField = QStringLiteral("AQuantity");
        w.ThirdTitle = QStringLiteral("الكمية");
        w.BrowseCnn = ctx.cnn;
        w.load();
        w.setHoldFilling(true);
        w.Combo2->setList(0, QStringLiteral("رقم الصنف"));
        w.Combo2->setList(1, QStringLiteral("اسم الصنف"));
        w.Combo2->setListIndex(1);
        w.Combo1->setListIndex(0);
        w.setHoldFilling(false);
        // The filling as the entry runs it: the query, the grid over its rows, the first item's units.
        fill = std::min(fill, bench::timedMs([&] { w.FillGrid(); }));
        // Compared after the loop with Items, using the last run's count.
        filled = w.result()->recordCount();

        // likeRows is assigned inside the timed lambda, so the last run's value is the one checked
        // against found.
        likeQuery = std::min(likeQuery, bench::timedMs([&] { likeRows = rawRead(path, likeSql); }));
        // One keystroke: the last character of "تمر صنف 1" typed, the rows filtered and counted.
        w.Text1->setText(QStringLiteral("تمر صنف 1"));
        // Only the filtering is timed. Setting the text is done before the clock starts.
        search = std::min(search, bench::timedMs([&] { w.applySearch(); }));
        found = w.result()->recordCount();
        w.unload();
    }
    // The checks only print to stderr and do not change the exit code.
    if (filled != Items) std::fprintf(stderr, "the grid holds %lld rows\n", static_cast<long long>(filled));
    if (found != likeRows)
        std::fprintf(stderr, "the search found %lld rows, the query %lld\n", static_cast<long long>(found),
                     static_cast<long long>(likeRows));

    std::printf("%d items, best of %d runs\n", Items, runs);
    std::printf("read rows, plain SQL          %8.1f ms\n", readSql);
    // The fill is compared with the raw read, and the search with the raw LIKE query, each pair
    // measured within the same runs.
    std::printf("FillGrid of FrmBrowseM        %8.1f ms   ratio %.2f (aim <= 3.00)\n", fill, fill / readSql);
    std::printf("LIKE query, plain SQL         %8.1f ms   (%lld rows)\n", likeQuery,
                static_cast<long long>(likeRows));
    std::printf("search over the fetched rows  %8.1f ms   ratio %.2f (aim <= 1.00)\n", search,
                search / likeQuery);
    return 0;
}
