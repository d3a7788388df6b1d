// The runs over files: the scan's folders, files in use by another process, the hold from the
// compaction to the end of the upgrade, and the archive move.
#include "mend/mend_runs.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "platform/data/file_lock.h"
#include "platform/data/foreign_file.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "testkit/sqlite_shell.h"
#include "testkit/testkit.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace platform;
using platform::ui::TestDriver;

namespace {

using mendtest::InstantClock;
using mendtest::checksum;
using mendtest::inode;


struct RecordingWindow final : mend::MendWindow
{
    bool shown = false;
    QList<int> progress;
    void showWindow() override { shown = true; }
    void setProgress(int twips) override { progress << twips; }
};

QString ask(const QString& path, const QString& sql)
{
    const auto cnn = Connection::open(path);
    const Variant v = cnn->scalar(sql);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}



QString probe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(DATA_TEST_PEER), {QStringLiteral("probe"), path});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Another process holding a connection to the file, as the host does.
class Holder
{
public:
    explicit Holder(const QString& path)
    {
        m_p.start(QStringLiteral(DATA_TEST_PEER), {QStringLiteral("hold"), path});
        m_p.waitForReadyRead(20000);
        m_ready = m_p.readAllStandardOutput().contains("ready");
    }
    ~Holder() { release(); }
    bool ready() const { return m_ready; }
    void release()
    {
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.closeWriteChannel();
        m_p.waitForFinished(20000);
    }

private:
    QProcess m_p;
    bool m_ready = false;
};

// Answers the boxes as a user who says Yes to the question and Cancel to an error.
void answerLikeAUser()
{
    TestDriver::setMessageBoxHandler([](const ui::ShownBox& box) {
        switch (box.buttons & 7) {
        case ui::vbYesNo:
            return int(ui::vbYes);
        case ui::vbRetryCancel:
            return int(ui::vbCancel);
        default:
            return int(ui::vbOK);
        }
    });
}

QStringList prompts()
{
    QStringList out;
    for (const ui::ShownBox& b : TestDriver::shown())
        out << b.prompt;
    return out;
}

class FileRunsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One upgraded old-structure file, copied for each case.
        s_dir = new testkit::TempDir;
        s_template = fixtures::makeOldStructureFile(s_dir->path());
        InstantClock clock;
        mend::setPauseClock(&clock);
        mend::MendWindow w;
        mend::MendRuns(w).UpgradeFile(s_template);
        mend::setPauseClock(nullptr);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        mend::setPauseClock(&clock);
        TestDriver::reset();
    }
    void TearDown() override
    {
        TestDriver::reset();
        mend::setPauseClock(nullptr);
    }
    static QString copyTo(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(s_template, path));
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        return path;
    }
    // X.MDB in a data folder and in an archive folder, both named in the program's settings (under
    // the settings root the caller keeps).
    static void makeArchiveFolders(const QString& data, const QString& archive)
    {
        copyTo(data + "/X.MDB");
        copyTo(archive + "/X.MDB");
        SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
        s.setValue("Setting", "Path_Files", data + "/");
        s.setValue("Setting", "Path_Archive", archive + "/");
    }
    // An archive move as a user meets it: answered like a user, with a data folder and an archive
    // folder holding X.MDB each, named by fresh settings.
    struct ArchiveMove
    {
        ArchiveMove()
        {
            TestDriver::reset();
            answerLikeAUser();
            makeArchiveFolders(data, archive);
        }
        testkit::ScopedSettingsRoot root;
        testkit::TempDir dir;
        const QString data = dir.file("data"), archive = dir.file("archive");
        RecordingWindow w;
        mend::MendRuns runs{w};
    };
    InstantClock clock;
    static testkit::TempDir* s_dir;
    static QString s_template;
};
testkit::TempDir* FileRunsTest::s_dir = nullptr;
QString FileRunsTest::s_template;

class RecordingRuns final : public mend::MendRuns
{
public:
    using MendRuns::MendRuns;
    QStringList calls;
    void CompactFile(const QString& p) override { calls << QStringLiteral("compact ") + p; }
    void UpgradeFile(const QString& p) override { calls << QStringLiteral("upgrade ") + p; }
};

} // namespace

