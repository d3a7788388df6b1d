// The wizard library's copy of the lookup: the shorter dialog on the setup library's own context,
// condition, table expression and remembered choices.
#pragma once

#include "platform/data/data_types.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class Connection;
}
namespace tools::lookups {
struct LookupLibrary;
}

namespace setup {

// The last table expression and condition of the wizard's lookups (upper case).
QString& browseTable();
QString& browseWhere();

// The wizard's lookup state (setup::context(), the two values above, no double-click flag).
tools::lookups::LookupLibrary setupLookupLibrary();

// The wizard's lookup: one search value, no unit pane, no item list, single choice. Answers the
// chosen row's ID as a decimal number, "0" when the user cancelled.
QString GetFrmBrowse(const QString& v_Query, const QString& TableName, const QString& FieldNo,
                     const QString& FieldName, const QString& FieldID, const QString& TitleNo,
                     const QString& TitleName, int16_t vDefaultField, const QString& vDefaultTxt,
                     const std::shared_ptr<platform::Connection>& vConn);

} // namespace setup
