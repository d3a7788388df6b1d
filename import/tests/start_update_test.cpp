// ImportData.StartUpdate: the module values it sets, the two failures it reports, the chooser it
// shows and the connection it always closes; and the exported entry point loaded as the options
// dialog loads it.
#include "import_fixture.h"

#include "import/FrmStart.h"
#include "import/ImportData.h"
#include "import/WinSeek.h"
#include "platform/data/file_lock.h"
#include "platform/store/data_sources.h"
#include "platform/ui/message_box.h"

#include <QLibrary>
#include <QTest>

using namespace importtest;
namespace ui = platform::ui;

namespace {

// The data source registered in SetUp, passed to StartUpdate by default.
const QString Dsn = QStringLiteral("IMPORTTEST");

class StartUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from a cleared import context and a fresh product folder in dir. The
        // data source points at the test company file.
        clearImportContext();
        product = makeProductFolder(dir);
        platform::DataSources::registerSource(Dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                              company.path());
    }
    // Resets the importer openers that tests replace, so a counting or throwing opener does not
    // reach the next test.
    void TearDown() override
    {
        import::importerOpeners() = {};
        clearImportContext();
    }
    // Writes into the "Setting" section of the store named SettingsName, the same name StartUpdate
    // receives.
    static void setSetting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    // Each call builds its own ImportData; only what module() and context() hold is kept from one
    // call to the next.
    bool start(const QString& odbc = Dsn)
    {
        import::ImportData data;
        return data.StartUpdate(product, SettingsName, odbc);
    }
    // Closes the chooser with its exit button, noting what it showed.
    void closeChooserNext()
    {
        // Runs while the chooser is modal, so it sees the connection as StartUpdate holds it
        // during the chooser.
        ui::TestDriver::onModal(QStringLiteral("FrmStart"), [this](ui::Form& f) {
            auto& s = static_cast<import::FrmStart&>(f);
            shownCaption = s.caption();
            shownRtl = s.Option1[0]->rightToLeft();
            connectionOpen = import::context().cnn != nullptr;
            // Command3 is the exit button; clicking it ends the modal loop so that start()
            // returns.
            s.Command3->fireClick();
        });
    }
    // Succeeds only when nothing holds the company file open, which is how the tests see whether
    // the connection is closed.
    bool takenExclusively() const { return platform::FileInUseLock::tryExclusive(company.path()) != nullptr; }

    testkit::ScopedSettingsRoot settings;
    ui::UiTestScope uiScope;
    testkit::TempDir dir;
    fixtures::CompanyFile company;
    QString product;
    QString shownCaption;
    bool shownRtl = false;
    bool connectionOpen = false;
};

} // namespace

TEST_F(StartUpdateTest, AmountFormatFollowsTheDecimalSetting)
{
    // Decimal cases: a missing key, "0" and a non-number give two places, while "1" and "2" both
    // give three.
    const QPair<QString, QString> cases[] = {{QString(), "0.00"},
                                             {QStringLiteral("0"), "0.00"},
                                             {QStringLiteral("x"), "0.00"},
                                             {QStringLiteral("1"), "0.000"},
                                             {QStringLiteral("2"), "0.000"}};
    for (const auto& [decimal, format] : cases) {
        // A null QString marks the case where the key is removed instead of set.
        if (decimal.isNull())
            platform::SettingsStore(SettingsName)
                .remove(QStringLiteral("Setting"), QStringLiteral("Decimal"));
        else
            setSetting(QStringLiteral("Decimal"), decimal);
        // The chooser is closed first so that each call returns; the result of start() is not
        // checked here.
        closeChooserNext();
        start();
        EXPECT_EQ(import::module().AmountFormat, format) << decimal.toStdString();
    }
}

TEST_F(StartUpdateTest, LanguageSetsTheFlagsTheTitleAndTheChooser)
{
    closeChooserNext();
    EXPECT_TRUE(start()); // the chooser was shown
    // Arabic, used when no Language is set, gives MsgRtlFlags 1572864 and English gives 0.
    // value_or(-1) makes a missing value fail both checks.
    EXPECT_EQ(import::module().MsgRtlFlags.value_or(-1), 1572864);
    EXPECT_EQ(shownCaption, QStringLiteral("استيراد بيانات"));
    EXPECT_TRUE(shownRtl);
    // appTitle is the full product name in Arabic, and an English title when Language is "E".
    EXPECT_EQ(import::context().appTitle, import::ProductFullName);

    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    closeChooserNext();
    start();
    EXPECT_EQ(import::module().MsgRtlFlags.value_or(-1), 0);
    EXPECT_EQ(shownCaption, QStringLiteral("Import data"));
    EXPECT_FALSE(shownRtl);
    EXPECT_EQ(import::context().appTitle, QStringLiteral("Tallex Inventory and Accounting System"));
    // The process's title is the caller's again.
    EXPECT_NE(ui::appTitle(), import::context().appTitle);
}

