// platform::ForeignFileError: a database file that is not made the way this product makes its files.
#pragma once

#include "platform/core/error.h"
#include <QString>

struct sqlite3;

namespace platform {

// Raised when a file that comes from elsewhere is not one of this product's: every file the product
// writes uses the rollback journal and holds its data in plain tables with their indexes. A view, a
// trigger or a virtual table in such a file was made by someone else, and could run anything (or
// without end) whenever the product reads or writes the table it stands in for. The description
// reads "Not a file of this product: <path>"; the path is kept apart so that a window can put the
// product's own sentence, in the user's language, before it.
class ForeignFileError : public Error
{
public:
    explicit ForeignFileError(const QString& path);
    const QString& path() const noexcept { return m_path; }

private:
    QString m_path;
};

// The sentence a window shows before the file's path (its Arabic text; the translation kit holds the
// English wording).
QString foreignFileSentence();

// True when the database header of the file asks for write-ahead logging (bytes 18 and 19). Read
// through the engine's own file layer, so that no descriptor this process closes drops the engine's
// locks on the file, and before the engine opens the file: the engine would make the file's "-shm"
// and "-wal" beside it at its first read. False for a missing, short or non-database file.
bool headerAsksForWal(const QString& path);

// Raises ForeignFileError when the file at path is a database that is not one of this product's
// (see Connection::open), reading without writing; a file that cannot be opened for another reason
// (not a database at all, unreadable) raises nothing here: the caller's own check says what it is.
void refuseForeignFile(const QString& path);

namespace detail {

// Raises ForeignFileError when the header of the file at path asks for write-ahead logging.
void refuseWalFile(const QString& path);
// The same for a database just opened, before the engine has read anything of it.
void refuseWalFile(sqlite3* db, const QString& path);

// Raises ForeignFileError when the schema of the open database holds anything but tables and
// indexes (a view, a trigger, a virtual table), reading it under a bound so that a schema built to be
// slow to read is refused as well. A file that is not a database raises the engine's error.
void refuseForeignSchema(sqlite3* db, const QString& path);

} // namespace detail

namespace testhooks {

// Tests only: triggers in files are accepted (tests put them into files to make a write fail at a
// chosen point). Off unless a test sets it, or the environment variable TALLEX_ACCEPT_FILE_TRIGGERS
// of a process a test starts is 1.
void acceptFileTriggers(bool on);

} // namespace testhooks

} // namespace platform
