// TallexJetReader SOURCE WORKCOPY [TABLE...]
//
// Converts tables of a Jet database file (every user table when none is named) into a new SQLite
// file WORKCOPY. The code page of Jet 3 text comes from MDB_JET3_CHARSET in the environment (the
// file does not record its own); Jet 4 text is read as stored. The source is only ever read.
//
// Standard output: one progress line per step, "<rows done>\t<rows in all>\t<table>", and
// "done" when the copy is complete. Exit 0 only then; otherwise a non-zero exit (3 when the file
// is a Jet file whose pages cannot be read: damaged), the cause as the last line on standard error
// (a missing table by its name), and no WORKCOPY.
//
// The copy is written under "<WORKCOPY>.partial-<pid>" and renamed when complete. This program
// runs apart from the importer because the reader library trusts the page pointers of the file:
// a damaged file may crash it or make it loop, which must end this program only. So the reader
// checks what it hands the library first (whole pages, table definitions and their used-page
// maps, the table list's property blocks, every row's bounds) and reads long values itself; what
// still goes wrong inside the library ends in a fixed message and exit 3, never in a signal, and
// the process runs under a memory and processor limit of its own.

#include "import/jet/jet_schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mdbtools.h>
#include <sqlite3.h>
#include <string>
#include <new>
#include <set>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using import::jet::JetType;

