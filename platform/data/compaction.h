// Compaction of data files into new files and the safe replacement of a file.
#pragma once

#include <QString>

namespace platform {

// Compacts `source` into the new file `destination` (VACUUM INTO); the destination must not exist.
// The source is read in one read transaction, so it may be in use by others. Raises
// err::FileExists (58) when the destination exists, err::DataEngine on engine failures.
void compactDatabase(const QString& source, const QString& destination);

// Runs PRAGMA integrity_check (quick_check when quick) on a file; true when it reports "ok".
// A file that is not a database, or cannot be opened, is not ok.
bool checkDatabase(const QString& path, bool quick = true);

// Replaces `target` by `newFile` (which must be in the same folder): checks newFile as a
// database, then renames it over the target in one step; the original is never deleted first.
// Raises err::DataEngine "... is damaged" when the check fails (newFile is left in place).
void replaceFileChecked(const QString& newFile, const QString& target);

// A temporary file name in the folder of `path` ("<name>.~tmpXXXXXX"), not yet created.
QString temporarySibling(const QString& path);

// Compacts a data file in place: takes it exclusively (err::FileAlreadyOpen, 55, when in use),
// compacts into a temporary file in the same folder, checks it and renames it over the file.
// On any failure the original stays as it was and the temporary file is removed.
void compactInPlace(const QString& path);

} // namespace platform
