// Compaction into a new file (VACUUM INTO) and checked replacement of a file by renaming.
#include "platform/data/compaction.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kTempMark = QStringLiteral(".~tmp");

// A writer killed in the middle of a transaction leaves a hot journal, which only a connection
// that may write can roll back: a read-only one fails with "attempt to write a readonly
// database". Reading the file once through a read-write connection rolls it back.
void rollBackInterruptedWrite(const QString& source)
{
    const QFileInfo journal(source + QStringLiteral("-journal"));
    if (!journal.exists() || journal.size() == 0) return;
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

void syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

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
        o.readOnly = true;
        o.lock = OpenOptions::Lock::None; // a read-only check disturbs no one
        auto cnn = Connection::open(path, o);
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
    if (tf.exists()) {
        QFile::setPermissions(newFile, QFile::permissions(target));
        // Leftovers of killed compactions go with the file they belonged to; when someone holds
        // the file (a compaction of ours among them), they stay for a later run.
        try {
            if (const auto lock = FileInUseLock::tryExclusive(target)) removeTemporariesOf(target, newFile);
        } catch (const Error&) {
            // A file we may not take exclusively keeps its leftovers; the replacement goes on.
        }
    }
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

void compactInPlace(const QString& path)
{
    const auto lock = FileInUseLock::exclusive(path);
    removeTemporariesOf(path);
    const QString tmp = temporarySibling(path);
    try {
        compactWith(path, tmp, OpenOptions::Lock::None);
        replaceFileChecked(tmp, path);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

} // namespace platform
