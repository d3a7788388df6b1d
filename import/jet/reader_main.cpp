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
// a damaged file may crash it or make it loop, which must end this program only.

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

void removePartialOnSignal(int sig)
{
    if (g_partialPath[0]) ::unlink(g_partialPath);
    if (g_journalPath[0]) ::unlink(g_journalPath);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct Failure
{
    std::string message;
    bool damaged = false;
};

constexpr int kExitFailed = 1;
constexpr int kExitDamaged = 3;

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
void bindValue(MdbHandle* mdb, sqlite3_stmt* st, int index, const OutColumn& c, const MdbField& f,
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
    case JetType::Text:
    case JetType::Memo: {
        if (size < 0 || start + size > int(mdb->fmt->pg_size)) need(INT32_MAX);
        // The library writes UTF-8 into a buffer of its bind size: make room for the whole value
        // (three bytes of UTF-8 per stored byte at most).
        size_t room = size_t(size) * 3 + 16;
        if (c.type == JetType::Memo && size >= kMemoOverhead)
            room = (size_t(mdb_get_int32(mdb->pg_buf, start)) & 0x00ffffff) * 3 + 16;
        mdb_set_bind_size(mdb, room < 16384 ? 16384 : room);
        char* text = mdb_col_to_string(mdb, mdb->pg_buf, start, int(c.type), size);
        sqlite3_bind_text(st, index, text ? text : "", -1, SQLITE_TRANSIENT);
        g_free(text);
        return;
    }
    case JetType::Binary:
        need(size);
        sqlite3_bind_blob(st, index, pg + start, size, SQLITE_TRANSIENT);
        return;
    case JetType::Ole: {
        need(kMemoOverhead);
        size_t len = 0;
        void* data = mdb_ole_read_full(mdb, c.col, &len);
        sqlite3_bind_blob(st, index, data ? data : "", int(len), SQLITE_TRANSIENT);
        std::free(data);
        return;
    }
    case JetType::Bool:
        break;
    }
    sqlite3_bind_blob(st, index, pg + start, size < 0 ? 0 : size, SQLITE_TRANSIENT);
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

void convertTable(MdbHandle* mdb, MdbCatalogEntry* entry, SqliteFile& out)
{
    const QString tableName = fromLib(entry->object_name);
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
    std::vector<std::vector<unsigned char>> oleBuffers;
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
    // The OLE reader takes the value's header from the column's bound buffer.
    oleBuffers.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].type == JetType::Ole) {
            oleBuffers[i].assign(2 * MDB_BIND_SIZE, 0);
            mdb_bind_column(table, int(i) + 1, oleBuffers[i].data(), nullptr);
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
        // The library keeps no Null apart from an empty text: read the row's own null mask.
        int rowStart = 0;
        size_t rowSize = 0;
        if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &rowStart, &rowSize) != 0)
            failDamaged(str(QStringLiteral("a damaged row in table %1").arg(tableName)));
        rowStart &= kOffsetMask;
        if (mdb_crack_row(table, rowStart, rowSize, fields.data()) < 0)
            failDamaged(str(QStringLiteral("a damaged row in table %1").arg(tableName)));
        for (size_t i = 0; i < cols.size(); ++i) {
            const MdbField& f = fields[i];
            const size_t at = size_t(f.colnum) < cols.size() ? size_t(f.colnum) : i;
            bindValue(mdb, st, int(at) + 1, cols[at], f, tableName);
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
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, removePartialOnSignal);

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
    // Read-only: the reader never writes a byte of the user's file.
    MdbHandle* mdb = mdb_open(source.c_str(), MDB_NOFLAGS);
    if (!mdb) failDamaged("not a Jet database file: " + source);
    struct MdbGuard
    {
        MdbHandle* m;
        ~MdbGuard() { mdb_close(m); }
    } mg{mdb};
    const std::string unreadableList = "cannot read the table list of " + source + "; the file is damaged";
    if (!mdb_read_catalog(mdb, MDB_TABLE)) failDamaged(unreadableList);

    std::vector<MdbCatalogEntry*> tables;
    std::vector<MdbCatalogEntry*> all;
    MdbCatalogEntry* list = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        MdbCatalogEntry* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) all.push_back(e);
        if (e->object_type == MDB_TABLE && std::strcmp(e->object_name, "MSysObjects") == 0) list = e;
    }
    // The table list is itself a table and always names itself: a list without it was not read
    // (its pages are zeroed or overwritten), and an empty copy would pass for an empty file. A
    // list with rows missing would pass for a file without those tables.
    if (!list) failDamaged(unreadableList);
    {
        MdbTableDef* t = mdb_read_table(list);
        if (!t) failDamaged(unreadableList);
        struct TableGuard
        {
            MdbTableDef* t;
            ~TableGuard() { mdb_free_tabledef(t); }
        } guard{t};
        if (!mdb_read_columns(t)) failDamaged(unreadableList);
        mdb_rewind_table(t);
        uint64_t rows = 0;
        while (mdb_fetch_row(t))
            ++rows;
        if (rows != t->num_rows) failDamaged(unreadableList);
    }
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
            convertTable(mdb, e, out);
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
    } catch (const std::exception& e) {
        if (g_partialPath[0]) ::unlink(g_partialPath);
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFailed;
    }
}
