// After StartLock from the host's menu the status bar names the file the host now works on.
#include "demo_host_test.h"

#include "closing/closing_context.h"
#include "common/context.h"
#include "host/host_app.h"
#include "platform/store/data_sources.h"
#include "platform/ui/form.h"

#include <QFile>
#include <QStatusBar>

using platform::ui::TestDriver;

class ClosingStatusTest : public DemoHostTest
{
protected:
    void TearDown() override
    {
        closing::state() = closing::ClosingContext();
        closing::context().cnn.reset();
        closing::context().langCnn.reset();
    }
};

TEST_F(ClosingStatusTest, TheStatusBarNamesTheNewYearsFileAfterStartLockFromTheMenu)
{
    if (HasFatalFailure() || IsSkipped()) return;
    const QString dsn = QStringLiteral("TALLEX2");
    const QString next = dir.file(QStringLiteral("DEMO_1.MDB"));
    ASSERT_TRUE(QFile::copy(data, next));
    context.dataSourceName = dsn;
    platform::DataSources::registerSource(dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"), data);
    host::HostWindow w(registry, context);
    ASSERT_EQ(w.statusBar()->currentMessage(), data);

    const struct
    {
        QString target;   // where the closing leaves the data source
        QString expected; // what the status bar shows then
    } cases[] = {{data, QString()}, {next, next}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        TestDriver::onModal(QStringLiteral("Frm_Locked"), [&](platform::ui::Form& f) {
            platform::DataSources::registerSource(dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                                  c.target);
            f.unload();
        });
        const host::Member* m = registry.find(QStringLiteral("StartLock"));
        ASSERT_TRUE(m);
        w.runFromMenu(*m);
        // A closing that moved nothing shows StartLock's (empty) answer, as any member's.
        EXPECT_EQ(w.statusBar()->currentMessage(), c.expected);
        EXPECT_EQ(context.dataFile, c.target);
    }
}
