// The set-up of windows on loading: mirroring numbers on real windows, translated captions, the
// locale font and its cache, centring.
#include "common/form_setup.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "testkit/testkit.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace platform::ui;
using platform::Connection;

namespace {

// Key of the settings store that the tests write through setSetting. SetUp hands the same key to
// ctx.iniPath, so the code under test reads what the test wrote.
const QString Settings = QStringLiteral("QUORVEX\\FORMTEST");

// Writes one value into the "Setting" section of that store. The tests set "Language" and
// "ChkFont" this way before calling into common. The settings member is built anew for each test,
// so a value left here does not reach the next test.
void setSetting(const QString& key, const QString& value)
{
    platform::SettingsStore(Settings).setValue(QStringLiteral("Setting"), key, value);
}

// A right-to-left window as the system designs them: 6,000 twips wide outside.
class FrmMirror : public Form
{
public:
    // Every expected left in the mirroring tests comes from the outer width of 6000. A control
    // placed directly on the window is expected at 6000 - (left + width) - 100. Controls added
    // with Frame1 or Picture1 as parent are given in their container's coordinates.
    FrmMirror() : Form(QStringLiteral("FrmMirror"))
    {
        setOuterWidth(6000);
        setOuterHeight(4800);
        setRightToLeft(true);
        // Command1 sits directly on the window: 4000 + 1000 reaches to 5000, so mirrored it lands
        // at 900.
        Command1 = add<CommandButton>(QStringLiteral("Command1"));
        Command1->move(4000, 120, 1000, 375);
        Frame1 = add<Frame>(QStringLiteral("Frame1"));
        Frame1->move(2500, 600, 3000, 1200);
        // Check1 is placed inside Frame1, so it is expected to mirror against the frame's width of
        // 3000 rather than the window's, and to keep its top of 300.
        Check1 = add<CheckBox>(QStringLiteral("Check1"), Frame1);
        Check1->move(2000, 300, 800, 285);
        // Cmd_First, Cmd_Next and Lb_CurRec are the window-level controls whose place depends on
        // the MakeLTR variant's keepNavigationBar.
        Cmd_First = add<CommandButton>(QStringLiteral("Cmd_First"));
        Cmd_First->move(120, 3900, 400, 375);
        Cmd_Next = add<CommandButton>(QStringLiteral("Cmd_Next"));
        Cmd_Next->move(600, 3900, 400, 375);
        Lb_CurRec = add<Label>(QStringLiteral("Lb_CurRec"));
        Lb_CurRec->move(1080, 3960, 600, 255);
        // The member is FrameCmd_Next but the control is named "Cmd_Last" and parented to Frame1.
        // The test expects it mirrored within the frame, 3000 - (100 + 400) = 2500.
        FrameCmd_Next = add<CommandButton>(QStringLiteral("Cmd_Last"), Frame1);
        FrameCmd_Next->move(100, 700, 400, 375);
        Label1 = add<Label>(QStringLiteral("Label1"));
        Label1->move(4500, 2000, 1000, 255);
        Label2 = add<Label>(QStringLiteral("Label2"));
        Label2->move(3000, 2000, 1000, 255);
        Label3 = add<Label>(QStringLiteral("Label3"));
        Label3->move(1500, 2000, 1000, 255);
        Text1 = add<TextBox>(QStringLiteral("Text1"));
        Text1->move(100, 2000, 1200, 315);
        // Picture1 itself is expected to move, but PicButton1 and PicButton2 inside it are
        // expected to keep their lefts of 100 and 1000.
        Picture1 = add<PictureBox>(QStringLiteral("Picture1"));
        Picture1->move(100, 2400, 2000, 900);
        PicButton1 = add<CommandButton>(QStringLiteral("PicButton1"), Picture1);
        PicButton1->move(100, 100, 800, 375);
        PicButton2 = add<CommandButton>(QStringLiteral("PicButton2"), Picture1);
        PicButton2->move(1000, 100, 800, 375);
        // The timers have no position. Timer1 is used to check that every MakeLTR variant leaves
        // it enabled.
        Timer1 = add<Timer>(QStringLiteral("Timer1"));
        TimerInFrame = add<Timer>(QStringLiteral("Timer2"), Frame1);
        // Tree1 is expected to keep its left of 2400 after MakeLTR.
        Tree1 = add<TreeView>(QStringLiteral("Tree1"));
        Tree1->move(2400, 2400, 1500, 900);

        // Runs after every control is added, so each control that has a reading flag starts
        // right-to-left. The mirroring tests then expect each of these flags cleared.
        for (Control* c : controls())
            if (c->hasRightToLeft()) c->setRightToLeft(true);
        // Label1 and Label2 get opposite alignments, so the swap can be seen both ways. Label3's 2
        // is expected to survive unchanged.
        Label1->setAlignment(1);
        Label2->setAlignment(0);
        Label3->setAlignment(2);
        Check1->setAlignment(1);
        // Text1 gets the same value as Check1, but after MakeLTR only Check1's alignment is
        // expected to change.
        Text1->setAlignment(1);
    }

