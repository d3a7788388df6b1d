// platform::Catalog: the schema of a data file (tables, columns, indexes, relations) and changes.
#pragma once

#include "platform/data/data_types.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Connection;

// The type codes of the catalog, as the maintenance steps name column types. Read from the declared
// type, so that Currency and Double (both DataType::Double) stay apart.
enum class CatalogType : int {
    Unknown = 0,
    Long = 3,     // LONG, INTEGER, INT, COUNTER
    Double = 5,   // DOUBLE, REAL, FLOAT
    Currency = 6, // CURRENCY, MONEY
    Date = 7,     // DATE, DATETIME, TIME
    YesNo = 11,   // YESNO, BOOLEAN, BIT
    Text = 202,   // VARCHAR(n): text of at most n characters
    Memo = 203,   // TEXT, LONGTEXT: long text
    Binary = 205, // BLOB, LONGBINARY
};
CatalogType catalogTypeOf(const QString& declaredType);
// The declared type the catalog writes for a type code ("LONG", "DOUBLE", "CURRENCY", "YESNO",
// "VARCHAR(n)", "TEXT", "BLOB", "DATE"). Text needs a size of 1 to 255; raises error 5 otherwise.
QString declaredTypeFor(CatalogType type, int size = 0);

struct ColumnInfo
{
    QString name;
    QString declaredType; // as written: "VARCHAR(50) COLLATE NOCASE" reads back "VARCHAR(50)"
    DataType type = DataType::Unknown;
    CatalogType typeCode = CatalogType::Unknown;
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
    QString name; // the relation's name (CONSTRAINT name); empty for an unnamed REFERENCES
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
    // A column of a type code: ColumnDef::of("Qty", CatalogType::Double, 0, true, "0").
    static ColumnDef of(QString name, CatalogType type, int size = 0, bool nullable = true,
                        QString defaultSql = {})
    {
        return ColumnDef(std::move(name), declaredTypeFor(type, size), nullable, std::move(defaultSql));
    }
    // The table's key: INTEGER PRIMARY KEY AUTOINCREMENT (an ID is never reused).
    static ColumnDef autoNumber(QString name)
    {
        ColumnDef d(std::move(name), QStringLiteral("INTEGER"), false);
        d.autoIncrement = true;
        return d;
    }
    QString name;
    QString type; // declared type: "LONG", "DOUBLE", "VARCHAR(50)", "YESNO", "LONGTEXT", "LONGBINARY"
    bool nullable = true;
    // DEFAULT expression text, empty for none ("0", "''", "-1"). A number given as text ("'0'") on
    // a numeric column, or a bare number on a text column, means the same value either way.
    QString defaultSql;
    bool autoIncrement = false; // the key column: type, nullability and default are not used
};

struct IndexDef
{
    QString name;        // the per-table name
    QStringList columns; // may carry " DESC"
    bool unique = false;
};

// A table made whole by createTable.
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
};

// A named relation from columns of a child table to the key of a parent table.
struct RelationDef
{
    QString name;
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    bool updateCascade = true;
    bool deleteCascade = false;
};

// One column of a table rebuild: its new definition, and the column whose values it takes (empty:
// the column itself, when it exists; a new column without a source takes `fill`, or its default
// when fill is Empty).
struct ColumnChange
{
    ColumnDef def;
    QString source;
    Variant fill;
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
    // As columns()/column(), but a missing table or column raises err::ItemNotFound (3265).
    QList<ColumnInfo> requireColumns(const QString& table) const;
    ColumnInfo requireColumn(const QString& table, const QString& name) const;
    // The table's name as the file spells it; raises err::ItemNotFound when missing.
    QString requireTable(const QString& table) const;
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

    // Every change below is atomic: it fails whole and leaves the file as it was. With no
    // transaction open it runs in one of its own (see StructureChange); inside an open transaction
    // it is a savepoint, and a change that rebuilds a table needs foreign keys off there (open a
    // StructureChange) unless no other table refers to the table. A missing table (or column
    // where one is named) raises err::ItemNotFound (3265); the engine's refusals raise
    // err::DataEngine.

    // Adds a column (columnSql(def)); one that exists, of whatever type, raises. A column that
    // may not hold Null, added to a table with rows, gives those rows its default, or the empty
    // text (0 for numbers) when it has none.
    void addColumn(const QString& table, const ColumnDef& def);
    // Drops a column; refused while an index, a relation or the key uses it.
    void dropColumn(const QString& table, const QString& name);
    // Creates the table with its columns (at most one autoNumber key) and indexes. When the table
    // exists, only the columns it lacks are added; its indexes are left as they are.
    void createTable(const TableDef& def);
    // Adds a relation through a table rebuild; refused (nothing changed) when a row of the table
    // would break it or a relation of that name exists.
    void addRelation(const RelationDef& def);
    // Changes column definitions keeping every row's value, in one table rebuild: each change
    // replaces its column in place (or is appended when missing), `drop` columns go. The rows and
    // their IDs, the AutoIncrement sequence, the indexes under their names, the relations and the
    // other columns' checks survive; relations are checked before the change ends. A value the
    // new definition refuses fails the whole change.
    void changeColumns(const QString& table, const QList<ColumnChange>& changes,
                       const QStringList& drop = {});
    void changeColumn(const QString& table, const ColumnDef& def)
    {
        changeColumns(table, {ColumnChange{def, {}, {}}});
    }

    // Tests only: called with "copied" inside every table rebuild after the rows were copied and
    // before the old table goes; an exception thrown there fails the change.
    static void setRebuildHookForTests(std::function<void(const QString& step)> hook);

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

    const std::shared_ptr<Connection>& connection() const { return m_cnn; }

private:
    void rebuild(const QString& table, const QList<ColumnChange>& changes, const QStringList& drop,
                 const QStringList& addConstraints);

    std::shared_ptr<Connection> m_cnn;
};

// One transaction for a group of structure changes on a connection with no transaction open:
// BEGIN IMMEDIATE (other writers are waited for through the busy timeout), foreign keys off while it
// lasts, since a table rebuild drops and renames tables and the engine would otherwise run the
// relations' delete actions. Each rebuild checks the relations of its table, and those that point
// at it, before it ends, so a broken relation fails that change. Left without commit() it rolls
// back. Foreign keys come back on as they were.
class StructureChange
{
public:
    explicit StructureChange(std::shared_ptr<Connection> cnn);
    ~StructureChange();
    StructureChange(const StructureChange&) = delete;
    StructureChange& operator=(const StructureChange&) = delete;
    void commit();

private:
    std::shared_ptr<Connection> m_cnn;
    bool m_foreignKeys = false;
    bool m_active = false;
};

} // namespace platform
