// The company page and the whole wizard through its real pages: the company fields, the calendar,
// the logo (load, store, hide, delete) and Finish keeping the new file.
#include "wizard_fixture.h"

#include "common/data_helpers.h"
#include "platform/data/file_lock.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"
#include "setup/account_browser.h"
#include "setup/wizard/FrmWizBranch.h"
#include "setup/wizard/FrmWizCashier.h"
#include "setup/wizard/FrmWizClass.h"
#include "setup/wizard/FrmWizCompany.h"

#include <QImage>

namespace {

using namespace wiztest;
using setup::FrmWizCompany;

// Runs the wizard through the real branch, cashier, class and company pages rather than the
// fixture's two generic pages. Each test supplies its own handler for the company page, then reads
// the saved file back.
class WizardCompanyTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // The base skips when the template data file is not built, and returning here keeps a
        // skipped test from registering pages or writing the bitmap.
        if (IsSkipped()) return;
        // Rewires the chain after the start page: start to branch, branch to cashier, cashier to
        // class, class to company. Registering the start page again replaces the fixture's link to
        // its middle page.
        setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), [] { return &setup::wizCashierPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizCashier"), [] { return &setup::wizClassPage(); });
        setup::setPageAfter(QStringLiteral("FrmWizClass"), [] { return &setup::wizCompanyPage(); });
        // A 40 by 30 solid bitmap in the test's own temporary folder; the logo checks later expect
        // a stored logo to decode back to this size.
        picture = dir.file(QStringLiteral("logo.bmp"));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        ASSERT_TRUE(img.save(picture, "BMP"));
        // The file dialog returns whatever `chosen` holds at the moment of the click. `chosen`
        // starts empty, so a click before a test sets it acts as a cancelled dialog. The lambda
        // also checks that the page asks with its own picture filter.
        setup::pictureChooser() = [this](const QString& filter, const QString&) {
            EXPECT_EQ(filter, FrmWizCompany::pictureFilter());
            return chosen;
        };
    }
    void TearDown() override
    {
        // Only the three links set here are cleared; the start page's link is cleared by the base
        // TearDown.
        setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
        setup::setPageAfter(QStringLiteral("FrmWizCashier"), nullptr);
        setup::setPageAfter(QStringLiteral("FrmWizClass"), nullptr);
        setup::pictureChooser() = nullptr;
        setup::unloadAccountBrowser();
        // Every real page is unloaded so the next test loads them afresh.
        setup::wizCompanyPage().unload();
        setup::wizClassPage().unload();
        setup::wizCashierPage().unload();
        setup::wizBranchPage().unload();
        // The base TearDown runs last; it clears the start link and resets the shared wizard state
        // and context.
        WizardTest::TearDown();
    }

    // The whole run through the real pages, `onCompany` on the company page.
    void run(const QString& name, std::function<void(FrmWizCompany&)> onCompany)
    {
        // Handlers are keyed by form name and consumed when that form is shown modally.
        // `queueNewFile` covers the start and new-file pages, and the lines below cover each later
        // page.
        queueNewFile(name);
        TestDriver::onModal(QStringLiteral("FrmWizBranch"),
                            [](Form& f) { click(static_cast<setup::FrmWizBranch&>(f).CmdNextStep); });
        TestDriver::onModal(QStringLiteral("FrmWizCashier"),
                            [](Form& f) { click(static_cast<setup::FrmWizCashier&>(f).CmdNextStep); });
        TestDriver::onModal(QStringLiteral("FrmWizClass"),
                            [](Form& f) { click(static_cast<setup::FrmWizClass&>(f).CmdNextStep); });
        TestDriver::onModal(QStringLiteral("FrmWizCompany"),
                            [=](Form& f) { onCompany(static_cast<FrmWizCompany&>(f)); });
        // StartWizard returns only after the modal pages have closed. No pending modals then shows
        // that every queued page really was shown.
        wizard.StartWizard();
        EXPECT_EQ(TestDriver::pendingModals(), 0);
    }

    QString hideLogo() const
    {
        // Reads HideLogo from the same settings key the fixture hands to the wizard. "unset" comes
        // back when the key is absent, which tells a value that was never written apart from 0 or
        // 1.
        return platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .value(QStringLiteral("Setting"), QStringLiteral("HideLogo"), QStringLiteral("unset"));
    }

    // `picture` is the bitmap path made in SetUp; `chosen` is what the file dialog returns, empty
    // meaning cancelled.
    QString picture, chosen;
};

