// Restoring one stored data file from a container's working copy into a folder.
//
// A container may come from anyone (packages are mailed), so its stored names are outside input:
// only a bare file name becomes a path, and the target folder is the only folder written to. The
// target changes in one step (a journaled write-back, or a rename for a new file) after the new
// bytes are complete and checked, so an interrupted restore leaves the old file or the new one.
#include "tools/backup/vqz_container.h"

#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/data/foreign_file.h"
#include "platform/sys/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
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

// The private folders beside a data file in which a restore makes the copy that goes to the trash:
// ".~trash-" and six letters or digits, as QTemporaryDir makes them. Each holds a mark file that
// its run holds (FileInUseLock, as a work copy is held) from before anything is copied into it
// until the folder is gone, so that a later run can tell a killed run's folder from a live one.
const QString TrashHolderPrefix = QStringLiteral(".~trash-");
const QString TrashHolderMark = QStringLiteral(".held");

// Puts a second name of path's bytes, made by `make`, in a private folder beside the file and moves
// it to the trash under the file's own name.
bool trashSecondName(const QString& path, const std::function<bool(const QString& second)>& make)
{
    const QFileInfo fi(path);
    // A sweep by another run may remove a folder in the moment between its making and its mark
    // being held: a new folder then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTemporaryDir holder(fi.absolutePath() + QLatin1Char('/') + TrashHolderPrefix + QStringLiteral("XXXXXX"));
        if (!holder.isValid()) return false;
        const QString mark = holder.path() + QLatin1Char('/') + TrashHolderMark;
        std::unique_ptr<platform::FileInUseLock> held;
        {
            QFile m(mark);
            if (!m.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        }
        try {
            held = platform::FileInUseLock::tryAcquire(mark, platform::FileInUseLock::Mode::Shared);
        } catch (const platform::Error&) {
            continue; // removed meanwhile
        }
        if (!held || !QFileInfo::exists(mark)) continue;
        const QString second = holder.path() + QLatin1Char('/') + fi.fileName();
        // The trash records the file's own place, not the private folder, for the desktop's restore.
        return make(second) && platform::moveToTrashAs(second, fi.absoluteFilePath());
    }
    return false;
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

int removeStaleTrashHolders(const QString& folder)
{
    static const QRegularExpression holderName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(TrashHolderPrefix) + QStringLiteral("[A-Za-z0-9]{6}")));
    int removed = 0;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0; // never the working folder by default
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        if (!holderName.match(fi.fileName()).hasMatch() || fi.isSymLink() || fi.ownerId() != ::geteuid())
            continue;
        const QString holder = fi.absoluteFilePath();
        const QString mark = holder + QLatin1Char('/') + TrashHolderMark;
        std::unique_ptr<platform::FileInUseLock> lock;
        if (QFileInfo::exists(mark)) {
            try {
                // A live run holds its mark; a killed one holds nothing any more.
                lock = platform::FileInUseLock::tryExclusive(mark);
            } catch (const platform::Error&) {
                continue; // gone meanwhile, or not ours to take
            }
            if (!lock) continue;
        }
        // Without a mark the folder is one that its run never got to hold (killed at once after
        // making it) or one made before runs held theirs: no run is using it either way.
        // The copy inside is a second name or a copy, never the data file's only name.
        if (QDir(holder).removeRecursively()) ++removed;
    }
    return removed;
}

bool copyToTrash(const QString& path)
{
    // A second name of the same bytes (a hard link, or a copy where links are not possible) in a
    // private folder beside the file goes to the trash under the file's own name.
    return trashSecondName(path, [&](const QString& second) {
        const bool made = ::link(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(),
                                 QFile::encodeName(second).constData()) == 0 ||
                          QFile::copy(path, second);
        checkpoint("restore-trash-copied");
        return made;
    });
}

