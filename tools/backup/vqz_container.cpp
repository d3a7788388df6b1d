// The ".VQZ" backup container: zlib packing, the working copy, the password record, storing a
// data file, archive marks and folder listings.
#include "tools/backup/vqz_container.h"

#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/data/connection.h"
#include "platform/data/foreign_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace tools::backup {

namespace {

// Bytes read at a time while packing or unpacking: large enough that zlib, not the reads, sets
// the pace.
constexpr qint64 StreamChunk = 256 * 1024;
// The deflate level used for every pack, on zlib's 0 to 9 scale; unpacking needs no level, since
// inflate reads a stream of any level.
constexpr int PackLevel = 6;

// The single process-wide checkpoint hook, a function-local static so it exists before its first
// use; setCheckpointHook replaces it and checkpoint calls it, and it stays empty unless someone
// sets it.
std::function<void(const char*)>& hookSlot()
{
    static std::function<void(const char*)> hook;
    return hook;
}

// Flushes a folder's own entries to disk so that a rename inside it outlives a crash; Compress
// calls it after moving the new container into place. A folder that cannot be opened is skipped
// without an error.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The zlib stream of one pack or unpack, ended on every way out.
struct Deflater
{
    z_stream zs{};
    bool ok = false;
    // ok records whether deflateInit succeeded, so the destructor ends only a stream that began;
    // Compress turns a false ok into a Damaged failure.
    Deflater() { ok = deflateInit(&zs, PackLevel) == Z_OK; }
    ~Deflater()
    {
        if (ok) deflateEnd(&zs);
    }
};
// The unpacking twin of Deflater: inflateInit with zlib's defaults, checked by Decompress through
// ok and ended only if it began.
struct Inflater
{
    z_stream zs{};
    bool ok = false;
    Inflater() { ok = inflateInit(&zs) == Z_OK; }
    ~Inflater()
    {
        if (ok) inflateEnd(&zs);
    }
};

// What fail throws: the failure kind, the file to name and the system's reason. The catch blocks
// of Compress and Decompress copy them into Failure, FailedFile and FailureReason.
struct PackFailure
{
    ZlibFailure kind;
    QString file;
    QString reason;
};

[[noreturn]] void fail(ZlibFailure kind, const QString& file, const QString& reason = {})
{
    throw PackFailure{kind, file, reason};
}

// The system's words for a failed call: errno as the call left it, else what Qt kept of it.
QString reasonOf(int error, const QFileDevice& f)
{
    // Callers set errno to zero right before the call they test, so a non-zero value belongs to
    // that call.
    if (error != 0) return QString::fromLocal8Bit(std::strerror(error));
    return f.error() != QFileDevice::NoError ? f.errorString() : QString();
}

// The device is opened unbuffered, so a failing write fails here and errno is its own.
void writeAll(QFile& out, const QString& shown, const char* data, qint64 size)
{
    errno = 0;
    // A short write counts as a failure, e.g. 100 bytes asked and 60 written, and names the shown
    // file (the final container during a pack) rather than the temporary being written.
    if (out.write(data, size) != size) fail(ZlibFailure::Write, shown, reasonOf(errno, out));
}

// got is the byte count and 0 at end of file; only a negative count throws, so each caller decides
// what an empty read means: Compress finishes the stream, Decompress calls it truncation.
void readFrom(QFile& in, char* data, qint64 size, qint64& got)
{
    errno = 0;
    got = in.read(data, size);
    if (got < 0) fail(ZlibFailure::Read, in.fileName(), reasonOf(errno, in));
}

// The classic status text of a failure (the component's contract says only that it is not
// "Success"); windows show zlibFailureText instead.
QString statusOf(const PackFailure& f)
{
    switch (f.kind) {
    case ZlibFailure::Read:
        return QStringLiteral("Cannot read %1: %2").arg(f.file, f.reason);
    case ZlibFailure::Write:
        return QStringLiteral("Cannot write %1: %2").arg(f.file, f.reason);
    case ZlibFailure::Damaged:
    case ZlibFailure::None:
        break;
    }
    // Damaged, and None, which fail is never given in this file, both end here with the damaged
    // text.
    return QStringLiteral("The backup file is damaged: %1").arg(f.file);
}

// The 16 bytes every SQLite database begins with, the closing null byte included through the
// explicit length; Decompress compares the first 16 unpacked bytes with them.
const QByteArray SqliteHeader("SQLite format 3\0", 16);

} // namespace