    CommandButton *Command1, *Cmd_First, *Cmd_Next, *FrameCmd_Next, *PicButton1, *PicButton2;
    Frame* Frame1;
    CheckBox* Check1;
    Label *Lb_CurRec, *Label1, *Label2, *Label3;
    TextBox* Text1;
    PictureBox* Picture1;
    Timer *Timer1, *TimerInFrame;
    TreeView* Tree1;
};

// A window with a tab control: page 0 shown, page 1 holding a control within the tab control and
// one parked far to the left, out of sight.
class FrmTabs : public Form
{
public:
    // Two tab pages inside a 5000-wide tab control. Controls added to a page are given in the tab
    // control's coordinates, so they mirror as 5000 - (left + width).
    FrmTabs() : Form(QStringLiteral("FrmTabs"))
    {
        setOuterWidth(6000);
        setOuterHeight(4000);
        SSTab1 = add<SSTab>(QStringLiteral("SSTab1"), {}, 2);
        SSTab1->move(500, 100, 5000, 3000);
        Text0 = add<TextBox>(QStringLiteral("Text0"), SSTab1->page(0));
        Text0->move(3000, 600, 1500, 315);
        Text1 = add<TextBox>(QStringLiteral("Text1"), SSTab1->page(1));
        Text1->move(2500, 600, 2000, 315);
        Parked = add<TextBox>(QStringLiteral("Parked"), SSTab1->page(1));
        // Starts at -72000. MakeLtrMirrorsTabPagesButKeepsParkedControls expects it still there
        // afterwards, although it sits on the same page as Text1, which does mirror.
        Parked->move(-75000 + 3000, 1000, 1500, 315);
    }
    SSTab* SSTab1;
    TextBox *Text0, *Text1, *Parked;
};

// Each test gets a fresh settings root, a temporary directory holding the language database, a UI
// scope and a library context.
class FormSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctx.iniPath = Settings;
        platform::OpenOptions o;
        o.create = true;
        // The language database is created empty in the temporary directory. Its Lang table uses
        // NOCASE collation on both columns, so comparisons made through it ignore case.
        ctx.langCnn = Connection::open(dir.file(QStringLiteral("ZELQUA.DRV")), o);
        ctx.langCnn->executeScript(
            QStringLiteral("CREATE TABLE Lang (Ara TEXT COLLATE NOCASE, Eng TEXT COLLATE NOCASE)"));
        // Called in both SetUp and TearDown, so fake locale services installed by one test never
        // reach the next.
        common::setLocaleServices({});
    }
    void TearDown() override { common::setLocaleServices({}); }

    // addWording inserts one Arabic/English pair. rows counts the entries for an Arabic text, and
    // the tests use it to see whether SetFormLang added rows.
    void addWording(const QString& ara, const QString& eng)
    {
        ctx.langCnn->execute(QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, ?)"), {ara, eng});
    }
    int64_t rows(const QString& ara)
    {
        return ctx.langCnn->scalar(QStringLiteral("SELECT count(*) FROM Lang WHERE Ara = ?"), {ara}).toLong();
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    UiTestScope ui;
    common::LibraryContext ctx;
};

} // namespace

