// Old-structure company data files for the maintenance program's tests and benchmarks.
#include "product/old_structure.h"

#include "platform/core/error.h"
#include "platform/data/catalog.h"
#include "platform/data/connection.h"
#include "product/product_files.h"
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace fixtures {

using product::Column;
using product::ColumnKind;
using product::Schema;
using product::Table;

namespace {

// The columns the upgrade adds, by table.
const QList<std::pair<const char*, QStringList>>& addedColumns()
{
    // Names are matched case-insensitively against the current schema by oldStructureSchema, which
    // erases each listed column; a table or column the schema lacks is skipped without error.
    static const QList<std::pair<const char*, QStringList>> list = {
        {"SysInfo", {"Resale",          "Name_E",       "Address_E",      "CatgAdd",          "CatgDel",
                     "CatgEdit",        "CatgAutoNo",   "HideDisCol",     "Currency1A",       "Currency1E",
                     "Currency2A",      "Currency2E",   "LastCompact",    "AddHideCol",       "fVer",
                     "NoSaleIfZero",    "FixPrices",    "Stmnt30_60_90",  "StmntWhile",       "IsArchive",
                     "StmntShowUnPost", "CustmrMobile", "CashrShowDscnt", "CashrShowAsPrcnt", "FixInvSale"}},
        {"SInvSData", {"fCostOK", "ExtraValue"}},
        {"Inventory", {"fTime", "FirstQty"}},
        {"DamagedCategory", {"fTime"}},
        {"SaleInvoice", {"GaidDetails", "OrderNo", "OrderDate", "PayType"}},
        {"Branch", {"AccCreditID", "AccDebitID", "LastGaidNo"}},
        {"CardAcc", {"fSN", "fLocation", "fNote", "fDecrease"}},
        {"Stkr", {"BranchID", "ItemGroup"}},
        {"SaleMen", {"HasStock"}},
        {"SMBill", {"Amount"}},
        {"SMBillData", {"Price", "ActualPrice", "Total"}},
        {"RSMBill", {"Amount"}},
        {"RSMBillData", {"Price", "ActualPrice", "Total"}},
        {"BInvData", {"Surtax", "BonusOffer"}},
        {"BuyInvoice", {"AccSurtax", "PriceAction", "GaidDetails", "fSpecial"}},
        {"RBInvData", {"DiscntPercnt", "Discount"}},
        {"RSaleInvoice", {"CustomerName", "GaidDetails"}},
        {"RSInvSData", {"DiscntPercnt"}},
        {"RToBill", {"SaleManIDMaster"}},
        {"Transfer", {"fCommision", "UpdatePrice", "GaidMode"}},
        {"TransferData", {"CategoryID2"}},
        {"ReceiptDetails", {"fPayer"}},
        {"PaymentDetails", {"fPayer"}},
        {"Report_D", {"AccID"}},
        {"Class", {"fCode", "AccID_TransFrom", "AccID_TransTo"}},
        {"Category",
         {"FactoryNo", "InOrder", "WholeSaleQtyU1", "LeastSaleQtyU1", "WholeSaleQtyU2", "LeastSaleQtyU2",
          "WholeSaleQtyU3", "LeastSaleQtyU3", "WholeSaleQtyU4", "LeastSaleQtyU4", "WholeSaleQtyU5",
          "LeastSaleQtyU5"}},
        {"UserAndRight", {"NoActive", "ErrLogin"}},
        {"LockTables", {"vUsers"}},
        {"QuotationData", {"Description"}},
    };
    return list;
}

// Texts the upgrade widens, at their old sizes.
const QList<std::tuple<const char*, const char*, int>>& oldTextSizes()
{
    // Each entry is table, column and old size; only the size is set, so the column keeps its
    // current kind.
    static const QList<std::tuple<const char*, const char*, int>> list = {
        {"GaidDetails", "Details", 100},  {"Category", "CategoryNo", 15},
        {"Category", "ExtraData", 100},   {"SInvSData", "Description", 100},
        {"BInvData", "Description", 150}, {"JobOrderData", "Description", 200},
    };
    return list;
}

// Columns that become Double, at their older numeric types.
const QList<std::tuple<const char*, const char*, ColumnKind>>& oldNumbers()
{
    // Each entry's kind replaces the column's current kind through setKind, which also clears the
    // size and gives a default of 0 when none is set.
    static const QList<std::tuple<const char*, const char*, ColumnKind>> list = {
        {"Customer", "CashDis", ColumnKind::Long},       {"Customer", "CreditDis", ColumnKind::Currency},
        {"Customer", "ToBillDis", ColumnKind::Long},     {"Provider", "CashDis", ColumnKind::Long},
        {"Provider", "CreditDis", ColumnKind::Currency}, {"SaleMen", "ComsionFunds", ColumnKind::Currency},
        {"SaleMen", "ComsionSales", ColumnKind::Long},
    };
    return list;
}

// Quantity and rate columns by table; their old kind is not listed but derived from each name by
// oldQuantityKind.
const QList<std::pair<const char*, QStringList>>& quantityList()
{
    static const QList<std::pair<const char*, QStringList>> list = {
        {"BInvData", {"Quantity", "ActualQty"}},
        {"BuyOrderData", {"Quantity"}},
        {"Category",
         {"AQuantity", "RQuantity", "IQuantity", "RPoint", "RateU1", "RateU2", "RateU3", "RateU4", "RateU5"}},
        {"DamagedData", {"Quantity", "ActualQty"}},
        {"ExpireCatg", {"Qty"}},
        {"InventoryData", {"StartInv", "Damaged", "fMove", "EndInv", "ActualInv", "Difference"}},
        {"JobOrderData", {"Quantity", "ActualQty"}},
        {"JoinCategory", {"Quantity"}},
        {"OfferData", {"Quantity", "ActualQty"}},
        {"QuotationData", {"Quantity"}},
        {"RBillData", {"Quantity"}},
        {"RBInvData", {"Quantity", "ActualQty"}},
        {"RSInvSData", {"Quantity", "ActualQty"}},
        {"RSMBillData", {"Quantity", "ActualQty"}},
        {"RToBillData", {"Quantity", "ActualQty"}},
        {"SInvSData", {"Quantity", "ActualQty"}},
        {"SMBillData", {"Quantity", "ActualQty"}},
        {"SMBillStock", {"ActualQty"}},
        {"ToBillData", {"Quantity", "ActualQty"}},
        {"TransferData", {"Quantity", "ActualQty"}},
    };
    return list;
}

// Linear, case-insensitive search that answers the first match, or null so callers can chain it
// straight into columnOf.
Table* tableOf(Schema& s, const QString& name)
{
    for (Table& t : s.tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

Column* columnOf(Table* t, const QString& name)
{
    // A null table passes through as a null column, which lets columnOf(tableOf(...)) be used on
    // tables the schema may lack.
    if (!t) return nullptr;
    for (Column& c : t->columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Turns a column into a numeric one of the given kind; a null column is ignored.
void setKind(Column* c, ColumnKind kind)
{
    if (!c) return;
    c->kind = kind;
    // Size and its enforcement apply to text, so both are cleared when the kind becomes a number.
    c->size = 0;
    c->enforceSize = false;
    // A column without a default gets 0 to suit the numeric kind; an existing default is kept as
    // it is.
    if (c->defaultSql.isEmpty()) c->defaultSql = QStringLiteral("0");
}

// Any index of the same name, compared case-insensitively, is removed first, so calling this twice
// leaves one index, appended at the end.
void setIndex(Table* t, const QString& name, const QStringList& columns, bool unique)
{
    if (!t) return;
    t->indexes.erase(std::remove_if(t->indexes.begin(), t->indexes.end(),
                                    [&](const product::Index& i) {
                                        return i.name.compare(name, Qt::CaseInsensitive) == 0;
                                    }),
                     t->indexes.end());
    t->indexes.append(product::Index{name, columns, unique});
}

// Removing a name that is not there leaves the list unchanged.
void removeIndex(Table* t, const QString& name)
{
    if (!t) return;
    t->indexes.erase(std::remove_if(t->indexes.begin(), t->indexes.end(),
                                    [&](const product::Index& i) {
                                        return i.name.compare(name, Qt::CaseInsensitive) == 0;
                                    }),
                     t->indexes.end());
}

// A text of the column's kind for row `row`: Arabic with an apostrophe, the third row at the full
// width of the column.
QString textFor(const Column& c, int row, const QString& table)
{
    // The base text holds the row number inside apostrophes and the column name, so quotes in
    // stored data are exercised.
    const QString base = QStringLiteral("نص '%1' %2").arg(row).arg(c.name);
    // Text columns are limited to their own size; every other kind is treated as 300 characters
    // wide.
    const int size = c.kind == ColumnKind::Text ? c.size : 300;
    // Row 3 starts with an apostrophe, the row number, a bar and the table name, then repeats a
    // three-character filler and is cut to exactly the width; for size 15 and table Category,
    // "'3|Category" (11 characters) gets two fillers (17) and is cut back to 15.
    if (row == 3) {
        QString full = QStringLiteral("'") + QString::number(row) + u'|' + table;
        while (full.size() < size)
            full += QStringLiteral("صنف");
        return full.left(size);
    }
    // Rows 1 and 2 are cut to the width too, so a narrow column keeps only the start of the base
    // text.
    return base.left(size);
}

// Wraps one prepared INSERT over the chosen columns, reused for every row; parameters are numbered
// from 1 in the order of those columns.
class Insert
{
public:
    // Table and column names are quoted with product::quoteName; values are only ever bound to the
    // ? placeholders, never spliced into the SQL.
    Insert(sqlite3* db, const Table& t, const QList<const Column*>& cols) : m_db(db)
    {
        QStringList names, marks;
        for (const Column* c : cols) {
            names << product::quoteName(c->name);
            marks << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(product::quoteName(t.name), names.join(u','), marks.join(u','))
                                   .toUtf8();
        // A prepare failure throws DataEngine with this connection's SQLite message.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK) fail();
    }
    // The statement is finalized when the Insert leaves scope at the end of insertRows.
    ~Insert() { sqlite3_finalize(m_st); }
    void bindText(int i, const QString& s)
    {
        const QByteArray b = s.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the UTF-8 buffer
        // is destroyed when this method returns.
        sqlite3_bind_text(m_st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    void bindDouble(int i, double v) { sqlite3_bind_double(m_st, i, v); }
    void bindLong(int i, qint64 v) { sqlite3_bind_int64(m_st, i, v); }
    void bindNull(int i) { sqlite3_bind_null(m_st, i); }
    // Steps once and expects SQLITE_DONE, since an INSERT returns no rows, then resets and clears
    // the bindings so the next row starts with every parameter null.
    void run()
    {
        if (sqlite3_step(m_st) != SQLITE_DONE) fail();
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }

private:
    // Throws with the connection's latest SQLite message, so the error reflects whichever call
    // failed last.
    [[noreturn]] void fail()
    {
        throw platform::Error(platform::err::DataEngine, QString::fromUtf8(sqlite3_errmsg(m_db)),
                              QStringLiteral("SQLite"));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// Rows 1 to 3: row 1 ordinary values (2.5 in Currency columns, 7 in whole-number columns), row 2
// Null wherever the column takes it, row 3 negative numbers and texts at full width.
void insertRows(product::BuildDb& db, const Table& t, int rows)
{
    // AutoNumber and Binary columns are left out of the INSERT, so they take whatever the table
    // gives them.
    QList<const Column*> cols;
    for (const Column& c : t.columns)
        if (c.kind != ColumnKind::AutoNumber && c.kind != ColumnKind::Binary) cols << &c;
    // A table with no other columns gets no rows at all.
    if (cols.isEmpty()) return;
    Insert ins(db.handle(), t, cols);
    for (int row = 1; row <= rows; ++row) {
        for (int i = 0; i < cols.size(); ++i) {
            const Column& c = *cols.at(i);
            const int p = i + 1;
            // Only nullable columns get Null on row 2; NOT NULL columns fall through to the switch
            // and get 0 for numbers and Yes/No and a null QString for text.
            if (row == 2 && !c.notNull) {
                ins.bindNull(p);
                continue;
            }
            switch (c.kind) {
            case ColumnKind::Currency:
            case ColumnKind::Double:
                // Numbers rise with the parameter position so columns differ: on row 1 the first
                // column gets 2.5 and the fourth 5.5 (2.5 + 3), while row 3 gives every one -3.25.
                ins.bindDouble(p, row == 3 ? -3.25 : (row == 2 ? 0.0 : 2.5 + i));
                break;
            case ColumnKind::YesNo:
                // Yes/No is -1 on row 1 and 0 on rows 2 and 3.
                ins.bindLong(p, row == 1 ? -1 : 0);
                break;
            case ColumnKind::Integer:
            case ColumnKind::Long:
                // Whole numbers follow the same pattern: 7 plus the position on row 1, so the
                // second column gets 8; 0 on row 2; -3 on row 3.
                ins.bindLong(p, row == 3 ? -3 : (row == 2 ? 0 : 7 + i));
                break;
            case ColumnKind::Text:
            case ColumnKind::Memo:
                ins.bindText(p, row == 2 ? QString() : textFor(c, row, t.name));
                break;
            // Any other kind gets Null on every row, whatever notNull says.
            default:
                ins.bindNull(p);
            }
        }
        // One execution per row; run resets the statement for the next row.
        ins.run();
    }
}

void insertScaled(product::BuildDb& db, const OldScale& scale)
{
    // Generates n rows in one statement with a recursive CTE that counts i from 1 to n and selects
    // values computed from i; a count of zero or less adds nothing.
    auto bulk = [&](const char* table, int n, const QString& valuesSql) {
        if (n <= 0) return;
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO %2 %3 FROM n")
                    .arg(n)
                    .arg(QString::fromLatin1(table), valuesSql));
    };
    // Sales lines cycle through invoice IDs 1 to 5000 and category IDs 1 to 997; for i = 5001 that
    // gives InvoiceID 2, CategoryID 17 (5001 % 997 = 16, plus 1) and Quantity 9.5 (5001 % 13 = 9,
    // plus 0.5).
    bulk("SInvSData", scale.salesLines,
         QStringLiteral(
             "(InvoiceID, CategoryID, Quantity, ActualQty, Price, Description) SELECT i % 5000 + 1, "
             "i % 997 + 1, (i % 13) + 0.5, i % 11, i * 0.25, 'سطر ' || i"));
    // Purchase lines cycle through invoice IDs 1 to 3000, with quantities from 0.5 to 16.5.
    bulk("BInvData", scale.buyLines,
         QStringLiteral("(InvoiceID, CategoryID, Quantity, ActualQty, Description) SELECT i % 3000 + 1, "
                        "i % 997 + 1, (i % 17) + 0.5, i % 9, 'شراء ' || i"));
    // Items get CategoryNo values S1, S2 and so on, with the quantity columns cycling through
    // small ranges; all bulk rows come after the three rows insertRows wrote.
    bulk(
        "Category", scale.items,
        QStringLiteral("(CategoryNo, AQuantity, RQuantity, IQuantity, RPoint) SELECT 'S' || i, i % 50 + 0.5, "
                       "i % 7, i % 3, i % 5"));
}

} // namespace

// Names ending in Quantity, in any case, get Currency and all others Long, so AQuantity becomes
// Currency while ActualQty, RPoint and RateU1 become Long.
product::ColumnKind oldQuantityKind(const QString& column)
{
    return column.endsWith(QLatin1String("Quantity"), Qt::CaseInsensitive) ? ColumnKind::Currency
                                                                           : ColumnKind::Long;
}

// Derives the old schema from companySchema in stages: drop tables, drop added columns, restore
// old text sizes and numeric kinds, reshape a few indexes, then clear relations and indexes left
// pointing at missing columns.
Schema oldStructureSchema()
{
    Schema s = product::companySchema();
    // The four tables are removed by name, case-insensitively.
    for (const char* gone : {"Costing", "CostingData", "TmpAcc", "BranchsAcc"})
        s.tables.erase(std::remove_if(s.tables.begin(), s.tables.end(),
                                      [&](const Table& t) {
                                          return t.name.compare(QLatin1String(gone), Qt::CaseInsensitive) ==
                                                 0;
                                      }),
                       s.tables.end());
    // Each column the upgrade adds is erased from its table; tables not in the schema are skipped.
    for (const auto& [table, columns] : addedColumns())
        if (Table* t = tableOf(s, QString::fromLatin1(table)))
            for (const QString& c : columns)
                t->columns.erase(std::remove_if(t->columns.begin(), t->columns.end(),
                                                [&](const Column& x) {
                                                    return x.name.compare(c, Qt::CaseInsensitive) == 0;
                                                }),
                                 t->columns.end());
    for (const auto& [table, column, size] : oldTextSizes())
        if (Column* c = columnOf(tableOf(s, QString::fromLatin1(table)), QString::fromLatin1(column)))
            c->size = size;
    // Report_D's columns C1 to C20 get size 100 where they exist.
    if (Table* r = tableOf(s, QStringLiteral("Report_D")))
        for (int i = 1; i <= 20; ++i)
            if (Column* c = columnOf(r, QStringLiteral("C%1").arg(i))) c->size = 100;
    for (const auto& [table, column, kind] : oldNumbers())
        setKind(columnOf(tableOf(s, QString::fromLatin1(table)), QString::fromLatin1(column)), kind);
    // Runs after oldNumbers, so a column listed in both would end with the kind oldQuantityKind
    // gives.
    for (const auto& [table, columns] : quantityList())
        for (const QString& c : columns)
            setKind(columnOf(tableOf(s, QString::fromLatin1(table)), c), oldQuantityKind(c));
    // The old indexes: "fNo" unique on the quotation and return-purchase numbers, "fNo" on the sales
    // invoice's number.
    if (Table* t = tableOf(s, QStringLiteral("Quotation")); t && columnOf(t, QStringLiteral("QuotationNo")))
        setIndex(t, QStringLiteral("fNo"), {QStringLiteral("QuotationNo")}, true);
    // The InvoiceNo index is replaced by a unique fNo index on the same column.
    if (Table* t = tableOf(s, QStringLiteral("RBuyInvoice")); t && columnOf(t, QStringLiteral("InvoiceNo"))) {
        removeIndex(t, QStringLiteral("InvoiceNo"));
        setIndex(t, QStringLiteral("fNo"), {QStringLiteral("InvoiceNo")}, true);
    }
    // For sales invoices the InvNo index gives way to a non-unique fNo, which leaves room for
    // duplicateInvoiceNumbers to give two rows the same number later.
    if (Table* t = tableOf(s, QStringLiteral("SaleInvoice")); t && columnOf(t, QStringLiteral("InvoiceNo"))) {
        removeIndex(t, QStringLiteral("InvNo"));
        setIndex(t, QStringLiteral("fNo"), {QStringLiteral("InvoiceNo")}, false);
    }
    // Indexes on columns that are gone go with them.
    for (Table& t : s.tables) {
        // Relations are cleared on every table, so the schema handed to createTables has none.
        t.relations.clear();
        // Runs last so it also catches indexes whose columns were erased above; an index goes if
        // any one of its columns is missing.
        t.indexes.erase(std::remove_if(t.indexes.begin(), t.indexes.end(),
                                       [&](const product::Index& i) {
                                           return std::any_of(i.columns.begin(), i.columns.end(),
                                                              [&](const QString& c) { return !t.column(c); });
                                       }),
                        t.indexes.end());
    }
    return s;
}

// Builds the old-structure file in folder, then fills every table, all inside one transaction.
QString makeOldStructureFile(const QString& folder, const OldStructureOptions& options)
{
    const QString path = QDir(folder).filePath(options.fileName);
    // An existing path throws FileExists before anything is built, so no file is overwritten.
    if (QFileInfo::exists(path))
        throw platform::Error(platform::err::FileExists, QStringLiteral("%1 exists already").arg(path));
    Schema s = oldStructureSchema();
    // Left-out tables are removed before creation, so later lookups of them find nothing and their
    // steps are skipped.
    for (const QString& gone : options.leaveOut)
        s.tables.erase(
            std::remove_if(s.tables.begin(), s.tables.end(),
                           [&](const Table& t) { return t.name.compare(gone, Qt::CaseInsensitive) == 0; }),
            s.tables.end());
    // A twin whose column is gone: the column's place is taken by its twin.
    for (const LeftoverTwin& tw : options.twins)
        if (tw.columnMissing)
            if (Column* c = columnOf(tableOf(s, tw.table), tw.column)) {
                // With columnMissing the original column becomes its _1 twin of kind Double, so
                // the file has the twin but not the column; for example, Price becomes Price_1.
                c->name = tw.column + QStringLiteral("_1");
                c->kind = ColumnKind::Double;
            }
    {
        // The braces close this BuildDb before the path is returned.
        product::BuildDb db(path, true);
        db.exec(QStringLiteral("BEGIN"));
        product::createTables(db, s);
        // SysInfo gets only row 1, every other table rows 1 to 3.
        for (const Table& t : s.tables)
            insertRows(db, t, t.name.compare(QLatin1String("SysInfo"), Qt::CaseInsensitive) == 0 ? 1 : 3);
        // Rows 1 and 3 of SaleInvoice get the same InvoiceNo 5 and BranchID 1, which the
        // non-unique fNo index set above allows.
        if (options.duplicateInvoiceNumbers && tableOf(s, QStringLiteral("SaleInvoice")))
            db.exec(QStringLiteral("UPDATE SaleInvoice SET InvoiceNo = 5, BranchID = 1 WHERE ID IN (1, 3)"));
        // Twins of columns still present are added after the rows exist, as DOUBLE with default 0,
        // then set to 99 in every row, so a column and its twin hold different values.
        for (const LeftoverTwin& tw : options.twins) {
            if (tw.columnMissing || !tableOf(s, tw.table)) continue;
            const QString twin = product::quoteName(tw.column + QStringLiteral("_1"));
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 DOUBLE DEFAULT 0")
                        .arg(product::quoteName(tw.table), twin));
            db.exec(QStringLiteral("UPDATE %1 SET %2 = 99").arg(product::quoteName(tw.table), twin));
        }
        // Bulk rows come after the ordinary rows and twins, inside the same transaction.
        insertScaled(db, options.scale);
        db.exec(QStringLiteral("COMMIT"));
    }
    return path;
}

OldCompanyFile::OldCompanyFile(const OldStructureOptions& options)
{
    // An unusable temporary folder throws PathNotFound with Qt's reason before any file is made.
    if (!m_dir.isValid()) throw platform::Error(platform::err::PathNotFound, m_dir.errorString());
    m_path = makeOldStructureFile(m_dir.path(), options);
}

// Describes the file's catalog as text, one line per table, column, index and relation.
QString dumpCatalog(const QString& path)
{
    // The connection is opened with the read-only option set.
    platform::OpenOptions o;
    o.readOnly = true;
    const auto cnn = platform::Connection::open(path, o);
    platform::Catalog cat(cnn);
    QStringList lines;
    for (const QString& t : cat.tables()) {
        lines << QStringLiteral("table %1").arg(t);
        // Each column line gives the type as its numeric code, the size, nullability, and the
        // default SQL or - when there is none.
        for (const platform::ColumnInfo& c : cat.columns(t))
            lines << QStringLiteral("  column %1 type %2 size %3 %4 default %5")
                         .arg(c.name)
                         .arg(int(c.typeCode))
                         .arg(c.size)
                         .arg(c.nullable ? QStringLiteral("null") : QStringLiteral("notnull"),
                              c.defaultSql.isNull() ? QStringLiteral("-") : c.defaultSql);
        QStringList ix;
        for (const platform::IndexInfo& i : cat.indexes(t))
            ix << QStringLiteral("  index %1%2 (%3)")
                      .arg(i.name, i.unique ? QStringLiteral(" unique") : QString(), i.columns.join(u','));
        // Index lines are sorted, so the order the catalog lists them in does not change the
        // output; columns and relations keep catalog order.
        ix.sort();
        lines << ix;
        for (const platform::ForeignKeyInfo& f : cat.foreignKeys(t))
            lines << QStringLiteral("  relation %1 (%2) -> %3 (%4) update %5 delete %6")
                         .arg(f.name, f.columns.join(u','), f.refTable, f.refColumns.join(u','), f.onUpdate,
                              f.onDelete);
    }
    return lines.join(u'\n');
}

// Lists each requested column's values in rowid order, joined by |, with one line per table and
// column pair in the order given.
QString dumpValues(const QString& path, const QList<std::pair<QString, QString>>& columns)
{
    platform::OpenOptions o;
    o.readOnly = true;
    const auto cnn = platform::Connection::open(path, o);
    platform::Catalog cat(cnn);
    QStringList lines;
    for (const auto& [table, column] : columns) {
        // A missing table or column is reported as <missing> and the next pair is taken, instead
        // of failing.
        if (!cat.hasColumn(table, column)) {
            lines << QStringLiteral("%1.%2: <missing>").arg(table, column);
            continue;
        }
        // Both names are quoted with Catalog::quoteIdentifier before they enter the SQL.
        platform::Statement st(cnn, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                        .arg(platform::Catalog::quoteIdentifier(column),
                                             platform::Catalog::quoteIdentifier(table)));
        QStringList values;
        while (st.step()) {
            // Numbers are printed with 17 significant digits so a double reads back exactly; 2.5
            // prints as 2.5 and 0.1 as 0.10000000000000001, while values that are neither null,
            // number nor string print as <bytes>.
            const platform::Variant v = st.column(0);
            if (v.isNull())
                values << QStringLiteral("NULL");
            else if (v.isNumeric())
                values << QString::number(v.toDouble(), 'g', 17);
            else if (v.isString())
                values << v.asString();
            else
                values << QStringLiteral("<bytes>");
        }
        // An empty table gives the line with nothing after the colon.
        lines << QStringLiteral("%1.%2: %3").arg(table, column, values.join(u'|'));
    }
    return lines.join(u'\n');
}

} // namespace fixtures
