// The structure steps of the upgrade run. The definitions of the columns and tables they make are
// the current structure's (product::companySchema()), so that an upgraded file and a new one match.
#include "mend/upgrade_steps.h"
#include "mend/pause.h"
#include "platform/data/statement.h"
#include "product/schema.h"

namespace mend {

using platform::ColumnDef;
using platform::ColumnInfo;

namespace {

const product::Table& templateTable(const QString& table)
{
    const product::Table* t = product::companySchema().table(table);
    if (!t) throw platform::Error(platform::err::ItemNotFound, QStringLiteral("No template table ") + table);
    return *t;
}

ColumnDef defOf(const product::Column& c)
{
    if (c.kind == product::ColumnKind::AutoNumber) return ColumnDef::autoNumber(c.name);
    return ColumnDef(c.name, product::declaredType(c), !c.notNull, c.defaultSql);
}

// The column as the current structure declares it.
ColumnDef templateDef(const QString& table, const QString& column)
{
    const product::Column* c = templateTable(table).column(column);
    if (!c)
        throw platform::Error(platform::err::ItemNotFound,
                              QStringLiteral("No template column %1.%2").arg(table, column));
    return defOf(*c);
}

// Runs one operation of a step whose failures are ignored.
template <class F> void tryOp(F&& f)
{
    try {
        f();
    } catch (...) { // the step goes on with its next operation
    }
}

// One part of a table's change: a column added when the table lacks it, or a column brought to a
// definition (its "_1" twin dealt with as planDefinitions says).
struct ColumnWork
{
    ColumnDef def;
    bool addOnly = true;
};

ColumnWork add(const QString& table, const QString& column)
{
    return {templateDef(table, column), true};
}

ColumnWork reach(const ColumnDef& def)
{
    return {def, false};
}

// What brings the table to the works, in their order, as one plan: a missing table raises.
DefinitionPlan planTable(const Catalog& catalog, const QString& table, const QList<ColumnWork>& works)
{
    const QList<ColumnInfo> cols = catalog.requireColumns(table);
    DefinitionPlan plan;
    auto known = [&](const QString& name) {
        for (const ColumnInfo& c : cols)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        for (const platform::ColumnChange& c : plan.changes)
            if (c.def.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (const ColumnWork& w : works) {
        if (w.addOnly) {
            if (!known(w.def.name)) plan.changes << platform::ColumnChange{w.def, {}, {}};
            continue;
        }
        const DefinitionPlan one = planDefinitions(catalog, table, {w.def});
        plan.changes << one.changes;
        plan.drop << one.drop;
        plan.onlyAdds = plan.onlyAdds && one.onlyAdds;
    }
    return plan;
}

// Carries out the table's works as one atomic change: a single new column is one ALTER; more
// columns, or a change of definition, one copy of the table, so that a large table is copied once
// rather than scanned for every new column's checks. Raises with the table as it was.
void changeTable(Catalog& catalog, const QString& table, const QList<ColumnWork>& works)
{
    const DefinitionPlan plan = planTable(catalog, table, works);
    if (plan.isEmpty()) return;
    if (plan.onlyAdds && plan.changes.size() == 1) {
        catalog.addColumn(table, plan.changes.first().def);
        return;
    }
    catalog.changeColumns(table, plan.changes, plan.drop);
}

// As changeTable, for a step whose failures are ignored: should the one change fail, each work is
// tried on its own (an existing column keeps its definition, a missing table is left alone).
void changeTableOrEach(Catalog& catalog, const QString& table, const QList<ColumnWork>& works)
{
    try {
        changeTable(catalog, table, works);
    } catch (...) {
        for (const ColumnWork& w : works)
            tryOp([&] { changeTable(catalog, table, {w}); });
    }
}

// Adds the template's columns the table lacks, in the order given, as one change.
void addColumns(Catalog& catalog, const QString& table, const QStringList& columns)
{
    QList<ColumnWork> works;
    try {
        for (const QString& c : columns)
            works << add(table, c);
    } catch (...) {
        return;
    }
    changeTableOrEach(catalog, table, works);
}

// Runs `fn` as one transaction (the caller's, when one is open): a kill leaves every table as it
// was before or as `fn` leaves it. Raises what `fn` raises, with everything undone.
template <class F> void atomically(Catalog& catalog, F&& fn)
{
    if (catalog.connection()->inTransaction()) {
        fn();
        return;
    }
    platform::StructureChange change(catalog.connection());
    fn();
    change.commit();
}

// As atomically, answering whether it went through; a failure leaves the file as it was.
template <class F> bool atomicallyOrNot(Catalog& catalog, F&& fn)
{
    try {
        atomically(catalog, fn);
        return true;
    } catch (...) {
        return false;
    }
}

// The widened text as the current structure declares it, or Text(size) when it declares another.
ColumnDef widened(const QString& table, const QString& column, int size)
{
    try {
        const ColumnDef d = templateDef(table, column);
        if (platform::catalogTypeOf(d.type) == CatalogType::Text && platform::declaredSize(d.type) == size)
            return d;
    } catch (const platform::Error&) {
    }
    return textTarget(column, size);
}

// The defined size of a column, or -1 when it cannot be read (a test on it then counts as met).
int sizeOf(Catalog& catalog, const QString& table, const QString& column)
{
    try {
        return catalog.requireColumn(table, column).size;
    } catch (...) {
        return -1;
    }
}

void execIgnored(Connection& cnn, const QString& sql)
{
    tryOp([&] { cnn.execute(sql); });
}

// Creates the table whole when it is missing; otherwise adds only `columns` it lacks and leaves
// its indexes as they are.
void createOrComplete(Catalog& catalog, const QString& table, const QStringList& columns)
{
    if (catalog.hasTable(table)) {
        addColumns(catalog, table, columns);
        return;
    }
    const product::Table& t = templateTable(table);
    platform::TableDef def;
    def.name = t.name;
    for (const product::Column& c : t.columns)
        def.columns << defOf(c);
    for (const product::Index& i : t.indexes)
        def.indexes << platform::IndexDef{i.name, i.columns, i.unique};
    tryOp([&] { catalog.createTable(def); });
}

// The numeric recipe's pauses, five for each column, so that the window keeps answering; never
// while a write transaction is open.
void recipePauses(Catalog& catalog, int columns)
{
    if (catalog.connection()->inTransaction()) return;
    for (int i = 0; i < 5 * columns; ++i)
        Wait(0.3);
}

// The numeric recipe on the columns: one change for all of them; should it fail, each column on
// its own, each failure ignored (the column then stays as it was).
void toDouble(Catalog& catalog, const QString& table, const QStringList& columns)
{
    QList<ColumnWork> works;
    for (const QString& c : columns)
        works << reach(doubleTarget(c));
    try {
        changeTable(catalog, table, works);
    } catch (...) {
        for (const QString& c : columns)
            tryOp([&] { ChangeDefinition(catalog, table, doubleTarget(c)); });
    }
    recipePauses(catalog, int(columns.size()));
}

// The discount steps: a connection of their own for the changes; failing to open it is raised.
void convertWithOwnConnection(const QString& path, const QString& table, const QStringList& columns)
{
    std::shared_ptr<Connection> own = Connection::open(path);
    {
        Catalog ownCatalog(own);
        toDouble(ownCatalog, table, columns);
    }
    own.reset();
}

// What each step does to its tables.
QList<ColumnWork> sinvsdataWorks(Catalog& catalog)
{
    const QString table = QStringLiteral("SInvSData");
    QList<ColumnWork> works{add(table, QStringLiteral("ExtraValue"))};
    if (sizeOf(catalog, table, QStringLiteral("Description")) != 255)
        works << reach(widened(table, QStringLiteral("Description"), 255));
    return works;
}

QList<ColumnWork> categoryWorks(Catalog& catalog)
{
    const QString table = QStringLiteral("Category");
    QList<ColumnWork> works;
    if (sizeOf(catalog, table, QStringLiteral("ExtraData")) == 100)
        works << reach(widened(table, QStringLiteral("ExtraData"), 200));
    QStringList columns = {"ExtraData", "FactoryNo", "InOrder"};
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("WholeSaleQtyU%1").arg(i) << QStringLiteral("LeastSaleQtyU%1").arg(i);
    for (const QString& c : columns)
        works << add(table, c);
    return works;
}

// The relations of CreateRaletion: "Costing" from the cost centres' accounts to their centre, and
// "Branch" from a cost centre to its branch.
platform::RelationDef costingRelation()
{
    return {QStringLiteral("Costing"),
            QStringLiteral("CostingData"),
            {"CostID"},
            QStringLiteral("Costing"),
            {"ID"},
            true,
            false};
}

platform::RelationDef branchRelation()
{
    return {QStringLiteral("Branch"),
            QStringLiteral("Costing"),
            {"BranchID"},
            QStringLiteral("Branch"),
            {"ID"},
            true,
            false};
}

// Adds the relation unless one of its name exists; a missing table or column, or rows that would
// break it: not added.
void addRelationOnce(Catalog& catalog, const platform::RelationDef& r)
{
    bool exists = false;
    tryOp([&] {
        for (const platform::ForeignKeyInfo& f : catalog.foreignKeys(r.table))
            if (f.name.compare(r.name, Qt::CaseInsensitive) == 0) exists = true;
    });
    if (!exists) tryOp([&] { catalog.addRelation(r); });
}

} // namespace

void UpgradeSysInfo(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("SysInfo"),
               {"Resale",          "Name_E",       "Address_E",      "CatgAdd",          "CatgDel",
                "CatgEdit",        "CatgAutoNo",   "HideDisCol",     "Currency1A",       "Currency1E",
                "Currency2A",      "Currency2E",   "LastCompact",    "AddHideCol",       "fVer",
                "NoSaleIfZero",    "FixPrices",    "Stmnt30_60_90",  "StmntWhile",       "IsArchive",
                "StmntShowUnPost", "CustmrMobile", "CashrShowDscnt", "CashrShowAsPrcnt", "FixInvSale"});
}

void ConvertSaleMenCommissions(Catalog& catalog, Connection&)
{
    toDouble(catalog, QStringLiteral("SaleMen"), {"ComsionFunds", "ComsionSales"});
}

void WidenGaidDetails(Catalog& catalog, Connection&)
{
    const QString table = QStringLiteral("GaidDetails");
    if (catalog.requireColumn(table, QStringLiteral("Details")).size == 100)
        ChangeDefinition(catalog, table, widened(table, QStringLiteral("Details"), 250));
}

void UpgradeInventory(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("Inventory"), {"fTime", "FirstQty"});
}

void UpgradeSInvSData(Catalog& catalog, Connection&)
{
    // The new column and the widening as one copy of the table.
    changeTableOrEach(catalog, QStringLiteral("SInvSData"), sinvsdataWorks(catalog));
}

void WidenCategoryNo(Catalog& catalog, Connection&)
{
    // The rebuild keeps the indexes that use the column.
    const QString table = QStringLiteral("Category");
    if (catalog.requireColumn(table, QStringLiteral("CategoryNo")).size == 15)
        ChangeDefinition(catalog, table, widened(table, QStringLiteral("CategoryNo"), 20));
}

void UpgradeDamagedCategory(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("DamagedCategory"), {"fTime"});
}