TEST_F(FormSetupTest, MakeLtrMirrorsWindowAndFrames)
{
    FrmMirror f;
    // Sets the hourglass first, so the check after the call shows that MakeLTR puts the screen
    // pointer back to the default.
    setScreenMousePointer(vbArrowHourglass);
    common::MakeLTR(&f);
    EXPECT_EQ(screenMousePointer(), vbDefault);
    EXPECT_FALSE(f.rightToLeft());

    EXPECT_DOUBLE_EQ(f.Command1->left(), 900); // 6000 - (4000 + 1000) - 100
    EXPECT_DOUBLE_EQ(f.Frame1->left(), 400);   // 6000 - (2500 + 3000) - 100
    EXPECT_DOUBLE_EQ(f.Check1->left(), 200);   // 3000 - (2000 + 800), within the frame
    EXPECT_DOUBLE_EQ(f.Check1->top(), 300);
    // The record-navigation bar stays on the window; the same names inside a frame mirror there.
    EXPECT_DOUBLE_EQ(f.Cmd_First->left(), 120);
    EXPECT_DOUBLE_EQ(f.Cmd_Next->left(), 600);
    EXPECT_DOUBLE_EQ(f.Lb_CurRec->left(), 1080);
    EXPECT_DOUBLE_EQ(f.FrameCmd_Next->left(), 2500); // 3000 - (100 + 400)
    // A picture box moves with the window; what it holds keeps its place inside it.
    EXPECT_DOUBLE_EQ(f.Picture1->left(), 3800); // 6000 - (100 + 2000) - 100
    EXPECT_DOUBLE_EQ(f.PicButton1->left(), 100);
    EXPECT_DOUBLE_EQ(f.PicButton2->left(), 1000);
    // A tree view has no reading flag of its own, so it keeps its place.
    EXPECT_DOUBLE_EQ(f.Tree1->left(), 2400);
    EXPECT_DOUBLE_EQ(f.Text1->left(), 4600); // 6000 - (100 + 1200) - 100

    // Alignment: right and left swap, centre stays; a text box keeps its own.
    EXPECT_EQ(f.Label1->alignment(), 0);
    EXPECT_EQ(f.Label2->alignment(), 1);
    EXPECT_EQ(f.Label3->alignment(), 2);
    EXPECT_EQ(f.Check1->alignment(), 0);
    EXPECT_EQ(f.Text1->alignment(), 1);
    for (Control* c : f.controls()) {
        if (c->hasRightToLeft()) {
            EXPECT_FALSE(c->rightToLeft()) << c->name().toStdString();
        }
    }
    // Checks the widget's own layout direction as well, not only the control's flag.
    EXPECT_EQ(f.Check1->widget()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(FormSetupTest, MakeLtrVariantsDifferOnlyInTheNavigationBar)
{
    // Each variant is paired with a name used only by SCOPED_TRACE to tell the failures apart.
    for (const auto& [name, variant] :
         {std::pair{"tools", common::ToolsKit}, std::pair{"setup", common::SetupKit},
          std::pair{"closing", common::ClosingKit}, std::pair{"import", common::ImportKit}}) {
        SCOPED_TRACE(name);
        FrmMirror f;
        common::MakeLTR(&f, variant);
        EXPECT_DOUBLE_EQ(f.Command1->left(), 900);
        EXPECT_DOUBLE_EQ(f.Check1->left(), 200);
        EXPECT_TRUE(f.Timer1->enabled());
        if (variant.keepNavigationBar) {
            EXPECT_DOUBLE_EQ(f.Cmd_First->left(), 120);
            EXPECT_DOUBLE_EQ(f.Lb_CurRec->left(), 1080);
        } else {
            EXPECT_DOUBLE_EQ(f.Cmd_First->left(), 5380); // 6000 - (120 + 400) - 100
            // Mirrored like the rest of the window: 6000 - (600 + 400) - 100 = 4900, and Lb_CurRec
            // 6000 - (1080 + 600) - 100 = 4220.
            EXPECT_DOUBLE_EQ(f.Cmd_Next->left(), 4900);
            EXPECT_DOUBLE_EQ(f.Lb_CurRec->left(), 4220);
        }
    }
}

TEST_F(FormSetupTest, MakeLtrMirrorsTabPagesButKeepsParkedControls)
{
    FrmTabs f;
    common::MakeLTR(&f);
    // The tab control has no reading flag, so it keeps its place on the window; the controls on its
    // pages mirror within its width, the shown page's and the hidden page's alike.
    EXPECT_DOUBLE_EQ(f.SSTab1->left(), 500);
    EXPECT_DOUBLE_EQ(f.Text0->left(), 500); // 5000 - (3000 + 1500)
    EXPECT_DOUBLE_EQ(f.Text1->left(), 500); // 5000 - (2500 + 2000)
    // -75000 + 3000, the value it was placed at, left unchanged.
    EXPECT_DOUBLE_EQ(f.Parked->left(), -72000);
}

TEST_F(FormSetupTest, MakeLtrAndSetFormLangNeedAWindow)
{
    // The unary plus turns each capture-less lambda into a plain function pointer, so both fit in
    // one initializer list of a single type.
    for (auto call : {+[](common::LibraryContext& c) { common::MakeLTR(nullptr); },
                      +[](common::LibraryContext& c) { common::SetFormLang(c, nullptr); }}) {
        try {
            call(ctx);
            ADD_FAILURE() << "no window must fail";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), 91);
        }
    }
}

