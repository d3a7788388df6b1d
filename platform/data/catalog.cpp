// Catalog: the schema read through the engine's pragmas, and index and column changes.
#include "platform/data/catalog.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/sql_util_p.h"
#include "platform/data/statement.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace platform {

namespace {

// A process-wide hook, empty unless setRebuildHookForTests sets one; rebuild calls it with
// "copied" after the rows are copied and before the old table is dropped.
std::function<void(const QString&)>& rebuildHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

[[noreturn]] void notFound(const QString& what)
{
    // notFound is [[noreturn]], which lets requireColumn end on this call without a return
    // statement.
    throw Error(err::ItemNotFound,
                QStringLiteral("Item cannot be found in the collection corresponding to the "
                               "requested name or ordinal (%1)")
                    .arg(what));
}

// A CREATE TABLE text cut into its head ("CREATE TABLE x ("), its definitions (columns and table
// constraints, as written) and its tail (")" and what follows it). The engine keeps the text as
// written and edits it itself on ADD/DROP COLUMN and RENAME, so it is always well formed.
struct TableText
{
    // One entry per definition, trimmed. For "CREATE TABLE t (a INT, b NUMERIC(10,2), CHECK (a >
    // 0)) STRICT" this gives "a INT", "b NUMERIC(10,2)" and "CHECK (a > 0)", and the tail is ")
    // STRICT" minus its bracket, that is " STRICT".
    QList<QString> parts;
    QString tail;
};

// One pass that tracks the bracket depth and any open quote, so commas and brackets inside quoted
// names, inner type sizes or CHECK bodies never split a definition.
TableText splitTableText(const QString& sql)
{
    TableText out;
    int depth = 0;
    QChar quote;
    int start = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            // Inside a quote only its closing character counts. A doubled quote closes and at once
            // reopens it, so the scan still ends up in the right state.
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`') {
            quote = ch;
        } else if (ch == u'[') {
            quote = u']';
        } else if (ch == u'(') {
            // Only the first opening bracket starts the definition list; inner brackets just raise
            // the depth.
            if (++depth == 1) start = i + 1;
        } else if (ch == u')') {
            // The bracket that brings the depth back to zero closes the list. The last definition
            // has no trailing comma, so it is taken here.
            if (--depth == 0) {
                out.parts << sql.mid(start, i - start).trimmed();
                out.tail = sql.mid(i + 1);
                return out;
            }
        } else if (ch == u',' && depth == 1) {
            out.parts << sql.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // Reached only when no balanced definition list is found.
    throw Error(err::DataEngine, QStringLiteral("Unreadable table definition"), QStringLiteral("SQLite"));
}

// The first word of a definition, unquoted ("\"Qty\" DOUBLE" -> Qty).
QString firstName(const QString& part, int* end = nullptr)
{
    if (part.isEmpty()) return {};
    const QChar open = part.at(0);
    QChar close;
    if (open == u'"' || open == u'`') close = open;
    if (open == u'[') close = u']';
    if (!close.isNull()) {
        QString name;
        int i = 1;
        for (; i < part.size(); ++i) {
            if (part.at(i) == close) {
                // Inside a "..." or `...` name a doubled closing quote stands for one quote
                // character, so "a""b" gives a"b. A [..] name has no escape.
                if (close != u']' && i + 1 < part.size() && part.at(i + 1) == close) {
                    name += close;
                    ++i;
                    continue;
                }
                break;
            }
            name += part.at(i);
        }
        // end is set just past the closing quote, so callers can read what follows the name.
        if (end) *end = i + 1;
        return name;
    }
    int i = 0;
    // A bare name stops at whitespace or an opening bracket: "UNIQUE(a)" gives UNIQUE.
    while (i < part.size() && !part.at(i).isSpace() && part.at(i) != u'(')
        ++i;
    if (end) *end = i;
    return part.left(i);
}

// The column a definition declares; empty for a table constraint.
QString columnOfPart(const QString& part)
{
    static const QStringList constraintWords = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                                QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                                QStringLiteral("FOREIGN")};
    const QString first = firstName(part);
    // A keyword counts only when unquoted. "\"Check\" INT" declares a column named Check, while
    // CHECK (x > 0) is a table constraint.
    if (!part.startsWith(u'"') && !part.startsWith(u'[') && !part.startsWith(u'`') &&
        constraintWords.contains(first.toUpper()))
        return {};
    return first;
}

