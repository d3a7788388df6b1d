// Building the product's database files from the schema descriptions and the row files.
#include "product/product_files.h"

#include "platform/core/error.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace product {

namespace {

// Uses the engine's own message when there is a handle; with no handle there is nothing to ask, so
// the text is "out of memory". A non-empty context is put in front, e.g. "BEGIN: database is
// locked".
[[noreturn]] void engineError(sqlite3* db, const QString& context)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw platform::Error(platform::err::DataEngine,
                          context.isEmpty() ? msg : context + QStringLiteral(": ") + msg);
}

// A prepared statement, finalized when it goes out of scope.
class Stmt
{
public:
    // If preparing fails, the constructor throws with the SQL itself as context, so the error
    // shows which statement was rejected.
    Stmt(sqlite3* db, const QString& sql) : m_db(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_st, nullptr) != SQLITE_OK)
            engineError(db, sql);
    }
    // sqlite3_finalize accepts a null statement, so this needs no check.
    ~Stmt() { sqlite3_finalize(m_st); }
    // Copies are refused so that each prepared statement is finalized exactly once.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bindNull(int i) { sqlite3_bind_null(m_st, i); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_st, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(m_st, i, v); }
    void bind(int i, const QString& v)
    {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, which is needed because
        // `u` is destroyed when this method returns.
        sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    // Steps once; true while a row is there.
    bool step()
    {
        // Any result other than a row or done throws, with the statement's SQL text as context.
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) engineError(m_db, QString::fromUtf8(sqlite3_sql(m_st)));
        return false;
    }
    // Executes the statement once and ignores any row it yields. It then resets and clears the
    // bindings so the same statement can take the next row; a parameter that is not bound again is
    // Null.
    void run()
    {
        step();
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    qint64 int64(int col) const { return sqlite3_column_int64(m_st, col); }
    QString text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        // SQL Null comes back as a null QString rather than as empty text.
        return p ? QString::fromUtf8(p) : QString();
    }
    bool isNull(int col) const { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

[[noreturn]] void rowsError(const QString& file, int line, const QString& what)
{
    throw platform::Error(platform::err::InvalidProcedureCall,
                          QStringLiteral("%1 line %2: %3").arg(file).arg(line).arg(what));
}

// Binds one value of a row file as its column wants it: numbers for number columns, text otherwise.
void bindValue(Stmt& st, int i, const Column& col, const QString& value, const QString& file, int line)
{
    // The word NULL, after trimming, stores SQL Null in a column of any kind, so a row file cannot
    // store the text "NULL" itself.
    if (value == QLatin1String("NULL")) {
        st.bindNull(i);
        return;
    }
    // Whole numbers are tried first, so "7" binds as an integer. "2.5" fails that test and binds
    // as a double. Anything else, the empty value included, stops the load with an error.
    if (col.isNumeric()) {
        bool ok = false;
        const qint64 l = value.toLongLong(&ok);
        if (ok) {
            st.bind(i, l);
            return;
        }
        const double d = value.toDouble(&ok);
        if (!ok) rowsError(file, line, QStringLiteral("%1 is no number for %2").arg(value, col.name));
        st.bind(i, d);
        return;
    }
    // Text columns take the value as written, even when it looks like a number.
    st.bind(i, value);
}

// Builds a file through `build` in a temporary file beside `path`, then renames it over `path`.
template <class F> void buildSafely(const QString& path, F build)
{
    // The temporary file sits in the target's own folder so the final rename stays on one file
    // system, e.g. "/x/T.MDB" is built as "/x/.T.MDB.building".
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    const QString tmp =
        fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".building");
    // A leftover from an interrupted build, and its journal, is removed first, because
    // createDatabase refuses a file that already exists.
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
    // On any failure the half-built file is deleted and the error is passed on, so the file at
    // `path` is left as it was.
    try {
        build(tmp);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    std::error_code ec;
    // The rename replaces an existing target, and any failure is reported as PermissionDenied.
    std::filesystem::rename(tmp.toStdString(), fi.absoluteFilePath().toStdString(), ec);
    if (ec) {
        QFile::remove(tmp);
        throw platform::Error(platform::err::PermissionDenied,
                              QStringLiteral("%1: %2").arg(path, QString::fromStdString(ec.message())));
    }
}

// Tables and all row files go into one transaction. If a step throws, the connection closes
// without COMMIT and SQLite rolls the work back, so the file keeps no half-loaded rows.
void createDatabase(const QString& path, const Schema& schema, const QStringList& rowFiles)
{
    if (QFileInfo::exists(path)) throw platform::Error(platform::err::FileExists, path);
    BuildDb db(path, true);
    db.exec(QStringLiteral("BEGIN"));
    createTables(db, schema);
    // Row files are loaded in the order given, so rows in a later file can refer to rows from an
    // earlier one while foreign keys are checked.
    for (const QString& f : rowFiles)
        loadRows(db, schema, embeddedText(f), f);
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

// The file is created only when `create` is set; otherwise a missing file fails to open. SQLite
// can hand back a handle even when opening fails, so that handle is closed and cleared before the
// error is thrown.
BuildDb::BuildDb(const QString& path, bool create) : m_path(path)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw platform::Error(platform::err::DataEngine, QStringLiteral("%1: %2").arg(path, msg));
    }
    // Waits up to 5000 ms for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
    // SQLite enforces foreign keys per connection and only when asked to, so each connection turns
    // them on here.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

BuildDb::~BuildDb()
{
    sqlite3_close(m_db);
}

void BuildDb::exec(const QString& sql)
{
    char* err = nullptr;
    // The text may hold several statements. The engine's message is freed before the error is
    // thrown, with the SQL as context.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw platform::Error(platform::err::DataEngine, QStringLiteral("%1: %2").arg(sql, msg));
    }
}

