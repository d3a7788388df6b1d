// Help pages opened with the desktop's opener.
#include "platform/sys/help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {

// Guards current(): every read or swap of the process-wide opener takes this lock, so a test
// replacing the opener does not race with a caller asking for it.
QMutex& openerMutex()
{
    static QMutex m;
    return m;
}

// Empty until desktopOpener() is first called, and again after setDesktopOpener(nullptr);
// desktopOpener() then installs a fresh SystemDesktopOpener.
std::shared_ptr<DesktopOpener>& current()
{
    static std::shared_ptr<DesktopOpener> o;
    return o;
}

} // namespace

bool SystemDesktopOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// The reference stays valid only while this opener stays installed or is held elsewhere, since
// current() owns it.
DesktopOpener& desktopOpener()
{
    QMutexLocker lock(&openerMutex());
    if (!current()) current() = std::make_shared<SystemDesktopOpener>();
    return *current();
}

void setDesktopOpener(std::shared_ptr<DesktopOpener> opener)
{
    QMutexLocker lock(&openerMutex());
    current() = std::move(opener);
}

// The old opener, possibly empty, is saved under the same lock as the swap, so no other swap can
// slip in between.
ScopedDesktopOpener::ScopedDesktopOpener(std::shared_ptr<DesktopOpener> opener)
{
    QMutexLocker lock(&openerMutex());
    m_previous = current();
    current() = std::move(opener);
}

// Puts the saved opener back; an empty one means the next desktopOpener() call makes a new
// SystemDesktopOpener.
ScopedDesktopOpener::~ScopedDesktopOpener()
{
    setDesktopOpener(std::move(m_previous));
}

QString helpPagePath(const QString& productFolder, int context)
{
    if (productFolder.trimmed().isEmpty() || context < 0) return {};
    QString folder = productFolder;
    // Drops trailing slashes but keeps a lone "/": "/opt/x//" with context 7 gives
    // "/opt/x/help/7.html".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The page name is built from the number alone, so nothing can lead outside the help folder.
    const QString page =
        folder + QStringLiteral("/help/") + QString::number(context) + QStringLiteral(".html");
    return QFileInfo(page).isFile() ? page : QString();
}

bool showHelp(const QString& productFolder, int context)
{
    const QString page = helpPagePath(productFolder, context);
    if (page.isEmpty()) return false;
    // A relative productFolder is resolved against the current folder before it becomes a file
    // URL.
    return desktopOpener().openUrl(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
}

} // namespace platform
