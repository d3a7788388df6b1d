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

void compactWith(const QString& source, const QString& destination, OpenOptions::Lock lock)
{
    if (QFileInfo::exists(destination))
        throw Error(err::FileExists, QStringLiteral("File already exists: %1").arg(destination));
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
        const QString name = fi.absolutePath() + QLatin1Char('/') + fi.fileName() + QStringLiteral(".~tmp") +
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
    if (tf.exists()) QFile::setPermissions(newFile, QFile::permissions(target));
    syncPath(newFile, false);
    if (std::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(err::PermissionDenied, QStringLiteral("Cannot replace %1").arg(target));
    syncPath(tf.absolutePath(), true);
}

void compactInPlace(const QString& path)
{
    const auto lock = FileInUseLock::exclusive(path);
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
