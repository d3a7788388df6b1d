// The structure steps of the upgrade run on files of the old structure and on small variants.
#include "mend/pause.h"
#include "mend/tests/mend_test_support.h"
#include "mend/upgrade_steps.h"
#include "product/fixtures.h"
#include "product/old_structure.h"
#include "testkit/testkit.h"
#include <QFile>
#include <QMap>
#include <QProcess>

using platform::Catalog;
using platform::CatalogType;

namespace {

using mendtest::InstantClock;

// The tables the upgrade changes.
const QStringList& upgradedTables()
{
    // Built on the first call and shared by every later call. upgradedDump walks the tables in
    // this order, so both sides of each comparison list them alike.
    static const QStringList list = {
        "SysInfo",         "SaleMen",     "GaidDetails", "SInvSData",    "Inventory",      "Category",
        "DamagedCategory", "SaleInvoice", "Branch",      "CardAcc",      "Costing",        "Stkr",
        "JobOrderData",    "CostingData", "TmpAcc",      "SMBill",       "SMBillData",     "RSMBill",
        "RSMBillData",     "BInvData",    "BuyInvoice",  "RBuyInvoice",  "RBInvData",      "RSaleInvoice",
        "RSInvSData",      "RToBill",     "Transfer",    "TransferData", "ReceiptDetails", "PaymentDetails",
        "Report_D",        "BranchsAcc",  "Class",       "UserAndRight", "LockTables",     "Quotation",
        "QuotationData",   "Customer",    "Provider"};
    return list;
}

// One table's structure, column order aside; of the relations only those the steps make.
QString tableDump(Catalog& cat, const QString& table)
{
    QStringList lines;
    // A column line carries its name, type code, size, nullability, default and auto-increment
    // flag. A null default prints as "-", so it differs from a default whose SQL is empty.
    for (const platform::ColumnInfo& c : cat.columns(table))
        lines << QStringLiteral("column %1 %2 %3 %4 %5 %6")
                     .arg(c.name)
                     .arg(int(c.typeCode))
                     .arg(c.size)
                     .arg(c.nullable)
                     .arg(c.defaultSql.isNull() ? QStringLiteral("-") : c.defaultSql)
                     .arg(c.autoIncrement);
    for (const platform::IndexInfo& i : cat.indexes(table))
        lines << QStringLiteral("index %1 %2 (%3)").arg(i.name).arg(i.unique).arg(i.columns.join(u','));
    // The update rule ends the line, so the template's dump can be checked for "relation Branch
    // BranchID -> Branch.ID CASCADE".
    for (const platform::ForeignKeyInfo& f : cat.foreignKeys(table))
        if (f.name == QLatin1String("Costing") || f.name == QLatin1String("Branch"))
            lines << QStringLiteral("relation %1 %2 -> %3.%4 %5")
                         .arg(f.name, f.columns.join(u','), f.refTable, f.refColumns.join(u','), f.onUpdate);
    // Sorting the lines is what sets column order aside: a column appended by an ALTER matches the
    // template's column wherever the template declares it.
    lines.sort();
    // Gives "Table:" followed by one indented line per column, index or kept relation.
    return table + QStringLiteral(":\n  ") + lines.join(QStringLiteral("\n  "));
}

// Opens its own connection for the dump, so it can be called on a file that no other connection is
// using.
QString upgradedDump(const QString& path)
{
    const auto cnn = mendtest::open(path);
    Catalog cat(cnn);
    QStringList out;
    for (const QString& t : upgradedTables())
        out << tableDump(cat, t);
    return out.join(u'\n');
}

// Every column of every table of the file.
QList<std::pair<QString, QString>> allColumns(const QString& path)
{
    // Read before the run, this list holds only the old file's columns, so a later dumpValues on
    // it leaves out the columns the upgrade adds.
    const auto cnn = mendtest::open(path);
    Catalog cat(cnn);
    QList<std::pair<QString, QString>> out;
    for (const QString& t : cat.tables())
        for (const platform::ColumnInfo& c : cat.columns(t))
            out << std::make_pair(t, c.name);
    return out;
}

QString allValues(const QString& path)
{
    return fixtures::dumpValues(path, allColumns(path));
}

// Runs the whole list on a fresh connection and returns the notes the steps collected. Any step
// failure is logged as a test failure and answered Cancel, so RunUpgradeSteps returns false and
// the EXPECT_TRUE fails as well.
mend::UpgradeNotes runList(const QString& path, QStringList* started = nullptr)
{
    struct Progress final : mend::UpgradeProgress
    {
        QStringList* names = nullptr;
        void stepStarted(int index, int count, const QString& step) override
        {
            // Each call reports the same total, so a change to the list's length shows up here as
            // well as in the list test.
            EXPECT_EQ(count, 41);
            // Records the step's number, counted from one, with its name. For example, index 2
            // gives "3 AddNumericColumn". Cancel stops the run after a failure, so no step is
            // recorded twice.
            if (names) *names << QStringLiteral("%1 %2").arg(index + 1).arg(step);
        }
    } progress;
    progress.names = started;
    const auto cnn = mendtest::open(path);
    Catalog cat(cnn);
    mend::UpgradeContext ctx;
    ctx.path = path;
    ctx.catalog = &cat;
    ctx.progress = &progress;
    EXPECT_TRUE(mend::RunUpgradeSteps(ctx, [](const QString& step, const platform::Error& e) {
        ADD_FAILURE() << step.toStdString() << ": " << e.description().toStdString();
        return mend::FailureAnswer::Cancel;
    }));
    return ctx.notes;
}

// A new company file built with default options apart from its name serves as the template the
// upgraded tables are compared with.
QString templateFile(const QString& folder)
{
    fixtures::CompanyOptions o;
    o.fileName = QStringLiteral("CURRENT.MDB");
    return fixtures::makeCompanyFile(folder, o);
}

// The values the old file's columns must still hold: JobOrderData.Description's Nulls become "".
QString expectedValues(const QString& oldValues)
{
    QStringList lines = oldValues.split(u'\n');
    for (QString& line : lines) {
        const QString prefix = QStringLiteral("JobOrderData.Description: ");
        if (!line.startsWith(prefix)) continue;
        QStringList v = line.mid(prefix.size()).split(u'|');
        for (QString& x : v)
            if (x == QLatin1String("NULL")) x.clear();
        line = prefix + v.join(u'|');
    }
    return lines.join(u'\n');
}

class UpgradeStepsTest : public ::testing::Test
{
protected:
    // The steps' pauses go through the pause clock, so the test installs its own clock for the
    // test's length.
    void SetUp() override { mend::setPauseClock(&clock); }
    // Cleared because the clock is a member of this fixture and is destroyed with it.
    void TearDown() override { mend::setPauseClock(nullptr); }
    InstantClock clock;
};

} // namespace

