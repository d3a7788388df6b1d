// ExclusiveFileHold: a connection in exclusive locking mode that keeps every other one out.
#include "platform/data/file_hold.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/kill_hook.h"
#include "platform/data/sql_util_p.h"
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Pages written back per step of the online backup; the destination's transaction spans them all.
constexpr int kPagesPerStep = 4096;

struct BackupHandle
{
    sqlite3_backup* b = nullptr;
    ~BackupHandle()
    {
        if (b) sqlite3_backup_finish(b);
    }
};

} // namespace

ExclusiveFileHold::~ExclusiveFileHold() = default;

std::unique_ptr<ExclusiveFileHold> ExclusiveFileHold::tryTake(const QString& path, int busyTimeoutMs)
{
    OpenOptions o;
    o.lock = OpenOptions::Lock::None; // our own lock is the caller's business
    o.busyTimeoutMs = busyTimeoutMs;
    // What a hold is taken for (compaction, writing stored contents back) rewrites the whole file.
    o.bufferedJournal = true;
    std::unique_ptr<ExclusiveFileHold> hold(new ExclusiveFileHold);
    hold->m_path = path;
    hold->m_cnn = Connection::open(path, o);
    sqlite3* db = hold->m_cnn->handle();
    // BEGIN EXCLUSIVE waits for readers and writers to finish, and its first read rolls back a
    // hot journal. The first time in the normal locking mode, which deletes that journal at the
    // end; then in the exclusive locking mode, in which the engine keeps the lock after the
    // transaction, until the connection closes.
    auto exclusiveRead = [&] {
        int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        // A file that is no database says so only when a page is read.
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    };
    int rc = exclusiveRead();
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = exclusiveRead();
    if (rc == SQLITE_OK) return hold;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return nullptr;
    detail::raiseEngine(db, rc, path);
}

std::unique_ptr<ExclusiveFileHold> ExclusiveFileHold::take(const QString& path, int busyTimeoutMs)
{
    auto hold = tryTake(path, busyTimeoutMs);
    if (!hold) throw FileInUseError(path);
    return hold;
}

void ExclusiveFileHold::copyTo(const QString& destination)
{
    if (!QFile::copy(m_path, destination))
        throw Error(err::PermissionDenied, QStringLiteral("Cannot copy %1 to %2").arg(m_path, destination));
}

void ExclusiveFileHold::overwriteWith(const QString& source)
{
    OpenOptions o;
    o.readOnly = true;
    o.lock = OpenOptions::Lock::None; // a file of the caller's own
    auto from = Connection::open(source, o);
    sqlite3* db = m_cnn->handle();
    BackupHandle h;
    h.b = sqlite3_backup_init(db, "main", from->handle(), "main");
    if (!h.b) detail::raiseEngine(db, sqlite3_errcode(db), m_path);
    for (;;) {
        // A crash test that stops the write-back midway needs more than one step.
        const int pages = testhooks::killPointChosen("overwrite-step") ? 2 : kPagesPerStep;
        const int rc = sqlite3_backup_step(h.b, pages);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_OK) detail::raiseEngine(db, rc, m_path);
        testhooks::killPoint("overwrite-step");
    }
    const int rc = sqlite3_backup_finish(h.b);
    h.b = nullptr;
    if (rc != SQLITE_OK) detail::raiseEngine(db, rc, m_path);
}

void syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString journalOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString real = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    return real + QStringLiteral("-journal");
}

bool hasJournal(const QString& path)
{
    const QFileInfo journal(journalOf(path));
    return journal.exists() && journal.size() > 0;
}

const QList<std::pair<QString, QStringList>>& companyFileCore()
{
    // Tables and columns that the template had before any upgrade added to it, so that a backup
    // of an old file still counts; each is one the programs cannot work without.
    static const QList<std::pair<QString, QStringList>> core = {
        {QStringLiteral("SysInfo"), {QStringLiteral("Name"), QStringLiteral("StartYear"), QStringLiteral("EndYear"),
                                     QStringLiteral("CalndrType")}},
        {QStringLiteral("CardAcc"), {QStringLiteral("ID"), QStringLiteral("BranchID"), QStringLiteral("AccNo"),
                                     QStringLiteral("AccNameA"), QStringLiteral("fFather"), QStringLiteral("fType")}},
        {QStringLiteral("Branch"), {QStringLiteral("ID")}},
        {QStringLiteral("Gaid"), {QStringLiteral("ID"), QStringLiteral("GaidNo"), QStringLiteral("BranchID")}},
        {QStringLiteral("GaidDetails"), {QStringLiteral("GaidID"), QStringLiteral("AccNoID")}},
        {QStringLiteral("Category"), {QStringLiteral("CategoryID"), QStringLiteral("CategoryNo")}},
        {QStringLiteral("SaleInvoice"), {QStringLiteral("ID"), QStringLiteral("InvoiceNo")}},
        {QStringLiteral("BuyInvoice"), {QStringLiteral("ID"), QStringLiteral("InvoiceNo")}},
        {QStringLiteral("LockTables"), {QStringLiteral("TableName")}},
        {QStringLiteral("Report_D"), {}},
        {QStringLiteral("Report_H"), {}},
    };
    return core;
}

bool hasCompanyFileShape(const QString& path)
{
    // An empty file would open as an empty database; it is no company file, and nothing here may
    // give it a header. Nor is a file that does not start as a database does.
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(err::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
        if (f.read(16) != QByteArray("SQLite format 3", 16)) return false;
    }
    OpenOptions o;
    // A hot journal needs a read-write opening to read the file as last committed.
    o.readOnly = !hasJournal(path);
    o.lock = OpenOptions::Lock::None; // a read that disturbs no one
    auto cnn = Connection::open(path, o);
    for (const auto& [table, columns] : companyFileCore()) {
        // Tables only: a view of that name does not hold the rows.
        if (cnn->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' "
                                       "AND name = ? COLLATE NOCASE"),
                        {table})
                .toLong() != 1)
            return false;
        for (const QString& column : columns)
            if (cnn->scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ? "
                                           "COLLATE NOCASE"),
                            {table, column})
                    .toLong() != 1)
                return false;
    }
    return true;
}

bool isCompanyDataFile(const QString& path)
{
    try {
        return QFileInfo(path).isFile() && hasCompanyFileShape(path);
    } catch (const Error&) {
        return false;
    }
}

} // namespace platform
