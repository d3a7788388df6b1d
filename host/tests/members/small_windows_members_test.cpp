// The small windows as the host offers them (MsgYesNo, GetText, ShowSample, ShowToolTips,
// ShowQuorvexFrm, CallPhone, ToWords): called through the registry on a copy of the demo company,
// each window answered by the test.
#include "demo_host_test.h"
#include "host/member_registry.h"

#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"
#include "tools/dialer/FrmDialer.h"
#include "tools/dialogs/small_dialogs.h"
#include "tools/hints/frmQuorvex.h"
#include "tools/hints/frmToolTips.h"
#include "tools/tools_context.h"

#include <QFile>
#include <QFileInfo>

namespace ui = platform::ui;

namespace {

// ShowToolTips leaves a hint window behind, so each test ends by destroying it.
class SmallWindowsMembers : public DemoHostTest
{
protected:
    void TearDown() override { tools::hints::destroyHintWindow(); }
    // Turns the Latin-1 member name into a QString and calls it through the registry with the
    // given arguments, none by default.
    QString call(const char* member, const QStringList& args = {})
    {
        return registry.call(QString::fromLatin1(member), args);
    }
};

} // namespace

TEST_F(SmallWindowsMembers, MsgYesNoGetTextAndShowSample)
{
    // Ticks Check1, then presses Cancel; with that combination the member must answer "12".
    ui::TestDriver::onModal(QStringLiteral("FrmYesNo"), [](ui::Form& f) {
        auto& w = static_cast<tools::dialogs::FrmYesNo&>(f);
        w.Check1->setValue(1);
        w.CancelButton->fireClick();
    });
    EXPECT_EQ(call("MsgYesNo", {QStringLiteral("هل تريد المتابعة؟")}), QStringLiteral("12"));

    // OK with new text answers that text; with the first argument "False" and only two arguments
    // the window still opens.
    ui::TestDriver::onModal(QStringLiteral("FrmGetTxt"), [](ui::Form& f) {
        auto& w = static_cast<tools::dialogs::FrmGetTxt&>(f);
        w.Text1->setText(QStringLiteral("جديد"));
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(call("GetText", {QStringLiteral("False"), QStringLiteral("قديم")}), QStringLiteral("جديد"));

    QString caption;
    // Cancel answers the text it was given, and the third argument becomes the window's caption.
    ui::TestDriver::onModal(QStringLiteral("FrmGetTxt"), [&](ui::Form& f) {
        caption = f.caption();
        static_cast<tools::dialogs::FrmGetTxt&>(f).cmdCancel->fireClick();
    });
    EXPECT_EQ(call("GetText", {QStringLiteral("True"), QStringLiteral("قديم"), QStringLiteral("عنوان")}),
              QStringLiteral("قديم"));
    EXPECT_EQ(caption, QStringLiteral("عنوان"));

    // Clicking Image1 closes the sample window; the call must answer the empty text and leave no
    // modal pending.
    ui::TestDriver::onModal(QStringLiteral("FrmSample"), [](ui::Form& f) {
        static_cast<tools::dialogs::FrmSample&>(f).Image1->fireClick();
    });
    EXPECT_EQ(call("ShowSample"), QString());
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}

TEST_F(SmallWindowsMembers, ShowToolTipsShowsTheHintAndHidesIt)
{
    // No modal handler: the hint is shown without blocking. "True" must make it visible with that
    // label text, and "False" must hide it.
    call("ShowToolTips", {QStringLiteral("True")});
    ASSERT_TRUE(tools::hints::hintVisible());
    EXPECT_EQ(tools::hints::hintWindow(tools::context()).lbltxt->caption(),
              QStringLiteral("للبحث « أكتب النص ثم اضغط مفتاح Ctrl"));
    call("ShowToolTips", {QStringLiteral("False")});
    EXPECT_FALSE(tools::hints::hintVisible());
}

TEST_F(SmallWindowsMembers, ShowQuorvexFrmReturnsWhenTheAboutWindowCloses)
{
    bool shown = false;
    // Records whether the about window is visible, then closes it by clicking Label2.
    ui::TestDriver::onModal(QStringLiteral("frmQuorvex"), [&](ui::Form& f) {
        shown = f.isVisible();
        static_cast<tools::hints::frmQuorvex&>(f).Label2->fireClick();
    });
    EXPECT_EQ(call("ShowQuorvexFrm"), QString());
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}

TEST_F(SmallWindowsMembers, CallPhoneShowsTheDialerWithTheNumberAndCodes)
{
    QStringList seen;
    // The number and the two codes must appear in the dialer's fields, in argument order; after
    // QuitButton closes it, the Dial/COM setting must read "0".
    ui::TestDriver::onModal(QStringLiteral("FrmDialer"), [&](ui::Form& f) {
        auto& w = static_cast<tools::dialer::FrmDialer&>(f);
        seen = {w.txtNo->text(), w.txtInt->text(), w.txtLocal->text()};
        w.QuitButton->fireClick();
    });
    EXPECT_EQ(call("CallPhone", {QStringLiteral("5551234"), QStringLiteral("00966"), QStringLiteral("11")}),
              QString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("5551234"), QStringLiteral("00966"), QStringLiteral("11")}));
    EXPECT_EQ(
        platform::SettingsStore(context.settingsName).value(QStringLiteral("Dial"), QStringLiteral("COM")),
        QStringLiteral("0"));
}

TEST_F(SmallWindowsMembers, ToWordsWithTheDemoCompanysCurrencies)
{
    // "a" answers in Arabic and "E" in English. The comma thousands separator is accepted, and the
    // English answer must match with its spaces exactly as given.
    EXPECT_EQ(call("ToWords", {QStringLiteral("1,012.50"), QStringLiteral("a")}),
              QStringLiteral("ألف واثناعشر ريال و خمسون هلله فقط لاغيره"));
    EXPECT_EQ(call("ToWords", {QStringLiteral("12.5"), QStringLiteral("E")}),
              QStringLiteral(" twelve Riyal and  fifty Halal Only"));
}
