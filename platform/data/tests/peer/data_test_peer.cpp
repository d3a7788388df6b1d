// A second process on a data file for the data layer's tests; prints one answer per command.
//   hold <file>    open a Connection, print "ready", keep it until stdin closes
//   probe <file>   "inuse" when the file cannot be taken exclusively, else "free"
//   write <file>   "busy" when BEGIN IMMEDIATE cannot start at once, else "ok" (rolled back)
//   open <file>    "opened", or "error <number>" when Connection::open fails
//   count <file> <table>   the number of rows (waits up to 5 s for locks)
//   compact-loop <file>    compact the file in place again and again until killed
//   compact <file>         compact the file in place once, print "compacted"
//   overwrite <file> <src> write the contents of the database src into the file, print "written"
//   crash <file> <table> [buffered|buffered-nosync]
//                          change every row of the table in a transaction that spills into the
//                          file, then die by SIGKILL before the commit (leaves a hot journal);
//                          buffered: through the layer that gathers the journal's writes, with
//                          the usual syncs or with none
#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/data/journal_vfs.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sqlite3.h>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const std::string cmd = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        if (cmd == "hold") {
            auto cnn = platform::Connection::open(file);
            std::cout << "ready" << std::endl;
            std::string line;
            while (std::getline(std::cin, line)) {
            }
            return 0;
        }
        if (cmd == "probe") {
            auto lock = platform::FileInUseLock::tryExclusive(file);
            std::cout << (lock ? "free" : "inuse") << std::endl;
            return 0;
        }
        if (cmd == "compact-loop") {
            std::cout << "compacting" << std::endl;
            for (;;)
                platform::compactInPlace(file);
        }
        if (cmd == "compact") {
            platform::compactInPlace(file);
            std::cout << "compacted" << std::endl;
            return 0;
        }
        if (cmd == "overwrite" && argc > 3) {
            platform::ExclusiveFileHold::take(file)->overwriteWith(QString::fromLocal8Bit(argv[3]));
            std::cout << "written" << std::endl;
            return 0;
        }
        if (cmd == "open") {
            auto cnn = platform::Connection::open(file);
            std::cout << "opened" << std::endl;
            return 0;
        }
    } catch (const platform::Error& e) {
        std::cout << "error " << e.number() << std::endl;
        return 0;
    }
    const std::string layer = argc > 4 ? argv[4] : "";
    const char* vfs = layer.rfind("buffered", 0) == 0 ? platform::detail::bufferedJournalVfs() : nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK) return 3;
    if (layer == "buffered-nosync") sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (cmd == "write") {
        sqlite3_busy_timeout(db, 0);
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        std::cout << (rc == SQLITE_OK ? "ok" : (rc == SQLITE_BUSY ? "busy" : "fail")) << std::endl;
        if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (cmd == "crash" && argc > 3) {
        // A tiny cache makes the engine write changed pages into the file before the commit.
        sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN", nullptr, nullptr, nullptr);
        const std::string sql = std::string("UPDATE \"") + argv[3] + "\" SET Name = 'changed'";
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        std::cout << (rc == SQLITE_OK ? "changed" : "fail") << std::endl;
        ::raise(SIGKILL);
    } else if (cmd == "count" && argc > 3) {
        sqlite3_busy_timeout(db, 5000);
        const std::string sql = std::string("SELECT count(*) FROM \"") + argv[3] + "\"";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            std::cout << sqlite3_column_int64(st, 0) << std::endl;
        else
            std::cout << "fail " << sqlite3_errmsg(db) << std::endl;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return 0;
}
