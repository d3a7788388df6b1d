// The accounts importer window: its controls and initial state, the old file and its branches, the
// record view with its colours, the navigation, the two imports through the buttons, Esc and exit,
// the chooser's opener, and pictures in Arabic and English.
#include "accounts_fixture.h"
#include "testkit/layout_check.h"

#include "import/FrmOverWrite.h"
#include "import/FrmStart.h"
#include "import/WinSeek.h"
#include "import/accounts/FrmAcc_Restore.h"
#include "import/jet/tests/jet_test_support.h"
#include "platform/ui/colors.h"
#include "platform/ui/message_box.h"

#include <QImage>
#include <QLineEdit>
#include <QRectF>
#include <QTest>
#include <QTimer>

using namespace acctest;
namespace ui = platform::ui;
using import::accounts::FrmAcc_Restore;

namespace {

using testkit::expectNoOverlaps;
using testkit::rectOf;

// Builds the path of a picture in the folder beside the test output directory, creating that
// folder on every call so the grab always has somewhere to write; an existing folder is left as it
// is.
QString picture(const QString& name)
{
    const QString out = testkit::outDir() + QStringLiteral("/../import-pictures");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

// Passes only when the grab reports success and the written file loads back as an image, so an
// empty or unreadable file fails the test as well.
void snap(ui::Form& w, const QString& name)
{
    const QString f = picture(name);
    EXPECT_TRUE(ui::grabToPng(&w, f));
    EXPECT_FALSE(QImage(f).isNull());
}

} // namespace

class WindowTest : public AccountsTest
{
protected:
    // Each test starts with no old database held by the importer and with ChkFont set. The ASSERT
    // ends the test at once when no copy reader could be placed in the temporary tools folder.
    void SetUp() override
    {
        AccountsTest::SetUp();
        setSetting(QStringLiteral("ChkFont"), QStringLiteral("1"));
        imp.OldDb.reset();
        copyReader = jettest::copyReader(tools);
        ASSERT_FALSE(copyReader.isEmpty());
        import::winSeek().setSearchRoots({source});
    }
    // Both windows are unloaded before the base teardown, so a window that one test leaves loaded
    // is not found already loaded by the next test.
    void TearDown() override
    {
        import::unloadWinSeek();
        import::unloadOverWriteWindow();
        AccountsTest::TearDown();
    }

    // The folder search finds the fixture's folder, and the year file is chosen and opened.
    void openYearFile(FrmAcc_Restore& w)
    {
        // The year file is converted by the reader found in SetUp, or by the script a test put in
        // its place. The WinSeek handler has to be registered before CmdDialog is clicked, because
        // that click shows the search modally and runs the handler: search, take the first find,
        // confirm.
        w.oldFile().conversionOptions().program = copyReader;
        ui::TestDriver::onModal(QStringLiteral("WinSeek"), [](ui::Form& f) {
            auto& seek = static_cast<import::WinSeek&>(f);
            seek.cmdSearch->fireClick();
            seek.lstFoundFiles->setListIndex(0);
            seek.CmdOK->fireClick();
        });
        w.CmdDialog->fireClick();
        // The old folder must list exactly these five files in this order, so index 0 below is
        // ACC2023.MDB.
        QStringList files;
        for (int i = 0; i < w.File1->listCount(); ++i)
            files << w.File1->list(i);
        EXPECT_EQ(files,
                  (QStringList{"ACC2023.MDB", "DUVRIK0.MDB", "DUVRIK1.MDB", "OXVANT.MDB", "PLUXEN1.MDB"}));
        w.File1->setListIndex(0);
        w.CmdOpenOldDB->fireClick();
    }

