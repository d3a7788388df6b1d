// Compaction into a new file (VACUUM INTO) and checked replacement of a file by renaming.
#include "platform/data/compaction.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/data/kill_hook.h"
#include "platform/data/sql_util_p.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kTempMark = QStringLiteral(".~tmp");

// Files up to this size are compacted in memory (the compacted copy is at most as large).
constexpr qint64 kMemoryBuildLimit = 512LL * 1024 * 1024;

// A writer killed in the middle of a transaction leaves a hot journal, which only a connection
// that may write can roll back: a read-only one fails with "attempt to write a readonly
// database". Reading the file once through a read-write connection rolls it back.
void rollBackInterruptedWrite(const QString& source)
{
    if (!hasJournal(source)) return;
    try {
        OpenOptions o;
        o.lock = OpenOptions::Lock::None; // the caller holds the lock it needs
        auto cnn = Connection::open(source, o);
        cnn->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const Error& e) {
        throw Error(err::DataEngine,
                    QStringLiteral("The file %1 needs recovery from an interrupted write: %2")
                        .arg(source, e.description()),
                    QStringLiteral("SQLite"));
    }
}

// Removes what compactions and replacements of path that were killed before their rename left
// beside it ("<file>.~tmpXXXX" and its journal), except keep. Only called while the file is held
// exclusively: every writer of such a file holds a lock on the file while it writes.
int removeTemporariesOf(const QString& path, const QString& keep = {})
{
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    int removed = 0;
    // Compared as text, not as a name filter: a file name may hold "[" or "*" itself.
    const QString prefix = fi.fileName() + kTempMark;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) continue;
        const QString full = folder + QLatin1Char('/') + name;
        if (!kept.isEmpty() && (full == kept || full.startsWith(kept + QLatin1Char('-')))) continue;
        if (QFile::remove(full)) ++removed;
    }
    return removed;
}

void compactWith(const QString& source, const QString& destination, OpenOptions::Lock lock)
{
    if (QFileInfo::exists(destination))
        throw Error(err::FileExists, QStringLiteral("File already exists: %1").arg(destination));
    rollBackInterruptedWrite(source);
    OpenOptions o;
    o.readOnly = true;
    o.lock = lock;
    auto cnn = Connection::open(source, o);
    cnn->execute(QStringLiteral("VACUUM INTO ?"), {destination});
}

// The engine's answers that mean the file it reads is damaged. A record whose header or cell
// claims a size of gigabytes makes the engine try to allocate it ("out of memory") or refuse it
// as too big, though the machine has memory to spare: the file, not the machine, is at fault.
// A file that is no database at all ("file is not a database") is another matter: it cannot be
// opened, and says so as such.
bool isDamageCode(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

QString damageDescription(const QString& path, const QStringList& faults)
{
    QString text = QStringLiteral("The file is damaged: %1").arg(path);
    for (const QString& f : faults)
        text += QLatin1Char('\n') + f;
    return text;
}

// Faults named in the description; the check lists up to a hundred, the first few say enough.
constexpr int kFaultsKept = 5;

} // namespace

DamagedFileError::DamagedFileError(const QString& path, const QStringList& faults)
    : Error(err::DataEngine, damageDescription(path, faults), QStringLiteral("SQLite")), m_path(path),
      m_faults(faults)
{
}

bool isDamageError(const Error& e)
{
    if (dynamic_cast<const DamagedFileError*>(&e)) return true;
    if (const auto* engine = dynamic_cast<const detail::EngineError*>(&e)) return isDamageCode(engine->resultCode());
    if (e.number() != err::DataEngine) return false;
    // A few layers hand the engine's words on in an error of their own: its fixed texts for the
    // same codes tell them apart.
    for (const int rc : {SQLITE_CORRUPT, SQLITE_NOMEM, SQLITE_TOOBIG}) {
        if (e.description().startsWith(QString::fromUtf8(sqlite3_errstr(rc)))) return true;
    }
    return e.description().startsWith(QLatin1String("malformed database schema"));
}