namespace {

constexpr int kOffsetMask = 0x1fff;
constexpr int kMemoOverhead = 12;

// The partial file's path, for the crash handlers (async-signal-safe unlink only).
char g_partialPath[4096];
char g_journalPath[4112];

constexpr int kExitFailed = 1;
constexpr int kExitDamaged = 3;

void writeStderr(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// Ended from outside (the importer's cancel, a terminal): leave no partial copy and end by the
// signal, as asked.
void removePartialOnSignal(int sig)
{
    if (g_partialPath[0]) ::unlink(g_partialPath);
    if (g_journalPath[0]) ::unlink(g_journalPath);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The last line of defence: the library failed on a file that passed the checks (a crash, memory
// or processor time beyond the limits). Such a file is damaged; the importer hears exit 3.
void damagedOnSignal(int sig)
{
    if (g_partialPath[0]) ::unlink(g_partialPath);
    if (g_journalPath[0]) ::unlink(g_journalPath);
    writeStderr(sig == SIGXCPU   ? "\nthe file took more processor time than any sound file could; the file is damaged\n"
                : sig == SIGPROF ? "\nthe Jet library went round without end on this file; the file is damaged\n"
                                 : "\nthe Jet library failed on this file; the file is damaged\n");
    ::_exit(kExitDamaged);
}

// Memory and processor time: far above what any sound file of the older editions needs (it is
// read row by row), far below what a damaged one could make the library take.
void limitResources(uint64_t fileSize)
{
    const rlim_t memory = rlim_t(1024) * 1024 * 1024 + rlim_t(std::min<uint64_t>(fileSize, 4ull << 30)) * 2;
#if !defined(__SANITIZE_ADDRESS__) // its shadow memory alone is larger
    rlimit as{};
    if (::getrlimit(RLIMIT_AS, &as) == 0 && (as.rlim_max == RLIM_INFINITY || as.rlim_max > memory)) {
        as.rlim_cur = memory;
        ::setrlimit(RLIMIT_AS, &as);
    }
#else
    (void)memory;
#endif
    constexpr rlim_t kCpuSeconds = 1800;
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) == 0 && (cpu.rlim_max == RLIM_INFINITY || cpu.rlim_max > kCpuSeconds + 10)) {
        cpu.rlim_cur = kCpuSeconds;
        cpu.rlim_max = kCpuSeconds + 10;
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
}

// Each step of the reading (the table list, a table's definition, one row) gets this much
// processor time, far beyond what any sound row needs: a step that takes longer is the library
// going round without end on a damaged file, and ends as such well before the importer's silence
// timeout.
constexpr int kStepCpuSeconds = 20;

void startStep()
{
    itimerval t{};
    t.it_value.tv_sec = kStepCpuSeconds;
    ::setitimer(ITIMER_PROF, &t, nullptr);
}

void installSignalHandlers()
{
    // A stack of its own, so that a library recursing without end still reaches the handler.
    static std::vector<char> altStack(64 * 1024);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    ::sigaltstack(&ss, nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGPROF}) {
        struct sigaction sa
        {
        };
        sa.sa_handler = damagedOnSignal;
        sa.sa_flags = SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, removePartialOnSignal);
}

struct Failure
{
    std::string message;
    bool damaged = false;
};

[[noreturn]] void fail(const std::string& message)
{
    throw Failure{message};
}

[[noreturn]] void failDamaged(const std::string& message)
{
    throw Failure{message, true};
}

std::string str(const QString& s)
{
    return s.toStdString();
}

QString fromLib(const char* s)
{
    return QString::fromUtf8(s);
}

uint32_t le16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr unsigned char kPageData = 0x01;
constexpr unsigned char kPageTableDef = 0x02;
constexpr unsigned char kPageUsageMap = 0x05;

// The file's pages as the reader checks them, read through a handle of their own so that the
// library's current page is never disturbed (the library decrypts them alike).
class Pages
{
public:
    Pages(MdbHandle* mdb, uint64_t fileSize)
        : m_mdb(mdb_clone_handle(mdb)), m_size(uint32_t(mdb->fmt->pg_size)),
          m_rowCountAt(mdb->fmt->row_count_offset), m_jet3(mdb->f->jet_version == MDB_VER_JET3)
    {
        if (!m_mdb) fail("out of memory");
        // A file cut inside a page would be read with the rest of that page as zeros: rows whose
        // values all come back Null.
        if (fileSize % m_size != 0 || fileSize < 3 * uint64_t(m_size))
            failDamaged(str(QStringLiteral("the file is %1 bytes long, not a whole number of its pages of %2 "
                                           "bytes; the file is damaged")
                                .arg(qulonglong(fileSize))
                                .arg(m_size)));
        m_count = fileSize / m_size;
    }
    ~Pages() { mdb_close(m_mdb); }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    uint32_t size() const { return m_size; }
    uint64_t count() const { return m_count; }
    bool jet3() const { return m_jet3; }
    uint32_t rowCountAt() const { return m_rowCountAt; }
    bool inFile(uint64_t pg) const { return pg >= 1 && pg < m_count; }

    // Page pg, which must lie in the file; answers its bytes (valid until the next read).
    const unsigned char* read(uint64_t pg, const std::string& what)
    {
        if (!inFile(pg))
            failDamaged(what + " points at page " + std::to_string(pg) + ", outside the file's " +
                        std::to_string(m_count) + " pages; the file is damaged");
        if (mdb_read_pg(m_mdb, pg) != ssize_t(m_size))
            failDamaged("page " + std::to_string(pg) + " cannot be read; the file is damaged");
        return m_mdb->pg_buf;
    }
    const unsigned char* read(uint64_t pg, unsigned char type, const std::string& what)
    {
        const unsigned char* p = read(pg, what);
        if (p[0] != type)
            failDamaged(what + " points at page " + std::to_string(pg) + ", which is no page of its kind; the "
                        "file is damaged");
        return p;
    }

    // The bounds of row `row` of a data page: inside the page, after the page's row table and
    // before the row stored above it. False when they are not.
    bool rowSpan(const unsigned char* pg, uint32_t row, uint32_t& start, uint32_t& length) const
    {
        const uint32_t rows = le16(pg + m_rowCountAt);
        const uint32_t tableEnd = m_rowCountAt + 2 + 2 * rows;
        if (row >= rows || tableEnd > m_size) return false;
        start = le16(pg + m_rowCountAt + 2 + 2 * row) & kOffsetMask;
        const uint32_t end = row == 0 ? m_size : (le16(pg + m_rowCountAt + 2 * row) & kOffsetMask);
        if (start < tableEnd || end > m_size || start >= end) return false;
        length = end - start;
        return true;
    }

private:
    MdbHandle* m_mdb;
    uint32_t m_size;
    uint32_t m_rowCountAt;
    bool m_jet3;
    uint64_t m_count = 0;
};

// A table definition, checked before the library reads it: its pages are table definition pages
// of the file, and its used-pages and free-space maps lie in rows of data pages; the used-pages
// map names pages of the file only (the library walks it trusting every page number: out of place
// it crashes, and a start near the top of the page numbers makes it read the same page forever).
void checkTableDef(Pages& pages, MdbHandle* mdb, uint64_t tdefPage, const QString& table)
{
    const std::string what = "the definition of table " + str(table);
    const std::string damaged = "; the file is damaged";
    std::vector<unsigned char> head;
    {
        const unsigned char* pg = pages.read(tdefPage, kPageTableDef, what);
        head.assign(pg, pg + pages.size());
    }
    const MdbFormatConstants* fmt = mdb->fmt;
    const uint32_t numCols = le16(head.data() + fmt->tab_num_cols_offset);
    const uint32_t numVarCols = le16(head.data() + fmt->tab_num_cols_offset - 2);
    const uint32_t numIdx = le32(head.data() + fmt->tab_num_idxs_offset);
    const uint32_t numRealIdx = le32(head.data() + fmt->tab_num_ridxs_offset);
    if (numCols == 0 || numCols > MDB_MAX_COLS || numVarCols > numCols || numIdx > 1000 || numRealIdx > numIdx)
        failDamaged(what + " gives impossible counts of columns or indexes" + damaged);
    // The definition goes on over a chain of pages of its own kind; the chain ends.
    {
        std::set<uint64_t> seen{tdefPage};
        uint64_t next = le32(head.data() + 4);
        while (next != 0) {
            if (!seen.insert(next).second || seen.size() > pages.count())
                failDamaged(what + " runs in a circle" + damaged);
            next = le32(pages.read(next, kPageTableDef, what) + 4);
        }
    }
    for (const bool usage : {true, false}) {
        const std::string mapWhat = what + (usage ? "'s used-pages map" : "'s free-space map");
        const uint32_t pgRow = le32(head.data() + (usage ? fmt->tab_usage_map_offset : fmt->tab_free_map_offset));
        const unsigned char* pg = pages.read(pgRow >> 8, kPageData, mapWhat);
        uint32_t start = 0, length = 0;
        if (!pages.rowSpan(pg, pgRow & 0xff, start, length))
            failDamaged(mapWhat + " names a row that is not on its page" + damaged);
        if (!usage) continue;
        const std::vector<unsigned char> map(pg + start, pg + start + length);
        const std::string bad = mapWhat + " names pages outside the file" + damaged;
        if (map[0] == 0) {
            // A first page and a bit for each page from there.
            if (map.size() < 5) failDamaged(mapWhat + " is cut short" + damaged);
            const uint64_t first = le32(map.data() + 1);
            for (size_t i = 0; i < (map.size() - 5) * 8; ++i)
                if ((map[5 + i / 8] >> (i % 8) & 1) && first + i >= pages.count()) failDamaged(bad);
        } else if (map[0] == 1) {
            // Pages of bitmaps, each for the next stretch of the file's pages.
            const uint64_t bits = uint64_t(pages.size() - 4) * 8;
            for (size_t entry = 0; entry < (map.size() - 1) / 4; ++entry) {
                const uint64_t mapPage = le32(map.data() + 1 + entry * 4);
                if (mapPage == 0) continue;
                const unsigned char* bitmap = pages.read(mapPage, kPageUsageMap, mapWhat) + 4;
                for (uint64_t i = 0; i < bits; ++i)
                    if ((bitmap[i / 8] >> (i % 8) & 1) && entry * bits + i >= pages.count()) failDamaged(bad);
            }
        }
    }
}

// A long value (memo or OLE) read in full from its 12-byte header, the value's part of its row:
// inline after the header, in one row of a data page, or in a chain of such rows. Every row must
// lie in its page and the parts must add up to the length the header gives: the library would
// give back whatever lies there, zeros included.
std::vector<unsigned char> readLongValue(Pages& pages, const unsigned char* field, int fieldSize,
                                         const std::string& what)
{
    const std::string damaged = "; the file is damaged";
    if (fieldSize < kMemoOverhead) failDamaged(what + " is cut short" + damaged);
    const uint32_t head = le32(field);
    const uint32_t length = head & 0x00ffffff;
    const unsigned flags = head >> 24;
    uint32_t pgRow = le32(field + 4);
    std::vector<unsigned char> value;
    if (flags == 0x80) {
        if (uint32_t(fieldSize - kMemoOverhead) != length)
            failDamaged(what + " is stored with another length than its own" + damaged);
        value.assign(field + kMemoOverhead, field + fieldSize);
        return value;
    }
    if (flags != 0x40 && flags != 0) failDamaged(what + " has an unknown form" + damaged);
    value.reserve(std::min<uint32_t>(length, 1u << 20));
    const bool chain = flags == 0;
    uint64_t parts = 0;
    while (pgRow != 0 || !chain) {
        if (++parts > pages.count() * 256) failDamaged(what + " runs in a circle" + damaged);
        const unsigned char* pg = pages.read(pgRow >> 8, kPageData, what);
        uint32_t start = 0, rowLength = 0;
        if (!pages.rowSpan(pg, pgRow & 0xff, start, rowLength))
            failDamaged(what + " names a row that is not on its page" + damaged);
        const unsigned char* data = pg + start;
        if (chain) {
            if (rowLength < 4) failDamaged(what + " has a part cut short" + damaged);
            pgRow = le32(data);
            data += 4;
            rowLength -= 4;
        }
        if (uint64_t(value.size()) + rowLength > length)
            failDamaged(what + " is stored with another length than its own" + damaged);
        value.insert(value.end(), data, data + rowLength);
        if (!chain) break;
    }
    if (value.size() != length) failDamaged(what + " is stored with another length than its own" + damaged);
    return value;
}

// A property block of the table list (names, then blocks of properties), checked as the library
// will walk it: a record whose length is 0 or runs past the block makes it loop without end (or
// read past the block).
void checkPropertyBlock(const std::vector<unsigned char>& kkd, const std::string& what)
{
    const std::string bad = what + " is damaged; the file is damaged";
    if (kkd.size() < 4) failDamaged(bad);
    const unsigned char* b = kkd.data();
    const size_t len = kkd.size();
    size_t pos = 4;
    size_t names = 0;
    bool haveNames = false;
    while (pos < len) {
        if (pos + 6 > len) failDamaged(bad);
        const size_t recordLen = le32(b + pos);
        const uint32_t type = le16(b + pos + 4);
        if (recordLen < 6 || recordLen > len - pos) failDamaged(bad);
        const unsigned char* r = b + pos + 6;
        const size_t n = recordLen - 6;
        if (type == 0x80) {
            names = 0;
            haveNames = true;
            for (size_t p = 0; p < n;) {
                if (p + 2 > n) failDamaged(bad);
                const size_t nameLen = le16(r + p);
                p += 2;
                if (nameLen > n - p) failDamaged(bad);
                p += nameLen;
                ++names;
            }
        } else if (type <= 2 && haveNames) {
            if (n < 6) failDamaged(bad);
            size_t p = 6 + le16(r + 4);
            if (p > n) failDamaged(bad);
            while (p < n) {
                // The library stops at a property naming no name or running past the block; it
                // goes round for ever on one whose length is 0.
                if (p + 8 > n) break;
                const size_t propLen = le16(r + p);
                if (le16(r + p + 4) >= names || p + 8 + le16(r + p + 6) > n) break;
                if (propLen < 8) failDamaged(bad);
                p += propLen;
            }
        }
        pos += recordLen;
    }
}

class SqliteFile
{
public:
    explicit SqliteFile(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                            nullptr) != SQLITE_OK)
            fail("cannot create the work copy: " +
                 std::string(m_db ? sqlite3_errmsg(m_db) : "out of memory"));
        // A partial file is thrown away whatever happens, so it needs no journal.
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
    }
    ~SqliteFile() { close(); }
    void close()
    {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    void exec(const std::string& sql)
    {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string m = msg ? msg : "unknown error";
            sqlite3_free(msg);
            fail(m);
        }
    }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

struct OutColumn
{
    MdbColumn* col;
    JetType type;
    QString name;
};

// Binds one value of a row, reading it from the page the library has just read.
void bindValue(MdbHandle* mdb, Pages& pages, sqlite3_stmt* st, int index, const OutColumn& c, const MdbField& f,
               const QString& table)
{
    const unsigned char* pg = mdb->pg_buf;
    // Yes/No lives in the row's null mask: a set bit is Yes. It is never Null.
    if (c.type == JetType::Bool) {
        sqlite3_bind_int(st, index, f.is_null ? 0 : -1);
        return;
    }
    if (f.is_null) {
        sqlite3_bind_null(st, index);
        return;
    }
    const int start = f.start;
    const int size = f.siz;
    auto need = [&](int n) {
        if (n < 0 || size < n || start < 0 || start + n > int(mdb->fmt->pg_size))
            failDamaged(str(QStringLiteral("a damaged value in column %1 of table %2").arg(c.name, table)));
    };
    switch (c.type) {
    case JetType::Byte:
        need(1);
        sqlite3_bind_int(st, index, pg[start]);
        return;
    case JetType::Int:
        need(2);
        sqlite3_bind_int(st, index, int16_t(mdb_get_int16(mdb->pg_buf, start)));
        return;
    case JetType::Long:
    case JetType::Complex:
        need(4);
        sqlite3_bind_int64(st, index, int32_t(mdb_get_int32(mdb->pg_buf, start)));
        return;
    case JetType::Float:
        need(4);
        sqlite3_bind_double(st, index, double(mdb_get_single(mdb->pg_buf, start)));
        return;
    case JetType::Double:
        need(8);
        sqlite3_bind_double(st, index, mdb_get_double(mdb->pg_buf, start));
        return;
    case JetType::Money: {
        need(8);
        uint64_t raw = 0;
        for (int i = 7; i >= 0; --i)
            raw = (raw << 8) | pg[start + i];
        sqlite3_bind_double(st, index, import::jet::moneyFromRaw(int64_t(raw)));
        return;
    }
    case JetType::DateTime: {
        need(8);
        char text[32];
        const double days = mdb_get_double(mdb->pg_buf, start);
        if (!import::jet::formatDateFromDays(days, text))
            fail(str(QStringLiteral("a date outside the years 1 to 9999 in column %1 of table %2")
                         .arg(c.name, table)));
        sqlite3_bind_text(st, index, text, -1, SQLITE_TRANSIENT);
        return;
    }
    case JetType::Numeric: {
        need(17);
        char* text = mdb_numeric_to_string(mdb, start, c.col->col_scale, c.col->col_prec);
        sqlite3_bind_double(st, index, std::strtod(text, nullptr));
        g_free(text);
        return;
    }
    case JetType::RepId: {
        need(16);
        char* text = mdb_uuid_to_string(mdb->pg_buf, start);
        sqlite3_bind_text(st, index, text, -1, SQLITE_TRANSIENT);
        g_free(text);
        return;
    }
    case JetType::Text: {
        need(size);
        // The library writes UTF-8 into a buffer of its bind size: make room for the whole value
        // (three bytes of UTF-8 per stored byte at most).
        const size_t room = size_t(size) * 3 + 16;
        mdb_set_bind_size(mdb, room < 16384 ? 16384 : room);
        char* text = mdb_col_to_string(mdb, mdb->pg_buf, start, int(c.type), size);
        sqlite3_bind_text(st, index, text ? text : "", -1, SQLITE_TRANSIENT);
        g_free(text);
        return;
    }
    case JetType::Memo:
    case JetType::Ole: {
        need(kMemoOverhead);
        const std::vector<unsigned char> value = readLongValue(
            pages, pg + start, size, str(QStringLiteral("a long value in column %1 of table %2").arg(c.name, table)));
        if (c.type == JetType::Ole) {
            sqlite3_bind_blob(st, index, value.empty() ? "" : static_cast<const void*>(value.data()),
                              int(value.size()), SQLITE_TRANSIENT);
            return;
        }
        // Text as the library turns it (the code page of Jet 3; Jet 4's compressed form).
        std::vector<char> text(value.size() * 3 + 16, '\0');
        if (!value.empty())
            mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(value.data()), value.size(), text.data(),
                              text.size());
        sqlite3_bind_text(st, index, text.data(), -1, SQLITE_TRANSIENT);
        return;
    }
    case JetType::Binary:
        need(size);
        sqlite3_bind_blob(st, index, pg + start, size, SQLITE_TRANSIENT);
        return;
    case JetType::Bool:
        break;
    }
    sqlite3_bind_blob(st, index, pg + start, size < 0 ? 0 : size, SQLITE_TRANSIENT);
}

