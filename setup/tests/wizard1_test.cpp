// Wizard1: the host's calls by name and by dispatch identifier, in any order, the translation
// database's failure box, the connection hand-over, and the wizard in English.
#include "wizard_fixture.h"

#include "common/language.h"
#include "product/fixtures.h"
#include "setup/account_browser.h"

namespace {

using namespace wiztest;

TEST(Wizard1, InitialLangOnAMissingFileAnswersFalseShowsThePathAndCreatesNothing)
{
    testkit::ScopedSettingsRoot settings;
    UiTestScope ui;
    testkit::TempDir dir;
    setup::Wizard1 w;
    // The file lies inside a folder that does not exist; the later checks require that InitialLang
    // creates neither the file nor that folder.
    QString file = dir.file(QStringLiteral("nowhere/ZELQUA.DRV"));
    // Queues the OK press for the message box InitialLang shows, so the modal box returns without
    // anyone at the keyboard.
    TestDriver::queueAnswer(vbOK);
    EXPECT_FALSE(w.InitialLang(file));
    const ShownBox b = TestDriver::lastShown();
    // The prompt's first line must be exactly the path, and some further text must follow it on
    // later lines.
    EXPECT_EQ(b.prompt.section(QLatin1Char('\n'), 0, 0), file);
    EXPECT_FALSE(b.prompt.section(QLatin1Char('\n'), 1).isEmpty());
    EXPECT_EQ(b.buttons, vbOKOnly);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nowhere"))));
    // After the failure the shared setup context holds no language connection.
    EXPECT_EQ(setup::context().langCnn, nullptr);
}

TEST(Wizard1, MembersByNameAndByDispatchIdentifier)
{
    // Names resolve regardless of letter case, as the spellings "newfilecreated" and "SeTAppPath"
    // show; an unknown name answers 0.
    EXPECT_EQ(setup::Wizard1::dispIdOf(QStringLiteral("newfilecreated")), 0x40030005);
    EXPECT_EQ(setup::Wizard1::dispIdOf(QStringLiteral("InitialCnn000")), 0x60030004);
    EXPECT_EQ(setup::Wizard1::dispIdOf(QStringLiteral("InitialLang")), 0x60030005);
    EXPECT_EQ(setup::Wizard1::dispIdOf(QStringLiteral("SeTAppPath")), 0x60030006);
    EXPECT_EQ(setup::Wizard1::dispIdOf(QStringLiteral("StartWizard")), 0x60030007);
    EXPECT_EQ(setup::Wizard1::dispIdOf(QStringLiteral("Nope")), 0);

    setup::Wizard1 w;
    // The call by name takes three arguments in order, the application path, the title and the
    // settings key, and stores each into the shared context.
    QList<QVariant> args{QStringLiteral("/p/"), QStringLiteral("T"), QStringLiteral("APP\\X")};
    w.invoke(QStringLiteral("SeTAppPath"), args);
    EXPECT_EQ(setup::context().appPath, QStringLiteral("/p/"));
    EXPECT_EQ(setup::context().appTitle, QStringLiteral("T"));
    EXPECT_EQ(setup::context().iniPath, QStringLiteral("APP\\X"));

    fixtures::CompanyFile f;
    auto cnn = platform::Connection::open(f.path());
    // InitialCnn000 takes a connection reference and a close flag: false hands the host's
    // connection to the wizard, and true with an empty reference drops the one the wizard holds.
    args = {QVariant::fromValue(setup::ConnectionRef(cnn)), false};
    w.invoke(setup::Wizard1::DispInitialCnn000, args);
    EXPECT_EQ(setup::WizardConnection(), cnn);
    args = {QVariant::fromValue(setup::ConnectionRef()), true};
    w.invoke(setup::Wizard1::DispInitialCnn000, args);
    EXPECT_EQ(setup::WizardConnection(), nullptr);
    // Closing again, with nothing held, does nothing; the host's own reference stays usable.
    w.invoke(setup::Wizard1::DispInitialCnn000, args);
    // The host's connection must still answer a query after the wizard has let go of it twice.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM SysInfo")).toLong(), 1);

    args = {QStringLiteral("/x")};
    // The call by identifier with one argument sets NewFileCreated, and the call by name with no
    // arguments reads that value back.
    w.invoke(setup::Wizard1::DispNewFileCreated, args);
    args.clear();
    EXPECT_EQ(w.invoke(QStringLiteral("NewFileCreated"), args).toString(), QStringLiteral("/x"));
    // An unknown identifier and a call to InitialLang without its argument must raise these two
    // different error numbers.
    EXPECT_EQ(testkit::errorOf([&] { w.invoke(0x60030099, args); }), 438);
    EXPECT_EQ(testkit::errorOf([&] { w.invoke(QStringLiteral("InitialLang"), args); }), 449);
    // Clears the shared context these calls changed, so later tests start without the path, title
    // or connection set here.
    resetContext();
}

class Wizard1OrderTest : public WizardTest
{
};

TEST_F(Wizard1OrderTest, TheHostsThreeCallsInAnyOrderThenTheWizardInEnglish)
{
    // Stores the language letter E under the same key that each order below passes to SeTAppPath
    // as its third argument, which is where the wizard's English is expected to come from.
    platform::SettingsStore(QStringLiteral("APP\\ORDER"))
        .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("E"));
    const QString langFile = product + QStringLiteral("ZELQUA.DRV");
    {
        // Adds a translation row whose English text is Cancel; the connection closes at the end of
        // this block, before the wizard opens the file.
        auto lang = platform::Connection::open(langFile);
        lang->execute(
            QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, ?)"),
            {platform::Variant(QStringLiteral("إلغاء الأمر")), platform::Variant(QStringLiteral("Cancel"))});
    }
    fixtures::CompanyFile hostFile;
    auto host = platform::Connection::open(hostFile.path());
    // Three orders of the host's calls (0 path, 1 language, 2 connection): forward, reversed, and
    // language then connection then path; each order must give the same start page.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const auto& order : orders) {
        // Resets the context before each order so a value left by the previous order cannot
        // satisfy this one.
        resetContext();
        for (int call : order) {
            if (call == 0) {
                QString p = product, t = QStringLiteral("Order"), i = QStringLiteral("APP\\ORDER");
                wizard.SeTAppPath(p, t, i);
            } else if (call == 1) {
                QString l = langFile;
                ASSERT_TRUE(wizard.InitialLang(l));
            } else {
                setup::ConnectionRef c = host;
                bool close = false;
                wizard.InitialCnn000(c, close);
            }
        }
        QString caption, cancel, path;
        bool leftToRight = false;
        // Runs when the start page is shown modally: it records what the page shows, queues Yes
        // for the cancel question and presses Cancel.
        TestDriver::onModal(QStringLiteral("FrmWizStart"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizStart&>(f);
            caption = p.caption();
            cancel = p.CmdCancel->caption();
            path = p.txtPath_Files->text();
            leftToRight = !p.rightToLeft();
            TestDriver::queueAnswer(vbYes);
            click(p.CmdCancel);
        });
        wizard.StartWizard();
        // The caption is the title passed to SeTAppPath, and the Cancel text comes from the Eng
        // column of the row inserted above.
        EXPECT_EQ(caption, QStringLiteral("Order"));
        EXPECT_EQ(cancel, QStringLiteral("Cancel"));
        EXPECT_TRUE(leftToRight);
        EXPECT_EQ(path, dataFolder());
        // In English the question has no right-to-left flags.
        EXPECT_EQ(TestDriver::lastShown().buttons, vbYesNo + vbQuestion + vbDefaultButton2);
        // Cancelled before any file: the host's connection is still the one handed over.
        EXPECT_EQ(setup::WizardConnection(), host);
        // Clears queued answers, handlers and recorded boxes so the next order starts with none.
        TestDriver::reset();
    }
}

} // namespace

namespace {

TEST(Wizard1, TheAccountBrowserShowsTheWizardsBranch)
{
    // GetWizardBranchID and the account browser's branchSource both read WizardBranchID from the
    // shared wizard state; branchSource sees the change to 12, so it reads the current value on
    // each call.
    setup::wizard().WizardBranchID = 7;
    EXPECT_EQ(setup::GetWizardBranchID(), 7);
    ASSERT_TRUE(bool(setup::accountBrowserProfile().branchSource));
    EXPECT_EQ(setup::accountBrowserProfile().branchSource(), 7);
    setup::wizard().WizardBranchID = 12;
    EXPECT_EQ(setup::accountBrowserProfile().branchSource(), 12);
    // Restores a default WizardState so the branch ID set here does not reach other tests.
    setup::wizard() = setup::WizardState{};
}

} // namespace
