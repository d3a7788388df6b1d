// TallexHost: the member registry, the command line, opening through a data source, and the program
// run as a scripting client runs it (--call, --snap).
#include "host/host_app.h"
#include "host/member_registry.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

using platform::Error;

namespace {

// Creates a new data file in the temp folder with a SysInfo table, so the file opens as a
// database. The connection serves this one statement and is then dropped; only the path is
// returned.
QString makeDataFile(const testkit::TempDir& dir, const QString& name)
{
    const QString path = dir.file(name);
    platform::OpenOptions create;
    create.create = true;
    platform::Connection::open(path, create)
        ->execute(QStringLiteral("CREATE TABLE SysInfo (ID INTEGER PRIMARY KEY)"));
    return path;
}

using testkit::HostRun;

// Every host program run in this file uses the same limit, 60000.
HostRun runHost(const QStringList& args)
{
    return testkit::runHost(args, 60000);
}

} // namespace

// The registry checks are driven by the error numbers raised: 449 for a call without its required
// argument, 438 for an unknown name, and 457 for a duplicate name.
TEST(MemberRegistry, AddFindCallAndErrors)
{
    host::MemberRegistry r;
    r.add(QStringLiteral("TallexTools"), QStringLiteral("ToWords"),
          {QStringLiteral("Num"), QStringLiteral("Lang")}, [](const QStringList& a) {
              return host::requiredArg(a, 0) + QLatin1Char('/') +
                     host::optionalArg(a, 1, QStringLiteral("A"));
          });
    // Lookup ignores case, and the missing optional second argument takes its default: "12" gives
    // "12/A".
    EXPECT_EQ(r.call(QStringLiteral("towords"), {QStringLiteral("12")}), QStringLiteral("12/A"));
    EXPECT_EQ(testkit::errorOf([&] { r.call(QStringLiteral("ToWords"), {}); }), 449);
    EXPECT_EQ(testkit::errorOf([&] { r.call(QStringLiteral("NoSuchMember"), {}); }), 438);
    // A name that differs only in case counts as a duplicate, even when it is added under another
    // group (here an empty one).
    EXPECT_EQ(testkit::errorOf([&] {
                  r.add({}, QStringLiteral("TOWORDS"), {}, [](const QStringList&) { return QString(); });
              }),
              457);
    // The rejected add left no empty group behind, so only the first group is listed.
    EXPECT_EQ(r.groups(), QStringList{QStringLiteral("TallexTools")});
    EXPECT_EQ(r.find(QStringLiteral("ToWords"))->parameters.size(), 2);
}

// boolArg accepts "True" or "-1" for true and "false" or "0" for false, in any case. Any other
// text fails with 13. printable spells booleans and null as words.
TEST(MemberRegistry, ArgumentHelpers)
{
    EXPECT_TRUE(host::boolArg(QStringLiteral("True")));
    EXPECT_TRUE(host::boolArg(QStringLiteral("-1")));
    EXPECT_FALSE(host::boolArg(QStringLiteral("false")));
    EXPECT_FALSE(host::boolArg(QStringLiteral("0")));
    EXPECT_EQ(testkit::errorOf([] { host::boolArg(QStringLiteral("maybe")); }), 13);
    EXPECT_EQ(host::printable(platform::Variant(true)), QStringLiteral("True"));
    EXPECT_EQ(host::printable(platform::Variant::null()), QStringLiteral("Null"));
    EXPECT_EQ(host::printable(platform::Variant(42)), QStringLiteral("42"));
}