// The row the library has just fetched, checked and cracked into fields: it lies on its page
// after the page's row table, it holds columns, and every value lies inside it. Answers where it
// starts.
int checkedRow(MdbHandle* mdb, Pages& pages, MdbTableDef* table, std::vector<MdbField>& fields,
               const QString& tableName)
{
    const std::string bad = str(QStringLiteral("a damaged row in table %1; the file is damaged").arg(tableName));
    uint32_t start = 0, size = 0;
    if (table->cur_row == 0 || !pages.rowSpan(mdb->pg_buf, table->cur_row - 1, start, size)) failDamaged(bad);
    const unsigned char* row = mdb->pg_buf + start;
    const uint32_t countBytes = pages.jet3() ? 1 : 2;
    const uint32_t rowCols = pages.jet3() ? row[0] : le16(row);
    if (size < countBytes || rowCols == 0 || (rowCols + 7) / 8 > size - countBytes) failDamaged(bad);
    if (mdb_crack_row(table, int(start), size, fields.data()) < 0) failDamaged(bad);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const MdbField& f = fields[i];
        if (f.is_null || size_t(f.colnum) >= table->num_cols) continue;
        const MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, f.colnum));
        if (col->col_type == MDB_BOOL) continue;
        if (f.siz < 0 || f.start < int(start) || uint64_t(f.start) + uint64_t(f.siz) > uint64_t(start) + size)
            failDamaged(bad);
    }
    return int(start);
}

