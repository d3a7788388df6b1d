// The structure steps of the upgrade run. The definitions of the columns and tables they make are
// the current structure's (product::companySchema()), so that an upgraded file and a new one match.
#include "mend/upgrade_steps.h"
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

// Adds the columns the table lacks, in the order given, together with `widen` (changes of existing
// columns' definitions): one atomic change, so that a large table is copied once rather than
// scanned for every new column. Should that change fail, each column is tried on its own; an
// existing column keeps its definition and a missing table is left alone.
void addColumns(Catalog& catalog, const QString& table, const QStringList& columns,
                const QList<ColumnDef>& widen = {})
{
    QList<platform::ColumnChange> changes;
    QStringList have;
    try {
        for (const ColumnInfo& c : catalog.requireColumns(table))
            have << c.name.toLower();
        for (const ColumnDef& w : widen)
            changes << platform::ColumnChange{w, {}, {}};
        for (const QString& c : columns)
            if (!have.contains(c.toLower())) {
                changes << platform::ColumnChange{templateDef(table, c), {}, {}};
                have << c.toLower();
            }
    } catch (...) {
        return; // a missing table: every append would fail
    }
    if (changes.isEmpty()) return;
    if (changes.size() == 1 && widen.isEmpty()) {
        tryOp([&] { catalog.addColumn(table, changes.first().def); });
        return;
    }
    try {
        catalog.changeColumns(table, changes);
    } catch (...) {
        for (const QString& c : columns)
            tryOp([&] { catalog.addColumn(table, templateDef(table, c)); });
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

// The numeric recipe on each column, each failure ignored (the column then stays as it was).
void toDouble(Catalog& catalog, const QString& table, const QStringList& columns)
{
    for (const QString& c : columns)
        tryOp([&] { ChangeToDouble(catalog, table, c); });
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
    const QString table = QStringLiteral("SInvSData");
    const int size = sizeOf(catalog, table, QStringLiteral("Description"));
    if (size > 0 && size != 255 && !catalog.hasColumn(table, twinOf(QStringLiteral("Description")))) {
        // The widening and the new column as one copy of the table.
        addColumns(catalog, table, {"ExtraValue"}, {widened(table, QStringLiteral("Description"), 255)});
        return;
    }
    addColumns(catalog, table, {"ExtraValue"});
    if (size != 255)
        tryOp([&] { ChangeDefinition(catalog, table, widened(table, QStringLiteral("Description"), 255)); });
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
    if (catalog.hasTable(table)) {
        // The unique "InvNo" first: the old "fNo" goes only once its successor exists, so the
        // invoices are never left without an index on their number.
        tryOp([&] { catalog.createIndex(table, QStringLiteral("InvNo"), {"InvoiceNo", "BranchID"}, true); });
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
                    if (!notes->repeatedInvoiceNumbers.contains(pair)) notes->repeatedInvoiceNumbers << pair;
                }
            });
        }
    }
    addColumns(catalog, table, {"GaidDetails", "OrderNo", "OrderDate", "PayType"});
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
    tryOp([&] { ChangeDefinition(catalog, table, widened(table, QStringLiteral("Description"), 255)); });
    execIgnored(cnn, QStringLiteral("UPDATE JobOrderData SET Description ='' WHERE Description Is Null"));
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
    // applied (a new one is Currency, as the step creates it).
    addColumns(catalog, table, {"Surtax", "BonusOffer"});
    if (sizeOf(catalog, table, QStringLiteral("Description")) != 255)
        tryOp([&] { ChangeDefinition(catalog, table, widened(table, QStringLiteral("Description"), 255)); });
}

void UpgradeBuyInvoice(Catalog& catalog)
{
    addColumns(catalog, QStringLiteral("BuyInvoice"),
               {"AccSurtax", "PriceAction", "GaidDetails", "fSpecial"});
}

