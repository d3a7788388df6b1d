// The small dialogs: MsgYesNo's four answers and its close box, GetText read-only, accepted and
// cancelled, the captions, the English windows, and pictures of the three windows.
#include "tools/dialogs/small_dialogs.h"

#include "small_windows_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace toolstest;
using namespace tools::dialogs;
namespace ui = platform::ui;

namespace {

// Adds nothing to SmallWindowsTest, whose SetUp hands the tools over, sets the application title
// and loads a private copy of the translation database, so every caption checked below comes from
// there.
class SmallDialogsTest : public SmallWindowsTest
{
};

} // namespace

// Each case answers the yes/no window one way and checks MsgYesNo's number: Yes gives 6 and No
// gives 7 with the box clear, 11 and 12 with it ticked, and the close box gives 7 whatever the
// tick.
TEST_F(SmallDialogsTest, MsgYesNoAnswers)
{
    struct Case
    {
        bool yes;
        bool tick;
        bool closeBox;
        int answer;
    };
    const Case cases[] = {
        {true, true, false, 11}, {false, true, false, 12}, {false, false, false, 7},
        {true, false, false, 6}, {false, true, true, 7},
    };
    for (const Case& c : cases) {
        // The three flags stream as digits, so the close-box case reads as "011" in a failure.
        SCOPED_TRACE(testing::Message() << c.yes << c.tick << c.closeBox);
        QString caption, question;
        int tickedOnOpening = -1;
        // Registered before MsgYesNo, which blocks until its window closes; the driver runs the
        // handler when a form named FrmYesNo is shown modally.
        ui::TestDriver::onModal(QStringLiteral("FrmYesNo"), [&](ui::Form& f) {
            auto& w = static_cast<FrmYesNo&>(f);
            caption = w.caption();
            question = w.lblMsg->caption();
            // Read before the box is set below, so the check after the call sees what a fresh
            // window opens with.
            tickedOnOpening = w.Check1->value();
            w.Check1->setValue(c.tick ? 1 : 0);
            if (c.closeBox)
                w.close();
            else
                (c.yes ? w.OKButton : w.CancelButton)->fireClick();
        });
        EXPECT_EQ(tools.MsgYesNo(QStringLiteral("هل تريد الحفظ؟")), c.answer);
        // No pending handler shows this case's handler was used and none is left to answer the
        // next case's window.
        EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
        EXPECT_EQ(caption, QStringLiteral("Tallex Test"));
        EXPECT_EQ(question, QStringLiteral("هل تريد الحفظ؟"));
        EXPECT_EQ(tickedOnOpening, 0); // every call starts with a fresh window
    }
}