bool knownType(int t)
{
    switch (JetType(t)) {
    case JetType::Bool:
    case JetType::Byte:
    case JetType::Int:
    case JetType::Long:
    case JetType::Money:
    case JetType::Float:
    case JetType::Double:
    case JetType::DateTime:
    case JetType::Binary:
    case JetType::Text:
    case JetType::Ole:
    case JetType::Memo:
    case JetType::RepId:
    case JetType::Numeric:
    case JetType::Complex:
        return true;
    }
    return false;
}

void progress(int64_t done, int64_t total, const QString& table)
{
    std::printf("%lld\t%lld\t%s\n", (long long)done, (long long)total, table.toUtf8().constData());
    std::fflush(stdout);
}

void convertTable(MdbHandle* mdb, Pages& pages, MdbCatalogEntry* entry, SqliteFile& out)
{
    const QString tableName = fromLib(entry->object_name);
    startStep();
    checkTableDef(pages, mdb, entry->table_pg, tableName);
    MdbTableDef* table = mdb_read_table(entry);
    if (!table)
        failDamaged(str(
            QStringLiteral("cannot read the definition of table %1; the file is damaged").arg(tableName)));
    struct TableGuard
    {
        MdbTableDef* t;
        ~TableGuard() { mdb_free_tabledef(t); }
    } guard{table};
    if (!mdb_read_columns(table) || table->num_cols == 0)
        failDamaged(str(QStringLiteral("cannot read the columns of table %1; the file is damaged").arg(tableName)));

    std::vector<OutColumn> cols;
    QStringList defs;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const JetType type = knownType(col->col_type) ? JetType(col->col_type) : JetType::Binary;
        const QString name = fromLib(col->name);
        // Jet 4 gives a text column's size in bytes of its two-byte characters.
        int size = col->col_size;
        if (type == JetType::Text && mdb->f->jet_version != MDB_VER_JET3) size /= 2;
        cols.push_back({col, type, name});
        defs << import::jet::columnSqlFor(name, type, size);
    }

    const QString quoted = platform::Catalog::quoteIdentifier(tableName);
    out.exec("BEGIN");
    out.exec(
        str(QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted, defs.join(QStringLiteral(",\n  ")))));
    QString insert = QStringLiteral("INSERT INTO %1 VALUES (").arg(quoted);
    for (size_t i = 0; i < cols.size(); ++i)
        insert += i ? QStringLiteral(", ?") : QStringLiteral("?");
    insert += u')';
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(out.db(), insert.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(out.db()));
    struct StmtGuard
    {
        sqlite3_stmt* s;
        ~StmtGuard() { sqlite3_finalize(s); }
    } sg{st};

    const int64_t total = table->num_rows;
    progress(0, total, tableName);
    std::vector<MdbField> fields(table->num_cols);
    int64_t done = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        startStep();
        // The library keeps no Null apart from an empty text: read the row's own null mask.
        const int rowStart = checkedRow(mdb, pages, table, fields, tableName);
        (void)rowStart;
        for (size_t i = 0; i < cols.size(); ++i) {
            const MdbField& f = fields[i];
            const size_t at = size_t(f.colnum) < cols.size() ? size_t(f.colnum) : i;
            bindValue(mdb, pages, st, int(at) + 1, cols[at], f, tableName);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(str(QStringLiteral("table %1, row %2: %3")
                         .arg(tableName)
                         .arg(done + 1)
                         .arg(QString::fromUtf8(sqlite3_errmsg(out.db())))));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        ++done;
        if (done % 500 == 0) progress(done, total, tableName);
    }
    // The library ends a table quietly where a page cannot be read: a file cut short or damaged
    // would give a copy with rows missing.
    if (done != total)
        failDamaged(str(QStringLiteral("table %1: %2 of its %3 rows could be read; the file is damaged")
                     .arg(tableName)
                     .arg(done)
                     .arg(total)));
    out.exec("COMMIT");
    progress(done, total, tableName);
}