// Once --call takes its member, every later word is an argument. That is why the trailing --snap
// leaves snapFile empty.
TEST(CommandLine, OptionsAndTheMemberWithItsArguments)
{
    const auto cmd = host::parseCommandLine({QStringLiteral("--data"), QStringLiteral("/x/A.MDB"),
                                             QStringLiteral("--call"), QStringLiteral("GetText"),
                                             QStringLiteral("True"), QStringLiteral("--snap")});
    EXPECT_TRUE(cmd.error.isEmpty());
    EXPECT_EQ(cmd.dataFile, QStringLiteral("/x/A.MDB"));
    EXPECT_TRUE(cmd.call);
    EXPECT_EQ(cmd.member, QStringLiteral("GetText"));
    // Everything after the member is its arguments, options look-alikes included.
    EXPECT_EQ(cmd.args, (QStringList{QStringLiteral("True"), QStringLiteral("--snap")}));
    EXPECT_TRUE(cmd.snapFile.isEmpty());

    // Each of these must be rejected: --call or --data with nothing after it, an unknown option,
    // and a data source name given together with a data file.
    const QStringList bad[] = {
        {QStringLiteral("--call")},
        {QStringLiteral("--data")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("--dsn"), QStringLiteral("A"), QStringLiteral("--data"), QStringLiteral("B")}};
    for (const QStringList& args : bad)
        EXPECT_FALSE(host::parseCommandLine(args).error.isEmpty())
            << args.join(QLatin1Char(' ')).toStdString();
}

// The source is registered as "TALLEX2" and asked for as "tallex2". The name resolves regardless
// of case, and the context keeps the name as it was given.
TEST(OpenDataFile, ThroughADataSourceOrAPath)
{
    testkit::ScopedSettingsRoot root;
    testkit::TempDir dir;
    const QString file = makeDataFile(dir, QStringLiteral("Company.MDB"));
    platform::DataSources::registerSource(QStringLiteral("TALLEX2"),
                                          QStringLiteral("Microsoft Access Driver (*.mdb)"), file);

    host::CommandLine cmd;
    cmd.dataSourceName = QStringLiteral("tallex2");
    host::HostContext ctx;
    host::openDataFile(cmd, ctx);
    ASSERT_TRUE(ctx.connection);
    EXPECT_EQ(ctx.dataFile, file);
    EXPECT_EQ(ctx.dataSourceName, QStringLiteral("tallex2"));

    host::CommandLine unknown;
    unknown.dataSourceName = QStringLiteral("NOPE");
    host::HostContext ctx2;
    // An unregistered name raises an error and leaves the context without a connection.
    EXPECT_NE(testkit::errorOf([&] { host::openDataFile(unknown, ctx2); }), 0);
    EXPECT_FALSE(ctx2.connection);

    // A missing file is not created.
    host::CommandLine missing;
    // ctx2 is reused after its failed open; it still has no connection.
    missing.dataFile = dir.file(QStringLiteral("Missing.MDB"));
    EXPECT_NE(testkit::errorOf([&] { host::openDataFile(missing, ctx2); }), 0);
    EXPECT_FALSE(QFileInfo::exists(missing.dataFile));
}

// The fallback file is registered only when the name has no registration or its file is gone. A
// working registration is never overwritten.
TEST(OpenDataFile, FallbackRegistersOnlyAMissingOrBrokenSource)
{
    testkit::ScopedSettingsRoot root;
    testkit::TempDir dir;
    const QString demo = makeDataFile(dir, QStringLiteral("DEMO.MDB"));
    const QString own = makeDataFile(dir, QStringLiteral("Own.MDB"));

    host::CommandLine cmd;
    cmd.dataSourceName = QStringLiteral("TALLEX2");
    cmd.fallbackFile = demo;
    {
        host::HostContext ctx;
        host::openDataFile(cmd, ctx); // nothing registered yet: the fallback is registered
        EXPECT_EQ(ctx.dataFile, demo);
        EXPECT_EQ(platform::DataSources::dataFile(QStringLiteral("TALLEX2")), demo);
    }
    platform::DataSources::registerSource(QStringLiteral("TALLEX2"),
                                          QStringLiteral("Microsoft Access Driver (*.mdb)"), own);
    {
        host::HostContext ctx;
        host::openDataFile(cmd, ctx); // the user's registration is kept
        EXPECT_EQ(ctx.dataFile, own);
    }
    // Removing the file makes the user's registration broken, which brings the fallback back.
    QFile::remove(own);
    {
        host::HostContext ctx;
        host::openDataFile(cmd, ctx); // its file is gone: back to the fallback
        EXPECT_EQ(ctx.dataFile, demo);
    }
    // The command line rejects --fallback, so this test sets fallbackFile on the CommandLine
    // directly.
    EXPECT_FALSE(host::parseCommandLine({QStringLiteral("--fallback"), demo}).error.isEmpty());
}