TEST_F(UpgradeStepsTest, TheListHoldsTheFortyOneStepsInTheRunsOrder)
{
    const QList<mend::UpgradeStep>& steps = mend::upgradeSteps();
    // Besides the length, it checks a few names at fixed places and the exact ordered list of the
    // steps flagged reportsFailures.
    ASSERT_EQ(steps.size(), 41);
    EXPECT_EQ(steps.at(2).name, QStringLiteral("AddNumericColumn"));
    EXPECT_EQ(steps.at(9).name, QStringLiteral("UpgradeSysInfo"));
    EXPECT_EQ(steps.at(0).name, QStringLiteral("ConvertSaleMenCommissions"));
    EXPECT_EQ(steps.at(40).name, QStringLiteral("ConvertProviderDiscounts"));
    QStringList reported;
    for (const mend::UpgradeStep& s : steps)
        if (s.reportsFailures) reported << s.name;
    EXPECT_EQ(reported, QStringList({"WidenGaidDetails", "WidenCategoryNo", "UpgradeCustomerDiscounts",
                                     "ConvertProviderDiscounts"}));
}

// The steps run on the old file. After the run, the old columns still hold their values and no
// twin column is left. A second run then rebuilds nothing and changes nothing. After
// ConvertQuantities, every upgraded table dumps the same as the template's.
TEST_F(UpgradeStepsTest, TheOldStructureReachesTheTemplateWithEveryValueAndASecondRunChangesNothing)
{
    testkit::TempDir dir;
    const QString current = templateFile(dir.path());
    fixtures::OldCompanyFile file;
    const QString before = allValues(file.path());
    const auto oldColumns = allColumns(file.path());
    // Without a real difference from the template, the final equality would prove nothing about
    // the steps.
    ASSERT_NE(upgradedDump(file.path()), upgradedDump(current));
    EXPECT_TRUE(
        upgradedDump(current).contains(QStringLiteral("relation Branch BranchID -> Branch.ID CASCADE")));

    QStringList started;
    const mend::UpgradeNotes notes = runList(file.path(), &started);
    EXPECT_TRUE(notes.repeatedInvoiceNumbers.isEmpty());
    ASSERT_EQ(started.size(), 41);
    EXPECT_EQ(started.at(2), QStringLiteral("3 AddNumericColumn"));
    EXPECT_EQ(started.at(9), QStringLiteral("10 UpgradeSysInfo"));

    // Only JobOrderData.Description may differ from the old values, and only where it was Null.
    EXPECT_EQ(fixtures::dumpValues(file.path(), oldColumns), expectedValues(before));
    EXPECT_TRUE(mendtest::twinColumns(file.path()).isEmpty());
    EXPECT_TRUE(platform::checkDatabase(file.path(), false));

    // Second run: structure and content identical.
    const QString catalogOnce = fixtures::dumpCatalog(file.path());
    const QString valuesOnce = allValues(file.path());
    int rebuilds = 0;
    // The hook's lambda counts each table rebuild during the second run, which must do none.
    Catalog::setRebuildHookForTests([&](const QString&) { ++rebuilds; });
    runList(file.path());
    // Cleared before `rebuilds` goes out of scope, since the hook holds it by reference.
    Catalog::setRebuildHookForTests({});
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(fixtures::dumpCatalog(file.path()), catalogOnce);
    EXPECT_EQ(allValues(file.path()), valuesOnce);

    // Once the quantities are converted too, every upgraded table is the template's.
    mend::ConvertQuantities(file.path(), {nullptr, false});
    // Compared as line lists, so a failure shows the differing table lines rather than one long
    // text.
    const QStringList got = upgradedDump(file.path()).split(u'\n');
    const QStringList want = upgradedDump(current).split(u'\n');
    EXPECT_EQ(got, want);
}

