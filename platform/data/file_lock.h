// platform::FileInUseLock: the lock that tells other processes a data file is in use.
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace platform {

// A lock on a data file that does not disturb SQLite's own locks: an open-file-description lock
// (F_OFD_SETLK) on one byte far beyond the bytes SQLite locks, taken on a descriptor of the data
// file that this process keeps open while any connection of ours or lock on that file lives (a
// descriptor closed earlier would drop SQLite's POSIX locks on the same file).
//
// Every Connection holds a shared lock for its life. Work that replaces, compacts, restores or
// moves a data file takes it exclusively without waiting, and reports the file as in use when it
// cannot. Locks of the same process conflict like those of other processes.
class FileInUseLock
{
public:
    enum class Mode { Shared, Exclusive };

    ~FileInUseLock();
    FileInUseLock(const FileInUseLock&) = delete;
    FileInUseLock& operator=(const FileInUseLock&) = delete;

    // Takes the lock without waiting; nullptr when another holder prevents it. Raises
    // err::DataEngine "Could not find file '<path>'." for a missing file and
    // err::PermissionDenied (70) when the file cannot be opened (exclusive needs write access).
    static std::unique_ptr<FileInUseLock> tryAcquire(const QString& path, Mode mode);
    static std::unique_ptr<FileInUseLock> tryExclusive(const QString& path)
    {
        return tryAcquire(path, Mode::Exclusive);
    }
    // As tryExclusive, but raises err::FileAlreadyOpen (55) "File already in use: <path>" when
    // the file is in use.
    static std::unique_ptr<FileInUseLock> exclusive(const QString& path);
    // True when some connection (of any process) holds the file; false for a missing file.
    static bool isInUse(const QString& path);

    const QString& path() const { return m_path; }
    Mode mode() const { return m_mode; }

    // The holder's own work: while on (exclusive locks only), a connection of this process that
    // opens the held file with a shared lock opens it without one, as if it had asked for
    // OpenOptions::Lock::None. For a program whose parts open their own connections on a file it
    // holds; other processes still find the file in use.
    void shareWithOwnConnections(bool on);
    // True when a lock of this process covers path as above (the same file, by inode).
    static bool ownHoldCovers(const QString& path);
    // True when this process itself holds a lock on the file (a connection of ours, or a lock),
    // so that a refusal need not blame another program.
    static bool heldByThisProcess(const QString& path);
    // The lock follows the file's inode; after the held file was renamed, its new path.
    void setPath(const QString& path) { m_path = path; }
    // A hold of the file against other processes while this process's own connections to it stay
    // open and working: their shared locks give way to one exclusive lock, taken without waiting,
    // and come back when the hold ends. nullptr when another process uses the file. While the hold
    // lasts, new connections to the file (of this process too) are refused as in use.
    static std::unique_ptr<FileInUseLock> tryHoldAgainstOtherProcesses(const QString& path);

private:
    FileInUseLock(QString path, Mode mode, int slot);
    std::vector<int> m_yielded; // indexes of our descriptors whose shared locks gave way
    QString m_path;
    Mode m_mode;
    int m_slot;
};

} // namespace platform
