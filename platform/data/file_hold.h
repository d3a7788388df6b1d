// platform::ExclusiveFileHold: SQLite's own exclusive lock on a data file, for work that replaces it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace platform {

class Connection;

// SQLite's own exclusive lock on a data file, taken through a read-write connection of its own in
// the engine's exclusive locking mode: while the hold lives no other connection, of this program
// or of any other (a second main program, a reporting tool, a sync client), reads or writes the
// file. Taking it rolls back a write that a killed process left unfinished (a hot journal), so the
// file reads as last committed. Our own file-in-use lock (FileInUseLock) is a separate matter:
// callers take that first, as before.
class ExclusiveFileHold
{
public:
    ~ExclusiveFileHold();
    ExclusiveFileHold(const ExclusiveFileHold&) = delete;
    ExclusiveFileHold& operator=(const ExclusiveFileHold&) = delete;

    // Waits up to busyTimeoutMs for other connections to let go; nullptr when one still keeps the
    // file (in use). Raises err::DataEngine when the file is missing, is not a database, or cannot
    // be opened for writing.
    static std::unique_ptr<ExclusiveFileHold> tryTake(const QString& path, int busyTimeoutMs = 5000);
    // As tryTake, but raises err::FileAlreadyOpen (55) "File already in use: <path>" when in use.
    static std::unique_ptr<ExclusiveFileHold> take(const QString& path, int busyTimeoutMs = 5000);

    const QString& path() const { return m_path; }
    Connection& connection() { return *m_cnn; }

    // A byte copy of the held file in the new file `destination` (nothing writes the file meanwhile
    // and its journal is rolled back, so the copy opens as last committed).
    void copyTo(const QString& destination);
    // Replaces the held file's contents by those of the database `source` through the engine's
    // online backup, in one journaled transaction: a kill at any point leaves the old contents or
    // the new ones. The file itself stays: its inode, its other names, owner and mode. The header's
    // change counter moves on, so other programs' caches see the change.
    void overwriteWith(const QString& source);

private:
    ExclusiveFileHold() = default;
    QString m_path;
    std::shared_ptr<Connection> m_cnn;
};

// Flushes a file (or, for a folder, its entries) to the disk; a failure is passed over.
void syncPath(const QString& path, bool directory);

// True when a journal that may be hot lies beside the file (a non-empty journalOf(path)); such a
// file needs a read-write opening to read as last committed.
bool hasJournal(const QString& path);

// The rollback journal SQLite keeps for the file: beside the file a symbolic link finally names,
// since the engine resolves links before it names the journal.
QString journalOf(const QString& path);

// The tables, each with the columns, that every company data file of this product has, whatever
// its age: those of the structure before any upgrade.
const QList<std::pair<QString, QStringList>>& companyFileCore();

// True when path is a company data file of this product: a non-empty database holding every table
// and column of companyFileCore(). Reads without writing (a file with a hot journal is rolled back
// as any opening does).
bool isCompanyDataFile(const QString& path);
// The same answer for a file that can be read; a file that cannot (missing, no permission, locked
// by a writer, damaged past its header) raises the engine's or the system's error instead of
// counting as another kind of file.
bool hasCompanyFileShape(const QString& path);

} // namespace platform
