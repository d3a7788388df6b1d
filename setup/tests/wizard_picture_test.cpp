// Pictures of the start and new-file pages in Arabic and in English (written beside the build's
// output for looking at), with the check that their shown controls neither overlap nor leave
// their containers.
#include "testkit/layout_check.h"
#include "wizard_fixture.h"

#include "setup/wizard/FrmWizBranch.h"
#include "setup/wizard/FrmWizCashier.h"
#include "setup/wizard/FrmWizClass.h"
#include "setup/wizard/FrmWizCompany.h"

#include <QLineEdit>
#include <QRectF>

namespace {

using namespace wiztest;

using testkit::expectNoOverlaps;
using testkit::rectOf;

// Builds the path of one picture file in a "setup-pictures" folder one level above
// testkit::outDir(). It creates that folder on every call so grabToPng always has somewhere to
// write; mkpath also succeeds when the folder already exists.
QString picturePath(const QString& name)
{
    const QString out = testkit::outDir() + QStringLiteral("/../setup-pictures");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

// Adds nothing to WizardTest; it exists so the picture tests run under their own fixture name.
class WizardPictureTest : public WizardTest
{
};

// For each language, the start page's callback checks the layout and takes a picture. It also
// checks that right-to-left holds exactly for "A", then registers the new-file page's callback
// before clicking Next, so the new-file callback runs inside that click. The new-file page is then
// cancelled, and the Previous caption it captured is compared after StartWizard returns.
TEST_F(WizardPictureTest, BothPagesInBothLanguages)
{
    // Arabic again after English: nothing of the English run may stay on the pages.
    for (const char* language : {"A", "E", "A"}) {
        SCOPED_TRACE(language);
        // Each pass starts from a fresh driver, so callbacks and answers queued by the previous
        // pass cannot be consumed by this one.
        TestDriver::reset();
        // The language is stored before StartWizard, so the pages read it when they load. "A" must
        // give right-to-left pages and "E" left-to-right ones.
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(language));
        // For example "_A.png". Both Arabic passes write the same file names, so the second Arabic
        // picture replaces the first, while "FrmWizStart_E.png" keeps the English one.
        const QString suffix = QStringLiteral("_%1.png").arg(QString::fromLatin1(language));
        // Set inside the nested callback and read only after the wizard has ended, which is why
        // the lambdas capture by reference.
        QString prevCaption;
        TestDriver::onModal(QStringLiteral("FrmWizStart"), [&](Form& f) {
            auto& s = static_cast<setup::FrmWizStart&>(f);
            expectNoOverlaps(s);
            EXPECT_TRUE(grabToPng(&s, picturePath(QStringLiteral("FrmWizStart") + suffix)));
            EXPECT_EQ(s.rightToLeft(), QLatin1String(language) == QLatin1String("A"));
            TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [&](Form& f) {
                auto& p = static_cast<setup::FrmWizNewFile&>(f);
                // The name is Arabic in both languages, so the English picture also shows
                // right-to-left text inside a left-to-right page.
                p.TxtFile->setText(QStringLiteral("شركة النور"));
                expectNoOverlaps(p);
                EXPECT_TRUE(grabToPng(&p, picturePath(QStringLiteral("FrmWizNewFile") + suffix)));
                EXPECT_FALSE(p.ImgLogo->picture().isNull());
                prevCaption = p.CmdPreStep->caption();
                // Yes is queued before Cancel is clicked, so it is waiting for the cancel question
                // that the click raises.
                TestDriver::queueAnswer(vbYes);
                click(p.CmdCancel);
            });
            // Next opens the new-file page modally; the callback registered above runs before this
            // click returns.
            click(s.CmdNextStep);
        });
        // Returns only after the nested callbacks have cancelled the wizard.
        wizard.StartWizard();
        EXPECT_EQ(prevCaption, QLatin1String(language) == QLatin1String("A") ? QStringLiteral("السابق")
                                                                             : QStringLiteral("Previous"));
    }
}