RestoreResult restoreFileData(platform::Connection& cnn, const QString& targetFolder, const QString& fName,
                              bool isArchive, const RestoreHooks& hooks, QString* error, QString* written)
{
    auto tr = [&](const QString& text) { return hooks.msg ? hooks.msg(text) : text; };
    auto refuse = [&](RestoreResult r, const QString& sentence, const QString& detail) {
        if (error) *error = tr(sentence) + u' ' + detail;
        return r;
    };
    const QString cannotWrite = QStringLiteral("تعذرت الكتابة في الملف :");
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
        QString dataType;
        QList<StoredFile> rows;
        try {
            rows = storedFiles(cnn);
        } catch (const ContainerRefused& e) {
            const QString shown = hooks.container.isEmpty() ? cnn.path() : hooks.container;
            if (error) *error = containerRefusalText(e, shown, tr);
            return RestoreResult::Failed;
        }
        for (const StoredFile& row : rows) {
            if (row.isArchive == isArchive && row.name.compare(fName, Qt::CaseInsensitive) == 0) {
                rowid = row.rowid;
                stored = row.name;
                dataType = row.dataType;
                break;
            }
        }
        if (rowid < 0) return RestoreResult::NoRow;
        if (!isBareFileName(stored))
            return refuse(RestoreResult::BadName,
                          QStringLiteral("يحتوي ملف النسخ الإحتياطي على اسم ملف غير مسموح به :"),
                          u'"' +
                              QString(stored).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")),
                                                      QStringLiteral("?")) +
                              u'"');

        // A damaged or hand-made container may hold no bytes for the name: refused before any
        // question, nothing written.
        if (dataType != QLatin1String("blob") && dataType != QLatin1String("text"))
            return refuse(RestoreResult::Failed, QStringLiteral("الملف المحفوظ ليس ملف بيانات سليماً :"),
                          stored);

        const QString folder = QDir(targetFolder).absolutePath();
        if (!QFileInfo(folder).isDir())
            return refuse(RestoreResult::Failed, QStringLiteral("المسار غير موجود :"), targetFolder);
        const QString target = folder + QLatin1Char('/') + targetName(folder, stored);
        if (written) *written = target;

        std::unique_ptr<platform::FileInUseLock> lock;
        std::unique_ptr<platform::ExclusiveFileHold> hold;
        const QString inUse = QStringLiteral("الملف مستخدم حالياً ولا يمكن استبداله :");
        const bool exists = QFileInfo::exists(target);
        if (exists) {
            if (hooks.confirmReplace && !hooks.confirmReplace(target)) return RestoreResult::Declined;
            // Held by anyone (this program included): never replaced under its user.
            lock = platform::FileInUseLock::tryExclusive(target);
            if (!lock) return refuse(RestoreResult::InUse, inUse, target);
            try {
                hold = platform::ExclusiveFileHold::tryTake(target);
                if (!hold) return refuse(RestoreResult::InUse, inUse, target);
            } catch (const platform::Error&) {
                // Not a database: it is replaced as a plain file, by rename.
            }
        }
        // What restores killed in this folder left behind, now that no one writes it.
        platform::removeStaleTemporariesIn(folder);
        removeStaleTrashHolders(folder);

        ReadBlob h;
        if (sqlite3_blob_open(cnn.handle(), "main", "TB1", "fData", rowid, 0, &h.blob) != SQLITE_OK)
            cnn.raiseLastError();
        const qint64 size = sqlite3_blob_bytes(h.blob);

        tmp = platform::temporarySibling(target);
        QFile out(tmp);
        // Unbuffered, so that a failing write fails here and its errno is its own (a full disk).
        auto writeFailed = [&] {
            const int e = errno;
            return refuse(RestoreResult::Failed, cannotWrite,
                          target + u'\n' +
                              (e ? QString::fromLocal8Bit(std::strerror(e)) : out.errorString()));
        };
        errno = 0;
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return writeFailed();
        // Held while it is written, so that a sweep of the folder leaves it alone.
        const auto tmpLock = platform::FileInUseLock::exclusive(tmp);
        std::vector<char> buf(BlockSize);
        qint64 done = 0;
        while (done < size) {
            const int piece = int(std::min<qint64>(BlockSize, size - done));
            if (sqlite3_blob_read(h.blob, buf.data(), piece, int(done)) != SQLITE_OK) cnn.raiseLastError();
            errno = 0;
            if (out.write(buf.data(), piece) != piece) return writeFailed();
            done += piece;
            if (hooks.progress) hooks.progress(done, size);
            checkpoint("restore-piece");
        }
        sqlite3_blob_close(h.blob);
        h.blob = nullptr;
        errno = 0;
        if (::fsync(out.handle()) != 0) return writeFailed();
        out.close();
        if (QFileInfo(tmp).size() != size)
            return refuse(RestoreResult::Failed, QStringLiteral("الملف المسترجع غير مكتمل :"), target);
        try {
            platform::refuseForeignFile(tmp);
        } catch (const platform::ForeignFileError&) {
            return refuse(RestoreResult::Failed, platform::foreignFileSentence(), stored);
        }
        if (!platform::checkDatabase(tmp, false))
            return refuse(RestoreResult::Failed, QStringLiteral("الملف المحفوظ ليس ملف بيانات سليماً :"), stored);
        if (!platform::isCompanyDataFile(tmp))
            return refuse(RestoreResult::Failed, QStringLiteral("الملف المحفوظ ليس ملف بيانات شركة :"), stored);
        if (exists) {
            const bool trashed = hold ? trashSecondName(target, [&](const QString& second) {
                // The file's own bytes are about to change: a copy, never a second link.
                try {
                    hold->copyTo(second);
                    checkpoint("restore-trash-copied");
                    return true;
                } catch (const platform::Error&) {
                    return false;
                }
            })
                                      : copyToTrash(target);
            if (!trashed)
                return refuse(RestoreResult::Failed,
                              QStringLiteral("تعذر نقل نسخة من الملف إلى سلة المحذوفات :"), target);
            checkpoint("restore-after-trash");
        }
        checkpoint("restore-before-rename");
        // Into the file itself, never by rename: a program that keeps a connection open on it
        // would go on writing into the renamed-away file. The file keeps its identity (a link
        // stays a link, other names, owner and mode stay).
        if (hold) {
            hold->overwriteWith(tmp);
        } else {
            platform::replaceFileChecked(tmp, target);
            tmp.clear();
        }
        checkpoint("restore-after-rename");
        return RestoreResult::Written;
    } catch (const platform::Error& e) {
        return refuse(RestoreResult::Failed, QStringLiteral("تعذر استرجاع الملف :"), e.description());
    }
}

} // namespace tools::backup
