// TallexMend killed with SIGKILL, or failing, at chosen points of "/F:": the compaction, the
// upgrade's statements and the archive move. The data file always opens whole, keeps its
// permissions and group, and the next run completes it.
#include "mend/mend_runs.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "platform/data/compaction.h"
#include "platform/store/settings_store.h"
#include "testkit/testkit.h"
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The result of one run: killed is true on a crash exit, which includes a SIGKILL the program
// sends itself at an injection point.
struct Outcome
{
    bool killed = false;
    int exitCode = -1;
    QString out;
};

// Starts the program with the test flags and then the caller's extra variables, which are inserted
// last and so can override them. It waits up to 120 seconds; on timeout it kills the child,
// records a test failure and returns the default Outcome.
Outcome runMend(const QStringList& args, const QMap<QString, QString>& extra)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLEX_MEND_TEST", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MEND_PROGRAM), args);
    Outcome o;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "TallexMend did not end";
        return o;
    }
    o.killed = p.exitStatus() == QProcess::CrashExit;
    o.exitCode = p.exitCode();
    // Only standard output is read; standard error is not merged into out.
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    return o;
}

// Every table's row count, the report work tables aside (the upgrade empties them).
QMap<QString, qint64> rowCounts(const QString& path, const QStringList& tables)
{
    const auto cnn = Connection::open(path); // read-write: a hot journal is rolled back first
    QMap<QString, qint64> out;
    for (const QString& t : tables)
        out[t] = cnn->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)).toString().toLongLong();
    return out;
}

// Lists every catalog table except Report_D and Report_H.
QStringList tablesOf(const QString& path)
{
    const auto cnn = Connection::open(path);
    Catalog cat(cnn);
    QStringList out;
    for (const QString& t : cat.tables())
        if (t != "Report_D" && t != "Report_H") out << t;
    return out;
}

// Holds the permission bits and the owning group; the defaulted == lets EXPECT_EQ compare them.
struct FileMode
{
    mode_t mode = 0;
    gid_t gid = 0;
    bool operator==(const FileMode&) const = default;
};

// Masks st_mode with 07777, dropping the file-type bits and keeping permissions plus setuid,
// setgid and sticky. The result of stat is not checked, so a missing file yields mode 0 and group
// 0, which will not match the recorded values.
FileMode modeOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_mode & 07777, st.st_gid};
}

// A catalog dump followed by the values of chosen columns, compared as one string, so any
// difference in structure or in those values fails.
QString finalState(const QString& path)
{
    return fixtures::dumpCatalog(path) + fixtures::dumpValues(path, {{"SInvSData", "CostPrice"},
                                                                     {"SInvSData", "Description"},
                                                                     {"SaleMen", "ComsionFunds"},
                                                                     {"Category", "CategoryNo"},
                                                                     {"GaidDetails", "Details"},
                                                                     {"Logo", "ID"}});
}

class MendKillTest : public ::testing::Test
{
protected:
    // The old-structure file is built once for the suite; tests work only on copies made by place,
    // so s_old itself is never run on.
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        s_old = fixtures::makeOldStructureFile(s_dir->path());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // A copy of the old file, in a group of its own and readable by the group only.
    static QString place(const QString& path)
    {
        // Parent folders are created so place can target the data and archive subfolders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(s_old, path));
        const QByteArray native = QFile::encodeName(path);
        EXPECT_EQ(::chmod(native.constData(), 0640), 0);
        // uid -1 leaves the owner unchanged and only the group is set, to 2.
        if (::chown(native.constData(), uid_t(-1), 2) != 0) {
            // Without the right to change the group the file keeps ours; the check still holds.
        }
        return path;
    }
    static testkit::TempDir* s_dir;
    static QString s_old;
};
testkit::TempDir* MendKillTest::s_dir = nullptr;
QString MendKillTest::s_old;

} // namespace

