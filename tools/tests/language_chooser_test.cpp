// The language chooser: what it shows for the stored language, what OK stores, that closing it by
// its title bar stores nothing; pictures of it in both languages. Also the tools library's own
// executable name, on which its learning of texts depends.
#include "testkit/layout_check.h"
#include "tools/language/FrmLaguage.h"
#include "tools/language/language_hooks.h"

#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

const QString Settings = QStringLiteral("QUORVEX\\TALLEX2");
const QString ChooserSection = QStringLiteral("Setting");

class LanguageChooserTest : public ::testing::Test
{
protected:
    // Points the chooser's context at the test store, so each read and write lands in the scoped
    // settings root.
    LanguageChooserTest() { ctx.iniPath = Settings; }

    platform::SettingsStore store() const { return platform::SettingsStore(Settings); }
    QString stored(const QString& key) const { return store().value(ChooserSection, key, QStringLiteral("<none>")); }

    // Declared first, so it is constructed before the UI scope and the context and destroyed after
    // them.
    testkit::ScopedSettingsRoot settings;
    UiTestScope ui;
    common::LibraryContext ctx;
};

// What the chooser showed when it became modal.
struct Seen
{
    QString comboText;
    int comboIndex = -1;
    bool check2Visible = false;
    int check1 = -1;
    int check2 = -1;
    double left = 0, top = 0;
};

// Called from the onModal handler, which runs only for the form named FrmLaguage; that makes the
// downcast hold.
Seen look(Form& f)
{
    auto& frm = static_cast<tools::FrmLaguage&>(f);
    return {frm.Combo1->text(),
            frm.Combo1->listIndex(),
            frm.Check2->visible(),
            frm.Check1->value(),
            frm.Check2->value(),
            frm.left(),
            frm.top()};
}

} // namespace

TEST_F(LanguageChooserTest, OpenedWithEnglishHidesPartialArabicAndOkStoresItOff)
{
    store().setValue(ChooserSection, QStringLiteral("Language"), QStringLiteral("E"));
    store().setValue(ChooserSection, QStringLiteral("LangArb Partial"), QStringLiteral("1"));
    store().setValue(ChooserSection, QStringLiteral("ShowLang"), QStringLiteral("0"));
    Seen seen;
    TestDriver::onModal(QStringLiteral("FrmLaguage"), [&](Form& f) {
        seen = look(f);
        auto& frm = static_cast<tools::FrmLaguage&>(f);
        // Ticking the hidden partial-Arabic box must not count: OK stores 0 for it while English
        // is chosen.
        frm.Check2->setValue(1); // ticked, but hidden: it does not count
        frm.cmdOK->fireClick();
    });
    tools::ShowLanguageFrm(ctx);
    // Zero pending modals confirms the handler ran and the chooser closed.
    EXPECT_EQ(TestDriver::pendingModals(), 0);
    EXPECT_EQ(seen.comboText, QStringLiteral("English / انجليزي"));
    EXPECT_EQ(seen.comboIndex, 1);
    EXPECT_FALSE(seen.check2Visible);
    EXPECT_EQ(seen.check1, 0);
    EXPECT_EQ(stored(QStringLiteral("Language")), QStringLiteral("E"));
    EXPECT_EQ(stored(QStringLiteral("LangArb Partial")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("ShowLang")), QStringLiteral("0"));
}

