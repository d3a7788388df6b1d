// The work data source: its registration text, one file at a time, no password, and the exclusive
// connection opened through it.
#include "setup/wizard/work_data_source.h"

#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/store/data_sources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QFile>

namespace {

using platform::DataSources;

// The attribute text has twelve fields separated by ';'. The last argument chooses "Exclusive = 1"
// (true) or "Exclusive = 0" (false).
TEST(WorkDataSource, TheTwelveFieldsAndOneRegistrationAtATime)
{
    EXPECT_EQ(setup::workAttributeText(QStringLiteral("TALLEX2-LCK"), QStringLiteral("/d/A.MDB"), true),
              QStringLiteral("Provider=MSDASQL.1;Data Source=TALLEX2-LCK;Connect Timeout=15;"
                             "Extended Properties= DSN=TALLEX2-LCK;DBQ=/d/A.MDB;DriverId=25;FIL=MS Access;"
                             "MaxBufferSize=1024;PageTimeout=5;Exclusive = 1;UID=SA;Locale Identifier=1025"));
    EXPECT_TRUE(
        setup::workAttributeText(QStringLiteral("X"), QStringLiteral("p"), false).contains("Exclusive = 0;"));

    // The scoped settings root keeps these registrations from reaching other tests.
    testkit::ScopedSettingsRoot settings;
    ASSERT_TRUE(setup::RegisterDatabase(setup::WorkDataSourceName, QStringLiteral("/d/A.MDB"), true));
    // A second registration under the same name replaces the first: the found source names B.MDB
    // and is not exclusive.
    ASSERT_TRUE(setup::RegisterDatabase(setup::WorkDataSourceName, QStringLiteral("/d/B.MDB"), false));
    // The source is looked up in lower case, so the name match ignores case.
    const auto s = DataSources::find(QStringLiteral("tallex2-lck"));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->dataFile, QStringLiteral("/d/B.MDB"));
    EXPECT_EQ(s->driver, setup::AccessDriver);
    EXPECT_EQ(s->attribute(QStringLiteral("Exclusive")).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(s->attribute(QStringLiteral("UID")), QStringLiteral("SA"));
    // The value keeps its leading space and ends at the first ';', so DBQ and the following fields
    // are attributes of their own.
    EXPECT_EQ(s->attribute(QStringLiteral("Extended Properties")), QStringLiteral(" DSN=TALLEX2-LCK"));
    EXPECT_EQ(s->attribute(QStringLiteral("PWD")), QString());
    QFile ini(DataSources::filePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // No password field is written to the stored file, in any letter case.
    EXPECT_FALSE(ini.readAll().toLower().contains("pwd"));
}

TEST(WorkDataSource, AFailedRegistrationIsShownAsTheEngineReportsIt)
{
    testkit::ScopedSettingsRoot settings;
    platform::ui::UiTestScope ui;
    platform::ui::TestDriver::queueAnswer(platform::ui::vbOK);
    // An empty name cannot be registered.
    EXPECT_FALSE(setup::RegisterDatabase(QString(), QStringLiteral("/d/A.MDB"), true));
    const auto b = platform::ui::TestDriver::lastShown();
    // The report starts with "Error number: 5" followed by a carriage return and shows an OK
    // button only.
    EXPECT_TRUE(b.prompt.startsWith(QStringLiteral("Error number: 5\r"))) << b.prompt.toStdString();
    EXPECT_EQ(b.buttons, platform::ui::vbOKOnly);
}

TEST(WorkDataSource, AConnectionThroughTheNameGetsThatFileAloneAndNeverCreatesOne)
{
    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile a;
    fixtures::CompanyFile b;
    const QString name = setup::WorkDataSourceName;

    // Missing file: not created.
    const QString missing = a.folder() + QStringLiteral("/Gone.MDB");
    // Registering a missing file succeeds, but opening through it fails without creating the file.
    ASSERT_TRUE(setup::RegisterDatabase(name, missing, true));
    EXPECT_NE(testkit::errorOf([&] { setup::openThroughDataSource(name); }), 0);
    EXPECT_FALSE(QFile::exists(missing));

    // Exclusive: nobody else gets in while the connection lives, and it lets go when it closes.
    ASSERT_TRUE(setup::RegisterDatabase(name, a.path(), true));
    {
        auto cnn = setup::openThroughDataSource(name);
        EXPECT_EQ(cnn->path(), a.path());
        EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM SysInfo")).toLong(), 1);
        EXPECT_EQ(testkit::errorOf([&] { platform::Connection::open(a.path()); }),
                  platform::err::FileAlreadyOpen);
        // While the connection lives, even a second open through the same name is refused.
        EXPECT_EQ(testkit::errorOf([&] { setup::openThroughDataSource(name); }),
                  platform::err::FileAlreadyOpen);
    }
    // Leaving the scope closed the connection, so an exclusive lock can be taken again.
    EXPECT_NE(platform::FileInUseLock::tryExclusive(a.path()), nullptr);

    // A file that another connection holds is reported as in use.
    {
        auto other = platform::Connection::open(a.path());
        EXPECT_EQ(testkit::errorOf([&] { setup::openThroughDataSource(name); }),
                  platform::err::FileAlreadyOpen);
    }

    // Not exclusive: an ordinary shared connection.
    ASSERT_TRUE(setup::RegisterDatabase(name, b.path(), false));
    auto shared = setup::openThroughDataSource(name);
    // A non-exclusive registration lets a plain connection share the file.
    auto second = platform::Connection::open(b.path());
    EXPECT_EQ(shared->path(), b.path());

    // A registration naming another file than the caller's is not followed.
    EXPECT_EQ(testkit::errorOf([&] { setup::openThroughDataSource(name, a.path()); }),
              platform::err::InvalidProcedureCall);
}

} // namespace
