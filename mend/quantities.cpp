// The quantity conversion over the one list of quantity columns.
#include "mend/quantities.h"

#include "mend/column_helpers.h"
#include "mend/pause.h"
#include "platform/data/connection.h"

namespace mend {

const QList<QuantityColumn>& quantityColumns()
{
    // Built once, on the first call; the order of byTable is the order of every pass and of the
    // progress indices.
    static const QList<QuantityColumn> list = [] {
        const QList<std::pair<const char*, QStringList>> byTable = {
            {"BInvData", {"Quantity", "ActualQty"}},
            {"BuyOrderData", {"Quantity"}},
            {"Category",
             {"AQuantity", "RQuantity", "IQuantity", "RPoint", "RateU1", "RateU2", "RateU3", "RateU4",
              "RateU5"}},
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
        QList<QuantityColumn> out;
        // Flattened table by table, so the entries of one table stay next to each other, which the
        // grouping in ConvertQuantities depends on.
        for (const auto& [table, columns] : byTable)
            for (const QString& c : columns)
                out << QuantityColumn{QString::fromLatin1(table), c};
        return out;
    }();
    return list;
}

void AddQtyFields(const QString& suffix, platform::Catalog& catalog)
{
    // With suffix "_1", BInvData gains Quantity_1 and ActualQty_1, and so on for all 45 entries.
    for (const QuantityColumn& q : quantityColumns())
        AddNumericColumn(q.table, q.column + suffix, catalog, platform::CatalogType::Double);
}

void DropQtyFields(const QString& suffix, platform::Catalog& catalog)
{
    for (const QuantityColumn& q : quantityColumns())
        DropColumn(q.table, q.column + suffix, catalog);
}

void CopyQtyFields(const QString& fromSuffix, const QString& toSuffix, const QString& path)
{
    // One connection serves every copy; if it cannot be opened, no copy runs.
    const auto cnn = platform::Connection::open(path);
    for (const QuantityColumn& q : quantityColumns())
        UpdateCopy(q.table, q.column + fromSuffix, q.column + toSuffix, *cnn);
}

void ConvertQuantities(const QString& path, const ConversionOptions& options)
{
    ConversionProgress none;
    // Without a receiver, a local one that does nothing stands in, so the loop below needs no null
    // checks.
    ConversionProgress& progress = options.progress ? *options.progress : none;
    const QList<QuantityColumn>& list = quantityColumns();
    {
        // The block ends the connection, catalog and change before pass 2, so the pauses run with
        // this file no longer open here.
        const auto cnn = platform::Connection::open(path);
        platform::Catalog catalog(cnn);
        progress.pass(1, 2);
        // One transaction for all: the values never rest in the twins alone, and a crash or a
        // failure leaves the file as it was.
        platform::StructureChange change(cnn);
        // i moves only in the reporting loop, so each outer round takes one run of same-table
        // entries: for Category, end reaches i + 9 and all nine targets go into one plan.
        for (int i = 0; i < list.size();) {
            const QString table = list.at(i).table;
            int end = i;
            QList<platform::ColumnDef> targets;
            while (end < list.size() && list.at(end).table == table)
                targets << doubleTarget(list.at(end++).column);
            // A missing table is passed over, yet its columns are still reported done, so the
            // reported index always reaches the end of the list.
            if (catalog.hasTable(table)) applyPlan(catalog, table, planDefinitions(catalog, table, targets));
            for (; i < end; ++i)
                progress.column(i, list.size(), list.at(i));
        }
        // Reached only after every table; an exception thrown earlier skips this commit.
        change.commit();
    }
    progress.pass(2, 2);
    // Five pauses, seven seconds in all, after the change is committed.
    if (options.pauses)
        for (const double s : {1.0, 2.0, 1.0, 1.0, 2.0})
            Wait(s);
}

} // namespace mend
