// Compaction into new files and the checked replacement of a data file.
#include "data_fixture.h"

#include "testkit/sqlite_shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using datatest::expectError;

namespace {

QString dump(const QString& path)
{
    OpenOptions o;
    o.readOnly = true;
    auto cnn = Connection::open(path, o);
    return cnn
        ->scalar(QStringLiteral("SELECT group_concat(ID || ':' || Name || ':' || Nz(Pic, ''), '|') FROM "
                                "(SELECT * FROM T ORDER BY ID)"))
        .text();
}

class CompactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto cnn =
            datatest::makeFile(file(), QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                      "Name VARCHAR(20) COLLATE NOCASE, Pic LONGBINARY);"
                                                      "CREATE INDEX T_Name ON T (Name)"));
        TransactionGuard tx(cnn);
        for (int i = 0; i < 400; ++i)
            cnn->execute(
                QStringLiteral("INSERT INTO T (Name, Pic) VALUES (?, ?)"),
                {QStringLiteral("اسم %1").arg(i), QByteArray(i % 7 ? 10 : 3000, char('a' + i % 26))});
        cnn->execute(QStringLiteral("DELETE FROM T WHERE ID % 3 = 0"));
        tx.commit();
    }
    QString file() const { return dir.file(QStringLiteral("CO.MDB")); }
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    testkit::TempDir dir;
};

} // namespace

TEST_F(CompactionTest, CompactedCopyHoldsTheSameRows)
{
    const QString copy = dir.file(QStringLiteral("COPY.MDB"));
    const QString before = dump(file());
    compactDatabase(file(), copy);
    EXPECT_EQ(dump(copy), before);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_LT(QFileInfo(copy).size(), QFileInfo(file()).size());
    EXPECT_TRUE(checkDatabase(copy, false));
    // The sequence of keys goes along: a key is never handed out twice.
    auto cnn = Connection::open(copy);
    cnn->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('new')"));
    EXPECT_EQ(cnn->lastInsertId(), 401);
    expectError(err::FileExists, [&] { compactDatabase(file(), copy); });
}

TEST_F(CompactionTest, CompactsWhileOthersOnlyRead)
{
    auto reader = Connection::open(file());
    const QString copy = dir.file(QStringLiteral("COPY.MDB"));
    compactDatabase(file(), copy);
    EXPECT_EQ(dump(copy), dump(file()));
}

TEST_F(CompactionTest, CompactInPlaceReplacesTheFileAndLeavesNoTemporaryFile)
{
    const QString before = dump(file());
    const qint64 size = QFileInfo(file()).size();
    compactInPlace(file());
    EXPECT_EQ(dump(file()), before);
    EXPECT_LT(QFileInfo(file()).size(), size);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
}

TEST_F(CompactionTest, InUseFileIsNotTouched)
{
    const QString before = dump(file());
    const qint64 size = QFileInfo(file()).size();
    {
        auto cnn = Connection::open(file());
        expectError(err::FileAlreadyOpen, [&] { compactInPlace(file()); });
    }
    EXPECT_EQ(QFileInfo(file()).size(), size);
    EXPECT_EQ(dump(file()), before);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
}

TEST_F(CompactionTest, DamagedReplacementIsRefusedAndTheOriginalKept)
{
    const QString before = dump(file());
    const QString bad = temporarySibling(file());
    EXPECT_TRUE(bad.startsWith(dir.path()));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    expectError(err::DataEngine, [&] { replaceFileChecked(bad, file()); });
    EXPECT_EQ(dump(file()), before);
    EXPECT_TRUE(QFileInfo::exists(bad));

    testkit::TempDir other;
    const QString elsewhere = other.file(QStringLiteral("X.MDB"));
    compactDatabase(file(), elsewhere);
    expectError(err::InvalidProcedureCall, [&] { replaceFileChecked(elsewhere, file()); });

    const QString good = temporarySibling(file());
    compactDatabase(file(), good);
    replaceFileChecked(good, file());
    EXPECT_FALSE(QFileInfo::exists(good));
    EXPECT_EQ(dump(file()), before);
}

namespace {

// What killed runs leave beside the data file: temporary files, or the journal of a compaction
// that was writing the file.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("CO.MDB.~tmp*"), QStringLiteral("CO.MDB-journal")},
                                  QDir::Files | QDir::Hidden);
}

// Runs the peer until what it prints first, then kills it (SIGKILL) when ready() answers true or
// after 10 s.
void killPeerWhen(const QStringList& args, const std::function<bool()>& ready, int extraMs)
{
    QProcess p;
    p.start(QStringLiteral(DATA_TEST_PEER), args);
    ASSERT_TRUE(p.waitForReadyRead(20000));
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < 10000)
        QThread::usleep(200);
    if (extraMs > 0) QThread::msleep(extraMs);
    p.kill();
    p.waitForFinished(20000);
}

} // namespace