// The relation names written in a table's text, with the child columns and the parent table of
// each ("CONSTRAINT name FOREIGN KEY (cols) REFERENCES parent").
struct NamedRelation
{
    QString name;
    QStringList columns;
    QString refTable;
};

// Splits a bracketed list into names and drops any ASC, DESC or COLLATE words: "\"A\", [B] DESC"
// gives A and B.
QStringList namesInParens(const QString& text)
{
    QStringList out;
    for (const QString& c : text.split(u',', Qt::SkipEmptyParts))
        out << firstName(c.trimmed());
    return out;
}

QList<NamedRelation> namedRelations(const QString& sql)
{
    // Captures the child columns and the parent name, whether quoted or bare. The parent name must
    // be followed by an opening bracket, whitespace or the end.
    static const QRegularExpression fkRe(
        QStringLiteral("^FOREIGN\\s+KEY\\s*\\(([^)]*)\\)\\s*REFERENCES\\s+(\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]|"
                       "`[^`]*`|\\S+?)\\s*(\\(|$|\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<NamedRelation> out;
    for (const QString& part : splitTableText(sql).parts) {
        // Only constraints that carry a CONSTRAINT name are collected. Unnamed keys and
        // column-level REFERENCES clauses give no entry.
        if (!part.startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive)) continue;
        int end = 0;
        // mid(10) skips the ten letters of CONSTRAINT, and end then points past the name.
        // "CONSTRAINT FK_A FOREIGN KEY (CustID) REFERENCES Customers (ID)" yields name FK_A,
        // columns [CustID] and parent Customers.
        const QString rest = part.mid(10).trimmed();
        const QString name = firstName(rest, &end);
        const auto m = fkRe.match(rest.mid(end).trimmed());
        if (!m.hasMatch()) continue;
        out << NamedRelation{name, namesInParens(m.captured(1)), firstName(m.captured(2))};
    }
    return out;
}

// Case-insensitive, but order matters: (A, B) does not match (B, A).
bool sameNames(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0) return false;
    return true;
}

bool isNumberLiteral(const QString& s)
{
    // Accepts forms such as 12, -3.5, .5, 1. and 1e6; rejects blank text, hex and anything with
    // letters or spaces.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(s).hasMatch();
}

// A change's own transaction: one of its own (StructureChange) when none is open, a savepoint
// inside the caller's otherwise.
class ChangeScope
{
public:
    explicit ChangeScope(const std::shared_ptr<Connection>& cnn)
    {
        // A caller's open transaction gets an immediate TransactionGuard. Without one, a
        // StructureChange is opened, since it refuses to start inside a transaction. Its
        // destructor rolls back when commit was not reached.
        if (cnn->inTransaction())
            m_nested.emplace(*cnn, TransactionGuard::Mode::Immediate);
        else
            m_own.emplace(cnn);
    }
    void commit()
    {
        if (m_own)
            m_own->commit();
        else
            m_nested->commit();
    }

private:
    std::optional<StructureChange> m_own;
    std::optional<TransactionGuard> m_nested;
};

} // namespace

CatalogType catalogTypeOf(const QString& declaredType)
{
    const QString upper = declaredType.toUpper();
    // Currency differs from Double only by a CURRENCY or MONEY in the declared name. A text type
    // with a positive declared size is Text, one without a size is Memo.
    switch (dataTypeOf(declaredType)) {
    case DataType::YesNo:
        return CatalogType::YesNo;
    case DataType::Binary:
        return CatalogType::Binary;
    case DataType::DateTime:
        return CatalogType::Date;
    case DataType::Integer:
        return CatalogType::Long;
    case DataType::Double:
        return upper.contains(QLatin1String("CURRENCY")) || upper.contains(QLatin1String("MONEY"))
                   ? CatalogType::Currency
                   : CatalogType::Double;
    case DataType::Text:
        return declaredSize(declaredType) > 0 ? CatalogType::Text : CatalogType::Memo;
    case DataType::Unknown:
        break;
    }
    return CatalogType::Unknown;
}

