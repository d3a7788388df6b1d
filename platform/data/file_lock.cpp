// File-in-use locks: OFD locks on a byte SQLite never touches, on descriptors kept per file.
#include "platform/data/file_lock.h"

#include "platform/core/error.h"
#include "platform/data/file_lock_p.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// SQLite locks bytes 0x40000000 .. 0x400001FF of the data file. Ours lies 64 KiB beyond them, so
// neither lock ever meets the other; locks do not need the file to reach that far.
constexpr off_t kInUseByte = 0x40000000 + 0x10000;

// Closing any descriptor of a file drops every POSIX lock this process holds on it, SQLite's
// included. So descriptors opened here stay open until no connection or lock of ours uses the
// file any more; released locks leave their descriptor free for the next one.
struct Descriptor
{
    int fd = -1;
    bool writable = false;
    bool busy = false; // carries a lock now
};
struct FileEntry
{
    std::vector<Descriptor> fds;
    int users = 0;
};
using FileKey = std::pair<dev_t, ino_t>;

struct Slot
{
    FileKey key{};
    int fdIndex = -1; // -1 for a pin
    bool used = false;
    bool shareOwn = false; // an exclusive hold that lets this process's own connections in
};

std::mutex g_mutex;
std::map<FileKey, FileEntry> g_files;
std::vector<Slot> g_slots;

int newSlot(FileKey key, int fdIndex)
{
    for (size_t i = 0; i < g_slots.size(); ++i) {
        if (!g_slots[i].used) {
            g_slots[i] = {key, fdIndex, true, false};
            return int(i);
        }
    }
    g_slots.push_back({key, fdIndex, true, false});
    return int(g_slots.size() - 1);
}

void dropUser(const FileKey& key)
{
    auto it = g_files.find(key);
    if (it == g_files.end()) return;
    if (--it->second.users > 0) return;
    for (const Descriptor& d : it->second.fds)
        ::close(d.fd);
    g_files.erase(it);
}

[[noreturn]] void raiseMissing(const QString& path)
{
    throw Error(err::DataEngine, QStringLiteral("Could not find file '%1'.").arg(path),
                QStringLiteral("SQLite"));
}

// A descriptor of the file for a new lock: a free one of ours when there is one, else a new one.
// Returns the file's key and the index of the descriptor in its entry.
std::pair<FileKey, int> descriptorFor(const QString& path, bool needWrite)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) == 0) {
        auto it = g_files.find({st.st_dev, st.st_ino});
        if (it != g_files.end()) {
            auto& fds = it->second.fds;
            for (size_t i = 0; i < fds.size(); ++i)
                if (!fds[i].busy && (fds[i].writable || !needWrite)) return {it->first, int(i)};
        }
    }
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    bool writable = true;
    if (fd < 0 && !needWrite && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        writable = false;
    }
    if (fd < 0) {
        if (errno == ENOENT) raiseMissing(path);
        throw Error(err::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
    }
    if (::fstat(fd, &st) != 0) {
        // Nothing else can have locks through a descriptor we have only just opened... but
        // SQLite may: keep it rather than close it.
        st.st_dev = 0;
        st.st_ino = 0;
    }
    FileEntry& e = g_files[{st.st_dev, st.st_ino}];
    e.fds.push_back({fd, writable, false});
    return {{st.st_dev, st.st_ino}, int(e.fds.size() - 1)};
}

// The one byte that stands for "in use", as an open-file-description lock request.
struct flock inUseRange(short type)
{
    struct flock fl
    {
    };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kInUseByte;
    fl.l_len = 1;
    fl.l_pid = 0;
    return fl;
}

bool setLock(int fd, short type)
{
    struct flock fl = inUseRange(type);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

} // namespace

namespace detail {

int pinFile(const QString& path)
{
    std::lock_guard lock(g_mutex);
    // A pin needs the entry, so it makes sure one descriptor exists (kept, never locked here).
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) raiseMissing(path);
    auto it = g_files.find({st.st_dev, st.st_ino});
    FileKey key{st.st_dev, st.st_ino};
    if (it == g_files.end()) key = descriptorFor(path, false).first;
    g_files[key].users++;
    return newSlot(key, -1);
}

void unpinFile(int slot)
{
    std::lock_guard lock(g_mutex);
    if (slot < 0 || size_t(slot) >= g_slots.size() || !g_slots[slot].used) return;
    g_slots[slot].used = false;
    dropUser(g_slots[slot].key);
}

} // namespace detail

FileInUseLock::FileInUseLock(QString path, Mode mode, int slot)
    : m_path(std::move(path)), m_mode(mode), m_slot(slot)
{
}

