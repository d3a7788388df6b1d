// IniDocument parsing and writing; IniFile reads and locked, atomic updates.
#include "platform/store/ini_file.h"
#include "platform/core/error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

enum class Part { Section, Key, Value };

bool mustEscape(char16_t c, Part part, qsizetype pos, qsizetype len)
{
    if (c == u'%' || c < 0x20 || c == 0x7f) return true;
    switch (part) {
    case Part::Section:
        return c == u']' || ((pos == 0 || pos == len - 1) && c == u' ');
    case Part::Key:
        if (c == u'=') return true;
        if (pos == 0 && (c == u'[' || c == u';' || c == u'#')) return true;
        return (pos == 0 || pos == len - 1) && (c == u' ' || c == u'\t');
    case Part::Value:
        return (pos == 0 || pos == len - 1) && c == u' ';
    }
    return false;
}

QString escape(const QString& s, Part part)
{
    const qsizetype len = s.size();
    qsizetype first = 0;
    while (first < len && !mustEscape(s.at(first).unicode(), part, first, len))
        ++first;
    if (first == len) return s; // the common case: written as it is, without a copy
    QString out;
    out.reserve(len + 16);
    out += QStringView(s).left(first);
    for (qsizetype i = first; i < len; ++i) {
        const char16_t c = s.at(i).unicode();
        if (mustEscape(c, part, i, len)) {
            // Only ASCII characters are ever escaped, so one %XX each suffices.
            out += QLatin1Char('%');
            out += QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        } else {
            out += QChar(c);
        }
    }
    return out;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

QString unescape(QStringView s)
{
    if (!s.contains(u'%')) return s.toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == u'%' && i + 2 < s.size()) {
            const int hi = hexDigit(s.at(i + 1).unicode()), lo = hexDigit(s.at(i + 2).unicode());
            if (hi >= 0 && lo >= 0) {
                out += QChar(char16_t(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out += QChar(c); // a stray "%" (hand-edited file) stands for itself
    }
    return out;
}

// Blanks around names, values and lines: the ASCII space and control characters, which the writer
// escapes wherever they would be lost. Other spaces (no-break, em, ideographic...) are text.
bool isBlank(char16_t c)
{
    return c <= u' ' || c == 0x7f;
}

QByteArrayView trimBlanks(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(char16_t(uchar(s.at(b)))))
        ++b;
    while (e > b && isBlank(char16_t(uchar(s.at(e - 1)))))
        --e;
    return s.sliced(b, e - b);
}

// A name or value as written: UTF-8 with %XX escapes.
QString decode(QByteArrayView bytes)
{
    // A byte order mark at the start of a name or value is a character of it (a no-break space of
    // zero width), which QString::fromUtf8 would drop.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString s = utf8.decode(bytes);
    return bytes.contains('%') ? unescape(s) : s;
}

} // namespace

namespace {

// The form under which names are indexed: the same folding that a comparison without regard to
// case applies to each character.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

IniDocument IniDocument::parse(const QByteArray& text)
{
    // Line by line on the bytes: blanks, "[", "]", "=", ";" and "#" are ASCII, which UTF-8 never
    // uses inside a longer character, so each name and value is decoded once, on its own (a huge
    // value is not copied a second time as part of the whole file's text).
    IniDocument doc;
    qsizetype current = -1;
    const qsizetype size = text.size();
    // The mark an editor may put at the very start of the file belongs to no line.
    for (qsizetype pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0; pos < size;) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) end = size;
        const QByteArrayView line(text.constData() + pos, end - pos);
        pos = end + 1;
        const QByteArrayView trimmed = trimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')) continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            const QString name = decode(trimmed.sliced(1, trimmed.size() - 2));
            current = doc.sectionAt(name);
            if (current < 0) current = doc.appendSection(name);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || current < 0)
            continue; // lines outside any section or without "=" carry nothing we wrote
        QString key = decode(trimBlanks(line.first(eq)));
        QString value = decode(trimBlanks(line.sliced(eq + 1))); // "key = value" as people write it
        KeyValueList& entries = doc.m_sections[current].entries;
        QHash<QString, qsizetype>& index = doc.m_keyIndex[current];
        QString name = folded(key);
        const auto it = index.constFind(name);
        if (it == index.constEnd()) {
            index.insert(std::move(name), entries.size());
            entries.append({std::move(key), std::move(value)});
        } else {
            entries[*it].second = std::move(value); // a repeated key: the last one wins
        }
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString out;
    bool first = true;
    for (const Section& s : m_sections) {
        if (!first) out += QLatin1Char('\n');
        first = false;
        out += QLatin1Char('[') + escape(s.name, Part::Section) + QStringLiteral("]\n");
        for (const auto& kv : s.entries) {
            out += escape(kv.first, Part::Key);
            out += QLatin1Char('=');
            out += escape(kv.second, Part::Value);
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

qsizetype IniDocument::sectionAt(const QString& section) const
{
    return m_sectionIndex.value(folded(section), -1);
}

qsizetype IniDocument::keyAt(qsizetype sectionPos, const QString& key) const
{
    return sectionPos < 0 ? -1 : m_keyIndex.at(sectionPos).value(folded(key), -1);
}

qsizetype IniDocument::appendSection(const QString& name)
{
    m_sections.append(Section{name, {}});
    m_keyIndex.append(QHash<QString, qsizetype>());
    const qsizetype pos = m_sections.size() - 1;
    m_sectionIndex.insert(folded(name), pos);
    return pos;
}

void IniDocument::reindexSections()
{
    m_sectionIndex.clear();
    m_keyIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        m_sectionIndex.insert(folded(m_sections[i].name), i);
        m_keyIndex.append(QHash<QString, qsizetype>());
        reindexKeys(i);
    }
}

void IniDocument::reindexKeys(qsizetype sectionPos)
{
    QHash<QString, qsizetype>& index = m_keyIndex[sectionPos];
    index.clear();
    const KeyValueList& entries = m_sections.at(sectionPos).entries;
    index.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(folded(entries[i].first), i);
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const qsizetype s = sectionAt(section);
    const qsizetype k = keyAt(s, key);
    if (k < 0) return std::nullopt;
    return m_sections.at(s).entries.at(k).second;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    qsizetype s = sectionAt(section);
    if (s < 0) s = appendSection(section);
    const qsizetype k = keyAt(s, key);
    KeyValueList& entries = m_sections[s].entries;
    if (k >= 0) {
        entries[k].second = value;
        return;
    }
    m_keyIndex[s].insert(folded(key), entries.size());
    entries.append({key, value});
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    const qsizetype s = sectionAt(section);
    const qsizetype k = keyAt(s, key);
    if (k < 0) return false;
    m_sections[s].entries.removeAt(k);
    reindexKeys(s); // the keys after it moved up
    return true;
}

bool IniDocument::removeSection(const QString& section)
{
    const qsizetype s = sectionAt(section);
    if (s < 0) return false;
    m_sections.removeAt(s);
    reindexSections();
    return true;
}

qsizetype IniDocument::removeSectionsIf(const std::function<bool(const Section&)>& drop)
{
    const qsizetype removed = m_sections.removeIf(drop);
    if (removed > 0) reindexSections();
    return removed;
}

void IniDocument::addSection(const QString& section)
{
    if (sectionAt(section) < 0) appendSection(section);
}

bool IniDocument::hasSection(const QString& section) const
{
    return sectionAt(section) >= 0;
}

KeyValueList IniDocument::entries(const QString& section) const
{
    const qsizetype s = sectionAt(section);
    return s < 0 ? KeyValueList{} : m_sections.at(s).entries;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

// ---- IniFile ----

namespace {

// Parsed files kept per path while the file on disk stays the same one (same device, inode, size,
// change and modification times), so that reading a setting neither reads nor parses the file
// again: a file of hundreds of thousands of keys, or one huge value, is parsed once per change.
// Our writers replace the file by rename (a new inode); another program that rewrites it in place
// changes its times and size. A file we wrote ourselves goes into the cache as written.
struct FileStamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    struct timespec mtime = {}, ctime = {};

    static FileStamp of(const struct stat& st)
    {
        return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct CacheEntry
{
    FileStamp stamp;
    IniDocument doc;
};

QMutex& cacheMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, CacheEntry>& cache()
{
    // Never destroyed: freeing a big parsed file one string at a time would only delay the exit.
    static auto* c = new QHash<QString, CacheEntry>;
    return *c;
}

std::optional<IniDocument> cached(const QString& path, const FileStamp& stamp)
{
    QMutexLocker lock(&cacheMutex());
    const auto it = cache().constFind(path);
    if (it != cache().constEnd() && it->stamp == stamp) return it->doc;
    return std::nullopt;
}

void remember(const QString& path, const FileStamp& stamp, const IniDocument& doc)
{
    QMutexLocker lock(&cacheMutex());
    cache().insert(path, CacheEntry{stamp, doc});
}

void forget(const QString& path)
{
    QMutexLocker lock(&cacheMutex());
    cache().remove(path);
}

// The file's content, parsed; from the cache while the file is unchanged. An empty document when
// the file is missing or unreadable.
IniDocument readDocument(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) return {};
    if (auto doc = cached(path, FileStamp::of(st))) return *std::move(doc);

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    struct stat before, after;
    if (::fstat(f.handle(), &before) != 0) return {};
    const QByteArray text = f.readAll();
    IniDocument doc = IniDocument::parse(text);
    // Kept only when nobody changed the file while it was read: the descriptor's file is the one
    // read, and its stamp is the same before and after.
    if (::fstat(f.handle(), &after) == 0 && FileStamp::of(before) == FileStamp::of(after) &&
        qint64(text.size()) == qint64(after.st_size))
        remember(path, FileStamp::of(after), doc);
    return doc;
}

bool makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir()) return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makeFolder(parent)) return false;
    // Owner-only folders: the store holds one user's settings and data file paths.
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QFileInfo(folder).isDir(); // made meanwhile by another process
    return true;
}

} // namespace

