// The TallexKit library's own context: its connection, folders, settings name and language state.
#pragma once

#include "common/context.h"
#include "common/system_services.h"
#include "platform/data/data_types.h"

namespace tools {

common::LibraryContext& context();

// Set by the lookup dialog when its choice was a double-click on a row in single-selection mode;
// GetFrmBrowse clears it before the dialog and hands it to SkipGridClick after.
bool& browseDoubleClicked();
// The lookup's last table expression and condition (upper case), and the values its own callers
// bind to the condition.
QString& browseTable();
QString& browseWhere();
platform::Params& browseWhereParams();

// The folder chooser that BrowseFolders shows (the desktop's unless replaced, as tests do).
common::FolderChooser& folderChooser();

} // namespace tools
