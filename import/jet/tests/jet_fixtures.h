// Fixture builders for the import tests: SQLite work copies with the older editions' schemas, as
// TallexJetReader makes them from the editions' Jet files. Every column is declared through the
// reader's own type mapping (import::jet::columnSqlFor), so fixtures and converted files cannot
// drift apart.
//
// Contents (the later tests take the slices they need):
// - writeStockFile: branches 2 and 1 stored in that order; items with a Null description ("A001"),
//   a "*" in the name ("A002"), an apostrophe and a Null counted quantity ("A003"); customer 12;
//   a credit sale 101 and a cash sale 102 with lines of Null, zero and negative quantity, a line
//   of item "Z999" that the items lack, and two cost rows for item "A001" of invoice 101; two
//   returns of invoice 101 (301 with customer 12, 302 without a customer); a purchase 201 and its
//   return 401 from supplier number -5; vouchers 1 to 4 (receipt and payment, customer and
//   supplier payee, cash and cheque, voucher 3 a cheque with an empty date); documents dated on
//   kPeriodFrom and kPeriodTo, and one (sale 103) after the period.
// - writeEmptyBranchesStockFile: the same tables, none of them with rows.
// - writeAccountingFolder: the general file "OXVANT.MDB" (branches 2 then 1), the year file
//   kYearFileName with a three-level chart per branch, and "PLUXEN1.MDB", "DUVRIK0.MDB",
//   "DUVRIK1.MDB"; writeAccountingFolderWithoutGeneralFile: the year file alone.
#pragma once

#include "import/jet/jet_schema.h"
#include "platform/core/variant.h"
#include "platform/data/connection.h"
#include <QList>
#include <QString>
#include <memory>

namespace import::jet::fixtures {

struct Column
{
    QString name;
    JetType type;
    int size = 0;
};

struct Table
{
    QString name;
    QList<Column> columns;
};

// The fourteen tables of the stock edition's data file, in the reader's table order.
QList<Table> stockSchema();
// A year file's `Card` and `Gaid`.
QList<Table> yearFileSchema();
// The general file's `Branch`.
QList<Table> generalFileSchema();

// The columns' SQL of a table, as the reader declares them.
QString createTableSql(const Table& table);

// A work copy being written: the file is created with every table of the schema.
class WorkCopyWriter
{
public:
    WorkCopyWriter(const QString& path, const QList<Table>& schema);
    // One row, its values in the table's column order (platform::Variant::null() for Null).
    void add(const QString& table, const QList<platform::Variant>& values);
    const std::shared_ptr<platform::Connection>& connection() const { return m_cnn; }

private:
    std::shared_ptr<platform::Connection> m_cnn;
    QList<Table> m_schema;
};

// The date filter's period that the documents are dated on ("yyyy-mm-dd").
inline const char* const kPeriodFrom = "2023-01-01";
inline const char* const kPeriodTo = "2023-12-31";
// The customer that the stock file's documents and vouchers name.
constexpr int kCustomerNo = 12;
// The supplier number of the purchase and (negated) of its return.
constexpr int kSupplierNo = 5;
// Voucher numbers 1 and 2 and journal entry 5 are the numbers the company file of the later
// tests holds too.
constexpr int kCollidingVoucherNos[] = {1, 2};
constexpr int kCollidingGaidNo = 5;
inline const char* const kYearFileName = "ACC2023.MDB";

void writeStockFile(const QString& path);
void writeEmptyBranchesStockFile(const QString& path);
void writeAccountingFolder(const QString& folder);
void writeAccountingFolderWithoutGeneralFile(const QString& folder);

} // namespace import::jet::fixtures
