// The template copy that never replaces a file.
#include "setup/wizard/safe_copy.h"

#include "platform/core/error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return false;
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

namespace {

// Closes a descriptor and removes the temporary file unless it was handed over.
struct TempFile
{
    QByteArray path;
    int fd = -1;
    bool keep = false;
    ~TempFile()
    {
        if (fd >= 0) ::close(fd);
        if (!keep && !path.isEmpty()) ::unlink(path.constData());
    }
};

[[noreturn]] void raiseErrno(int e, const QString& what)
{
    if (e == EEXIST) throw platform::Error(platform::err::FileExists, QStringLiteral("File already exists"));
    platform::raiseSystemError(e, what);
}

// Puts the finished temporary file at the target's name unless that name is taken.
void linkIntoPlace(const QByteArray& temp, const QByteArray& target, const QString& targetName)
{
    if (::link(temp.constData(), target.constData()) == 0) return;
    const int e = errno;
    if (e == EEXIST) raiseErrno(e, targetName);
#ifdef RENAME_NOREPLACE
    // File systems without hard links: a rename that refuses to replace.
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return;
    raiseErrno(errno, targetName);
#else
    raiseErrno(e, targetName);
#endif
}

} // namespace

void copyNoReplace(const QString& source, const QString& target,
                   const std::function<void(int64_t written)>& progress)
{
    const QByteArray src = QFile::encodeName(source);
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (errno == ENOENT)
            throw platform::Error(platform::err::FileNotFound,
                                  QStringLiteral("File not found: %1").arg(source));
        raiseErrno(errno, source);
    }
    struct InGuard
    {
        int fd;
        ~InGuard() { ::close(fd); }
    } inGuard{in};

    const QByteArray dst = QFile::encodeName(target);
    if (::access(dst.constData(), F_OK) == 0) raiseErrno(EEXIST, target);

    // A name of our own beside the target, never ending in ".MDB".
    const QString folder = QFileInfo(target).absolutePath();
    TempFile temp;
    for (int attempt = 0; attempt < 100 && temp.fd < 0; ++attempt) {
        const QString name = QStringLiteral("%1/.QV~%2.tmp")
                                 .arg(folder)
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray p = QFile::encodeName(name);
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.path = p;
            temp.fd = fd;
        } else if (errno != EEXIST) {
            raiseErrno(errno, target);
        }
    }
    if (temp.fd < 0) raiseErrno(EEXIST, target);

    char buffer[64 * 1024];
    int64_t written = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseErrno(errno, source);
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(temp.fd, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                raiseErrno(errno, target);
            }
            done += w;
        }
        written += n;
        if (progress) progress(written);
    }
    // Writable by its owner whatever the template's mode; the umask decides the rest.
    if (::fsync(temp.fd) != 0) raiseErrno(errno, target);
    ::close(temp.fd);
    temp.fd = -1;
    linkIntoPlace(temp.path, dst, target);
    // The temporary name goes; the target keeps the bytes.
}

} // namespace setup