IniDocument IniFile::read() const
{
    return readDocument(m_path);
}

namespace {

// The writer's lock on "<file>.lock": an open-file-description lock, which the system drops when
// its holder dies, so a writer killed at any moment never blocks the next one. The holder removes
// the lock file before it lets go; a waiter that then gets the lock of a removed (or replaced)
// file tries again on the file that the name now gives.
class WriteLock
{
public:
    explicit WriteLock(const QString& path) : m_native(QFile::encodeName(path)) {}
    ~WriteLock()
    {
        if (m_fd < 0) return;
        ::unlink(m_native.constData());
        ::close(m_fd);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // False when another writer holds it for longer than timeoutMs; raises 75 when the lock
    // file cannot be made.
    bool acquire(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const int fd = ::open(m_native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                throw Error(75, QStringLiteral("Path/File access error: cannot create %1")
                                    .arg(QFile::decodeName(m_native)));
            struct flock fl
            {
            };
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
                struct stat held, named;
                if (::fstat(fd, &held) == 0 && ::stat(m_native.constData(), &named) == 0 &&
                    held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                    m_fd = fd;
                    return true;
                }
                ::close(fd); // its last holder removed it meanwhile
                continue;
            }
            const int e = errno;
            ::close(fd);
            if (e != EAGAIN && e != EACCES && e != EINTR)
                throw Error(75, QStringLiteral("Path/File access error: cannot lock %1: %2")
                                    .arg(QFile::decodeName(m_native), QString::fromLocal8Bit(strerror(e))));
            if (waited.elapsed() >= timeoutMs) return false;
            ::usleep(5000);
        }
    }

private:
    QByteArray m_native;
    int m_fd = -1;
};

const QString kTempMark = QStringLiteral(".~tmp");

// Temporary files of the file that writers killed before their rename left behind. Only called
// under the write lock, which every writer holds while its temporary file exists.
void removeStaleTemporaries(const QString& path)
{
    const QFileInfo fi(path);
    // Compared as text, not as a name filter: a file name may hold "[" or "*" itself.
    const QString prefix = fi.fileName() + kTempMark;
    for (const QString& name : QDir(fi.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix)) QFile::remove(fi.absolutePath() + QLatin1Char('/') + name);
}

// Writes the file anew through a temporary file beside it: written, flushed to the disk and
// renamed over the file, so readers see the old or the new content, never a part. `written`
// receives the new file's device and inode.
bool writeReplacing(const QString& path, const QByteArray& content, struct stat& written)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = QFile::encodeName(path + kTempMark +
                                 QString::number(QRandomGenerator::global()->bounded(100000000u), 36));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = !existed || ::fchmod(fd, old.st_mode & 07777) == 0;
    for (qsizetype done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::fstat(fd, &written) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Whether the file reads back as the document that was written: UTF-8 cannot carry a lone half of
// a surrogate pair, which the writer replaces.
bool writtenAsItIs(const IniDocument& doc)
{
    for (const IniDocument::Section& s : doc.sections()) {
        if (!QStringView(s.name).isValidUtf16()) return false;
        for (const auto& kv : s.entries)
            if (!QStringView(kv.first).isValidUtf16() || !QStringView(kv.second).isValidUtf16()) return false;
    }
    return true;
}

} // namespace

bool IniFile::update(const std::function<bool(IniDocument&)>& change, bool removeWhenEmpty) const
{
    static QMutex processMutex; // keeps the threads of this process in line before the file lock
    QMutexLocker processLock(&processMutex);

    const QString folder = QFileInfo(m_path).absolutePath();
    if (!makeFolder(folder))
        throw Error(75, QStringLiteral("Path/File access error: cannot create %1").arg(folder));

    WriteLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.acquire(10000))
        throw Error(err::PermissionDenied, QStringLiteral("Permission denied: %1 is locked").arg(m_path));
    removeStaleTemporaries(m_path);

    // The file as it is now, under the lock: another process may have written since our last
    // read (its write gave the file a new stamp, so the cache cannot answer for the old one).
    IniDocument doc = readDocument(m_path);
    if (!change(doc)) return false;

    if (doc.isEmpty() && removeWhenEmpty) {
        forget(m_path);
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            throw Error(75, QStringLiteral("Path/File access error: cannot remove %1").arg(m_path));
        return true;
    }
    struct stat written;
    forget(m_path);
    if (!writeReplacing(m_path, doc.serialize(), written))
        throw Error(75, QStringLiteral("Path/File access error: cannot write %1").arg(m_path));
    // What we wrote is what the next read would parse: kept under the stamp of the file now at
    // the path, when that is still our file (the rename changed its change time, so the stamp is
    // taken after it).
    struct stat now;
    if (::stat(QFile::encodeName(m_path).constData(), &now) == 0 && now.st_dev == written.st_dev &&
        now.st_ino == written.st_ino && writtenAsItIs(doc))
        remember(m_path, FileStamp::of(now), doc);
    return true;
}

} // namespace platform
