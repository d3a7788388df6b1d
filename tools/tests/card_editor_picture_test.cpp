// Pictures of the account and cost-centre windows with the card editor open, in Arabic and in
// English, on the demo company, with the visible controls checked to lie apart and inside their
// containers.
#include "tools_fixture.h"

#include "common/FrmBrowseAcc.h"
#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tools/accounts/FrmBrowseCost.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace toolstest;
using namespace tools::accounts;
using namespace common;
namespace ui = platform::ui;

namespace {

// Unlike the other fixtures, it fills tools::context() itself, on copies of the demo database and
// language file in a temporary folder, so the windows write only to the copies. Members are
// destroyed in reverse order: the UI scope first, then the folder, then the settings root.
class EditorPicture : public ::testing::Test
{
protected:
    // The hand-over is cleared before the context is filled in, and again in TearDown.
    void SetUp() override
    {
        clearHandOver();
        const QString product = testkit::productDir();
        ASSERT_TRUE(
            QFile::copy(product + QStringLiteral("/Files/DEMO.MDB"), dir.file(QStringLiteral("DEMO.MDB"))));
        ASSERT_TRUE(
            QFile::copy(product + QStringLiteral("/ZELQUA.DRV"), dir.file(QStringLiteral("ZELQUA.DRV"))));
        // Both copies are made owner-readable and owner-writable before the connection and the
        // language load use them.
        for (const QString& f : {QStringLiteral("DEMO.MDB"), QStringLiteral("ZELQUA.DRV")})
            QFile::setPermissions(dir.file(f), QFile::ReadOwner | QFile::WriteOwner);
        common::LibraryContext& ctx = tools::context();
        ctx.cnn = platform::Connection::open(dir.file(QStringLiteral("DEMO.MDB")));
        ctx.iniPath = SettingsName;
        // appPath must end in a slash, as set here.
        ctx.appPath = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(common::InitialLang(ctx, dir.file(QStringLiteral("ZELQUA.DRV"))));
        set(QStringLiteral("LastBranch"), QStringLiteral("1"));
        set(QStringLiteral("ChkFont"), QStringLiteral("1"));
        set(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    }
    void TearDown() override { clearHandOver(); }

    void set(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }

    // The window shown with the editor adding a child of `parent`, a name typed.
    QString picture(FrmBrowseAcc& w, const QString& parent, const QString& name, const QString& file)
    {
        // The editor is opened through MenuAcc[0] on the selected, expanded parent, both names are
        // typed, and the window is grabbed with the editor still open. Cancel then closes the
        // editor without saving and the window is hidden, so the caller can still read captions
        // from it. EXPECT rather than ASSERT lets the cancel run even when a check fails.
        w.showModeless();
        w.TreeView1->node(cardKey(parent))->setExpanded(true);
        w.TreeView1->setSelectedItem(w.TreeView1->node(cardKey(parent)));
        w.MenuAcc[0]->fireClick();
        w.txtAccNameA->setText(name);
        w.txtAccNameE->setText(QStringLiteral("New card"));
        const QString out = testkit::outDir() + QStringLiteral("/../accounts-pictures");
        QDir().mkpath(out);
        const QString path = out + QLatin1Char('/') + file;
        EXPECT_TRUE(ui::grabToPng(&w, path));
        EXPECT_TRUE(w.editorOpen());
        expectNoOverlaps(w);
        w.cmdCancel->fireClick();
        w.hide();
        return path;
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    ui::UiTestScope uiScope;
};

} // namespace

// Arabic, then English, each on a new window with card 12 as the parent. ReLoadAccTree is written
// again before the English window.
TEST_F(EditorPicture, AccountEditorInArabicAndEnglish)
{
    set(QStringLiteral("Language"), QStringLiteral("A"));
    {
        FrmBrowseAcc w(tools::context());
        const QString file = picture(w, QStringLiteral("12"), QStringLiteral("حساب جديد"),
                                     QStringLiteral("FrmBrowseAcc_editor_ar.png"));
        EXPECT_EQ(w.Label4[1]->caption(), QStringLiteral("اسم الحساب (عربي):"));
        EXPECT_GT(w.Label4[0]->left(), w.txtAccNo->left()); // captions on the right
        // The grabbed file must load as an image.
        EXPECT_FALSE(QImage(file).isNull());
    }
    set(QStringLiteral("Language"), QStringLiteral("E"));
    set(QStringLiteral("ReLoadAccTree"), QStringLiteral("1"));
    {
        FrmBrowseAcc w(tools::context());
        const QString file = picture(w, QStringLiteral("12"), QStringLiteral("حساب جديد"),
                                     QStringLiteral("FrmBrowseAcc_editor_en.png"));
        EXPECT_EQ(w.Label4[1]->caption(), QStringLiteral("Arabic name:"));
        EXPECT_EQ(w.CmdSave->caption(), QStringLiteral("Save"));
        EXPECT_LT(w.Label4[0]->left(), w.txtAccNo->left()); // mirrored
        EXPECT_FALSE(QImage(file).isNull());
    }
}

// The same steps for cost centres, with centre 2 as the parent. The root node's text names the
// cost-centre chart and the branch.
TEST_F(EditorPicture, CostCentreEditorInArabicAndEnglish)
{
    set(QStringLiteral("Language"), QStringLiteral("A"));
    {
        FrmBrowseCost w(tools::context());
        const QString file = picture(w, QStringLiteral("2"), QStringLiteral("مركز جديد"),
                                     QStringLiteral("FrmBrowseCost_editor_ar.png"));
        EXPECT_EQ(w.Label4[0]->caption(), QStringLiteral("رقم مركز التكلفة :"));
        EXPECT_EQ(w.TreeView1->node(RootKey)->text(), QStringLiteral("دليل مراكز التكلفة - الفرع الرئيسي"));
        EXPECT_FALSE(QImage(file).isNull());
    }
    set(QStringLiteral("Language"), QStringLiteral("E"));
    {
        FrmBrowseCost w(tools::context());
        const QString file = picture(w, QStringLiteral("2"), QStringLiteral("مركز جديد"),
                                     QStringLiteral("FrmBrowseCost_editor_en.png"));
        EXPECT_EQ(w.Label4[3]->caption(), QStringLiteral("Parent centre:"));
        EXPECT_EQ(w.Option1[0]->caption(), QStringLiteral("Centre name"));
        EXPECT_EQ(w.TreeView1->node(RootKey)->text(), QStringLiteral("Cost centres - Main branch"));
        EXPECT_FALSE(QImage(file).isNull());
    }
}