TEST_F(WizardCompanyTest, AWholeRunThroughTheRealPagesKeepsTheFileWithItsCompanyBranchAndClass)
{
    // The dialog hands back the bitmap, so CmdLoadLogo fills Image1.
    chosen = picture;
    run(QStringLiteral("WHOLE"), [&](FrmWizCompany& p) {
        // A fresh page offers two calendar entries with the first selected. Next is disabled and
        // Finish enabled, since this is the last page.
        EXPECT_EQ(p.CboCalendar->listCount(), 2);
        EXPECT_EQ(p.CboCalendar->list(0), QStringLiteral("ميلادي"));
        EXPECT_EQ(p.CboCalendar->list(1), QStringLiteral("هجري"));
        EXPECT_EQ(p.CboCalendar->listIndex(), 0);
        EXPECT_TRUE(
            p.Label6->caption().contains(QStringLiteral("\r\n\r\n- يطبع الشعار دائماً في أعلى كل صفحه.")));
        EXPECT_FALSE(p.CmdNextStep->enabled());
        EXPECT_TRUE(p.CmdFinish->enabled());
        // The limits of the boxes.
        p.txtName->setText(QString(60, QLatin1Char('n')));
        // Too long text is cut at each box's limit: 60 characters become 45 in the name, and 20
        // become 15 in the phone.
        EXPECT_EQ(p.txtName->text().size(), 45);
        p.txtPhone->setText(QString(20, QLatin1Char('1')));
        EXPECT_EQ(p.txtPhone->text().size(), 15);
        p.txtName->setText(QStringLiteral("شركة التجربة"));
        p.txtAddress->setText(QStringLiteral("الشارع 1"));
        p.txtPhone->setText(QStringLiteral("0123"));
        p.txtFax->setText(QStringLiteral("0456"));
        // Index 1 is expected back as CalndrType 1, and the checked ChkChangeDate as a true
        // CalndrAutoChange.
        p.CboCalendar->setListIndex(1);
        p.ChkChangeDate->setValue(1);
        click(p.CmdLoadLogo);
        EXPECT_FALSE(p.Image1->picture().isNull());
        // Checking Hide logo before Finish is expected to write HideLogo "1" and to leave Logo1
        // empty.
        p.ChkHideLogo->setValue(1);
        click(p.CmdFinish);
    });
    // The file takes the name typed on the new-file page, in the Files folder under the product
    // folder, with an upper-case .MDB extension.
    const QString file = dataFolder() + QStringLiteral("WHOLE.MDB");
    EXPECT_EQ(wizard.NewFileCreated, file);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(setup::wizard().WizardFinished);
    // Finish closes the wizard connection. Together with the exclusive lock succeeding, this shows
    // the file is not held open.
    EXPECT_EQ(setup::WizardConnection(), nullptr);
    EXPECT_EQ(questionsShown(), 0);
    EXPECT_EQ(hideLogo(), QStringLiteral("1"));
    EXPECT_NE(platform::FileInUseLock::tryExclusive(file), nullptr);

    // The kept file holds what the pages wrote.
    auto db = platform::Connection::open(file);
    platform::Statement st(db,
                           QStringLiteral("SELECT Name, Address, Phone, Fax, CalndrType, CalndrAutoChange "
                                          "FROM SysInfo"));
    // SysInfo holds exactly one row, so the second step below must fail.
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).toString(), QStringLiteral("شركة التجربة"));
    EXPECT_EQ(st.column(1).toString(), QStringLiteral("الشارع 1"));
    EXPECT_EQ(st.column(2).toString(), QStringLiteral("0123"));
    EXPECT_EQ(st.column(3).toString(), QStringLiteral("0456"));
    EXPECT_EQ(st.column(4).toLong(), 1);
    EXPECT_TRUE(st.column(5).toBool());
    EXPECT_FALSE(st.step());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Count(*) FROM Branch")).toLong(), 1);
    // These counts are what the real branch and cashier pages wrote when Next was pressed with
    // their defaults.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Count(*) FROM Cashier")).toLong(), 4);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT AName FROM Class")).toString(), QStringLiteral("فئه1"));
    // Hidden: kept in LogoTMP, not printed from Logo1.
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
    const platform::Variant kept = db->scalar(QStringLiteral("SELECT LogoTMP FROM Logo"));
    ASSERT_FALSE(kept.isNull());
    QImage back;
    // The LogoTMP bytes must decode as an image of the bitmap's 40 by 30 size.
    ASSERT_TRUE(back.loadFromData(kept.asBytes()));
    EXPECT_EQ(back.size(), QSize(40, 30));
}

