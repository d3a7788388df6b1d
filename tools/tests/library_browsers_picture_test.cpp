// Pictures of the import, setup and closing builds of the account window on the demo company, in
// Arabic and in English, and of the closing build's loading panel while GotoAccount loads.
#include "tools_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

using namespace toolstest;
using namespace common;
namespace ui = platform::ui;

namespace {

// Fixture giving each test its own writable copy of the demo company and its language file in a
// temporary folder, with the tools context pointed at them and the settings the account window
// reads at load already written.
class LibraryBrowsePicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared here and again in TearDown, so a test neither inherits nor leaves behind a
        // hand-over from another test.
        clearHandOver();
        const QString product = testkit::productDir();
        ASSERT_TRUE(
            QFile::copy(product + QStringLiteral("/Files/DEMO.MDB"), dir.file(QStringLiteral("DEMO.MDB"))));
        ASSERT_TRUE(
            QFile::copy(product + QStringLiteral("/ZELQUA.DRV"), dir.file(QStringLiteral("ZELQUA.DRV"))));
        // QFile::copy carries over the source file's permissions, so both copies are made
        // owner-writable before the connection and the language loader open them.
        for (const QString f : {QStringLiteral("DEMO.MDB"), QStringLiteral("ZELQUA.DRV")})
            QFile::setPermissions(dir.file(f), QFile::ReadOwner | QFile::WriteOwner);
        LibraryContext& ctx = tools::context();
        ctx.cnn = platform::Connection::open(dir.file(QStringLiteral("DEMO.MDB")));
        ctx.iniPath = SettingsName;
        // The trailing slash lets file names be appended straight to appPath and still land inside
        // the temporary folder.
        ctx.appPath = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(InitialLang(ctx, dir.file(QStringLiteral("ZELQUA.DRV"))));
        set(QStringLiteral("LastBranch"), QStringLiteral("1"));
        set(QStringLiteral("ChkFont"), QStringLiteral("1"));
        set(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    }
    void TearDown() override { clearHandOver(); }
    void set(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    static QString file(const QString& name)
    {
        // Pictures go beside the output folder rather than into the temporary one, so they outlive
        // the test: for an output folder /b/out, FrmBrowseAcc_import_ar.png becomes
        // /b/out/../accounts-pictures/FrmBrowseAcc_import_ar.png. mkpath also succeeds when the
        // folder already exists.
        const QString out = testkit::outDir() + QStringLiteral("/../accounts-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }
    // The build shown with a chart branch open and a card chosen.
    void picture(const CardTreeKind& kind, const QString& name)
    {
        FrmBrowseAcc w(tools::context(), kind);
        // Set before showModeless, so the branch is in place when the window is shown and its tree
        // is counted.
        w.vBrnchID = 1;
        w.showModeless();
        // An assert rather than an expect: with a short or empty tree, the node lookups below
        // would have nothing to work on.
        ASSERT_GT(w.TreeView1->count(), 10);
        // Opening 1, 12 and 121 in that order unfolds the whole parent chain, so card 1211 is on
        // screen when it is selected.
        for (const QString no : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("121")})
            w.TreeView1->node(cardKey(no))->setExpanded(true);
        w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey(QStringLiteral("1211"))));
        const QString f = file(name);
        EXPECT_TRUE(ui::grabToPng(&w, f));
        testkit::expectNoOverlaps(w);
        // Reading the file back shows that grabToPng wrote an image that loads, not only that it
        // reported success.
        EXPECT_FALSE(QImage(f).isNull());
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    ui::UiTestScope uiScope;
    // closingAccounts is given this field's address, so it lives in the fixture and outlasts every
    // window built from it.
    int32_t closingBranch = 1;
};

} // namespace

TEST_F(LibraryBrowsePicture, EachBuildInArabicAndEnglish)
{
    // The Language setting is written before any window of that round is built, and the suffix
    // keeps the Arabic and English files apart.
    for (const QString lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        set(QStringLiteral("Language"), lang);
        const QString suffix =
            lang == QLatin1String("A") ? QStringLiteral("_ar.png") : QStringLiteral("_en.png");
        picture(CardTreeKind::importAccounts(tools::context()),
                QStringLiteral("FrmBrowseAcc_import") + suffix);
        picture(CardTreeKind::setupAccounts(tools::context(), [] { return 1; }),
                QStringLiteral("FrmBrowseAcc_setup") + suffix);
        // Reset before each closing build, so both languages draw the closing picture from branch
        // 1.
        closingBranch = 1;
        picture(CardTreeKind::closingAccounts(tools::context(), &closingBranch),
                QStringLiteral("FrmBrowseAcc_closing") + suffix);
    }
}

TEST_F(LibraryBrowsePicture, ClosingLoadingPanelDuringGotoAccount)
{
    for (const QString lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        set(QStringLiteral("Language"), lang);
        FrmBrowseAcc w(tools::context(), CardTreeKind::closingAccounts(tools::context(), &closingBranch));
        w.showModeless();
        bool panelShown = false;
        const QString f =
            file(lang == QLatin1String("A") ? QStringLiteral("FrmBrowseAcc_closing_loading_ar.png")
                                            : QStringLiteral("FrmBrowseAcc_closing_loading_en.png"));
        // Taken while the window processes its messages between two groups of cards.
        QTimer::singleShot(0, &w, [&] {
            // A zero-delay timer fires only once the event loop runs, which here happens inside
            // GotoAccount, so this reads the panel as it stands mid-load.
            panelShown = w.Picture1->visible();
            EXPECT_TRUE(ui::grabToPng(&w, f));
            testkit::expectNoOverlaps(w);
        });
        // The account number that GotoAccount goes to.
        w.Text1->setText(QStringLiteral("12"));
        w.GotoAccount();
        // True only if the timer ran while GotoAccount was still working and the panel was up;
        // once GotoAccount returns, the panel must be hidden again.
        EXPECT_TRUE(panelShown);
        EXPECT_FALSE(w.Picture1->visible());
        EXPECT_FALSE(QImage(f).isNull());
    }
}