TEST_F(FileRunsTest, TheScanTakesEachFolderOnceHoweverItIsNamed)
{
    testkit::ScopedSettingsRoot root;
    testkit::TempDir dir;
    const QString d = dir.file("data"), a = dir.file("archive"), r = dir.file("recent"),
                  upper = dir.file("DATA");
    for (const QString& f : {d, a, r, upper})
        QDir().mkpath(f);
    ASSERT_TRUE(QFile::link(d, dir.file("link")));
    for (const QString& f : {d + "/d1.MDB", a + "/a1.mdb", r + "/r1.MDB", r + "/r2.MDB", upper + "/u1.MDB"})
        copyTo(f);
    QFile(r + "/x.txt").open(QIODevice::WriteOnly);
    SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
    s.setValue("Setting", "Path_Files", d + "/");
    s.setValue("Setting", "Path_Archive", a); // without its slash: one is put between
    s.setValue("Recent", "1", r + "/r1.MDB");
    s.setValue("Recent", "2", r + "/r2.MDB");
    s.setValue("Recent", "3", dir.file("link") + "/d1.MDB"); // the data folder again
    s.setValue("Recent", "4", upper + "/u1.MDB");            // another folder on this file system
    RecordingWindow w;
    RecordingRuns runs(w);
    runs.ScanFiles();
    const QStringList want = {"compact " + d + "/d1.MDB",     "upgrade " + d + "/d1.MDB",
                              "compact " + a + "/a1.mdb",     "upgrade " + a + "/a1.mdb",
                              "compact " + r + "/r1.MDB",     "upgrade " + r + "/r1.MDB",
                              "compact " + r + "/r2.MDB",     "upgrade " + r + "/r2.MDB",
                              "compact " + upper + "/u1.MDB", "upgrade " + upper + "/u1.MDB"};
    EXPECT_EQ(runs.calls, want);
    EXPECT_EQ(w.progress, (QList<int>{0, 0, 0, 3000, 0}));
}

TEST_F(FileRunsTest, AFileHeldElsewhereIsRefusedUntilItsUserClosesIt)
{
    testkit::TempDir dir;
    const QString path = copyTo(dir.file("X.MDB"));
    const QByteArray before = checksum(path);
    const ino_t firstInode = inode(path);
    auto holder = std::make_unique<Holder>(path);
    ASSERT_TRUE(holder->ready());
    RecordingWindow w;
    mend::MendRuns runs(w);

    TestDriver::queueAnswer(ui::vbCancel);
    runs.CompactFile(path);
    ASSERT_EQ(TestDriver::shown().size(), 1);
    // Our sentence alone after the path: the engine's English "File already in use" is not shown.
    EXPECT_EQ(prompts()[0], path + "\r\n" + QString::fromUtf8(mend::kInUseText));
    EXPECT_FALSE(runs.holds(path));

    TestDriver::queueAnswer(ui::vbCancel);
    runs.UpgradeFile(path);
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(prompts()[1], path + "\r\nErr:70\r\n" + QString::fromUtf8(mend::kInUseText));
    EXPECT_EQ(checksum(path), before);
    EXPECT_EQ(inode(path), firstInode);

    // Retry once the other user has closed the file.
    TestDriver::setMessageBoxHandler([&](const ui::ShownBox&) {
        holder->release();
        return int(ui::vbRetry);
    });
    runs.CompactFile(path);
    EXPECT_EQ(TestDriver::shown().size(), 3);
    EXPECT_EQ(inode(path), firstInode); // compacted in place: the file stays the same file
    EXPECT_TRUE(runs.holds(path));
    // Between the compaction and the end of the upgrade, others find the file in use.
    EXPECT_EQ(probe(path), "inuse");
    runs.UpgradeFile(path);
    EXPECT_FALSE(runs.holds(path));
    EXPECT_EQ(probe(path), "free");
    EXPECT_TRUE(checkDatabase(path, false));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"X.MDB"});
}

