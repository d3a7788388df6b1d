// TallexMend's command line.
#include "mend/start_plan.h"
#include "mend/mend_program.h"

namespace mend {

StartPlan decideStart(const QStringList& arguments)
{
    StartPlan plan;
    const QString word = QString::fromLatin1(kNoCompactWord);
    plan.commandLine = arguments.join(u' ');
    plan.hidden = arguments.contains(word); // case-sensitive, a whole argument only
    const QString& line = plan.commandLine;
    if (line.isEmpty()) {
        plan.mode = StartPlan::Mode::Scan;
        return plan;
    }
    const QString convert = QString::fromLatin1(kConvertQtyPrefix);
    const QString file = QString::fromLatin1(kFilePrefix);
    if (line.startsWith(convert)) {
        plan.mode = StartPlan::Mode::ConvertQty;
        plan.path = line.mid(convert.size());
        return plan;
    }
    if (line.startsWith(file)) {
        // Everything after the prefix is the file, a trailing " /NoCompact" included.
        plan.path = line.mid(file.size());
        plan.mode = plan.path.isEmpty() ? StartPlan::Mode::Nothing : StartPlan::Mode::File;
        return plan;
    }
    QStringList rest = arguments;
    rest.removeAll(word);
    QString folder = rest.join(u' ');
    if (folder.isEmpty()) return plan; // "/NoCompact" alone names no folder
    if (!folder.endsWith(u'/')) folder += u'/';
    plan.mode = StartPlan::Mode::Folder;
    plan.path = folder;
    plan.compact = !plan.hidden;
    return plan;
}

} // namespace mend
