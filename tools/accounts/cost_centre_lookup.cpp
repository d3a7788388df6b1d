// The tools library's account editor finds a new account's cost centre through the generic lookup.
#include "common/card_editor.h"
#include "tools/lookups/GetFrmBrowse.h"
#include "tools/tools_context.h"

namespace {

// Installed when the library loads, into this library's own copy of the kit.
const bool installed = [] {
    common::costCentreChooser() = [](const common::CostCentreLookup& l) -> int64_t {
        platform::Params params;
        for (const platform::Variant& v : l.params)
            params.append(v);
        const QString id =
            tools::lookups::GetFrmBrowse(l.condition, params, l.tableName, l.fieldNo, l.fieldName, l.fieldId,
                                         l.titleNo, l.titleName, -1, QString(), tools::context().cnn);
        return id.toLongLong();
    };
    return true;
}();

} // namespace