// Another program (the sqlite3 shell, which knows nothing of our own lock) in the middle of a
// transaction: the compaction reports the file in use and leaves it alone, and the other
// program's commit still lands in the file.
TEST_F(FileRunsTest, AFileAnotherProgramIsUsingIsNotCompacted)
{
    struct Case
    {
        const char* name;
        const char* begin;
        const char* answer;
    };
    const Case cases[] = {
        {"write transaction", "BEGIN IMMEDIATE; CREATE TABLE Other (V TEXT); INSERT INTO Other VALUES ('kept');", ""},
        {"read transaction", "BEGIN; SELECT count(*) > 0 FROM sqlite_schema;", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::clearShown();
        testkit::TempDir dir;
        const QString path = copyTo(dir.file("X.MDB"));
        const QByteArray before = checksum(path);
        const ino_t firstInode = inode(path);
        RecordingWindow w;
        mend::MendRuns runs(w);
        testkit::SqliteShell other(path);
        EXPECT_EQ(other.run(QString::fromUtf8(c.begin)), QString::fromUtf8(c.answer));
        TestDriver::queueAnswer(ui::vbCancel);
        runs.CompactFile(path);
        ASSERT_EQ(TestDriver::shown().size(), 1);
        EXPECT_EQ(prompts()[0], path + "\r\n" + QString::fromUtf8(mend::kInUseText));
        EXPECT_FALSE(runs.holds(path));
        EXPECT_EQ(inode(path), firstInode);
        // The upgrade that follows in a run refuses the file the same way, before any step: no
        // step half done, and no engine's "database is locked".
        TestDriver::queueAnswer(ui::vbCancel);
        runs.UpgradeFile(path);
        ASSERT_EQ(TestDriver::shown().size(), 2);
        EXPECT_TRUE(prompts()[1].startsWith(path + "\r\n")) << prompts()[1].toStdString();
        EXPECT_TRUE(prompts()[1].endsWith(QString::fromUtf8(mend::kInUseText))) << prompts()[1].toStdString();
        EXPECT_FALSE(prompts()[1].contains(QStringLiteral("locked")));
        EXPECT_FALSE(runs.holds(path));
        EXPECT_EQ(other.run(QStringLiteral("COMMIT;")), QString());
        if (c.answer[0] == 0) {
            EXPECT_EQ(other.run(QStringLiteral("SELECT V FROM Other;")), QStringLiteral("kept"));
        } else {
            EXPECT_EQ(checksum(path), before);
        }
    }
}

// Another program's database under a data file's name is refused with our sentence, unchanged: no
// step runs on it (each would fail with the engine's "no such table", or add our tables to it).
TEST_F(FileRunsTest, AnotherProgramsDatabaseIsNoCompanyFileAndStaysAsItIs)
{
    testkit::TempDir dir;
    const QString path = dir.file("X.MDB");
    {
        platform::OpenOptions o;
        o.create = true;
        Connection::open(path, o)->execute(QStringLiteral("CREATE TABLE Notes (T TEXT)"));
    }
    const QByteArray before = checksum(path);
    RecordingWindow w;
    mend::MendRuns runs(w);
    TestDriver::queueAnswer(ui::vbOK);
    runs.UpgradeFile(path);
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(prompts()[0], path + QStringLiteral("\r\nالملف ليس ملف بيانات شركة."));
    EXPECT_EQ(checksum(path), before);
    EXPECT_FALSE(runs.holds(path));
}

// A file under a data file's name that is no company data file (empty, text, another program's
// database) is refused with our sentence and stays byte for byte as it was, in a folder run, with
// or without compaction, and in a run on the one file; the company file beside it is done.
TEST_F(FileRunsTest, FilesThatAreNoCompanyFilesAreRefusedAndLeftAsTheyAre)
{
    testkit::ScopedSettingsRoot root;
    testkit::TempDir dir;
    const QString folder = dir.file("data");
    QDir().mkpath(folder);
    const QString empty = folder + "/EMPTY.MDB", text = folder + "/TEXT.MDB", other = folder + "/OTHER.MDB";
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, but long enough to have a header's worth of bytes\n");
    }
    {
        platform::OpenOptions o;
        o.create = true;
        Connection::open(other, o)->executeScript(
            QStringLiteral("CREATE TABLE SysInfo (IsArchive INTEGER); CREATE TABLE CardAcc (AccNo TEXT)"));
    }
    const QString good = copyTo(folder + "/X.MDB");
    const QStringList foreign = {empty, other, text};
    QMap<QString, QByteArray> before;
    for (const QString& f : foreign)
        before[f] = checksum(f);
    auto expectRefusedUnchanged = [&](const QStringList& files) {
        QStringList want;
        for (const QString& f : files)
            want << f + QStringLiteral("\r\nالملف ليس ملف بيانات شركة.");
        EXPECT_EQ(prompts(), want);
        for (const QString& f : foreign) {
            EXPECT_EQ(checksum(f), before[f]) << f.toStdString();
            EXPECT_FALSE(QFileInfo::exists(f + "-journal")) << f.toStdString();
        }
        EXPECT_EQ(QFileInfo(empty).size(), 0);
    };
    // Runs a plan afresh; answers the exit code.
    auto run = [](mend::StartPlan::Mode mode, const QString& path, bool compact, bool unattended) {
        TestDriver::clearShown();
        RecordingWindow w;
        mend::MendRuns runs(w);
        runs.setUnattended(unattended);
        mend::StartPlan plan;
        plan.mode = mode;
        plan.path = path;
        plan.compact = compact;
        return runs.start(plan);
    };
    answerLikeAUser();
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "folder run" : "folder run without compaction");
        ask(good, "UPDATE SysInfo SET LastCompact = ''");
        run(mend::StartPlan::Mode::Folder, folder + "/", compact, false);
        expectRefusedUnchanged(foreign);
        EXPECT_NE(ask(good, "SELECT LastCompact FROM SysInfo"), QString()); // the company file was done
    }
    for (const QString& f : foreign) {
        SCOPED_TRACE("run on one file");
        run(mend::StartPlan::Mode::File, f, true, false);
        expectRefusedUnchanged({f});
    }
    // Unattended, the refusal is a skip and the exit code says so.
    EXPECT_EQ(run(mend::StartPlan::Mode::File, empty, true, true), 1);
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

