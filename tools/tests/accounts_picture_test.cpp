// Pictures of the account tree browser on the demo company, in Arabic and in English, with the
// window's visible controls checked to lie apart and inside their containers.
#include "tools_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace toolstest;
using namespace common;
namespace ui = platform::ui;

namespace {

// Fixture for the account tree pictures. Each test gets a temporary directory holding
// owner-writable copies of the demo company's data file and language file, the shared library
// context pointed at them, and a scoped settings root. The members are destroyed in reverse order,
// so the UI scope goes first, then the directory, and the settings root is released last.
class BrowsePicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearHandOver();
        const QString product = testkit::productDir();
        // A failed copy in SetUp is fatal, so the test body does not run against a missing data
        // file.
        ASSERT_TRUE(
            QFile::copy(product + QStringLiteral("/Files/DEMO.MDB"), dir.file(QStringLiteral("DEMO.MDB"))));
        ASSERT_TRUE(
            QFile::copy(product + QStringLiteral("/ZELQUA.DRV"), dir.file(QStringLiteral("ZELQUA.DRV"))));
        // Both copies are set readable and writable by the owner, so the connection and the
        // language loader can open them whatever permissions the product files carry.
        for (const QString& f : {QStringLiteral("DEMO.MDB"), QStringLiteral("ZELQUA.DRV")})
            QFile::setPermissions(dir.file(f), QFile::ReadOwner | QFile::WriteOwner);
        // The connection, settings name and application path go into the shared context before
        // InitialLang, which is handed that context together with the language file.
        common::LibraryContext& ctx = tools::context();
        ctx.cnn = platform::Connection::open(dir.file(QStringLiteral("DEMO.MDB")));
        ctx.iniPath = SettingsName;
        ctx.appPath = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(common::InitialLang(ctx, dir.file(QStringLiteral("ZELQUA.DRV"))));
        set(QStringLiteral("LastBranch"), QStringLiteral("1"));
        set(QStringLiteral("ChkFont"), QStringLiteral("1"));
    }
    void TearDown() override { clearHandOver(); }

    // Writes go to the "Setting" section of the store named SettingsName, the same name the
    // context's iniPath holds.
    void set(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }

    // The window as the user meets it: the tree loaded, two branches open, a card chosen and a
    // search text typed.
    QString picture(FrmBrowseAcc& w, const QString& name)
    {
        set(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
        // load() comes before FillTree(), and both come before any node is looked up, so the card
        // nodes exist when node() is asked for them.
        w.load();
        w.FillTree();
        // node() is dereferenced unchecked, so each of these card numbers must exist in the demo
        // chart. They are opened in the order 1, 12, 121, then 6.
        for (const QString& no :
             {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("121"), QStringLiteral("6")})
            w.TreeView1->node(cardKey(no))->setExpanded(true);
        // Card 1211 is made the selected item, and the English test reads this card's node text.
        w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey(QStringLiteral("1211"))));
        w.Text1->setText(QStringLiteral("121"));
        // Pictures go to a folder beside the test output directory. mkpath also succeeds when the
        // folder already exists.
        const QString out = testkit::outDir() + QStringLiteral("/../accounts-pictures");
        QDir().mkpath(out);
        const QString file = out + QLatin1Char('/') + name;
        // EXPECT rather than ASSERT, so a failed grab still returns the path and lets the caller
        // check the layout. The QImage check in each test then reports the missing picture.
        EXPECT_TRUE(ui::grabToPng(&w, file));
        return file;
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    ui::UiTestScope uiScope;
};

} // namespace

// The language setting is written before the window is constructed, so the window comes up in
// Arabic.
TEST_F(BrowsePicture, ArabicWindowOnTheDemoChart)
{
    set(QStringLiteral("Language"), QStringLiteral("A"));
    FrmBrowseAcc w(tools::context());
    const QString file = picture(w, QStringLiteral("FrmBrowseAcc_ar.png"));
    expectNoOverlaps(w);
    EXPECT_TRUE(w.TreeView1->layoutRightToLeft());
    EXPECT_EQ(w.caption(), QStringLiteral("استعراض"));
    EXPECT_EQ(w.TreeView1->node(RootKey)->text(), QStringLiteral("دليل الحسابات - الفرع الرئيسي"));
    // The tree's node count after the fill is checked as 49 on the demo chart.
    EXPECT_EQ(w.TreeView1->count(), 49);
    // The saved file must load back as a non-null image.
    EXPECT_FALSE(QImage(file).isNull());
}

TEST_F(BrowsePicture, EnglishWindowOnTheDemoChart)
{
    set(QStringLiteral("Language"), QStringLiteral("E"));
    FrmBrowseAcc w(tools::context());
    const QString file = picture(w, QStringLiteral("FrmBrowseAcc_en.png"));
    expectNoOverlaps(w);
    // Mirrored and translated: OK stands before Cancel from the left now, and texts are English.
    EXPECT_FALSE(w.TreeView1->layoutRightToLeft());
    // In the left-to-right layout Command2 (OK) has the smaller left edge, and Combo1 stands to
    // the right of Text1.
    EXPECT_LT(w.Command2->left(), w.Command1->left());
    EXPECT_GT(w.Combo1->left(), w.Text1->left());
    EXPECT_EQ(w.caption(), QStringLiteral("Browse"));
    EXPECT_EQ(w.Command2->caption(), QStringLiteral("&OK  F5"));
    EXPECT_EQ(w.Combo1->list(0), QStringLiteral("Starts with"));
    EXPECT_EQ(w.TreeView1->node(RootKey)->text(), QStringLiteral("Chart of accounts - Main branch"));
    EXPECT_EQ(w.TreeView1->node(cardKey(QStringLiteral("1211")))->text(),
              QStringLiteral("Main cash box==1211"));
    EXPECT_FALSE(QImage(file).isNull());
}
