// The quantity conversion: in process, through TallexMend's command line, beside another process's
// connection, and killed midway.
#include "mend/column_helpers.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "platform/data/compaction.h"
#include "platform/data/recordset.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

using namespace platform;

namespace {

using mendtest::InstantClock;


// Records the conversion's progress calls as text. Passes are kept as "n/count" and columns as
// "index table.column", and last keeps the count from the most recent column call.
class Recorder final : public mend::ConversionProgress
{
public:
    void pass(int n, int count) override { passes << QStringLiteral("%1/%2").arg(n).arg(count); }
    void column(int index, int count, const mend::QuantityColumn& c) override
    {
        columns << QStringLiteral("%1 %2.%3").arg(index).arg(c.table, c.column);
        last = count;
    }
    QStringList passes;
    QStringList columns;
    int last = 0;
};

// The type codes of the 45 columns, "-" for a missing one.
QStringList quantityTypes(const QString& path)
{
    // Opens its own connection on each call, so it reads what is on disk after the conversion.
    const auto cnn = mendtest::open(path);
    Catalog cat(cnn);
    QStringList out;
    for (const mend::QuantityColumn& q : mend::quantityColumns()) {
        const auto c = cat.column(q.table, q.column);
        // Each entry is "type/nullable/default". A converted column reads "5/1/0" in the tests
        // below: nullable, with the default 0.
        out << (c ? QStringLiteral("%1/%2/%3").arg(int(c->typeCode)).arg(c->nullable).arg(c->defaultSql)
                  : QStringLiteral("-"));
    }
    return out;
}

// Installs the instant clock as the pause clock, so pauses advance clock.now instead of waiting.
// TearDown removes it so nothing later keeps a pointer to this fixture's clock.
class ConvertTest : public ::testing::Test
{
protected:
    void SetUp() override { mend::setPauseClock(&clock); }
    void TearDown() override { mend::setPauseClock(nullptr); }
    InstantClock clock;
};

// The result of one child run. exitCode stays -1 when the child timed out, and out then reads
// "timeout".
struct ChildRun
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
};

// Runs TallexMend with the argument, several at once (one per argument), each killed after its
// statement count when one is given.
QList<ChildRun> runChildren(const QStringList& arguments, const QList<int>& killAfter)
{
    // Every child is started before any is waited for, so a batch runs at the same time.
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < arguments.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALLEX_MEND_TEST"), QStringLiteral("1"));
        // The offscreen platform lets the program run with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // value(i) gives 0 past the end of the list, and 0 means the child is not killed.
        if (killAfter.value(i) > 0)
            env.insert(QStringLiteral("TALLEX_KILL_AFTER_STATEMENT"), QString::number(killAfter.value(i)));
        p->setProcessEnvironment(env);
        // Each child gets exactly one argument, so a path with blanks reaches it in one piece.
        p->start(QStringLiteral(MEND_PROGRAM), {arguments.at(i)});
        procs.push_back(std::move(p));
    }
    QList<ChildRun> out;
    for (auto& p : procs) {
        ChildRun r;
        // After 60 seconds the child is killed and reaped. The "timeout" text is what callers
        // assert against.
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
            r.out = QStringLiteral("timeout");
        } else {
            // A killed child ends as a crash exit. Its exit code is recorded but only checked when
            // it did not crash.
            r.crashed = p->exitStatus() == QProcess::CrashExit;
            r.exitCode = p->exitCode();
            // Standard output carries the messages the tests look for, such as the "box: " line.
            r.out = QString::fromUtf8(p->readAllStandardOutput());
        }
        out << r;
    }
    return out;
}

ChildRun runChild(const QString& argument, int killAfter = 0)
{
    return runChildren({argument}, {killAfter}).first();
}

} // namespace