TEST_F(WizardCompanyTest, TheWholeRunInEnglishKeepsTheFileToo)
{
    // Language "E" is written before the run, so the pages load English captions and lay out left
    // to right.
    platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
        .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("E"));
    chosen = picture;
    run(QStringLiteral("ENGLISH"), [&](FrmWizCompany& p) {
        EXPECT_FALSE(p.rightToLeft());
        EXPECT_EQ(p.CboCalendar->listCount(), 2);
        // The captions come from the translation database's English wordings.
        EXPECT_EQ(p.Label2->caption(), QStringLiteral("New Company Wizard ..."));
        EXPECT_EQ(p.findChild<platform::ui::Label*>(QStringLiteral("Label10"))->caption(),
                  QStringLiteral("Name :"));
        p.txtName->setText(QStringLiteral("Test Trading"));
        p.CboCalendar->setListIndex(1);
        click(p.CmdLoadLogo);
        click(p.CmdFinish);
    });
    const QString file = dataFolder() + QStringLiteral("ENGLISH.MDB");
    EXPECT_EQ(wizard.NewFileCreated, file);
    EXPECT_TRUE(setup::wizard().WizardFinished);
    EXPECT_NE(platform::FileInUseLock::tryExclusive(file), nullptr);
    auto db = platform::Connection::open(file);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(),
              QStringLiteral("Test Trading"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT CalndrType FROM SysInfo")).toLong(), 1);
    // The English chart source offers no chart, so there are no cash boxes to list.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Count(*) FROM Branch")).toLong(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Count(*) FROM Class")).toLong(), 1);
    // Hide logo is left unchecked here, so the loaded logo goes to Logo1.
    EXPECT_FALSE(db->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
}

TEST_F(WizardCompanyTest, StoreShowsAgainDeleteAsksAndPreviousAndCancelBehave)
{
    // Counts the company page's visits; the class page's handler checks it between its two Next
    // clicks.
    int visits = 0;
    queueNewFile(QStringLiteral("LOGO"));
    TestDriver::onModal(QStringLiteral("FrmWizBranch"),
                        [](Form& f) { click(static_cast<setup::FrmWizBranch&>(f).CmdNextStep); });
    TestDriver::onModal(QStringLiteral("FrmWizCashier"),
                        [](Form& f) { click(static_cast<setup::FrmWizCashier&>(f).CmdNextStep); });
    // The class page shows once. Its first Next opens the company page, whose Previous returns
    // control here, and its second Next opens the company page again.
    TestDriver::onModal(QStringLiteral("FrmWizClass"), [&](Form& f) {
        auto& c = static_cast<setup::FrmWizClass&>(f);
        click(c.CmdNextStep); // the company page comes back with Previous
        EXPECT_EQ(visits, 1);
        click(c.CmdNextStep);
    });
    // Two handlers are registered for the same form; the first visit takes this one and the second
    // visit the next one.
    TestDriver::onModal(QStringLiteral("FrmWizCompany"), [&](Form& f) {
        auto& p = static_cast<FrmWizCompany&>(f);
        ++visits;
        // Cancelled file dialog: no picture.
        click(p.CmdLoadLogo);
        EXPECT_TRUE(p.Image1->picture().isNull());
        chosen = picture;
        click(p.CmdLoadLogo);
        // Store writes the logo into Logo1 through the open wizard connection at once, well before
        // any Finish.
        click(p.CmdSaveLogo);
        EXPECT_FALSE(setup::WizardConnection()->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
        // This name is typed but not stored, so Previous must drop it.
        p.txtName->setText(QStringLiteral("غير محفوظ"));
        click(p.CmdPreStep);
    });
    TestDriver::onModal(QStringLiteral("FrmWizCompany"), [&](Form& f) {
        auto& p = static_cast<FrmWizCompany&>(f);
        ++visits;
        // Loaded afresh: the stored logo, nothing of the name typed before.
        EXPECT_FALSE(p.Image1->picture().isNull());
        EXPECT_EQ(p.txtName->text(), QString());
        // Delete: No keeps, Yes removes both columns.
        TestDriver::queueAnswer(vbNo);
        click(p.CmdDelLogo);
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("هل تريد بالتأكيد حذف الشعار نهائياً؟"));
        // The delete question defaults to its second button, No, and carries the setup library's
        // right-to-left flags.
        EXPECT_EQ(TestDriver::lastShown().buttons,
                  vbYesNo + vbQuestion + vbDefaultButton2 + setup::rtlFlags());
        EXPECT_FALSE(p.Image1->picture().isNull());
        TestDriver::queueAnswer(vbYes);
        click(p.CmdDelLogo);
        EXPECT_TRUE(p.Image1->picture().isNull());
        EXPECT_TRUE(setup::WizardConnection()->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
        EXPECT_TRUE(setup::WizardConnection()->scalar(QStringLiteral("SELECT LogoTMP FROM Logo")).isNull());
        // Cancel: the question, then the file goes.
        TestDriver::queueAnswer(vbYes);
        click(p.CmdCancel);
    });
    wizard.StartWizard();
    EXPECT_EQ(visits, 2);
    // Cancel leaves NewFileCreated empty and removes LOGO.MDB. Only the cancel question is
    // counted, because the delete question has a different prompt. HideLogo stays unset because
    // Finish never ran.
    EXPECT_EQ(wizard.NewFileCreated, QString());
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("LOGO.MDB")));
    EXPECT_EQ(questionsShown(), 1);
    EXPECT_EQ(hideLogo(), QStringLiteral("unset"));
}

} // namespace