// From the copy of an archive file to its removal, no other program (the sqlite3 shell) reads or
// writes it, so nothing it commits can be lost with the removed file.
TEST_F(FileRunsTest, TheArchiveMoveKeepsOtherProgramsOutOfTheArchiveFile)
{
    ArchiveMove m;
    const QString &data = m.data, &archive = m.archive;
    QStringList seen;
    m.runs.askReplace = [&](const QString&, QString&) {
        testkit::SqliteShell other(archive + "/X.MDB");
        seen << other.run(QStringLiteral("SELECT count(*) FROM sqlite_schema;"))
             << other.run(QStringLiteral("BEGIN IMMEDIATE;"));
        return QStringLiteral("1");
    };
    m.runs.Copy_Files_From_Archive();
    ASSERT_EQ(seen.size(), 2);
    for (const QString& answer : seen)
        EXPECT_TRUE(answer.contains(QStringLiteral("locked"))) << answer.toStdString();
    EXPECT_FALSE(QFile::exists(archive + "/X.MDB"));
    EXPECT_EQ(ask(data + "/X.MDB", "SELECT IsArchive FROM SysInfo"), "-1");
}

// A copy the disk refuses part-way (a file-size limit standing in for a full disk): the box says
// which file could not be written and the system's reason, and both files stay whole.
TEST_F(FileRunsTest, TheArchiveMoveToldOfAFailedWriteLeavesBothFiles)
{
    ArchiveMove m;
    const QString &data = m.data, &archive = m.archive;
    ASSERT_GT(QFileInfo(archive + "/X.MDB").size(), 20000);
    const QByteArray dataBefore = checksum(data + "/X.MDB");
    // From the replace answer on (the archive file compacted and upgraded by then), files may not
    // grow past 20,000 bytes.
    {
        testkit::FileSizeLimit limit;
        m.runs.askReplace = [&](const QString&, QString&) {
            limit.limit(20000);
            return QStringLiteral("1");
        };
        m.runs.Copy_Files_From_Archive();
    }
    const QString told = QStringLiteral("تعذرت الكتابة في الملف : ") + data + "/X.MDB\r\n" +
                         QString::fromLocal8Bit(std::strerror(EFBIG));
    const QStringList shown = prompts(); // one list: both ends of the search must be of the same one
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& p) {
        return p.contains(told);
    })) << prompts().join("\n---\n").toStdString();
    EXPECT_EQ(checksum(data + "/X.MDB"), dataBefore);
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("X.MDB")});
    EXPECT_EQ(ask(archive + "/X.MDB", "SELECT IsArchive FROM SysInfo"), "-1");
}