TEST_F(ConvertTest, TheOldStructureEndsDoubleWithEveryValue)
{
    fixtures::OldCompanyFile file;
    // Row 1 gets a fractional value and a whole one, so both kinds must come through the
    // conversion unchanged.
    fixtures::exec(file.path(),
                   QStringLiteral("UPDATE SInvSData SET Quantity = 2.5, ActualQty = 7 WHERE rowid = 1"));
    const QString values = fixtures::dumpValues(file.path(), mendtest::quantityPairs());
    {
        // The scope closes this recordset and its connection before the conversion starts.
        Recordset rs(mendtest::open(file.path()), QStringLiteral("SELECT Qty FROM ExpireCatg"));
        EXPECT_EQ(rs.field(QStringLiteral("Qty")).type(), DataType::Integer);
    }
    Recorder progress;
    mend::ConvertQuantities(file.path(), {&progress, true});

    EXPECT_EQ(quantityTypes(file.path()), QStringList(45, QStringLiteral("5/1/0")));
    EXPECT_EQ(fixtures::dumpValues(file.path(), mendtest::quantityPairs()), values);
    EXPECT_TRUE(mendtest::twinColumns(file.path()).isEmpty());
    const auto cnn = mendtest::open(file.path());
    // typeof shows the storage changed too: the integer 7 is now the real 7.0.
    EXPECT_EQ(cnn->scalar(QStringLiteral(
                  "SELECT typeof(Quantity) || ' ' || Quantity || ' ' || typeof(ActualQty) || ' ' "
                  "|| ActualQty FROM SInvSData WHERE rowid = 1")),
              Variant("real 2.5 real 7.0"));
    Recordset rs(cnn, QStringLiteral("SELECT Qty FROM ExpireCatg"));
    EXPECT_EQ(rs.field(QStringLiteral("Qty")).type(), DataType::Double);
    EXPECT_TRUE(checkDatabase(file.path(), false));

    // One column call per quantity column, with indexes 0 to 44 in the order of quantityColumns,
    // spread over two passes.
    ASSERT_EQ(progress.columns.size(), 45);
    EXPECT_EQ(progress.columns.first(), QStringLiteral("0 BInvData.Quantity"));
    EXPECT_EQ(progress.columns.last(), QStringLiteral("44 TransferData.ActualQty"));
    EXPECT_EQ(progress.last, 45);
    EXPECT_EQ(progress.passes, (QStringList{"1/2", "2/2"}));
    EXPECT_NEAR(clock.now, 7.0, 0.05); // the pauses, after the change
}

TEST_F(ConvertTest, MissingTablesColumnsAndLeftoverTwins)
{
    fixtures::OldStructureOptions o;
    // SMBillStock is left out of the file, and BInvData.Quantity and Category.RPoint are given
    // leftover twin columns.
    o.leaveOut = {QStringLiteral("SMBillStock")};
    o.twins = {{QStringLiteral("BInvData"), QStringLiteral("Quantity"), false},
               {QStringLiteral("Category"), QStringLiteral("RPoint"), true}};
    fixtures::OldCompanyFile file(o);
    {
        const auto cnn = mendtest::open(file.path());
        Catalog cat(cnn);
        cat.dropColumn(QStringLiteral("ToBillData"), QStringLiteral("ActualQty"));
    }
    QString values = fixtures::dumpValues(file.path(), mendtest::quantityPairs());
    // Before the run, Category.RPoint reads as <missing> and its values sit in RPoint_1. The test
    // expects the conversion to bring them under RPoint.
    QString rpoint = fixtures::dumpValues(file.path(), {{"Category", "RPoint_1"}});
    rpoint.replace(QStringLiteral("_1:"), QStringLiteral(":"));
    values.replace(QStringLiteral("Category.RPoint: <missing>"), rpoint);
    // The dropped ActualQty is expected back, holding 0 in each of the table's three rows.
    values.replace(QStringLiteral("ToBillData.ActualQty: <missing>"),
                   QStringLiteral("ToBillData.ActualQty: 0|0|0"));

    mend::ConvertQuantities(file.path(), {nullptr, false});
    QStringList expected(45, QStringLiteral("5/1/0"));
    // Only the missing table's columns stay "-": the conversion does not create a missing table.
    for (int i = 0; i < mend::quantityColumns().size(); ++i)
        if (mend::quantityColumns().at(i).table == QLatin1String("SMBillStock"))
            expected[i] = QStringLiteral("-");
    EXPECT_EQ(quantityTypes(file.path()), expected);
    EXPECT_EQ(fixtures::dumpValues(file.path(), mendtest::quantityPairs()), values);
    EXPECT_TRUE(mendtest::twinColumns(file.path()).isEmpty());
    const auto cnn = mendtest::open(file.path());
    EXPECT_FALSE(Catalog(cnn).hasTable(QStringLiteral("SMBillStock")));

    // A second run changes nothing at all.
    const QString schema = fixtures::dumpCatalog(file.path());
    // Both the catalog dump and the raw schema SQL must be identical after the second run.
    const QString text =
        cnn->scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_schema")).text();
    const QString after = fixtures::dumpValues(file.path(), mendtest::quantityPairs());
    mend::ConvertQuantities(file.path(), {nullptr, false});
    EXPECT_EQ(fixtures::dumpCatalog(file.path()), schema);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_schema")).text(), text);
    EXPECT_EQ(fixtures::dumpValues(file.path(), mendtest::quantityPairs()), after);
}

