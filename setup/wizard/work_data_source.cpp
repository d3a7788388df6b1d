// The work data source: registration and opening.
#include "setup/wizard/work_data_source.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/store/data_sources.h"
#include "platform/ui/message_box.h"

#include <QFileInfo>
#include <QStringList>

namespace setup {

QString workAttributeText(const QString& DSNname, const QString& vPath, bool vExclusive)
{
    // The fields keep a fixed order. Only the path goes through attributeValue; the others are
    // literal or the name as given. For example, vExclusive true gives "Exclusive = 1", which
    // openThroughDataSource later reads back trimmed.
    const QStringList fields{
        QStringLiteral("Provider=MSDASQL.1"),
        QStringLiteral("Data Source=") + DSNname,
        QStringLiteral("Connect Timeout=15"),
        QStringLiteral("Extended Properties= DSN=") + DSNname,
        QStringLiteral("DBQ=") + platform::DataSources::attributeValue(vPath),
        QStringLiteral("DriverId=25"),
        QStringLiteral("FIL=MS Access"),
        QStringLiteral("MaxBufferSize=1024"),
        QStringLiteral("PageTimeout=5"),
        QStringLiteral("Exclusive = ") + (vExclusive ? QStringLiteral("1") : QStringLiteral("0")),
        QStringLiteral("UID=SA"),
        QStringLiteral("Locale Identifier=1025"),
    };
    // Joined with no trailing separator: twelve fields give eleven semicolons.
    return fields.join(QLatin1Char(';'));
}

bool RegisterDatabase(const QString& DSNname, const QString& vPath, bool vExclusive)
{
    try {
        // The registration replaces any earlier one under DSNname.
        platform::DataSources::registerFromAttributeText(DSNname, AccessDriver,
                                                         workAttributeText(DSNname, vPath, vExclusive));
        return true;
    } catch (const platform::Error& e) {
        // Shown as the engine reports it: no flags, no translation.
        platform::ui::msgBox(QStringLiteral("Error number: %1\r%2").arg(e.number()).arg(e.description()),
                             platform::ui::vbOKOnly);
        return false;
    }
}

namespace {
// A connection together with the exclusive lock it was opened under; the connection goes first.
struct ExclusiveConnection
{
    // Declared before cnn: members are destroyed in reverse order, so the lock outlives the
    // connection.
    std::unique_ptr<platform::FileInUseLock> lock;
    std::shared_ptr<platform::Connection> cnn;
};
} // namespace

std::shared_ptr<platform::Connection> openThroughDataSource(const QString& DSNname,
                                                            const QString& expectedFile)
{
    const auto source = platform::DataSources::find(DSNname);
    // A missing registration and a registration without a data file both raise the same DataEngine
    // error.
    if (!source || source->dataFile.isEmpty())
        throw platform::Error(platform::err::DataEngine,
                              QStringLiteral("Data source name not found: %1").arg(DSNname));
    const QString path = source->dataFile;
    // Both sides are made absolute before comparing, so a relative and an absolute spelling of one
    // path match. QFileInfo::absoluteFilePath does not resolve symbolic links.
    if (!expectedFile.isEmpty() &&
        QFileInfo(path).absoluteFilePath() != QFileInfo(expectedFile).absoluteFilePath())
        throw platform::Error(
            platform::err::InvalidProcedureCall,
            QStringLiteral("The data source %1 names %2, not %3").arg(DSNname, path, expectedFile));
    // Only a value of exactly "1" after trimming takes the exclusive path. "0", a missing
    // attribute or any other value opens the file plainly.
    if (source->attribute(QStringLiteral("Exclusive")).trimmed() != QLatin1String("1"))
        return platform::Connection::open(path);

    auto holder = std::make_shared<ExclusiveConnection>();
    // The lock is taken before opening. If the open then throws, holder is destroyed and the lock
    // goes with it.
    holder->lock = platform::FileInUseLock::exclusive(path);
    platform::OpenOptions options;
    options.lock = platform::OpenOptions::Lock::None; // the exclusive lock above covers it
    holder->cnn = platform::Connection::open(path, options);
    // The caller's reference keeps both alive; the lock is released after the connection closes.
    platform::Connection* raw = holder->cnn.get();
    // Aliasing constructor: the result points at the connection but owns the whole holder, so the
    // lock is released only when the last copy is gone.
    return std::shared_ptr<platform::Connection>(std::move(holder), raw);
}

} // namespace setup