void setCheckpointHook(std::function<void(const char* point)> hook)
{
    // An empty function, as the tests' TearDown passes, turns the checkpoints off.
    hookSlot() = std::move(hook);
}

void checkpoint(const char* point)
{
    // Called at named points in packing, storing and password derivation, so a hook set by a test
    // can run its own code at exactly those moments.
    if (hookSlot()) hookSlot()(point);
}

// --- packing ---

void ZlibTool::Compress()
{
    // Every result field is reset first, so a tool object reused for several runs never reports an
    // earlier run's failure.
    Status = QStringLiteral("Compressing");
    Failure = ZlibFailure::None;
    FailedFile.clear();
    FailureReason.clear();
    // Absolute, so the temporary sibling, the permission copy and the folder sync all refer to one
    // folder whatever the current directory is.
    const QString output = QFileInfo(OutputFile).absoluteFilePath();
    // Non-empty while a temporary exists that this run must remove; it is cleared only after the
    // rename succeeded.
    QString tmp;
    // Shared by both catch branches, so either kind of failure fills the same four result fields.
    auto failed = [&](const PackFailure& f) {
        Failure = f.kind;
        FailedFile = f.file;
        FailureReason = f.reason;
        Status = statusOf(f);
    };
    try {
        QFile in(InputFile);
        errno = 0;
        if (!in.open(QIODevice::ReadOnly)) fail(ZlibFailure::Read, InputFile, reasonOf(errno, in));
        const qint64 total = in.size();
        // The new container is written beside the old one and renamed over it at the end, so an
        // interrupted or failed pack never destroys the previous backup.
        tmp = platform::temporarySibling(output);
        QFile out(tmp);
        // Readable by its owner only from its first byte, whatever the umask: it holds every stored
        // file. A container it replaces passes on its own mode at the rename.
        errno = 0;
        // O_EXCL refuses a name that already exists, so a pack never writes into a file it did not
        // create.
        const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || !out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            // errno is copied before close can change it, so the reason reported is the open's
            // own.
            const int error = errno;
            if (fd >= 0) ::close(fd);
            fail(ZlibFailure::Write, output, reasonOf(error, out));
        }
        // Held while it is written: a later run's sweep of the folder removes only what no one holds.
        const auto tmpLock = platform::FileInUseLock::exclusive(tmp);
        Deflater d;
        if (!d.ok) fail(ZlibFailure::Damaged, InputFile);
        // The output buffer is 1 KiB larger than a chunk, so one chunk mostly deflates in a single
        // pass; the inner loop still repeats while deflate fills the buffer to the last byte.
        std::vector<char> inBuf(StreamChunk), outBuf(StreamChunk + 1024);
        qint64 done = 0;
        int flush = Z_NO_FLUSH;
        do {
            qint64 n = 0;
            readFrom(in, inBuf.data(), StreamChunk, n);
            done += n;
            // atEnd after the read chooses the flush: the last chunk goes in with Z_FINISH, which
            // closes the stream; an empty input reads 0 bytes, is at end at once, and still yields
            // a complete, empty stream.
            flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
            d.zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
            d.zs.avail_in = uInt(n);
            do {
                d.zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
                d.zs.avail_out = uInt(outBuf.size());
                const int rc = deflate(&d.zs, flush);
                if (rc == Z_STREAM_ERROR) fail(ZlibFailure::Damaged, InputFile);
                // Writes what this pass produced, the buffer size less avail_out, e.g. 263168 -
                // 200000 = 63168 bytes.
                writeAll(out, output, outBuf.data(), qint64(outBuf.size()) - d.zs.avail_out);
            } while (d.zs.avail_out == 0);
            // Progress counts input bytes read against the input size; a 1 MiB input reports
            // 262144, 524288, 786432 and 1048576.
            if (onProgress) onProgress(done, total);
            checkpoint("pack-block");
        } while (flush != Z_FINISH);
        // A file system that allocates late reports a full disk only here.
        errno = 0;
        if (::fsync(out.handle()) != 0) fail(ZlibFailure::Write, output, reasonOf(errno, out));
        out.close();
        // A replaced container's mode moves onto the temporary before the rename; a container made
        // for the first time keeps 0600.
        if (QFileInfo::exists(output)) QFile::setPermissions(tmp, QFile::permissions(output));
        checkpoint("pack-before-rename");
        // rename replaces the old container in one step within the folder; errno is read right
        // after it.
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(output).constData()) != 0)
            fail(ZlibFailure::Write, output, QString::fromLocal8Bit(std::strerror(errno)));
        // Cleared so that the removal at the end spares the file that has just become the
        // container.
        tmp.clear();
        syncFolder(QFileInfo(output).absolutePath());
        checkpoint("pack-after-rename");
        Status = StatusSuccess;
    } catch (const PackFailure& f) {
        failed(f);
    } catch (const platform::Error& e) {
        // Any platform::Error, from the file lock say, is reported as a write failure of the
        // output, and Status then carries the error's own description instead of the statusOf
        // sentence.
        failed(PackFailure{ZlibFailure::Write, output, e.description()});
        Status = e.description();
    }
    // Runs on every way out, after success or either catch, removing a temporary that never became
    // the container.
    if (!tmp.isEmpty()) QFile::remove(tmp);
}