// Chains Start, Branch and Cashier through setPageAfter. Each pass fills the branch page, checks
// its text alignment, pictures it and goes on; the cashier page is then pictured and cancelled.
TEST_F(WizardPictureTest, BranchAndCashBoxPagesInBothLanguages)
{
    setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
    setup::setPageAfter(QStringLiteral("FrmWizBranch"), [] { return &setup::wizCashierPage(); });
    // Registers no page after the cashier page, so the chain ends there.
    setup::setPageAfter(QStringLiteral("FrmWizCashier"), nullptr);
    // Arabic again after English: nothing of the English run may stay on the pages.
    for (const char* language : {"A", "E", "A"}) {
        SCOPED_TRACE(language);
        TestDriver::reset();
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(language));
        const QString suffix = QStringLiteral("_%1.png").arg(QString::fromLatin1(language));
        // The per-language name gives "PICA" and "PICE"; the second Arabic pass reuses "PICA".
        queueNewFile(QStringLiteral("PIC") + QString::fromLatin1(language));
        TestDriver::onModal(QStringLiteral("FrmWizBranch"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizBranch&>(f);
            // Index 2 is what the picture shows; the callback switches to index 1 only after the
            // picture, just before Next.
            p.CboBranchACC->setListIndex(2);
            p.txtAPerson->setText(QStringLiteral("أحمد علي"));
            p.txtPhone->setText(QStringLiteral("0123456"));
            // The boxes read from the page's side: "Branch_1" starts at the left in English.
            const bool english = QLatin1String(language) == QLatin1String("E");
            // Only the horizontal flag is tested, so any vertical alignment bits combined with it
            // do not affect the result.
            EXPECT_EQ(bool(p.txtEName->lineEdit()->alignment() & Qt::AlignLeft), english);
            EXPECT_EQ(bool(p.txtAName->lineEdit()->alignment() & Qt::AlignRight), !english);
            expectNoOverlaps(p);
            EXPECT_TRUE(grabToPng(&p, picturePath(QStringLiteral("FrmWizBranch") + suffix)));
            p.CboBranchACC->setListIndex(1);
            click(p.CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmWizCashier"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizCashier&>(f);
            // The cashier list must hold four entries in every language.
            EXPECT_EQ(p.List1->listCount(), 4);
            expectNoOverlaps(p);
            EXPECT_TRUE(grabToPng(&p, picturePath(QStringLiteral("FrmWizCashier") + suffix)));
            TestDriver::queueAnswer(vbYes);
            click(p.CmdCancel);
        });
        wizard.StartWizard();
        // Every queued page callback must have run: no page in the chain was skipped.
        EXPECT_EQ(TestDriver::pendingModals(), 0);
        // A cancelled wizard records no created file.
        EXPECT_EQ(wizard.NewFileCreated, QString());
    }
    // Clears the branch link and unloads both pages, so later tests load them afresh and do not
    // inherit this test's chain.
    setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
    setup::wizCashierPage().unload();
    setup::wizBranchPage().unload();
}

// Extends the chain through the class and company pages. Branch and cashier are only passed
// through with Next, while class and company are checked and pictured in each language.
TEST_F(WizardPictureTest, ClassAndCompanyPagesInBothLanguages)
{
    setup::setPageAfter(QStringLiteral("FrmWizStart"), [] { return &setup::wizBranchPage(); });
    setup::setPageAfter(QStringLiteral("FrmWizBranch"), [] { return &setup::wizCashierPage(); });
    setup::setPageAfter(QStringLiteral("FrmWizCashier"), [] { return &setup::wizClassPage(); });
    setup::setPageAfter(QStringLiteral("FrmWizClass"), [] { return &setup::wizCompanyPage(); });
    // Arabic again after English: nothing of the English run may stay on the pages.
    for (const char* language : {"A", "E", "A"}) {
        SCOPED_TRACE(language);
        TestDriver::reset();
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(language));
        const QString suffix = QStringLiteral("_%1.png").arg(QString::fromLatin1(language));
        queueNewFile(QStringLiteral("PIC2") + QString::fromLatin1(language));
        TestDriver::onModal(QStringLiteral("FrmWizBranch"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizBranch&>(f);
            p.CboBranchACC->setListIndex(1);
            click(p.CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmWizCashier"),
                            [](Form& f) { click(static_cast<setup::FrmWizCashier&>(f).CmdNextStep); });
        TestDriver::onModal(QStringLiteral("FrmWizClass"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizClass&>(f);
            // The row captions stand at the side the page reads from.
            EXPECT_EQ(p.Grid1->colAlignment(1), QLatin1String(language) == QLatin1String("E")
                                                     ? platform::ui::MSFlexGrid::flexAlignLeftCenter
                                                     : platform::ui::MSFlexGrid::flexAlignRightCenter);
            // Selects row 2 and places the browse button for that row. The button must then be
            // visible, and the picture shows it. This page gets no overlap check, only its
            // picture.
            p.Grid1->setRow(2);
            p.placeBrowse(true);
            EXPECT_TRUE(p.CmdBrowse->visible());
            EXPECT_TRUE(grabToPng(&p, picturePath(QStringLiteral("FrmWizClass") + suffix)));
            click(p.CmdNextStep);
        });
        TestDriver::onModal(QStringLiteral("FrmWizCompany"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizCompany&>(f);
            p.txtName->setText(QStringLiteral("شركة التجربة"));
            expectNoOverlaps(p);
            EXPECT_TRUE(grabToPng(&p, picturePath(QStringLiteral("FrmWizCompany") + suffix)));
            TestDriver::queueAnswer(vbYes);
            click(p.CmdCancel);
        });
        wizard.StartWizard();
        EXPECT_EQ(TestDriver::pendingModals(), 0);
        EXPECT_EQ(wizard.NewFileCreated, QString());
    }
    // Clears the links this test added and unloads the pages in reverse order of the chain.
    setup::setPageAfter(QStringLiteral("FrmWizBranch"), nullptr);
    setup::setPageAfter(QStringLiteral("FrmWizCashier"), nullptr);
    setup::setPageAfter(QStringLiteral("FrmWizClass"), nullptr);
    setup::wizCompanyPage().unload();
    setup::wizClassPage().unload();
    setup::wizCashierPage().unload();
    setup::wizBranchPage().unload();
}

} // namespace