TEST_F(CompactionTest, KilledCompactionsLeaveNothingAfterTheNextOne)
{
    {
        // Large enough that a compaction takes a while to write.
        auto cnn = Connection::open(file());
        TransactionGuard tx(cnn);
        for (int i = 0; i < 1500; ++i)
            cnn->execute(QStringLiteral("INSERT INTO T (Name, Pic) VALUES (?, ?)"),
                         {QStringLiteral("more %1").arg(i), QByteArray(3000, char('a' + i % 26))});
        tx.commit();
    }
    const QString before = dump(file());
    // Killed while the compacted contents are being written into the file, and a little later.
    bool leftSomething = false;
    for (int extraMs : {0, 5, 0}) {
        SCOPED_TRACE(extraMs);
        const QStringList old = leftovers(dir.path()); // the next run removes these first
        killPeerWhen(
            {QStringLiteral("compact-loop"), file()},
            [&] {
                const QStringList now = leftovers(dir.path());
                return std::any_of(now.begin(), now.end(),
                                   [&](const QString& n) { return !old.contains(n); });
            },
            extraMs);
        leftSomething = leftSomething || !leftovers(dir.path()).isEmpty();
        // Rolled back (the check opens a file with a hot journal for writing): the old contents.
        EXPECT_TRUE(checkDatabase(file(), false));
        EXPECT_EQ(dump(file()), before);
    }
    EXPECT_TRUE(leftSomething) << "no kill fell in the middle of a compaction";

    compactInPlace(file());
    EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
    EXPECT_EQ(dump(file()), before);
}

TEST_F(CompactionTest, LeftoversOfAFileInUseStayUntilItIsFree)
{
    const QString stale = file() + QStringLiteral(".~tmpq1w2e3");
    for (const QString& f : {stale, stale + QStringLiteral("-journal")}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(4096, 'x'));
    }
    // Another file of the folder whose name only starts like ours is left alone.
    QFile(dir.file(QStringLiteral("CO.MDB2.~tmp1"))).open(QIODevice::WriteOnly);
    {
        datatest::HoldingPeer holder(file()); // could be a compaction still writing them
        ASSERT_EQ(holder.answer(), QStringLiteral("ready"));
        EXPECT_EQ(removeStaleTemporaries(file()), -1);
        EXPECT_TRUE(QFileInfo::exists(stale));
        EXPECT_TRUE(QFileInfo::exists(stale + QStringLiteral("-journal")));
    }
    EXPECT_EQ(removeStaleTemporaries(file()), 2);
    QStringList expected{QStringLiteral("CO.MDB"), QStringLiteral("CO.MDB2.~tmp1")};
    EXPECT_EQ(folder(), expected);

    // A checked replacement takes them away as well, but never the new file itself.
    QFile(stale).open(QIODevice::WriteOnly);
    const QString good = temporarySibling(file());
    compactDatabase(file(), good);
    replaceFileChecked(good, file());
    EXPECT_EQ(folder(), expected);
}

TEST_F(CompactionTest, AWriteLeftUnfinishedIsRolledBackBeforeCompacting)
{
    const QString before = dump(file());
    const QString journal = file() + QStringLiteral("-journal");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(datatest::peer({QStringLiteral("crash"), file(), QStringLiteral("T")}),
                  QStringLiteral("changed"));
        ASSERT_TRUE(QFileInfo(journal).size() > 0); // a hot journal, as after a crash
        if (round == 0) {
            compactInPlace(file());
            EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
        } else {
            const QString copy = dir.file(QStringLiteral("COPY.MDB"));
            compactDatabase(file(), copy);
            EXPECT_EQ(dump(copy), before);
        }
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(dump(file()), before);
    }
}

// The journal's writes gathered into larger ones must still reach the journal before the pages
// they keep are overwritten in the file, with the usual syncs and with none: a writer killed
// after its changes spilled into the file leaves a file that rolls back to what it was.
TEST_F(CompactionTest, AKilledWriterThroughTheBufferedJournalRollsBackWhole)
{
    const QString before = dump(file());
    QFile original(file());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = original.readAll();
    original.close();
    for (const QString layer : {QStringLiteral("buffered"), QStringLiteral("buffered-nosync")}) {
        SCOPED_TRACE(layer.toStdString());
        EXPECT_EQ(datatest::peer({QStringLiteral("crash"), file(), QStringLiteral("T"), layer}),
                  QStringLiteral("changed"));
        QFile spilled(file());
        ASSERT_TRUE(spilled.open(QIODevice::ReadOnly));
        EXPECT_NE(spilled.readAll(), bytesBefore); // the changes did reach the file
        spilled.close();
        EXPECT_GT(QFileInfo(file() + QStringLiteral("-journal")).size(), 0);
        EXPECT_TRUE(checkDatabase(file(), false));
        EXPECT_TRUE(dump(file()) == before) << "the rows differ from those committed";
    }
}

