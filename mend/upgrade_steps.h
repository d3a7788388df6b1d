// The structure steps of the upgrade run: each brings one table (or a few) of a company data file
// to the current structure. Every step may run on every file at every run: the second time it
// changes nothing, and no step loses a column's values, even when the run is cut short, since
// every change of a definition is one atomic change of the catalog.
//
// Failure rules: most steps skip a failing operation and go on (a test whose operand cannot be
// read counts as met). WidenGaidDetails and WidenCategoryNo raise their first failure, and
// ConvertProviderDiscounts and UpgradeCustomerDiscounts raise a failure to open their own
// connection: the run answers with Retry (the step again from its start) or Cancel. No step
// shows a message.
#pragma once

#include "mend/column_helpers.h"
#include "platform/core/error.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace mend {

// What the steps leave for the run to tell the user once the file is done.
struct UpgradeNotes
{
    // "InvoiceNo/BranchID" pairs that repeat in SaleInvoice and keep the unique "InvNo" from
    // being made (the old "fNo" index then stays).
    QStringList repeatedInvoiceNumbers;
};

// The run's progress object: told before each step starts.
class UpgradeProgress
{
public:
    virtual ~UpgradeProgress() = default;
    virtual void stepStarted(int index, int count, const QString& step) = 0;
};

// What the run hands the steps: the file's path, its catalog (whose connection is the run's
// connection), the progress object and the notes.
struct UpgradeContext
{
    QString path;
    Catalog* catalog = nullptr;
    UpgradeProgress* progress = nullptr;
    UpgradeNotes notes;
    Connection& connection() const { return *catalog->connection(); }
};

// ---- the steps, under their own names ----
void UpgradeSysInfo(Catalog& catalog);
void ConvertSaleMenCommissions(Catalog& catalog, Connection& cnn);
void WidenGaidDetails(Catalog& catalog, Connection& cnn); // raises
void UpgradeInventory(Catalog& catalog);
void UpgradeSInvSData(Catalog& catalog, Connection& cnn);
void WidenCategoryNo(Catalog& catalog, Connection& cnn); // raises
void UpgradeDamagedCategory(Catalog& catalog);
// Makes "InvNo" first and drops "fNo" only once "InvNo" exists; repeating numbers go to `notes`.
void UpgradeSaleInvoice(Catalog& catalog, UpgradeNotes* notes = nullptr);
void UpgradeBranch(Catalog& catalog);
void UpgradeCardAcc(Catalog& catalog);
void CreateCostingTable(Catalog& catalog);
void UpgradeStkr(Catalog& catalog);
void UpgradeJobOrderData(Catalog& catalog, Connection& cnn);
void CreateCostingDataTable(Catalog& catalog);
void CreateTmpAccTable(Catalog& catalog);
void AddSaleMenHasStock(Catalog& catalog);
void UpgradeSMBill(Catalog& catalog);
void UpgradeSMBillData(Catalog& catalog);
void UpgradeRSMBill(Catalog& catalog);
void UpgradeRSMBillData(Catalog& catalog);
void UpgradeBInvData(Catalog& catalog, Connection& cnn);
void UpgradeBuyInvoice(Catalog& catalog);
void UpgradeRBuyInvoice(Catalog& catalog);
void UpgradeRBInvData(Catalog& catalog);
void UpgradeRSaleInvoice(Catalog& catalog);
void UpgradeRSInvSData(Catalog& catalog);
void UpgradeRToBill(Catalog& catalog);
void UpgradeTransfer(Catalog& catalog);
void UpgradeReceiptDetails(Catalog& catalog);
void UpgradePaymentDetails(Catalog& catalog);
void UpgradeReport_D(Catalog& catalog);
void CreateBranchsAcc(Catalog& catalog);
void UpgradeClass(Catalog& catalog);
void UpgradeCategory(Catalog& catalog);
void CreateRaletion(Catalog& catalog);
void UpgradeUserAndLockTables(Catalog& catalog);
void ReindexQuotation(Catalog& catalog);
void UpgradeQuotationData(Catalog& catalog, Connection& cnn);
// Open a connection of their own on `path` (a failure to open raises); the changes run there.
void UpgradeCustomerDiscounts(const QString& path, Catalog& catalog);
void ConvertProviderDiscounts(const QString& path, Catalog& catalog);

// One entry of the run's ordered list.
struct UpgradeStep
{
    QString name;
    std::function<void(UpgradeContext&)> run;
    bool reportsFailures = false; // raises to the run (Retry/Cancel) rather than ignoring
};

// The 41 steps in the order the run calls them (after its own first UpgradeSysInfo). Where a table
// is changed by two steps (SaleMen, SInvSData, Category, Costing, CostingData), the first of them
// makes the later ones' changes too, in the same change of that table, and the later ones then
// find nothing to do: the end is the same, each table is copied once, and a run cut short leaves
// every table at its old structure or at its current one. Should that one change fail, each step
// does its own part, as the list orders them.
const QList<UpgradeStep>& upgradeSteps();

enum class FailureAnswer { Retry, Cancel };
using FailureHandler = std::function<FailureAnswer(const QString& step, const platform::Error& error)>;

// Runs the list on one file: tells the progress object before each step, hands a raised failure
// to `onFailure` (Retry runs that step again from its start, Cancel ends the file's upgrade).
// Answers false when cancelled. A failure without a handler ends the upgrade as Cancel does.
bool RunUpgradeSteps(UpgradeContext& context, const FailureHandler& onFailure = {});

} // namespace mend
