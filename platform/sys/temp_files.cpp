// Temporary files with the classic naming, and private temporary folders.
#include "platform/sys/temp_files.h"
#include "platform/core/error.h"
#include "platform/sys/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QString folderOrTemp(const QString& folder)
{
    QString f = folder.isEmpty() ? tempFolder() : folder;
    // Never fall back to the root or the current folder.
    if (f.isEmpty()) throw Error(err::PathNotFound, QStringLiteral("Path not found: no temporary folder"));
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

} // namespace

QString tempFolder()
{
    QString t = QDir::tempPath();
    // A TMPDIR that names a missing folder leaves no temporary folder: answer "" and let the
    // callers fail, as the classic temporary-path call did.
    if (t.isEmpty() || !QFileInfo(t).isDir()) return {};
    while (t.size() > 1 && t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

QString createTempFile(const QString& prefix, const QString& folder)
{
    const QString dir = folderOrTemp(folder);
    // Like the classic unique names: up to four hex digits, starting at a random number and
    // counting on until a name is free, so that leftover files never make it fail early.
    const quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 i = 0; i < 0xFFFF; ++i) {
        const quint32 n = (start - 1 + i) % 0xFFFF + 1;
        const QString path =
            dir + QLatin1Char('/') + prefix + QString::number(n, 16).toUpper() + QStringLiteral(".tmp");
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) raiseSystemError(errno, dir);
    }
    throw Error(err::PathFileAccess,
                QStringLiteral("Path/File access error: no free temporary name in %1").arg(dir));
}

QString createTempFolder(const QString& prefix, const QString& parent)
{
    QByteArray templ = QFile::encodeName(folderOrTemp(parent) + QLatin1Char('/') + prefix) + "XXXXXX";
    if (!::mkdtemp(templ.data())) // mode 0700
        raiseSystemError(errno, folderOrTemp(parent));
    return QFile::decodeName(templ);
}

TempFolder::TempFolder(const QString& prefix, const QString& parent)
    : m_path(createTempFolder(prefix, parent))
{
}

TempFolder::~TempFolder()
{
    if (m_remove && !m_path.isEmpty()) removeTreeNoThrow(m_path);
}

QString TempFolder::release()
{
    m_remove = false;
    return m_path;
}

} // namespace platform
