/*
 * Gives one importer window a private folder and makes SQLite work copies of Jet files in it.
 * Building the folder first removes the folders that ended processes of the same user left behind,
 * then creates a new one whose name carries this process's number. makeWorkCopy builds a key from
 * the source's identity, the tables and the code page, and compares it with the key stored beside
 * the kept conversion. When they match, the kept conversion is reused; otherwise a JetConversion
 * is run again. Either way the work copy is then copied from the kept file. cancel reaches a
 * running conversion through m_running, which points at it only while run() is under way.
 */
#include "import/jet/work_copy.h"

#include "platform/core/error.h"
#include "platform/sys/file_ops.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace import::jet {

namespace {

// Every conversion failure other than a damaged source goes out through here as a DataEngine
// error; being [[noreturn]], callers need no return after it.
[[noreturn]] void raise(const QString& description)
{
    throw platform::Error(platform::err::DataEngine, description, QStringLiteral("TallexJetReader"));
}

// Copies a file under a temporary name and renames it into place, so that no half copy is ever
// found under the final name.
bool copyWhole(const QString& from, const QString& to)
{
    // The ".part" file sits in the target's own folder, so the rename below stays on one file
    // system and swaps the whole file in at once.
    const QString part = to + QStringLiteral(".part");
    // A leftover ".part" from an earlier failed copy is removed first, because QFile::copy does
    // not overwrite an existing file.
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        return false;
    }
    // The copy is made readable and writable by its owner only, matching the private folder.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // POSIX rename replaces an existing target, which QFile::rename would refuse to do; on failure
    // the ".part" file is removed so nothing half-made stays behind.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

const QString& folderPrefix()
{
    // One prefix serves both the sweep's name pattern and the name of the new folder, so the two
    // always agree.
    static const QString prefix = QStringLiteral("tallex-import-");
    return prefix;
}

// The folders of importer windows whose process has ended without removing them (killed) are
// removed when the next window opens its own: each folder's name carries its process's number,
// and only the user's own folders of ended processes are touched.
QString sweptPrefix(const QString& parent)
{
    // An empty parent means the system temporary folder; if that is empty too, nothing is swept
    // and only the prefix is returned.
    const QString dir = parent.isEmpty() ? platform::tempFolder() : parent;
    if (!dir.isEmpty()) {
        const QFileInfoList found = QDir(dir).entryInfoList({folderPrefix() + QStringLiteral("*")},
                                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& fi : found) {
            // For a name of the form prefix + "4711-x", rest is "4711-x", dash is 4 and pid is
            // 4711; without digits before a dash, ok stays false and the folder is skipped.
            const QString rest = fi.fileName().mid(folderPrefix().size());
            const qsizetype dash = rest.indexOf(u'-');
            bool ok = false;
            const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&ok) : 0;
            // Folders with no valid number, a number of zero or below, or this process's own
            // number are left alone.
            if (!ok || pid <= 0 || pid == ::getpid()) continue;
            struct stat st
            {
            };
            // lstat does not follow a symbolic link, so only a real directory owned by the current
            // user is considered.
            if (::lstat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                st.st_uid != ::getuid())
                continue;
            // Signal 0 only tests whether the process exists. Any success, or any error other than
            // ESRCH (such as EPERM for another user's live process), keeps the folder; only a
            // process that is surely gone has its folder removed.
            if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
            platform::removeTreeNoThrow(fi.absoluteFilePath());
        }
    }
    // The returned prefix carries this process's number, so that a later window can judge whether
    // this folder's owner is still alive.
    return folderPrefix() + QString::number(::getpid()) + u'-';
}

} // namespace

// sweptPrefix runs while the member initializer's arguments are built, so the sweep is finished
// before this window's own folder exists.
WorkCopyFolder::WorkCopyFolder(const QString& parent) : m_folder(sweptPrefix(parent), parent) {}

WorkCopyFolder::~WorkCopyFolder()
{
    // m_running is non-null only during makeWorkCopy's run(), so a conversion still under way is
    // told to stop before the folder goes.
    if (m_running) m_running->cancel();
}

const QString& WorkCopyFolder::defaultName()
{
    static const QString name = QStringLiteral("tmp_44d2.tmp");
    return name;
}

QString WorkCopyFolder::workCopyPath(const QString& name) const
{
    return m_folder.filePath(name);
}

