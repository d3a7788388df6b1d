// The ".VQZ" backup container without a window: packing and unpacking (one zlib stream of the whole
// working copy), the working copy's connection, the password record, storing one data file into
// TB1, reading a data file's archive mark, and the listings of a folder.
//
// A container is an SQLite database (copied from the product's "VQZ.dll": tables TB1 and TB2)
// compressed whole. It is compressed, not encrypted: anyone holding the file can read the data
// files in it; its password guards the restore window only.
#pragma once

#include "platform/core/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Connection;
}

namespace tools::backup {

// Bytes moved at a time between a data file and TB1.fData.
constexpr int BlockSize = 16384;
// The largest value SQLite keeps in one field: a larger data file cannot be stored.
constexpr qint64 MaxStoredFileSize = 1000000000;
// The extension of a container, as the run appends it.
inline const QString ContainerExt = QStringLiteral(".VQZ");
// The template of a new container, in the product folder.
inline const QString TemplateName = QStringLiteral("VQZ.dll");
// The status text of a successful pack or unpack.
inline const QString StatusSuccess = QStringLiteral("Success");

// --- the compression component ---

// What a pack or unpack stopped on.
enum class ZlibFailure {
    None,
    Read,    // the input could not be read
    Write,   // the output could not be written (a full disk among others)
    Damaged, // the input is not a whole container
};

// Packs a working copy into a container and unpacks a container into a working copy, with the
// contract of the product's compression component: InputFile and OutputFile are set, Compress()
// or Decompress() is called, and Status reads exactly "Success" afterwards when the output is
// complete (anything else is a failure and says why).
//
// Compress writes a temporary file in the output's folder, flushes it to disk and renames it over
// the output, so the output is always either the old file or the new one. Decompress refuses a
// stream that is truncated, damaged or followed by other bytes, or whose content is not an SQLite
// database, and stops when the output would pass the free space of its folder.
class ZlibTool
{
public:
    QString InputFile;
    QString OutputFile;
    QString Status;
    // After a failure: what failed, on which file, and the system's own reason where it gave one
    // ("No space left on device"), taken at the failing call.
    ZlibFailure Failure = ZlibFailure::None;
    QString FailedFile;
    QString FailureReason;

    // Called after each block with the bytes of the input read so far and the input's size.
    std::function<void(qint64 done, qint64 total)> onProgress;
    // The free bytes of a folder (the file system's own answer unless replaced, as tests do).
    std::function<qint64(const QString& folder)> freeSpace;

