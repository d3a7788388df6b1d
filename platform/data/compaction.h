// Compaction of data files into new files and the safe replacement of a file.
#pragma once

#include "platform/core/error.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A data file that is damaged: the engine's full check found faults in it, or the engine met
// damage while it read it (a malformed page or record, a record whose sizes cannot be). Number
// err::DataEngine; the description names the file and the first faults, in the engine's words.
class DamagedFileError : public Error
{
public:
    DamagedFileError(const QString& path, const QStringList& faults);
    const QString& path() const noexcept { return m_path; }
    const QStringList& faults() const noexcept { return m_faults; }

private:
    QString m_path;
    QStringList m_faults;
};

// True when e is the word that the file being read is damaged: a DamagedFileError, or the
// engine's failure on a malformed file ("database disk image is malformed"), or the failure that a
// record claiming an impossible size brings ("out of memory", "string or blob too big"): a file
// that answers so is not to be worked on, whatever the step. A file that is no database at all
// ("file is not a database") is not counted: it cannot be opened, and is told so.
bool isDamageError(const Error& e);

class Connection;

// The engine's full check (PRAGMA integrity_check) of the database cnn reads, which it only
// reads. Raises DamagedFileError naming path when the check finds a fault or stops on damage
// (isDamageError); any other failure (the file busy, an I/O error) raises as it is.
void requireIntact(Connection& cnn, const QString& path);
// The same through a connection of its own, for a file the caller already holds (no lock taken;
// read-only unless a hot journal needs rolling back first).
void requireIntactFile(const QString& path);

class FileInUseLock;

// Compacts `source` into the new file `destination` (VACUUM INTO); the destination must not exist.
// The source is read in one read transaction, so it may be in use by others. A write that a
// killed process left unfinished (a hot journal) is rolled back first; when it cannot be (no
// write access), err::DataEngine says that the file needs recovery from an interrupted write, and
// the file stays as it is. Raises err::FileExists (58) when the destination exists,
// err::DataEngine on engine failures.
void compactDatabase(const QString& source, const QString& destination);

// Writes a consistent copy of what `cnn` reads into `destination` (VACUUM INTO on that very
// connection, so no second connection and no byte copy of a file in use); the destination must not
// exist or be an empty file. Raises err::DataEngine on failure.
void backupInto(Connection& cnn, const QString& destination);

// Runs PRAGMA integrity_check (quick_check when quick) on a file; true when it reports "ok".
// A file that is not a database, or cannot be opened, is not ok.
bool checkDatabase(const QString& path, bool quick = true);

// Replaces `target` by `newFile` (which must be in the same folder): checks newFile as a
// database, then renames it over the target in one step; the original is never deleted first.
// A target that is a database is held with SQLite's own exclusive lock until the rename
// (err::FileAlreadyOpen when another program keeps it); a journal left without its file goes
// before the new file takes the name.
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

// Removes the temporary files ("<name>.~tmpXXXX" and their journals) that killed runs left in
// folder, each one only when no process holds it: their writers hold them (FileInUseLock) while
// they write. Answers the number of files removed.
int removeStaleTemporariesIn(const QString& folder);

// Compacts a data file in place: takes it exclusively, first with our own lock
// (err::FileAlreadyOpen, 55, when in use), then with SQLite's own (the same error when another
// program reads or writes it within the usual wait), which also rolls back a write that a killed
// process left unfinished; both are kept until the compacted contents are in the file. Under that
// hold the file is checked first (requireIntact): a damaged file raises DamagedFileError and is
// left byte for byte as it was, since compacting it would keep only what the damage leaves
// readable and lose the rest for good. Removes what older compactions left beside it, then
// compacts the file itself (VACUUM, one journaled transaction): a kill at any point leaves the
// old contents or the new ones, and the file keeps its inode, its other names, owner and mode (a
// symbolic link is followed).
void compactInPlace(const QString& path);

// As compactInPlace, but the file stays held with our own lock, handed to the caller, so that no
// other process of ours can open the file between the compaction and the caller's further work.
std::unique_ptr<FileInUseLock> compactInPlaceHeld(const QString& path);

} // namespace platform