QString declaredTypeFor(CatalogType type, int size)
{
    switch (type) {
    case CatalogType::Long:
        return QStringLiteral("LONG");
    case CatalogType::Double:
        return QStringLiteral("DOUBLE");
    case CatalogType::Currency:
        return QStringLiteral("CURRENCY");
    case CatalogType::Date:
        return QStringLiteral("DATE");
    case CatalogType::YesNo:
        return QStringLiteral("YESNO");
    case CatalogType::Text:
        // Every text type written here contains CHAR or TEXT, which is what columnSql demands. A
        // size of 50 gives VARCHAR(50).
        if (size < 1 || size > 255)
            throw Error(err::InvalidProcedureCall, QStringLiteral("A text column needs a size of 1 to 255"));
        return QStringLiteral("VARCHAR(%1)").arg(size);
    case CatalogType::Memo:
        return QStringLiteral("TEXT");
    case CatalogType::Binary:
        return QStringLiteral("BLOB");
    case CatalogType::Unknown:
        break;
    }
    throw Error(err::InvalidProcedureCall, QStringLiteral("Unknown column type %1").arg(int(type)));
}

void Catalog::setRebuildHookForTests(std::function<void(const QString&)> hook)
{
    rebuildHook() = std::move(hook);
}

Catalog::Catalog(std::shared_ptr<Connection> cnn) : m_cnn(std::move(cnn)) {}

StructureChange::StructureChange(std::shared_ptr<Connection> cnn) : m_cnn(std::move(cnn))
{
    if (m_cnn->inTransaction())
        throw Error(err::InvalidProcedureCall,
                    QStringLiteral("A structure change must start with no transaction open"));
    m_foreignKeys = m_cnn->scalar(QStringLiteral("PRAGMA foreign_keys")).asLong() != 0;
    if (m_foreignKeys) m_cnn->execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        m_cnn->beginImmediate();
    } catch (...) {
        // If BEGIN fails, enforcement is turned back on before the error goes up, because no
        // destructor runs for a half-built object.
        if (m_foreignKeys) m_cnn->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    m_active = true;
}

StructureChange::~StructureChange()
{
    // Reaching here without commit rolls the work back. Errors are swallowed because a destructor
    // must not throw. Enforcement is then restored whether or not the rollback worked.
    if (m_active) {
        try {
            m_cnn->rollback();
        } catch (...) { // the engine has undone the work already
        }
    }
    if (m_foreignKeys) {
        try {
            m_cnn->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        } catch (...) {
        }
    }
}

void StructureChange::commit()
{
    // A second commit, or one after the transaction has ended, is refused.
    if (!m_active)
        throw Error(err::DataEngine, QStringLiteral("The transaction is no longer open"),
                    QStringLiteral("SQLite"));
    m_cnn->commit();
    m_active = false;
}

QString Catalog::quoteIdentifier(const QString& name)
{
    return detail::quoteId(name);
}

QStringList Catalog::tables() const
{
    // The underscore is escaped because it is a LIKE wildcard. Unescaped, the filter would also
    // hide user tables such as "sqliteX". The list is sorted case-insensitively.
    Statement st(m_cnn,
                 QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE"));
    QStringList out;
    while (st.step())
        out << st.column(0).asString();
    return out;
}

bool Catalog::hasTable(const QString& table) const
{
    // The lookup ignores case. An Empty scalar, meaning no row, is taken as "no table".
    return !m_cnn
                ->scalar(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? "
                                        "COLLATE NOCASE"),
                         {table})
                .isEmpty();
}

