// The host's command line drives TallexTools the way a scripting client does: the member runs
// after the host's hand-over and its result is printed.
#include "testkit/testkit.h"

#include "platform/data/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

struct HostRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

class HostCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = testkit::outDir() + QStringLiteral("/TallexHost");
        const QString demo = testkit::productDir() + QStringLiteral("/Files/DEMO.MDB");
        if (!QFileInfo(host).isExecutable() || !QFileInfo(demo).isFile())
            FAIL() << "TallexHost or the demo company is not built";
        // A copy of the demo, so that no other test's work on the product folder can interfere.
        data = dir.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(demo, data));
    }

    HostRun call(const QStringList& memberAndArgs)
    {
        QProcess p;
        p.setProgram(host);
        p.setArguments(QStringList{QStringLiteral("--data"), data, QStringLiteral("--product"),
                                   testkit::productDir() + QStringLiteral("/"), QStringLiteral("--call")} +
                       memberAndArgs);
        p.start();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError())};
    }

    testkit::TempDir dir;
    QString host;
    QString data;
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