// --- unpacking ---

void ZlibTool::Decompress()
{
    // Reset as in Compress, so a reused tool starts clean.
    Status = QStringLiteral("Decompressing");
    Failure = ZlibFailure::None;
    FailedFile.clear();
    FailureReason.clear();
    try {
        QFile in(InputFile);
        errno = 0;
        if (!in.open(QIODevice::ReadOnly)) fail(ZlibFailure::Read, InputFile, reasonOf(errno, in));
        const qint64 total = in.size();
        QFile out(OutputFile);
        errno = 0;
        // Unlike Compress, the output is written in place from empty, with no temporary beside it.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(ZlibFailure::Write, OutputFile, reasonOf(errno, out));
        const QString outFolder = QFileInfo(OutputFile).absolutePath();
        // Free space of the output's folder, taken once before unpacking; the freeSpace callback,
        // when set, replaces the storage query, and a negative value turns the check below off.
        const qint64 room = freeSpace ? freeSpace(outFolder) : QStorageInfo(outFolder).bytesAvailable();
        Inflater z;
        if (!z.ok) fail(ZlibFailure::Damaged, InputFile);
        std::vector<char> inBuf(StreamChunk), outBuf(StreamChunk);
        qint64 done = 0, written = 0;
        QByteArray head;
        bool ended = false;
        // Reads chunk after chunk until zlib reports the stream's end; each chunk is inflated
        // until its input is used up or no output is produced.
        while (!ended) {
            qint64 n = 0;
            readFrom(in, inBuf.data(), StreamChunk, n);
            if (n == 0) fail(ZlibFailure::Damaged, InputFile); // truncated
            done += n;
            z.zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
            z.zs.avail_in = uInt(n);
            do {
                z.zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
                z.zs.avail_out = uInt(outBuf.size());
                const int rc = inflate(&z.zs, Z_NO_FLUSH);
                // Z_STREAM_END ends both loops; Z_BUF_ERROR only means no progress is possible
                // without more input and is no fault; every other code marks the container
                // damaged.
                if (rc == Z_STREAM_END)
                    ended = true;
                else if (rc != Z_OK && rc != Z_BUF_ERROR)
                    fail(ZlibFailure::Damaged, InputFile);
                // With room 1000000, written 900000 and got 200000, the sum 1100000 exceeds the
                // room and the run fails with the full-disk reason before those bytes reach the
                // disk.
                const qint64 got = qint64(outBuf.size()) - z.zs.avail_out;
                // Stopped before the disk fills, with the reason the disk would give.
                if (room >= 0 && written + got > room)
                    fail(ZlibFailure::Write, OutputFile, QString::fromLocal8Bit(std::strerror(ENOSPC)));
                // Gathers the first 16 unpacked bytes even across passes, e.g. 10 from one pass
                // and 6 from the next.
                if (head.size() < SqliteHeader.size())
                    head.append(outBuf.data(), std::min<qint64>(got, SqliteHeader.size() - head.size()));
                writeAll(out, OutputFile, outBuf.data(), got);
                written += got;
                if (rc == Z_BUF_ERROR) break; // nothing more without more input
            } while (!ended && (z.zs.avail_in > 0 || z.zs.avail_out == 0));
            // Other bytes after the stream: not a container of ours.
            if (ended && (z.zs.avail_in > 0 || !in.atEnd())) fail(ZlibFailure::Damaged, InputFile);
            // Progress counts container bytes read, not bytes unpacked.
            if (onProgress) onProgress(done, total);
        }
        // An output shorter than 16 bytes fails this comparison too.
        if (head != SqliteHeader) fail(ZlibFailure::Damaged, InputFile); // holds no backup
        Status = StatusSuccess;
    } catch (const PackFailure& f) {
        Failure = f.kind;
        FailedFile = f.file;
        FailureReason = f.reason;
        Status = statusOf(f);
    }
}