QList<ColumnInfo> Catalog::columns(const QString& table) const
{
    QList<ColumnInfo> out;
    Statement st(m_cnn,
                 QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"));
    st.bind(1, table);
    int pkCount = 0;
    while (st.step()) {
        ColumnInfo c;
        c.name = st.column(0).asString();
        c.declaredType = st.column(1).text();
        c.type = dataTypeOf(c.declaredType);
        c.typeCode = catalogTypeOf(c.declaredType);
        c.size = declaredSize(c.declaredType);
        c.nullable = st.column(2).asLong() == 0;
        const Variant d = st.column(3);
        // dflt_value is Null when no default is declared; defaultSql then stays empty.
        if (!d.isNull()) c.defaultSql = d.asString();
        c.primaryKey = st.column(4).asLong() > 0;
        pkCount += c.primaryKey ? 1 : 0;
        out << c;
    }
    const QByteArray t = table.toUtf8();
    for (ColumnInfo& c : out) {
        const char* decl = nullptr;
        const char* coll = nullptr;
        int notNull = 0, pk = 0, autoinc = 0;
        // Collation and AUTOINCREMENT come only from this call. If it fails, autoIncrement and
        // noCase keep their default values.
        if (sqlite3_table_column_metadata(m_cnn->handle(), "main", t.constData(), c.name.toUtf8().constData(),
                                          &decl, &coll, &notNull, &pk, &autoinc) == SQLITE_OK) {
            c.autoIncrement = autoinc != 0;
            c.noCase = coll && qstricmp(coll, "NOCASE") == 0;
        }
        // The INTEGER PRIMARY KEY is the rowid: never Null whatever the declaration says.
        if (c.primaryKey && pkCount == 1 &&
            c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            c.nullable = false;
    }
    return out;
}

std::optional<ColumnInfo> Catalog::column(const QString& table, const QString& name) const
{
    for (const ColumnInfo& c : columns(table))
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return std::nullopt;
}

QString Catalog::requireTable(const QString& table) const
{
    // Returns the name as stored, so "orders" finds "Orders" and the SQL built afterwards uses the
    // stored spelling.
    const Variant name =
        m_cnn->scalar(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                                     "name = ? COLLATE NOCASE"),
                      {table});
    if (name.isEmpty() || name.isNull()) notFound(table);
    return name.asString();
}

QList<ColumnInfo> Catalog::requireColumns(const QString& table) const
{
    requireTable(table);
    return columns(table);
}

ColumnInfo Catalog::requireColumn(const QString& table, const QString& name) const
{
    for (const ColumnInfo& c : requireColumns(table))
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c;
    notFound(name);
}

QList<IndexInfo> Catalog::indexes(const QString& table) const
{
    QList<IndexInfo> out;
    const QList<ColumnInfo> cols = columns(table);
    QStringList pkCols;
    for (const ColumnInfo& c : cols)
        if (c.primaryKey) pkCols << c.name;
    if (pkCols.size() == 1) {
        const ColumnInfo& c =
            *std::find_if(cols.begin(), cols.end(), [](const ColumnInfo& x) { return x.primaryKey; });
        if (c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            IndexInfo pk;
            pk.name = QStringLiteral("PrimaryKey");
            pk.columns = pkCols;
            pk.descending = {false};
            pk.unique = true;
            pk.primaryKey = true;
            out << pk;
        }
    }

    Statement list(m_cnn,
                   QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name"));
    list.bind(1, table);
    // An index from CREATE INDEX (origin "c") whose name starts with the table name and an
    // underscore is listed by the rest: "Orders_ByDate" on Orders shows as ByDate. Indexes behind
    // UNIQUE constraints keep their engine name.
    const QString prefix = table + QLatin1Char('_');
    while (list.step()) {
        IndexInfo ix;
        ix.sqlName = list.column(0).asString();
        ix.unique = list.column(1).asLong() != 0;
        const QString origin = list.column(2).asString();
        ix.primaryKey = origin == QLatin1String("pk");
        if (ix.primaryKey)
            ix.name = QStringLiteral("PrimaryKey");
        else if (origin == QLatin1String("c") && ix.sqlName.startsWith(prefix, Qt::CaseInsensitive))
            ix.name = ix.sqlName.mid(prefix.size());
        else
            ix.name = ix.sqlName;
        // key = 1 keeps the indexed columns and drops the rowid the engine stores in every index
        // entry. name is Null for an expression column, hence text().
        Statement info(m_cnn, QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 "
                                             "ORDER BY seqno"));
        info.bind(1, ix.sqlName);
        while (info.step()) {
            ix.columns << info.column(0).text();
            ix.descending << (info.column(1).asLong() != 0);
        }
        out << ix;
    }
    return out;
}

std::optional<IndexInfo> Catalog::index(const QString& table, const QString& name) const
{
    for (const IndexInfo& ix : indexes(table))
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0) return ix;
    return std::nullopt;
}

