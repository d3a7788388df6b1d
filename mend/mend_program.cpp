// TallexMend's command line.
#include "mend/mend_program.h"

#include "mend/quantities.h"
#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/ui/message_box.h"
#include <QFileInfo>

namespace mend {

namespace {

// An error box: the file's path first, then the error's number and description.
void showError(const QString& path, int number, const QString& description)
{
    platform::ui::msgBox(path + QStringLiteral("\r\nErr:") + QString::number(number) +
                             QStringLiteral("\r\n") + description,
                         platform::ui::vbOKOnly | platform::ui::vbCritical, QString());
}

} // namespace

QString commandLineOf(const QStringList& arguments)
{
    return arguments.mid(1).join(u' ');
}

int runCommandLine(const QString& commandLine, const ConversionOptions& options)
{
    const QString prefix = QString::fromLatin1(kConvertQtyPrefix);
    if (!commandLine.startsWith(prefix, Qt::CaseInsensitive)) return 0;
    const QString path = commandLine.mid(prefix.size());
    if (path.trimmed().isEmpty()) {
        showError(QString(), platform::err::FileNotFound,
                  QStringLiteral("لم يتم تحديد ملف البيانات المطلوب تحويله"));
        return 1;
    }
    try {
        // Nothing is written into a damaged file (what its damage keeps would be harder to save).
        if (QFileInfo(path).isFile()) platform::requireIntactFile(path);
        ConvertQuantities(path, options);
    } catch (const platform::Error& e) {
        // The conversion is one transaction: the file is as it was.
        if (platform::isDamageError(e))
            platform::ui::msgBox(path + QStringLiteral("\r\n") + QString::fromUtf8(kDamagedText),
                                 platform::ui::vbOKOnly | platform::ui::vbCritical, QString());
        else
            showError(path, e.number(), e.description());
        return 1;
    }
    return 0;
}

} // namespace mend