void createTables(BuildDb& db, const Schema& schema)
{
    // Statements run in the schema's order, and the first one that fails stops the build.
    for (const QString& sql : schema.statements())
        db.exec(sql);
}

// Reads a row file line by line after trimming. Blank lines and "#" lines are skipped. "sql X"
// runs X, and "tree T" recomputes T's tree lists. "rows T(A, B)" starts a block, and each later
// line is one row of "|"-separated values, e.g. "1 | x" inserts A=1, B='x'.
void loadRows(BuildDb& db, const Schema& schema, const QString& text, const QString& fileName)
{
    // The header must fill the whole trimmed line, and its column list cannot contain ")".
    static const QRegularExpression rowsRe(QStringLiteral("^rows\\s+(\\S+)\\s*\\(([^)]*)\\)$"));
    const Table* table = nullptr;
    QList<const Column*> cols;
    std::unique_ptr<Stmt> insert;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String("sql "))) {
            // Ending the block here means rows that follow an sql or tree line need a new rows
            // header.
            insert.reset();
            db.exec(line.mid(4));
            continue;
        }
        if (line.startsWith(QLatin1String("tree "))) {
            insert.reset();
            computeTreeLists(db, line.mid(5).trimmed());
            continue;
        }
        if (const auto m = rowsRe.match(line); m.hasMatch()) {
            // Tables and columns are resolved through the schema description, so a name the schema
            // does not know is rejected even if the file has it.
            table = schema.table(m.captured(1));
            if (!table) rowsError(fileName, lineNo, QStringLiteral("no table %1").arg(m.captured(1)));
            cols.clear();
            QStringList names, marks;
            for (const QString& c : m.captured(2).split(QLatin1Char(','))) {
                const Column* col = table->column(c.trimmed());
                if (!col)
                    rowsError(fileName, lineNo,
                              QStringLiteral("no column %1.%2").arg(table->name, c.trimmed()));
                cols << col;
                names << quoteName(col->name);
                marks << QStringLiteral("?");
            }
            insert = std::make_unique<Stmt>(db.handle(),
                                            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(quoteName(table->name), names.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", "))));
            continue;
        }
        if (!insert) rowsError(fileName, lineNo, QStringLiteral("a row outside a rows block"));
        // A value cannot contain "|". Each value is trimmed, so spaces at either end of a text are
        // lost.
        const QStringList values = lines.at(i).split(QLatin1Char('|'));
        if (values.size() != cols.size())
            rowsError(fileName, lineNo,
                      QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(cols.size()));
        // Statement parameters count from 1.
        for (int c = 0; c < cols.size(); ++c)
            bindValue(*insert, c + 1, *cols.at(c), values.at(c).trimmed(), fileName, lineNo);
        insert->run();
    }
}