// Builds the text a window shows: the sentence for the failure kind, passed through translate when
// one is given, a space and the file, and the system's reason on a second line when there is one;
// None gives an empty string.
QString zlibFailureText(const ZlibTool& z, const std::function<QString(const QString&)>& translate)
{
    QString sentence;
    switch (z.Failure) {
    case ZlibFailure::None:
        return {};
    case ZlibFailure::Read:
        sentence = QStringLiteral("تعذرت قراءة الملف :");
        break;
    case ZlibFailure::Write:
        sentence = QStringLiteral("تعذرت الكتابة في الملف :");
        break;
    case ZlibFailure::Damaged:
        sentence = QStringLiteral("الملف تالف ولا يمكن قراءته :");
        break;
    }
    QString text = (translate ? translate(sentence) : sentence) + u' ' + z.FailedFile;
    if (!z.FailureReason.isEmpty()) text += u'\n' + z.FailureReason;
    return text;
}

// --- the working copy ---

ContainerRefused::ContainerRefused(Why why, const QString& path, const QString& detail)
    : platform::Error(platform::err::DataEngine,
                      (why == Why::Damaged ? QStringLiteral("The backup file is damaged: %1")
                                           : QStringLiteral("The file is not a backup file: %1"))
                              .arg(path) +
                          (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)),
                      QStringLiteral("SQLite")),
      m_why(why), m_path(path), m_detail(detail)
{
}

// The reason of the refusal picks the sentence; shownName, not the path kept in the error, follows
// it, and the engine's detail goes on a second line when present.
QString containerRefusalText(const ContainerRefused& e, const QString& shownName,
                             const std::function<QString(const QString&)>& translate)
{
    const QString sentence = e.why() == ContainerRefused::Why::Damaged
                                 ? QStringLiteral("الملف تالف ولا يمكن قراءته :")
                                 : QStringLiteral("الملف ليس ملف نسخ إحتياطي :");
    QString text = (translate ? translate(sentence) : sentence) + u' ' + shownName;
    if (!e.detail().isEmpty()) text += u'\n' + e.detail();
    return text;
}

