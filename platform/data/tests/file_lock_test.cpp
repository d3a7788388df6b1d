// File-in-use locks across processes and within one, and SQLite's own locks left intact.
#include "data_fixture.h"

#include <QFileInfo>

using namespace platform;
using datatest::expectError;
using datatest::peer;

namespace {

// Each test gets SHARED.MDB with table T in its own temporary folder.
class FileLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        datatest::makeFile(file(), QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT)"));
    }
    QString file() const { return dir.file(QStringLiteral("SHARED.MDB")); }
    testkit::TempDir dir;
};

} // namespace

// The peer's probe answers free only when it can take the file exclusively. A live connection here
// makes it answer inuse, and once the scope ends the file is free again.
TEST_F(FileLockTest, SecondProcessSeesFileInUseWhileConnectionHoldsIt)
{
    EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("free"));
    {
        auto cnn = Connection::open(file());
        EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("inuse"));
        // Another connection is no conflict: the lock is shared.
        EXPECT_EQ(peer({QStringLiteral("open"), file()}), QStringLiteral("opened"));
    }
    EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("free"));
}

TEST_F(FileLockTest, ConnectionInAnotherProcessKeepsExclusiveWorkOut)
{
    datatest::HoldingPeer holder(file());
    // Without ready the peer holds nothing, and every later check would pass or fail for the wrong
    // reason.
    ASSERT_EQ(holder.answer(), QStringLiteral("ready"));
    // The file counts as in use although this process has no connection, so the exclusive attempts
    // below fail because of the other process alone.
    EXPECT_TRUE(FileInUseLock::isInUse(file()));
    EXPECT_FALSE(FileInUseLock::heldByThisProcess(file())) << "the holder is another process";
    EXPECT_EQ(FileInUseLock::tryExclusive(file()), nullptr);
    expectError(err::FileAlreadyOpen, [&] { FileInUseLock::exclusive(file()); });
    expectError(err::FileAlreadyOpen, [&] { compactInPlace(file()); });
    // Normal connections still open alongside.
    auto cnn = Connection::open(file());
    cnn->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')"));
}

// While an exclusive lock lives, opening fails with FileAlreadyOpen both in the peer and here, and
// a second exclusive attempt returns null.
TEST_F(FileLockTest, ExclusiveHolderKeepsConnectionsOut)
{
    auto lock = FileInUseLock::tryExclusive(file());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(peer({QStringLiteral("open"), file()}), QStringLiteral("error %1").arg(err::FileAlreadyOpen));
    expectError(err::FileAlreadyOpen, [&] { Connection::open(file()); });
    EXPECT_EQ(FileInUseLock::tryExclusive(file()), nullptr);
    // The holder itself may work on the file through a connection without a lock of its own.
    OpenOptions o;
    // Lock::None lets the lock's holder open a connection that takes no in-use lock, so its own
    // exclusive lock does not refuse it.
    o.lock = OpenOptions::Lock::None;
    auto own = Connection::open(file(), o);
    own->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('mine')"));
    // The connection is dropped before the lock. After both are gone the file is no longer in use
    // and the peer can open it.
    own.reset();
    lock.reset();
    EXPECT_FALSE(FileInUseLock::isInUse(file()));
    EXPECT_EQ(peer({QStringLiteral("open"), file()}), QStringLiteral("opened"));
}

// With two connections in this process, the exclusive lock stays refused until the last of them is
// released, not just the first.
TEST_F(FileLockTest, ConnectionsOfThisProcessAreSeenToo)
{
    EXPECT_FALSE(FileInUseLock::heldByThisProcess(file()));
    auto a = Connection::open(file());
    auto b = Connection::open(file());
    EXPECT_EQ(FileInUseLock::tryExclusive(file()), nullptr);
    EXPECT_TRUE(FileInUseLock::heldByThisProcess(file()));
    // By its inode: another name of the same file is the same file.
    const QString other = dir.file(QStringLiteral("LINKED.MDB"));
    // QFile::link gives the same file a second name, and heldByThisProcess must still see the held
    // file through it.
    ASSERT_TRUE(QFile::link(file(), other));
    EXPECT_TRUE(FileInUseLock::heldByThisProcess(other));
    a.reset();
    EXPECT_EQ(FileInUseLock::tryExclusive(file()), nullptr);
    EXPECT_TRUE(FileInUseLock::heldByThisProcess(file()));
    b.reset();
    EXPECT_FALSE(FileInUseLock::heldByThisProcess(file()));
    EXPECT_NE(FileInUseLock::tryExclusive(file()), nullptr);
}

// The first connection holds a write transaction with one pending row, so the peer cannot begin
// its own.
TEST_F(FileLockTest, ReopeningTheFileKeepsTheFirstConnectionsWriteTransaction)
{
    auto first = Connection::open(file());
    first->beginImmediate();
    first->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('pending')"));
    EXPECT_EQ(peer({QStringLiteral("write"), file()}), QStringLiteral("busy"));
    // Each pass reopens the file and fails an exclusive attempt. None of this may release the
    // first connection's locks, which the peer checks after the loop.
    for (int i = 0; i < 3; ++i) {
        auto again = Connection::open(file());
        // With no busy wait the count must succeed at once. It sees 0 rows because the pending row
        // is not committed.
        again->setBusyTimeout(0);
        EXPECT_EQ(datatest::count(*again, QStringLiteral("T")), 0); // reads what is committed
        auto lock = FileInUseLock::tryExclusive(file());            // fails, and must drop nothing
        EXPECT_EQ(lock, nullptr);
        EXPECT_TRUE(FileInUseLock::isInUse(file()));
    }
    // SQLite's RESERVED lock of the first connection is still held: another process cannot write.
    EXPECT_EQ(peer({QStringLiteral("write"), file()}), QStringLiteral("busy"));
    EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("inuse"));
    // After the commit the peer sees the one row and can begin writing.
    first->commit();
    EXPECT_EQ(peer({QStringLiteral("count"), file(), QStringLiteral("T")}), QStringLiteral("1"));
    EXPECT_EQ(peer({QStringLiteral("write"), file()}), QStringLiteral("ok"));
}

// A missing file is not in use. The exclusive attempt raises DataEngine saying the file was not
// found, and the attempt creates no file.
TEST(FileLock, MissingFileIsNotInUseAndCannotBeLocked)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("GONE.MDB"));
    EXPECT_FALSE(FileInUseLock::isInUse(path));
    const QString msg = expectError(err::DataEngine, [&] { FileInUseLock::tryExclusive(path); });
    EXPECT_TRUE(msg.contains(QStringLiteral("Could not find file")));
    EXPECT_FALSE(QFileInfo::exists(path));
}