QString WorkCopyFolder::pristinePath(const QString& name) const
{
    return m_folder.filePath(name + QStringLiteral(".pristine"));
}

QString WorkCopyFolder::keyPath(const QString& name) const
{
    return m_folder.filePath(name + QStringLiteral(".key"));
}

QString WorkCopyFolder::keyFor(const QString& source, const QStringList& tables,
                               const QString& codePage) const
{
    struct stat st
    {
    };
    // When the source cannot be stat'ed the key is empty, and an empty key never allows reuse or
    // gets stored.
    if (::stat(QFile::encodeName(source).constData(), &st) != 0) return {};
    QStringList parts;
    // Device and inode, size and modification time down to nanoseconds, code page and table list
    // all enter the key, so a change in any one of them forces a new conversion.
    parts << QFileInfo(source).absoluteFilePath() << QString::number(qulonglong(st.st_dev))
          << QString::number(qulonglong(st.st_ino)) << QString::number(qlonglong(st.st_size))
          << QString::number(qlonglong(st.st_mtim.tv_sec)) << QString::number(qlonglong(st.st_mtim.tv_nsec))
          << codePage << tables.join(u'\x1f');
    return parts.join(u'\n');
}

void WorkCopyFolder::removeWorkCopy(const QString& name)
{
    QFile::remove(workCopyPath(name));
}

void WorkCopyFolder::cancel()
{
    m_cancelRequested = true;
    if (m_running) m_running->cancel();
}

QString WorkCopyFolder::makeWorkCopy(const QString& source, const QStringList& tables,
                                     const JetConversion::Options& options, const QString& name)
{
    // Only a bare file name is allowed, which keeps every work copy inside the private folder.
    if (name.isEmpty() || name.contains(u'/'))
        throw platform::Error(platform::err::InvalidProcedureCall,
                              QStringLiteral("A work copy's name is a bare file name"));
    // The flag is cleared so that a cancel from an earlier call does not end this one.
    m_cancelRequested = false;
    // The previous work copy is removed first, so any failure below leaves the folder without one.
    removeWorkCopy(name);
    const QString key = keyFor(source, tables, options.codePage);
    QString stored;
    {
        QFile f(keyPath(name));
        if (f.open(QIODevice::ReadOnly)) stored = QString::fromUtf8(f.readAll());
    }
    // Reuse needs a non-empty key, an exact match with the stored key, and the kept conversion
    // still present.
    const bool reusable = !key.isEmpty() && stored == key && QFileInfo(pristinePath(name)).isFile();
    if (!reusable) {
        // The stale key goes before the kept file, so a conversion that fails part-way can never
        // be paired with an old key.
        QFile::remove(keyPath(name));
        QFile::remove(pristinePath(name));
        JetConversion conversion(source, pristinePath(name), tables, options);
        // The pointer is set only for the span of run() and cleared before any throw below, so it
        // never outlives the local conversion.
        m_running = &conversion;
        const JetConversion::Outcome outcome =
            m_cancelRequested ? JetConversion::Outcome::Cancelled : conversion.run();
        m_running = nullptr;
        if (outcome == JetConversion::Outcome::Cancelled) return {};
        if (outcome != JetConversion::Outcome::Complete) {
            // A damaged file, or one that is no old database at all, is named by its path alone:
            // the window says in its own language that it cannot be read.
            if (conversion.sourceDamaged())
                throw platform::Error(kDamagedFileError, QDir::toNativeSeparators(source),
                                      QStringLiteral("TallexJetReader"));
            raise(conversion.errorText());
        }
        // The key is taken again after the conversion: a source changed meanwhile is converted anew
        // next time.
        const QString after = keyFor(source, tables, options.codePage);
        // The key is stored only when the source read the same before and after converting;
        // QSaveFile writes it whole or leaves the old file, and a failed write only means the next
        // call converts again.
        if (after == key && !key.isEmpty()) {
            QSaveFile f(keyPath(name));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(key.toUtf8());
                f.commit();
            }
        }
    }
    // The copy is taken from the kept conversion, so the importers can change the work copy while
    // the kept file stays untouched.
    if (!copyWhole(pristinePath(name), workCopyPath(name))) {
        QFile::remove(workCopyPath(name));
        raise(QStringLiteral("The work copy could not be written in %1.").arg(path()));
    }
    return workCopyPath(name);
}

} // namespace import::jet