FileInUseLock::~FileInUseLock()
{
    std::lock_guard lock(g_mutex);
    Slot& s = g_slots[m_slot];
    auto it = g_files.find(s.key);
    if (it != g_files.end() && s.fdIndex >= 0) {
        Descriptor& d = it->second.fds[s.fdIndex];
        setLock(d.fd, F_UNLCK);
        d.busy = false;
        // Our connections' shared locks come back (those still in use).
        for (int i : m_yielded)
            if (it->second.fds[size_t(i)].busy) setLock(it->second.fds[size_t(i)].fd, F_RDLCK);
    }
    s.used = false;
    s.shareOwn = false;
    dropUser(s.key);
}

void FileInUseLock::shareWithOwnConnections(bool on)
{
    std::lock_guard lock(g_mutex);
    g_slots[m_slot].shareOwn = on && m_mode == Mode::Exclusive;
}

namespace {

// True when a lock of this process (only one that lets our own connections in, when asked) is on
// the file at path, found by its inode.
bool ownLockOn(const QString& path, bool sharingOnly)
{
    std::lock_guard lock(g_mutex);
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    const FileKey key{st.st_dev, st.st_ino};
    for (const Slot& s : g_slots)
        if (s.used && (s.shareOwn || !sharingOnly) && s.fdIndex >= 0 && s.key == key) return true;
    return false;
}

} // namespace

bool FileInUseLock::ownHoldCovers(const QString& path)
{
    return ownLockOn(path, true);
}

bool FileInUseLock::heldByThisProcess(const QString& path)
{
    return ownLockOn(path, false);
}

std::unique_ptr<FileInUseLock> FileInUseLock::tryAcquire(const QString& path, Mode mode)
{
    std::lock_guard lock(g_mutex);
    const bool exclusive = mode == Mode::Exclusive;
    auto [key, index] = descriptorFor(path, exclusive);
    FileEntry& e = g_files[key];
    Descriptor& d = e.fds[index];
    if (!setLock(d.fd, exclusive ? F_WRLCK : F_RDLCK)) {
        const int error = errno;
        if (e.users == 0) {
            // Only our own fresh descriptors are in this entry and nothing of ours uses the file:
            // closing them cannot drop a lock of ours.
            for (const Descriptor& x : e.fds)
                ::close(x.fd);
            g_files.erase(key);
        }
        if (error == EAGAIN || error == EACCES) return nullptr;
        throw Error(err::PermissionDenied,
                    QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))));
    }
    d.busy = true;
    e.users++;
    return std::unique_ptr<FileInUseLock>(new FileInUseLock(path, mode, newSlot(key, index)));
}

std::unique_ptr<FileInUseLock> FileInUseLock::tryHoldAgainstOtherProcesses(const QString& path)
{
    std::lock_guard lock(g_mutex);
    auto [key, index] = descriptorFor(path, true);
    FileEntry& e = g_files[key];
    std::vector<int> yielded;
    for (size_t i = 0; i < e.fds.size(); ++i)
        if (e.fds[i].busy && int(i) != index) yielded.push_back(int(i));
    for (int i : yielded)
        setLock(e.fds[size_t(i)].fd, F_UNLCK);
    if (!setLock(e.fds[size_t(index)].fd, F_WRLCK)) {
        const int error = errno;
        for (int i : yielded)
            setLock(e.fds[size_t(i)].fd, F_RDLCK);
        if (e.users == 0) {
            for (const Descriptor& x : e.fds)
                ::close(x.fd);
            g_files.erase(key);
        }
        if (error == EAGAIN || error == EACCES) return nullptr;
        throw Error(err::PermissionDenied,
                    QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))));
    }
    e.fds[size_t(index)].busy = true;
    e.users++;
    std::unique_ptr<FileInUseLock> held(new FileInUseLock(path, Mode::Exclusive, newSlot(key, index)));
    held->m_yielded = std::move(yielded);
    return held;
}

std::unique_ptr<FileInUseLock> FileInUseLock::exclusive(const QString& path)
{
    auto l = tryAcquire(path, Mode::Exclusive);
    if (!l) throw FileInUseError(path);
    return l;
}

bool FileInUseLock::isInUse(const QString& path)
{
    std::lock_guard lock(g_mutex);
    if (!QFile::exists(path)) return false;
    auto [key, index] = descriptorFor(path, false);
    FileEntry& e = g_files[key];
    struct flock fl = inUseRange(F_WRLCK);
    const bool ok = ::fcntl(e.fds[index].fd, F_OFD_GETLK, &fl) == 0;
    const bool inUse = !ok || fl.l_type != F_UNLCK;
    if (e.users == 0) {
        for (const Descriptor& x : e.fds)
            ::close(x.fd);
        g_files.erase(key);
    }
    return inUse;
}

} // namespace platform