namespace {

// Each kind of control that carries a caption, a tab caption or a tool tip holds an Arabic text
// that has a row in Lang. Txt and Cbo hold "حفظ", which does have a translation, to show that
// their contents are still left alone.
class FrmTexts : public Form
{
public:
    FrmTexts() : Form(QStringLiteral("FrmTexts"))
    {
        setCaption(QStringLiteral("الحسابات"));
        Label1 = add<Label>(QStringLiteral("Label1"));
        Label1->setCaption(QStringLiteral("الحساب"));
        Label1->setToolTipText(QStringLiteral("رقم الحساب"));
        Cmd = add<CommandButton>(QStringLiteral("Cmd"));
        Cmd->setCaption(QStringLiteral("حفظ"));
        Chk = add<CheckBox>(QStringLiteral("Chk"));
        Chk->setCaption(QStringLiteral("مسودة"));
        Fra = add<Frame>(QStringLiteral("Fra"));
        Fra->setCaption(QStringLiteral("خيارات"));
        Opt = add<OptionButton>(QStringLiteral("Opt"), Fra);
        Opt->setCaption(QStringLiteral("بالاسم"));
        MnuTop = add<Menu>(QStringLiteral("MnuTop"));
        MnuTop->setCaption(QStringLiteral("ملف"));
        MnuItem = add<Menu>(QStringLiteral("MnuItem"), MnuTop);
        MnuItem->setCaption(QStringLiteral("خروج"));
        Tab = add<SSTab>(QStringLiteral("Tab"), {}, 2);
        Tab->setTabCaption(0, QStringLiteral("عام"));
        Tab->setTabCaption(1, QStringLiteral("خاص"));
        // The strip's tabs are read back from index 1, so the two tabs added here are expected at
        // tabCaption(1) and tabCaption(2).
        Strip = add<TabStrip>(QStringLiteral("Strip"));
        Strip->addTab(QStringLiteral("عام"));
        Strip->addTab(QStringLiteral("خاص"));
        Txt = add<TextBox>(QStringLiteral("Txt"));
        Txt->setText(QStringLiteral("حفظ"));
        Txt->setToolTipText(QStringLiteral("حفظ"));
        Cbo = add<ComboBox>(QStringLiteral("Cbo"));
        Cbo->addItem(QStringLiteral("حفظ"));
        Cbo->setListIndex(0);
        // Its text is stored in Lang with no English, so the caption must stay Arabic and no
        // second row may appear for it.
        Untranslated = add<Label>(QStringLiteral("Untranslated"));
        Untranslated->setCaption(QStringLiteral("نص متعلم"));
    }
    Label *Label1, *Untranslated;
    CommandButton* Cmd;
    CheckBox* Chk;
    Frame* Fra;
    OptionButton* Opt;
    Menu *MnuTop, *MnuItem;
    SSTab* Tab;
    TabStrip* Strip;
    TextBox* Txt;
    ComboBox* Cbo;
};

} // namespace