void UpgradeSaleInvoice(Catalog& catalog, UpgradeNotes* notes)
{
    const QString table = QStringLiteral("SaleInvoice");
    // One transaction: a kill leaves the table as it was or as the step leaves it.
    auto work = [&] {
        if (catalog.hasTable(table)) {
            // The unique "InvNo" first: the old "fNo" goes only once its successor exists, so the
            // invoices are never left without an index on their number.
            tryOp([&] {
                catalog.createIndex(table, QStringLiteral("InvNo"), {"InvoiceNo", "BranchID"}, true);
            });
            if (catalog.index(table, QStringLiteral("InvNo"))) {
                tryOp([&] { catalog.dropIndex(table, QStringLiteral("fNo")); });
            } else if (notes) {
                tryOp([&] {
                    platform::Statement st(
                        catalog.connection(),
                        QStringLiteral("SELECT InvoiceNo, BranchID FROM SaleInvoice GROUP BY "
                                       "InvoiceNo, BranchID HAVING COUNT(*) > 1 ORDER BY 2, 1"));
                    while (st.step()) {
                        const QString pair = st.column(0).text() + QLatin1Char('/') + st.column(1).text();
                        if (!notes->repeatedInvoiceNumbers.contains(pair))
                            notes->repeatedInvoiceNumbers << pair;
                    }
                });
            }
        }
        addColumns(catalog, table, {"GaidDetails", "OrderNo", "OrderDate", "PayType"});
    };
    if (!atomicallyOrNot(catalog, work)) work();
}