// Opens a container and refuses it unless it passes quick_check and has tables TB1 and TB2 with
// the five columns the runs read; every refusal is a ContainerRefused, so callers need to catch
// one type only.
std::shared_ptr<platform::Connection> openWorkingCopy(const QString& path)
{
    std::shared_ptr<platform::Connection> cnn;
    try {
        cnn = platform::Connection::open(path);
        // quick_check returns the single text "ok" when it finds nothing; anything else, a list of
        // problems say, counts as damage.
        const platform::Variant check = cnn->scalar(QStringLiteral("PRAGMA quick_check"));
        if (!check.isString() || check.asString() != QLatin1String("ok"))
            throw ContainerRefused(ContainerRefused::Why::Damaged, path);
    } catch (const ContainerRefused&) {
        // Passed on as it is: ContainerRefused is itself a platform::Error, and the last branch
        // would otherwise wrap it again as Damaged with its own description.
        throw;
    } catch (const platform::ForeignFileError&) {
        // Made by something else (a view, a trigger, write-ahead logging): no container of ours.
        throw ContainerRefused(ContainerRefused::Why::NotAContainer, path);
    } catch (const platform::Error& e) {
        // Pages the engine cannot read: the engine's words go along.
        throw ContainerRefused(ContainerRefused::Why::Damaged, path, e.description());
    }
    // Another SQLite file (a company data file, say) is no container, even with tables of these
    // names: the runs read exactly these columns.
    const int64_t columns =
        cnn->scalar(QStringLiteral("SELECT (SELECT count(*) FROM pragma_table_info('TB1') "
                                   "WHERE lower(name) IN ('isarchive', 'fname', 'fdata')) + "
                                   "(SELECT count(*) FROM pragma_table_info('TB2') "
                                   "WHERE lower(name) IN ('fpw', 'ffiles'))"))
            .toLong();
    // Column names match in any case: three from TB1 and two from TB2 make 5, so a TB1 lacking
    // fData gives 4 and is refused.
    const int64_t tables =
        cnn->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' "
                                   "AND name IN ('TB1', 'TB2')"))
            .toLong();
    if (tables != 2 || columns != 5) throw ContainerRefused(ContainerRefused::Why::NotAContainer, path);
    return cnn;
}

// --- the password record ---

namespace {

// The first field of a password record, which reads tag$iterations$salt$hash with salt and hash in
// Base64.
const QString RecordTag = QStringLiteral("PBKDF2-SHA256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    checkpoint("password-derive");
    // The password is upper-cased before hashing, so a password matches whatever its letter case;
    // the key is 32 bytes of PBKDF2 with SHA-256.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUpper().toUtf8(), salt,
                                              iterations, 32);
}

// Every byte is compared wherever the first difference lies, so the time taken depends only on the
// length.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct ParsedRecord
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Accepts exactly four fields, iterations from 1 to PasswordIterationsCap, and a salt and hash
// that decode as strict Base64 and are not empty; r may be partly filled when it returns false.
bool parseRecord(const QString& fPW, ParsedRecord& r)
{
    const QStringList parts = fPW.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != RecordTag) return false;
    bool ok = false;
    r.iterations = parts[1].toInt(&ok);
    if (!ok || r.iterations < 1 || r.iterations > PasswordIterationsCap) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.isEmpty()) return false;
    r.salt = salt.decoded;
    r.hash = hash.decoded;
    return true;
}

} // namespace