TEST_F(FormSetupTest, SetFormLangTranslatesCaptionsTabsAndToolTips)
{
    // "E" is the Language value under which the tests expect English captions.
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    const QList<std::pair<QString, QString>> wordings = {
        {QStringLiteral("الحسابات"), QStringLiteral("Accounts")},
        {QStringLiteral("الحساب"), QStringLiteral("Account")},
        {QStringLiteral("رقم الحساب"), QStringLiteral("Account number")},
        {QStringLiteral("حفظ"), QStringLiteral("Save")},
        {QStringLiteral("مسودة"), QStringLiteral("Draft")},
        {QStringLiteral("خيارات"), QStringLiteral("Options")},
        {QStringLiteral("بالاسم"), QStringLiteral("By name")},
        {QStringLiteral("ملف"), QStringLiteral("File")},
        {QStringLiteral("خروج"), QStringLiteral("Exit")},
        {QStringLiteral("عام"), QStringLiteral("General")},
        {QStringLiteral("خاص"), QStringLiteral("Private")},
        {QStringLiteral("نص متعلم"), QString()},
    };
    for (const auto& [ara, eng] : wordings)
        addWording(ara, eng);

    FrmTexts f;
    common::SetFormLang(ctx, &f);
    EXPECT_EQ(f.caption(), QStringLiteral("Accounts"));
    EXPECT_EQ(f.Label1->caption(), QStringLiteral("Account"));
    EXPECT_EQ(f.Label1->toolTipText(), QStringLiteral("Account number"));
    EXPECT_EQ(f.Cmd->caption(), QStringLiteral("Save"));
    EXPECT_EQ(f.Chk->caption(), QStringLiteral("Draft"));
    EXPECT_EQ(f.Fra->caption(), QStringLiteral("Options"));
    EXPECT_EQ(f.Opt->caption(), QStringLiteral("By name"));
    EXPECT_EQ(f.MnuTop->caption(), QStringLiteral("File"));
    EXPECT_EQ(f.MnuItem->caption(), QStringLiteral("Exit"));
    EXPECT_EQ(f.Tab->tabCaption(0), QStringLiteral("General"));
    EXPECT_EQ(f.Tab->tabCaption(1), QStringLiteral("Private"));
    EXPECT_EQ(f.Strip->tabCaption(1), QStringLiteral("General"));
    EXPECT_EQ(f.Strip->tabCaption(2), QStringLiteral("Private"));
    // Texts of text boxes and lists stay; their tool tips are translated.
    EXPECT_EQ(f.Txt->text(), QStringLiteral("حفظ"));
    EXPECT_EQ(f.Txt->toolTipText(), QStringLiteral("Save"));
    EXPECT_EQ(f.Cbo->list(0), QStringLiteral("حفظ"));
    // A learned but untranslated caption stays Arabic; empty tool tips are never looked up.
    EXPECT_EQ(f.Untranslated->caption(), QStringLiteral("نص متعلم"));
    EXPECT_EQ(rows(QString()), 0);
    EXPECT_EQ(rows(QStringLiteral("نص متعلم")), 1);
    EXPECT_EQ(screenMousePointer(), vbDefault);
}