TEST_F(StartUpdateTest, AMissingTranslationDatabaseStopsBeforeTheCompanyFile)
{
    // Without the translation file, StartUpdate fails before it opens the company file.
    QFile::remove(dir.file(QStringLiteral("ZELQUA.DRV")));
    bool heldExclusively = false;
    // Answers OK to the single box and, while the box shows, records whether the company file can
    // be taken exclusively.
    ui::TestDriver::setMessageBoxHandler([&](const ui::ShownBox&) {
        // While the box shows, nothing of ours holds the company file.
        heldExclusively = takenExclusively();
        return int(ui::vbOK);
    });
    EXPECT_FALSE(start());
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    const ui::ShownBox box = ui::TestDriver::shown()[0];
    // The prompt is the missing file's full path, then an Arabic read-error text on the next line,
    // with an OK button only.
    EXPECT_EQ(box.prompt,
              dir.file(QStringLiteral("ZELQUA.DRV")) + QStringLiteral("\nخطأ أثناء القراءة من الملف"));
    EXPECT_EQ(box.buttons, ui::vbOKOnly);
    EXPECT_TRUE(heldExclusively);
    // Nothing modal remains pending, and the context holds no connection.
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
    EXPECT_EQ(import::context().cnn, nullptr);
}

TEST_F(StartUpdateTest, ACompanyFileThatCannotBeOpenedGivesTheCriticalMessage)
{
    // GONE names a file that does not exist. Together with an empty name and an unregistered name,
    // it gives three ways for the open to fail.
    platform::DataSources::registerSource(QStringLiteral("GONE"),
                                          QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                          dir.file(QStringLiteral("GONE.MDB")));
    for (const QString& odbc : {QString(), QStringLiteral("NOSUCHDSN"), QStringLiteral("GONE")}) {
        ui::TestDriver::clearShown();
        // One OK is queued for the single box that each failed start shows.
        ui::TestDriver::queueAnswer(ui::vbOK);
        EXPECT_FALSE(start(odbc));
        ASSERT_EQ(ui::TestDriver::shown().size(), 1) << odbc.toStdString();
        const ui::ShownBox box = ui::TestDriver::shown()[0];
        // All three failures show the same Arabic prefix with -2147467259. The buttons are
        // critical plus the flags 1572864, and the title is the full product name.
        EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("حدث الخطأ التالي:-2147467259\n")))
            << box.prompt.toStdString();
        EXPECT_EQ(box.buttons, ui::vbCritical + 1572864);
        EXPECT_EQ(box.title, import::ProductFullName);
        EXPECT_EQ(import::context().cnn, nullptr);
    }
    // The failed open of GONE must not create the file.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("GONE.MDB"))));

    // A file another workstation holds exclusively: its own error number, then our sentence and the
    // file, not the engine's English, in either language.
    auto held = platform::FileInUseLock::tryExclusive(company.path());
    ASSERT_NE(held, nullptr);
    const QList<QPair<QString, QString>> inUse = {
        {QStringLiteral("A"), QStringLiteral("حدث الخطأ التالي:55\nالملف مستخدم حالياً : ")},
        {QStringLiteral("E"), QStringLiteral("The following error occurred:55\nThe file is in use: ")}};
    for (const auto& [language, text] : inUse) {
        SCOPED_TRACE(language.toStdString());
        setSetting(QStringLiteral("Language"), language);
        ui::TestDriver::clearShown();
        ui::TestDriver::queueAnswer(ui::vbOK);
        // The name is passed with a "DSN=" prefix; the expected text shows that the call still
        // reaches the held file.
        start(QStringLiteral("DSN=") + Dsn);
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        // The prompt ends with the company file's path, after the in-use sentence for the
        // language.
        EXPECT_EQ(ui::TestDriver::shown()[0].prompt, text + company.path());
    }
}