void requireIntact(Connection& cnn, const QString& path)
{
    sqlite3* db = cnn.handle();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    QStringList faults;
    bool ok = false;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const QString line = text ? QString::fromUtf8(text) : QString();
            if (line == QLatin1String("ok") && faults.isEmpty()) {
                ok = true;
                continue;
            }
            if (faults.size() < kFaultsKept) faults << line;
        }
    }
    // The engine's own text of the failure, before the statement goes.
    const QString engineText = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE) {
        if (ok && faults.isEmpty()) return;
        throw DamagedFileError(path, faults);
    }
    // The check stopped half way: on a damaged page or record the file is damaged; a busy file or
    // a failing disk is another matter, told as it is.
    if (isDamageCode(rc)) {
        faults << engineText;
        throw DamagedFileError(path, faults);
    }
    detail::raiseEngine(db, rc, path);
}

void requireIntactFile(const QString& path)
{
    OpenOptions o;
    // Only reads: a file that a killed writer left with a hot journal is opened for writing,
    // which rolls that write back, so the file is checked as last committed.
    o.readOnly = !hasJournal(path);
    o.lock = OpenOptions::Lock::None; // the caller holds the file
    std::shared_ptr<Connection> cnn;
    try {
        cnn = Connection::open(path, o);
        // The check reads every page once; a mapping spares a read call per page.
        cnn->executeScript(QStringLiteral("PRAGMA mmap_size = 1073741824"));
    } catch (const Error& e) {
        if (isDamageError(e)) throw DamagedFileError(path, {e.description()});
        throw;
    }
    requireIntact(*cnn, path);
}

void compactDatabase(const QString& source, const QString& destination)
{
    compactWith(source, destination, OpenOptions::Lock::Shared);
}

void backupInto(Connection& cnn, const QString& destination)
{
    cnn.execute(QStringLiteral("VACUUM INTO ?"), {Variant(destination)});
}

bool checkDatabase(const QString& path, bool quick)
{
    try {
        OpenOptions o;
        // A read-only check disturbs no one; a file that a killed writer left with a hot journal is
        // opened for writing, which rolls that write back, so it is checked as last committed.
        o.readOnly = !hasJournal(path);
        o.lock = OpenOptions::Lock::None;
        auto cnn = Connection::open(path, o);
        // The check reads every page once; mapping the file spares a read call per page, which
        // more than halves the check of a large year's file.
        cnn->execute(QStringLiteral("PRAGMA mmap_size = 1073741824"));
        const Variant r = cnn->scalar(quick ? QStringLiteral("PRAGMA quick_check")
                                            : QStringLiteral("PRAGMA integrity_check"));
        return r.isString() && r.asString() == QLatin1String("ok");
    } catch (const Error&) {
        return false;
    }
}

QString temporarySibling(const QString& path)
{
    const QFileInfo fi(path);
    for (;;) {
        const QString name = fi.absolutePath() + QLatin1Char('/') + fi.fileName() + kTempMark +
                             QString::number(QRandomGenerator::global()->bounded(100000000u), 36);
        if (!QFileInfo::exists(name)) return name;
    }
}