TEST_F(MendKillTest, KilledOrFailingAnywhereTheFileStaysWholeAndTheNextRunCompletesIt)
{
    testkit::TempDir refDir;
    // The reference copy goes through one uninterrupted run; its final state is what every
    // interrupted copy must reach after one more run.
    const QString reference = place(refDir.file("X.MDB"));
    const QStringList tables = tablesOf(reference);
    const QMap<QString, qint64> rows = rowCounts(reference, tables);
    const FileMode mode = modeOf(reference);
    ASSERT_FALSE(runMend({"/F:" + reference}, {}).killed);
    const QString want = finalState(reference);
    EXPECT_EQ(modeOf(reference), mode);

    struct Point
    {
        const char* name;
        QMap<QString, QString> env;
        bool kill;
    };
    // kill true expects a crash exit; the failure point expects the program to end normally after
    // reporting an error.
    const QList<Point> points = {
        {"during VACUUM INTO", {{"TALLEX_KILL_AT", "compact-vacuum"}}, true},
        {"after the copy, before the rename", {{"TALLEX_KILL_AT", "compact-copied"}}, true},
        {"after the rename", {{"TALLEX_KILL_AT", "compact-renamed"}}, true},
        {"upgrade statement 3", {{"TALLEX_KILL_AFTER_STATEMENT", "3"}}, true},
        {"upgrade statement 40", {{"TALLEX_KILL_AFTER_STATEMENT", "40"}}, true},
        {"upgrade statement 150", {{"TALLEX_KILL_AFTER_STATEMENT", "150"}}, true},
        {"a failure after the copy", {{"TALLEX_FAIL_AT", "compact-copied"}}, false},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        testkit::TempDir dir;
        const QString path = place(dir.file("X.MDB"));
        const Outcome o = runMend({"/F:" + path}, p.env);
        EXPECT_EQ(o.killed, p.kill) << o.out.toStdString();
        // The path opens and holds every row (the original or the whole compacted copy).
        EXPECT_EQ(rowCounts(path, tables), rows);
        EXPECT_TRUE(checkDatabase(path, false));
        EXPECT_EQ(modeOf(path), mode);
        // Only X.MDB may count as a data file; a leftover compaction copy would add a second
        // entry.
        EXPECT_EQ(mend::MendRuns::listDataFiles(dir.path()), QStringList{"X.MDB"});
        if (!p.kill) {
            // The failure's box; the original stays and its temporary copy is gone.
            EXPECT_TRUE(o.out.contains(QStringLiteral("خطأ رقم:75"))) << o.out.toStdString();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"X.MDB"});
        }
        // The rerun has no injection point and must bring the file to the same state as the
        // reference.
        const Outcome again = runMend({"/F:" + path}, {});
        EXPECT_FALSE(again.killed);
        EXPECT_EQ(finalState(path), want);
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"X.MDB"});
    }
}

TEST_F(MendKillTest, AMoveKilledAtEachStepLeavesACompleteCopyOfEveryFile)
{
    // Each move kill point is tried both with and without a file named X.MDB already in the data
    // folder.
    for (const char* point : {"move-copied", "move-renamed"}) {
        for (const bool clash : {false, true}) {
            SCOPED_TRACE(std::string(point) + (clash ? " replace" : " new"));
            testkit::TempDir dir;
            const QString data = dir.file("data"), archive = dir.file("archive");
            const QString one = place(data + "/Y.MDB");
            // X.MDB is placed in the archive folder; with a clash, a file of the same name also
            // sits in the data folder.
            place(archive + "/X.MDB");
            if (clash) place(data + "/X.MDB");
            testkit::TempDir root;
            {
                // The settings are written under a temporary root and the variable is then
                // restored, so the test process keeps its own settings root; the child receives
                // the root through its environment.
                const QByteArray old = qgetenv("TALLEX_SETTINGS_ROOT");
                qputenv("TALLEX_SETTINGS_ROOT", root.path().toLocal8Bit());
                SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
                s.setValue("Setting", "Path_Files", data + "/");
                s.setValue("Setting", "Path_Archive", archive + "/");
                qputenv("TALLEX_SETTINGS_ROOT", old);
            }
            // TALLEX_MEND_REPLACE is set for both cases, including the one with a clash in the
            // data folder.
            const Outcome o = runMend({"/F:" + one}, {{"TALLEX_KILL_AT", point},
                                                      {"TALLEX_SETTINGS_ROOT", root.path()},
                                                      {"TALLEX_MEND_REPLACE", "1"}});
            EXPECT_TRUE(o.killed) << o.out.toStdString();
            const bool inArchive = QFile::exists(archive + "/X.MDB");
            const bool inData = QFile::exists(data + "/X.MDB");
            // At least one folder must hold X.MDB, and each copy present must pass the database
            // check.
            EXPECT_TRUE(inArchive || inData);
            if (inArchive) {
                EXPECT_TRUE(checkDatabase(archive + "/X.MDB", false));
            }
            if (inData) {
                EXPECT_TRUE(checkDatabase(data + "/X.MDB", false));
            }
            // After the rename step, the copy in the data folder must already have IsArchive set
            // to -1.
            if (QLatin1String(point) == QLatin1String("move-renamed")) {
                EXPECT_EQ(
                    Connection::open(data + "/X.MDB")->scalar("SELECT IsArchive FROM SysInfo").toString(),
                    "-1");
            }
            EXPECT_TRUE(checkDatabase(one, false));
            QStringList want = {"X.MDB", "Y.MDB"};
            // The data folder holds X.MDB and Y.MDB, except when there was no clash and X.MDB is
            // not in the data folder; then only Y.MDB is there.
            if (!clash && !inData) want = {"Y.MDB"};
            EXPECT_EQ(mend::MendRuns::listDataFiles(data), want);
        }
    }
}
