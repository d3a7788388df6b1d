// Delete to the freedesktop.org trash, delete folder trees without following links, create paths.
#include "platform/sys/file_ops.h"
#include "platform/core/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// A file descriptor closed on every way out.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opens the folder name inside parent (AT_FDCWD for a path) for listing, never through a link.
// A folder that its owner may not list or change gets the owner's rights first, as the classic
// tree delete cleared attributes; the rights are changed on the very folder opened (through its
// O_PATH descriptor), so a link swapped in meanwhile cannot redirect the change.
// Folders the walk must never enter (the root, by device and inode): what was opened is checked,
// so neither a spelling nor a link nor a mount of the root inside the tree leads into it.
using FolderIds = std::vector<std::pair<dev_t, ino_t>>;

[[noreturn]] void raiseRoot(const QString& path)
{
    throw Error(err::PathFileAccess,
                QStringLiteral("Path/File access error: %1 is the root of the file system").arg(path));
}

int openFolderForRemoval(int parent, const QByteArray& name, const QString& shown, const FolderIds& forbidden)
{
    Fd pathFd(::openat(parent, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (pathFd.get() < 0) raiseSystemError(errno, shown);
    struct stat st;
    if (::fstat(pathFd.get(), &st) != 0) raiseSystemError(errno, shown);
    for (const auto& [dev, ino] : forbidden)
        if (st.st_dev == dev && st.st_ino == ino) raiseRoot(shown);
    if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(pathFd.get());
        if (::chmod(proc.constData(), (st.st_mode & 07777) | S_IRWXU) != 0) raiseSystemError(errno, shown);
    }
    const int fd = ::openat(pathFd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) raiseSystemError(errno, shown);
    return fd;
}

std::vector<QByteArray> listFolder(int dirFd, const QString& shown)
{
    const int dupFd = ::dup(dirFd);
    if (dupFd < 0) raiseSystemError(errno, shown);
    DIR* dir = ::fdopendir(dupFd);
    if (!dir) {
        const int e = errno;
        ::close(dupFd);
        raiseSystemError(e, shown);
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    const int e = errno;
    ::closedir(dir);
    if (e != 0) raiseSystemError(e, shown);
    return names;
}

void removeContents(int dirFd, const QString& shown, const FolderIds& forbidden)
{
    for (const QByteArray& name : listFolder(dirFd, shown)) {
        const QString child = shown + QLatin1Char('/') + QFile::decodeName(name);
        struct stat st;
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue; // gone meanwhile
            raiseSystemError(errno, child);
        }
        if (S_ISDIR(st.st_mode)) {
            {
                Fd sub(openFolderForRemoval(dirFd, name, child, forbidden));
                removeContents(sub.get(), child, forbidden);
            }
            if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0) raiseSystemError(errno, child);
        } else if (::unlinkat(dirFd, name.constData(), 0) != 0) { // files and links alike
            raiseSystemError(errno, child);
        }
    }
}

QString withoutTrailingSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// The folder a test put in the root's place (empty: none); guarded by g_protectedMutex.
QMutex g_protectedMutex;
QString g_protectedFolder;

QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
}

// Whether deleting the folder `a` deletes the folder `r` (both absolute and clean).
bool atOrAbove(const QString& a, const QString& r)
{
    if (a.isEmpty() || r.isEmpty()) return false;
    if (a == r || a == QLatin1String("/")) return true;
    return r.startsWith(a + QLatin1Char('/'));
}

bool namesFolderAtOrAbove(const QString& path, const QString& root, bool followLinks)
{
    if (path.isEmpty() || root.isEmpty()) return false;
    const QString cleanRoot = absoluteClean(root);
    const QString realRoot = QFileInfo(cleanRoot).canonicalFilePath();
    const QString cleanPath = absoluteClean(path);
    if (atOrAbove(cleanPath, cleanRoot) || atOrAbove(cleanPath, realRoot)) return true;
    if (!followLinks) return false;
    // The system resolves ".." after following links, as the walk does: "/tmp/link/.." with the
    // link pointing to "/usr" is "/".
    const QString realPath = QFileInfo(path).canonicalFilePath();
    if (atOrAbove(realPath, cleanRoot) || atOrAbove(realPath, realRoot)) return true;
    struct stat a, b;
    return ::stat(QFile::encodeName(path).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(cleanRoot).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Raises 75 when path is, or holds, the root (or the folder a test put in its place). Without
// followLinks only the spelling counts: a path that is itself a link is removed as a link.
void refuseRoot(const QString& path, bool followLinks)
{
    QString extra;
    {
        QMutexLocker lock(&g_protectedMutex);
        extra = g_protectedFolder;
    }
    if (namesFolderAtOrAbove(path, QStringLiteral("/"), followLinks) ||
        namesFolderAtOrAbove(path, extra, followLinks))
        raiseRoot(path);
}

bool makeOwnerFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir()) return true;
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// Copies a file, folder or link into target without following links (for a trash on another
// file system). Answers false on the first failure.
bool copyItem(const QString& source, const QString& target)
{
    const QByteArray src = QFile::encodeName(source), dst = QFile::encodeName(target);
    struct stat st;
    if (::lstat(src.constData(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        QByteArray link(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlink(src.constData(), link.data(), link.size());
        if (n < 0) return false;
        link.truncate(n);
        return ::symlink(link.constData(), dst.constData()) == 0;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(dst.constData(), S_IRWXU) != 0) return false;
        const QStringList entries =
            QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries)
            if (!copyItem(source + QLatin1Char('/') + e, target + QLatin1Char('/') + e)) return false;
        ::chmod(dst.constData(), st.st_mode & 07777);
        return true;
    }
    if (!S_ISREG(st.st_mode)) return false;
    return QFile::copy(source, target);
}

void removeItem(const QString& path)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode))
        removeTreeNoThrow(path);
    else
        ::unlink(p.constData());
}

} // namespace