// Without a language connection, SetFormLang still returns normally and leaves every caption as
// designed.
TEST_F(FormSetupTest, SetFormLangWithoutTranslationDatabaseKeepsArabic)
{
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    ctx.langCnn.reset();
    FrmTexts f;
    common::SetFormLang(ctx, &f);
    EXPECT_EQ(f.caption(), QStringLiteral("الحسابات"));
    EXPECT_EQ(f.Cmd->caption(), QStringLiteral("حفظ"));
    EXPECT_EQ(f.Tab->tabCaption(1), QStringLiteral("خاص"));
}

TEST_F(FormSetupTest, SetUpFormTakesTheEnglishStepsOnlyInEnglish)
{
    // The first window is set up before Language is set, and must be neither mirrored nor
    // translated nor flipped to left-to-right.
    addWording(QStringLiteral("حفظ"), QStringLiteral("Save"));
    {
        FrmMirror f;
        f.Command1->setCaption(QStringLiteral("حفظ"));
        common::SetUpForm(ctx, &f);
        EXPECT_DOUBLE_EQ(f.Command1->left(), 4000);
        EXPECT_EQ(f.Command1->caption(), QStringLiteral("حفظ"));
        EXPECT_TRUE(f.rightToLeft());
    }
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    FrmMirror f;
    f.Command1->setCaption(QStringLiteral("حفظ"));
    common::SetUpForm(ctx, &f);
    EXPECT_DOUBLE_EQ(f.Command1->left(), 900);
    EXPECT_EQ(f.Command1->caption(), QStringLiteral("Save"));
    // In English the window is also centred vertically: half of the screen height minus the outer
    // height.
    EXPECT_DOUBLE_EQ(f.top(), (screenHeightTwips() - f.outerHeight()) / 2);
}

TEST_F(FormSetupTest, CenterFormKeepsFractions)
{
    FrmMirror f;
    // An odd width, so half of the free width can come out fractional. The left is then compared
    // as a double against the unrounded half.
    f.setOuterWidth(6001);
    common::CenterForm(&f);
    EXPECT_DOUBLE_EQ(f.left(), (screenWidthTwips() - 6001) / 2);
    EXPECT_DOUBLE_EQ(f.top(), (screenHeightTwips() - f.outerHeight()) / 2);
}

// --- the locale font ---

namespace {

// Each case gives the system locale the fake reports, the fonts it treats as present, and the
// expected name, size and charset. The loop sets size and charset to -1 before each call, so -1 in
// a case means that value is left untouched.
struct FontCase
{
    const char* name;
    int systemLocale;
    QStringList existing; // font families the platform has
    QString font;
    int size;
    int charset;
};

// Only the system locale varies between cases. The user locale is always 0x0401, and only it has
// code pages, bit 6. resolvedFontFamily returns the stored spelling of a case-insensitive match,
// or "DejaVu Sans" when nothing matches. localeAsked, when given, counts how often the system
// locale is asked for, which is how the tests see the font choice being cached.
common::LocaleServices fakeServices(int systemLocale, QStringList existing, int* localeAsked = nullptr)
{
    common::LocaleServices s;
    // Captures localeAsked by value as a pointer, so the counter it points to must outlive the
    // installed services. TearDown resets the services before the test's locals go out of scope.
    s.systemDefaultLocaleId = [=] {
        if (localeAsked) ++*localeAsked;
        return systemLocale;
    };
    s.userDefaultLocaleId = [] { return 0x0401; };
    s.defaultCodePages = [](int id) -> std::optional<uint32_t> {
        if (id == 0x0401) return 1u << 6; // Arabic
        return std::nullopt;
    };
    s.resolvedFontFamily = [existing](const QString& name) {
        for (const QString& e : existing)
            if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
        return QStringLiteral("DejaVu Sans");
    };
    return s;
}

} // namespace