// For every card, sets Haves to its number of direct children and SubCardsID to the IDs of all its
// descendants, depth first, or to its own ID when it has none. A child is a card whose fFather
// equals the parent's AccNo, and trees are kept apart per BranchID when the table has that column.
void computeTreeLists(BuildDb& db, const QString& table)
{
    struct Node
    {
        qint64 id;
        QString accNo;
        QString father;
    };
    bool hasBranch = false;
    {
        Stmt info(
            db.handle(),
            QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = 'BranchID' COLLATE NOCASE"));
        info.bind(1, table);
        hasBranch = info.step();
    }
    QHash<qint64, QList<Node>> byBranch;
    {
        Stmt rows(db.handle(),
                  QStringLiteral("SELECT ID, AccNo, fFather%1 FROM %2")
                      .arg(hasBranch ? QStringLiteral(", BranchID") : QString(), quoteName(table)));
        // Without a BranchID column, every card falls into one group under key 0.
        while (rows.step())
            byBranch[hasBranch ? rows.int64(3) : 0].append(Node{rows.int64(0), rows.text(1), rows.text(2)});
    }
    Stmt update(db.handle(),
                QStringLiteral("UPDATE %1 SET Haves = ?, SubCardsID = ? WHERE ID = ?").arg(quoteName(table)));
    for (const QList<Node>& nodes : std::as_const(byBranch)) {
        QHash<QString, QList<int>> children; // father's AccNo -> indexes of its children
        for (int i = 0; i < nodes.size(); ++i)
            children[nodes.at(i).father].append(i);
        for (const Node& n : nodes) {
            const QList<int> direct = children.value(n.accNo);
            QStringList ids;
            // Depth first; a card is visited once, so a loop in the data cannot hang the walk.
            QSet<int> seen;
            // The stack is seeded in reverse so the first child is taken first. Example: A's
            // children are B(2) and C(3), and B's child is D(4). The stack [C,B] yields 2, then D
            // gives 4, then C gives 3, so A gets "2,4,3" and Haves 2.
            QList<int> stack(direct.rbegin(), direct.rend());
            while (!stack.isEmpty()) {
                const int k = stack.takeLast();
                // Skipping the card itself keeps it out of its own list when the data loops back
                // to it.
                if (seen.contains(k) || nodes.at(k).id == n.id) continue;
                seen.insert(k);
                ids << QString::number(nodes.at(k).id);
                const QList<int> next = children.value(nodes.at(k).accNo);
                for (auto it = next.rbegin(); it != next.rend(); ++it)
                    stack.append(*it);
            }
            update.bind(1, qint64(direct.size()));
            update.bind(2, ids.isEmpty() ? QString::number(n.id) : ids.join(QLatin1Char(',')));
            update.bind(3, n.id);
            update.run();
        }
    }
}

// Fails unless the company schema has the table and it has SubCardsID. The optional columns are
// added only where the schema has them. Returns each AccNo's rowid; when an AccNo repeats, the
// later row's rowid is the one kept.
QHash<QString, qint64> insertCards(BuildDb& db, const QString& table, const QList<Card>& cards,
                                   TreeLists lists)
{
    const Table* t = companySchema().table(table);
    if (!t || !t->column(QStringLiteral("SubCardsID")))
        throw platform::Error(platform::err::InvalidProcedureCall,
                              QStringLiteral("%1 holds no cards").arg(table));
    const bool hasBranch = t->column(QStringLiteral("BranchID"));
    const bool hasNames = t->column(QStringLiteral("AName")) && t->column(QStringLiteral("fNo"));
    const bool hasSides = t->column(QStringLiteral("Credit"));
    QStringList names{QStringLiteral("AccNo"),     QStringLiteral("fFather"), QStringLiteral("AccNameA"),
                      QStringLiteral("AccNameE"),  QStringLiteral("fType"),   QStringLiteral("Haves"),
                      QStringLiteral("SubCardsID")};
    if (hasBranch) names << QStringLiteral("BranchID");
    if (hasSides) names << QStringLiteral("Credit") << QStringLiteral("Debit");
    if (hasNames) names << QStringLiteral("fNo") << QStringLiteral("AName") << QStringLiteral("EName");
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    Stmt insert(db.handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(quoteName(t->name), names.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", "))));
    QHash<QString, qint64> ids;
    // fNo takes a numeric AccNo as it is ("1201" gives 1201). Otherwise it uses a counter that
    // runs 1, 2, … over the non-numeric ones.
    qint64 seq = 0;
    for (const Card& c : cards) {
        int i = 1;
        insert.bind(i++, c.AccNo);
        insert.bind(i++, c.fFather);
        insert.bind(i++, c.AccNameA);
        insert.bind(i++, c.AccNameE);
        insert.bind(i++, qint64(c.fType));
        // Unset Haves is stored as 0 and unset SubCardsID as Null; with TreeLists::Compute both
        // are overwritten once every card is in.
        insert.bind(i++, qint64(c.Haves.value_or(0)));
        if (c.SubCardsID)
            insert.bind(i++, *c.SubCardsID);
        else
            insert.bindNull(i++);
        if (hasBranch) insert.bind(i++, c.BranchID);
        if (hasSides) {
            insert.bind(i++, qint64(c.Credit));
            insert.bind(i++, c.Debit);
        }
        if (hasNames) {
            bool ok = false;
            const qint64 no = c.AccNo.toLongLong(&ok);
            insert.bind(i++, ok ? no : ++seq);
            insert.bind(i++, c.AccNameA);
            insert.bind(i++, c.AccNameE);
        }
        insert.run();
        // Read right after the insert, this is the rowid of the row just added.
        ids.insert(c.AccNo, sqlite3_last_insert_rowid(db.handle()));
    }
    // The lists are recomputed for the whole table, including rows that were there before these
    // cards.
    if (lists == TreeLists::Compute) computeTreeLists(db, t->name);
    return ids;
}