void UpgradeBranch(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("Branch"), {"AccCreditID", "AccDebitID", "LastGaidNo"});
}

void UpgradeCardAcc(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("CardAcc"), {"fSN", "fLocation", "fNote", "fDecrease"});
}

void CreateCostingTable(Catalog& catalog)
{
    // A new table gets the cost-centre chart's columns too, so that the chart works on it.
    createOrComplete(catalog, QStringLiteral("Costing"),
                     {"ID", "BranchID", "fNo", "AName", "EName", "Fnote"});
}

void UpgradeStkr(Catalog& catalog)
{
    // Table names match without regard to case: "STKR" is the label queue.
    addColumns(catalog, QStringLiteral("STKR"), {"BranchID", "ItemGroup"});
}

void UpgradeJobOrderData(Catalog& catalog, Connection& cnn)
{
    const QString table = QStringLiteral("JobOrderData");
    if (sizeOf(catalog, table, QStringLiteral("Description")) == 255) return;
    auto work = [&] {
        tryOp([&] { ChangeDefinition(catalog, table, widened(table, QStringLiteral("Description"), 255)); });
        execIgnored(cnn, QStringLiteral("UPDATE JobOrderData SET Description ='' WHERE Description Is Null"));
    };
    if (!atomicallyOrNot(catalog, work)) work();
}