TEST_F(UpgradeStepsTest, AnAlreadyCurrentFileIsLeftAsItIs)
{
    testkit::TempDir dir;
    const QString current = templateFile(dir.path());
    const QString catalog = fixtures::dumpCatalog(current);
    const QString values = allValues(current);
    const auto cnn = mendtest::open(current);
    // The stored CREATE texts change if any table is rebuilt, so equal text before and after shows
    // that none was. The connection opened here stays open across the run.
    const QString schemaBefore =
        cnn->scalar(QStringLiteral("SELECT group_concat(name || sql, ';') FROM sqlite_schema")).text();
    int rebuilds = 0;
    Catalog::setRebuildHookForTests([&](const QString&) { ++rebuilds; });
    runList(current);
    Catalog::setRebuildHookForTests({});
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(fixtures::dumpCatalog(current), catalog);
    EXPECT_EQ(allValues(current), values);
    // No table was rebuilt: the stored statements are the same text.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT group_concat(name || sql, ';') FROM sqlite_schema")).text(),
              schemaBefore);
}

// With a repeated (InvoiceNo, BranchID) pair, the unique InvNo index cannot be made. fNo must then
// stay, the pair is noted, and the step's new columns are added all the same.
TEST_F(UpgradeStepsTest, RepeatingInvoiceNumbersKeepTheOldIndexUntilTheyAreGone)
{
    fixtures::OldStructureOptions o;
    o.duplicateInvoiceNumbers = true;
    fixtures::OldCompanyFile file(o);
    auto indexNames = [&] {
        const auto cnn = mendtest::open(file.path());
        QStringList out;
        for (const platform::IndexInfo& i : Catalog(cnn).indexes(QStringLiteral("SaleInvoice")))
            if (!i.primaryKey) out << i.name;
        out.sort();
        return out;
    };
    ASSERT_TRUE(indexNames().contains(QStringLiteral("fNo")));
    const auto cnn = mendtest::open(file.path());
    // Reads the one repeated pair in the step's "InvoiceNo/BranchID" form, to compare with the
    // notes.
    const QString repeated =
        cnn->scalar(QStringLiteral("SELECT InvoiceNo || '/' || BranchID FROM SaleInvoice GROUP BY InvoiceNo, "
                                   "BranchID HAVING COUNT(*) > 1"))
            .text();
    const mend::UpgradeNotes notes = runList(file.path());
    EXPECT_EQ(notes.repeatedInvoiceNumbers, QStringList({repeated}));
    EXPECT_TRUE(indexNames().contains(QStringLiteral("fNo")));
    EXPECT_FALSE(indexNames().contains(QStringLiteral("InvNo")));
    {
        // These columns come from the addColumns call that runs after the failed index.
        Catalog cat(cnn);
        for (const char* c : {"GaidDetails", "OrderNo", "OrderDate", "PayType"})
            EXPECT_TRUE(cat.hasColumn(QStringLiteral("SaleInvoice"), QString::fromLatin1(c))) << c;
    }

    // Once the duplicate is gone, the next run makes "InvNo" and drops "fNo".
    cnn->execute(QStringLiteral("DELETE FROM SaleInvoice WHERE rowid = (SELECT MAX(rowid) FROM SaleInvoice "
                                "WHERE InvoiceNo || '/' || BranchID = ?)"),
                 {repeated});
    // Deleting the repeated pair's newest row, the one with the highest rowid, leaves one row for
    // that pair. The run then notes nothing.
    EXPECT_TRUE(runList(file.path()).repeatedInvoiceNumbers.isEmpty());
    EXPECT_TRUE(indexNames().contains(QStringLiteral("InvNo")));
    EXPECT_FALSE(indexNames().contains(QStringLiteral("fNo")));
}