    // Temporary folder that holds the reader; copyReader is its path, or the path of a test's own
    // script.
    testkit::TempDir tools;
    QString copyReader;
};

TEST_F(WindowTest, BrowsesTheOldBranchesWithColoursNavigationAndExit)
{
    FrmAcc_Restore w;
    bool ran = false;
    // The checks run inside the window's modal loop. `ran` proves the handler was reached, so a
    // window that never shows fails at the check after showModal.
    ui::TestDriver::onModal(QStringLiteral("FrmAcc_Restore"), [&](ui::Form&) {
        ran = true;
        // Initial state.
        EXPECT_EQ(w.windowTitle(), s("استيراد بيانات من Tallex للمحاسبة الإصدار 1.0"));
        // Before any file is open, every navigation and import button is disabled; the loop
        // streams each control's name so a failure says which one.
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{w.CmdStop, w.CmdImport, w.CmdImportAll, w.Cmd_First,
                                                 w.Cmd_Pre, w.Cmd_Next, w.Cmd_Last, w.CmdImportGaid})
            EXPECT_FALSE(c->enabled()) << c->objectName().toStdString();
        EXPECT_FALSE(w.Frame1->visible());
        EXPECT_TRUE(w.Frame7->enabled());
        EXPECT_TRUE(w.File1->enabled());
        EXPECT_EQ(w.Lb_CurRec->caption(), s("فارغ"));
        EXPECT_EQ(w.CmdOpenOldDB->caption(), s("فتح"));
        EXPECT_EQ(w.Cmd_Exit->caption(), s("خروج  Esc"));
        // Two target branches are listed with the first chosen, and the importer starts with
        // target branch 1.
        EXPECT_EQ(w.CboBranch->listCount(), 2);
        EXPECT_EQ(w.CboBranch->listIndex(), 0);
        EXPECT_EQ(w.importer().targetBranch, 1);
        ASSERT_EQ(w.CboAccType->listCount(), 3);
        EXPECT_EQ(w.CboAccType->list(1), s("أرباح وخسائر"));
        // The text limits of the boxes: 12 for account numbers, 60 for the Arabic name and 15 for
        // the maximum debit.
        EXPECT_EQ(w.txtAccNo->lineEdit()->maxLength(), 12);
        EXPECT_EQ(w.txtAccNameA->lineEdit()->maxLength(), 60);
        EXPECT_EQ(w.txtAccFather->lineEdit()->maxLength(), 12);
        EXPECT_EQ(w.txtMaxDebit->lineEdit()->maxLength(), 15);
        EXPECT_FALSE(w.txtAccNameE->rightToLeft());
        EXPECT_TRUE(w.txtAccNameA->rightToLeft());
        EXPECT_EQ(w.Cmd_First->toolTipText(), s("السجل الأول"));
        // Checks that no two controls of the Arabic layout overlap.
        expectNoOverlaps(w);

        // Opening with no file chosen: the message, nothing opened.
        ui::TestDriver::queueAnswer(ui::vbOK);
        // The queued vbOK answers the message that the click shows. The caption keeps its open
        // text, which shows that no file was opened.
        w.CmdOpenOldDB->fireClick();
        EXPECT_EQ(ui::TestDriver::lastShown().prompt, s("يجب تحديد ملف قاعدة بيانات"));
        EXPECT_EQ(w.CmdOpenOldDB->caption(), s("فتح"));

        openYearFile(w);
        // Once the file is open the button caption changes to close, the file list is locked and
        // the journal button is enabled.
        EXPECT_EQ(w.CmdOpenOldDB->caption(), s("اغلاق"));
        EXPECT_FALSE(w.File1->enabled());
        EXPECT_TRUE(w.CmdImportGaid->enabled());
        ASSERT_EQ(w.CboOldBranch->listCount(), 2);
        EXPECT_EQ(w.CboOldBranch->list(0), s("فرع الشمال"));
        EXPECT_EQ(w.CboOldBranch->listIndex(), 0);
        // Old branch 2: 1, 11, 111 and 121, whose parent lives in old branch 1 only.
        EXPECT_EQ(w.Lb_CurRec->caption(), s("سجل 1 من 4"));
        // Account 1 and its Label2 use colour 12, while account 111 at the check further down uses
        // colour 9. Label2 stays empty here and again at 121, whose parent is only in the other
        // old branch.
        EXPECT_EQ(w.txtAccNo->text(), "1");
        EXPECT_EQ(w.txtAccNo->foreColor(), ui::qbColor(12));
        EXPECT_EQ(w.Label2->foreColor(), ui::qbColor(12));
        EXPECT_EQ(w.Label2->caption(), "");
        EXPECT_EQ(w.txtMaxDebit->text(), "");
        EXPECT_EQ(w.txtAccNameE->text(), "");
        EXPECT_EQ(w.txtDebit->text(), "");
        EXPECT_TRUE(w.CmdImport->enabled());
        EXPECT_TRUE(w.Cmd_Next->enabled());
        snap(w, QStringLiteral("FrmAcc_Restore_parent_ar.png"));

        // Next walks the four records in stored order: 1, 11, 111 and then 121 through Last.
        // Account 11 shows its parent's name in Label2.
        w.Cmd_Next->fireClick();
        EXPECT_EQ(w.txtAccNo->text(), "11");
        EXPECT_EQ(w.Label2->caption(), s("الأصول"));
        w.Cmd_Next->fireClick();
        EXPECT_EQ(w.txtAccNo->text(), "111");
        EXPECT_EQ(w.txtAccNo->foreColor(), ui::qbColor(9));
        // Account 111 is the first record that carries amounts: a maximum debit of 2000, a
        // starting debit of 75 and ChkDebit set.
        EXPECT_EQ(w.txtMaxDebit->text(), "2000");
        EXPECT_EQ(w.txtStartDebit->text(), "75");
        EXPECT_EQ(w.ChkDebit->value(), 1);
        EXPECT_EQ(w.ChkCredit->value(), 0);
        w.Cmd_Last->fireClick();
        EXPECT_EQ(w.txtAccNo->text(), "121");
        EXPECT_EQ(w.Label2->caption(), "");
        EXPECT_EQ(w.Lb_CurRec->caption(), s("سجل 4 من 4"));
        // At the end Next stays without a beep; at the start Previous beeps.
        w.Cmd_Next->fireClick();
        EXPECT_EQ(w.txtAccNo->text(), "121");
        EXPECT_EQ(w.beeps(), 0);
        // First and then Previous press Previous on the first record, which gives exactly one
        // beep.
        w.Cmd_First->fireClick();
        w.Cmd_Pre->fireClick();
        EXPECT_EQ(w.txtAccNo->text(), "1");
        EXPECT_EQ(w.beeps(), 1);

        // The other old branch.
        w.CboOldBranch->setListIndex(1);
        // Choosing the other old branch reloads the record view: seven records, starting again at
        // the first one.
        EXPECT_EQ(w.Lb_CurRec->caption(), s("سجل 1 من 7"));

        // Esc presses the exit button, which closes the year file first.
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // showModal blocks until the window closes, and the handler above runs inside it.
    w.showModal();
    EXPECT_TRUE(ran);
    // After Esc the window is unloaded, the year file is closed, the old branch list is emptied
    // and the journal button is disabled again.
    EXPECT_FALSE(w.isLoaded());
    EXPECT_FALSE(w.oldFile().isOpen());
    EXPECT_EQ(w.CboOldBranch->listCount(), 0);
    EXPECT_FALSE(w.CmdImportGaid->enabled());
}

TEST_F(WindowTest, ImportsEveryAccountAndTheJournalThroughTheButtons)
{
    FrmAcc_Restore w;
    bool ran = false;
    ui::TestDriver::onModal(QStringLiteral("FrmAcc_Restore"), [&](ui::Form&) {
        ran = true;
        openYearFile(w);
        // Old branch 1 holds seven accounts. Importing one of them takes it out of the list, which
        // leaves "1 of 6" with account 2 showing.
        w.CboOldBranch->setListIndex(1);
        // One account by itself, with a corrected English name.
        w.txtAccNameE->setText(QStringLiteral(" Assets "));
        w.CmdImport->fireClick();
        EXPECT_EQ(chart()["1"].nameE, "Assets");
        EXPECT_EQ(w.Lb_CurRec->caption(), s("سجل 1 من 6"));
        EXPECT_EQ(w.txtAccNo->text(), "2");

        // The journal button asks first while accounts are still waiting.
        ui::TestDriver::queueAnswer(ui::vbNo);
        // The vbNo answer refuses the journal while accounts are still waiting, so no Gaid row is
        // written.
        w.CmdImportGaid->fireClick();
        EXPECT_EQ(ui::TestDriver::lastShown().prompt,
                  s("بعض أرقام الحسابات لم تنتقل.\r\nهل تريد استيراد القيود الآن ؟"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid")), 0);

        // Every other account; the bar shows the position.
        double barMax = 0;
        // The wrapper calls the original first so that the window still updates. During the run it
        // checks that Stop is enabled while Exit and Frame7 are locked, and it records the bar's
        // maximum.
        const auto original = w.importer().progress;
        w.importer().progress = [&](int i, int n) {
            original(i, n);
            if (n > 0) barMax = w.Bar1->max();
            EXPECT_TRUE(w.CmdStop->enabled());
            EXPECT_FALSE(w.Cmd_Exit->enabled());
            EXPECT_FALSE(w.Frame7->enabled());
        };
        w.CmdImportAll->fireClick();
        w.importer().progress = original;
        // A maximum of 6 is the six accounts that were left. The chart holds seven: the one
        // imported singly plus those six.
        EXPECT_EQ(barMax, 6.0);
        EXPECT_EQ(chart().size(), 7);
        // Once everything is imported the record view is empty, Stop and Exit are back to their
        // idle states and Frame1 is hidden.
        EXPECT_EQ(w.Lb_CurRec->caption(), s("فارغ"));
        EXPECT_FALSE(w.CmdStop->enabled());
        EXPECT_TRUE(w.Cmd_Exit->enabled());
        EXPECT_FALSE(w.CmdImport->enabled());
        EXPECT_FALSE(w.Frame1->visible());

        // The journal: one question, then the run with its status, and the button ends disabled.
        ui::TestDriver::queueAnswer(ui::vbYes);
        QString statusSeen;
        bool frameShown = false, exitIgnored = false;
        const auto status = w.importer().status;
        // Only the first status call acts. It captures the label and the frame's visibility, takes
        // the picture, and then clicks Exit in the middle of the run; the window must still be
        // loaded and visible afterwards.
        w.importer().status = [&](const QString& t) {
            status(t);
            if (statusSeen.isEmpty()) {
                statusSeen = w.lblGaidStatus->caption();
                frameShown = w.Frame1->visible();
                snap(w, QStringLiteral("FrmAcc_Restore_journal_ar.png"));
                w.Cmd_Exit->fireClick();
                exitIgnored = w.isLoaded() && w.isVisible();
            }
        };
        w.CmdImportGaid->fireClick();
        EXPECT_EQ(ui::TestDriver::lastShown().prompt,
                  s("في حالة وجود قيد بنفس الرقم سيتم إستبداله\r\nهل تريد الإستمرار ؟"));
        // The first status names entry 1 of 4, and all four entries reach target branch 1.
        EXPECT_EQ(statusSeen, s("جاري استيراد القيد رقم: 1 / 4"));
        EXPECT_TRUE(frameShown);
        EXPECT_TRUE(exitIgnored);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE BranchID = 1")), 4);
        // After the run the journal button has its normal caption back, stays disabled and Frame1
        // is hidden again.
        EXPECT_EQ(w.CmdImportGaid->caption(), s("استيراد القيود"));
        EXPECT_FALSE(w.CmdImportGaid->enabled());
        EXPECT_FALSE(w.Frame1->visible());
        w.Cmd_Exit->fireClick();
    });
    w.showModal();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(WindowTest, StopDuringTheJournalIsAskedAndEndsAfterTheEntryInHand)
{
    FrmAcc_Restore w;
    ui::TestDriver::onModal(QStringLiteral("FrmAcc_Restore"), [&](ui::Form&) {
        openYearFile(w);
        w.CboOldBranch->setListIndex(1);
        w.CmdImportAll->fireClick();
        int entries = 0;
        // The wrapper hooks the per-entry event pump. On the second call it clicks the journal
        // button again, which during a run asks whether to stop, and the queued vbYes confirms.
        // The box must be a Yes/No question with the second button as default, right-aligned and
        // read right to left.
        const auto doEvents = w.importer().doEvents;
        w.importer().doEvents = [&] {
            doEvents();
            if (++entries == 2) {
                ui::TestDriver::queueAnswer(ui::vbYes);
                w.CmdImportGaid->fireClick();
                EXPECT_EQ(ui::TestDriver::lastShown().prompt, s("هل بالتأكيد التوقف ؟"));
                EXPECT_EQ(ui::TestDriver::lastShown().buttons, ui::vbYesNo + ui::vbQuestion +
                                                                   ui::vbDefaultButton2 + ui::vbMsgBoxRight +
                                                                   ui::vbMsgBoxRtlReading);
                EXPECT_FALSE(w.Frame1->visible());
            }
        };
        // This vbYes answers the replace question that the first click asks; the stop answer is
        // queued later, inside doEvents.
        ui::TestDriver::queueAnswer(ui::vbYes);
        w.CmdImportGaid->fireClick();
        // Only two entries are written: the stop takes effect after the entry being imported, and
        // ImportAnswer ends at -1.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE BranchID = 1")), 2);
        EXPECT_FALSE(w.CmdImportGaid->enabled());
        EXPECT_FALSE(w.Frame1->visible());
        EXPECT_EQ(w.importer().ImportAnswer, -1);
        w.Cmd_Exit->fireClick();
    });
    w.showModal();
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(WindowTest, TheChoosersSecondOptionOpensTheWindowInEnglish)
{
    // With the language set to E, the importer window opens left to right.
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    bool opened = false;
    // The nested handler is registered before Cmd_OK is clicked, because that click shows the
    // importer modally from inside the chooser's own modal loop.
    ui::TestDriver::onModal(QStringLiteral("FrmStart"), [&](ui::Form& f) {
        auto& chooser = static_cast<import::FrmStart&>(f);
        chooser.Option1[1]->setValue(true);
        ui::TestDriver::onModal(QStringLiteral("FrmAcc_Restore"), [&](ui::Form& g) {
            opened = true;
            auto& w = static_cast<FrmAcc_Restore&>(g);
            EXPECT_FALSE(w.rightToLeft());
            openYearFile(w);
            snap(w, QStringLiteral("FrmAcc_Restore_parent_en.png"));
            w.CboOldBranch->setListIndex(1);
            w.CmdImportAll->fireClick();
            ui::TestDriver::queueAnswer(ui::vbYes);
            bool snapped = false;
            const auto status = w.importer().status;
            w.importer().status = [&](const QString& t) {
                status(t);
                if (!snapped) snap(w, QStringLiteral("FrmAcc_Restore_journal_en.png"));
                snapped = true;
            };
            w.CmdImportGaid->fireClick();
            expectNoOverlaps(w);
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        chooser.Cmd_OK->fireClick();
        chooser.Command3->fireClick();
    });
    import::FrmStart chooser;
    chooser.showModal();
    EXPECT_TRUE(opened);
    // The import made through the chooser writes the same four journal entries as the Arabic run.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE BranchID = 1")), 4);
}

// The window closed while a slow conversion of the year file runs: the reader is ended there and
// then, no box is shown, and the private folder goes with the window.
TEST_F(WindowTest, ClosedWhileTheYearFileIsConvertedEndsTheReader)
{
    // The script first creates a partial file named from its second argument and its process id,
    // then prints a row every 0.05 seconds without end, so the conversion finishes only when the
    // reader is ended.
    copyReader = jettest::writeScript(tools, QStringLiteral("slow-reader"),
                                      "touch \"$2.partial-$$\"\n"
                                      "while :; do printf '1\\t100\\tx\\n'; sleep 0.05; done\n");
    qint64 pid = 0;
    bool goneAtOnce = false, ran = false;
    QString folder;
    {
        FrmAcc_Restore w;
        ui::TestDriver::onModal(QStringLiteral("FrmAcc_Restore"), [&](ui::Form&) {
            ran = true;
            folder = w.oldFile().privateFolder();
            // The reader's process id is kept, and a close is scheduled 300 ms later on the
            // window's event loop while the conversion is still running. Because the timer is tied
            // to the window, it is dropped if the window is destroyed first.
            w.oldFile().conversionOptions().onStarted = [&](qint64 p) {
                pid = p;
                QTimer::singleShot(300, &w, [&] { w.close(); });
            };
            // Clearing the record means the check below sees only boxes shown while the file was
            // being opened.
            ui::TestDriver::clearShown();
            openYearFile(w);
            // Checked as soon as openYearFile returns, which requires that the close has already
            // ended the reader.
            goneAtOnce = jettest::processGone(pid);
            EXPECT_FALSE(w.isVisible());
            EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
            // While the window still exists, its private folder is already empty.
            EXPECT_EQ(jettest::entries(folder), QStringList());
        });
        w.showModal();
    }
    EXPECT_TRUE(ran);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(goneAtOnce);
    EXPECT_FALSE(QFileInfo::exists(folder));
}
