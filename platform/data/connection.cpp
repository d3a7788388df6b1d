// Connection: opening a data file, bound statements, transactions and the engine's functions.
#include "platform/data/connection.h"
#include "platform/data/journal_vfs.h"

#include "platform/core/conversions.h"
#include "platform/data/file_lock.h"
#include "platform/data/foreign_file.h"
#include "platform/data/file_lock_p.h"
#include "platform/data/kill_hook.h"
#include "platform/data/sql_util_p.h"
#include "platform/data/statement.h"
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace platform {

using detail::raiseEngine;

namespace {

constexpr size_t kCacheSize = 48;

Variant argValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Variant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return Variant::null();
    }
}

// Val(x): the classic numeric reading of x's text; NULL stays NULL so that aggregates skip it.
void sqlVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, Val(argValue(argv[0])));
}

// Nz(x) gives '' when x is NULL, Nz(x, y) gives y.
void sqlNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

} // namespace

std::shared_ptr<Connection> Connection::open(const QString& path, const OpenOptions& options)
{
    if (!options.create && !QFileInfo(path).isFile())
        throw Error(err::DataEngine, QStringLiteral("Could not find file '%1'.").arg(path),
                    QStringLiteral("SQLite"));

    std::shared_ptr<Connection> c(new Connection);
    c->m_path = path;
    c->m_readOnly = options.readOnly;
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly) flags |= SQLITE_OPEN_CREATE;
    const char* vfs = options.bufferedJournal ? detail::bufferedJournalVfs() : nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c->m_db, flags, vfs);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(c->m_db ? sqlite3_errmsg(c->m_db) : sqlite3_errstr(rc));
        throw Error(err::DataEngine, msg + QStringLiteral(": ") + path, QStringLiteral("SQLite"));
    }
    sqlite3_extended_result_codes(c->m_db, 1);
    // A file from elsewhere may ask for write-ahead logging: the engine would make its "-shm" and
    // "-wal" beside it at the first read. No file of ours does, so it is refused unread.
    detail::refuseWalFile(c->m_db, path);
    // The file's schema may not run functions with side effects, nor SQL change the engine's own
    // records of the file.
    sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    if (options.lock == OpenOptions::Lock::Shared && !FileInUseLock::ownHoldCovers(path)) {
        c->m_lock = FileInUseLock::tryAcquire(path, FileInUseLock::Mode::Shared);
        if (!c->m_lock) throw FileInUseError(path, QStringLiteral("SQLite"));
    } else {
        c->m_inodeUser = detail::pinFile(path);
    }

    c->setBusyTimeout(options.busyTimeoutMs);
    // Shared folders: the rollback journal works where WAL does not.
    c->executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    // Before any statement of ours reads a table: a view, trigger or virtual table in place of one
    // would run whatever its maker wrote (or run without end) at every read or write of it.
    detail::refuseForeignSchema(c->m_db, path);
    if (!options.durable) c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    c->executeScript(options.foreignKeys ? QStringLiteral("PRAGMA foreign_keys=ON")
                                         : QStringLiteral("PRAGMA foreign_keys=OFF"));

    const int fnFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(c->m_db, "Val", 1, fnFlags, nullptr, sqlVal, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c->m_db, "Nz", 1, fnFlags, nullptr, sqlNz, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c->m_db, "Nz", 2, fnFlags, nullptr, sqlNz, nullptr, nullptr, nullptr);
    testhooks::watchConnection(c->m_db);
    return c;
}

Connection::~Connection()
{
    for (CacheEntry& e : m_cache)
        sqlite3_finalize(e.stmt);
    m_cache.clear();
    if (m_db) sqlite3_close_v2(m_db); // rolls back an open transaction
    m_db = nullptr;
    // Only now, with SQLite's descriptors closed, may ours go.
    m_lock.reset();
    if (m_inodeUser >= 0) detail::unpinFile(m_inodeUser);
}

void Connection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    sqlite3_busy_timeout(m_db, ms);
}

void Connection::raiseLastError(const QString& context) const
{
    raiseEngine(m_db, sqlite3_errcode(m_db), context);
}

sqlite3_stmt* Connection::cachedStatement(const QString& sql)
{
    for (size_t i = 0; i < m_cache.size(); ++i) {
        CacheEntry& e = m_cache[i];
        if (!e.inUse && e.sql == sql) {
            e.inUse = true;
            if (i > 0) std::swap(m_cache[i], m_cache[i - 1]); // frequently used ones move to the front
            return i > 0 ? m_cache[i - 1].stmt : e.stmt;
        }
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) raiseEngine(m_db, rc);
    if (!st) // only blanks or comments
        raiseEngine(m_db, SQLITE_MISUSE, QStringLiteral("empty statement"));
    if (m_cache.size() >= kCacheSize) {
        for (size_t i = m_cache.size(); i-- > 0;) {
            if (!m_cache[i].inUse) {
                sqlite3_finalize(m_cache[i].stmt);
                m_cache.erase(m_cache.begin() + qsizetype(i));
                break;
            }
        }
    }
    m_cache.push_back({sql, st, true});
    return st;
}

