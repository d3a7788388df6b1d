// Reads through the import library's own copy of the common kit and its own context, so that a
// process that loads several libraries can check that none of them sees another's hand-over.
#include "common/data_helpers.h"
#include "import/import_context.h"

namespace import {

QString probeFieldValue(const QString& vTable, const QString& vField, QString& vCondition)
{
    return common::GetFieldValue(context(), vTable, vField, vCondition);
}

int32_t probeLastBranch()
{
    return common::GetLastBranch(context());
}

} // namespace import