void CreateCostingDataTable(Catalog& catalog)
{
    createOrComplete(catalog, QStringLiteral("CostingData"), {"ID", "CostID", "SubAccID"});
}

void CreateTmpAccTable(Catalog& catalog)
{
    QStringList columns;
    for (int level = 0; level <= 12; ++level)
        columns << (level == 0 ? QStringLiteral("ID") : QStringLiteral("ID%1").arg(level));
    columns << QStringLiteral("BranchID") << QStringLiteral("fFather");
    createOrComplete(catalog, QStringLiteral("TmpAcc"), columns);
}

void AddSaleMenHasStock(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("SaleMen"), {"HasStock"});
}

void UpgradeSMBill(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("SMBill"), {"Amount"});
}

void UpgradeSMBillData(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("SMBillData"), {"Price", "ActualPrice", "Total"});
}

void UpgradeRSMBill(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("RSMBill"), {"Amount"});
}

void UpgradeRSMBillData(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("RSMBillData"), {"Price", "ActualPrice", "Total"});
}

void UpgradeBInvData(Catalog& catalog, Connection&)
{
    const QString table = QStringLiteral("BInvData");
    // An existing Surtax keeps its type: the change to Double asked for after the append is not
    // applied (a new one is Currency, as the step creates it). The new columns and the widening
    // are one copy of the table.
    QList<ColumnWork> works{add(table, QStringLiteral("Surtax")), add(table, QStringLiteral("BonusOffer"))};
    if (sizeOf(catalog, table, QStringLiteral("Description")) != 255)
        works << reach(widened(table, QStringLiteral("Description"), 255));
    changeTableOrEach(catalog, table, works);
}

void UpgradeBuyInvoice(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("BuyInvoice"),
               {"AccSurtax", "PriceAction", "GaidDetails", "fSpecial"});
}

