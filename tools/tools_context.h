// The TallexKit library's own context: its connection, folders, settings name and language state.
#pragma once

#include "common/context.h"
#include "common/system_services.h"

namespace tools {

common::LibraryContext& context();

// Set by the lookup dialog when its choice was a double-click on a row in single-selection mode;
// GetFrmBrowse clears it before the dialog and hands it to SkipGridClick after.
bool& browseDoubleClicked();

// The folder chooser that BrowseFolders shows (the desktop's unless replaced, as tests do).
common::FolderChooser& folderChooser();

} // namespace tools
