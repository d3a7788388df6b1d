// The replace prompt: each button's digit, Enter and Esc, the window kept loaded but hidden between
// prompts, and a prompt closed through the system read as no answer.
#include "import_fixture.h"

#include "import/FrmOverWrite.h"
#include "import/replace_prompt.h"

#include <QImage>
#include <QLabel>
#include <QTest>

using namespace importtest;
namespace ui = platform::ui;

namespace {

class ReplacePromptTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // ChkFont is set before the window loads, so its captions and layout follow that setting.
        setSetting(QStringLiteral("ChkFont"), QStringLiteral("1"));
    }
    // The prompt window stays loaded between prompts, so it is unloaded here to keep the tests
    // apart.
    void TearDown() override
    {
        import::unloadOverWriteWindow();
        ImportTest::TearDown();
    }
    import::WindowReplacePrompt prompt;
};

} // namespace

TEST_F(ReplacePromptTest, EachButtonLeavesItsDigitAndHides)
{
    // The five buttons in answer order: Yes gives 1, No 2, Yes to all 3, No to all 4 and Cancel 5.
    // This matches the i + 1 that ask must return.
    const std::function<ui::CommandButton*(import::FrmOverWrite&)> buttons[5] = {
        [](import::FrmOverWrite& w) { return w.CmdYes; }, [](import::FrmOverWrite& w) { return w.CmdNo; },
        [](import::FrmOverWrite& w) { return w.CmdYesAll; },
        [](import::FrmOverWrite& w) { return w.CmdNoAll; },
        [](import::FrmOverWrite& w) { return w.CmdCancel; }};
    for (int i = 0; i < 5; ++i) {
        QString shownOld, shownNew;
        // Runs when the prompt goes modal: it records what both labels show, then clicks this
        // round's button.
        ui::TestDriver::onModal(QStringLiteral("FrmOverWrite"), [&](ui::Form& f) {
            auto& w = static_cast<import::FrmOverWrite&>(f);
            shownOld = w.lblOld->caption();
            shownNew = w.lblNew->caption();
            buttons[i](w)->fireClick();
        });
        // ask returns the digit of the clicked button. The descriptions must reach the labels
        // unchanged, their LF line breaks included.
        EXPECT_EQ(prompt.ask(QStringLiteral("رقم الحساب : 1\nاسم الحساب : قديم"),
                             QStringLiteral("رقم الحساب : 1\nاسم الحساب : جديد")),
                  i + 1);
        EXPECT_EQ(shownOld, QStringLiteral("رقم الحساب : 1\nاسم الحساب : قديم"));
        EXPECT_EQ(shownNew, QStringLiteral("رقم الحساب : 1\nاسم الحساب : جديد"));
        import::FrmOverWrite* w = import::keptOverWriteWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isLoaded());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->tag(), QString::number(i + 1));
    }
}

TEST_F(ReplacePromptTest, KeysAndTheCloseBox)
{
    import::FrmOverWrite& w = import::overWriteWindow();
    // Enter answers No (2) and Esc answers Cancel (5), as the key presses below confirm.
    EXPECT_TRUE(w.CmdNo->isDefault());
    EXPECT_TRUE(w.CmdCancel->isCancel());
    // In Arabic the row runs from the right in the table's order.
    EXPECT_GT(w.CmdYes->left(), w.CmdNo->left());
    // The second pair is also checked in the right-to-left order: No to all lies to the right of
    // Cancel.
    EXPECT_GT(w.CmdNoAll->left(), w.CmdCancel->left());

    ui::TestDriver::onModal(QStringLiteral("FrmOverWrite"),
                            [](ui::Form& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_EQ(prompt.ask(QStringLiteral("أ"), QStringLiteral("ب")), 5);
    ui::TestDriver::onModal(QStringLiteral("FrmOverWrite"),
                            [](ui::Form& f) { QTest::keyClick(&f, Qt::Key_Return); });
    EXPECT_EQ(prompt.ask(QStringLiteral("أ"), QStringLiteral("ب")), 2);

    // Closing through the system instead of a button gives 0. It also unloads the window and
    // empties its tag, whereas a button only hides the window.
    ui::TestDriver::onModal(QStringLiteral("FrmOverWrite"), [](ui::Form& f) { f.close(); });
    EXPECT_EQ(prompt.ask(QStringLiteral("أ"), QStringLiteral("ب")), 0);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(w.tag(), "");
    // The next conflict asks again.
    bool shownAgain = false;
    // After the close-box answer, the next ask loads the window again and shows it.
    ui::TestDriver::onModal(QStringLiteral("FrmOverWrite"), [&](ui::Form& f) {
        shownAgain = f.isVisible();
        static_cast<import::FrmOverWrite&>(f).CmdYesAll->fireClick();
    });
    EXPECT_EQ(prompt.ask(QStringLiteral("أ"), QStringLiteral("ب")), 3);
    EXPECT_TRUE(shownAgain);
}

TEST_F(ReplacePromptTest, EnglishWindowIsMirroredAndTranslated)
{
    // Language is set before load, so the window loads with English captions and left-to-right
    // order.
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    import::FrmOverWrite& w = import::overWriteWindow();
    w.load();
    EXPECT_EQ(w.caption(), "Replace");
    EXPECT_EQ(w.CmdYesAll->caption(), "Yes to all");
    // Here Yes lies left of No, the opposite of the Arabic check in KeysAndTheCloseBox.
    EXPECT_LT(w.CmdYes->left(), w.CmdNo->left());
}

TEST(ScriptedReplacePrompt, AnswersInOrderThenCancels)
{
    import::ScriptedReplacePrompt p({import::Keep, import::ReplaceAll});
    EXPECT_EQ(p.ask("a", "b"), 2);
    EXPECT_EQ(p.ask("c", "d"), 3);
    EXPECT_EQ(p.ask("e", "f"), 5);
    // All three calls are recorded, including the one answered by the fallback Cancel.
    ASSERT_EQ(p.asked().size(), 3);
    EXPECT_EQ(p.asked()[1].first, "c");
}

TEST_F(ReplacePromptTest, EachDescriptionLineIsDrawnWholeInBothLanguages)
{
    // A line that starts with "ر" is drawn with its first letter whole: no ink touches the edge
    // the lines are aligned to (right in Arabic, left in the mirrored English window).
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        // Tags each failure with the language letter, so the failing language is named.
        SCOPED_TRACE(lang.toStdString());
        setSetting(QStringLiteral("Language"), lang);
        import::FrmOverWrite& w = import::overWriteWindow();
        w.load();
        for (ui::Label* l : {w.lblOld, w.lblNew}) {
            l->setCaption(QStringLiteral("رقم العميل :3\r\nالاسم :مؤسسة النور"));
            // Grabs only the inner label widget, so the edge column is the label's own edge and
            // not the window's.
            const QImage image = l->label()->grab().toImage();
            ASSERT_FALSE(image.isNull());

            // Any pixel that differs from the colour at the middle of the bottom row counts as
            // ink.
            const QColor background = image.pixelColor(image.width() / 2, image.height() - 1);
            // The aligned edge is the last column in Arabic and column 0 in English.
            const int edge = lang == QLatin1String("A") ? image.width() - 1 : 0;
            int inked = 0, anywhere = 0;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixelColor(x, y) != background) {
                        ++anywhere;
                        if (x == edge) ++inked;
                    }
            // Guards against a blank grab, which would pass the edge check with no ink at all.
            EXPECT_GT(anywhere, 0) << "nothing drawn";
            EXPECT_EQ(inked, 0) << l->name().toStdString();
        }
        import::unloadOverWriteWindow();
    }
}