TEST_F(FormSetupTest, ChooseLocaleFontByTheSystemLocale)
{
    const QStringList windowsFonts = {QStringLiteral("Tahoma"), QStringLiteral("Arial")};
    const FontCase cases[] = {
        {"Taiwan", 0x0404, windowsFonts, QString::fromUtf16(u"\u65B0\u7D30\u660E\u9AD4"), 9, 136},
        {"PRC", 0x0804, windowsFonts, QString::fromUtf16(u"\u5B8B\u4F53"), 9, 134},
        {"Japan", 0x0411, windowsFonts, QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), 9,
         128},
        {"Korea", 0x0412, windowsFonts, QString::fromUtf16(u"\uAD74\uB9BC"), 9, 129},
        {"Korea, other", 0x0C12, windowsFonts, QString(), 9, 129},
        {"Hong Kong", 0x0C04, windowsFonts, QString(), -1, -1}, // nothing chosen, size and set unchanged
        {"Arabic", 0x0401, windowsFonts, QStringLiteral("Tahoma"), 8, 178},
        {"English", 0x0409, {QStringLiteral("Arial")}, QStringLiteral("Arial"), 8, 178},
        // Neither exists: the name the font object reports for the last candidate.
        {"English, no fonts", 0x0409, {}, QStringLiteral("DejaVu Sans"), 8, 178},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        common::setLocaleServices(fakeServices(c.systemLocale, c.existing));
        QString name = QStringLiteral("unset");
        int size = -1, charset = -1;
        common::ChooseLocaleFont(name, size, charset);
        EXPECT_EQ(name, c.font);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(charset, c.charset);
    }
    // A locale identifier beyond a 16-bit signed number overflows.
    common::setLocaleServices(fakeServices(0x10409, windowsFonts));
    QString name;
    int size = 0, charset = 0;
    EXPECT_THROW(common::ChooseLocaleFont(name, size, charset), platform::Error);
}

TEST_F(FormSetupTest, LocaleCharsetAndFontExists)
{
    // GetLocaleCharset follows the user locale, not the system one. Changing only
    // userDefaultLocaleId to 0x0409, which has no code pages here, turns 178 into 0.
    common::setLocaleServices(fakeServices(0x0401, {QStringLiteral("Tahoma")}));
    EXPECT_EQ(common::GetLocaleCharset(), 178);
    common::LocaleServices s = fakeServices(0x0401, {});
    s.userDefaultLocaleId = [] { return 0x0409; }; // no signature to be had
    common::setLocaleServices(s);
    EXPECT_EQ(common::GetLocaleCharset(), 0);
    // Code pages are present, but the bit set is one GetLocaleCharset maps to no charset, so the
    // result is still 0.
    s.defaultCodePages = [](int) -> std::optional<uint32_t> { return 1u << 12; }; // a bit that names no set
    common::setLocaleServices(s);
    EXPECT_EQ(common::GetLocaleCharset(), 0);
    EXPECT_EQ(common::charsetFromCodePages(1u << 18 | 1u << 20), 134);

    common::setLocaleServices(fakeServices(0x0401, {QStringLiteral("Tahoma")}));
    // FontExists both reports and rewrites its argument. "TAHOMA" becomes the stored spelling
    // "Tahoma", and an unknown name becomes the fallback family.
    QString name = QStringLiteral("TAHOMA");
    EXPECT_TRUE(common::FontExists(name));
    EXPECT_EQ(name, QStringLiteral("Tahoma"));
    name = QStringLiteral("Nowhere Sans");
    EXPECT_FALSE(common::FontExists(name));
    EXPECT_EQ(name, QStringLiteral("DejaVu Sans"));

    // The platform's own: the test machine's locale and fonts.
    common::setLocaleServices({});
    // With the platform's real services, this expects "DejaVu Sans" to be installed on the machine
    // running the test.
    name = QStringLiteral("DejaVu Sans");
    EXPECT_TRUE(common::FontExists(name));
    EXPECT_EQ(common::localeIdFor(QLocale(QLocale::Chinese, QLocale::Taiwan)), 0x0404);
    EXPECT_EQ(common::localeIdFor(QLocale(QLocale::Chinese, QLocale::China)), 0x0804);
    EXPECT_EQ(common::localeIdFor(QLocale(QLocale::Arabic, QLocale::SaudiArabia)) & 0x3FF, 1);
}

