// Catalog: the schema read through the engine's pragmas, and index and column changes.
#include "platform/data/catalog.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/sql_util_p.h"
#include "platform/data/statement.h"
#include <sqlite3.h>

namespace platform {

Catalog::Catalog(std::shared_ptr<Connection> cnn) : m_cnn(std::move(cnn)) {}

QString Catalog::quoteIdentifier(const QString& name)
{
    return detail::quoteId(name);
}

QStringList Catalog::tables() const
{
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
        c.size = declaredSize(c.declaredType);
        c.nullable = st.column(2).asLong() == 0;
        const Variant d = st.column(3);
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
    for (ForeignKeyInfo& fk : out) {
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
    const auto ix = index(table, name);
    if (!ix || ix->sqlName.isEmpty())
        throw Error(err::DataEngine, QStringLiteral("no such index: %1").arg(name), QStringLiteral("SQLite"));
    m_cnn->execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(ix->sqlName));
}

void Catalog::addColumn(const QString& table, const ColumnDef& def)
{
    m_cnn->execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(table) + QStringLiteral(" ADD COLUMN ") +
                   columnSql(def));
}

QString Catalog::columnSql(const ColumnDef& def)
{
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
    const QString q = quoteIdentifier(def.name);
    QString sql = q + u' ' + def.type;
    if (!def.nullable) sql += QStringLiteral(" NOT NULL");
    if (!def.defaultSql.isEmpty()) sql += QStringLiteral(" DEFAULT ") + def.defaultSql;
    if (t == DataType::Text) sql += QStringLiteral(" COLLATE NOCASE");
    if (isNumericType(t) || t == DataType::YesNo)
        sql += QStringLiteral(" CHECK (typeof(%1) IN ('integer', 'real', 'null'))").arg(q);
    const int size = declaredSize(def.type);
    if (t == DataType::Text && size > 0) sql += QStringLiteral(" CHECK (length(%1) <= %2)").arg(q).arg(size);
    return sql;
}

} // namespace platform