// Drops index `name` when it is unique or cannot be read, then adds it non-unique on `column`.
static void reindexNonUnique(Catalog& catalog, const QString& table, const QString& oldName,
                             const QString& newName, const QString& column)
{
    std::optional<platform::IndexInfo> old;
    tryOp([&] { old = catalog.index(table, oldName); });
    if (!old || old->unique) tryOp([&] { catalog.dropIndex(table, oldName); });
    tryOp([&] { catalog.createIndex(table, newName, {column}, false); });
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
    addColumns(catalog, QStringLiteral("Transfer"), {"fCommision", "UpdatePrice"});
    addColumns(catalog, QStringLiteral("TransferData"), {"CategoryID2"});
    addColumns(catalog, QStringLiteral("Transfer"), {"GaidMode"});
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
    addColumns(catalog, table, {"AccID"});
    const int size = sizeOf(catalog, table, QStringLiteral("C1"));
    if (size != 100 && size != -1) return;
    // The twenty columns reach Text(250) in one change that keeps their values and places (the run
    // has emptied the table, but a value must not depend on that).
    tryOp([&] {
        QList<ColumnDef> targets;
        for (int i = 1; i <= 20; ++i)
            targets << widened(table, QStringLiteral("C%1").arg(i), 250);
        applyPlan(catalog, table, planDefinitions(catalog, table, targets));
    });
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
    const QString table = QStringLiteral("Category");
    QList<ColumnDef> widen;
    if (sizeOf(catalog, table, QStringLiteral("ExtraData")) == 100 &&
        !catalog.hasColumn(table, twinOf(QStringLiteral("ExtraData"))))
        widen << widened(table, QStringLiteral("ExtraData"), 200);
    else if (sizeOf(catalog, table, QStringLiteral("ExtraData")) == 100)
        tryOp([&] { ChangeDefinition(catalog, table, widened(table, QStringLiteral("ExtraData"), 200)); });
    QStringList columns = {"ExtraData", "FactoryNo", "InOrder"};
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("WholeSaleQtyU%1").arg(i) << QStringLiteral("LeastSaleQtyU%1").arg(i);
    addColumns(catalog, table, columns, widen);
}

void CreateRaletion(Catalog& catalog)
{
    // A relation that exists, a missing table or column, or rows that would break it: not added.
    const QList<platform::RelationDef> relations = {
        {QStringLiteral("Costing"),
         QStringLiteral("CostingData"),
         {"CostID"},
         QStringLiteral("Costing"),
         {"ID"},
         true,
         false},
        {QStringLiteral("Branch"),
         QStringLiteral("Costing"),
         {"BranchID"},
         QStringLiteral("Branch"),
         {"ID"},
         true,
         false},
    };
    for (const platform::RelationDef& r : relations) {
        bool exists = false;
        tryOp([&] {
            for (const platform::ForeignKeyInfo& f : catalog.foreignKeys(r.table))
                if (f.name.compare(r.name, Qt::CaseInsensitive) == 0) exists = true;
        });
        if (!exists) tryOp([&] { catalog.addRelation(r); });
    }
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
    addColumns(catalog, QStringLiteral("QuotationData"), {"Description"});
    execIgnored(cnn, QStringLiteral("UPDATE QuotationData SET Description ='' WHERE Description Is Null"));
}

void UpgradeCustomerDiscounts(const QString& path, Catalog&)
{
    convertWithOwnConnection(path, QStringLiteral("Customer"), {"CashDis", "CreditDis", "ToBillDis"});
}

void ConvertProviderDiscounts(const QString& path, Catalog&)
{
    convertWithOwnConnection(path, QStringLiteral("Provider"), {"CashDis", "CreditDis"});
}

const QList<UpgradeStep>& upgradeSteps()
{
    using C = UpgradeContext;
    static const QList<UpgradeStep> list = {
        {"ConvertSaleMenCommissions", [](C& c) { ConvertSaleMenCommissions(*c.catalog, c.connection()); }},
        {"WidenGaidDetails", [](C& c) { WidenGaidDetails(*c.catalog, c.connection()); }, true},
        {"AddNumericColumn",
         [](C& c) { AddNumericColumn("SInvSData", "fCostOK", *c.catalog, CatalogType::Double); }},
        {"UpgradeInventory", [](C& c) { UpgradeInventory(*c.catalog); }},
        {"UpgradeSInvSData", [](C& c) { UpgradeSInvSData(*c.catalog, c.connection()); }},
        {"WidenCategoryNo", [](C& c) { WidenCategoryNo(*c.catalog, c.connection()); }, true},
        {"UpgradeDamagedCategory", [](C& c) { UpgradeDamagedCategory(*c.catalog); }},
        {"UpgradeSaleInvoice", [](C& c) { UpgradeSaleInvoice(*c.catalog, &c.notes); }},
        {"UpgradeBranch", [](C& c) { UpgradeBranch(*c.catalog); }},
        {"UpgradeSysInfo", [](C& c) { UpgradeSysInfo(*c.catalog); }},
        {"UpgradeCardAcc", [](C& c) { UpgradeCardAcc(*c.catalog); }},
        {"CreateCostingTable", [](C& c) { CreateCostingTable(*c.catalog); }},
        {"UpgradeStkr", [](C& c) { UpgradeStkr(*c.catalog); }},
        {"UpgradeJobOrderData", [](C& c) { UpgradeJobOrderData(*c.catalog, c.connection()); }},
        {"CreateCostingDataTable", [](C& c) { CreateCostingDataTable(*c.catalog); }},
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