// A missing ChkFont, or "1", keeps the designed fonts and never asks for the locale, so asked
// stays 0. "0" applies the chosen font to the window and its controls. SetFormFont and
// memberSetFormFont share one cached choice, so the second window reuses it.
TEST_F(FormSetupTest, SetFormFontFollowsChkFontAndChoosesOnce)
{
    int asked = 0;
    common::setLocaleServices(fakeServices(0x0404, {}, &asked));
    // The designed family is taken from a throwaway window built before any setting, as the
    // baseline the later windows are compared against.
    const QString designed = FrmMirror().Command1->font().family();

    // Missing, then 1: the designed fonts stay.
    for (const std::optional<QString>& stored :
         {std::optional<QString>(), std::optional(QStringLiteral("1"))}) {
        if (stored) setSetting(QStringLiteral("ChkFont"), *stored);
        FrmMirror f;
        common::SetFormFont(ctx, &f);
        common::memberSetFormFont(ctx, &f);
        EXPECT_EQ(f.Command1->font().family(), designed);
    }
    EXPECT_EQ(asked, 0);

    setSetting(QStringLiteral("ChkFont"), QStringLiteral("0"));
    const QString taiwan = QString::fromUtf16(u"\u65B0\u7D30\u660E\u9AD4");
    FrmMirror first;
    common::SetFormFont(ctx, &first);
    EXPECT_EQ(first.font().family(), taiwan);
    EXPECT_EQ(first.Command1->font().family(), taiwan);
    EXPECT_EQ(first.Check1->font().pointSize(), 9);
    EXPECT_EQ(first.Label1->font().family(), taiwan);
    FrmMirror second;
    common::memberSetFormFont(ctx, &second);
    EXPECT_EQ(second.Text1->font().family(), taiwan);
    EXPECT_EQ(asked, 1); // the second window reuses the chosen font

    // A "ChkFont" that is no number fails the call before anything is done.
    setSetting(QStringLiteral("ChkFont"), QStringLiteral("yes"));
    FrmMirror third;
    // Both functions have the same signature, so their addresses can be looped over. Both must
    // fail with TypeMismatch and leave third's fonts as designed.
    for (auto call : {&common::SetFormFont, &common::memberSetFormFont}) {
        try {
            call(ctx, &third);
            ADD_FAILURE() << "a ChkFont that is no number must fail";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::err::TypeMismatch);
        }
    }
    EXPECT_EQ(third.Command1->font().family(), designed);
}

TEST_F(FormSetupTest, SetFormFontWithoutAChosenNameKeepsTheDesign)
{
    int asked = 0;
    // For this locale ChooseLocaleFont picks no name. SetFormFont then keeps the design and caches
    // nothing, so each window asks for the locale again and asked reaches 2 after two windows.
    common::setLocaleServices(fakeServices(0x0C04, {}, &asked)); // Hong Kong: no name
    setSetting(QStringLiteral("ChkFont"), QStringLiteral("0"));
    FrmMirror f;
    const QString designed = f.Command1->font().family();
    common::SetFormFont(ctx, &f);
    EXPECT_EQ(f.Command1->font().family(), designed);
    FrmMirror g;
    common::SetFormFont(ctx, &g);
    EXPECT_EQ(asked, 2); // nothing was cached, so the next window asks again
}