    void Compress();
    void Decompress();
};

// The last pack's or unpack's failure as a window shows it: our sentence (through `translate`, the
// window's translation) and the file, then the system's reason on a line of its own. "" when none.
QString zlibFailureText(const ZlibTool& z, const std::function<QString(const QString&)>& translate);

// --- the working copy ---

// What openWorkingCopy raises for a file that is not a sound container: err::DataEngine, with the
// path and the engine's own words (if any) kept apart, so that a window puts its sentence first.
class ContainerRefused : public platform::Error
{
public:
    enum class Why { Damaged, NotAContainer };
    ContainerRefused(Why why, const QString& path, const QString& detail = {});
    Why why() const { return m_why; }
    const QString& path() const { return m_path; }
    const QString& detail() const { return m_detail; }

private:
    Why m_why;
    QString m_path;
    QString m_detail;
};

// Our sentence for a refused container (through `translate`) and the name the user knows it by
// (the container, not its working copy), then the engine's words on a line of their own if any.
QString containerRefusalText(const ContainerRefused& e, const QString& shownName,
                             const std::function<QString(const QString&)>& translate);

// Opens a working copy (a copy of the template, or an unpacked container) for reading and
// writing, with trusted_schema off and defensive mode on, checks it (quick_check) and checks that
// TB1 and TB2 are tables with the columns the runs read. Raises ContainerRefused when it is not a
// sound container.
std::shared_ptr<platform::Connection> openWorkingCopy(const QString& path);

// --- the password record (TB2.fPW) ---

constexpr int PasswordIterations = 100000;
constexpr int PasswordSaltBytes = 16;
// The most rounds a record may ask for. A container comes from outside: a record that asked for
// millions would freeze the window for half a minute at every attempt, so one above this is
// refused as damaged, before anything is derived.
constexpr int PasswordIterationsCap = 4 * PasswordIterations;

// "PBKDF2-SHA256$<iterations>$<salt>$<hash>" of the upper-cased password (salt and hash in
// base64), with a new random salt for every record.
QString makePasswordRecord(const QString& password);
// True for a text in the record's form (what this system writes; longer than 10 characters) with
// at most PasswordIterationsCap rounds.
bool isPasswordRecord(const QString& fPW);
// True for a text that starts as a record does but is not a sound one (its parts unreadable, or
// more rounds than the cap): the container holding it is damaged.
bool isDamagedPasswordRecord(const QString& fPW);
// Whether a typed password opens a container whose TB2.fPW is fPW: an empty fPW accepts
// anything; a record accepts the password whose hash it holds (compared in constant time); a
// legacy value of 1 to 10 characters accepts the same text ignoring case; anything else refuses.
bool checkPassword(const QString& typed, const QString& fPW);
// The record to keep for a container's own fPW (automatic mode): a legacy value becomes a record
// of the same password; a record or an empty text stays.
QString keptPasswordRecord(const QString& fPW);

// --- storing a data file ---

// How storing one data file went.
enum class StoreResult {
    Added,    // a new row
    Replaced, // the row of the same name and archive flag was replaced
    Empty,    // a 0-byte file: nothing stored
    TooLarge, // over MaxStoredFileSize: nothing stored
    Failed,   // a read or write failed: nothing stored (the container is as it was)
};

struct StoreProgress
{
    // After whole block i of n: i * 100 / n, truncated.
    std::function<void(int percent)> percent;
    // After each whole block: lets pending window events through.
    std::function<void()> events;
};

// Stores the bytes of dataFile as row (isArchive, fName) of TB1 in one transaction: the old row
// of the same pair (names compared ignoring case) removed, the new row added and its fData written
// through incremental blob writes, 16,384 bytes at a time (the piece that does not fill a block
// first). The data file is read under a read transaction of its own, so the stored bytes are one
// committed state of it. `error` receives the failure's description.
StoreResult storeFileData(platform::Connection& cnn, const QString& dataFile, const QString& fName,
                          bool isArchive, const StoreProgress& progress = {}, QString* error = nullptr);

// Rewrites TB2's first row (adding one when there is none): fPW and fFiles.
void writeContainerInfo(platform::Connection& cnn, const QString& fPW, const QString& fFiles);
// TB2's first fPW; "" when TB2 has no row or the value is empty. Raises ContainerRefused
// (damaged) when it is a damaged record.
QString containerPassword(platform::Connection& cnn);

// One row of TB1 as the listing and the restore read it (without its bytes).
struct StoredFile
{
    int64_t rowid = 0;
    bool isArchive = false; // IsArchive not 0 (a NULL flag reads as a current file)
    QString name;           // fName as stored
    QString dataType;       // typeof(fData): "blob" or "text" when it holds bytes
};
// TB1's rows in the order they were stored. Raises ContainerRefused (damaged) for a row without a
// name: no file of the container can be trusted to be the one listed.
QList<StoredFile> storedFiles(platform::Connection& cnn);

// --- restoring a stored file ---

// Whether a stored name is a bare file name: not empty, not "." or "..", and without "/", "\",
// control characters or NUL. Only such a name may become a path in the target folder.
bool isBareFileName(const QString& name);

// How restoring one stored file went.
enum class RestoreResult {
    Written,  // the target holds the stored bytes
    Declined, // the target exists and the replace question was answered No: nothing written
    NoRow,    // no row of that name and archive flag: nothing written
    BadName,  // the stored name is not a bare file name: nothing written
    InUse,    // the target is held by a connection: nothing written
    Failed,   // a read, write or check failed: the target is as it was
};

struct RestoreHooks
{
    // Asked when the target exists (its path given); true = replace it.
    std::function<bool(const QString& target)> confirmReplace;
    // After each piece written: bytes written so far and the stored size.
    std::function<void(qint64 written, qint64 size)> progress;
    // Translates the fixed Arabic sentence of a refusal or failure (the window's GetLangMsg);
    // untranslated when not set.
    std::function<QString(const QString& text)> msg;
    // The name the user knows the container by, for a refusal of the container itself (its
    // working copy's path when not set).
    QString container;
};

// "45% COMPANY.MDB": the share written, truncated and never over 100, and the name.
QString restoreStatusText(qint64 written, qint64 size, const QString& name);

// Writes the TB1 row whose fName equals fName ignoring case and whose IsArchive equals isArchive
// into targetFolder. The target is the folder's file of that name ignoring case (the stored name
// when there is none). The bytes go into a temporary file beside the target, 16,384 bytes at a
// time; it is flushed, its length and its soundness as a company data file are checked (anything
// else is refused), a copy of the old target goes to the trash, and only then does the new file
// take the target's place. An existing target is held first, with our own lock (refused without
// waiting) and with SQLite's own exclusive lock (refused when another program keeps it within the
// usual wait), which rolls back a write that a killed process left unfinished; a database target
// then receives the new contents through the engine's journaled online backup, so it keeps its
// inode, links, owner and mode. A new target gets the file by rename, never beside a stale journal.
// Temporary files that killed runs left in the folder go first. `error` receives the description
// of a refusal or failure (its sentence through hooks.msg); `written` the path written.
RestoreResult restoreFileData(platform::Connection& cnn, const QString& targetFolder, const QString& fName,
                              bool isArchive, const RestoreHooks& hooks = {}, QString* error = nullptr,
                              QString* written = nullptr);

// Moves a copy of a file to the trash, leaving the file in place. False when no copy went.
bool copyToTrash(const QString& path);

// Removes the private folders (".~trash-XXXXXX") in which restores that were killed were making
// the trash's copy of a replaced file: only folders of this user, of that name, that no live run
// holds. Answers how many went. Restores and backups call it for the folder they work on.
int removeStaleTrashHolders(const QString& folder);

// --- data files and folders ---

// A data file's archive mark: -1 archive, 0 current, 2 when it cannot be read (missing, not a data
// file, no SysInfo row, an empty IsArchive). Opens read-only and never creates a file.
int16_t Is_File_Archive(const QString& vFile);

// The files of a folder matching a pattern such as "*.MDB" (without regard to case), hidden files
// left out, by their upper-cased names. Names come back as they are on disk. Raises
// platform::Error 76 for a folder that does not exist.
QStringList listFolder(const QString& folder, const QString& pattern);

// "YYYY_MM_DD.VQZ" of a day.
QString proposedContainerName(const QDate& day);
// The container name the run uses: ".VQZ" appended unless the text holds it (case included).
QString withContainerExt(const QString& name);
// Whether a name is a dated container "YYYY_MM_DD.VQZ" (case ignored).
bool isDatedContainerName(const QString& name);
// Of the names given, the dated containers to delete so that the newest ten dated ones stay,
// oldest first. Hand-named containers neither count nor go.
QStringList containersBeyondTen(const QStringList& names);

// Test seam: called at fixed points of a store and a pack ("password-derive", "store-block", "pack-block",
// "pack-before-rename", "pack-after-rename", "restore-piece", "restore-trash-copied", "restore-after-trash",
// "restore-before-rename", "restore-after-rename"); empty in the product.
void setCheckpointHook(std::function<void(const char* point)> hook);
void checkpoint(const char* point);

} // namespace tools::backup
