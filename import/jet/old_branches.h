// The branch lists of the older editions' files, as the importer windows show them.
#pragma once

#include "platform/core/variant.h"
#include "platform/data/connection.h"
#include <QList>
#include <QString>

namespace import::jet {

struct OldBranch
{
    QString text;             // the entry's text
    platform::Variant number; // the entry's item data: the old branch number
};

// The stock file's `الفروع` in stored order: `الاسم` as text, `رقم_الفرع` as item data.
QList<OldBranch> stockFileBranches(platform::Connection& workCopy);
// The accounting edition's general file's `Branch` in stored order: `الاسم`, `رقم_الفرع`.
QList<OldBranch> generalFileBranches(platform::Connection& general);
// A year file without its general file: the distinct `رقم_الفرع` of `Card`, ascending, each the
// entry's text and item data.
QList<OldBranch> yearFileBranches(platform::Connection& workCopy);

} // namespace import::jet