// With its first argument true, GetText shows the text read-only: OK is disabled, so only Cancel
// closes it, and the answer is the given text even after the box is changed in code.
TEST_F(SmallDialogsTest, GetTextReadOnlyShowsTheTextAndAnswersTheDefault)
{
    ui::TestDriver::onModal(QStringLiteral("FrmGetTxt"), [&](ui::Form& f) {
        auto& w = static_cast<FrmGetTxt&>(f);
        EXPECT_EQ(w.Text1->text(), QStringLiteral("نص للقراءة"));
        EXPECT_FALSE(w.cmdOK->enabled());
        EXPECT_TRUE(w.cmdCancel->enabled());
        // Typing changes nothing, and a click on the disabled button does nothing.
        QTest::keyClicks(w.Text1->lineEdit(), QStringLiteral("abc"));
        EXPECT_EQ(w.Text1->text(), QStringLiteral("نص للقراءة"));
        QTest::mouseClick(w.cmdOK->button(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        w.Text1->setText(QStringLiteral("changed"));
        w.cmdCancel->fireClick();
    });
    EXPECT_EQ(tools.GetText(true, QStringLiteral("نص للقراءة"), QStringLiteral("عنوان")),
              QStringLiteral("نص للقراءة"));
}

// Editable GetText: OK answers what is in the box, the empty text included, while Cancel and the
// close box answer the text the call started with.
TEST_F(SmallDialogsTest, GetTextAnswers)
{
    enum class Close { Ok, Cancel, Box };
    struct Case
    {
        const char* typed;
        Close close;
        const char* answer;
    };
    const Case cases[] = {
        {"جديد", Close::Ok, "جديد"},
        {"", Close::Ok, ""},
        {"جديد", Close::Cancel, "قديم"},
        {"جديد", Close::Box, "قديم"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::TestDriver::onModal(QStringLiteral("FrmGetTxt"), [&](ui::Form& f) {
            auto& w = static_cast<FrmGetTxt&>(f);
            EXPECT_EQ(w.Text1->text(), QStringLiteral("قديم"));
            EXPECT_TRUE(w.cmdOK->enabled());
            w.Text1->setText(QString::fromUtf8(c.typed));
            if (c.close == Close::Ok)
                w.cmdOK->fireClick();
            else if (c.close == Close::Cancel)
                w.cmdCancel->fireClick();
            else
                w.close();
        });
        EXPECT_EQ(tools.GetText(false, QStringLiteral("قديم")), QString::fromUtf8(c.answer));
    }
}

// No caption and a null caption both fall back to the application title from the fixture; a given
// caption shows as written.
TEST_F(SmallDialogsTest, GetTextCaption)
{
    for (const auto& [given, shown] :
         {std::pair<std::optional<QString>, QString>{std::nullopt, QStringLiteral("Tallex Test")},
          {QString(), QStringLiteral("Tallex Test")},
          {QStringLiteral("اسم التقرير"), QStringLiteral("اسم التقرير")}}) {
        QString caption;
        ui::TestDriver::onModal(QStringLiteral("FrmGetTxt"), [&](ui::Form& f) {
            caption = f.caption();
            static_cast<FrmGetTxt&>(f).cmdCancel->fireClick();
        });
        tools.GetText(false, QStringLiteral("x"), given);
        EXPECT_EQ(caption, shown);
    }
}

TEST_F(SmallDialogsTest, EnglishButtonsAreTranslatedAndTheWindowsMirrored)
{
    // The language is read from the settings when a window loads, so it is set before either call
    // opens one.
    setLanguage(QStringLiteral("E"));
    ui::TestDriver::onModal(QStringLiteral("FrmYesNo"), [&](ui::Form& f) {
        auto& w = static_cast<FrmYesNo&>(f);
        EXPECT_EQ(w.OKButton->caption(), QStringLiteral("Yes"));
        EXPECT_EQ(w.CancelButton->caption(), QStringLiteral("No"));
        EXPECT_EQ(w.Check1->caption(), QStringLiteral("Do not ask this question again"));
        EXPECT_FALSE(w.rightToLeft());
        // In English the buttons and the picture come first from the left, the mirror of the
        // Arabic layout.
        EXPECT_LT(w.OKButton->left(), w.CancelButton->left()); // yes first, reading left to right
        EXPECT_LT(w.Picture1->left(), w.lblMsg->left());
        EXPECT_EQ(w.caption(), QStringLiteral("Tallex Test"));
        // The question stays as the caller wrote it.
        EXPECT_EQ(w.lblMsg->caption(), QStringLiteral("Save?"));
        w.OKButton->fireClick();
    });
    // Yes with the box clear answers 6, as in the Arabic cases.
    EXPECT_EQ(tools.MsgYesNo(QStringLiteral("Save?")), 6);

    ui::TestDriver::onModal(QStringLiteral("FrmGetTxt"), [&](ui::Form& f) {
        auto& w = static_cast<FrmGetTxt&>(f);
        EXPECT_EQ(w.cmdOK->caption(), QStringLiteral("OK"));
        EXPECT_EQ(w.cmdCancel->caption(), QStringLiteral("Cancel"));
        EXPECT_FALSE(w.rightToLeft());
        EXPECT_LT(w.cmdOK->left(), w.cmdCancel->left());
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(tools.GetText(false, QStringLiteral("x")), QStringLiteral("x"));

    // The sample is shown as drawn, in either language.
    ui::TestDriver::onModal(QStringLiteral("FrmSample"), [&](ui::Form& f) {
        // The sample keeps its Arabic caption even with English chosen.
        EXPECT_EQ(f.caption(), QStringLiteral("مثال"));
        static_cast<FrmSample&>(f).Image1->fireClick();
    });
    tools.ShowSample();
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}

// The sample window is as large as its 630 by 273 picture at 15 scale units a pixel, 9450 by 4095,
// and a real click on the picture hides it before ShowSample returns.
TEST_F(SmallDialogsTest, SamplePictureClosesOnAClick)
{
    bool shown = false;
    ui::TestDriver::onModal(QStringLiteral("FrmSample"), [&](ui::Form& f) {
        auto& w = static_cast<FrmSample&>(f);
        shown = w.isVisible();
        EXPECT_EQ(w.Image1->picture().size(), QSize(630, 273));
        EXPECT_DOUBLE_EQ(w.scaleWidth(), 630 * 15);
        EXPECT_DOUBLE_EQ(w.scaleHeight(), 273 * 15);
        QTest::mouseClick(w.Image1->widget(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    tools.ShowSample();
    // Checked after the call, so a handler that never ran fails here.
    EXPECT_TRUE(shown);
}

// Windows are built directly, without a modal call, filled with sample text, checked for layout
// and saved as PNG files named by form and language; the sample is saved once.
TEST_F(SmallDialogsTest, PicturesInBothLanguages)
{
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        // load() builds the controls, so it comes before any use of lblMsg or Text1.
        FrmYesNo yesNo(tools::context());
        yesNo.load();
        yesNo.lblMsg->setCaption(lang == QLatin1String("A")
                                     ? QStringLiteral("هل تريد حفظ التغييرات قبل الخروج؟")
                                     : QStringLiteral("Save the changes before leaving?"));
        expectLaidOut(yesNo);
        savePicture(yesNo, lang);
        FrmGetTxt getTxt(tools::context());
        getTxt.load();
        // Set by hand, since no GetText call sets the caption here.
        getTxt.setCaption(QStringLiteral("Tallex Test"));
        getTxt.Text1->setText(lang == QLatin1String("A") ? QStringLiteral("تقرير المبيعات الشهري")
                                                         : QStringLiteral("Monthly sales report"));
        expectLaidOut(getTxt);
        savePicture(getTxt, lang);
    }
    FrmSample sample;
    sample.load();
    savePicture(sample, QStringLiteral("A"));
}
