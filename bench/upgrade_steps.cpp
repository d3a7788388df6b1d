// The upgrade run's structure steps on a large old-structure file against the same additions and
// table rebuilds written as one plain-SQL script on the raw SQLite C API, both in the same run on
// copies of one file; then the steps on the upgraded (already current) file. Pauses at zero.
#include "mend/upgrade_steps.h"
#include "bench/old_structure_bench.h"
#include "mend/pause.h"
#include "platform/data/connection.h"
#include "product/old_structure.h"
#include "product/schema.h"
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using oldbench::exec;
using oldbench::seconds;

// Time here moves only when sleep is called: each pause the upgrade steps ask for is added to the
// count at once, so the process never waits.
class NoPauses final : public mend::PauseClock
{
public:
    double seconds() override { return m_now; }
    void sleep(int ms) override { m_now += ms / 1000.0; }

private:
    // Seconds of all pauses asked for so far, starting at zero.
    double m_now = 0;
};

// The tables whose column definitions change (rebuilt); the others only gain columns and indexes.
const QSet<QString> rebuilt = {"SaleMen",      "GaidDetails", "SInvSData", "Category", "BInvData",
                               "JobOrderData", "Report_D",    "Customer",  "Provider"};
// The order in which plainScript handles the tables; any table that the old schema lacks is
// created whole, with its indexes.
const QStringList upgraded = {
    "SysInfo",         "SaleMen",     "GaidDetails", "SInvSData",    "Inventory",      "Category",
    "DamagedCategory", "SaleInvoice", "Branch",      "CardAcc",      "Costing",        "Stkr",
    "JobOrderData",    "CostingData", "TmpAcc",      "SMBill",       "SMBillData",     "RSMBill",
    "RSMBillData",     "BInvData",    "BuyInvoice",  "RBuyInvoice",  "RBInvData",      "RSaleInvoice",
    "RSInvSData",      "RToBill",     "Transfer",    "TransferData", "ReceiptDetails", "PaymentDetails",
    "Report_D",        "BranchsAcc",  "Class",       "UserAndRight", "LockTables",     "Quotation",
    "QuotationData",   "Customer",    "Provider"};

// Makes each index creation a no-op when an index of that name exists, as it can on tables that
// only gain columns; without this, exec would end the process on the first duplicate.
QString ifNotExists(QString ix)
{
    ix.replace(QStringLiteral("CREATE UNIQUE INDEX "), QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS "));
    ix.replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX IF NOT EXISTS "));
    return ix;
}

// Runs in one transaction, and any failing statement ends the process through exec, so a finished
// run means every table was brought to the current schema.
void plainScript(const QString& path)
{
    const product::Schema& current = product::companySchema();
    const product::Schema old = fixtures::oldStructureSchema();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    // With foreign keys off, dropping and renaming tables that other tables reference is not
    // checked or cascaded.
    exec(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (const QString& name : upgraded) {
        product::Table t = *current.table(name);
        const product::Table* was = old.table(name);
        // New in the current schema: created with its indexes, and nothing else is done for it.
        if (!was) {
            exec(db, t.createSql());
            for (const QString& ix : t.indexSql())
                exec(db, ix);
            continue;
        }
        // These three tables' _fNo index is dropped first so that the current definition is
        // created again below instead of the old one being kept by IF NOT EXISTS.
        for (const char* fno : {"SaleInvoice", "RBuyInvoice", "Quotation"})
            if (name == QLatin1String(fno))
                exec(db, QStringLiteral("DROP INDEX IF EXISTS ") +
                             product::quoteName(name + QStringLiteral("_fNo")));
        // Rebuild: a new table is filled with every old column by name, then the old one is
        // dropped and the new one takes its name; each old column must therefore still exist in
        // the current table.
        if (rebuilt.contains(name)) {
            QStringList common;
            for (const product::Column& c : was->columns)
                common << product::quoteName(c.name);
            t.name = name + QStringLiteral("_new");
            // The new table is made without its relations, except for Costing and CostingData.
            if (name != QLatin1String("Costing") && name != QLatin1String("CostingData")) t.relations.clear();
            exec(db, t.createSql());
            exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                         .arg(product::quoteName(t.name), common.join(u','), product::quoteName(name)));
            exec(db, QStringLiteral("DROP TABLE ") + product::quoteName(name));
            exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                         .arg(product::quoteName(t.name), product::quoteName(name)));
            // The real name is put back so that indexSql below creates the indexes on the renamed
            // table.
            t.name = name;
        } else {
            // Only the columns that the old table lacks are added; existing columns keep their old
            // definitions.
            for (const product::Column& c : t.columns)
                if (!was->column(c.name))
                    exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                 .arg(product::quoteName(name), product::columnSql(c)));
        }
        for (const QString& ix : t.indexSql())
            exec(db, ifNotExists(ix));
    }
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