// Exit code 2 marks a bad command line or an unknown member. On failure nothing is written to
// standard output.
TEST(TallexHostProgram, UnknownMemberExitsNonZeroWithAClearMessage)
{
    const HostRun r =
        runHost({QStringLiteral("--call"), QStringLiteral("NoSuchMember"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no member named \"NoSuchMember\""))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// Exit code 0 means the member ran and its result is printed alone on standard output. Exit code 1
// means the member raised an error, which is printed to standard error.
TEST(TallexHostProgram, CallPrintsTheResultAndErrorsTheirNumber)
{
    testkit::TempDir dir;
    const QString file = makeDataFile(dir, QStringLiteral("Company.MDB"));
    HostRun r =
        runHost({QStringLiteral("--data"), file, QStringLiteral("--call"), QStringLiteral("DataFile")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, file);

    // SettingsName answers without any --data.
    r = runHost({QStringLiteral("--call"), QStringLiteral("SettingsName")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("QUORVEX\\TALLEX2"));

    // Opening a missing file fails inside the run, so the exit code is 1 and standard error holds
    // "Error <number>: Could not find file". The number may be negative.
    r = runHost({QStringLiteral("--data"), dir.file(QStringLiteral("Missing.MDB")), QStringLiteral("--call"),
                 QStringLiteral("DataFile")});
    EXPECT_EQ(r.exitCode, 1);
    // The error number and description, on a line of their own.
    EXPECT_TRUE(r.err.contains(QRegularExpression(QStringLiteral("^Error -?\\d+: Could not find file"),
                                                  QRegularExpression::MultilineOption)))
        << r.err.toStdString();

    // An unknown option prints the usage text and exits with 2, like an unknown member.
    r = runHost({QStringLiteral("--bogus")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Usage")));
}

// With --snap and no --call, the program draws its window into the PNG. A width over 100 shows
// that a real picture was written, not an empty one.
TEST(TallexHostProgram, SnapWritesAPictureOfTheWindow)
{
    testkit::TempDir dir;
    const QString png = dir.file(QStringLiteral("host.png"));
    const HostRun r = runHost({QStringLiteral("--snap"), png});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo(png).size() > 0);
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
}

// The client size 3000 x 1500 comes out as a 200 x 100 image, 15 units to a pixel. This holds only
// for the first modal window, which the snapper draws and then closes.
TEST(WindowSnapper, DrawsTheModalWindowAMemberShowsAndClosesIt)
{
    testkit::TempDir dir;
    const QString png = dir.file(QStringLiteral("window.png"));
    // Test mode is switched off only around each modal call, so that call runs a real modal loop.
    // It is switched back on right after, before the checks.
    platform::ui::TestDriver::setTestMode(false); // a real modal loop, as in the host program
    platform::ui::Form form(QStringLiteral("FrmShown"));
    form.setClientSize(3000, 1500);
    host::WindowSnapper snapper;
    snapper.setSnapFile(png);
    form.showModal(); // returns once the snapper has drawn and closed it
    platform::ui::TestDriver::setTestMode(true);
    EXPECT_TRUE(snapper.done());
    EXPECT_TRUE(snapper.saved());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(QImage(png).size(), QSize(200, 100));

    // Later windows are closed without pictures.
    platform::ui::TestDriver::setTestMode(false);
    // The second window, a message box, is closed without a picture. Closing it answers vbNo, and
    // the snapper has now closed two windows.
    const int answer = platform::ui::msgBox(QStringLiteral("later"), platform::ui::vbYesNo);
    platform::ui::TestDriver::setTestMode(true);
    EXPECT_EQ(answer, platform::ui::vbNo);
    EXPECT_EQ(snapper.closed(), 2);
}
