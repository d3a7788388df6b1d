// After StartLock the host works on the file its data source names: a new year's file that exists
// is opened; a data source naming a missing file leaves the host on the file it has.
#include "demo_host_test.h"

#include "closing/closing_context.h"
#include "common/context.h"
#include "platform/store/data_sources.h"
#include "platform/ui/form.h"

#include <QFile>

using platform::ui::TestDriver;

class ClosingFollowTest : public DemoHostTest
{
protected:
    void TearDown() override
    {
        closing::state() = closing::ClosingContext();
        closing::context().cnn.reset();
        closing::context().langCnn.reset();
    }
};

TEST_F(ClosingFollowTest, TheHostOpensTheFileTheDataSourceNamesAfterStartLock)
{
    if (HasFatalFailure() || IsSkipped()) return;
    const QString dsn = QStringLiteral("TALLEX2");
    const QString next = dir.file(QStringLiteral("DEMO_1.MDB"));
    ASSERT_TRUE(QFile::copy(data, next));
    const QString missing = dir.file(QStringLiteral("gone/DEMO_2.MDB"));
    struct Case
    {
        QString target;   // where the data source points when the closing window closes
        QString expected; // the file the host works on afterwards
    };
    const Case cases[] = {{missing, data}, {data, data}, {next, next}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        context.connection = platform::Connection::open(data);
        context.dataFile = data;
        context.dataSourceName = dsn;
        platform::DataSources::registerSource(dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"), data);
        // The window closes with the data source re-pointed, as a finished closing leaves it.
        TestDriver::onModal(QStringLiteral("Frm_Locked"), [&](platform::ui::Form& f) {
            platform::DataSources::registerSource(dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                                  c.target);
            f.unload();
        });
        EXPECT_EQ(registry.call(QStringLiteral("StartLock"), {}), QString());
        EXPECT_EQ(context.dataFile, c.expected);
        ASSERT_TRUE(context.connection);
        EXPECT_EQ(context.connection->path(), c.expected);
    }
}
