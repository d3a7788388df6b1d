// Compaction of data files into new files and the safe replacement of a file.
#pragma once

#include <QString>
#include <memory>

namespace platform {

class FileInUseLock;

// Compacts `source` into the new file `destination` (VACUUM INTO); the destination must not exist.
// The source is read in one read transaction, so it may be in use by others. A write that a
// killed process left unfinished (a hot journal) is rolled back first; when it cannot be (no
// write access), err::DataEngine says that the file needs recovery from an interrupted write, and
// the file stays as it is. Raises err::FileExists (58) when the destination exists,
// err::DataEngine on engine failures.
void compactDatabase(const QString& source, const QString& destination);

class Connection;
// Writes a consistent copy of what `cnn` reads into `destination` (VACUUM INTO on that very
// connection, so no second connection and no byte copy of a file in use); the destination must not
// exist or be an empty file. Raises err::DataEngine on failure.
void backupInto(Connection& cnn, const QString& destination);

// Runs PRAGMA integrity_check (quick_check when quick) on a file; true when it reports "ok".
// A file that is not a database, or cannot be opened, is not ok.
bool checkDatabase(const QString& path, bool quick = true);

// Replaces `target` by `newFile` (which must be in the same folder): checks newFile as a
// database, then renames it over the target in one step; the original is never deleted first.
// When no one holds the target, the temporary files that killed runs left beside it go too.
// Raises err::DataEngine "... is damaged" when the check fails (newFile is left in place).
void replaceFileChecked(const QString& newFile, const QString& target);

// A temporary file name in the folder of `path` ("<name>.~tmpXXXXXX"), not yet created.
QString temporarySibling(const QString& path);

// Removes the temporary files ("<file>.~tmpXXXX" and their journals) that compactions or
// replacements of path killed before their rename left behind. Takes the file exclusively first,
// as their writers did, so the file of a run still going is never touched: answers -1 (nothing
// removed) when the file is in use, else the number of files removed. For maintenance runs.
int removeStaleTemporaries(const QString& path);

// Compacts a data file in place: takes it exclusively (err::FileAlreadyOpen, 55, when in use),
// removes what killed runs left beside it, rolls back a write that a killed process left
// unfinished, compacts into a temporary file in the same folder, checks it and renames it over
// the file. On any failure the original stays as it was and the temporary file is removed.
void compactInPlace(const QString& path);

// As compactInPlace, but the file stays held: the exclusive lock is taken on the compacted copy
// before it is renamed over the file and handed to the caller, so no other process can open the
// file between the compaction and the caller's further work. The copy is created exclusively in
// the file's folder, with the original's group and permissions.
std::unique_ptr<FileInUseLock> compactInPlaceHeld(const QString& path);

} // namespace platform