QList<ForeignKeyInfo> Catalog::foreignKeys(const QString& table) const
{
    QList<ForeignKeyInfo> out;
    Statement st(m_cnn, QStringLiteral("SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
                                       "FROM pragma_foreign_key_list(?) ORDER BY id, seq"));
    st.bind(1, table);
    int64_t current = -1;
    while (st.step()) {
        const int64_t id = st.column(0).asLong();
        if (id != current) {
            current = id;
            ForeignKeyInfo fk;
            fk.table = table;
            fk.refTable = st.column(1).asString();
            fk.onUpdate = st.column(4).text();
            fk.onDelete = st.column(5).text();
            out << fk;
        }
        ForeignKeyInfo& fk = out.last();
        fk.columns << st.column(2).text();
        fk.refColumns << st.column(3).text(); // empty: the referenced table's primary key
    }
    QList<NamedRelation> named;
    if (!out.isEmpty()) {
        // Relation names exist only in the table's SQL text, so it is read only when the table has
        // keys.
        const Variant sql = m_cnn->scalar(
            QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
            {table});
        if (!sql.isNull() && !sql.isEmpty()) named = namedRelations(sql.asString());
    }
    for (ForeignKeyInfo& fk : out) {
        // A key takes the name of a written constraint with the same columns and parent. If two
        // constraints match, the last one wins.
        for (const NamedRelation& r : named)
            if (sameNames(r.columns, fk.columns) && r.refTable.compare(fk.refTable, Qt::CaseInsensitive) == 0)
                fk.name = r.name;
        // When the parent columns were left out, they are taken from the parent's primary key, but
        // only if the column counts agree. Otherwise they stay empty.
        if (std::all_of(fk.refColumns.begin(), fk.refColumns.end(),
                        [](const QString& s) { return s.isEmpty(); })) {
            QStringList pk;
            for (const ColumnInfo& c : columns(fk.refTable))
                if (c.primaryKey) pk << c.name;
            if (pk.size() == fk.columns.size()) fk.refColumns = pk;
        }
    }
    return out;
}

void Catalog::createIndex(const QString& table, const QString& name, const QStringList& columns, bool unique)
{
    if (columns.isEmpty())
        throw Error(err::InvalidProcedureCall, QStringLiteral("An index needs at least one column"));
    QString cols;
    // Each entry may end in ASC or DESC and may be bracketed. "[Order Date] DESC" becomes the
    // quoted Order Date followed by DESC. ASC is dropped because it is the default.
    for (const QString& c : columns) {
        QString col = c.trimmed();
        QString order;
        if (col.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            order = QStringLiteral(" DESC");
            col.chop(5);
        } else if (col.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            col.chop(4);
        }
        col = col.trimmed();
        if (col.startsWith(u'[') && col.endsWith(u']')) col = col.mid(1, col.size() - 2);
        cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + quoteIdentifier(col) + order;
    }
    m_cnn->execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                            quoteIdentifier(indexSqlName(table, name)), quoteIdentifier(table), cols));
}

void Catalog::dropIndex(const QString& table, const QString& name)
{
    // The lookup uses the display name from indexes(). The synthesized rowid key has no sqlName
    // and is refused.
    const auto ix = index(table, name);
    if (!ix || ix->sqlName.isEmpty())
        throw Error(err::DataEngine, QStringLiteral("no such index: %1").arg(name), QStringLiteral("SQLite"));
    m_cnn->execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(ix->sqlName));
}

void Catalog::addColumn(const QString& table, const ColumnDef& def)
{
    // The scope opens first, so the row check and the change run in one transaction.
    ChangeScope scope(m_cnn);
    const QString name = requireTable(table);
    const QString sql = columnSql(def); // refuses a type it cannot declare before anything runs
    // A fill is needed only for a NOT NULL column with no default and no AUTOINCREMENT on a table
    // that already has a row.
    const bool needsFill =
        !def.autoIncrement && !def.nullable && def.defaultSql.trimmed().isEmpty() &&
        !m_cnn->scalar(QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(name) + QStringLiteral(" LIMIT 1"))
             .isEmpty();
    if (needsFill) {
        // The engine refuses a NOT NULL column without a default on a table with rows: the rows get
        // the empty text (0 for numbers) through a rebuild.
        if (column(name, def.name))
            throw Error(err::DataEngine, QStringLiteral("duplicate column name: %1").arg(def.name),
                        QStringLiteral("SQLite"));
        const DataType t = dataTypeOf(def.type);
        // Numbers and Yes/No get 0, everything else the empty text. In rebuild the new column has
        // no old source, so this value is bound as "?".
        const Variant fill = (isNumericType(t) || t == DataType::YesNo) ? Variant(0) : Variant(QString());
        rebuild(name, {ColumnChange{def, {}, fill}}, {}, {});
    } else {
        m_cnn->execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(name) +
                       QStringLiteral(" ADD COLUMN ") + sql);
    }
    scope.commit();
}

