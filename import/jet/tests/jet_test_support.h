// Shared helpers of the Jet reader tests: the genuine test files, the reader program, digests.
#pragma once

#include "import/jet/jet_conversion.h"
#include "platform/data/connection.h"
#include "testkit/testkit.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>

namespace jettest {

// A genuine Jet file of the shared test data ("<ancestor>/shared/testdata/jet/<name>"), "" when
// this checkout has none.
inline QString genuineFile(const QString& name)
{
    QDir dir(testkit::sourceDir());
    for (int up = 0; up < 4; ++up) {
        const QString p = dir.filePath(QStringLiteral("shared/testdata/jet/") + name);
        if (QFileInfo(p).isFile()) return QFileInfo(p).absoluteFilePath();
        if (!dir.cdUp()) break;
    }
    return {};
}

#define JET_GENUINE_OR_SKIP(var, name)                                                                       \
    const QString var = jettest::genuineFile(QStringLiteral(name));                                          \
    if (var.isEmpty()) GTEST_SKIP() << "the shared Jet test file " name " is missing from this checkout"

inline QString reader()
{
    return testkit::outDir() + QStringLiteral("/TallexJetReader");
}

inline import::jet::JetConversion::Options options(const QString& codePage = QStringLiteral("CP1256"),
                                                   int idleTimeoutMs = 10000)
{
    import::jet::JetConversion::Options o;
    o.program = reader();
    o.codePage = codePage;
    o.idleTimeoutMs = idleTimeoutMs;
    return o;
}

// Whether the process `pid` has ended and been reaped.
inline bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// An executable shell script `name` in dir running body; "" when it cannot be written.
inline QString writeScript(const testkit::TempDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A reader that takes the fixtures (SQLite files written as the reader writes its copies) as they are.
inline QString copyReader(const testkit::TempDir& dir)
{
    return writeScript(dir, QStringLiteral("copy-reader"), "cp \"$1\" \"$2\" && echo done\n");
}

inline QByteArray sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// A file's digest and modification time, to show that it was never written.
struct Fingerprint
{
    QByteArray digest;
    qint64 mtimeNs = 0;
    bool operator==(const Fingerprint&) const = default;
};

inline Fingerprint fingerprint(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {sha256(path), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

inline std::shared_ptr<platform::Connection> openCopy(const QString& path)
{
    platform::OpenOptions o;
    o.readOnly = true;
    return platform::Connection::open(path, o);
}

// The names in a folder (files and folders), for "nothing left behind" checks.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Zero-fills the data pages of the file's table list (the pages that the table definition on
// page 2 owns), as a disk that lost them would leave them, or only the last of them; answers how
// many pages were zeroed.
inline int zeroCatalogRows(const QString& path, bool onlyTheLast = false)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return 0;
    const QByteArray head = f.read(0x15);
    // Page 0 names the version at 0x14: 0 for Jet 3 (pages of 2048 bytes), else 4096.
    const qint64 pageSize = head.size() > 0x14 && head.at(0x14) == 0 ? 2048 : 4096;
    QList<qint64> pages;
    for (qint64 pg = 3; pg * pageSize < f.size(); ++pg) {
        f.seek(pg * pageSize);
        const QByteArray header = f.read(8);
        if (header.size() < 8 || header.at(0) != 0x01) continue;
        const quint32 owner = quint32(quint8(header.at(4))) | quint32(quint8(header.at(5))) << 8 |
                              quint32(quint8(header.at(6))) << 16 | quint32(quint8(header.at(7))) << 24;
        if (owner == 2) pages << pg;
    }
    if (onlyTheLast && !pages.isEmpty()) pages = {pages.last()};
    for (const qint64 pg : pages) {
        f.seek(pg * pageSize);
        f.write(QByteArray(int(pageSize), '\0'));
    }
    return int(pages.size());
}


// Damaged copies of a sound Jet file, made the way a disk or a careless tool leaves them. Each
// maker changes the bytes of a whole file in memory and answers false when the file has nothing
// it could damage.
namespace damage {

struct Layout
{
    qint64 page = 4096;
    int rowCountAt = 12;    // the row count of a data page; the rows' offsets follow it
    int usageMapAt = 55;    // a table definition's used-pages map pointer (row, then page)
};

inline Layout layoutOf(const QByteArray& file)
{
    // Page 0 names the version at 0x14: 0 for Jet 3 (pages of 2048 bytes).
    if (file.size() > 0x14 && file.at(0x14) == 0) return {2048, 8, 35};
    return {};
}

inline quint32 get16(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b.at(at))) | quint32(quint8(b.at(at + 1))) << 8;
}

inline quint32 get32(const QByteArray& b, qint64 at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

inline void put16(QByteArray& b, qint64 at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8 & 0xff);
}

inline void put32(QByteArray& b, qint64 at, quint32 v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

inline qint64 pageCount(const QByteArray& b)
{
    return b.size() / layoutOf(b).page;
}

// The pages of a kind: 0x01 data pages (long-value pages among them carry "LVAL"), 0x02 table
// definitions.
inline QList<qint64> pagesOf(const QByteArray& b, char type, const QByteArray& owner = {})
{
    const Layout l = layoutOf(b);
    QList<qint64> out;
    for (qint64 pg = 1; pg < pageCount(b); ++pg)
        if (b.at(pg * l.page) == type && (owner.isEmpty() || b.mid(pg * l.page + 4, 4) == owner)) out << pg;
    return out;
}

inline QList<qint64> longValuePages(const QByteArray& b)
{
    return pagesOf(b, 0x01, QByteArrayLiteral("LVAL"));
}

// Where the table list's property blocks start ("KKD" in Jet 3, "MR2" in Jet 4).
inline QList<qint64> propertyBlocks(const QByteArray& b)
{
    QList<qint64> out;
    for (const QByteArray& sig : {QByteArray("KKD\0", 4), QByteArray("MR2\0", 4)})
        for (qint64 at = b.indexOf(sig); at >= 0; at = b.indexOf(sig, at + 1))
            out << at;
    return out;
}

// The file cut inside its last page.
inline bool cutInsideLastPage(QByteArray& b)
{
    b.chop(layoutOf(b).page / 2);
    return true;
}

inline bool zeroPage(QByteArray& b, qint64 pg)
{
    const qint64 size = layoutOf(b).page;
    b.replace(pg * size, size, QByteArray(int(size), '\0'));
    return true;
}

// Every row offset of a page pointing past the page's end.
inline bool rowOffsetsPastPageEnd(QByteArray& b, qint64 pg)
{
    const Layout l = layoutOf(b);
    const qint64 base = pg * l.page;
    const quint32 rows = get16(b, base + l.rowCountAt);
    for (quint32 r = 0; r < rows; ++r)
        put16(b, base + l.rowCountAt + 2 + 2 * r, 0x1ff0);
    return rows > 0;
}

// Every property block's first record of length 0.
inline bool propertyRecordOfLengthZero(QByteArray& b)
{
    const QList<qint64> blocks = propertyBlocks(b);
    for (const qint64 at : blocks)
        put32(b, at + 4, 0);
    return !blocks.isEmpty();
}

// In every property block, the first property of its first block of properties of length 0 and
// of no type.
inline bool propertyOfLengthZero(QByteArray& b)
{
    bool any = false;
    for (const qint64 at : propertyBlocks(b)) {
        qint64 pos = at + 4;
        for (int n = 0; n < 20 && pos + 6 <= b.size(); ++n) {
            const quint32 len = get32(b, pos), type = get16(b, pos + 4);
            if (len < 6) break;
            if (type <= 1) {
                const qint64 first = pos + 6 + 6 + get16(b, pos + 6 + 4);
                if (first + 8 > b.size()) break;
                put16(b, first, 0);
                b[first + 3] = 0;
                any = true;
                break;
            }
            pos += len;
        }
    }
    return any;
}

// The used-pages map pointer of the table definitions (the table list's on page 2, or every
// other) set to the given page and row.
inline bool usageMapPointer(QByteArray& b, bool tableList, qint64 pg, int row)
{
    const Layout l = layoutOf(b);
    const QList<qint64> defs = tableList ? QList<qint64>{2} : pagesOf(b, 0x02).mid(1);
    for (const qint64 def : defs)
        put32(b, def * l.page + l.usageMapAt, quint32(pg) << 8 | quint32(row));
    return !defs.isEmpty();
}

// A data page holding a single row, for a pointer to a row that page does not have.
inline qint64 pageWithOneRow(const QByteArray& b)
{
    const Layout l = layoutOf(b);
    for (const qint64 pg : pagesOf(b, 0x01))
        if (get16(b, pg * l.page + l.rowCountAt) == 1) return pg;
    return -1;
}

// The table list's used-pages map made to start just below the top page number, so that its
// page numbers wrap round.
inline bool usageMapWrapsRound(QByteArray& b)
{
    const Layout l = layoutOf(b);
    const quint32 pointer = get32(b, 2 * l.page + l.usageMapAt);
    const qint64 base = qint64(pointer >> 8) * l.page;
    const quint32 start = get16(b, base + l.rowCountAt + 2 + 2 * (pointer & 0xff)) & 0x1fff;
    if (b.at(base + start) != 0) return false; // a map of the other kind
    put32(b, base + start + 1, 0xfffffffdu);
    return true;
}

} // namespace damage

} // namespace jettest
