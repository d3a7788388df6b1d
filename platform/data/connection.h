// platform::Connection: one open SQLite data file, with bound statements and transactions.
#pragma once

#include "platform/core/error.h"
#include "platform/core/variant.h"
#include "platform/data/data_types.h"
#include "platform/data/statement.h"
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class FileInUseLock;

// How long a connection through which documents are saved waits for another program's lock on
// the file: a save takes its table's flag lock (given up after 15 s) and then writes, so a reader's
// long query or another workstation's commit delays the save within this time and never refuses it
// sooner. Every connection a save goes through (the host's and the importer's) waits this long.
constexpr int kSaveBusyTimeoutMs = 30000;

// How a connection is opened. Every failure of this layer raises platform::Error; unless said
// otherwise the number is err::DataEngine and the description is the engine's own message.
struct OpenOptions
{
    enum class Lock {
        Shared, // normal: a shared file-in-use lock for the connection's life
        None,   // only for code that already holds the file exclusively (FileInUseLock)
    };
    bool create = false;      // create the file when missing (only where creating it is the job)
    bool readOnly = false;    // SQLITE_OPEN_READONLY
    int busyTimeoutMs = 5000; // how long a statement waits for another process's lock
    bool foreignKeys = true;  // PRAGMA foreign_keys: relations declared in the schema are enforced
    // false only for scratch files made afresh for every use (an import's work copy): commits are
    // not flushed to the disk (PRAGMA synchronous=OFF). A crash of the process still loses nothing
    // committed; a crash of the machine can spoil the file, which its next use makes again.
    bool durable = true;
    // The journal's small writes gathered into larger ones (journal_vfs.h): for transactions
    // that rewrite most of the file.
    bool bufferedJournal = false;
    Lock lock = Lock::Shared;
};

// An open data file. Shared through std::shared_ptr (libraries keep the host's connection as a
// shared reference); closed when the last reference goes. Not for use from several threads.
//
// On open: the file must exist unless options.create is set (a missing file raises DataEngine
// "Could not find file '<path>'." and nothing is created); a file that is not made the way this
// product makes its files raises ForeignFileError (foreign_file.h) before any statement of ours
// runs over it: one whose header asks for write-ahead logging (refused before the engine reads it,
// so no "-shm" or "-wal" appears beside it), or one whose schema holds a view, a trigger or a
// virtual table; the engine's defensive mode is on and the schema is not trusted to call
// functions; the rollback journal is used
// (journal_mode=DELETE: WAL does not work on shared network folders); a busy timeout is set;
// foreign keys are switched on; the engine's functions Val(x) and Nz(x[, y]) are registered
// (Val as platform::Val, returning a double, NULL for NULL so that aggregates skip it; Nz gives
// y, or '' without y, when x is NULL); and a
// shared file-in-use lock is taken for the connection's life (see file_lock.h), so that work that
// replaces or compacts the file sees it in use. Opening a file that another process holds
// exclusively raises err::FileAlreadyOpen (55) with "File already in use".
//
// Transactions nest: begin()/beginImmediate() when a transaction is already open starts a
// savepoint; commit() releases the innermost level and rollback() undoes it only. Only the
// outermost begin decides between BEGIN (deferred) and BEGIN IMMEDIATE; an inner beginImmediate()
// is a plain savepoint (start the outer one IMMEDIATE when a read-modify-write is inside it).
// commit()/rollback() with no open transaction raise err::DataEngine. Do not issue BEGIN/COMMIT
// through execute(); use these members or TransactionGuard.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    static std::shared_ptr<Connection> open(const QString& path, const OpenOptions& options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }
    sqlite3* handle() const { return m_db; }

    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Runs one statement with bound parameters ("?" placeholders, in order; a ValueList expands
    // its placeholder). Returns the rows it changed (0 for statements that change none). Rows a
    // query returns are stepped over and dropped: use Recordset, scalar() or Statement to read.
    int64_t execute(const QString& sql, const Params& params = {});
    // Runs several statements separated by ";" without parameters (schema scripts).
    void executeScript(const QString& sql);
    // The first column of the first row; Empty when the query gives no row.
    Variant scalar(const QString& sql, const Params& params = {});

    // Rowid of the last row this connection inserted.
    int64_t lastInsertId() const;
    // Rows changed by the last statement.
    int64_t changes() const;

    // A prepared statement for repeated use with new values (no value lists: bind one by one).
    Statement prepare(const QString& sql);

    // Transactions (see the class comment for nesting).
    void begin();
    void beginImmediate();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    int transactionDepth() const { return m_depth; }

    // Raises the engine's last error of this connection (number err::DataEngine).
    [[noreturn]] void raiseLastError(const QString& context = {}) const;

    // Internal: statements prepared by this layer, cached by text and reset after each use.
    sqlite3_stmt* cachedStatement(const QString& sql);
    void releaseCachedStatement(sqlite3_stmt* st);

private:
    Connection() = default;
    void beginAt(const char* outerSql);

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    int m_busyTimeoutMs = 5000;
    int m_depth = 0;
    std::unique_ptr<FileInUseLock> m_lock;
    struct CacheEntry
    {
        QString sql;
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    std::vector<CacheEntry> m_cache;
    int m_inodeUser = -1;
};

// Rolls the transaction back when it leaves scope without commit(); never throws from the
// destructor (a failing rollback there is swallowed: the engine has already undone the work).
class TransactionGuard
{
public:
    enum class Mode { Deferred, Immediate };
    explicit TransactionGuard(Connection& cnn, Mode mode = Mode::Deferred);
    explicit TransactionGuard(const std::shared_ptr<Connection>& cnn, Mode mode = Mode::Deferred)
        : TransactionGuard(*cnn, mode)
    {
    }
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    Connection& m_cnn;
    bool m_active = true;
};

} // namespace platform