// Drops index `name` when it is unique or cannot be read, then adds it non-unique on `column`; as
// one transaction, so that a kill never leaves the table between the two.
static void reindexNonUnique(Catalog& catalog, const QString& table, const QString& oldName,
                             const QString& newName, const QString& column)
{
    auto work = [&] {
        std::optional<platform::IndexInfo> old;
        tryOp([&] { old = catalog.index(table, oldName); });
        if (!old || old->unique) tryOp([&] { catalog.dropIndex(table, oldName); });
        tryOp([&] { catalog.createIndex(table, newName, {column}, false); });
    };
    if (!atomicallyOrNot(catalog, work)) work();
}

void UpgradeRBuyInvoice(Catalog& catalog)
{
    reindexNonUnique(catalog, QStringLiteral("RBuyInvoice"), QStringLiteral("fNo"),
                     QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceNo"));
}

void UpgradeRBInvData(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("RBInvData"), {"DiscntPercnt", "Discount"});
}

void UpgradeRSaleInvoice(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("RSaleInvoice"), {"CustomerName", "GaidDetails"});
}

void UpgradeRSInvSData(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("RSInvSData"), {"DiscntPercnt"});
}

void UpgradeRToBill(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("RToBill"), {"SaleManIDMaster"});
}

void UpgradeTransfer(Catalog& catalog)
{
    // The three columns of Transfer in their order, as one change of that table.
    addColumns(catalog, QStringLiteral("Transfer"), {"fCommision", "UpdatePrice", "GaidMode"});
    addColumns(catalog, QStringLiteral("TransferData"), {"CategoryID2"});
}

void UpgradeReceiptDetails(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("ReceiptDetails"), {"fPayer"});
}

void UpgradePaymentDetails(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("PaymentDetails"), {"fPayer"});
}

void UpgradeReport_D(Catalog& catalog)
{
    const QString table = QStringLiteral("Report_D");
    QList<ColumnWork> works{add(table, QStringLiteral("AccID"))};
    // The twenty columns reach Text(250) keeping their values and places (the run has emptied the
    // table, but a value must not depend on that), in the same change as AccID.
    const int size = sizeOf(catalog, table, QStringLiteral("C1"));
    if (size == 100 || size == -1)
        for (int i = 1; i <= 20; ++i)
            works << reach(widened(table, QStringLiteral("C%1").arg(i), 250));
    try {
        changeTable(catalog, table, works);
    } catch (...) {
        addColumns(catalog, table, {"AccID"});
        tryOp([&] { changeTable(catalog, table, works.mid(1)); });
    }
}

void CreateBranchsAcc(Catalog& catalog)
{
    // An existing table gains the columns it lacks and keeps its indexes.
    createOrComplete(catalog, QStringLiteral("BranchsAcc"),
                     {"ID", "BranchID", "Branch2ID", "AccCreditID", "AccDebitID"});
}

void UpgradeClass(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("Class"), {"fCode", "AccID_TransFrom", "AccID_TransTo"});
}

void UpgradeCategory(Catalog& catalog)
{
    // The widening and the additions as one copy of the table; the ten quantity columns are
    // AddNumericColumn's Double, Nullable, Default "0", as the current structure declares them.
    changeTableOrEach(catalog, QStringLiteral("Category"), categoryWorks(catalog));
}

void CreateRaletion(Catalog& catalog)
{
    addRelationOnce(catalog, costingRelation());
    addRelationOnce(catalog, branchRelation());
}

void UpgradeUserAndLockTables(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("UserAndRight"), {"NoActive", "ErrLogin"});
    addColumns(catalog, QStringLiteral("LockTables"), {"vUsers"});
}

void ReindexQuotation(Catalog& catalog)
{
    reindexNonUnique(catalog, QStringLiteral("Quotation"), QStringLiteral("fNo"), QStringLiteral("fNo"),
                     QStringLiteral("QuotationNo"));
}

void UpgradeQuotationData(Catalog& catalog, Connection& cnn)
{
    auto work = [&] {
        addColumns(catalog, QStringLiteral("QuotationData"), {"Description"});
        execIgnored(cnn,
                    QStringLiteral("UPDATE QuotationData SET Description ='' WHERE Description Is Null"));
    };
    if (!atomicallyOrNot(catalog, work)) work();
}

