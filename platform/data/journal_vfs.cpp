// The buffered-journal file system layer (see journal_vfs.h).
#include "platform/data/journal_vfs.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sqlite3.h>
#include <sys/stat.h>
#include <type_traits>

namespace platform::detail {

namespace {

// Below the 128 KB that the default layer hands to one write call.
constexpr int kBufferSize = 64 * 1024;

// After this much has been written, the disk is asked to start on it.
constexpr sqlite3_int64 kEarlyWriteStep = 4 * 1024 * 1024;

// Starting the disk on what was written while the engine goes on working: the sync at the
// commit then finds most of it done. Only a start, never a wait and never an ordering: what the
// journal guarantees still rests on the engine's own syncs.
struct EarlyWrite
{
    int fd = -1; // the default layer's own descriptor of the file, never closed here
    dev_t device = 0;
    ino_t inode = 0;
    sqlite3_int64 pending = 0;

    // The default layer's file record has begun with its methods, its layer, its inode record
    // and its descriptor for many years. The descriptor found there is used only while it is
    // open on this very file, so a record laid out otherwise costs the early start and nothing
    // else.
    void borrow(sqlite3_file* real, const char* name)
    {
        struct Head
        {
            const sqlite3_io_methods* methods;
            sqlite3_vfs* vfs;
            void* inode;
            int fd;
        };
        struct stat byName{}, byDescriptor{};
        const int candidate = reinterpret_cast<const Head*>(real)->fd;
        if (!name || candidate < 0 || ::stat(name, &byName) != 0 || ::fstat(candidate, &byDescriptor) != 0)
            return;
        if (byName.st_dev != byDescriptor.st_dev || byName.st_ino != byDescriptor.st_ino) return;
        fd = candidate;
        device = byName.st_dev;
        inode = byName.st_ino;
    }

    void written(sqlite3_int64 n)
    {
        if (fd < 0) return;
        pending += n;
        if (pending < kEarlyWriteStep) return;
        pending = 0;
        struct stat st{};
        if (::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
};

struct DataFile;

struct JournalFile
{
    sqlite3_file base;
    sqlite3_file* real;
    char* buffer;
    sqlite3_int64 start; // where the buffered bytes go
    int length;          // how many are buffered
    sqlite3_int64 end;   // how far the journal reaches on the disk
    DataFile* owner;     // the data file whose journal this is, while both are open
    EarlyWrite early;
};

struct DataFile
{
    sqlite3_file base;
    sqlite3_file* real;
    JournalFile* journal;
    EarlyWrite early;
};

// The engine hands out and frees the memory of a file record itself, with no destructor run, and
// reads the record's first member as its own.
static_assert(std::is_trivially_destructible_v<JournalFile> && std::is_standard_layout_v<JournalFile>);
static_assert(std::is_trivially_destructible_v<DataFile> && std::is_standard_layout_v<DataFile>);

constexpr size_t kHeaderSize = (std::max(sizeof(JournalFile), sizeof(DataFile)) + 15) / 16 * 16;

// The default layer, which this one lies over; set when this one is registered.
sqlite3_vfs* g_real = nullptr;

sqlite3_vfs* realVfs()
{
    return g_real;
}

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeaderSize);
}

// --- the journal ---

int flush(JournalFile* j)
{
    if (j->length == 0) return SQLITE_OK;
    const int n = j->length;
    j->length = 0;
    const int rc = j->real->pMethods->xWrite(j->real, j->buffer, n, j->start);
    if (rc == SQLITE_OK) {
        j->end = std::max(j->end, j->start + n);
        j->early.written(n);
    }
    return rc;
}

JournalFile* journal(sqlite3_file* f)
{
    return reinterpret_cast<JournalFile*>(f);
}

int jClose(sqlite3_file* f)
{
    JournalFile* j = journal(f);
    const int rc = flush(j);
    if (j->owner) j->owner->journal = nullptr;
    const int closed = j->real->pMethods->xClose(j->real);
    sqlite3_free(j->buffer);
    j->buffer = nullptr;
    return rc != SQLITE_OK ? rc : closed;
}

int jRead(sqlite3_file* f, void* data, int n, sqlite3_int64 offset)
{
    JournalFile* j = journal(f);
    if (const int rc = flush(j); rc != SQLITE_OK) return rc;
    return j->real->pMethods->xRead(j->real, data, n, offset);
}

int jWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset)
{
    JournalFile* j = journal(f);
    if (j->length > 0 && offset == j->start + j->length && j->length + n <= kBufferSize) {
        std::memcpy(j->buffer + j->length, data, size_t(n));
        j->length += n;
        return SQLITE_OK;
    }
    if (const int rc = flush(j); rc != SQLITE_OK) return rc;
    // Only appends wait; a write into the journal's existing bytes (its header) goes through now.
    if (offset >= j->end && n < kBufferSize) {
        std::memcpy(j->buffer, data, size_t(n));
        j->start = offset;
        j->length = n;
        return SQLITE_OK;
    }
    const int rc = j->real->pMethods->xWrite(j->real, data, n, offset);
    if (rc == SQLITE_OK) j->end = std::max(j->end, offset + n);
    return rc;
}

int jTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    JournalFile* j = journal(f);
    if (const int rc = flush(j); rc != SQLITE_OK) return rc;
    const int rc = j->real->pMethods->xTruncate(j->real, size);
    if (rc == SQLITE_OK) j->end = size;
    return rc;
}