QString trashFolder()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty() && QDir::isAbsolutePath(data))
        return QDir::cleanPath(data + QStringLiteral("/Trash"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/Trash"));
}

bool moveToTrash(const QString& path, QString* trashedPath)
{
    return moveToTrashAs(path, path, trashedPath);
}

bool moveToTrashAs(const QString& path, const QString& originalPath, QString* trashedPath)
{
    if (path.isEmpty() || originalPath.isEmpty()) return false;
    // The item itself, not what a link points to: only the path is made absolute.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray source = QFile::encodeName(absolute);
    struct stat st;
    if (absolute == QLatin1String("/") || ::lstat(source.constData(), &st) != 0) return false;

    const QString trash = trashFolder();
    if (absolute == trash || absolute.startsWith(trash + QLatin1Char('/')))
        return false; // the trash cannot hold itself
    const QString files = trash + QStringLiteral("/files"), info = trash + QStringLiteral("/info");
    if (!makeOwnerFolder(files) || !makeOwnerFolder(info)) return false;

    const QString original = QDir::cleanPath(QFileInfo(originalPath).absoluteFilePath());
    const QString base = QFileInfo(original).fileName();
    const QByteArray infoText =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('.') + QString::number(n);
        const QString infoPath = info + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
        const QString target = files + QLatin1Char('/') + name;
        // The info file is created first and exclusively: it reserves the name in the trash.
        const int fd =
            ::open(QFile::encodeName(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        struct stat taken;
        if (::lstat(QFile::encodeName(target).constData(), &taken) == 0) { // an orphan in files/
            ::close(fd);
            ::unlink(QFile::encodeName(infoPath).constData());
            continue;
        }
        const bool written =
            ::write(fd, infoText.constData(), infoText.size()) == infoText.size() && ::fsync(fd) == 0;
        ::close(fd);
        auto dropInfo = [&] { ::unlink(QFile::encodeName(infoPath).constData()); };
        if (!written) {
            dropInfo();
            return false;
        }
        if (::rename(source.constData(), QFile::encodeName(target).constData()) != 0) {
            if (errno != EXDEV) {
                dropInfo();
                return false;
            }
            // Another file system: copy into the trash, then delete the original.
            if (!copyItem(absolute, target)) {
                removeItem(target);
                dropInfo();
                return false;
            }
            if (S_ISDIR(st.st_mode) ? removeTreeNoThrow(absolute) != 0 : ::unlink(source.constData()) != 0)
                return false; // the copy stays in the trash; part of the original may remain
        }
        if (trashedPath) *trashedPath = target;
        return true;
    }
    return false;
}

bool reachesRoot(const QString& path, const QString& root)
{
    return namesFolderAtOrAbove(path, root, true);
}

ScopedProtectedFolder::ScopedProtectedFolder(const QString& folder)
{
    QMutexLocker lock(&g_protectedMutex);
    m_previous = g_protectedFolder;
    g_protectedFolder = folder;
}

ScopedProtectedFolder::~ScopedProtectedFolder()
{
    QMutexLocker lock(&g_protectedMutex);
    g_protectedFolder = m_previous;
}

void removeTree(const QString& path)
{
    if (path.isEmpty()) throw Error(err::PathNotFound, QStringLiteral("Path not found: (empty)"));
    const QString p = withoutTrailingSlash(path);
    // "/." or "/tmp/.." names the root as surely as "/" does.
    refuseRoot(p, false);
    const QByteArray native = QFile::encodeName(p);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) raiseSystemError(errno, p);
    if (S_ISLNK(st.st_mode)) {
        if (::unlink(native.constData()) != 0) // the link only, never its target
            raiseSystemError(errno, p);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        throw Error(err::PathNotFound, QStringLiteral("Path not found: %1 is not a folder").arg(p));
    // A folder reached through links may still be the root.
    refuseRoot(p, true);
    FolderIds forbidden;
    {
        QMutexLocker lock(&g_protectedMutex);
        for (const QString& f : {QStringLiteral("/"), g_protectedFolder}) {
            struct stat rs;
            if (!f.isEmpty() && ::stat(QFile::encodeName(f).constData(), &rs) == 0)
                forbidden.push_back({rs.st_dev, rs.st_ino});
        }
    }
    {
        Fd dir(openFolderForRemoval(AT_FDCWD, native, p, forbidden));
        removeContents(dir.get(), p, forbidden);
    }
    if (::rmdir(native.constData()) != 0) raiseSystemError(errno, p);
}

int removeTreeNoThrow(const QString& path) noexcept
{
    try {
        removeTree(path);
        return 0;
    } catch (const Error& e) {
        return e.number();
    } catch (...) {
        return err::PathFileAccess;
    }
}

bool createPath(const QString& path)
{
    if (path.trimmed().isEmpty()) return false;
    QDir().mkpath(path); // failures are answered by the test below
    return QFileInfo(path).isDir();
}

} // namespace platform