void Catalog::dropColumn(const QString& table, const QString& name)
{
    ChangeScope scope(m_cnn);
    const QString t = requireTable(table);
    const ColumnInfo c = requireColumn(t, name);
    // Uses the stored spellings. If the engine refuses the drop, for example for a key column, the
    // exception leaves before commit and the scope rolls back.
    m_cnn->execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(t) + QStringLiteral(" DROP COLUMN ") +
                   quoteIdentifier(c.name));
    scope.commit();
}

void Catalog::createTable(const TableDef& def)
{
    ChangeScope scope(m_cnn);
    if (hasTable(def.name)) {
        // For a table that exists, only columns hasColumn reports missing are added. Existing
        // columns are not altered and def.indexes are not applied.
        for (const ColumnDef& c : def.columns)
            if (!hasColumn(def.name, c.name)) addColumn(def.name, c);
    } else {
        QStringList parts;
        for (const ColumnDef& c : def.columns)
            parts << columnSql(c);
        if (parts.isEmpty())
            throw Error(err::InvalidProcedureCall, QStringLiteral("A table needs at least one column"));
        m_cnn->execute(QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                           .arg(quoteIdentifier(def.name), parts.join(QStringLiteral(",\n  "))));
        // The indexes are created after the table, inside the same scope.
        for (const IndexDef& ix : def.indexes)
            createIndex(def.name, ix.name, ix.columns, ix.unique);
    }
    scope.commit();
}

void Catalog::addRelation(const RelationDef& def)
{
    ChangeScope scope(m_cnn);
    const QString t = requireTable(def.table);
    requireTable(def.refTable);
    // The duplicate check applies only to named relations. Unnamed ones may repeat.
    for (const ForeignKeyInfo& fk : foreignKeys(t))
        if (!def.name.isEmpty() && fk.name.compare(def.name, Qt::CaseInsensitive) == 0)
            throw Error(err::DataEngine, QStringLiteral("relation %1 exists already").arg(def.name),
                        QStringLiteral("SQLite"));
    QStringList cols, refCols;
    // requireColumn both checks each column and gives its stored spelling.
    for (const QString& c : def.columns)
        cols << quoteIdentifier(requireColumn(t, c).name);
    for (const QString& c : def.refColumns)
        refCols << quoteIdentifier(requireColumn(def.refTable, c).name);
    QString sql =
        def.name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT %1 ").arg(quoteIdentifier(def.name));
    sql += QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
               .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(requireTable(def.refTable)),
                    refCols.join(QStringLiteral(", ")));
    if (def.updateCascade) sql += QStringLiteral(" ON UPDATE CASCADE");
    if (def.deleteCascade) sql += QStringLiteral(" ON DELETE CASCADE");
    // The engine cannot add a foreign key through ALTER TABLE. The table is rebuilt with the
    // clause appended as a table constraint, which ends up after the existing ones.
    rebuild(t, {}, {}, {sql});
    scope.commit();
}

void Catalog::changeColumns(const QString& table, const QList<ColumnChange>& changes, const QStringList& drop)
{
    ChangeScope scope(m_cnn);
    rebuild(requireTable(table), changes, drop, {});
    scope.commit();
}

