// Files from elsewhere: the header and the schema checked before any statement of ours runs over them.
#include "platform/data/foreign_file.h"

#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/sql_util_p.h"
#include <QFile>
#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace platform {

ForeignFileError::ForeignFileError(const QString& path)
    : Error(err::DataEngine, QStringLiteral("Not a file of this product: %1").arg(path),
            QStringLiteral("SQLite")),
      m_path(path)
{
}

QString foreignFileSentence()
{
    return QStringLiteral("الملف ليس من ملفات هذا البرنامج :");
}

namespace {

std::atomic<int> g_acceptTriggers{-1};

bool acceptTriggers()
{
    int v = g_acceptTriggers.load();
    if (v < 0) {
        v = qEnvironmentVariableIntValue("TALLEX_ACCEPT_FILE_TRIGGERS") == 1 ? 1 : 0;
        int expected = -1;
        g_acceptTriggers.compare_exchange_strong(expected, v);
        v = g_acceptTriggers.load();
    }
    return v == 1;
}

// The first 100 bytes of the open database's file, read through the engine's own descriptor before
// the engine reads anything itself (opening reads no page and takes no lock). False when they
// cannot be read whole.
bool readHeader(sqlite3* db, unsigned char (&header)[100])
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK;
}

bool walHeader(sqlite3* db)
{
    unsigned char h[100];
    if (!readHeader(db, h)) return false;
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    // Write and read versions: 1 is the rollback journal, 2 write-ahead logging.
    return h[18] == 2 || h[19] == 2;
}

// Skips blanks and comments from i on.
qsizetype skipBlanks(const QString& s, qsizetype i)
{
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("--")) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? s.size() : e + 1;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? s.size() : e + 2;
        } else {
            break;
        }
    }
    return i;
}

// The word at i (letters, digits and "_"), upper-cased; i moves past it.
QString wordAt(const QString& s, qsizetype& i)
{
    const qsizetype b = i;
    while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
        ++i;
    return s.mid(b, i - b).toUpper();
}

// What a schema row's statement makes, as the engine reads it when it loads the schema: the words
// after CREATE ("TABLE", "INDEX", "UNIQUE", "VIEW", "TRIGGER", "VIRTUAL", "TEMP", ...); empty when
// the text does not start with CREATE.
QString createdKind(const QString& sql)
{
    qsizetype i = 0;
    if (wordAt(sql, i) != QLatin1String("CREATE")) return {};
    i = skipBlanks(sql, i);
    return wordAt(sql, i);
}

struct Bound
{
    int calls = 0;
};

// Reading a schema of a few hundred rows takes a few thousand steps; a schema that needs millions
// was made to be slow.
constexpr int kStepsPerCall = 1000;
constexpr int kMaxCalls = 20000;

int progressBound(void* p)
{
    return ++static_cast<Bound*>(p)->calls > kMaxCalls ? 1 : 0;
}

} // namespace

bool headerAsksForWal(const QString& path)
{
    sqlite3* db = nullptr;
    // Opening reads the header and nothing else: no lock is taken and no side file is made.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    const bool wal = walHeader(db);
    sqlite3_close_v2(db);
    return wal;
}

void refuseForeignFile(const QString& path)
{
    try {
        OpenOptions o;
        // A hot journal needs a read-write opening to read the file as last committed.
        o.readOnly = !hasJournal(path);
        o.lock = OpenOptions::Lock::None; // a read that disturbs no one
        Connection::open(path, o);
    } catch (const ForeignFileError&) {
        throw;
    } catch (const Error&) {
    }
}

namespace detail {

void refuseWalFile(sqlite3* db, const QString& path)
{
    if (walHeader(db)) throw ForeignFileError(path);
}

void refuseWalFile(const QString& path)
{
    if (headerAsksForWal(path)) throw ForeignFileError(path);
}

void refuseForeignSchema(sqlite3* db, const QString& path)
{
    Bound bound;
    sqlite3_progress_handler(db, kStepsPerCall, progressBound, &bound);
    struct Unbind
    {
        sqlite3* db;
        ~Unbind() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } unbind{db};

    sqlite3_stmt* st = nullptr;
    // Preparing loads the schema: every row's statement is parsed (never run) here.
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM main.sqlite_schema", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        if (bound.calls > kMaxCalls) throw ForeignFileError(path);
        raiseEngine(db, rc);
    }
    struct Finalize
    {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    const bool triggersAccepted = acceptTriggers();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto text = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
        };
        const QString type = text(0);
        // A row without a statement makes nothing (the engine's own indexes of keys and UNIQUE).
        if (sqlite3_column_type(st, 2) == SQLITE_NULL) {
            if (type == QLatin1String("index")) continue;
            throw ForeignFileError(path);
        }
        // The statement, not the type column, decides what the engine makes of a row.
        const QString kind = createdKind(text(2));
        bool ours = false;
        if (type == QLatin1String("table"))
            ours = kind == QLatin1String("TABLE");
        else if (type == QLatin1String("index"))
            ours = kind == QLatin1String("INDEX") || kind == QLatin1String("UNIQUE");
        else if (type == QLatin1String("trigger"))
            ours = triggersAccepted && kind == QLatin1String("TRIGGER");
        if (!ours) throw ForeignFileError(path);
    }
    if (rc != SQLITE_DONE) {
        if (bound.calls > kMaxCalls) throw ForeignFileError(path);
        raiseEngine(db, rc);
    }
}

} // namespace detail

namespace testhooks {

void acceptFileTriggers(bool on)
{
    g_acceptTriggers.store(on ? 1 : 0);
}

} // namespace testhooks

} // namespace platform
