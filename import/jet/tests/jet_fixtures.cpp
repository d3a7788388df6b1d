/*
 * Builds small SQLite work copies shaped like the editions' Jet files, for the importer's tests. A
 * schema is a list of Table, each a name and Columns of name, JetType and size, and createTableSql
 * turns one Table into the CREATE TABLE text that the tests compare with what SQLite stores.
 * WorkCopyWriter creates every table of its schema when it is constructed, then add inserts one
 * row at a time, checked against that schema. writeStockFile, writeYearFile and the folder writers
 * fill these copies with a few rows each, chosen to hold cases: branches out of order, null, zero
 * or negative quantities, items or accounts missing, and dates on the period's bounds.
 */
#include "import/jet/tests/jet_fixtures.h"

#include "platform/core/error.h"
#include <QStringList>

namespace import::jet::fixtures {

using platform::Variant;
using T = JetType;

namespace {

// A text column; 50 characters unless a size is given.
Column txt(const char* name, int size = 50)
{
    return {QString::fromUtf8(name), T::Text, size};
}
// Any column but text; its size is 0 because only text columns carry one here.
Column col(const char* name, JetType type)
{
    return {QString::fromUtf8(name), type, 0};
}

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Bool columns take -1 for true and 0 for false, as Jet stores them.
const Variant N = Variant::null();
const Variant Yes = Variant(-1);
const Variant No = Variant(0);

// Dates go in as Latin-1 text "YYYY-MM-DD hh:mm:ss", so a test can take the day with substr(...,
// 1, 10).
Variant date(const char* text)
{
    return Variant(QString::fromLatin1(text));
}

// Shared by the sales and purchases invoice headers, which differ only in the party's number and
// name columns.
QList<Column> invoiceHeader(const char* partyNo, const char* partyName)
{
    return {col("رقم_الفرع", T::Long),
            col("رقم_الفاتورة", T::Long),
            col(partyNo, T::Long),
            txt(partyName),
            col("نقدي", T::Bool),
            col("الاجمالي", T::Money),
            col("الخصم", T::Money),
            col("المتبقي", T::Money),
            txt("ملاحظه", 100),
            col("تاريخ_الفاتوره1", T::DateTime),
            col("تاريخ_الفاتورة", T::DateTime)};
}

// The invoice header with the return's own number after the invoice number and one return date in
// place of the two invoice dates.
QList<Column> returnHeader(const char* partyNo, const char* partyName)
{
    return {col("رقم_الفرع", T::Long),
            col("رقم_الفاتورة", T::Long),
            col("رقم_الارتجاع", T::Long),
            col(partyNo, T::Long),
            txt(partyName),
            col("نقدي", T::Bool),
            col("الاجمالي", T::Money),
            col("الخصم", T::Money),
            col("المتبقي", T::Money),
            txt("ملاحظه", 100),
            col("تاريخ_الارتجاع1", T::DateTime)};
}

// Lines of any document; docNo names the column that ties a line to its header, the invoice number
// for invoice lines and the return number for return lines.
QList<Column> lines(const char* docNo)
{
    return {col("رقم_الفرع", T::Long), col(docNo, T::Long),   txt("رقم_الصنف", 20), txt("الوصف"),
            col("الكميه", T::Double),  col("السعر", T::Money)};
}

// Customers and suppliers have the same columns but for the name of their number column.
QList<Column> parties(const char* no)
{
    return {col("رقم_الفرع", T::Long), col(no, T::Long), txt("الاسم"),   txt("الشخص_المسئول"),
            txt("العنوان", 100),       txt("هاتف", 20),  txt("فاكس", 20)};
}

} // namespace

QList<Table> stockSchema()
{
    return {
        {s("الفروع"), {col("رقم_الفرع", T::Long), txt("الاسم")}},
        {s("الاصناف"),
         {col("رقم_الفرع", T::Long), txt("رقم_الصنف", 20), txt("الوصف"), col("كميه_متوفره", T::Double),
          col("كميه_مطلوبه", T::Double), col("كميه_الجرد", T::Double), col("نقطه_الطلب", T::Double),
          col("سعر_التكلفه", T::Money), col("نسبه_بيع_قطاعي", T::Double), col("نسبه_بيع_جمله", T::Double),
          col("سعر_بيع_قطاعي", T::Money), col("ادنى_سعر_بيع", T::Money), col("سعر_بيع_جمله", T::Money),
          txt("التصنيف")}},
        {s("العملاء"), parties("رقم_العميل")},
        {s("الموردين"), parties("رقم_المورد")},
        {s("ف_مبيعات"), invoiceHeader("رقم_العميل", "اسم_العميل")},
        {s("ف1_مبيعات"), lines("رقم_الفاتورة")},
        {s("ف_مشتروات"), invoiceHeader("رقم_المورد", "اسم_المورد")},
        {s("ف1_مشتروات"), lines("رقم_الفاتورة")},
        {s("ف_ارتجاع_مبيعات"), returnHeader("رقم_العميل", "اسم_العميل")},
        {s("ف1_ارتجاع_مبيعات"), lines("رقم_الارتجاع")},
        {s("ف_ارتجاع_مشتروات"), returnHeader("رقم_المورد", "اسم_المورد")},
        {s("ف1_ارتجاع_مشتروات"), lines("رقم_الارتجاع")},
        {s("المبيعات"),
         {col("رقم_الفرع", T::Long), col("رقم_الفاتورة", T::Long), txt("رقم_الصنف", 20),
          col("التكلفه", T::Money)}},
        {s("السندات"),
         {col("رقم_الفرع", T::Long), col("رقم_السند", T::Long), col("التاريخ1", T::DateTime),
          col("نوع_السند", T::Int), col("المستفيد", T::Int), txt("المستفيد1", 20),
          col("رقم_المستفيد", T::Long), txt("الاسم"), col("المبلغ", T::Money), col("شيك", T::Int),
          col("تاريخ_الشيك1", T::DateTime), txt("رقم_الشيك", 20), txt("مقابل", 100)}},
    };
}

QList<Table> yearFileSchema()
{
    return {
        {s("Card"),
         {txt("رقم_الحساب", 20), txt("اسم_الحساب"), txt("ffather", 20), col("Haves", T::Long),
          col("مدين", T::Int), col("دائن", T::Int), col("افتتاحي_مدين", T::Double),
          col("افتتاحي_دائن", T::Double), col("الحد_الاعلى", T::Double), col("ftype", T::Int),
          col("رقم_الفرع", T::Long)}},
        {s("Gaid"),
         {col("رقم_القيد", T::Long), col("التاريخ", T::DateTime), txt("رقم_الحساب", 20), txt("البيان", 100),
          col("مدين", T::Double), col("دائن", T::Double)}},
    };
}

QList<Table> generalFileSchema()
{
    return {{s("Branch"), {col("رقم_الفرع", T::Long), txt("الاسم")}}};
}

// For a Table named Branch with two columns this gives "CREATE TABLE <quoted Branch> (\n
// <first>,\n  <second>\n)". The exact text matters, because tests compare it with the sql column
// of sqlite_schema.
QString createTableSql(const Table& table)
{
    QStringList parts;
    for (const Column& c : table.columns)
        parts << columnSqlFor(c.name, c.type, c.size);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(platform::Catalog::quoteIdentifier(table.name), parts.join(QStringLiteral(",\n  ")));
}

// Opens with create set, so a missing file is made, then issues each table's CREATE in schema
// order. The schema is kept for add to check rows against.
WorkCopyWriter::WorkCopyWriter(const QString& path, const QList<Table>& schema) : m_schema(schema)
{
    platform::OpenOptions o;
    o.create = true;
    m_cnn = platform::Connection::open(path, o);
    for (const Table& t : schema)
        m_cnn->execute(createTableSql(t));
}

// Finds the table by its exact name and binds one ? per value, in column order. Branch with {2,
// name} becomes INSERT INTO <quoted Branch> VALUES (?, ?). A wrong count of values throws
// InvalidProcedureCall, and a name not in the schema throws ItemNotFound.
void WorkCopyWriter::add(const QString& table, const QList<Variant>& values)
{
    for (const Table& t : m_schema) {
        if (t.name != table) continue;
        if (values.size() != t.columns.size())
            throw platform::Error(platform::err::InvalidProcedureCall,
                                  QStringLiteral("%1 takes %2 values").arg(table).arg(t.columns.size()));
        QStringList marks;
        platform::Params params;
        for (const Variant& v : values) {
            marks << QStringLiteral("?");
            params << v;
        }
        m_cnn->execute(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                           .arg(platform::Catalog::quoteIdentifier(table), marks.join(QStringLiteral(", "))),
                       params);
        return;
    }
    throw platform::Error(platform::err::ItemNotFound,
                          QStringLiteral("no table %1 in the schema").arg(table));
}

// Constructing the writer alone creates every stock table and adds no rows, so the branch list is
// empty.
void writeEmptyBranchesStockFile(const QString& path)
{
    WorkCopyWriter w(path, stockSchema());
}

void writeStockFile(const QString& path)
{
    WorkCopyWriter w(path, stockSchema());
    // Every row goes in one transaction, committed only once the last voucher is added.
    w.connection()->begin();
    // Branches stored out of their numbers' order: the list keeps the stored order.
    w.add(s("الفروع"), {2, s("فرع الشمال")});
    w.add(s("الفروع"), {1, s("الفرع الرئيسي")});

    const QString items = s("الاصناف");
    // A001 has no description, and A003 has no stock count and a category with spaces around it.
    // A004 is in branch 2, and its category is a supplier's name.
    w.add(items, {1, "A001", N, 10.0, 2.0, 9.0, 3.0, 4.5, 20.0, 10.0, 5.4, 5.0, 4.95, s("أدوات")});
    w.add(items, {1, "A002", s("قلم * أزرق"), 100.0, 0.0, 100.0, 10.0, 1.25, 20.0, 10.0, 1.5, 1.4, 1.375,
                  s("أدوات")});
    w.add(items,
          {1, "A003", s("صابون 'لوكس'"), 5.0, 0.0, N, 1.0, 2.0, 25.0, 15.0, 2.5, 2.3, 2.3, s(" منظفات ")});
    w.add(items,
          {2, "A004", s("دفتر"), 7.0, 1.0, 7.0, 2.0, 3.0, 10.0, 5.0, 3.3, 3.2, 3.15, s("شركة التوريد")});

    w.add(s("العملاء"), {1, kCustomerNo, s("مؤسسة النور"), s("سالم"), s("شارع الملك"), "0123", "0456"});
    w.add(s("العملاء"), {2, 7, s("محلات الأمل"), s("خالد"), s("السوق"), "0789", ""});
    w.add(s("الموردين"),
          {1, kSupplierNo, s("شركة التوريد"), s("فهد"), s("المنطقة الصناعية"), "0111", "0222"});

    const QString sales = s("ف_مبيعات");
    // Credit sale on the period's first day, cash sale on its last, one sale after it.
    w.add(sales, {1, 101, kCustomerNo, s("مؤسسة النور"), No, 30.0, 1.0, 29.0, s("آجل"),
                  date("2023-01-01 00:00:00"), date("2023-01-01 00:00:00")});
    // A cash sale has customer number 0 and the word for cash as its name.
    w.add(sales, {1, 102, 0, s("نقدي"), Yes, 5.4, 0.0, 5.4, "", date("2023-12-31 00:00:00"),
                  date("2023-12-31 00:00:00")});
    w.add(sales, {1, 103, 0, s("نقدي"), Yes, 3.3, 0.0, 3.3, N, date("2024-01-01 00:00:00"),
                  date("2024-01-01 00:00:00")});
    const QString saleLines = s("ف1_مبيعات");
    // Null, zero and negative quantities make three doubtful lines, and Z999 is in no item row.
    w.add(saleLines, {1, 101, "A001", s("بدون وصف"), N, 5.4});
    w.add(saleLines, {1, 101, "A002", s("قلم * أزرق"), 0.0, 1.5});
    w.add(saleLines, {1, 101, "A003", s("صابون 'لوكس'"), -2.0, 2.5});
    w.add(saleLines, {1, 101, "Z999", s("صنف محذوف"), 3.0, 7.0});
    w.add(saleLines, {1, 102, "A001", s("بدون وصف"), 1.0, 5.4});
    w.add(saleLines, {1, 103, "A004", s("دفتر"), 1.0, 3.3});
    const QString costs = s("المبيعات");
    // Invoice 101 has two cost rows for A001, at different costs.
    w.add(costs, {1, 101, "A001", 4.5});
    w.add(costs, {1, 101, "A001", 4.75});
    w.add(costs, {1, 101, "A003", 2.0});
    w.add(costs, {1, 102, "A001", 4.5});

    w.add(s("ف_مشتروات"), {1, 201, kSupplierNo, s("شركة التوريد"), No, 45.0, 0.0, 45.0, "",
                           date("2023-06-15 00:00:00"), date("2023-06-15 00:00:00")});
    w.add(s("ف1_مشتروات"), {1, 201, "A001", s("بدون وصف"), 10.0, 4.5});

    const QString saleReturns = s("ف_ارتجاع_مبيعات");
    // Both sales returns refer to invoice 101, and 302 has no customer: number 0 and an empty
    // name.
    w.add(saleReturns,
          {1, 101, 301, kCustomerNo, s("مؤسسة النور"), No, 5.4, 0.0, 5.4, "", date("2023-02-01 00:00:00")});
    w.add(saleReturns, {1, 101, 302, 0, "", Yes, 2.5, 0.0, 2.5, s("بدون عميل"), date("2023-12-31 00:00:00")});
    w.add(s("ف1_ارتجاع_مبيعات"), {1, 301, "A001", s("بدون وصف"), 1.0, 5.4});
    w.add(s("ف1_ارتجاع_مبيعات"), {1, 302, "A003", s("صابون 'لوكس'"), 1.0, 2.5});
    // The purchase return's supplier number is the negative of kSupplierNo.
    w.add(s("ف_ارتجاع_مشتروات"),
          {1, 201, 401, -kSupplierNo, s("شركة التوريد"), No, 4.5, 0.0, 4.5, "", date("2023-07-01 00:00:00")});
    w.add(s("ف1_ارتجاع_مشتروات"), {1, 401, "A001", s("بدون وصف"), 1.0, 4.5});

    const QString vouchers = s("السندات");
    // Receipt from a customer in cash, on the period's first day.
    w.add(vouchers, {1, 1, date("2023-01-01 00:00:00"), 1, 0, s("عميل"), kCustomerNo, s("مؤسسة النور"), 100.0,
                     0, N, "", s("دفعة")});
    // Payment to a supplier by cheque.
    w.add(vouchers, {1, 2, date("2023-03-10 00:00:00"), 0, 1, s("مورد"), kSupplierNo, s("شركة التوريد"),
                     250.5, 1, date("2023-04-10 00:00:00"), "CH-77", s("سداد فاتورة")});
    // Receipt from a supplier by cheque whose date is empty.
    w.add(vouchers, {1, 3, date("2023-05-05 00:00:00"), 1, 1, s("مورد"), kSupplierNo, s("شركة التوريد"), 20.0,
                     1, N, "CH-78", s("مرتجع")});
    // Payment to a customer in cash, on the period's last day.
    w.add(vouchers, {1, 4, date("2023-12-31 00:00:00"), 0, 0, s("عميل"), kCustomerNo, s("مؤسسة النور"), 15.25,
                     0, N, "", s("رد مبلغ")});
    w.connection()->commit();
}

namespace {

// Writes the chart of accounts (Card) and the journal (Gaid). The same account numbers recur in
// both branches, told apart by رقم_الفرع.
void writeYearFile(const QString& path)
{
    WorkCopyWriter w(path, yearFileSchema());
    w.connection()->begin();
    const QString card = s("Card");
    // Branch 1: 1 > 11 > 111, 2 > 21 > 211; 12 is a second child of 1.
    w.add(card, {"1", s("الأصول"), "", 2, 1, 0, 0.0, 0.0, N, 0, 1});
    w.add(card, {"11", s("النقدية"), "1", 1, 1, 0, 0.0, 0.0, N, 0, 1});
    w.add(card, {"111", s("الصندوق"), "11", 0, 1, 0, 500.0, 0.0, 10000.0, 0, 1});
    w.add(card, {"12", s("المدينون"), "1", 0, 1, 0, 0.0, 0.0, N, 0, 1});
    w.add(card, {"2", s("الخصوم"), "", 1, 0, 1, 0.0, 0.0, N, 0, 1});
    w.add(card, {"21", s("الدائنون"), "2", 1, 0, 1, 0.0, 0.0, N, 0, 1});
    w.add(card, {"211", s("مورد رئيسي"), "21", 0, 0, 1, 0.0, 500.0, N, 0, 1});
    // Branch 2: 1 > 11 > 111 and an account whose parent "12" exists in branch 1 only.
    w.add(card, {"1", s("الأصول"), "", 1, 1, 0, 0.0, 0.0, N, 0, 2});
    w.add(card, {"11", s("النقدية"), "1", 1, 1, 0, 0.0, 0.0, N, 0, 2});
    w.add(card, {"111", s("صندوق الفرع"), "11", 0, 1, 0, 75.0, 0.0, 2000.0, 0, 2});
    // 121's parent 12 exists in branch 1 only.
    w.add(card, {"121", s("مدين يتيم"), "12", 0, 1, 0, 0.0, 0.0, N, 0, 2});

    const QString gaid = s("Gaid");
    // Entry 1: every account present.
    w.add(gaid, {1, date("2023-01-01 00:00:00"), "111", s("قيد افتتاحي"), 100.0, 0.0});
    w.add(gaid, {1, date("2023-01-01 00:00:00"), "211", s("قيد افتتاحي"), 0.0, 100.0});
    // Entry 2: one account missing from the chart.
    w.add(gaid, {2, date("2023-02-01 00:00:00"), "111", s("تحويل"), 40.0, 0.0});
    w.add(gaid, {2, date("2023-02-01 00:00:00"), "999", s("حساب غير موجود"), 0.0, 40.0});
    // Entry 3: an apostrophe in the description.
    w.add(gaid, {3, date("2023-03-01 00:00:00"), "12", s("سداد 'نقدي'"), 10.0, 0.0});
    w.add(gaid, {3, date("2023-03-01 00:00:00"), "111", s("سداد 'نقدي'"), 0.0, 10.0});
    // Entry with a number the company file has too.
    w.add(gaid, {kCollidingGaidNo, date("2023-12-31 00:00:00"), "111", s("قيد مكرر الرقم"), 5.0, 0.0});
    w.add(gaid, {kCollidingGaidNo, date("2023-12-31 00:00:00"), "211", s("قيد مكرر الرقم"), 0.0, 5.0});
    w.connection()->commit();
}

} // namespace

// The braces end the general file's writer before the year file is written.
void writeAccountingFolder(const QString& folder)
{
    {
        // The Branch rows are added without begin and commit.
        WorkCopyWriter general(folder + QStringLiteral("/OXVANT.MDB"), generalFileSchema());
        // Stored out of the numbers' order.
        general.add(s("Branch"), {2, s("فرع الشمال")});
        general.add(s("Branch"), {1, s("الفرع الرئيسي")});
    }
    writeYearFile(folder + u'/' + QString::fromLatin1(kYearFileName));
    // Each temporary writer is destroyed at the end of its statement and leaves a file whose
    // Branch table has no rows.
    for (const char* other : {"PLUXEN1.MDB", "DUVRIK0.MDB", "DUVRIK1.MDB"})
        WorkCopyWriter(folder + u'/' + QString::fromLatin1(other), generalFileSchema());
}

// Only the year file, so generalFileIn finds nothing in this folder.
void writeAccountingFolderWithoutGeneralFile(const QString& folder)
{
    writeYearFile(folder + u'/' + QString::fromLatin1(kYearFileName));
}

} // namespace import::jet::fixtures
