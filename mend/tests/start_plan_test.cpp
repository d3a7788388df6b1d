// TallexMend's command line: the mode it picks and the calls it makes, recorded by fakes.
#include "mend/mend_runs.h"
#include "mend/start_plan.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Records what a run does to its window: whether showWindow was called and every progress value in
// order, so a case can check that a hidden plan never shows the window.
struct PlanWindow final : mend::MendWindow
{
    bool shown = false;
    QList<int> progress;
    void showWindow() override { shown = true; }
    void setProgress(int twips) override { progress << twips; }
};

// Replaces each file operation with an entry in calls, so a case's expected list is the exact
// order and arguments start() chose; ConvertQuantities returns 0, the value the loop expects
// start() to hand back.
class FakeRuns final : public mend::MendRuns
{
public:
    using MendRuns::MendRuns;
    QStringList calls;
    void ScanFiles() override { calls << QStringLiteral("scan"); }
    void Copy_Files_From_Archive() override { calls << QStringLiteral("archive"); }
    void CompactFile(const QString& p) override { calls << QStringLiteral("compact ") + p; }
    void UpgradeFile(const QString& p) override { calls << QStringLiteral("upgrade ") + p; }
    int ConvertQuantities(const QString& p) override
    {
        calls << QStringLiteral("convert ") + p;
        return 0;
    }
};

struct Case
{
    const char* name;
    QStringList args; // "<dir>" stands for the test folder
    bool hidden;
    QStringList calls; // "<dir>" as above
};

// Takes the list by value, so the Case keeps its placeholder for the next run; with dir "/tmp/t",
// "compact <dir>/a.MDB" becomes "compact /tmp/t/a.MDB".
QStringList fill(QStringList list, const QString& dir)
{
    for (QString& s : list)
        s.replace(QStringLiteral("<dir>"), dir);
    return list;
}

} // namespace

TEST(StartPlanTest, EachCommandLinePicksItsModeAndCalls)
{
    testkit::TempDir tmp;
    const QString dir = tmp.path();
    // A folder of two data files (letter case of the extension aside) and a text file, and a
    // folder whose path holds the option's text.
    // The data files are company files: anything else is refused before it is compacted.
    const fixtures::CompanyFile company;
    // The folder cases expect only a.MDB and b.mdb, in that order; notes.txt and the c.MDB in the
    // subfolder appear in no expected list.
    for (const char* f : {"a.MDB", "b.mdb"})
        ASSERT_TRUE(QFile::copy(company.path(), dir + QStringLiteral("/") + QLatin1String(f)));
    ASSERT_TRUE(QFile(dir + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly));
    // The subfolder's name equals the option, so one case checks that the word inside a path
    // neither stops compaction nor hides the window.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/NoCompact/data")));
    ASSERT_TRUE(QFile::copy(company.path(), dir + QStringLiteral("/NoCompact/data/c.MDB")));

    // The arguments are joined with spaces before anything is read, so a path split by a shell
    // comes back whole. After /F: the rest of the line, " /NoCompact" included, is the file path,
    // yet the word still hides the window. An unknown option, a lower-case /f:, a lone /F: or a
    // lone /NoCompact runs nothing.
    const QList<Case> cases = {
        {"empty", {}, false, {"scan", "archive"}},
        {"conversion, one argument", {"/CONVERTQTY:/d/a b.MDB"}, false, {"convert /d/a b.MDB"}},
        {"conversion, split by a shell", {"/CONVERTQTY:/d/a", "b.MDB"}, false, {"convert /d/a b.MDB"}},
        {"conversion before /F:", {"/CONVERTQTY:/F:x"}, false, {"convert /F:x"}},
        {"one file", {"/F:/d/a.MDB"}, false, {"compact /d/a.MDB", "upgrade /d/a.MDB", "archive"}},
        {"/F: alone", {"/F:"}, false, {}},
        {"folder",
         {"<dir>"},
         false,
         {"compact <dir>/a.MDB", "upgrade <dir>/a.MDB", "compact <dir>/b.mdb", "upgrade <dir>/b.mdb"}},
        {"folder with its slash",
         {"<dir>/"},
         false,
         {"compact <dir>/a.MDB", "upgrade <dir>/a.MDB", "compact <dir>/b.mdb", "upgrade <dir>/b.mdb"}},
        {"folder, no compaction",
         {"<dir>", "/NoCompact"},
         true,
         {"upgrade <dir>/a.MDB", "upgrade <dir>/b.mdb"}},
        {"the word inside a path",
         {"<dir>/NoCompact/data"},
         false,
         {"compact <dir>/NoCompact/data/c.MDB", "upgrade <dir>/NoCompact/data/c.MDB"}},
        {"/NoCompact alone", {"/NoCompact"}, true, {}},
        {"unknown option", {"/X"}, false, {}},
        {"one file and the word",
         {"/F:/d/a.MDB", "/NoCompact"},
         true,
         {"compact /d/a.MDB /NoCompact", "upgrade /d/a.MDB /NoCompact", "archive"}},
        {"prefix in another case", {"/f:/d/a.MDB"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = fill(c.args, dir);
        const mend::StartPlan plan = mend::decideStart(args);
        // The plan keeps the arguments rejoined with single spaces, and that text is what the runs
        // are built with.
        EXPECT_EQ(plan.commandLine, args.join(u' '));
        EXPECT_EQ(plan.hidden, c.hidden);
        PlanWindow window;
        FakeRuns runs(window, plan.commandLine);
        EXPECT_EQ(runs.start(plan), 0);
        EXPECT_EQ(runs.calls, fill(c.calls, dir));
        // Visibility is only checked when something ran; the cases that call nothing set no
        // expectation for the window.
        if (!c.calls.isEmpty()) {
            EXPECT_EQ(window.shown, !c.hidden);
        }
    }
}

TEST(StartPlanTest, TheFolderIsTheCommandLineLessTheWord)
{
    // The folder path gets a trailing slash, split pieces are rejoined, and /NoCompact is taken
    // out wherever it stands, so "/NoCompact /srv/x" gives "/srv/x/".
    EXPECT_EQ(mend::decideStart({"/srv/files"}).path, QStringLiteral("/srv/files/"));
    EXPECT_EQ(mend::decideStart({"/srv/my", "files", "/NoCompact"}).path, QStringLiteral("/srv/my files/"));
    EXPECT_FALSE(mend::decideStart({"/srv/my", "files", "/NoCompact"}).compact);
    EXPECT_EQ(mend::decideStart({"/NoCompact", "/srv/x"}).path, QStringLiteral("/srv/x/"));
    EXPECT_EQ(mend::decideStart({"/NoCompact"}).mode, mend::StartPlan::Mode::Nothing);
    EXPECT_EQ(mend::decideStart({"/F:"}).mode, mend::StartPlan::Mode::Nothing);
    EXPECT_EQ(mend::decideStart({}).mode, mend::StartPlan::Mode::Scan);
}

TEST(StartPlanTest, TheBarShowsTheShareOfFilesDone)
{
    // The expected values fit done × 6000 / total with the fraction dropped: 1 of 3 gives 2000,
    // and 2 of 7 gives 12000 / 7 = 1714.28, so 1714. A total of zero gives 0.
    EXPECT_EQ(mend::progressTwips(0, 2), 0);
    EXPECT_EQ(mend::progressTwips(1, 2), 3000);
    EXPECT_EQ(mend::progressTwips(1, 3), 2000);
    EXPECT_EQ(mend::progressTwips(2, 7), 1714); // the fraction cut off
    EXPECT_EQ(mend::progressTwips(0, 0), 0);
}