TEST_F(LanguageChooserTest, DefaultsAndTheChoicesOkStores)
{
    // Nothing stored: Arabic, partial translation off, shown next time.
    Seen seen;
    TestDriver::onModal(QStringLiteral("FrmLaguage"), [&](Form& f) {
        seen = look(f);
        auto& frm = static_cast<tools::FrmLaguage&>(f);
        frm.Check2->setValue(1);
        frm.Check1->setValue(0);
        frm.cmdOK->fireClick();
    });
    tools::ShowLanguageFrm(ctx);
    EXPECT_EQ(seen.comboText, QStringLiteral("Arabic / عربي"));
    EXPECT_TRUE(seen.check2Visible);
    EXPECT_EQ(seen.check1, 1);
    EXPECT_EQ(seen.check2, 0);
    // Centred horizontally: the screen width minus 6690, halved.
    EXPECT_DOUBLE_EQ(seen.left, (screenWidthTwips() - 6690) / 2); // centred
    EXPECT_EQ(stored(QStringLiteral("Language")), QStringLiteral("A"));
    // Check2 ticked stores 1 and Check1 unticked stores ShowLang 0.
    EXPECT_EQ(stored(QStringLiteral("LangArb Partial")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("ShowLang")), QStringLiteral("0"));

    // Switching to English in the window hides the box at once; a stored partial value that is no
    // number shows the box unticked.
    store().setValue(ChooserSection, QStringLiteral("LangArb Partial"), QStringLiteral("x"));
    TestDriver::onModal(QStringLiteral("FrmLaguage"), [&](Form& f) {
        auto& frm = static_cast<tools::FrmLaguage&>(f);
        EXPECT_EQ(frm.Check2->value(), 0);
        // The box hides and reappears as the language moves between English and Arabic.
        frm.Combo1->setListIndex(1);
        EXPECT_FALSE(frm.Check2->visible());
        frm.Combo1->setListIndex(0);
        EXPECT_TRUE(frm.Check2->visible());
        frm.Combo1->setListIndex(1);
        frm.Check1->setValue(1);
        frm.cmdOK->fireClick();
    });
    tools::ShowLanguageFrm(ctx);
    EXPECT_EQ(stored(QStringLiteral("Language")), QStringLiteral("E"));
    EXPECT_EQ(stored(QStringLiteral("LangArb Partial")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("ShowLang")), QStringLiteral("1"));
}

TEST_F(LanguageChooserTest, ClosingByTheTitleBarStoresNothing)
{
    TestDriver::onModal(QStringLiteral("FrmLaguage"), [&](Form& f) {
        auto& frm = static_cast<tools::FrmLaguage&>(f);
        // Changes are made and the window is closed without OK, so the whole section must stay
        // empty.
        frm.Combo1->setListIndex(1);
        frm.Check1->setValue(0);
        f.close();
    });
    tools::ShowLanguageFrm(ctx);
    EXPECT_EQ(TestDriver::pendingModals(), 0);
    EXPECT_TRUE(store().section(ChooserSection).isEmpty());
}

TEST_F(LanguageChooserTest, PicturesInBothLanguages)
{
    const QString dir = testkit::outDir() + QStringLiteral("/../lang-samples");
    QDir().mkpath(dir);
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        store().setValue(ChooserSection, QStringLiteral("Language"), lang);
        tools::FrmLaguage frm(ctx);
        frm.load();
        // The controls lie inside the window and do not overlap.
        const QRectF client(0, 0, frm.scaleWidth(), frm.scaleHeight());
        // Each control must lie within the client area, and each pair of visible controls must not
        // intersect. Hidden controls are still checked for containment.
        for (Control* a : frm.controls()) {
            const QRectF ra(a->left(), a->top(), a->width(), a->height());
            EXPECT_TRUE(client.contains(ra)) << a->objectName().toStdString();
            for (Control* b : frm.controls()) {
                if (a != b && (a->visible() && b->visible())) {
                    const QRectF rb(b->left(), b->top(), b->width(), b->height());
                    EXPECT_FALSE(ra.intersects(rb))
                        << a->objectName().toStdString() << " / " << b->objectName().toStdString();
                }
            }
        }
        const QString file = dir + QStringLiteral("/FrmLaguage_%1.png").arg(lang);
        ASSERT_TRUE(grabToPng(&frm, file));
        testkit::expectNoOverlaps(frm);
        EXPECT_FALSE(QImage(file).isNull());
    }
}

TEST(LanguageKit, ToolsLibraryRunsUnderItsFileBaseName)
{
    // libTallexKit.so: never "TALLEXKIT", so the tools library learns texts on this platform.
    EXPECT_EQ(tools::kitExeName(), QStringLiteral("TallexKit"));
    // An installed provider overrides the name, and an empty function restores the file's base
    // name.
    tools::setKitExeNameProvider([] { return QStringLiteral("TALLEXKIT"); });
    EXPECT_EQ(tools::kitExeName(), QStringLiteral("TALLEXKIT"));
    tools::setKitExeNameProvider({});
    EXPECT_EQ(tools::kitExeName(), QStringLiteral("TallexKit"));
}