// A peer process keeps one connection open across the conversion and must see the new types
// through it without reopening.
TEST_F(ConvertTest, AnotherProcessKeepsItsConnectionAndReadsTheConvertedFile)
{
    fixtures::OldCompanyFile file;
    QProcess peer;
    peer.start(QStringLiteral(MEND_TEST_PEER), {file.path()});
    ASSERT_TRUE(peer.waitForReadyRead(20000));
    ASSERT_EQ(QString::fromUtf8(peer.readLine()).trimmed(), QStringLiteral("ready"));
    // Sends one SQL line to the peer and reads one answer line back.
    auto ask = [&](const char* sql) {
        peer.write(QByteArray(sql) + '\n');
        peer.waitForReadyRead(20000);
        return QString::fromUtf8(peer.readLine()).trimmed();
    };
    EXPECT_EQ(ask("SELECT typeof(Qty) FROM ExpireCatg WHERE rowid = 1"), QStringLiteral("integer"));
    {
        // The data layer's own peer holds a connection too, as the host does.
        const QString held = fixtures::dumpValues(file.path(), {{"ExpireCatg", "Qty"}});
        QProcess holder;
        holder.start(QStringLiteral(DATA_TEST_PEER), {QStringLiteral("hold"), file.path()});
        ASSERT_TRUE(holder.waitForReadyRead(20000));
        mend::ConvertQuantities(file.path(), {nullptr, false});
        // Closing its input lets the holder finish.
        holder.closeWriteChannel();
        holder.waitForFinished(20000);
        EXPECT_EQ(fixtures::dumpValues(file.path(), {{"ExpireCatg", "Qty"}}), held);
    }
    EXPECT_EQ(quantityTypes(file.path()), QStringList(45, QStringLiteral("5/1/0")));
    EXPECT_EQ(ask("SELECT typeof(Qty) FROM ExpireCatg WHERE rowid = 1"), QStringLiteral("real"));
    EXPECT_EQ(ask("SELECT count(*) FROM SInvSData"), QStringLiteral("3"));
    peer.closeWriteChannel();
    peer.waitForFinished(20000);
}

TEST_F(ConvertTest, TheProgramConvertsOrShowsWhyNot)
{
    testkit::TempDir dir;
    // A folder name with a blank checks that the path reaches the program whole.
    const QString folder = dir.file(QStringLiteral("with space"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = fixtures::makeOldStructureFile(folder);
    const ChildRun ok = runChild(QStringLiteral("/CONVERTQTY:") + path);
    EXPECT_EQ(ok.exitCode, 0) << ok.out.toStdString();
    EXPECT_EQ(quantityTypes(path), QStringList(45, QStringLiteral("5/1/0")));

    const QString missing = QDir(folder).filePath(QStringLiteral("NONE.MDB"));
    // A missing file and an empty path must both end without a crash, with a nonzero exit code and
    // a message box that names an error.
    for (const QString& arg : {QStringLiteral("/CONVERTQTY:") + missing, QStringLiteral("/CONVERTQTY:")}) {
        SCOPED_TRACE(arg.toStdString());
        const ChildRun r = runChild(arg);
        EXPECT_FALSE(r.crashed);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.out.startsWith(QLatin1String("box: "))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("Err:"))) << r.out.toStdString();
        // "/CONVERTQTY:" is 12 characters, so only the argument carrying a path is checked for the
        // path in the message.
        if (arg.size() > 12) {
            EXPECT_TRUE(r.out.contains(missing)) << r.out.toStdString();
        }
        EXPECT_FALSE(QFile::exists(missing));
    }
    // A failed run leaves no extra file in the folder, only the file the fixture made.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("OLD.MDB")});
}