void Catalog::rebuild(const QString& table, const QList<ColumnChange>& changes, const QStringList& drop,
                      const QStringList& addConstraints)
{
    // The engine's own procedure for what ALTER TABLE cannot do: a new table under another name,
    // the rows copied, the old table dropped, the new one renamed, its indexes and triggers made
    // again, all inside the caller's transaction.
    const QString oldSql =
        m_cnn
            ->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                     {table})
            .asString();
    const TableText text = splitTableText(oldSql);
    const QList<ColumnInfo> oldCols = columns(table);
    auto oldColumn = [&](const QString& n) -> const ColumnInfo* {
        for (const ColumnInfo& c : oldCols)
            if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    };
    // Every dropped name is checked before anything is built, so a typo fails with ItemNotFound
    // and nothing changes.
    for (const QString& d : drop)
        if (!oldColumn(d)) notFound(d);

    QStringList parts, targets, sources;
    Params fills;
    // Copies from ch.source if set, else from the same-named old column. If neither exists, the
    // fill is bound. With no fill either, the column is left out of the INSERT and gets its
    // default. A change named Total with source Amount copies Amount into Total.
    auto sourceFor = [&](const ColumnChange& ch, const QString& own) {
        const QString src = ch.source.isEmpty() ? own : ch.source;
        if (const ColumnInfo* c = src.isEmpty() ? nullptr : oldColumn(src)) {
            targets << quoteIdentifier(ch.def.name);
            sources << quoteIdentifier(c->name);
        } else if (!ch.fill.isEmpty()) {
            targets << quoteIdentifier(ch.def.name);
            sources << QStringLiteral("?");
            fills << ch.fill;
        }
    };
    // Marks the changes that replaced an existing definition. The rest are appended as new columns
    // after the old ones.
    QList<bool> used(changes.size(), false);
    QStringList constraints;
    for (const QString& part : text.parts) {
        const QString col = columnOfPart(part);
        if (col.isEmpty()) {
            // Table constraints are held back and written after every column, because SQL requires
            // column definitions first.
            constraints << part;
            continue;
        }
        if (std::any_of(drop.begin(), drop.end(),
                        [&](const QString& d) { return d.compare(col, Qt::CaseInsensitive) == 0; }))
            continue;
        int changed = -1;
        for (int i = 0; i < changes.size(); ++i)
            if (changes.at(i).def.name.compare(col, Qt::CaseInsensitive) == 0) changed = i;
        if (changed < 0) {
            // An untouched column keeps its definition text exactly as written and is copied under
            // its own name.
            parts << part;
            targets << quoteIdentifier(col);
            sources << quoteIdentifier(col);
            continue;
        }
        used[changed] = true;
        parts << columnSql(changes.at(changed).def);
        sourceFor(changes.at(changed), col);
    }
    for (int i = 0; i < changes.size(); ++i) {
        if (used.at(i)) continue;
        parts << columnSql(changes.at(i).def);
        sourceFor(changes.at(i), {});
    }
    parts << constraints << addConstraints;

    // With relations enforced, dropping a parent table would run its children's delete actions.
    if (m_cnn->scalar(QStringLiteral("PRAGMA foreign_keys")).asLong() != 0) {
        // Enforcement is on here only outside a StructureChange, which switches it off before
        // starting.
        for (const QString& other : tables())
            if (other.compare(table, Qt::CaseInsensitive) != 0)
                for (const ForeignKeyInfo& fk : foreignKeys(other))
                    if (fk.refTable.compare(table, Qt::CaseInsensitive) == 0)
                        throw Error(
                            err::InvalidProcedureCall,
                            QStringLiteral("Table %1 is rebuilt with relations enforced while %2 refers to "
                                           "it: run the change in a StructureChange")
                                .arg(table, other));
    }

    QList<QString> others;
    {
        // Indexes and triggers go with DROP TABLE, so their SQL is saved first. Automatic indexes
        // have Null sql and are excluded; the constraints in the new table recreate them.
        Statement st(m_cnn, QStringLiteral("SELECT sql FROM sqlite_schema WHERE tbl_name = ? AND type IN "
                                           "('index', 'trigger') AND sql IS NOT NULL ORDER BY type, name"));
        st.bind(1, table);
        while (st.step())
            others << st.column(0).asString();
    }
    // sqlite_sequence exists only once an AUTOINCREMENT table has been created, so it is read only
    // if present.
    const bool hasSequence = hasTable(QStringLiteral("sqlite_sequence"));
    const Variant oldSeq =
        hasSequence ? m_cnn->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table})
                    : Variant();

    // "Orders__rebuild" gets more underscores until no table has that name.
    QString tmp = QStringLiteral("%1__rebuild").arg(table);
    while (hasTable(tmp))
        tmp += u'_';
    // The tail keeps any table options written after the closing bracket, such as WITHOUT ROWID or
    // STRICT.
    m_cnn->execute(QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
                       .arg(quoteIdentifier(tmp), parts.join(QStringLiteral(",\n  ")), text.tail));
    // The "?" placeholders in sources and the fills grow together in sourceFor, so the bound
    // values line up with them in order.
    m_cnn->execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                       .arg(quoteIdentifier(tmp), targets.join(QStringLiteral(", ")),
                            sources.join(QStringLiteral(", ")), quoteIdentifier(table)),
                   fills);
    if (rebuildHook()) rebuildHook()(QStringLiteral("copied"));
    m_cnn->execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(table));
    m_cnn->execute(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(tmp), quoteIdentifier(table)));
    // The saved SQL is run again as written, naming the table that now exists again.
    for (const QString& sql : others)
        m_cnn->execute(sql);
    // The copy set the sequence to the highest ID copied; an ID handed out and deleted since must
    // still never come back.
    if (!oldSeq.isEmpty() && !oldSeq.isNull()) {
        // If the old seq was 120 and the highest ID copied is 100, max keeps 120. When no row was
        // copied, the table has no sequence row, the UPDATE changes nothing and the INSERT adds
        // one.
        if (m_cnn->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                           {oldSeq, table}) == 0)
            m_cnn->execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                           {table, oldSeq});
    }

    // The relations of the table and those that point at it must hold before the change ends.
    QStringList toCheck{table};
    for (const QString& other : tables())
        if (other.compare(table, Qt::CaseInsensitive) != 0)
            for (const ForeignKeyInfo& fk : foreignKeys(other))
                if (fk.refTable.compare(table, Qt::CaseInsensitive) == 0) toCheck << other;
    for (const QString& t : toCheck) {
        // The check runs even with enforcement off, which is why it is done here. The first
        // violation found is reported, and the error unwinds the caller's transaction.
        Statement st(m_cnn, QStringLiteral("SELECT \"table\", parent FROM pragma_foreign_key_check(?)"));
        st.bind(1, t);
        if (st.step())
            throw Error(err::DataEngine,
                        QStringLiteral("FOREIGN KEY constraint failed: a row of %1 has no matching row in %2")
                            .arg(st.column(0).asString(), st.column(1).asString()),
                        QStringLiteral("SQLite"));
    }
}