TEST_F(CompactionTest, AFileThatCannotBeRolledBackIsReportedAsNeedingRecovery)
{
    const QString before = dump(file());
    EXPECT_EQ(datatest::peer({QStringLiteral("crash"), file(), QStringLiteral("T")}),
              QStringLiteral("changed"));
    const QString journal = file() + QStringLiteral("-journal");
    const QByteArray journalBytes = [&] {
        QFile f(journal);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(journalBytes.isEmpty());

    // Someone who may read the file but not write it (root may write anything, so the check runs
    // as "nobody" in a child process then).
    testkit::TempDir out;
    const QString copy = out.file(QStringLiteral("COPY.MDB"));
    ::chmod(QFile::encodeName(out.path()).constData(), 0777);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    ::chmod(QFile::encodeName(file()).constData(), 0444);
    ::chmod(QFile::encodeName(journal).constData(), 0444);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray answer = "setuid failed";
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            try {
                compactDatabase(file(), copy);
                answer = "compacted";
            } catch (const Error& e) {
                answer = QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            }
        }
        (void)!::write(fds[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, n);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(file()).constData(), 0644);

    EXPECT_TRUE(answer.startsWith(QByteArray::number(err::DataEngine) + ' ')) << answer.constData();
    EXPECT_TRUE(answer.contains("needs recovery from an interrupted write")) << answer.constData();
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Nothing was changed: the journal is still there for a recovery that may write.
    QFile j(journal);
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    EXPECT_EQ(j.readAll(), journalBytes);
    j.close();
    compactInPlace(file());
    EXPECT_EQ(dump(file()), before);
}

namespace {

struct FileStamp
{
    ino_t inode = 0;
    nlink_t links = 0;
    mode_t mode = 0;
};

FileStamp stampOf(const QString& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_ino, st.st_nlink, mode_t(st.st_mode & 07777)};
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Another program (the sqlite3 shell, which knows nothing of our own lock) in the middle of a
// transaction: the compaction waits the usual time, reports the file in use and leaves it alone,
// and the other program's work is not lost.
TEST_F(CompactionTest, AnotherProgramsTransactionKeepsTheFileAsItIs)
{
    struct Case
    {
        const char* name;
        bool writing;
    };
    for (const Case c : {Case{"write transaction", true}, Case{"read transaction", false}}) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytesOf(file());
        const FileStamp stamp = stampOf(file());
        testkit::SqliteShell other(file());
        EXPECT_EQ(c.writing ? other.beginWrite(QStringLiteral("T"), QStringLiteral("Name"), QStringLiteral("other"))
                            : other.beginRead(),
                  c.writing ? QString() : QStringLiteral("1"));
        expectError(err::FileAlreadyOpen, [&] { compactInPlace(file()); });
        EXPECT_EQ(stampOf(file()).inode, stamp.inode);
        EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")} + (c.writing ? QStringList{QStringLiteral("CO.MDB-journal")} : QStringList{}));
        EXPECT_EQ(other.run(QStringLiteral("COMMIT;")), QString());
        if (c.writing) {
            EXPECT_TRUE(dump(file()).contains(QStringLiteral(":other:"))) << "the other program's row was lost";
            auto cnn = Connection::open(file());
            cnn->execute(QStringLiteral("DELETE FROM T WHERE Name = 'other'"));
        } else {
            EXPECT_EQ(bytesOf(file()), before);
        }
    }
    // Once the other program is gone, the compaction goes ahead.
    compactInPlace(file());
    EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
}

// A data file reached through a symbolic link, or with a second name (a hard link), keeps what it
// is: the link stays a link to the real file, which is the one compacted; all names keep naming
// one file, with its mode.
TEST_F(CompactionTest, CompactionKeepsTheFilesIdentity)
{
    const QString before = dump(file());
    const qint64 size = QFileInfo(file()).size();
    ::chmod(QFile::encodeName(file()).constData(), 0640);
    struct Case
    {
        const char* name;
        bool symbolic;
    };
    for (const Case c : {Case{"symbolic link", true}, Case{"hard link", false}}) {
        SCOPED_TRACE(c.name);
        testkit::TempDir other;
        const QString link = other.file(QStringLiteral("LINKED.MDB"));
        const int rc = c.symbolic ? ::symlink(QFile::encodeName(file()).constData(), QFile::encodeName(link).constData())
                                  : ::link(QFile::encodeName(file()).constData(), QFile::encodeName(link).constData());
        ASSERT_EQ(rc, 0);
        const FileStamp stamp = stampOf(file());
        compactInPlace(link);
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.symbolic);
        if (c.symbolic) {
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), file());
        }
        const FileStamp now = stampOf(file());
        EXPECT_EQ(now.inode, stamp.inode);
        EXPECT_EQ(now.links, stamp.links);
        EXPECT_EQ(now.mode, mode_t(0640));
        EXPECT_EQ(stampOf(link).inode, now.inode);
        EXPECT_LT(QFileInfo(file()).size(), size);
        EXPECT_EQ(dump(link), before);
        EXPECT_EQ(dump(file()), before);
        EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("LINKED.MDB")});
        QFile::remove(link);
    }
}

