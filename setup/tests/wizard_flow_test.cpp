// The page protocol of the wizard on the real start and new-file pages, with stand-ins for the
// later pages: Cancel confirmed or refused on each page, Finish on the last, the unwinding without
// further questions, and a second run.
#include "wizard_fixture.h"

#include "platform/store/data_sources.h"

namespace {

using namespace wiztest;

class WizardFlowTest : public WizardTest
{
};

// Where a Cancel is pressed: the start page, the new-file page, or a stand-in after the file
// exists.
enum class Where { Start, NewFile, Middle, Last };

TEST_F(WizardFlowTest, CancelOnEveryPageNoChangesNothingYesEndsTheWizardWithoutAFile)
{
    struct Case
    {
        const char* what;
        Where where;
    };
    const Case cases[] = {
        {"start page, before any file", Where::Start},
        {"new-file page", Where::NewFile},
        {"first page after the file", Where::Middle},
        {"last page", Where::Last},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::reset();
        const QString name = QStringLiteral("CO%1").arg(++round);
        // On the page where the user cancels: No first (the page stays as it was), then Yes.
        auto cancelTwice = [this](Form& f) {
            auto& page = static_cast<setup::WizardPage&>(f);
            const setup::WizardState before = setup::wizard();
            const auto cnn = setup::WizardConnection();
            TestDriver::queueAnswer(vbNo);
            click(page.CmdCancel);
            EXPECT_TRUE(page.isVisible());
            EXPECT_TRUE(page.isLoaded());
            EXPECT_EQ(setup::wizard().WizardStopped, before.WizardStopped);
            EXPECT_EQ(setup::wizard().NewFilePath, before.NewFilePath);
            EXPECT_EQ(setup::WizardConnection(), cnn);
            EXPECT_EQ(questionsShown(), 1);
            TestDriver::queueAnswer(vbYes);
            click(page.CmdCancel);
        };
        if (c.where == Where::Start) {
            TestDriver::onModal(QStringLiteral("FrmWizStart"), cancelTwice);
        } else if (c.where == Where::NewFile) {
            TestDriver::onModal(QStringLiteral("FrmWizStart"),
                                [](Form& f) { click(static_cast<setup::FrmWizStart&>(f).CmdNextStep); });
            TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [&](Form& f) {
                static_cast<setup::FrmWizNewFile&>(f).TxtFile->setText(name);
                cancelTwice(f);
            });
        } else {
            queueNewFile(name);
            if (c.where == Where::Middle) {
                TestDriver::onModal(QStringLiteral("FrmStandInMiddle"), [&](Form& f) {
                    // The file exists and the wizard works on it.
                    EXPECT_TRUE(QFileInfo::exists(dataFolder() + name + QStringLiteral(".MDB")));
                    cancelTwice(f);
                });
            } else {
                TestDriver::onModal(QStringLiteral("FrmStandInMiddle"),
                                    [](Form& f) { click(static_cast<StandInPage&>(f).CmdNextStep); });
                TestDriver::onModal(QStringLiteral("FrmStandInLast"), cancelTwice);
            }
        }
        wizard.StartWizard();
        EXPECT_EQ(wizard.NewFileCreated, QString());
        EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
        // One question for the No and one for the Yes; the pages closed without another.
        EXPECT_EQ(questionsShown(), 2);
        EXPECT_EQ(TestDriver::pendingModals(), 0);
        EXPECT_EQ(TestDriver::pendingAnswers(), 0);
        EXPECT_FALSE(setup::wizStartPage().isVisible());
        EXPECT_FALSE(setup::wizStartPage().isLoaded());
        EXPECT_FALSE(middle->isLoaded());
        EXPECT_FALSE(last->isLoaded());
        EXPECT_EQ(setup::wizard().NewFilePath, QString());
    }
}

