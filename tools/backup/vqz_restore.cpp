// Restoring one stored data file from a container's working copy into a folder.
//
// A container may come from anyone (packages are mailed), so its stored names are outside input:
// only a bare file name becomes a path, and the target folder is the only folder written to. The
// target is replaced in one rename after the new bytes are complete and checked, so an
// interrupted restore leaves the old file or the new one, never a part.
#include "tools/backup/vqz_container.h"

#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/sys/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace tools::backup {

namespace {

struct ReadBlob
{
    sqlite3_blob* blob = nullptr;
    ~ReadBlob()
    {
        if (blob) sqlite3_blob_close(blob);
    }
};

// The folder's existing file whose name equals `name` ignoring case; `name` itself when none.
QString targetName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (dir.exists(name)) return name;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return name;
}

} // namespace

bool isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == u'/' || u == u'\\') return false;
    }
    return true;
}

QString restoreStatusText(qint64 written, qint64 size, const QString& name)
{
    const qint64 percent = size > 0 ? std::min<qint64>(100, written * 100 / size) : 100;
    return QString::number(percent) + QStringLiteral("% ") + name;
}

bool copyToTrash(const QString& path)
{
    // A second name of the same bytes (a hard link, or a copy where links are not possible) in a
    // private folder beside the file goes to the trash under the file's own name.
    const QFileInfo fi(path);
    QTemporaryDir holder(fi.absolutePath() + QStringLiteral("/.~trash-XXXXXX"));
    if (!holder.isValid()) return false;
    const QString second = holder.path() + QLatin1Char('/') + fi.fileName();
    if (::link(QFile::encodeName(fi.absoluteFilePath()).constData(), QFile::encodeName(second).constData()) !=
            0 &&
        !QFile::copy(fi.absoluteFilePath(), second))
        return false;
    return platform::moveToTrash(second);
}

RestoreResult restoreFileData(platform::Connection& cnn, const QString& targetFolder, const QString& fName,
                              bool isArchive, const RestoreHooks& hooks, QString* error, QString* written)
{
    auto refuse = [&](RestoreResult r, const QString& text) {
        if (error) *error = text;
        return r;
    };
    QString tmp;
    struct DropTemp
    {
        QString& path;
        ~DropTemp()
        {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } dropTemp{tmp};
    try {
        // The row: name and flag compared here, as values, never as text of a query.
        int64_t rowid = -1;
        QString stored;
        auto st = cnn.prepare(QStringLiteral("SELECT rowid, IsArchive, fName FROM TB1 ORDER BY rowid"));
        while (st.step()) {
            const platform::Variant flag = st.column(1);
            const bool rowArchive = !flag.isNull() && flag.toDouble() != 0;
            const QString name = st.column(2).toString();
            if (rowArchive == isArchive && name.compare(fName, Qt::CaseInsensitive) == 0) {
                rowid = st.column(0).toLong();
                stored = name;
                break;
            }
        }
        if (rowid < 0) return RestoreResult::NoRow;
        if (!isBareFileName(stored))
            return refuse(
                RestoreResult::BadName,
                QStringLiteral("The backup holds a file name that is not allowed: \"%1\"")
                    .arg(QString(stored).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")),
                                                 QStringLiteral("?"))));

        const QString folder = QDir(targetFolder).absolutePath();
        if (!QFileInfo(folder).isDir())
            return refuse(RestoreResult::Failed, QStringLiteral("Path not found: %1").arg(targetFolder));
        const QString target = folder + QLatin1Char('/') + targetName(folder, stored);
        if (written) *written = target;

        std::unique_ptr<platform::FileInUseLock> lock;
        const bool exists = QFileInfo::exists(target);
        if (exists) {
            if (hooks.confirmReplace && !hooks.confirmReplace(target)) return RestoreResult::Declined;
            // Held by anyone (this program included): never replaced under its user.
            lock = platform::FileInUseLock::tryExclusive(target);
            if (!lock)
                return refuse(RestoreResult::InUse, QStringLiteral("File already in use: %1").arg(target));
        }

        ReadBlob h;
        if (sqlite3_blob_open(cnn.handle(), "main", "TB1", "fData", rowid, 0, &h.blob) != SQLITE_OK)
            cnn.raiseLastError();
        const qint64 size = sqlite3_blob_bytes(h.blob);

        tmp = platform::temporarySibling(target);
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return refuse(RestoreResult::Failed,
                          QStringLiteral("Cannot write %1: %2").arg(tmp, out.errorString()));
        std::vector<char> buf(BlockSize);
        qint64 done = 0;
        while (done < size) {
            const int piece = int(std::min<qint64>(BlockSize, size - done));
            if (sqlite3_blob_read(h.blob, buf.data(), piece, int(done)) != SQLITE_OK) cnn.raiseLastError();
            if (out.write(buf.data(), piece) != piece)
                return refuse(RestoreResult::Failed,
                              QStringLiteral("Cannot write %1: %2").arg(tmp, out.errorString()));
            done += piece;
            if (hooks.progress) hooks.progress(done, size);
            checkpoint("restore-piece");
        }
        sqlite3_blob_close(h.blob);
        h.blob = nullptr;
        if (!out.flush() || ::fsync(out.handle()) != 0)
            return refuse(RestoreResult::Failed,
                          QStringLiteral("Cannot write %1: %2").arg(tmp, out.errorString()));
        out.close();
        if (QFileInfo(tmp).size() != size)
            return refuse(RestoreResult::Failed,
                          QStringLiteral("The restored file is incomplete: %1").arg(target));
        if (!platform::checkDatabase(tmp, false))
            return refuse(RestoreResult::Failed,
                          QStringLiteral("The stored file is not a sound data file: %1").arg(stored));
        if (exists) {
            if (!copyToTrash(target))
                return refuse(RestoreResult::Failed,
                              QStringLiteral("Cannot move a copy of %1 to the trash").arg(target));
            checkpoint("restore-after-trash");
        }
        checkpoint("restore-before-rename");
        platform::replaceFileChecked(tmp, target);
        tmp.clear();
        checkpoint("restore-after-rename");
        return RestoreResult::Written;
    } catch (const platform::Error& e) {
        return refuse(RestoreResult::Failed, e.description());
    }
}

} // namespace tools::backup