void UpgradeCustomerDiscounts(const QString& path, Catalog&)
{
    convertWithOwnConnection(path, QStringLiteral("Customer"), {"CashDis", "CreditDis", "ToBillDis"});
}

void ConvertProviderDiscounts(const QString& path, Catalog&)
{
    convertWithOwnConnection(path, QStringLiteral("Provider"), {"CashDis", "CreditDis"});
}

namespace {

// The list runs a table's later steps with its first one where that is the same end: each table
// then goes from its old structure to its current one in one change, copied once, and a kill leaves
// it at one of the two. Should the one change fail, the step does its own part alone and the later
// steps theirs, as the list orders them.

void saleMenAtOnce(UpgradeContext& c)
{
    const QString table = QStringLiteral("SaleMen");
    const bool done = atomicallyOrNot(*c.catalog, [&] {
        changeTable(*c.catalog, table,
                    {reach(doubleTarget(QStringLiteral("ComsionFunds"))),
                     reach(doubleTarget(QStringLiteral("ComsionSales"))),
                     add(table, QStringLiteral("HasStock"))});
    });
    if (done)
        recipePauses(*c.catalog, 2);
    else
        ConvertSaleMenCommissions(*c.catalog, c.connection());
}

void costOKAtOnce(UpgradeContext& c)
{
    const QString table = QStringLiteral("SInvSData");
    const ColumnWork costOK{
        ColumnDef::of(QStringLiteral("fCostOK"), CatalogType::Double, 0, true, QStringLiteral("0")), true};
    const bool done =
        c.catalog->hasColumn(table, QStringLiteral("fCostOK")) ? false : atomicallyOrNot(*c.catalog, [&] {
            changeTable(*c.catalog, table, QList<ColumnWork>{costOK} + sinvsdataWorks(*c.catalog));
        });
    if (!done) AddNumericColumn(table, QStringLiteral("fCostOK"), *c.catalog, CatalogType::Double);
}

void categoryNoAtOnce(UpgradeContext& c)
{
    const QString table = QStringLiteral("Category");
    // A CategoryNo that cannot be read is WidenCategoryNo's failure, reported by it.
    bool done = false;
    if (sizeOf(*c.catalog, table, QStringLiteral("CategoryNo")) > 0) {
        done = atomicallyOrNot(*c.catalog, [&] {
            QList<ColumnWork> works;
            if (c.catalog->requireColumn(table, QStringLiteral("CategoryNo")).size == 15)
                works << reach(widened(table, QStringLiteral("CategoryNo"), 20));
            changeTable(*c.catalog, table, works + categoryWorks(*c.catalog));
        });
    }
    if (!done) WidenCategoryNo(*c.catalog, c.connection());
}

// A new Costing or CostingData table gets its relation of CreateRaletion in the same change.
void createWithRelation(UpgradeContext& c, void (*create)(Catalog&), const platform::RelationDef& relation)
{
    const bool done = atomicallyOrNot(*c.catalog, [&] {
        create(*c.catalog);
        addRelationOnce(*c.catalog, relation);
    });
    if (!done) create(*c.catalog);
}

} // namespace

