// The host's ImportData: StartUpdate runs the importer on its own connection and settings name and
// leaves the tools library's hand-over as it was; run as a scripting client runs it, the headless
// host closes the chooser and reports it.
#include "demo_host_test.h"

#include "host/host_app.h"
#include "import/FrmStart.h"
#include "import/import_context.h"
#include "platform/data/file_lock.h"
#include "platform/store/data_sources.h"
#include "platform/ui/message_box.h"
#include "testkit/host_run.h"
#include "tools/tools_context.h"

#include <QPlainTextEdit>

namespace ui = platform::ui;

namespace {

// The data source name that SetUp registers for the copied demo file; the tests hand it to
// StartUpdate or to the host.
const QString Dsn = QStringLiteral("HOSTIMPORT");

class ImportMembersTest : public DemoHostTest
{
protected:
    // The base set-up runs first; if it skipped the test because the demo is not built, data is
    // unset, so no source is registered.
    void SetUp() override
    {
        DemoHostTest::SetUp();
        if (IsSkipped()) return;
        platform::DataSources::registerSource(Dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"), data);
    }
};

} // namespace

// Takes a copy of the tools library's connections, settings name, product path, data source name
// and the application title before the call, and compares each after it.
TEST_F(ImportMembersTest, StartUpdateLeavesTheToolsLibrarysStateAsItWas)
{
    common::LibraryContext& tools = tools::context();
    const auto cnn = tools.cnn;
    const auto langCnn = tools.langCnn;
    const QString ini = tools.iniPath, appPath = tools.appPath, odbc = tools.odbcName;
    const QString title = ui::appTitle();
    ASSERT_NE(cnn, nullptr);

    std::shared_ptr<platform::Connection> importCnn;
    QString importIni;
    // Captured while the importer's window is open: its connection and settings name, and that the
    // application title is then the importer's own. Command3 closes the window.
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        importCnn = import::context().cnn;
        importIni = import::context().iniPath;
        EXPECT_EQ(ui::appTitle(), import::context().appTitle);
        static_cast<import::FrmStart&>(f).Command3->fireClick();
    });
    // The arguments are the product folder, a settings name of its own and the registered source;
    // the call must answer the empty text.
    const QString importSettings = QStringLiteral("IMPORT\\HOST");
    EXPECT_EQ(registry.call(QStringLiteral("StartUpdate"), {context.productPath, importSettings, Dsn}), "");
    // The importer worked on a connection of its own, not the tools library's, under the settings
    // name it was given.
    ASSERT_NE(importCnn, nullptr);
    EXPECT_NE(importCnn, cnn);
    EXPECT_EQ(importIni, importSettings);
    // Once StartUpdate has returned, the importer's context no longer holds a connection.
    importCnn.reset();
    EXPECT_EQ(import::context().cnn, nullptr);

    // Every value taken before the call is back: the tools library's hand-over and the application
    // title.
    EXPECT_EQ(tools.cnn, cnn);
    EXPECT_EQ(tools.langCnn, langCnn);
    EXPECT_EQ(tools.iniPath, ini);
    EXPECT_EQ(tools.appPath, appPath);
    EXPECT_EQ(tools.odbcName, odbc);
    EXPECT_EQ(ui::appTitle(), title);
}

// Called with no arguments, the importer must get the host's settings name and the host's data
// source name.
TEST_F(ImportMembersTest, StartUpdateDefaultsToTheHostsHandOver)
{
    context.dataSourceName = Dsn;
    bool shown = false;
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        shown = import::context().iniPath == context.settingsName && import::context().odbcName == Dsn;
        static_cast<import::FrmStart&>(f).Command3->fireClick();
    });
    registry.call(QStringLiteral("StartUpdate"), {});
    EXPECT_TRUE(shown);
}

// Opened by --dsn and run headless, the host must close FrmStart unanswered and exit with 0. An
// exit code of -1 is reported as a crash, and no message box may have been shown.
TEST_F(ImportMembersTest, HeadlessHostClosesTheChooserAndExitsNormally)
{
    const testkit::HostRun r =
        testkit::runHost({QStringLiteral("--dsn"), Dsn, QStringLiteral("--product"), testkit::productDir(),
                          QStringLiteral("--call"), QStringLiteral("StartUpdate")},
                         60000);
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, -1) << "TallexHost crashed";
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("window FrmStart closed unanswered"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("message box"))) << r.err.toStdString();
}

TEST_F(ImportMembersTest, TheMenuOffersTheHandOverAndLogsAFailureAsAFailure)
{
    // log reads the host window's text log, whose last line records the latest menu run.
    host::HostWindow w(registry, context);
    const host::Member* m = registry.find(QStringLiteral("StartUpdate"));
    ASSERT_TRUE(m);
    const auto log = [&] { return w.findChild<QPlainTextEdit*>()->toPlainText(); };
    // The prompts are answered with what they offer, as a user who presses OK.
    QStringList offered;
    // Accepts each prompt with the text it offers and records that text: three prompts, in the
    // order product folder, settings name and data source.
    ui::TestDriver::setInputBoxHandler([&](const ui::ShownBox& b, bool& ok, QString& text) {
        offered << b.defaultText;
        ok = true;
        text = b.defaultText;
        return true;
    });

    context.dataSourceName = Dsn;
    bool shown = false;
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        shown = import::context().odbcName == Dsn && import::context().iniPath == context.settingsName &&
                import::context().appPath == context.productPath;
        static_cast<import::FrmStart&>(f).Command3->fireClick();
    });
    w.runFromMenu(*m);
    EXPECT_EQ(offered, (QStringList{context.productPath, context.settingsName, Dsn}));
    EXPECT_TRUE(shown);
    // A run that succeeds logs the call with its arguments, then " = " and the answer, which here
    // is empty.
    EXPECT_TRUE(log().endsWith(QStringLiteral("StartUpdate(%1, %2, %3) = ").arg(context.productPath, context.settingsName, Dsn)))
        << log().toStdString();

    // A data source that names no file: the importer's own box, then the host's report of a failure.
    context.dataSourceName = QStringLiteral("NOSUCHDSN");
    // The list of shown boxes is cleared and two OK answers are queued; five are then expected:
    // the three prompts and the two boxes.
    ui::TestDriver::clearShown();
    ui::TestDriver::queueAnswer(ui::vbOK);
    ui::TestDriver::queueAnswer(ui::vbOK);
    w.runFromMenu(*m);
    ASSERT_EQ(ui::TestDriver::shown().size(), 2 + 3);
    // The log's last line must show the call and a colon, contain "not shown" and lack ") = ",
    // which only a successful run writes.
    const QString last = log().section(QLatin1Char('\n'), -1);
    EXPECT_TRUE(last.startsWith(QStringLiteral("StartUpdate(%1, %2, NOSUCHDSN): ").arg(context.productPath,
                                                                                      context.settingsName)))
        << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("not shown"))) << last.toStdString();
    EXPECT_FALSE(last.contains(QStringLiteral(") = "))) << last.toStdString();
}

// Opened by --data with no data source, the host must exit with 1 and report that the importer was
// not shown.
TEST_F(ImportMembersTest, HeadlessHostReportsAStartUpdateThatCouldNotOpenItsFiles)
{
    // Opened by its path, the host hands over no data source: the importer cannot open the file.
    const testkit::HostRun r =
        testkit::runHost({QStringLiteral("--data"), data, QStringLiteral("--product"), testkit::productDir(),
                          QStringLiteral("--call"), QStringLiteral("StartUpdate")},
                         60000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the importer was not shown"))) << r.err.toStdString();
}