namespace {

// When timedOut is set, crashed and out keep their defaults.
struct PeerRun
{
    bool crashed = false;
    bool timedOut = false;
    QString out;
};

// Runs the list in child processes on the files, each killed after its statement count (0: never).
QList<PeerRun> runPeers(const QStringList& paths, const QList<int>& killAfter)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < paths.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (killAfter.value(i) > 0)
            env.insert(QStringLiteral("TALLEX_KILL_AFTER_STATEMENT"), QString::number(killAfter.value(i)));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(MEND_UPGRADE_PEER), {paths.at(i)});
        procs.push_back(std::move(p));
    }
    QList<PeerRun> out;
    for (auto& p : procs) {
        PeerRun r;
        // Waits up to 60 s. A child still running then is killed and reaped before the test goes
        // on.
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
            r.timedOut = true;
        } else {
            r.crashed = p->exitStatus() == QProcess::CrashExit;
            // Trimmed so that a trailing newline after "done" still compares equal.
            r.out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        }
        out << r;
    }
    return out;
}

// The catalog dump of each table, by the table's name (a missing table has none).
QMap<QString, QString> catalogByTable(const QString& path)
{
    QMap<QString, QString> out;
    QString table;
    for (const QString& line : fixtures::dumpCatalog(path).split(u'\n')) {
        if (line.startsWith(QLatin1String("table "))) {
            table = line.mid(6);
            out[table] = line;
        } else {
            out[table] += u'\n' + line;
        }
    }
    return out;
}

} // namespace