int jSync(sqlite3_file* f, int flags)
{
    JournalFile* j = journal(f);
    if (const int rc = flush(j); rc != SQLITE_OK) return rc;
    return j->real->pMethods->xSync(j->real, flags);
}

int jFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    JournalFile* j = journal(f);
    if (const int rc = flush(j); rc != SQLITE_OK) return rc;
    return j->real->pMethods->xFileSize(j->real, size);
}

int jLock(sqlite3_file* f, int level)
{
    return journal(f)->real->pMethods->xLock(journal(f)->real, level);
}

int jUnlock(sqlite3_file* f, int level)
{
    return journal(f)->real->pMethods->xUnlock(journal(f)->real, level);
}

int jCheckReservedLock(sqlite3_file* f, int* out)
{
    return journal(f)->real->pMethods->xCheckReservedLock(journal(f)->real, out);
}

int jFileControl(sqlite3_file* f, int op, void* arg)
{
    JournalFile* j = journal(f);
    if (const int rc = flush(j); rc != SQLITE_OK) return rc;
    return j->real->pMethods->xFileControl(j->real, op, arg);
}

int jSectorSize(sqlite3_file* f)
{
    return journal(f)->real->pMethods->xSectorSize(journal(f)->real);
}

int jDeviceCharacteristics(sqlite3_file* f)
{
    return journal(f)->real->pMethods->xDeviceCharacteristics(journal(f)->real);
}

// Version 1: a journal is never mapped and has no shared memory.
const sqlite3_io_methods kJournalMethods = {
    1,       jClose,  jRead,   jWrite,  jTruncate, jSync, jFileSize, jLock, jUnlock, jCheckReservedLock,
    jFileControl, jSectorSize, jDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// --- the data file: everything passes through; a change to it first empties its journal's buffer ---

DataFile* data(sqlite3_file* f)
{
    return reinterpret_cast<DataFile*>(f);
}

int flushJournalOf(DataFile* d)
{
    return d->journal ? flush(d->journal) : SQLITE_OK;
}

int dClose(sqlite3_file* f)
{
    DataFile* d = data(f);
    if (d->journal) d->journal->owner = nullptr;
    d->journal = nullptr;
    return d->real->pMethods->xClose(d->real);
}

int dRead(sqlite3_file* f, void* out, int n, sqlite3_int64 offset)
{
    return data(f)->real->pMethods->xRead(data(f)->real, out, n, offset);
}

int dWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 offset)
{
    DataFile* d = data(f);
    if (const int rc = flushJournalOf(d); rc != SQLITE_OK) return rc;
    const int rc = d->real->pMethods->xWrite(d->real, in, n, offset);
    if (rc == SQLITE_OK) d->early.written(n);
    return rc;
}

int dTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    DataFile* d = data(f);
    if (const int rc = flushJournalOf(d); rc != SQLITE_OK) return rc;
    return d->real->pMethods->xTruncate(d->real, size);
}

int dSync(sqlite3_file* f, int flags)
{
    DataFile* d = data(f);
    if (const int rc = flushJournalOf(d); rc != SQLITE_OK) return rc;
    return d->real->pMethods->xSync(d->real, flags);
}

int dFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return data(f)->real->pMethods->xFileSize(data(f)->real, size);
}

int dLock(sqlite3_file* f, int level)
{
    return data(f)->real->pMethods->xLock(data(f)->real, level);
}

int dUnlock(sqlite3_file* f, int level)
{
    return data(f)->real->pMethods->xUnlock(data(f)->real, level);
}

int dCheckReservedLock(sqlite3_file* f, int* out)
{
    return data(f)->real->pMethods->xCheckReservedLock(data(f)->real, out);
}

int dFileControl(sqlite3_file* f, int op, void* arg)
{
    return data(f)->real->pMethods->xFileControl(data(f)->real, op, arg);
}

int dSectorSize(sqlite3_file* f)
{
    return data(f)->real->pMethods->xSectorSize(data(f)->real);
}

int dDeviceCharacteristics(sqlite3_file* f)
{
    return data(f)->real->pMethods->xDeviceCharacteristics(data(f)->real);
}

bool realHas(sqlite3_file* f, int version)
{
    return data(f)->real->pMethods->iVersion >= version;
}

int dShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    if (!realHas(f, 2)) return SQLITE_IOERR_SHMMAP;
    return data(f)->real->pMethods->xShmMap(data(f)->real, region, size, extend, out);
}

int dShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    if (!realHas(f, 2)) return SQLITE_IOERR_SHMLOCK;
    return data(f)->real->pMethods->xShmLock(data(f)->real, offset, n, flags);
}

void dShmBarrier(sqlite3_file* f)
{
    if (realHas(f, 2)) data(f)->real->pMethods->xShmBarrier(data(f)->real);
}

