// Bulk inserts through the data layer against raw SQLite C API inserts of the same rows.
// Prints the time of each path and its ratio to the raw baseline measured in the same run.
#include "platform/data/data.h"
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The number of rows every path inserts, and the count that timed() expects to find afterwards
// with count(*).
constexpr int kRows = 200000;
// Each file gets this table through the data layer's executeScript in freshFile, so all three
// paths start from the same schema and column declarations.
const char* kSchema =
    "CREATE TABLE Item (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) COLLATE NOCASE, "
    "Price DOUBLE, Qty LONG, fActive YESNO)";
// The four placeholders are bound in the order Name, Price, Qty, fActive. ID is left out so that
// AUTOINCREMENT assigns it.
const char* kInsert = "INSERT INTO Item (Name, Price, Qty, fActive) VALUES (?, ?, ?, ?)";

// The same rows for every path, made before the clocks start.
struct Rows
{
    // Index i of both vectors holds row i. The QString in text is built from the same std::string
    // as utf8, so the raw path and the data-layer paths insert the same characters.
    std::vector<std::string> utf8;
    std::vector<QString> text;
    Rows()
    {
        for (int i = 0; i < kRows; ++i) {
            // Each name is one fixed word, a space and the row number, so row 7 ends in " 7".
            const std::string s = "صنف " + std::to_string(i);
            utf8.push_back(s);
            text.push_back(QString::fromStdString(s));
        }
    }
    // The column values are pure functions of the row index. For example, i = 10 gives price 2.5,
    // i = 1234 gives qty 234, and active is true only for multiples of 3.
    static double price(int i) { return i * 0.25; }
    static long long qty(int i) { return i % 1000; }
    static bool active(int i) { return i % 3 == 0; }
};

// Names the file from n (n = 3 gives bench3.MDB), opens it with create set and runs kSchema on it.
// The connection is not kept.
QString freshFile(QTemporaryDir& dir, int n)
{
    const QString path = dir.filePath(QStringLiteral("bench%1.MDB").arg(n));
    OpenOptions o;
    o.create = true;
    Connection::open(path, o)->executeScript(QString::fromLatin1(kSchema));
    return path;
}

void rawInsert(const QString& path, const Rows& rows)
{
    sqlite3* db = nullptr;
    // The raw connection is opened without SQLite's per-connection mutex and waits up to 5000 ms
    // on a locked file instead of failing at once.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once and reused for every row, with sqlite3_reset between steps. Each row rebinds
    // all four parameters, so no value carries over from the previous row.
    sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const std::string& name = rows.utf8[size_t(i)];
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes for the binding.
        sqlite3_bind_text(st, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, Rows::price(i));
        sqlite3_bind_int64(st, 3, Rows::qty(i));
        // True is written as -1 and false as 0.
        sqlite3_bind_int(st, 4, Rows::active(i) ? -1 : 0);
        // A failed step is only reported and the loop goes on. A short table then shows up in
        // timed()'s row count check.
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    // All kRows inserts share the one transaction opened by BEGIN above.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The same inserts through the data layer's Statement, inside a TransactionGuard that is committed
// after the last row.
void statementInsert(const QString& path, const Rows& rows)
{
    auto cnn = Connection::open(path);
    Statement ins(cnn, QString::fromLatin1(kInsert));
    TransactionGuard tx(cnn);
    for (int i = 0; i < kRows; ++i) {
        ins.bind(1, rows.text[size_t(i)]);
        ins.bind(2, Rows::price(i));
        // The cast to int64_t picks that bind overload for the long long from qty.
        ins.bind(3, int64_t(Rows::qty(i)));
        ins.bind(4, Variant(Rows::active(i)));
        ins.execute();
    }
    tx.commit();
}

// Row by row through a Recordset on Item: addNew, the four fields assigned by name, then update,
// all inside one guarded transaction.
void recordsetInsert(const QString& path, const Rows& rows)
{
    auto cnn = Connection::open(path);
    Recordset rs(cnn, QStringLiteral("Item"));
    TransactionGuard tx(cnn);
    for (int i = 0; i < kRows; ++i) {
        rs.addNew();
        rs[QStringLiteral("Name")] = rows.text[size_t(i)];
        rs[QStringLiteral("Price")] = Rows::price(i);
        rs[QStringLiteral("Qty")] = Rows::qty(i);
        rs[QStringLiteral("fActive")] = Rows::active(i);
        rs.update();
    }
    tx.commit();
}

// Only fn's call lies between t0 and t1, so making the file, checking its rows and removing it are
// not timed. fileNo is incremented so every call gets a new file. The result is in milliseconds.
double timed(QTemporaryDir& dir, int& fileNo, const Rows& rows,
             const std::function<void(const QString&, const Rows&)>& fn)
{
    const QString path = freshFile(dir, fileNo++);
    const auto t0 = std::chrono::steady_clock::now();
    fn(path, rows);
    const auto t1 = std::chrono::steady_clock::now();
    auto check = Connection::open(path);
    if (check->scalar(QStringLiteral("SELECT count(*) FROM Item")).asLong() != kRows)
        std::fprintf(stderr, "wrong row count in %s\n", qPrintable(path));
    // The checking connection is released before the file is removed.
    check.reset();
    QFile::remove(path);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const Rows rows;
    int fileNo = 0;
    const int runs = 5;
    // Starting at 1e300 lets the first std::min keep the first measured time.
    double raw = 1e300, prepared = 1e300, recordset = 1e300;
    // The paths take turns, so that a busy moment of the machine does not fall on one alone.
    for (int r = 0; r < runs; ++r) {
        raw = std::min(raw, timed(dir, fileNo, rows, rawInsert));
        prepared = std::min(prepared, timed(dir, fileNo, rows, statementInsert));
        recordset = std::min(recordset, timed(dir, fileNo, rows, recordsetInsert));
    }
    std::printf("%d rows, one transaction each, best of %d runs\n", kRows, runs);
    std::printf("raw SQLite C API          %8.1f ms\n", raw);
    // Both ratios divide by the raw time from the same run, so a value of 1.25 means 25% slower
    // than the raw C API.
    std::printf("Statement (prepared)      %8.1f ms   ratio %.2f (aim <= 1.25)\n", prepared, prepared / raw);
    std::printf("Recordset AddNew/Update   %8.1f ms   ratio %.2f (aim <= 2.00)\n", recordset,
                recordset / raw);
    return 0;
}
