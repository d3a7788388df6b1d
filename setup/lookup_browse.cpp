// The wizard library's lookup, on the shared lookup window with its shorter copy's differences.
#include "setup/lookup_browse.h"

#include "setup/setup_context.h"
#include "tools/lookups/browse_entry.h"

namespace setup {

QString& browseTable()
{
    // A function-local static holds one value for the process, shared by every lookup of this
    // library and kept from call to call.
    static QString table;
    return table;
}

QString& browseWhere()
{
    static QString where;
    return where;
}

tools::lookups::LookupLibrary setupLookupLibrary()
{
    // Static so that the pointer stored in whereParams stays valid once this function returns.
    static platform::Params noParams;
    // Each call builds a new LookupLibrary, but every one points at the same context and statics,
    // so choices carry over between lookups.
    tools::lookups::LookupLibrary lib;
    lib.ctx = &setup::context();
    lib.browseWhere = &browseWhere();
    lib.browseTable = &browseTable();
    lib.whereParams = &noParams;
    lib.gridDblClicked = nullptr;
    lib.shortCopy = true;
    lib.kit = common::SetupKit;
    return lib;
}

QString GetFrmBrowse(const QString& v_Query, const QString& TableName, const QString& FieldNo,
                     const QString& FieldName, const QString& FieldID, const QString& TitleNo,
                     const QString& TitleName, int16_t vDefaultField, const QString& vDefaultTxt,
                     const std::shared_ptr<platform::Connection>& vConn)
{
    tools::lookups::BrowseRequest r;
    r.where = v_Query;
    r.table = TableName;
    r.fieldNo = FieldNo;
    r.fieldName = FieldName;
    r.fieldId = FieldID;
    r.titleNo = TitleNo;
    r.titleName = TitleName;
    r.defaultField = vDefaultField;
    r.defaultText = vDefaultTxt;
    r.cnn = vConn;
    // The answer is whatever runLookup returns for this library's state and the request.
    return tools::lookups::runLookup(setupLookupLibrary(), r);
}

} // namespace setup