int dShmUnmap(sqlite3_file* f, int deleteFlag)
{
    if (!realHas(f, 2)) return SQLITE_OK;
    return data(f)->real->pMethods->xShmUnmap(data(f)->real, deleteFlag);
}

int dFetch(sqlite3_file* f, sqlite3_int64 offset, int n, void** out)
{
    if (!realHas(f, 3)) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return data(f)->real->pMethods->xFetch(data(f)->real, offset, n, out);
}

int dUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    if (!realHas(f, 3)) return SQLITE_OK;
    return data(f)->real->pMethods->xUnfetch(data(f)->real, offset, page);
}

const sqlite3_io_methods kDataMethods = {
    3,       dClose,  dRead,   dWrite,  dTruncate, dSync, dFileSize, dLock, dUnlock, dCheckReservedLock,
    dFileControl, dSectorSize, dDeviceCharacteristics, dShmMap, dShmLock, dShmBarrier, dShmUnmap, dFetch, dUnfetch,
};

// --- the layer ---

int vOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    sqlite3_vfs* real = realVfs();
    sqlite3_file* inner = realOf(f);
    if (flags & SQLITE_OPEN_MAIN_DB) {
        DataFile* d = new (f) DataFile{};
        d->real = inner;
        const int rc = real->xOpen(real, name, inner, flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        d->early.borrow(inner, name);
        d->base.pMethods = &kDataMethods;
        return SQLITE_OK;
    }
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
        JournalFile* j = new (f) JournalFile{};
        j->real = inner;
        int rc = real->xOpen(real, name, inner, flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        j->buffer = static_cast<char*>(sqlite3_malloc(kBufferSize));
        sqlite3_int64 size = 0;
        if (!j->buffer) rc = SQLITE_NOMEM;
        if (rc == SQLITE_OK) rc = inner->pMethods->xFileSize(inner, &size);
        if (rc != SQLITE_OK) {
            inner->pMethods->xClose(inner);
            sqlite3_free(j->buffer);
            return rc;
        }
        j->end = size;
        j->early.borrow(inner, name);
        // The data file this journal belongs to, when it was opened through this layer too.
        sqlite3_file* owner = name ? sqlite3_database_file_object(name) : nullptr;
        if (owner && owner->pMethods == &kDataMethods) {
            j->owner = data(owner);
            j->owner->journal = j;
        }
        j->base.pMethods = &kJournalMethods;
        return SQLITE_OK;
    }
    // Temporary files, statement journals and the like: the default layer's own file, unchanged.
    return real->xOpen(real, name, f, flags, outFlags);
}

int vDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return realVfs()->xDelete(realVfs(), name, syncDir);
}

int vAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return realVfs()->xAccess(realVfs(), name, flags, out);
}

int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return realVfs()->xFullPathname(realVfs(), name, n, out);
}

void* vDlOpen(sqlite3_vfs*, const char* name)
{
    return realVfs()->xDlOpen(realVfs(), name);
}

void vDlError(sqlite3_vfs*, int n, char* out)
{
    realVfs()->xDlError(realVfs(), n, out);
}

void (*vDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return realVfs()->xDlSym(realVfs(), handle, symbol);
}

void vDlClose(sqlite3_vfs*, void* handle)
{
    realVfs()->xDlClose(realVfs(), handle);
}

int vRandomness(sqlite3_vfs*, int n, char* out)
{
    return realVfs()->xRandomness(realVfs(), n, out);
}

int vSleep(sqlite3_vfs*, int microseconds)
{
    return realVfs()->xSleep(realVfs(), microseconds);
}

int vCurrentTime(sqlite3_vfs*, double* out)
{
    return realVfs()->xCurrentTime(realVfs(), out);
}

int vGetLastError(sqlite3_vfs*, int n, char* out)
{
    return realVfs()->xGetLastError ? realVfs()->xGetLastError(realVfs(), n, out) : 0;
}

int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    sqlite3_vfs* real = realVfs();
    if (real->iVersion >= 2 && real->xCurrentTimeInt64) return real->xCurrentTimeInt64(real, out);
    double days = 0;
    const int rc = real->xCurrentTime(real, &days);
    *out = sqlite3_int64(days * 86400000.0);
    return rc;
}

} // namespace

const char* bufferedJournalVfs()
{
    static const char* const kName = "tallex-buffered-journal";
    static std::once_flag once;
    static sqlite3_vfs vfs{};
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs* real = g_real;
        vfs.iVersion = 2;
        vfs.szOsFile = int(kHeaderSize) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = vOpen;
        vfs.xDelete = vDelete;
        vfs.xAccess = vAccess;
        vfs.xFullPathname = vFullPathname;
        vfs.xDlOpen = vDlOpen;
        vfs.xDlError = vDlError;
        vfs.xDlSym = vDlSym;
        vfs.xDlClose = vDlClose;
        vfs.xRandomness = vRandomness;
        vfs.xSleep = vSleep;
        vfs.xCurrentTime = vCurrentTime;
        vfs.xGetLastError = vGetLastError;
        vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

} // namespace platform::detail