namespace {

struct ArchiveCase
{
    const char* name;
    QStringList answers; // "1", "2:<name>", "3" or "" (closed)
    const char* movedTo; // the data folder's file holding the archive file, "" when not moved
    int refusals;        // copy-as names refused
};

} // namespace

TEST_F(FileRunsTest, TheArchiveMoveAsksOnAClashAndActsOnTheAnswer)
{
    const QList<ArchiveCase> cases = {
        {"replace", {"1"}, "X.MDB", 0},
        {"copy as an edited name", {"2:Y.MDB"}, "Y.MDB", 0},
        {"ignore", {"3"}, "", 0},
        {"closed", {""}, "", 0},
        {"names refused, then ignore", {"2:a/b.MDB", "2:..", "2:", "2:archive_1_x.mdb", "3"}, "", 4},
    };
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::reset();
        answerLikeAUser();
        testkit::ScopedSettingsRoot root;
        testkit::TempDir dir;
        const QString data = dir.file("data"), archive = dir.file("archive");
        makeArchiveFolders(data, archive);
        copyTo(data + "/Archive_1_X.MDB");
        copyTo(data + "/Archive_2_X.MDB");
        const QByteArray dataX = checksum(data + "/X.MDB");
        RecordingWindow w;
        mend::MendRuns runs(w);
        QStringList proposals;
        int asked = 0;
        runs.askReplace = [&](const QString& existing, QString& name) {
            EXPECT_EQ(existing, "X.MDB");
            proposals << name;
            QString a = c.answers.value(asked++, "3");
            if (a.startsWith("2:")) {
                name = a.mid(2);
                return QStringLiteral("2");
            }
            return a;
        };
        runs.Copy_Files_From_Archive();
        EXPECT_TRUE(w.shown);
        EXPECT_EQ(asked, c.answers.size());
        ASSERT_FALSE(proposals.isEmpty());
        EXPECT_EQ(proposals.first(), "Archive_3_X.MDB");
        EXPECT_EQ(TestDriver::shown().size(), 1 + c.refusals); // the question, then each refusal
        const QString moved = QLatin1String(c.movedTo);
        EXPECT_EQ(QFile::exists(archive + "/X.MDB"), moved.isEmpty());
        if (!moved.isEmpty()) {
            EXPECT_EQ(ask(data + "/" + moved, "SELECT IsArchive FROM SysInfo"), "-1");
            EXPECT_TRUE(checkDatabase(data + "/" + moved, false));
        }
        if (moved != "X.MDB") {
            EXPECT_EQ(checksum(data + "/X.MDB"), dataX);
        }
        QStringList want = {"Archive_1_X.MDB", "Archive_2_X.MDB", "X.MDB"};
        if (moved == "Y.MDB") want << "Y.MDB";
        EXPECT_EQ(QDir(data).entryList(QDir::Files, QDir::Name), want);
    }
}