const QList<UpgradeStep>& upgradeSteps()
{
    using C = UpgradeContext;
    static const QList<UpgradeStep> list = {
        {"ConvertSaleMenCommissions", saleMenAtOnce},
        {"WidenGaidDetails", [](C& c) { WidenGaidDetails(*c.catalog, c.connection()); }, true},
        {"AddNumericColumn", costOKAtOnce},
        {"UpgradeInventory", [](C& c) { UpgradeInventory(*c.catalog); }},
        {"UpgradeSInvSData", [](C& c) { UpgradeSInvSData(*c.catalog, c.connection()); }},
        {"WidenCategoryNo", categoryNoAtOnce, true},
        {"UpgradeDamagedCategory", [](C& c) { UpgradeDamagedCategory(*c.catalog); }},
        {"UpgradeSaleInvoice", [](C& c) { UpgradeSaleInvoice(*c.catalog, &c.notes); }},
        {"UpgradeBranch", [](C& c) { UpgradeBranch(*c.catalog); }},
        {"UpgradeSysInfo", [](C& c) { UpgradeSysInfo(*c.catalog); }},
        {"UpgradeCardAcc", [](C& c) { UpgradeCardAcc(*c.catalog); }},
        {"CreateCostingTable", [](C& c) { createWithRelation(c, CreateCostingTable, branchRelation()); }},
        {"UpgradeStkr", [](C& c) { UpgradeStkr(*c.catalog); }},
        {"UpgradeJobOrderData", [](C& c) { UpgradeJobOrderData(*c.catalog, c.connection()); }},
        {"CreateCostingDataTable",
         [](C& c) { createWithRelation(c, CreateCostingDataTable, costingRelation()); }},
        {"CreateTmpAccTable", [](C& c) { CreateTmpAccTable(*c.catalog); }},
        {"AddSaleMenHasStock", [](C& c) { AddSaleMenHasStock(*c.catalog); }},
        {"UpgradeSMBill", [](C& c) { UpgradeSMBill(*c.catalog); }},
        {"UpgradeSMBillData", [](C& c) { UpgradeSMBillData(*c.catalog); }},
        {"UpgradeRSMBill", [](C& c) { UpgradeRSMBill(*c.catalog); }},
        {"UpgradeRSMBillData", [](C& c) { UpgradeRSMBillData(*c.catalog); }},
        {"UpgradeBInvData", [](C& c) { UpgradeBInvData(*c.catalog, c.connection()); }},
        {"UpgradeBuyInvoice", [](C& c) { UpgradeBuyInvoice(*c.catalog); }},
        {"UpgradeRBuyInvoice", [](C& c) { UpgradeRBuyInvoice(*c.catalog); }},
        {"UpgradeRBInvData", [](C& c) { UpgradeRBInvData(*c.catalog); }},
        {"UpgradeRSaleInvoice", [](C& c) { UpgradeRSaleInvoice(*c.catalog); }},
        {"UpgradeRSInvSData", [](C& c) { UpgradeRSInvSData(*c.catalog); }},
        {"UpgradeRToBill", [](C& c) { UpgradeRToBill(*c.catalog); }},
        {"UpgradeTransfer", [](C& c) { UpgradeTransfer(*c.catalog); }},
        {"UpgradeReceiptDetails", [](C& c) { UpgradeReceiptDetails(*c.catalog); }},
        {"UpgradePaymentDetails", [](C& c) { UpgradePaymentDetails(*c.catalog); }},
        {"UpgradeReport_D", [](C& c) { UpgradeReport_D(*c.catalog); }},
        {"CreateBranchsAcc", [](C& c) { CreateBranchsAcc(*c.catalog); }},
        {"UpgradeClass", [](C& c) { UpgradeClass(*c.catalog); }},
        {"UpgradeCategory", [](C& c) { UpgradeCategory(*c.catalog); }},
        {"CreateRaletion", [](C& c) { CreateRaletion(*c.catalog); }},
        {"UpgradeUserAndLockTables", [](C& c) { UpgradeUserAndLockTables(*c.catalog); }},
        {"ReindexQuotation", [](C& c) { ReindexQuotation(*c.catalog); }},
        {"UpgradeQuotationData", [](C& c) { UpgradeQuotationData(*c.catalog, c.connection()); }},
        {"UpgradeCustomerDiscounts", [](C& c) { UpgradeCustomerDiscounts(c.path, *c.catalog); }, true},
        {"ConvertProviderDiscounts", [](C& c) { ConvertProviderDiscounts(c.path, *c.catalog); }, true},
    };
    return list;
}

bool RunUpgradeSteps(UpgradeContext& context, const FailureHandler& onFailure)
{
    const QList<UpgradeStep>& steps = upgradeSteps();
    for (int i = 0; i < steps.size(); ++i) {
        for (;;) {
            if (context.progress) context.progress->stepStarted(i, int(steps.size()), steps[i].name);
            try {
                steps[i].run(context);
                break;
            } catch (const platform::Error& e) {
                if (!onFailure || onFailure(steps[i].name, e) == FailureAnswer::Cancel) return false;
            }
        }
    }
    return true;
}

} // namespace mend
