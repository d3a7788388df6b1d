// platform::Catalog: the schema of a data file (tables, columns, indexes, relations) and changes.
#pragma once

#include "platform/data/data_types.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

class Connection;

struct ColumnInfo
{
    QString name;
    QString declaredType; // as written: "VARCHAR(50) COLLATE NOCASE" reads back "VARCHAR(50)"
    DataType type = DataType::Unknown;
    int size = 0; // declared size, 0 when none
    bool nullable = true;
    QString defaultSql; // the DEFAULT expression as written; null QString when none
    bool primaryKey = false;
    bool autoIncrement = false; // INTEGER PRIMARY KEY AUTOINCREMENT: keys are never reused
    bool noCase = false;        // COLLATE NOCASE
};

struct IndexInfo
{
    QString name;    // the name the schema uses ("PrimaryKey" for the INTEGER PRIMARY KEY)
    QString sqlName; // the engine's global name ("<table>_<name>")
    QStringList columns;
    QList<bool> descending;
    bool unique = false;
    bool primaryKey = false;
};

struct ForeignKeyInfo
{
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onUpdate; // "NO ACTION", "CASCADE", ...
    QString onDelete;
};

// What a column is made of, for addColumn and for schema scripts (columnSql).
struct ColumnDef
{
    ColumnDef() = default;
    ColumnDef(QString name, QString type, bool nullable = true, QString defaultSql = {})
        : name(std::move(name)), type(std::move(type)), nullable(nullable), defaultSql(std::move(defaultSql))
    {
    }
    QString name;
    QString type; // declared type: "LONG", "DOUBLE", "VARCHAR(50)", "YESNO", "LONGTEXT", "LONGBINARY"
    bool nullable = true;
    QString defaultSql; // DEFAULT expression text, empty for none ("0", "''", "-1")
};

// Reads and changes the schema of one connection's file. Names compare without regard to case.
// Index names are global in SQLite and were per table in the original schema: createIndex names
// the index "<table>_<name>" and indexes() reads it back as <name>.
class Catalog
{
public:
    explicit Catalog(std::shared_ptr<Connection> cnn);

    QStringList tables() const; // user tables in name order (no sqlite_ tables)
    bool hasTable(const QString& table) const;
    QList<ColumnInfo> columns(const QString& table) const; // in table order; empty when missing
    std::optional<ColumnInfo> column(const QString& table, const QString& name) const;
    bool hasColumn(const QString& table, const QString& name) const
    {
        return column(table, name).has_value();
    }
    QList<IndexInfo> indexes(const QString& table) const;
    std::optional<IndexInfo> index(const QString& table, const QString& name) const;
    QList<ForeignKeyInfo> foreignKeys(const QString& table) const;

    // Column names may carry " DESC". Raises err::DataEngine when the index exists.
    void createIndex(const QString& table, const QString& name, const QStringList& columns,
                     bool unique = false);
    void dropIndex(const QString& table, const QString& name);
    // ALTER TABLE ADD COLUMN with columnSql(def).
    void addColumn(const QString& table, const ColumnDef& def);

    static QString indexSqlName(const QString& table, const QString& name)
    {
        return table + QLatin1Char('_') + name;
    }
    // "name" TYPE [NOT NULL] [DEFAULT x] [COLLATE NOCASE] [CHECK(...)]: text columns compare
    // without case; numeric and Yes/No columns refuse text that is not a number
    // (CHECK typeof in integer/real/null); sized text refuses longer text (CHECK length <= n).
    // A CHECK failure raises err::DataEngine with "CHECK constraint failed: ...".
    // Schema scripts should build every column with it (CREATE TABLE "T" ("ID" INTEGER PRIMARY KEY
    // AUTOINCREMENT, <columnSql>...)) so that plain SQL writes obey the same rules as Recordset.
    // Text types must hold CHAR, TEXT or CLOB (VARCHAR(50), LONGTEXT): the engine would give
    // "MEMO" numeric affinity and turn "0012" into 12, so such a type raises error 5.
    static QString columnSql(const ColumnDef& def);
    // "name" with inner double quotes doubled.
    static QString quoteIdentifier(const QString& name);

private:
    std::shared_ptr<Connection> m_cnn;
};

} // namespace platform