TEST_F(FileRunsTest, TheArchiveMoveLeavesFilesWhereTheyAreWhenItMayNotMove)
{
    answerLikeAUser();
    testkit::ScopedSettingsRoot root;
    SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
    testkit::TempDir dir;
    const QString data = dir.file("data"), archive = dir.file("archive");
    QDir().mkpath(data);
    copyTo(archive + "/A.MDB");
    const QByteArray a = checksum(archive + "/A.MDB");
    s.setValue("Setting", "Path_Files", data + "/");
    s.setValue("Setting", "Path_Archive", archive + "/");
    {
        SCOPED_TRACE("No to the question");
        TestDriver::reset();
        TestDriver::queueAnswer(ui::vbNo);
        RecordingWindow w;
        mend::MendRuns(w).Copy_Files_From_Archive();
        EXPECT_EQ(checksum(archive + "/A.MDB"), a);
        EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(w.shown);
    }
    {
        SCOPED_TRACE("the archive folder is the data folder");
        TestDriver::reset();
        s.setValue("Setting", "Path_Files", dir.path() + "/archive/../archive/");
        RecordingWindow w;
        mend::MendRuns(w).Copy_Files_From_Archive();
        EXPECT_EQ(checksum(archive + "/A.MDB"), a);
        EXPECT_TRUE(TestDriver::shown().isEmpty());
    }
    {
        SCOPED_TRACE("no data folder");
        TestDriver::reset();
        s.setValue("Setting", "Path_Files", "");
        RecordingWindow w;
        mend::MendRuns(w).Copy_Files_From_Archive();
        EXPECT_EQ(checksum(archive + "/A.MDB"), a);
        EXPECT_TRUE(TestDriver::shown().isEmpty());
    }
    s.setValue("Setting", "Path_Files", data + "/");
    {
        SCOPED_TRACE("the marking cancelled");
        TestDriver::reset();
        answerLikeAUser();
        // A company file whose archive mark the engine refuses.
        Connection::open(archive + "/A.MDB")
            ->executeScript("CREATE TRIGGER NoMark BEFORE UPDATE OF IsArchive ON SysInfo "
                            "BEGIN SELECT RAISE(ABORT, 'the mark is refused'); END");
        platform::testhooks::acceptFileTriggers(true);
        RecordingWindow w;
        mend::MendRuns(w).Copy_Files_From_Archive();
        platform::testhooks::acceptFileTriggers(false);
        EXPECT_TRUE(QFile::exists(archive + "/A.MDB"));
        EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(prompts().last().contains("Err:")) << prompts().last().toStdString();
    }
    {
        SCOPED_TRACE("files, none of them data files");
        TestDriver::reset();
        QFile::remove(archive + "/A.MDB");
        QFile(archive + "/notes.txt").open(QIODevice::WriteOnly);
        RecordingWindow w;
        mend::MendRuns(w).Copy_Files_From_Archive();
        EXPECT_TRUE(w.shown);
        EXPECT_TRUE(TestDriver::shown().isEmpty());
        EXPECT_TRUE(QFile::exists(archive + "/notes.txt"));
        EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(FileRunsTest, AReadOnlyArchiveFileIsDeletedOnceCopiedAndAHeldDataFileIsNotReplaced)
{
    answerLikeAUser();
    testkit::ScopedSettingsRoot root;
    SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
    testkit::TempDir dir;
    const QString data = dir.file("data"), archive = dir.file("archive");
    copyTo(archive + "/R.MDB");
    QFile::setPermissions(archive + "/R.MDB", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    copyTo(archive + "/X.MDB");
    copyTo(data + "/X.MDB");
    const QByteArray dataX = checksum(data + "/X.MDB");
    s.setValue("Setting", "Path_Files", data + "/");
    s.setValue("Setting", "Path_Archive", archive + "/");
    Holder holder(data + "/X.MDB");
    ASSERT_TRUE(holder.ready());
    RecordingWindow w;
    mend::MendRuns runs(w);
    runs.askReplace = [](const QString&, QString&) { return QStringLiteral("1"); };
    runs.Copy_Files_From_Archive();
    EXPECT_FALSE(QFile::exists(archive + "/R.MDB"));
    EXPECT_EQ(ask(data + "/R.MDB", "SELECT IsArchive FROM SysInfo"), "-1");
    struct stat st
    {
    };
    ::stat(QFile::encodeName(data + "/R.MDB").constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // its group's access kept, its read-only mark gone
    // Replace onto the held file: the in-use message naming the data folder's file (the archive
    // file is free), both files stay.
    EXPECT_TRUE(prompts().last().startsWith(data + "/X.MDB\r\n")) << prompts().last().toStdString();
    EXPECT_FALSE(prompts().last().contains(archive)) << prompts().last().toStdString();
    EXPECT_TRUE(prompts().last().contains("Err:70")) << prompts().last().toStdString();
    EXPECT_TRUE(prompts().last().contains(QString::fromUtf8(mend::kInUseText)));
    EXPECT_EQ(checksum(data + "/X.MDB"), dataX);
    EXPECT_TRUE(checkDatabase(archive + "/X.MDB", false));
    EXPECT_EQ(QDir(data).entryList(QDir::Files, QDir::Name), (QStringList{"R.MDB", "X.MDB"}));
}