QString makePasswordRecord(const QString& password)
{
    QByteArray salt(PasswordSaltBytes, Qt::Uninitialized);
    // The salt is filled from the system generator in 32-bit words before the hash is derived with
    // PasswordIterations rounds.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), PasswordSaltBytes / 4);
    const QByteArray hash = derive(password, salt, PasswordIterations);
    return RecordTag + QLatin1Char('$') + QString::number(PasswordIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isPasswordRecord(const QString& fPW)
{
    ParsedRecord r;
    return parseRecord(fPW, r);
}

// A value that starts with the tag but does not parse is a damaged record, not a plain password;
// containerPassword refuses the container for it.
bool isDamagedPasswordRecord(const QString& fPW)
{
    ParsedRecord r;
    return fPW.startsWith(RecordTag + QLatin1Char('$')) && !parseRecord(fPW, r);
}

// No record means any typed text passes; a parsed record compares derived keys; otherwise a value
// of at most 10 characters is a plain password compared without regard to case, e.g. typed "abc"
// matches stored "ABC", and anything longer never matches.
bool checkPassword(const QString& typed, const QString& fPW)
{
    if (fPW.isEmpty()) return true;
    ParsedRecord r;
    if (parseRecord(fPW, r)) return sameBytes(derive(typed, r.salt, r.iterations), r.hash);
    if (fPW.size() <= 10) return sameBytes(typed.toUpper().toUtf8(), fPW.toUpper().toUtf8());
    return false;
}

// Turns a plain password of at most 10 characters into a new record; empty values and records come
// back unchanged, as does a longer value that is no record.
QString keptPasswordRecord(const QString& fPW)
{
    if (fPW.isEmpty() || isPasswordRecord(fPW)) return fPW;
    if (fPW.size() <= 10) return makePasswordRecord(fPW);
    return fPW;
}

// --- storing a data file ---

namespace {

// An incremental blob handle, closed on every way out.
struct BlobHandle
{
    sqlite3_blob* blob = nullptr;
    ~BlobHandle()
    {
        if (blob) sqlite3_blob_close(blob);
    }
};

// A read transaction on a data file, held while its bytes are copied, so that no writer commits
// in the middle of the copy and the copy is one committed state. A file that is no database has no
// writers to keep out and is copied as it is.
class ReadHold
{
public:
    explicit ReadHold(const QString& path)
    {
        // Write-ahead logging: not a file of ours, and reading it would leave "-shm" and "-wal".
        if (platform::headerAsksForWal(path)) throw platform::ForeignFileError(path);
        // A file that a killed writer left with a hot journal is opened for writing: the engine
        // rolls that write back, and the bytes stored are the file as last committed.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       platform::hasJournal(path) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                                       nullptr);
        if (rc != SQLITE_OK) raise(path);
        // Waits up to 5000 ms for a writer's lock before the read below fails as busy.
        sqlite3_busy_timeout(m_db, 5000);
        // BEGIN alone takes no lock; the SELECT reads the schema and so starts the read
        // transaction that the destructor ends.
        const int brc =
            sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr);
        // A file that is no database keeps its open handle with no transaction to hold, and the
        // copy goes on.
        if (brc == SQLITE_NOTADB) return;
        if (brc != SQLITE_OK) raise(path);
    }
    ~ReadHold()
    {
        if (!m_db) return;
        // Ends only a transaction that began; it wrote nothing, so the commit just releases the
        // read lock.
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

private:
    // Closes the handle before throwing, as the destructor does not run for a constructor that
    // throws; m_db is nulled so the handle is not closed twice.
    [[noreturn]] void raise(const QString& path)
    {
        const QString text = QStringLiteral("%1: %2").arg(
            path, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"));
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw platform::Error(platform::err::DataEngine, text, QStringLiteral("SQLite"));
    }
    sqlite3* m_db = nullptr;
};

} // namespace

// Stores one data file as a TB1 row, replacing any row with the same archive flag and name, in one
// immediate transaction; the size is checked before the read hold and again under it, since the
// file may change in between.
StoreResult storeFileData(platform::Connection& cnn, const QString& dataFile, const QString& fName,
                          bool isArchive, const StoreProgress& progress, QString* error)
{
    auto failWith = [&](const QString& text) {
        if (error) *error = text;
        return StoreResult::Failed;
    };
    try {
        const qint64 sizeBefore = QFileInfo(dataFile).size();
        // Empty and TooLarge results leave the container untouched.
        if (sizeBefore == 0) return StoreResult::Empty;
        if (sizeBefore > MaxStoredFileSize) return StoreResult::TooLarge;

        ReadHold hold(dataFile);
        QFile in(dataFile);
        if (!in.open(QIODevice::ReadOnly)) return failWith(in.errorString());
        const qint64 L = in.size();
        if (L == 0) return StoreResult::Empty;
        if (L > MaxStoredFileSize) return StoreResult::TooLarge;

        platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);
        // The archive flag is stored as -1 or 0, the two marks Is_File_Archive reads from data
        // files.
        const platform::Variant flag(qint64(isArchive ? -1 : 0));
        const int64_t held =
            cnn.scalar(QStringLiteral("SELECT count(*) FROM TB1 WHERE IsArchive = ? AND fName = ?"),
                       {flag, fName})
                .toLong();
        if (held > 0)
            cnn.execute(QStringLiteral("DELETE FROM TB1 WHERE IsArchive = ? AND fName = ?"), {flag, fName});
        // zeroblob reserves L bytes, so the data is written into the row block by block and never
        // held whole in memory.
        cnn.execute(QStringLiteral("INSERT INTO TB1 (IsArchive, fName, fData) VALUES (?, ?, zeroblob(?))"),
                    {flag, fName, platform::Variant(qint64(L))});
        const int64_t rowid = cnn.lastInsertId();

        BlobHandle h;
        // Opened for writing (the 1) on the row just inserted.
        if (sqlite3_blob_open(cnn.handle(), "main", "TB1", "fData", rowid, 1, &h.blob) != SQLITE_OK)
            cnn.raiseLastError();
        std::vector<char> buf(BlockSize);
        qint64 offset = 0;
        auto copy = [&](int size) {
            if (in.read(buf.data(), size) != size)
                throw platform::Error(platform::err::PathFileAccess, in.errorString());
            if (sqlite3_blob_write(h.blob, buf.data(), size, int(offset)) != SQLITE_OK) cnn.raiseLastError();
            offset += size;
        };
        // The remainder goes first, then whole blocks: were BlockSize 4096, a 10000-byte file
        // copies 1808 bytes and then two blocks, reporting 50 and 100 percent; a file smaller than
        // one block has no whole blocks and reports no progress.
        const int partial = int(L % BlockSize);
        const int32_t blocks = int32_t(L / BlockSize);
        if (partial > 0) copy(partial);
        for (int32_t i = 1; i <= blocks; ++i) {
            copy(BlockSize);
            if (progress.percent) progress.percent(int(qint64(i) * 100 / blocks));
            if (progress.events) progress.events();
            checkpoint("store-block");
        }
        // Closed before the commit so no open handle holds the row, and nulled so BlobHandle does
        // not close it again.
        sqlite3_blob_close(h.blob);
        h.blob = nullptr;
        tx.commit();
        return held > 0 ? StoreResult::Replaced : StoreResult::Added;
    } catch (const platform::Error& e) {
        // The hold's errors, a read that falls short and blob failures all end here as Failed with
        // their text, and the transaction is left uncommitted.
        return failWith(e.description());
    }
}

// Keeps one TB2 row: the row with the lowest rowid is updated, or a first row inserted when the
// table is empty.
void writeContainerInfo(platform::Connection& cnn, const QString& fPW, const QString& fFiles)
{
    platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);
    const platform::Variant first = cnn.scalar(QStringLiteral("SELECT min(rowid) FROM TB2"));
    if (first.isNull() || first.isEmpty())
        cnn.execute(QStringLiteral("INSERT INTO TB2 (fPW, fFiles) VALUES (?, ?)"), {fPW, fFiles});
    else
        cnn.execute(QStringLiteral("UPDATE TB2 SET fPW = ?, fFiles = ? WHERE rowid = ?"),
                    {fPW, fFiles, first});
    tx.commit();
}

QString containerPassword(platform::Connection& cnn)
{
    // Reads the first TB2 row; no row or an empty value means the container has no password.
    const platform::Variant v = cnn.scalar(QStringLiteral("SELECT fPW FROM TB2 ORDER BY rowid LIMIT 1"));
    if (v.isNull() || v.isEmpty()) return {};
    const QString fPW = v.toString();
    if (isDamagedPasswordRecord(fPW)) throw ContainerRefused(ContainerRefused::Why::Damaged, cnn.path());
    return fPW;
}

QList<StoredFile> storedFiles(platform::Connection& cnn)
{
    QList<StoredFile> rows;
    // typeof(fData) tells callers the stored type, "blob" or "null" say, without reading the data.
    auto st = cnn.prepare(QStringLiteral("SELECT rowid, IsArchive, fName, typeof(fData) FROM TB1 ORDER BY rowid"));
    auto damaged = [&] { return ContainerRefused(ContainerRefused::Why::Damaged, cnn.path()); };
    while (st.step()) {
        StoredFile f;
        try {
            f.rowid = st.column(0).toLong();
            const platform::Variant flag = st.column(1);
            // Any non-zero number counts as archive, e.g. -1 or 1; a null flag counts as not
            // archive.
            f.isArchive = !flag.isNull() && flag.toDouble() != 0;
            const platform::Variant name = st.column(2);
            if (name.isNull() || name.isEmpty()) throw damaged();
            f.name = name.toString();
            f.dataType = st.column(3).toString();
        } catch (const ContainerRefused&) {
            throw;
        } catch (const platform::Error&) {
            throw damaged(); // a flag or name that no value of ours converts from (a text flag)
        }
        rows.append(f);
    }
    return rows;
}

// --- data files and folders ---

int16_t Is_File_Archive(const QString& vFile)
{
    try {
        // Returns -1 for an archive, 0 for a working file and 2 for all else: no file, no mark, a
        // blank or other value, or any failure to open or read.
        if (!QFileInfo(vFile).isFile()) return 2;
        platform::OpenOptions o;
        // Reading a mark disturbs no one; a hot journal needs a connection that may roll it back.
        o.readOnly = !platform::hasJournal(vFile);
        o.lock = platform::OpenOptions::Lock::None;
        auto cnn = platform::Connection::open(vFile, o);
        const platform::Variant v = cnn->scalar(QStringLiteral("SELECT IsArchive FROM SysInfo"));
        if (v.isEmpty() || v.isNull()) return 2;
        if (v.isString() && v.asString().trimmed().isEmpty()) return 2;
        const double d = v.toDouble();
        if (d == -1) return -1;
        if (d == 0) return 0;
        return 2;
    } catch (...) {
        return 2;
    }
}

QStringList listFolder(const QString& folder, const QString& pattern)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw platform::Error(platform::err::PathNotFound, QStringLiteral("Path not found: %1").arg(folder));
    // QDir matches name filters without regard to case unless told otherwise.
    QStringList names = dir.entryList({pattern}, QDir::Files);
    // Sorted by upper-cased name, with the plain comparison breaking ties, e.g. "A.VQZ" before
    // "a.VQZ" and both before "b.VQZ".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QString ua = a.toUpper(), ub = b.toUpper();
        return ua == ub ? a < b : ua < ub;
    });
    return names;
}

