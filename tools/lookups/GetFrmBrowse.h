// GetFrmBrowse: the tools library's lookup entry, for the host's member and for the library's own
// windows.
#pragma once

#include "tools/lookups/browse_entry.h"

namespace tools::lookups {

// The tools library's lookup state: its context, BrowseWhere, BrowseTable and GridDblClicked.
LookupLibrary toolsLookupLibrary();

// The entry as the host's member calls it: the condition and the table expression are the host's
// fragments and go into the statement as they are.
QString GetFrmBrowse(const QString& v_Query, const QString& TableName, const QString& FieldNo,
                     const QString& FieldName, const QString& FieldID, const QString& TitleNo,
                     const QString& TitleName, int16_t vDefaultField, const QString& vDefaultTxt,
                     const std::shared_ptr<platform::Connection>& vConn, const QString& v3rdFldName,
                     const QString& v3rdFldTitle, bool vMultiSelect = false);

// The same entry for the library's own windows: `condition` holds "?" placeholders, bound in order
// to `params`, so that values from records or the user never become statement text:
//
//   const QString id = tools::lookups::GetFrmBrowse(
//       QStringLiteral("Costing.BranchID = ? AND (',' || CostingData.SubAccID) LIKE ?"),
//       {branchId, QStringLiteral("%,") + QString::number(parentId) + QStringLiteral(",%")},
//       QStringLiteral("Costing INNER JOIN CostingData ON Costing.ID = CostingData.CostID"),
//       QStringLiteral("fNo"), QStringLiteral("AName"), QStringLiteral("Costing.ID"),
//       GetLangMsg(ctx, "رقم المركز"), GetLangMsg(ctx, "مركز التكلفه"), -1, QString(),
//       tools::context().cnn);
QString GetFrmBrowse(const QString& condition, const platform::Params& params, const QString& TableName,
                     const QString& FieldNo, const QString& FieldName, const QString& FieldID,
                     const QString& TitleNo, const QString& TitleName, int16_t vDefaultField,
                     const QString& vDefaultTxt, const std::shared_ptr<platform::Connection>& vConn,
                     const QString& v3rdFldName = {}, const QString& v3rdFldTitle = {},
                     bool vMultiSelect = false);

} // namespace tools::lookups
