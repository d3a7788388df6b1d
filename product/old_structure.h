// Test support for the maintenance program: company data files at the structure before the
// upgrade, made from the current schema by undoing what the upgrade changes, and a dump of a
// file's catalog for comparisons.
#pragma once

#include "product/schema.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fixtures {

// A "_1" twin left behind by an interrupted change of a column's definition.
struct LeftoverTwin
{
    QString table;
    QString column;
    // The column is gone too (the run stopped after dropping it): the twin holds the only copy of
    // the values. Otherwise the twin holds other values (the column's own must win).
    bool columnMissing = false;
};

// Bulk rows for benchmarks (0: only the few rows every file gets).
struct OldScale
{
    int salesLines = 0; // SInvSData
    int buyLines = 0;   // BInvData
    int items = 0;      // Category
};

struct OldStructureOptions
{
    QString fileName = QStringLiteral("OLD.MDB");
    QStringList leaveOut;                 // tables left out of the file
    QList<LeftoverTwin> twins;            // twins left behind
    bool duplicateInvoiceNumbers = false; // two SaleInvoice rows of branch 1 with one InvoiceNo
    OldScale scale;
};

// The schema before the upgrade: the current one without the tables and columns the upgrade adds,
// with the widened texts at their old sizes, the Double discount, commission and quantity columns
// at their older numeric types (Long, Currency), the old "fNo" indexes, and no relations.
product::Schema oldStructureSchema();

// The declared old type of a quantity column: Currency for the "…Quantity" columns, Long for the
// others (ExpireCatg.Qty among them).
product::ColumnKind oldQuantityKind(const QString& column);

// Makes the file in `folder` with a few rows in every table (values that must survive: 2.5 in a
// Currency column, Null, Arabic texts, apostrophes, texts at the old full width) and answers its
// path; the file must not exist.
QString makeOldStructureFile(const QString& folder, const OldStructureOptions& options = {});

// A file of the old structure in a temporary folder of its own, removed with the object.
class OldCompanyFile
{
public:
    explicit OldCompanyFile(const OldStructureOptions& options = {});
    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The catalog of a file as text, one line each, for comparisons: tables in name order; per table
// its columns (name, type code, size, nullable, default), its indexes by per-table name (unique
// flag, columns) and its relations (name, columns, parent, rules).
QString dumpCatalog(const QString& path);

// Every value of the columns, one line per row in ID order ("Table.Column: v1|v2|..."), numbers
// written as doubles so that a Long 7 and a Double 7 read alike; Null as "NULL". A missing table or
// column gives "<missing>".
QString dumpValues(const QString& path, const QList<std::pair<QString, QString>>& columns);

} // namespace fixtures