// Seconds of each step of the last run, for the slowest steps' lines.
struct StepTimes final : mend::UpgradeProgress
{
    // Closes the step that was running, recording the time since t0 under its name, and starts the
    // new one; the first call records nothing because no step is running yet.
    void stepStarted(int, int, const QString& step) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (!current.isEmpty())
            times << std::make_pair(std::chrono::duration<double>(now - t0).count(), current);
        current = step;
        t0 = now;
    }
    void finish()
    {
        // An empty step name closes the last step, and because current stays empty, a second
        // finish adds nothing; the sort puts the slowest step first.
        stepStarted(0, 0, {});
        std::sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    QString current;
    std::chrono::steady_clock::time_point t0;
    QList<std::pair<double, QString>> times;
};
// Global because steps is passed as a plain function; each call to steps resets it, so it only
// holds the last run.
StepTimes lastTimes;

void steps(const QString& path)
{
    auto cnn = platform::Connection::open(path);
    platform::Catalog cat(cnn);
    mend::UpgradeContext ctx;
    ctx.path = path;
    ctx.catalog = &cat;
    lastTimes = StepTimes();
    ctx.progress = &lastTimes;
    mend::RunUpgradeSteps(ctx);
    lastTimes.finish();
}

// The machine's load over the last minute, printed with the times: other work on the machine
// slows both sides of the ratio, but not always alike.
QString loadAverage()
{
    // The first field of this file is the one-minute load; "?" when it cannot be read.
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 0);
}

} // namespace

int main()
{
    // Installed before any run, so that neither timing includes real pauses.
    NoPauses clock;
    mend::setPauseClock(&clock);
    QTemporaryDir dir;
    fixtures::OldStructureOptions o;
    o.scale = {500000, 200000, 50000};
    std::printf(
        "making the old-structure file (500,000 sales lines, 200,000 purchase lines, 50,000 items)...\n");
    const QString source = fixtures::makeOldStructureFile(dir.path(), o);
    const QString a = dir.filePath(QStringLiteral("A.MDB"));
    std::printf("load average (1 min) at the start: %s\n", qPrintable(loadAverage()));
    // Each side runs twice on its own fresh copy, and each keeps its best time; the last call to
    // steps is in the second round, on A.
    const oldbench::Best times = oldbench::compareOnCopies(dir, source, steps, plainScript);
    const double best = times.ours, bestPlain = times.plain;
    // These come from that second-round run and must be printed now, since the run at 703 replaces
    // them.
    for (int i = 0; i < 6 && i < lastTimes.times.size(); ++i)
        std::printf("  %-28s %.2f s\n", qPrintable(lastTimes.times.at(i).second),
                    lastTimes.times.at(i).first);
    // A already holds the file that the second round upgraded, so this times the steps when there
    // is nothing left to change.
    const double again = seconds([&] { steps(a); });
    std::printf("plain SQL script:         %.2f s\n", bestPlain);
    std::printf("upgrade steps:            %.2f s (ratio %.2f)\n", best, best / bestPlain);
    std::printf("steps on a current file:  %.2f s\n", again);
    std::printf("load average (1 min) at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}
