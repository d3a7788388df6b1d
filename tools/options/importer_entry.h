// Starting the importer of the older editions: the import library is loaded when a user asks for
// it, from the folder that holds this library, and its exported entry point is called with the
// host's hand-over unchanged.
#pragma once

#include "common/context.h"

#include <QString>

namespace tools::options {

// The entry point the import library exports: creates its ImportData and runs StartUpdate with the
// product folder, the settings name and the data source, as NUL-terminated UTF-16 texts.
inline constexpr const char* ImportEntryName = "tallexImportStartUpdate";
using ImportEntry = void (*)(const char16_t* appPath, const char16_t* iniPath, const char16_t* odbc);

enum class ImportStart { Done, LibraryMissing, EntryMissing };

// The import library's path without prefix or suffix ("<folder>/TallexImport"): beside this
// library unless a test set another.
QString importLibraryPath();
void setImportLibraryPath(const QString& path); // "" restores the default

// Loads the library and calls its entry; answers how it went (nothing is shown here).
ImportStart startImporter(const common::LibraryContext& ctx);

} // namespace tools::options