void Connection::releaseCachedStatement(sqlite3_stmt* st)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (CacheEntry& e : m_cache) {
        if (e.stmt == st) {
            e.inUse = false;
            return;
        }
    }
}

int64_t Connection::execute(const QString& sql, const Params& params)
{
    QList<Variant> flat;
    const QString text = detail::expandLists(sql, params, flat);
    detail::CachedUse use{*this, cachedStatement(text)};
    int rc = detail::bindAll(use.st, flat);
    if (rc != SQLITE_OK) raiseEngine(m_db, rc);
    const int64_t before = sqlite3_total_changes64(m_db);
    while ((rc = sqlite3_step(use.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) raiseEngine(m_db, rc);
    // changes() keeps the count of the last INSERT/UPDATE/DELETE even after other statements.
    return sqlite3_total_changes64(m_db) == before ? 0 : sqlite3_changes64(m_db);
}

void Connection::executeScript(const QString& sql)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString text = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(msg);
        throw detail::EngineError(rc, text);
    }
}

Variant Connection::scalar(const QString& sql, const Params& params)
{
    QList<Variant> flat;
    const QString text = detail::expandLists(sql, params, flat);
    detail::CachedUse use{*this, cachedStatement(text)};
    int rc = detail::bindAll(use.st, flat);
    if (rc != SQLITE_OK) raiseEngine(m_db, rc);
    rc = sqlite3_step(use.st);
    if (rc == SQLITE_ROW) return detail::columnValue(use.st, 0);
    if (rc != SQLITE_DONE) raiseEngine(m_db, rc);
    return {};
}

int64_t Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}
int64_t Connection::changes() const
{
    return sqlite3_changes64(m_db);
}

Statement Connection::prepare(const QString& sql)
{
    return Statement(shared_from_this(), sql);
}

void Connection::beginAt(const char* outerSql)
{
    // The engine ends a transaction by itself after some failures: follow it.
    if (m_depth > 0 && sqlite3_get_autocommit(m_db)) m_depth = 0;
    if (m_depth == 0)
        executeScript(QString::fromLatin1(outerSql));
    else
        executeScript(QStringLiteral("SAVEPOINT tallex_sp%1").arg(m_depth));
    ++m_depth;
}

void Connection::begin()
{
    beginAt("BEGIN");
}
void Connection::beginImmediate()
{
    beginAt("BEGIN IMMEDIATE");
}

void Connection::commit()
{
    if (m_depth > 0 && sqlite3_get_autocommit(m_db)) {
        m_depth = 0;
        throw Error(err::DataEngine, QStringLiteral("The transaction was already rolled back by the engine"),
                    QStringLiteral("SQLite"));
    }
    if (m_depth == 0)
        throw Error(err::DataEngine, QStringLiteral("No transaction is open"), QStringLiteral("SQLite"));
    if (m_depth == 1)
        executeScript(QStringLiteral("COMMIT")); // on failure (busy) the transaction stays open
    else
        executeScript(QStringLiteral("RELEASE tallex_sp%1").arg(m_depth - 1));
    --m_depth;
}

void Connection::rollback()
{
    if (m_depth > 0 && sqlite3_get_autocommit(m_db)) {
        m_depth = 0; // already undone by the engine
        return;
    }
    if (m_depth == 0)
        throw Error(err::DataEngine, QStringLiteral("No transaction is open"), QStringLiteral("SQLite"));
    if (m_depth == 1) {
        --m_depth;
        executeScript(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("tallex_sp%1").arg(m_depth - 1);
        --m_depth;
        executeScript(QStringLiteral("ROLLBACK TO ") + sp + QStringLiteral("; RELEASE ") + sp);
    }
}

TransactionGuard::TransactionGuard(Connection& cnn, Mode mode) : m_cnn(cnn)
{
    if (mode == Mode::Immediate)
        cnn.beginImmediate();
    else
        cnn.begin();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_active) return;
    try {
        m_cnn.rollback();
    } catch (...) {
        // The engine undoes an unfinished transaction when the connection closes in any case.
    }
}

void TransactionGuard::commit()
{
    if (!m_active)
        throw Error(err::DataEngine, QStringLiteral("The transaction is no longer open"),
                    QStringLiteral("SQLite"));
    m_cnn.commit();
    m_active = false;
}

void TransactionGuard::rollback()
{
    if (!m_active) return;
    m_active = false;
    m_cnn.rollback();
}

} // namespace platform