// Kill points spread over the whole run, a few rounds only, so that the suite stays short on small
// machines.
TEST_F(UpgradeStepsTest, KilledMidwayNoValueIsLostAndTheNextRunFinishesTheJob)
{
    // The kill points are 1, 24, 47, 70 in the first batch of four, then 93, 116, 139, 162, and so
    // on.
    constexpr int stride = 23;
    constexpr int offset = 0;
    testkit::TempDir dir;
    const QString original = fixtures::makeOldStructureFile(dir.path());
    const auto oldColumns = allColumns(original);
    const QStringList before = fixtures::dumpValues(original, oldColumns).split(u'\n');
    const QStringList turned = expectedValues(before.join(u'\n')).split(u'\n');

    // The uninterrupted run.
    const QString whole = dir.file(QStringLiteral("WHOLE.MDB"));
    ASSERT_TRUE(QFile::copy(original, whole));
    ASSERT_EQ(runPeers({whole}, {0}).first().out, QStringLiteral("done"));
    const QString wholeCatalog = fixtures::dumpCatalog(whole);
    const QString wholeValues = allValues(whole);
    // Each table is at one of its two definitions after a kill: the old file's, or the one the
    // uninterrupted run leaves (which is the template's once the quantities are converted).
    const QMap<QString, QString> oldTables = catalogByTable(original);
    const QMap<QString, QString> newTables = catalogByTable(whole);
    // A table present in only one file gets an empty value from the other map. A table the run
    // creates but that is still missing after a kill then reads as old.
    QStringList tableNames = oldTables.keys() + newTables.keys();
    tableNames.removeDuplicates();
    int mixed = 0; // killed files holding tables of both kinds

    int killed = 0;
    bool done = false;
    constexpr int batch = 4;
    // Stops at 5000 statements, or after the first batch in which a child finishes without being
    // killed.
    for (int first = offset + 1; first < 5000 && !done; first += batch * stride) {
        QStringList paths;
        QList<int> ks;
        for (int k = first; k < first + batch * stride; k += stride) {
            paths << dir.file(QStringLiteral("RUN%1.MDB").arg(k));
            ASSERT_TRUE(QFile::copy(original, paths.last()));
            ks << k;
        }
        const QList<PeerRun> runs = runPeers(paths, ks);
        for (int i = 0; i < batch; ++i) {
            const QString& path = paths.at(i);
            const int k = ks.at(i);
            SCOPED_TRACE(k);
            ASSERT_FALSE(runs.at(i).timedOut);
            // Every killed file must still pass the platform's check.
            ASSERT_TRUE(platform::checkDatabase(path, false));
            const QMap<QString, QString> now = catalogByTable(path);
            bool anyOld = false, anyNew = false;
            for (const QString& t : now.keys())
                EXPECT_TRUE(tableNames.contains(t)) << "a table of neither file: " << t.toStdString();
            for (const QString& t : tableNames) {
                const QString got = now.value(t);
                const bool isOld = got == oldTables.value(t), isNew = got == newTables.value(t);
                EXPECT_TRUE(isOld || isNew) << got.toStdString() << "\nold:\n"
                                            << oldTables.value(t).toStdString() << "\nnew:\n"
                                            << newTables.value(t).toStdString();
                // A table whose two definitions are equal matches both and marks neither kind.
                if (isOld != isNew) (isOld ? anyOld : anyNew) = true;
            }
            if (anyOld && anyNew) ++mixed;
            // Every value of every old column is there: as it was, or with JobOrderData's Nulls
            // turned into the empty text.
            const QStringList values = fixtures::dumpValues(path, oldColumns).split(u'\n');
            // The line counts must match, since the comparison is line by line against both the
            // old and the converted values.
            ASSERT_EQ(values.size(), before.size());
            for (int l = 0; l < values.size(); ++l)
                EXPECT_TRUE(values.at(l) == before.at(l) || values.at(l) == turned.at(l))
                    << values.at(l).toStdString();
            // A child that did not crash was not killed, so its kill point lay beyond the run's
            // last statement. The rest of this batch is still checked.
            if (!runs.at(i).crashed) {
                EXPECT_EQ(runs.at(i).out, QStringLiteral("done"));
                done = true;
            } else {
                ++killed;
                {
                    // The next run takes the file up and ends where an uninterrupted run ends.
                    EXPECT_EQ(runPeers({path}, {0}).first().out, QStringLiteral("done"));
                    EXPECT_EQ(fixtures::dumpCatalog(path), wholeCatalog);
                    EXPECT_EQ(allValues(path), wholeValues);
                }
            }
            // Each copy is removed once checked, so at most one batch of copies exists at a time.
            QFile::remove(path);
        }
    }
    EXPECT_TRUE(done);
    // More than eight kills, with more than two of them leaving tables of both kinds, show that
    // the kills fell throughout the run.
    EXPECT_GT(killed, 8);
    // The kills fell between the first and the last table's change, not only before or after all.
    EXPECT_GT(mixed, 2);
    // Prints the kill and midway counts as a summary of the run.
    std::printf("killed at %d statements (from %d, every %d), %d midway\n", killed, offset + 1, stride,
                mixed);
}