int run(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: TallexJetReader SOURCE WORKCOPY [TABLE...]\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string workCopy = argv[2];
    QStringList wanted;
    for (int i = 3; i < argc; ++i)
        wanted << QString::fromUtf8(argv[i]);

    const std::string partial = workCopy + ".partial-" + std::to_string(::getpid());
    if (partial.size() >= sizeof(g_partialPath) - 16) fail("the work copy's path is too long");
    std::strcpy(g_partialPath, partial.c_str());
    std::strcpy(g_journalPath, (partial + "-journal").c_str());
    installSignalHandlers();

    struct stat st
    {
    };
    if (::stat(source.c_str(), &st) != 0)
        fail("cannot read the file " + source + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) failDamaged("not a Jet database file: " + source);
    {
        // Page 0 names the engine; anything else is refused before the library reads on.
        FILE* f = std::fopen(source.c_str(), "rb");
        if (!f) fail("cannot read the file " + source + ": " + std::strerror(errno));
        char head[20] = {};
        const size_t got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        if (got < sizeof head || (std::memcmp(head + 4, "Standard Jet DB", 15) != 0 &&
                                  std::memcmp(head + 4, "Standard ACE DB", 15) != 0))
            failDamaged("not a Jet database file: " + source);
    }
    limitResources(uint64_t(st.st_size));
    // Read-only: the reader never writes a byte of the user's file.
    MdbHandle* mdb = mdb_open(source.c_str(), MDB_NOFLAGS);
    if (!mdb) failDamaged("not a Jet database file: " + source);
    struct MdbGuard
    {
        MdbHandle* m;
        ~MdbGuard() { mdb_close(m); }
    } mg{mdb};
    Pages pages(mdb, uint64_t(st.st_size));
    const std::string unreadableList = "cannot read the table list of " + source + "; the file is damaged";
    // The table list is itself a table (on page 2) and is read through once before the library
    // makes its list of it: its definition, each row, and the property block of each table (the
    // library walks those blocks trusting their lengths). A list with rows missing would pass for
    // a file without those tables.
    {
        startStep();
        checkTableDef(pages, mdb, 2, QStringLiteral("MSysObjects"));
        MdbCatalogEntry entry{};
        entry.mdb = mdb;
        entry.object_type = MDB_TABLE;
        entry.table_pg = 2;
        std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
        MdbTableDef* t = mdb_read_table(&entry);
        if (!t) failDamaged(unreadableList);
        struct TableGuard
        {
            MdbTableDef* t;
            ~TableGuard() { mdb_free_tabledef(t); }
        } guard{t};
        if (!mdb_read_columns(t) || t->num_cols == 0) failDamaged(unreadableList);
        int typeCol = -1, propsCol = -1;
        for (unsigned i = 0; i < t->num_cols; ++i) {
            const MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            if (std::strcmp(col->name, "Type") == 0 && col->col_type == MDB_INT) typeCol = int(i);
            if (std::strcmp(col->name, "LvProp") == 0 && col->col_type == MDB_OLE) propsCol = int(i);
        }
        std::vector<MdbField> fields(t->num_cols);
        mdb_rewind_table(t);
        uint64_t rows = 0;
        while (mdb_fetch_row(t)) {
            startStep();
            ++rows;
            checkedRow(mdb, pages, t, fields, QStringLiteral("MSysObjects"));
            const MdbField* type = nullptr;
            const MdbField* props = nullptr;
            for (unsigned i = 0; i < t->num_cols; ++i) {
                if (fields[i].colnum == typeCol) type = &fields[i];
                if (fields[i].colnum == propsCol) props = &fields[i];
            }
            if (!type || !props || type->is_null || props->is_null || type->siz < 2) continue;
            if (int16_t(le16(mdb->pg_buf + type->start)) != MDB_TABLE) continue;
            const std::string what = "the property block of a table in the table list";
            const std::vector<unsigned char> kkd = readLongValue(pages, mdb->pg_buf + props->start, props->siz, what);
            if (!kkd.empty()) checkPropertyBlock(kkd, what);
        }
        if (rows != t->num_rows) failDamaged(unreadableList);
    }
    startStep();
    if (!mdb_read_catalog(mdb, MDB_TABLE)) failDamaged(unreadableList);

    std::vector<MdbCatalogEntry*> tables;
    std::vector<MdbCatalogEntry*> all;
    MdbCatalogEntry* list = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        MdbCatalogEntry* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) all.push_back(e);
        if (e->object_type == MDB_TABLE && std::strcmp(e->object_name, "MSysObjects") == 0) list = e;
    }
    // The table list always names itself: a list without it was not read (its pages are zeroed
    // or overwritten), and an empty copy would pass for an empty file.
    if (!list) failDamaged(unreadableList);
    if (wanted.isEmpty()) {
        tables = all;
    } else {
        for (const QString& name : wanted) {
            MdbCatalogEntry* found = nullptr;
            for (MdbCatalogEntry* e : all)
                if (fromLib(e->object_name).compare(name, Qt::CaseInsensitive) == 0) found = e;
            if (!found) fail(str(QStringLiteral("table %1 is missing from the file").arg(name)));
            tables.push_back(found);
        }
    }

    {
        SqliteFile out(partial);
        for (MdbCatalogEntry* e : tables)
            convertTable(mdb, pages, e, out);
        out.close();
    }
    if (std::rename(partial.c_str(), workCopy.c_str()) != 0)
        fail("cannot put the work copy in place: " + std::string(std::strerror(errno)));
    g_partialPath[0] = '\0';
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const Failure& f) {
        if (g_partialPath[0]) ::unlink(g_partialPath);
        if (g_journalPath[0]) ::unlink(g_journalPath);
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", f.message.c_str());
        return f.damaged ? kExitDamaged : kExitFailed;
    } catch (const std::bad_alloc&) {
        // Only a damaged file makes the reader ask for more than its generous limit.
        if (g_partialPath[0]) ::unlink(g_partialPath);
        if (g_journalPath[0]) ::unlink(g_journalPath);
        std::fflush(stdout);
        std::fprintf(stderr, "the file needs more memory than any sound file could; the file is damaged\n");
        return kExitDamaged;
    } catch (const std::exception& e) {
        if (g_partialPath[0]) ::unlink(g_partialPath);
        if (g_journalPath[0]) ::unlink(g_journalPath);
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFailed;
    }
}
