// GetFrmBrowse: the lookup entry on the tools library's state.
#include "tools/lookups/GetFrmBrowse.h"

#include "tools/tools_context.h"

namespace tools::lookups {

// Points the lookup state at the tools library's own shared slots, so runLookup's writes of the
// condition, table expression and bound values land where the lookup window reads them; shortCopy
// false makes a multi-select choice come back as the window's tag unchanged.
LookupLibrary toolsLookupLibrary()
{
    LookupLibrary lib;
    lib.ctx = &tools::context();
    lib.browseWhere = &tools::browseWhere();
    lib.browseTable = &tools::browseTable();
    lib.whereParams = &tools::browseWhereParams();
    lib.gridDblClicked = &tools::browseDoubleClicked();
    lib.shortCopy = false;
    lib.kit = common::ToolsKit;
    return lib;
}

QString GetFrmBrowse(const QString& v_Query, const QString& TableName, const QString& FieldNo,
                     const QString& FieldName, const QString& FieldID, const QString& TitleNo,
                     const QString& TitleName, int16_t vDefaultField, const QString& vDefaultTxt,
                     const std::shared_ptr<platform::Connection>& vConn, const QString& v3rdFldName,
                     const QString& v3rdFldTitle, bool vMultiSelect)
{
    // The host's form brings no bound values: an empty parameter list means the condition goes
    // into the statement only as the text it is.
    return GetFrmBrowse(v_Query, {}, TableName, FieldNo, FieldName, FieldID, TitleNo, TitleName,
                        vDefaultField, vDefaultTxt, vConn, v3rdFldName, v3rdFldTitle, vMultiSelect);
}

QString GetFrmBrowse(const QString& condition, const platform::Params& params, const QString& TableName,
                     const QString& FieldNo, const QString& FieldName, const QString& FieldID,
                     const QString& TitleNo, const QString& TitleName, int16_t vDefaultField,
                     const QString& vDefaultTxt, const std::shared_ptr<platform::Connection>& vConn,
                     const QString& v3rdFldName, const QString& v3rdFldTitle, bool vMultiSelect)
{
    BrowseRequest r;
    r.where = condition;
    r.whereParams = params;
    r.table = TableName;
    r.fieldNo = FieldNo;
    r.fieldName = FieldName;
    r.fieldId = FieldID;
    r.titleNo = TitleNo;
    r.titleName = TitleName;
    r.defaultField = vDefaultField;
    r.defaultText = vDefaultTxt;
    r.cnn = vConn;
    r.thirdField = v3rdFldName;
    r.thirdTitle = v3rdFldTitle;
    r.multiSelect = vMultiSelect;
    // Each argument maps one to one onto a BrowseRequest field; runLookup upper-cases the
    // condition and the table expression before storing them in the library's state.
    return runLookup(toolsLookupLibrary(), r);
}

} // namespace tools::lookups