// New contents go into a file (here one with a second name) through the engine's journal: a kill
// in the middle of writing them leaves a hot journal, and the file reads as before once it is
// rolled back.
TEST_F(CompactionTest, AKillWhileTheContentsGoBackLeavesTheOldFile)
{
    const QString before = dump(file());
    const QString second = dir.file(QStringLiteral("SECOND.MDB"));
    ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(second).constData()), 0);
    const FileStamp stamp = stampOf(file());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLEX_KILL_AT"), QStringLiteral("overwrite-step"));
    p.setProcessEnvironment(env);
    const QString fresh = dir.file(QStringLiteral("FRESH.MDB"));
    compactDatabase(file(), fresh);
    p.start(QStringLiteral(DATA_TEST_PEER), {QStringLiteral("overwrite"), file(), fresh});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    // Killed inside the transaction: its journal is there, though the old pages may still have
    // waited in the journal's write buffer, since nothing of the file was overwritten yet.
    EXPECT_TRUE(QFileInfo::exists(file() + QStringLiteral("-journal")));
    EXPECT_TRUE(checkDatabase(file(), false));
    EXPECT_EQ(dump(file()), before);
    EXPECT_EQ(stampOf(file()).inode, stamp.inode);
    QFile::remove(fresh);
    compactInPlace(file());
    EXPECT_EQ(folder(), (QStringList{QStringLiteral("CO.MDB"), QStringLiteral("SECOND.MDB")}));
    EXPECT_EQ(dump(file()), before);
    EXPECT_EQ(stampOf(second).inode, stamp.inode);
}

// Replacing a file by rename: another program's open transaction keeps it; a journal that lies
// beside a file that is not there is never left beside the new one.
TEST_F(CompactionTest, AReplacementWaitsForOtherProgramsAndLeavesNoStaleJournal)
{
    const QString before = dump(file());
    const QString good = temporarySibling(file());
    compactDatabase(file(), good);
    {
        testkit::SqliteShell other(file());
        EXPECT_EQ(other.beginWrite(QStringLiteral("T"), QStringLiteral("Name"), QStringLiteral("other")), QString());
        expectError(err::FileAlreadyOpen, [&] { replaceFileChecked(good, file()); });
        EXPECT_TRUE(QFileInfo::exists(good));
        EXPECT_EQ(other.run(QStringLiteral("COMMIT;")), QString());
    }
    EXPECT_TRUE(dump(file()).contains(QStringLiteral(":other:")));

    // The journal a crashed writer of another file left, under the name of the file to come.
    const QString missing = dir.file(QStringLiteral("NEW.MDB"));
    const QString crashed = dir.file(QStringLiteral("CRASHED.MDB"));
    ASSERT_TRUE(QFile::copy(file(), crashed));
    ASSERT_TRUE(testkit::SqliteShell::crashMidWrite(crashed, QStringLiteral("T"), QStringLiteral("Name")));
    ASSERT_TRUE(QFile::rename(crashed + QStringLiteral("-journal"), missing + QStringLiteral("-journal")));
    const QString fresh = temporarySibling(missing);
    compactDatabase(file(), fresh);
    replaceFileChecked(fresh, missing);
    EXPECT_FALSE(QFileInfo::exists(missing + QStringLiteral("-journal")));
    EXPECT_TRUE(checkDatabase(missing, false));
    EXPECT_EQ(dump(missing), dump(file()));
}

// Temporary files in a folder go once no process holds them; one that a run is still writing stays.
TEST_F(CompactionTest, AFolderSweepRemovesOnlyTemporariesNoOneHolds)
{
    const QString stale = dir.file(QStringLiteral("A.MDB.~tmpk1"));
    const QString busy = dir.file(QStringLiteral("B.VQZ.~tmpk2"));
    for (const QString& f : {stale, stale + QStringLiteral("-journal"), busy}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(4096, 'x'));
    }
    QFile(dir.file(QStringLiteral("C.MDB"))).open(QIODevice::WriteOnly);
    const auto held = FileInUseLock::exclusive(busy); // as the run writing it does
    EXPECT_EQ(removeStaleTemporariesIn(dir.path()), 2);
    QStringList expected{QStringLiteral("B.VQZ.~tmpk2"), QStringLiteral("C.MDB"), QStringLiteral("CO.MDB")};
    EXPECT_EQ(folder(), expected);
}
