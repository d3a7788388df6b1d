// The host's command line drives TallexTools the way a scripting client does: the member runs
// after the host's hand-over and its result is printed.
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include "platform/data/connection.h"

#include <QFileInfo>

namespace {

using testkit::HostRun;

class HostCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(testkit::outDir() + QStringLiteral("/TallexHost")).isExecutable() ||
            testkit::HostFiles::builtDemo().isEmpty())
            FAIL() << "TallexHost or the demo company is not built";
        // A copy of the demo, so that no other test's work on the product folder can interfere.
        ASSERT_TRUE(files.copyDemo());
    }

    HostRun call(const QStringList& memberAndArgs)
    {
        return testkit::runHost(QStringList{QStringLiteral("--data"), data, QStringLiteral("--product"),
                                            testkit::productDir() + QStringLiteral("/"),
                                            QStringLiteral("--call")} +
                                    memberAndArgs,
                                60000);
    }

    testkit::TempDir dir;
    testkit::HostFiles files{dir};
    const QString data = files.data();
};

} // namespace

TEST_F(HostCallTest, GetFieldValuePrintsTheValueOfTheDemoCompany)
{
    auto cnn = platform::Connection::open(data);
    const QString name = cnn->scalar(QStringLiteral("SELECT Name_E FROM SysInfo")).text();
    const QString cards =
        cnn->scalar(QStringLiteral("SELECT count(ID) FROM CardAcc WHERE BranchID = 1")).text();
    cnn.reset();
    ASSERT_FALSE(name.isEmpty());

    HostRun run =
        call({QStringLiteral("GetFieldValue"), QStringLiteral("SysInfo"), QStringLiteral("Name_E")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, name);

    run = call({QStringLiteral("GetFieldValue"), QStringLiteral("CardAcc"), QStringLiteral("Count(ID)"),
                QStringLiteral("BranchID = 1")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, cards);
}

TEST_F(HostCallTest, AFailingOrUnknownMemberSaysWhyAndExitsNonZero)
{
    // A required argument left out is the member's own error, reported with its number.
    HostRun run = call({QStringLiteral("GetFieldValue"), QStringLiteral("SysInfo")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("449"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    run = call({QStringLiteral("NoSuchMember")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no member named \"NoSuchMember\"")))
        << run.err.toStdString();
}
