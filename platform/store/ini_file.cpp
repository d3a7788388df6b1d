// IniDocument parsing and writing; IniFile reads and locked, atomic updates.
#include "platform/store/ini_file.h"
#include "platform/core/error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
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
    QString out;
    out.reserve(s.size());
    const qsizetype len = s.size();
    for (qsizetype i = 0; i < len; ++i) {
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

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b).unicode()))
        ++b;
    while (e > b && isBlank(s.at(e - 1).unicode()))
        --e;
    return s.mid(b, e - b);
}

} // namespace

IniDocument IniDocument::parse(const QByteArray& text)
{
    IniDocument doc;
    Section* current = nullptr;
    const QString all = QString::fromUtf8(text);
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString name = unescape(trimmed.mid(1, trimmed.size() - 2));
            current = doc.find(name);
            if (!current) {
                doc.m_sections.append(Section{name, {}});
                current = &doc.m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || !current) continue; // lines outside any section or without "=" carry nothing we wrote
        const QString key = unescape(trimBlanks(line.left(eq)));
        const QString value = unescape(trimBlanks(line.mid(eq + 1))); // "key = value" as people write it
        bool replaced = false;
        for (auto& kv : current->entries) {
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
                kv.second = value; // a repeated key: the last one wins
                replaced = true;
                break;
            }
        }
        if (!replaced) current->entries.append({key, value});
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
        for (const auto& kv : s.entries)
            out += escape(kv.first, Part::Key) + QLatin1Char('=') + escape(kv.second, Part::Value) +
                   QLatin1Char('\n');
    }
    return out.toUtf8();
}

const IniDocument::Section* IniDocument::find(const QString& section) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

IniDocument::Section* IniDocument::find(const QString& section)
{
    return const_cast<Section*>(std::as_const(*this).find(section));
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const auto& kv : s->entries)
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0) return kv.second;
    return std::nullopt;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (auto& kv : s->entries) {
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
            kv.second = value;
            return;
        }
    }
    s->entries.append({key, value});
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    Section* s = find(section);
    if (!s) return false;
    for (qsizetype i = 0; i < s->entries.size(); ++i) {
        if (s->entries[i].first.compare(key, Qt::CaseInsensitive) == 0) {
            s->entries.removeAt(i);
            return true;
        }
    }
    return false;
}

bool IniDocument::removeSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            return true;
        }
    }
    return false;
}

void IniDocument::addSection(const QString& section)
{
    if (!find(section)) m_sections.append(Section{section, {}});
}

bool IniDocument::hasSection(const QString& section) const
{
    return find(section) != nullptr;
}

KeyValueList IniDocument::entries(const QString& section) const
{
    const Section* s = find(section);
    return s ? s->entries : KeyValueList{};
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

// Parsed files kept per path while the file on disk stays the same one (same inode, size and
// change time), so that frequent reads of a setting do not parse the file each time.
struct CacheEntry
{
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime, ctime;
    IniDocument doc;
};

QMutex& cacheMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, CacheEntry>& cache()
{
    static QHash<QString, CacheEntry> c;
    return c;
}

bool sameFile(const CacheEntry& e, const struct stat& st)
{
    return e.dev == st.st_dev && e.ino == st.st_ino && e.size == st.st_size &&
           e.mtime.tv_sec == st.st_mtim.tv_sec && e.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           e.ctime.tv_sec == st.st_ctim.tv_sec && e.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

IniDocument readFresh(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return IniDocument::parse(f.readAll());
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
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) return {};
    {
        QMutexLocker lock(&cacheMutex());
        auto it = cache().constFind(m_path);
        if (it != cache().constEnd() && sameFile(*it, st)) return it->doc;
    }
    // Read the file and stat it again: the cache entry is only kept when the file we parsed is
    // the one described by the second stat.
    IniDocument doc = readFresh(m_path);
    struct stat after;
    if (::stat(native.constData(), &after) == 0 && after.st_ino == st.st_ino && after.st_dev == st.st_dev) {
        QMutexLocker lock(&cacheMutex());
        cache().insert(
            m_path, CacheEntry{after.st_dev, after.st_ino, after.st_size, after.st_mtim, after.st_ctim, doc});
    }
    return doc;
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
// renamed over the file, so readers see the old or the new content, never a part.
bool writeReplacing(const QString& path, const QByteArray& content)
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

    // Always from disk under the lock: another process may have written since our last read.
    IniDocument doc = readFresh(m_path);
    if (!change(doc)) return false;

    if (doc.isEmpty() && removeWhenEmpty) {
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            throw Error(75, QStringLiteral("Path/File access error: cannot remove %1").arg(m_path));
    } else if (!writeReplacing(m_path, doc.serialize())) {
        throw Error(75, QStringLiteral("Path/File access error: cannot write %1").arg(m_path));
    }
    QMutexLocker cacheLock(&cacheMutex());
    cache().remove(m_path);
    return true;
}

} // namespace platform