TEST_F(WizardFlowTest, FinishOnTheLastPageKeepsTheFileAndClosesTheConnection)
{
    queueNewFile(QStringLiteral("Acme"));
    TestDriver::onModal(QStringLiteral("FrmStandInMiddle"), [](Form& f) {
        auto& p = static_cast<StandInPage&>(f);
        // Previous and Finish are not offered here.
        click(p.CmdPreStep);
        click(p.CmdFinish);
        EXPECT_TRUE(p.isVisible());
        click(p.CmdNextStep);
    });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"), [](Form& f) {
        auto& p = static_cast<StandInPage&>(f);
        EXPECT_TRUE(p.CmdFinish->isDefault());
        EXPECT_FALSE(p.CmdNextStep->enabled());
        click(p.CmdFinish);
    });
    wizard.StartWizard();
    const QString file = dataFolder() + QStringLiteral("Acme.MDB");
    EXPECT_EQ(wizard.NewFileCreated, file);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(questionsShown(), 0);
    EXPECT_TRUE(setup::wizard().WizardFinished);
    EXPECT_EQ(setup::WizardConnection(), nullptr);
    // The connection is closed: the host's closing call afterwards does nothing.
    setup::ConnectionRef none;
    bool close = true;
    wizard.InitialCnn000(none, close);
    EXPECT_EQ(setup::WizardConnection(), nullptr);
    // Nobody holds the file any more.
    EXPECT_NE(platform::FileInUseLock::tryExclusive(file), nullptr);
}

TEST_F(WizardFlowTest, PreviousOnALaterPageComesBackAndTheTitleBarCloseActsAsCancel)
{
    // Back on the middle page (still open, its Next waited): closing its window asks, No keeps it.
    bool sawMiddleAgain = false;
    queueNewFile(QStringLiteral("Back"));
    TestDriver::onModal(QStringLiteral("FrmStandInMiddle"), [&](Form& f) {
        auto& p = static_cast<StandInPage&>(f);
        click(p.CmdNextStep); // the last page answers Previous
        sawMiddleAgain = p.isVisible();
        TestDriver::queueAnswer(vbNo);
        p.close();
        EXPECT_TRUE(p.isVisible());
        TestDriver::queueAnswer(vbYes);
        p.close();
    });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"),
                        [](Form& f) { click(static_cast<StandInPage&>(f).CmdPreStep); });
    wizard.StartWizard();
    EXPECT_TRUE(sawMiddleAgain);
    EXPECT_EQ(questionsShown(), 2);
    EXPECT_EQ(wizard.NewFileCreated, QString());
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
}

TEST_F(WizardFlowTest, ASecondRunCancelledOnTheStartPageDeletesNothingOfTheFirst)
{
    queueNewFile(QStringLiteral("First"));
    TestDriver::onModal(QStringLiteral("FrmStandInMiddle"),
                        [](Form& f) { click(static_cast<StandInPage&>(f).CmdNextStep); });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"),
                        [](Form& f) { click(static_cast<StandInPage&>(f).CmdFinish); });
    wizard.StartWizard();
    const QString first = wizard.NewFileCreated;
    ASSERT_FALSE(first.isEmpty());

    TestDriver::onModal(QStringLiteral("FrmWizStart"), [](Form& f) {
        TestDriver::queueAnswer(vbYes);
        click(static_cast<setup::FrmWizStart&>(f).CmdCancel);
    });
    wizard.StartWizard();
    EXPECT_EQ(wizard.NewFileCreated, QString());
    EXPECT_TRUE(QFileInfo::exists(first));
    // The question was asked in the second run: its flags were cleared.
    EXPECT_EQ(questionsShown(), 1);
}

TEST_F(WizardFlowTest, TheCancelQuestionIsTheLibrarysBox)
{
    TestDriver::onModal(QStringLiteral("FrmWizStart"), [](Form& f) {
        TestDriver::queueAnswer(vbYes);
        click(static_cast<setup::FrmWizStart&>(f).CmdCancel);
    });
    wizard.StartWizard();
    const ShownBox b = TestDriver::lastShown();
    EXPECT_EQ(b.prompt, QStringLiteral("هل تريد التراجع عن إنشأ الملف ؟"));
    EXPECT_EQ(b.buttons, vbYesNo + vbQuestion + vbDefaultButton2 + vbMsgBoxRight + vbMsgBoxRtlReading);
    EXPECT_EQ(b.title, QStringLiteral("Tallex Setup"));
    // While the wizard is stopped nothing is asked.
    EXPECT_TRUE(setup::ConfirmCancelWizard());
    EXPECT_EQ(TestDriver::shown().size(), 1);
}

} // namespace