void makeCompanyFile(const QString& path, bool templateRows)
{
    QStringList rows;
    if (templateRows) rows << QStringLiteral("template.rows") << QStringLiteral("newacc.rows");
    createDatabase(path, companySchema(), rows);
}

void makeTemplate(const QString& path)
{
    buildSafely(path, [](const QString& tmp) { makeCompanyFile(tmp, true); });
}

void makeDemo(const QString& path)
{
    // Same rows as the template, with demo.rows loaded after them.
    buildSafely(path, [](const QString& tmp) {
        createDatabase(
            tmp, companySchema(),
            {QStringLiteral("template.rows"), QStringLiteral("newacc.rows"), QStringLiteral("demo.rows")});
    });
}

// Lists each repeated Ara text with its count, in order of first appearance, and fails if there is
// any.
void refuseDuplicateTexts(BuildDb& db, const QString& fileName)
{
    // Grouped by the column's own comparison, the one every lookup of a text uses.
    Stmt twice(db.handle(), QStringLiteral("SELECT Ara, count(*) FROM Lang GROUP BY Ara HAVING count(*) > 1 "
                                           "ORDER BY min(rowid)"));
    QStringList found;
    while (twice.step())
        found << QStringLiteral("\"%1\" (%2 times)").arg(twice.text(0)).arg(twice.int64(1));
    if (!found.isEmpty())
        throw platform::Error(platform::err::InvalidProcedureCall,
                              QStringLiteral("%1: each Arabic text must be given once, with one English wording; "
                                             "given more than once: %2")
                                  .arg(fileName, found.join(QStringLiteral(", "))));
}

void makeLangDb(const QString& path)
{
    buildSafely(path, [](const QString& tmp) {
        const QString rows = QStringLiteral("lang.rows");
        createDatabase(tmp, langSchema(), {rows});
        // The check runs after the rows are committed but inside the build, so a duplicate throws,
        // the temporary file is deleted and `path` is not replaced. This connection closes when
        // the lambda returns, before the rename.
        BuildDb db(tmp);
        refuseDuplicateTexts(db, rows);
    });
}

void makeBackupTemplate(const QString& path)
{
    // Only the tables are created; no rows are loaded.
    buildSafely(path, [](const QString& tmp) { createDatabase(tmp, backupSchema(), {}); });
}

} // namespace product