QString proposedContainerName(const QDate& day)
{
    // 7 March 2024 gives "2024_03_07" followed by ContainerExt.
    return day.toString(QStringLiteral("yyyy_MM_dd")) + ContainerExt;
}

QString withContainerExt(const QString& name)
{
    // A name holding the extension anywhere, in the same letter case, is kept as it is; any other
    // name gets the extension appended.
    return name.contains(ContainerExt, Qt::CaseSensitive) ? name : name + ContainerExt;
}

bool isDatedContainerName(const QString& name)
{
    // Matches only names of the yyyy_MM_dd form that proposedContainerName makes, in any letter
    // case; the digits are not checked to be a real date.
    static const QRegularExpression re(QStringLiteral("^\\d{4}_\\d{2}_\\d{2}\\.VQZ$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

QStringList containersBeyondTen(const QStringList& names)
{
    QStringList dated;
    for (const QString& n : names)
        if (isDatedContainerName(n)) dated.append(n);
    std::sort(dated.begin(), dated.end(),
              [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    // Names sort by upper-cased text, which for this fixed-width form is date order, and all but
    // the last ten are returned, oldest first: 13 dated names give the 3 oldest, 7 give none.
    return dated.mid(0, std::max<qsizetype>(0, dated.size() - 10));
}

} // namespace tools::backup
