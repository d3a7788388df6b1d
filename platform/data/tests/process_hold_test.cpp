// A hold of a data file against other processes while this process's own connections keep
// working, and its refusal when another process uses the file.
#include "data_fixture.h"

using namespace platform;
using datatest::peer;

namespace {

class ProcessHoldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        datatest::makeFile(file(), QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT)"));
    }
    QString file() const { return dir.file(QStringLiteral("HELD.MDB")); }
    testkit::TempDir dir;
};

} // namespace

TEST_F(ProcessHoldTest, OwnConnectionsWorkWhileOtherProcessesAreKeptOut)
{
    auto own = Connection::open(file());
    {
        auto hold = FileInUseLock::tryHoldAgainstOtherProcesses(file());
        ASSERT_NE(hold, nullptr);
        EXPECT_EQ(peer({QStringLiteral("open"), file()}),
                  QStringLiteral("error %1").arg(err::FileAlreadyOpen));
        own->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('held')"));
        EXPECT_EQ(own->scalar(QStringLiteral("SELECT count(*) FROM T")).asLong(), 1);
    }
    // Released: others may open again, and our connection's shared lock is back.
    EXPECT_EQ(peer({QStringLiteral("open"), file()}), QStringLiteral("opened"));
    EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("inuse"));
    own.reset();
    EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("free"));
}

TEST_F(ProcessHoldTest, RefusedWhenAnotherProcessUsesTheFile)
{
    auto own = Connection::open(file());
    {
        datatest::HoldingPeer holder(file());
        ASSERT_EQ(holder.answer(), QStringLiteral("ready"));
        EXPECT_EQ(FileInUseLock::tryHoldAgainstOtherProcesses(file()), nullptr);
        // Our connection keeps its lock and works.
        own->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')"));
    }
    EXPECT_EQ(peer({QStringLiteral("probe"), file()}), QStringLiteral("inuse"));
    EXPECT_NE(FileInUseLock::tryHoldAgainstOtherProcesses(file()), nullptr);
}