TEST_F(ConvertTest, KilledMidwayTheFileIsOldOrConvertedNeverMixed)
{
    testkit::TempDir dir;
    const QString original = fixtures::makeOldStructureFile(dir.path());
    // Ordering by name makes equal schemas give equal text.
    auto schemaText = [](const QString& file) {
        return mendtest::open(file)
            ->scalar(QStringLiteral("SELECT group_concat(type || name || coalesce(sql, ''), ';') FROM "
                                    "(SELECT * FROM sqlite_schema ORDER BY name)"))
            .text();
    };
    const QString schema = schemaText(original);
    const QString values = fixtures::dumpValues(original, mendtest::quantityPairs());
    const QStringList oldTypes = quantityTypes(original);
    const QStringList converted(45, QStringLiteral("5/1/0"));
    int killed = 0;
    bool done = false;
    constexpr int batch = 4;
    // A few kill points spread over the whole run keep the suite short on small machines.
    constexpr int stride = 9;
    constexpr int offset = 0;
    // Each batch runs four children with kill points a stride apart: the first batch kills at 1,
    // 10, 19 and 28, and the next at 37, 46, 55 and 64. The loop ends once a child runs to
    // completion, or at 2000.
    for (int first = offset + 1; first < 2000 && !done; first += batch * stride) {
        QStringList args;
        QStringList paths;
        QList<int> ks;
        for (int k = first; k < first + batch * stride; k += stride) {
            const QString path = dir.file(QStringLiteral("RUN%1.MDB").arg(k));
            ASSERT_TRUE(QFile::copy(original, path));
            paths << path;
            args << QStringLiteral("/CONVERTQTY:") + path;
            ks << k;
        }
        const QList<ChildRun> runs = runChildren(args, ks);
        for (int i = 0; i < batch; ++i) {
            const ChildRun& r = runs.at(i);
            const QString& path = paths.at(i);
            const int k = ks.at(i);
            SCOPED_TRACE(k);
            ASSERT_NE(r.out, QStringLiteral("timeout"));
            // The file must pass the database check whatever statement the kill fell on.
            ASSERT_TRUE(checkDatabase(path, false));
            const QStringList types = quantityTypes(path);
            EXPECT_TRUE(types == oldTypes || types == converted);
            EXPECT_EQ(fixtures::dumpValues(path, mendtest::quantityPairs()), values);
            // A child that was not killed passed its last statement before its kill point, so it
            // must have finished the conversion. The rest of its batch is still checked before the
            // loop ends.
            if (!r.crashed) {
                EXPECT_EQ(r.exitCode, 0);
                EXPECT_EQ(types, converted);
                done = true;
            } else {
                ++killed;
                // A killed run leaves the schema text exactly as the original's.
                EXPECT_EQ(schemaText(path), schema); // nothing of the change is left
                // Every other killed file is converted again in process, to show a later run
                // completes it with the values intact.
                if (killed % 2 == 1) {
                    // A conversion run afterwards completes it.
                    mend::ConvertQuantities(path, {nullptr, false});
                    EXPECT_EQ(quantityTypes(path), converted);
                    EXPECT_EQ(fixtures::dumpValues(path, mendtest::quantityPairs()), values);
                }
            }
            QFile::remove(path);
        }
    }
    EXPECT_TRUE(done);
    // More than eight kills means kill points landed across the run, not only at its start.
    EXPECT_GT(killed, 8);
    std::printf("killed at %d statements\n", killed);
}