TEST_F(StartUpdateTest, TheChooserOpensTheImportersAndStaysWithItsChoice)
{
    // stock and accounts count the opener calls; openDuringImport records whether the connection
    // is open when the stock importer opens.
    int stock = 0, accounts = 0;
    bool openDuringImport = false;
    import::importerOpeners().stock = [&] { ++stock;
    openDuringImport = import::context().cnn != nullptr;
};
import::importerOpeners().accounts = [&] { ++accounts;
}
;
// After each click, chosenAfter records that the chosen option is still selected, and finally that
// the chooser is still showing.
bool chosenAfter[3] = {};
bool option2Enabled = true;
ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
    auto& s = static_cast<import::FrmStart&>(f);
    // Option 2 must be disabled; its state is read before any click.
    option2Enabled = s.Option1[2]->enabled();
    EXPECT_TRUE(s.Option1[0]->value());
    QTest::keyClick(&s, Qt::Key_Return); // Enter: the default button, option 0 chosen
    EXPECT_EQ(stock, 1);
    chosenAfter[0] = s.Option1[0]->value();
    // Choosing option 1 and pressing OK opens the accounts importer.
    s.Option1[1]->setValue(true);
    s.Cmd_OK->fireClick();
    EXPECT_EQ(accounts, 1);
    chosenAfter[1] = s.Option1[1]->value();
    s.Option1[2]->setValue(true); // as no user can: it does nothing
    s.Cmd_OK->fireClick();
    // After OK with the disabled option chosen, the chooser is still visible.
    chosenAfter[2] = s.isVisible();
    // Esc closes the chooser and ends start().
    QTest::keyClick(&s, Qt::Key_Escape);
});
start();
EXPECT_EQ(stock, 1);
EXPECT_EQ(accounts, 1);
EXPECT_TRUE(openDuringImport);
EXPECT_FALSE(option2Enabled);
EXPECT_TRUE(chosenAfter[0]);
EXPECT_TRUE(chosenAfter[1]);
EXPECT_TRUE(chosenAfter[2]);
// Closed with the call: another process can take the file at once.
EXPECT_TRUE(takenExclusively());
EXPECT_EQ(import::context().cnn, nullptr);
}

TEST_F(StartUpdateTest, EveryWayOutClosesTheConnectionAndUnloadsTheSearch)
{
    // Two calls in a row, each with its own connection.
    std::shared_ptr<platform::Connection> first, second;
    // Captures the first call's connection while the chooser shows. It also creates the search
    // window, which StartUpdate must unload.
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        first = import::context().cnn;
        import::winSeek().setPattern(QStringLiteral("Tallex001.mdb"));
        static_cast<import::FrmStart&>(f).Command3->fireClick();
    });
    start();
    // After the test's own reference is dropped, the weak pointer has expired, so StartUpdate kept
    // no other reference to the connection.
    std::weak_ptr<platform::Connection> firstWeak = first;
    first.reset();
    EXPECT_TRUE(firstWeak.expired());
    // The search window created during the chooser was unloaded.
    EXPECT_EQ(import::keptWinSeek(), nullptr);
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        second = import::context().cnn;
        static_cast<import::FrmStart&>(f).Command3->fireClick();
    });
    start();
    // The second call also opened a connection of its own.
    EXPECT_NE(second, nullptr);
    second.reset();
    // Once the test's reference is released, the file is free, so that call too closed its
    // connection.
    EXPECT_TRUE(takenExclusively());

    // A failure inside an importer window is shown there; the chooser goes on.
    import::importerOpeners().stock = [] { throw platform::Error(13, QStringLiteral("Type mismatch"));
};
// One OK is queued for the box shown when the opener throws.
ui::TestDriver::queueAnswer(ui::vbOK);
ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
    auto& s = static_cast<import::FrmStart&>(f);
    // OK with the default option 0 runs the stock opener, which throws error 13. The chooser shows
    // the error and stays up, so Command3 can still close it.
    s.Cmd_OK->fireClick();
    s.Command3->fireClick();
});
start();
// The shown prompt includes the error's own text.
EXPECT_TRUE(ui::TestDriver::lastShown().prompt.contains(QStringLiteral("Type mismatch")));
EXPECT_TRUE(takenExclusively());
EXPECT_EQ(import::keptWinSeek(), nullptr);
}

TEST_F(StartUpdateTest, TheExportedEntryPointRunsStartUpdate)
{
    QLibrary lib(testkit::outDir() + QStringLiteral("/TallexImport"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    using Entry = void (*)(const char16_t*, const char16_t*, const char16_t*);
    auto entry = reinterpret_cast<Entry>(lib.resolve("tallexImportStartUpdate"));
    ASSERT_NE(entry, nullptr);
    bool shown = false;
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        shown = true;
        // While the chooser shows, the connection holds the file, so it cannot be taken
        // exclusively.
        EXPECT_FALSE(takenExclusively());
        static_cast<import::FrmStart&>(f).Command3->fireClick();
    });
    // The settings name as a QString, so that its utf16() can be passed.
    const QString ini = SettingsName;
    entry(reinterpret_cast<const char16_t*>(product.utf16()), reinterpret_cast<const char16_t*>(ini.utf16()),
          reinterpret_cast<const char16_t*>(Dsn.utf16()));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(takenExclusively());

    // Missing texts are empty texts; the failure is shown inside, nothing leaves the call.
    ui::TestDriver::queueAnswer(ui::vbOK);
    // With all three null, the translation file path is just "ZELQUA.DRV". The read error is shown
    // inside the call.
    entry(nullptr, nullptr, nullptr);
    EXPECT_TRUE(ui::TestDriver::lastShown().prompt.startsWith(QStringLiteral("ZELQUA.DRV\n")));
    // The queued OK was taken, so the failure did show its box.
    EXPECT_EQ(ui::TestDriver::pendingAnswers(), 0);
}