QString Catalog::columnSql(const ColumnDef& def)
{
    const QString q = quoteIdentifier(def.name);
    // An AUTOINCREMENT column ignores the given type, nullability and default.
    if (def.autoIncrement) return q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    const DataType t = dataTypeOf(def.type);
    const QString upper = def.type.toUpper();
    // The engine gives a column text affinity only for CHAR, CLOB or TEXT in its type; MEMO or
    // STRING alone would turn "0012" into 12.
    if (t == DataType::Text && !upper.contains(QLatin1String("CHAR")) &&
        !upper.contains(QLatin1String("TEXT")) && !upper.contains(QLatin1String("CLOB")))
        throw Error(
            err::InvalidProcedureCall,
            QStringLiteral("Declare text column %1 with CHAR or TEXT in its type (for example LONGTEXT)")
                .arg(def.name));
    // For a DOUBLE column, '12.5' becomes 12.5. For a VARCHAR or DATE column, 7 becomes '7'.
    // Anything else passes unchanged.
    QString dflt = def.defaultSql.trimmed();
    // A default number given as text and the same number given bare mean one value: numbers
    // are written bare, text columns get the text.
    if ((isNumericType(t) || t == DataType::YesNo) && dflt.size() >= 2 && dflt.startsWith(u'\'') &&
        dflt.endsWith(u'\'') && isNumberLiteral(dflt.mid(1, dflt.size() - 2).trimmed()))
        dflt = dflt.mid(1, dflt.size() - 2).trimmed();
    else if ((t == DataType::Text || t == DataType::DateTime) && isNumberLiteral(dflt))
        dflt = u'\'' + dflt + u'\'';
    QString sql = q + u' ' + def.type;
    if (!def.nullable) sql += QStringLiteral(" NOT NULL");
    if (!dflt.isEmpty()) sql += QStringLiteral(" DEFAULT ") + dflt;
    // Text compares case-insensitively; columns() reads this collation back as noCase.
    if (t == DataType::Text) sql += QStringLiteral(" COLLATE NOCASE");
    if (t == DataType::YesNo)
        sql += QStringLiteral(" CHECK (%1 IN (-1, 0))").arg(q);
    else if (isNumericType(t))
        sql += QStringLiteral(" CHECK (typeof(%1) IN ('integer', 'real', 'null'))").arg(q);
    const int size = declaredSize(def.type);
    // With a declared size of 50, values longer than 50 characters are refused.
    if (t == DataType::Text && size > 0) sql += QStringLiteral(" CHECK (length(%1) <= %2)").arg(q).arg(size);
    return sql;
}

} // namespace platform
