// Damaged company data files in every mode of TallexMend: the program, run as a child process with
// a time and memory limit, checks each file before it compacts or upgrades it, leaves a damaged one
// byte for byte as it is, names it with its own sentence (never the engine's "out of memory" or
// "malformed"), and goes on with the next file, which is compacted and upgraded as usual.
#include "damaged_file.h"
#include "mend/mend_program.h"
#include "mend/mend_runs.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "platform/data/compaction.h"
#include "platform/store/settings_store.h"
#include "testkit/testkit.h"
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

using mendtest::checksum;

struct DamagedRun
{
    int exitCode = -1;
    QString out; // standard output: the window's trace and the answered boxes
    QString err; // standard error: what an unattended run tells
};

DamagedRun runMendLimited(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLEX_MEND_TEST", "1");
    env.insert("TALLEX_MEND_TRACE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // A record that claims gigabytes must not take the machine's memory, nor a damaged page
    // send the program round in circles.
    p.setChildProcessModifier([] {
        testkit::limitAddressSpace(3ULL << 30);
    });
    p.start(QStringLiteral(MEND_PROGRAM), args);
    DamagedRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "TallexMend did not end: " << args.join(' ').toStdString();
        return r;
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString damagedText()
{
    return QString::fromUtf8(mend::kDamagedText);
}

// How often the text reports the file damaged: its path, then the sentence on the next line
// ("\r\n" in a box).
qsizetype timesNamedDamaged(const QString& text, const QString& path)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.count(path + u'\n' + damagedText());
}

bool namesDamaged(const QString& text, const QString& path)
{
    return timesNamedDamaged(text, path) > 0;
}

// None of the engine's words reach the user.
void expectNoEngineWords(const QString& text)
{
    for (const char* words : {"out of memory", "malformed", "string or blob too big", "not a database", "Err:"})
        EXPECT_FALSE(text.contains(QLatin1String(words), Qt::CaseInsensitive)) << words << "\n" << text.toStdString();
}

bool isUpgraded(const QString& path)
{
    OpenOptions o;
    o.readOnly = true;
    const auto cnn = Connection::open(path, o);
    return cnn->scalar("SELECT count(*) FROM pragma_table_info('BuyInvoice') WHERE name = 'fSpecial'").toString() ==
           "1";
}

int freePages(const QString& path)
{
    OpenOptions o;
    o.readOnly = true;
    return int(Connection::open(path, o)->scalar("PRAGMA freelist_count").toString().toInt());
}

class DamagedFilesTest : public ::testing::Test
{
protected:
    // A sound company file of the current structure with a journal worth damaging, and free pages
    // for a compaction to take away.
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        const QString old = fixtures::makeOldStructureFile(s_dir->path());
        mendtest::InstantClock clock;
        mend::setPauseClock(&clock);
        mend::MendWindow w;
        mend::MendRuns(w).UpgradeFile(old);
        mend::setPauseClock(nullptr);
        damaged::fillJournal(old);
        fixtures::exec(old, "VACUUM");
        fixtures::exec(old, "CREATE TABLE Scratch (T TEXT)");
        fixtures::exec(old, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO Scratch SELECT hex(randomblob(200)) FROM n");
        fixtures::exec(old, "DROP TABLE Scratch");
        s_sound = old;
        ASSERT_TRUE(checkDatabase(s_sound, false));
        ASSERT_GT(freePages(s_sound), 10);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // A folder of one damaged copy per case ("A_<case>.MDB") and a sound one listed after them.
    struct Folder
    {
        QString path;
        QStringList damagedFiles;
        QMap<QString, QByteArray> sums;
        QString sound;
    };
    static Folder makeFolder(const QString& path)
    {
        Folder f;
        f.path = path;
        QDir().mkpath(path);
        for (const damaged::Case& c : damaged::cases()) {
            const QString file = path + "/A_" + c.name + ".MDB";
            damaged::makeDamagedCopy(s_sound, file, c.kind);
            f.damagedFiles << file;
            f.sums.insert(file, checksum(file));
        }
        f.sound = path + "/Z_SOUND.MDB";
        EXPECT_TRUE(QFile::copy(s_sound, f.sound));
        QFile::setPermissions(f.sound, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return f;
    }

    // Each damaged file as it was, with nothing left beside it, named once in `told`.
    static void expectLeftAlone(const Folder& f, const QString& told)
    {
        for (const QString& file : f.damagedFiles) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(checksum(file), f.sums.value(file));
            EXPECT_EQ(timesNamedDamaged(told, file), 1) << told.toStdString();
        }
        QStringList expected;
        for (const QString& file : f.damagedFiles)
            expected << QFileInfo(file).fileName();
        expected << QFileInfo(f.sound).fileName();
        expected.sort();
        QStringList present = QDir(f.path).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        EXPECT_EQ(present, expected); // no journal, no temporary file
        expectNoEngineWords(told);
    }

    static testkit::TempDir* s_dir;
    static QString s_sound;
};
testkit::TempDir* DamagedFilesTest::s_dir = nullptr;
QString DamagedFilesTest::s_sound;

} // namespace

// Runs fn in a forked child with a memory limit and an alarm; answers its exit code, or -1 when it
// crashed or hung.
int inChild(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        testkit::limitAddressSpace(3ULL << 30);
        ::alarm(60);
        int code = 99;
        try {
            code = fn();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The engine's full check finds every kind of damage, also those that make it stop half way
// (a record that claims gigabytes) rather than list a fault, and the compaction's hold sees the
// same and leaves the file as it was; a sound file passes.
TEST_F(DamagedFilesTest, TheCheckFindsEveryDamage)
{
    testkit::TempDir dir;
    for (const damaged::Case& c : damaged::cases()) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QString::fromLatin1(c.name) + ".MDB");
        damaged::makeDamagedCopy(s_sound, file, c.kind);
        const QByteArray before = checksum(file);
        // 1: not found by the check, 2: found without the file's name, 3: compacted.
        const int code = inChild([&] {
            try {
                requireIntactFile(file);
                return 1;
            } catch (const DamagedFileError& e) {
                if (e.path() != file || !isDamageError(e)) return 2;
            }
            try {
                compactInPlace(file);
                return 3;
            } catch (const Error& e) {
                return isDamageError(e) ? 0 : 4;
            }
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(checksum(file), before);
        EXPECT_FALSE(checkDatabase(file, false));
    }
    EXPECT_EQ(inChild([&] {
                  requireIntactFile(s_sound);
                  return 0;
              }),
              0);
}

// The unattended folder runs, with and without compaction: each damaged file named on the standard
// error, a non-zero exit, and the sound file after them compacted (or not) and upgraded.
TEST_F(DamagedFilesTest, FolderRunsLeaveDamagedFilesAndGoOn)
{
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "folder" : "folder /NoCompact");
        testkit::TempDir dir;
        const Folder f = makeFolder(dir.file("data"));
        const ino_t soundInode = mendtest::inode(f.sound);
        QStringList args{f.path};
        if (!compact) args << "/NoCompact";
        const DamagedRun r = runMendLimited(args);
        EXPECT_NE(r.exitCode, 0);
        expectLeftAlone(f, r.err);
        EXPECT_FALSE(r.out.contains("box: ")) << r.out.toStdString(); // nobody to answer
        EXPECT_TRUE(isUpgraded(f.sound)) << r.err.toStdString();
        if (compact)
            EXPECT_EQ(freePages(f.sound), 0);
        else
            EXPECT_GT(freePages(f.sound), 0);
        EXPECT_EQ(mendtest::inode(f.sound), soundInode); // compacted in place: links and mode kept
        EXPECT_TRUE(checkDatabase(f.sound, false));
    }
}

// The attended runs: "/F:" on each damaged file and the scan of the settings' folders, with the
// archive move after it. The box names the file; a damaged archive file stays in the archive.
TEST_F(DamagedFilesTest, AttendedRunsTellInABoxAndLeaveTheFile)
{
    testkit::ScopedSettingsRoot root;
    testkit::TempDir dir;
    const Folder f = makeFolder(dir.file("data"));
    {
        SCOPED_TRACE("/F:");
        QString told;
        for (const QString& file : f.damagedFiles) {
            const DamagedRun r = runMendLimited({"/F:" + file});
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.out.contains("window shown"));
            EXPECT_TRUE(r.out.contains("box: " + file + "\r\n" + damagedText())) << r.out.toStdString();
            told += r.out + r.err;
        }
        expectLeftAlone(f, told);
        const DamagedRun sound = runMendLimited({"/F:" + f.sound});
        EXPECT_FALSE(sound.out.contains("box: ")) << sound.out.toStdString();
        EXPECT_EQ(freePages(f.sound), 0);
        EXPECT_TRUE(isUpgraded(f.sound));
    }
    {
        SCOPED_TRACE("scan and archive move");
        const Folder data = makeFolder(dir.file("scan"));
        const QString archive = dir.file("archive");
        QDir().mkpath(archive);
        const QString archived = archive + "/OLD_YEAR.MDB";
        damaged::makeDamagedCopy(s_sound, archived, damaged::Kind::RootPageSwapped);
        const QByteArray archivedSum = checksum(archived);
        SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
        s.setValue("Setting", "Path_Files", data.path + "/");
        s.setValue("Setting", "Path_Archive", archive + "/");
        const DamagedRun r = runMendLimited({});
        EXPECT_EQ(r.exitCode, 0);
        expectLeftAlone(data, r.out);
        // Named when the scan met it and not again by the move; neither marked nor moved.
        EXPECT_EQ(timesNamedDamaged(r.out, archived), 1) << r.out.toStdString();
        EXPECT_EQ(checksum(archived), archivedSum);
        EXPECT_FALSE(QFileInfo::exists(data.path + "/OLD_YEAR.MDB"));
        EXPECT_EQ(freePages(data.sound), 0);
        EXPECT_TRUE(isUpgraded(data.sound));
    }
}

// The quantity conversion checks the file before its transaction: a damaged file is named with the
// program's sentence, exit 1, and stays as it was.
TEST_F(DamagedFilesTest, TheConversionLeavesADamagedFile)
{
    testkit::TempDir dir;
    for (const damaged::Case& c : damaged::cases()) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QString::fromLatin1(c.name) + ".MDB");
        damaged::makeDamagedCopy(s_sound, file, c.kind);
        const QByteArray before = checksum(file);
        const DamagedRun r = runMendLimited({"/CONVERTQTY:" + file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.contains("box: " + file + "\r\n" + damagedText())) << r.out.toStdString();
        expectNoEngineWords(r.out + r.err);
        EXPECT_EQ(checksum(file), before);
    }
}
