// The product's database schemas, read from the *.schema descriptions, and their SQLite statements.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace product {

enum class ColumnKind { AutoNumber, Integer, Long, Double, Currency, YesNo, Text, Memo, Binary };

struct Column
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int size = 0; // text(n): n; 0 otherwise
    bool notNull = false;
    QString defaultSql;       // SQL literal ("0", "''", "'x'"); empty for none
    bool enforceSize = false; // a CHECK refuses text longer than size

    bool isNumeric() const; // numbers and yes/no
    bool isText() const { return kind == ColumnKind::Text || kind == ColumnKind::Memo; }
};

struct Index
{
    QString name; // the name the schema uses; SQLite holds it as "<table>_<name>"
    QStringList columns;
    bool unique = false;
};

struct Relation
{
    QString name;
    QString column;
    QString refTable;
    QString refColumn;
    bool updateCascade = false;
    bool deleteCascade = false;
};

struct Table
{
    QString name;
    QString group; // the description file it comes from ("company", "accounts", ...)
    QList<Column> columns;
    QList<Index> indexes;
    QList<Relation> relations;

    const Column* column(const QString& name) const; // without regard to case
    QString createSql() const;
    QStringList indexSql() const;
};

// One database's tables, in the order the descriptions give them (parents before children).
struct Schema
{
    QList<Table> tables;

    const Table* table(const QString& name) const; // without regard to case
    QStringList statements() const;                // CREATE TABLE and CREATE INDEX, in order
};

// The declared type of a column as SQLite keeps it ("VARCHAR(45) COLLATE NOCASE", "LONG", ...).
QString declaredType(const Column& c);
// The column's definition inside CREATE TABLE / ALTER TABLE ADD COLUMN, constraints included.
QString columnSql(const Column& c);
QString quoteName(const QString& name);
// SQLite's global name of index `name` of `table`.
inline QString indexSqlName(const QString& table, const QString& name)
{
    return table + '_' + name;
}

// Parses a description text; raises platform::Error (5, invalid procedure call) with the line
// number on a malformed line.
Schema parseSchema(const QString& text, const QString& group);

// The built-in descriptions.
const Schema& companySchema(); // the company data file
const Schema& langSchema();    // the translation database
const Schema& backupSchema();  // the backup container's template

// The text of an embedded description or row file by its file name ("company.schema",
// "template.rows"); raises when there is none.
QString embeddedText(const QString& fileName);
QStringList embeddedNames();

} // namespace product