TEST_F(WizardCompanyTest, AFailedSaveOnFinishIsShownAndTheWizardStaysOpenUnfinished)
{
    run(QStringLiteral("FAILS"), [&](FrmWizCompany& p) {
        p.txtName->setText(QStringLiteral("شركة"));
        // A trigger that aborts every update of SysInfo makes the save on Finish fail with a known
        // message.
        setup::WizardConnection()->execute(
            QStringLiteral("CREATE TRIGGER no_company BEFORE UPDATE ON SysInfo BEGIN "
                           "SELECT RAISE(ABORT, 'the disk refused the write'); END"));
        // OK answers the box that reports the failure.
        TestDriver::queueAnswer(vbOK);
        click(p.CmdFinish);
        // The database's own error text must reach the box; on failure the streamed prompt is
        // printed.
        EXPECT_TRUE(TestDriver::lastShown().prompt.contains(QStringLiteral("the disk refused the write")))
            << TestDriver::lastShown().prompt.toStdString();
        // A failed save leaves the wizard neither finished nor stopped, with the page still
        // loaded, so Finish can be pressed again.
        EXPECT_FALSE(setup::wizard().WizardFinished);
        EXPECT_FALSE(setup::wizard().WizardStopped);
        EXPECT_TRUE(p.isLoaded());
        // Once the write goes through, Finish keeps the company.
        setup::WizardConnection()->execute(QStringLiteral("DROP TRIGGER no_company"));
        click(p.CmdFinish);
    });
    const QString file = dataFolder() + QStringLiteral("FAILS.MDB");
    EXPECT_EQ(wizard.NewFileCreated, file);
    EXPECT_TRUE(setup::wizard().WizardFinished);
    auto db = platform::Connection::open(file);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(), QStringLiteral("شركة"));
}