void replaceFileChecked(const QString& newFile, const QString& target)
{
    const QFileInfo nf(newFile), tf(target);
    if (nf.absoluteDir() != tf.absoluteDir())
        throw Error(
            err::InvalidProcedureCall,
            QStringLiteral("The new file must lie in the folder of the file it replaces: %1").arg(newFile));
    if (!checkDatabase(newFile, false))
        throw Error(err::DataEngine, QStringLiteral("The new file is damaged: %1").arg(newFile),
                    QStringLiteral("SQLite"));
    // SQLite's own hold on the file replaced, kept until the new one is in its place: no other
    // program reads or writes it meanwhile, and none commits into the file that goes.
    std::unique_ptr<ExclusiveFileHold> hold;
    if (tf.exists()) {
        try {
            hold = ExclusiveFileHold::take(target);
        } catch (const Error& e) {
            if (e.number() == err::FileAlreadyOpen) throw;
            // Not a database (or not one we may write): replaced as any other file.
        }
        // The mode bits as they are: Qt's permission flags add the running user's access
        // (a read-only file reads back writable for root).
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(target).constData(), &st) == 0)
            ::chmod(QFile::encodeName(newFile).constData(), st.st_mode & 07777);
        // Leftovers of killed compactions go with the file they belonged to; when someone holds
        // the file (a compaction of ours among them), they stay for a later run.
        try {
            if (const auto lock = FileInUseLock::tryExclusive(target)) removeTemporariesOf(target, newFile);
        } catch (const Error&) {
            // A file we may not take exclusively keeps its leftovers; the replacement goes on.
        }
    }
    // A journal of the file that goes (or of none) would be replayed into the new one at its first
    // opening; under our hold the engine has rolled it back and removes its own when it lets go.
    if (!hold) QFile::remove(journalOf(target));
    syncPath(newFile, false);
    if (std::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(err::PermissionDenied, QStringLiteral("Cannot replace %1").arg(target));
    syncPath(tf.absolutePath(), true);
}

int removeStaleTemporaries(const QString& path)
{
    if (!QFileInfo::exists(path)) return 0;
    const auto lock = FileInUseLock::tryExclusive(path);
    return lock ? removeTemporariesOf(path) : -1;
}

int removeStaleTemporariesIn(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const qsizetype at = name.indexOf(kTempMark);
        if (at <= 0 || name.endsWith(QStringLiteral("-journal"))) continue;
        const QString full = dir.absoluteFilePath(name);
        try {
            const auto lock = FileInUseLock::tryExclusive(full);
            if (!lock) continue;
            if (QFile::remove(full)) ++removed;
            if (QFile::remove(full + QStringLiteral("-journal"))) ++removed;
        } catch (const Error&) {
            // Gone meanwhile, or not ours to remove.
        }
    }
    return removed;
}

void compactInPlace(const QString& path)
{
    compactInPlaceHeld(path);
}

namespace {

int killDuringCopy(void*)
{
    ::kill(::getpid(), SIGKILL);
    return 0;
}

} // namespace

std::unique_ptr<FileInUseLock> compactInPlaceHeld(const QString& path)
{
    auto original = FileInUseLock::exclusive(path);
    // SQLite's own hold keeps every other program out until the compacted contents are in place,
    // and rolls back what a killed writer left unfinished.
    auto hold = ExclusiveFileHold::take(path);
    // What compactions of older runs left beside the file.
    removeTemporariesOf(path);
    testhooks::killPoint("compact-copied");
    sqlite3* db = hold->connection().handle();
    // The check and the compaction read every page: through a mapping, with a cache that keeps
    // what the compaction reads again.
    hold->connection().executeScript(QStringLiteral("PRAGMA cache_size=-262144"));
    hold->connection().executeScript(QStringLiteral("PRAGMA mmap_size=1073741824"));
    // A damaged file is left byte for byte as it is: compacting it would copy only what the damage
    // leaves readable (a table whose root page went keeps none of its rows) and drop the rest for
    // good, with a file that then passes every check.
    requireIntact(hold->connection(), path);
    if (testhooks::killPointChosen("compact-vacuum")) sqlite3_progress_handler(db, 100, killDuringCopy, nullptr);
    // Compacted in place, never by a new file renamed over the old one: a program that keeps a
    // connection open on the file (no lock while it is idle) would go on writing into the
    // renamed-away file and lose what it commits. The engine builds the compacted contents
    // apart and copies them back through its journal in one transaction, so a kill at any point
    // leaves the old contents or the new ones, and the file keeps its inode, links, owner and
    // mode. Building in memory spares a temporary file; a large file builds on disk.
    const bool small = QFileInfo(path).size() <= kMemoryBuildLimit;
    hold->connection().executeScript(small ? QStringLiteral("PRAGMA temp_store=MEMORY")
                                           : QStringLiteral("PRAGMA temp_store=FILE"));
    hold->connection().executeScript(QStringLiteral("VACUUM"));
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    testhooks::killPoint("compact-renamed");
    return original;
}

} // namespace platform
