// The stock importer window: opening the stock file through a work copy, the tabs and their views,
// navigation, the run's controls and bar, the item tab's options, the chooser's opener, and pictures
// of every tab in Arabic and English with the layout checked.
#include "testkit/layout_check.h"
#include "stock_fixture.h"

#include "controls/dates/txtDate.h"
#include "import/FrmOverWrite.h"
#include "import/FrmStart.h"
#include "import/documents/FrmFilter.h"
#include "import/jet/progress_window.h"
#include "import/stock/FrmCat_Restore.h"
#include "platform/store/data_sources.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRectF>
#include <QTest>
#include <QTimer>

using namespace stocktest;
namespace ui = platform::ui;
using import::stock::FrmCat_Restore;

namespace {

using jettest::copyReader;

// Puts a control's position and size, in its container's units, into one rectangle so the layout
// checks can test containment and overlap.
QRectF rectOf(ui::Control* c)
{
    return QRectF(c->left(), c->top(), c->width(), c->height());
}

// A control counts as shown only when it and each container up the chain are visible and it also
// has a position. The tabs argument is ignored, so callers pass nullptr.
bool shownOnTab(ui::Control* c, ui::SSTab* tabs)
{
    for (ui::Control* x = c; x; x = x->container())
        if (!x->visible()) return false;
    (void)tabs;
    return c->hasPosition();
}

// Every control inside its container, none overlapping another of the same container and page;
// the bars lie inside their frames by design.
void expectTidyLayout(ui::Form& w)
{
    // Each pair is visited in both orders, so a single overlap fails twice, once for each order of
    // the two names.
    for (ui::Control* a : w.controls()) {
        // ShapeOut is skipped here and again in the inner loop, because the bars sit inside their
        // frames.
        if (!shownOnTab(a, nullptr) || a->name() == QLatin1String("ShapeOut")) continue;
        // A tab page's rows start below the row of tabs (360 twips).
        const double tabH = a->containerTab() >= 0 ? 360 : 0;
        // Controls in a container are measured against that container's own size, and tab pages
        // lose the row of tabs at the top; top-level controls are measured against the form's
        // scale area. For example, a page 3000 high gives a room from 360 down to 3000, so its
        // height is 2640.
        const QRectF outer = a->container()
                                 ? QRectF(0, tabH, a->container()->width(), a->container()->height() - tabH)
                                 : QRectF(0, 0, w.scaleWidth(), w.scaleHeight());
        EXPECT_TRUE(outer.contains(rectOf(a))) << a->objectName().toStdString();
        for (ui::Control* b : w.controls()) {
            if (b == a || !shownOnTab(b, nullptr) || b->container() != a->container()) continue;
            if (b->name() == QLatin1String("ShapeOut")) continue;
            // Only controls on the same page of the same container are compared; controls on
            // different pages never share the screen.
            if (a->containerTab() != b->containerTab()) continue;
            // QRectF::intersects needs an area of overlap, so controls that only touch at an edge
            // pass.
            EXPECT_FALSE(rectOf(a).intersects(rectOf(b)))
                << a->objectName().toStdString() << " / " << b->objectName().toStdString();
        }
    }
}

// Every shown label of the window holds its caption on one line, whole: none wraps or is cut.
void expectWholeLabels(ui::Form& w)
{
    // Each label's text is measured in its own font: one line's advance must fit the contents
    // width and one line's height must fit its height.
    for (ui::Control* c : w.controls()) {
        auto* l = qobject_cast<ui::Label*>(c);
        // Labels with no caption are skipped, since there is nothing to wrap or cut.
        if (!l || !shownOnTab(l, nullptr) || l->label()->text().isEmpty()) continue;
        const QFontMetrics fm(l->label()->font());
        const QRect room = l->label()->contentsRect();
        EXPECT_LE(fm.horizontalAdvance(l->label()->text()), room.width())
            << l->objectName().toStdString() << ": " << l->label()->text().toStdString();
        EXPECT_LE(fm.height(), room.height()) << l->objectName().toStdString();
    }
}

// The fixture adds two cards to the company and a reader copy, so that each test can open the
// fixture's stock file through the window.
class StockWindow : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        setSetting("ChkFont", "1");
        // Cards 12 and 21 are the numbers the tests later type into txtAccCustomer[1] and
        // txtAccProvider[1].
        company.addCards({{"12", "_", s("العملاء"), "Customers"}, {"21", "_", s("الموردين"), "Suppliers"}});
        // The reader path is stored here and handed to the old file's conversion options before
        // each open.
        reader = copyReader(tools);
    }
    void TearDown() override
    {
        import::unloadOverWriteWindow();
        StockTest::TearDown();
    }
    // The window loaded on the fixture's file, opened, showing old branch 1 (the second entry).
    std::unique_ptr<FrmCat_Restore> openWindow()
    {
        auto w = std::make_unique<FrmCat_Restore>(dir.path(), work.path());
        w->load();
        // The reader is set after load and before the open click, because that click is what runs
        // the conversion.
        w->oldFile().conversionOptions().program = reader;
        w->CmdOpenOldDB->fireClick();
        // Index 1 is old branch 1 with three items. Index 0, which open chooses first, is branch 2
        // with one item.
        w->CboOldBranch->setListIndex(1);
        return w;
    }
    testkit::TempDir tools, work;
    QString reader;
};

QString pictureFile(const QString& name)
{
    // Pictures are written to a folder next to the test output. mkpath also succeeds when the
    // folder already exists.
    const QString out = testkit::outDir() + QStringLiteral("/../import-pictures");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

} // namespace

TEST_F(StockWindow, LoadsWithItsListsAndOpensTheStockFile)
{
    FrmCat_Restore w(dir.path(), work.path());
    w.load();
    EXPECT_EQ(w.caption(), s("استيراد بيانات من Tallex للمخزون الإصدار 1.2"));
    // Right after load, before any open, the file box holds the stock file from the fixture's
    // folder.
    EXPECT_EQ(w.txtOldDBFile->text(), dir.file("TALLEX001.MDB"));
    EXPECT_EQ(w.CboBranch->listIndex(), 0);
    EXPECT_EQ(w.CboUnit->list(w.CboUnit->listIndex()), s("قطعة"));
    EXPECT_EQ(w.ChkClass->value(), 1);
    EXPECT_FALSE(w.CboClass->enabled());
    EXPECT_TRUE(w.txtTasneef->enabled());
    EXPECT_TRUE(w.OptType[0]->value());
    EXPECT_FALSE(w.CmdImport->enabled());
    EXPECT_FALSE(w.CmdStop->enabled());
    EXPECT_EQ(w.Lb_CurRec->caption(), s("فارغ"));
    // A width of 15 is the bar's resting value; runs bring it back to 15 when they end.
    EXPECT_EQ(w.ShapeIN[1]->value(), 15);

    w.oldFile().conversionOptions().program = reader;
    w.CmdOpenOldDB->fireClick();
    EXPECT_EQ(w.CmdOpenOldDB->caption(), s("اغلاق"));
    EXPECT_TRUE(w.CmdFilter->enabled());
    ASSERT_EQ(w.CboOldBranch->listCount(), 2);
    // Open picks the first listed branch, branch 2, so its single item A004 shows as record 1 of
    // 1.
    EXPECT_EQ(w.CboOldBranch->listIndex(), 0); // branch 2: one item
    EXPECT_EQ(w.TxtCategoryNo->text(), "A004");
    EXPECT_EQ(w.Lb_CurRec->caption(), s("1 من 1"));
    w.CboOldBranch->setListIndex(1);
    // Choosing another branch reloads the item list, which puts the view back on that branch's
    // first record.
    EXPECT_EQ(w.TxtCategoryNo->text(), "A001");
    EXPECT_EQ(w.TxtAName->text(), "");
    EXPECT_EQ(w.Lb_CurRec->caption(), s("1 من 3"));
    EXPECT_TRUE(w.CmdImport->enabled());

    // Closing the file clears the branch choice and the buttons.
    w.CmdOpenOldDB->fireClick();
    EXPECT_EQ(w.CmdOpenOldDB->caption(), s("فتح"));
    EXPECT_EQ(w.CboOldBranch->listCount(), 0);
    EXPECT_FALSE(w.CmdImport->enabled());
    EXPECT_FALSE(w.SSTab1->enabled());
    // The source file's digest is unchanged, because the window works only on a work copy of it.
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(StockWindow, ViewsNavigationAndTheItemTabsOptions)
{
    auto w = openWindow();
    // Next moves to the second item, whose three price boxes and cost show with two decimals.
    w->Cmd_Next->fireClick();
    EXPECT_EQ(w->TxtAName->text(), s("قلم x أزرق"));
    EXPECT_EQ(w->txtPrice[2]->text(), "1.50");
    EXPECT_EQ(w->txtPrice[4]->text(), "1.38");
    EXPECT_EQ(w->txtPrice[5]->text(), "0.00");
    EXPECT_EQ(w->TxtCostPrice->text(), "1.25");
    w->Cmd_Next->fireClick();
    EXPECT_EQ(w->TxtIQuantity->text(), "0"); // a Null count keeps "0"
    // The category text keeps its surrounding spaces as read.
    EXPECT_EQ(w->txtTasneef->text(), s(" منظفات "));
    // Next on the last record shows it again without a beep; previous on the first beeps.
    w->Cmd_Next->fireClick();
    EXPECT_EQ(w->TxtCategoryNo->text(), "A003");
    EXPECT_EQ(w->beeps(), 0);
    w->Cmd_First->fireClick();
    // This runs First and then Previous on the first record, so the beep count rises to exactly 1
    // and the view stays on A001.
    w->Cmd_Pre->fireClick();
    EXPECT_EQ(w->TxtCategoryNo->text(), "A001");
    EXPECT_EQ(w->beeps(), 1);
    w->Cmd_Last->fireClick();
    EXPECT_EQ(w->Lb_CurRec->caption(), s("3 من 3"));

    // The provider and class checks exclude each other. Turning the provider on clears the class
    // check and enables the class list; turning the class on clears the provider.
    w->ChkProvider->setValue(1);
    EXPECT_EQ(w->ChkClass->value(), 0);
    EXPECT_TRUE(w->CboClass->enabled());
    w->ChkClass->setValue(1);
    EXPECT_EQ(w->ChkProvider->value(), 0);
    // The second item type hides the quantity box and its label, and the first type shows the
    // reorder point again.
    w->OptType[1]->setValue(true);
    EXPECT_FALSE(w->TxtAQuantity->visible());
    EXPECT_FALSE(w->Label1[9]->visible());
    w->OptType[0]->setValue(true);
    EXPECT_TRUE(w->TxtRPoint->visible());

    // Customers and suppliers.
    w->SSTab1->setTab(1);
    EXPECT_EQ(w->txtCustomerNo->text(), "12");
    EXPECT_EQ(w->txtCustomerName->text(), s("مؤسسة النور"));
    w->SSTab1->setTab(2);
    EXPECT_EQ(w->TxtProvName->text(), s("شركة التوريد"));
    EXPECT_EQ(w->txtProvFax->text(), "0222");
    // The renumbering buttons wait for nothing but their start numbers.
    w->SSTab1->setTab(3);
    EXPECT_TRUE(w->CmdStartInvNo[0]->enabled());
    w->SSTab1->setTab(4);
    EXPECT_TRUE(w->CmdStartInvNo[1]->enabled());
    w->SSTab1->setTab(3);
    // On tab 3 the controls run right to left: the start box ends 50 left of its label, and the
    // button ends 10 left of the box.
    EXPECT_EQ(w->txtStartInvNo[0]->left() + w->txtStartInvNo[0]->width(), w->lblStartInvNo[0]->left() - 50);
    EXPECT_EQ(w->CmdStartInvNo[0]->left() + w->CmdStartInvNo[0]->width(), w->txtStartInvNo[0]->left() - 10);
}

TEST_F(StockWindow, ImportAllOfCustomersThroughTheWindowAndEscExits)
{
    auto w = openWindow();
    w->SSTab1->setTab(1);
    // Card 12 is entered as the customers' account, and ChkAddCustmAcc is turned on, so the
    // imported customer ends up with an account.
    w->txtAccCustomer[1]->setText("12");
    w->ChkAddCustmAcc->setValue(1);
    QList<double> bars;
    // This hook takes over the bar update. It records each width it is given and checks that Stop
    // stays enabled and Exit disabled while the run lasts.
    w->engine().hooks.progress = [&](int width) {
        w->ShapeIN[1]->setValue(width);
        bars << w->ShapeIN[1]->value();
        EXPECT_TRUE(w->CmdStop->enabled());
        EXPECT_FALSE(w->Cmd_Exit->enabled());
    };
    w->CmdImportAll->fireClick();
    // The run reports the full width 6000 once and then the resting width 15.
    EXPECT_EQ(bars, (QList<double>{6000, 15}));
    EXPECT_EQ(w->ShapeIN[1]->value(), 15);
    // Exactly one customer ends up linked to an account.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer WHERE AccNoID > 0"), 1);
    // After a whole run the list is empty. The position reads empty, Import and navigation are
    // off, Exit is back, Stop is off and the boxes are cleared.
    EXPECT_EQ(w->Lb_CurRec->caption(), s("فارغ"));
    EXPECT_FALSE(w->CmdImport->enabled());
    EXPECT_FALSE(w->Cmd_Next->enabled());
    EXPECT_TRUE(w->Cmd_Exit->enabled());
    EXPECT_FALSE(w->CmdStop->enabled());
    EXPECT_EQ(w->txtCustomerNo->text(), "");

    // Esc presses exit: the file is closed, the window unloaded.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(StockWindow, ChoosersOptionZeroOpensThisWindow)
{
    bool opened = false;
    // The handler must be registered before the chooser's OK. It checks that the window starts
    // empty and then exits, which hands control back to the chooser.
    ui::TestDriver::onModal(QStringLiteral("FrmCat_Restore"), [&](ui::Form& f) {
        opened = true;
        auto& w = static_cast<FrmCat_Restore&>(f);
        EXPECT_EQ(w.Lb_CurRec->caption(), s("فارغ"));
        w.Cmd_Exit->fireClick();
    });
    import::FrmStart chooser;
    chooser.load();
    chooser.Cmd_OK->fireClick();
    EXPECT_TRUE(opened);
}

TEST_F(StockWindow, PicturesOfEveryTabInBothLanguages)
{
    // Each language gets its own window, and each of the six tabs gets a picture named after the
    // tab number and the language.
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        setSetting("Language", lang);
        auto w = openWindow();
        for (int tab = 0; tab < 6; ++tab) {
            w->SSTab1->setTab(tab);
            // The account boxes are filled on tabs 1 and 2 before the checks and the picture.
            if (tab == 1) w->txtAccCustomer[1]->setText("12");
            if (tab == 2) w->txtAccProvider[1]->setText("21");
            // Both layout checks run for each tab, because each tab shows a different page of
            // controls.
            expectTidyLayout(*w);
            expectWholeLabels(*w);
            const QString f = pictureFile(QStringLiteral("FrmCat_Restore-tab%1-%2.png").arg(tab).arg(lang));
            EXPECT_TRUE(ui::grabToPng(w.get(), f));
            testkit::expectNoOverlaps(*w);
            // The written file must also load back as an image.
            EXPECT_FALSE(QImage(f).isNull());
        }
        // Each window is exited before the language setting changes, so the next openWindow loads
        // fresh under the new setting.
        w->Cmd_Exit->fireClick();
    }
}

TEST_F(StockWindow, FilterNarrowsTheChosenOldBranchAndKeepsItChosen)
{
    auto w = openWindow();
    w->SSTab1->setTab(3);
    // Counts the sales of one old branch in the old file's work copy, which is the file the filter
    // changes.
    auto salesOf = [&](int branch) {
        return w->oldFile()
            .oldDb()
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?")
                         .arg(s("ف_مبيعات"), s("رقم_الفرع")),
                     {branch})
            .toLong();
    };
    // Branch 1 has three sales before any filter.
    ASSERT_EQ(salesOf(1), 3);
    // Cancel leaves the copy and the window as they were.
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
        auto& d = static_cast<import::documents::FrmFilter&>(f);
        d.txtDate1->setDateValue(QStringLiteral("2023/01/01"));
        d.CmdCancel->fireClick();
    });
    w->CmdFilter->fireClick();
    EXPECT_EQ(salesOf(1), 3);
    EXPECT_EQ(w->SSTab1->tab(), 3);
    // The period keeps the invoice dated on its first day and drops the later ones.
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
        auto& d = static_cast<import::documents::FrmFilter&>(f);
        d.txtDate1->setDateValue(QStringLiteral("2023/01/01"));
        d.txtDate2->setDateValue(QStringLiteral("2023/12/30"));
        d.CmdOK->fireClick();
    });
    w->CmdFilter->fireClick();
    EXPECT_EQ(salesOf(1), 1);
    // After an accepted filter the window reloads its data. Branch 1 stays chosen, the tabs return
    // to 0, and the first item shows as 1 of 3.
    EXPECT_EQ(w->CboOldBranch->listIndex(), 1);
    EXPECT_EQ(w->SSTab1->tab(), 0);
    EXPECT_EQ(w->TxtCategoryNo->text(), "A001");
    EXPECT_EQ(w->Lb_CurRec->caption(), s("1 من 3"));
    // Even after filtering, the source file is untouched; only the work copy changed.
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(StockWindow, StartNumberButtonsRenumberTheTargetBranchWithTheBar)
{
    auto w = openWindow();
    // Writes an invoice of the given number and date into target branch 1 and returns its new ID.
    auto add = [&](const char* table, int no, const char* date) {
        cnn().execute(QStringLiteral("INSERT INTO %1 (InvoiceNo, fDate, BranchID) VALUES (?, ?, 1)")
                          .arg(QString::fromLatin1(table)),
                      {no, QString::fromLatin1(date)});
        return cnn().lastInsertId();
    };
    // The sales numbered 9 and 5 are out of date order. Renumbering from 10 by date turns 5, dated
    // January, into 10 and 9, dated March, into 11.
    const int64_t a = add("SaleInvoice", 9, "2024-03-01"), b = add("SaleInvoice", 5, "2024-01-01");
    const int64_t r = add("RSaleInvoice", 2, "2024-02-01");
    const int64_t p = add("BuyInvoice", 3, "2024-01-01");
    w->SSTab1->setTab(3);
    w->txtStartInvNo[0]->setText(QStringLiteral("10"));
    w->CmdStartInvNo[0]->fireClick();
    auto no = [&](const char* table, int64_t id) {
        return cnn()
            .scalar(QStringLiteral("SELECT InvoiceNo FROM %1 WHERE ID = ?").arg(QString::fromLatin1(table)),
                    {id})
            .toLong();
    };
    EXPECT_EQ(no("SaleInvoice", b), 10);
    EXPECT_EQ(no("SaleInvoice", a), 11);
    // The February return is numbered 12, after both sales rather than between them by date.
    EXPECT_EQ(no("RSaleInvoice", r), 12);
    // Purchases keep number 3, because the sales button does not touch them.
    EXPECT_EQ(no("BuyInvoice", p), 3);
    EXPECT_EQ(w->ShapeIN[1]->value(), 15); // the bar's last step: 15 after the returns
    // An empty start gives 1, on the purchases' button.
    w->SSTab1->setTab(4);
    w->txtStartInvNo[1]->setText(QString());
    w->CmdStartInvNo[1]->fireClick();
    // The purchases' button with an empty start box renumbers the only purchase to 1.
    EXPECT_EQ(no("BuyInvoice", p), 1);
}

TEST_F(StockWindow, SalesInvoiceWithItsReturnsImportedThroughTheWindow)
{
    // Card 18 becomes the cash box. The Cashier row in branch 1 makes it the only entry of the
    // sales cashier list.
    const auto ids = company.addCards({{"18", "_", s("صندوق المبيعات"), "Sales box"}});
    cnn().execute("INSERT INTO Cashier (AccID, BranchID) VALUES (?, 1)", {ids["18"]});
    auto w = openWindow();
    w->SSTab1->setTab(3);
    // The sales tab shows invoice 101 with two returns, and the first return's amount is 5.40.
    EXPECT_EQ(w->TxtSalesNo->text(), "101");
    ASSERT_EQ(w->CboRSalesNo->listCount(), 2);
    EXPECT_EQ(w->TxtRSalesAmount->text(), "5.40");
    // Choosing the second return shows its own date.
    w->CboRSalesNo->setListIndex(1);
    EXPECT_EQ(w->TxtRSalesDate->text(), "2023/12/31");
    ASSERT_EQ(w->CboCashier[0]->listCount(), 1);
    w->CboCashier[0]->setListIndex(0);
    // Import writes invoice 101 with the chosen cashier's account and writes both returns linked
    // to an invoice.
    w->CmdImport->fireClick();
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice WHERE InvoiceNo = 101 AND CashierAccID = ?"),
              {ids["18"]}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RSaleInvoice WHERE InvSaleID > 0")), 2);
    // The next invoice is shown; it has no returns, and the list is emptied.
    EXPECT_EQ(w->TxtSalesNo->text(), "102");
    EXPECT_EQ(w->CboRSalesNo->listCount(), 0);
    EXPECT_EQ(w->TxtRSalesAmount->text(), "");
    // ShapeIN[0] is the bar this import drives, and it is back at rest at 15.
    EXPECT_EQ(w->ShapeIN[0]->value(), 15);
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(StockWindow, TheCloseBoxWithTheFileOpenClosesItUnloadsAndRemovesTheWorkCopy)
{
    // Straight from the window, and from the chooser, which gets its turn back.
    {
        auto w = openWindow();
        w->show();
        // The private folder is read before the close, so the test can check afterwards that it is
        // gone.
        const QString folder = w->oldFile().privateFolder();
        ASSERT_TRUE(QFileInfo::exists(w->oldFile().workCopyPath()));
        // close returns true with the file open. The file is closed and the window unloaded in the
        // same step.
        EXPECT_TRUE(w->close());
        EXPECT_FALSE(w->isLoaded());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->CmdOpenOldDB->caption(), s("فتح"));
        EXPECT_EQ(w->CboOldBranch->listCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(folder));
        // No overwrite window is kept once the window has closed.
        EXPECT_EQ(import::keptOverWriteWindow(), nullptr);
        // Loaded again, it starts afresh with a private folder of its own.
        w->load();
        w->oldFile().conversionOptions().program = reader;
        w->CmdOpenOldDB->fireClick();
        EXPECT_EQ(w->CmdOpenOldDB->caption(), s("اغلاق"));
        // The reopened file gets a new private folder, not the one that was removed.
        EXPECT_NE(w->oldFile().privateFolder(), folder);
    }
    QString folder;
    bool opened = false;
    // This time the window is reached through the chooser. The handler opens the file, notes its
    // folder and closes by the close box; then the chooser's OK returns.
    ui::TestDriver::onModal(QStringLiteral("FrmCat_Restore"), [&](ui::Form& f) {
        auto& w = static_cast<FrmCat_Restore&>(f);
        w.oldFile().conversionOptions().program = reader;
        w.txtOldDBFile->setText(source);
        w.CmdOpenOldDB->fireClick();
        opened = w.CmdOpenOldDB->caption() == s("اغلاق");
        folder = w.oldFile().privateFolder();
        w.close();
    });
    import::FrmStart chooser;
    chooser.load();
    chooser.Cmd_OK->fireClick();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    // No message box was shown on the way out.
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    // The work folder is left empty, with no copy or folder remaining.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(sha256(source), sourceDigest);
}

TEST_F(StockWindow, ARefusedRecordShowsItsMessageAndLeavesTheWindowUsable)
{
    struct Case
    {
        int tab;
        const char* box;      // the box emptied
        const char* message;  // what the user is told
    };
    // Each case empties one required box on its tab. The message is the prompt that the single box
    // shown must carry.
    const Case cases[] = {{0, "TxtCategoryNo", "إدخل رقم الصنف"},
                          {0, "TxtAName", "إدخل اسم الصنف"},
                          {1, "txtCustomerNo", "أدخل رقم العميل"},
                          {1, "txtCustomerName", "أدخل اسم العميل"},
                          {2, "txtProvNo", "أدخل رقم المورد"},
                          {2, "TxtProvName", "أدخل اسم المورد"}};
    // Sums the rows of the three target tables. No case may add to the total.
    const auto written = [this] {
        return count("SELECT (SELECT COUNT(*) FROM Category) + (SELECT COUNT(*) FROM Customer) + "
                     "(SELECT COUNT(*) FROM Provider)");
    };
    const qint64 before = written();
    auto w = openWindow();
    w->show();
    // The account boxes are filled once, before the loop, and serve every case.
    w->txtAccCustomer[1]->setText("12");
    w->txtAccProvider[1]->setText("21");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        w->SSTab1->setTab(c.tab);
        const QString position = w->Lb_CurRec->caption();
        auto* emptied = static_cast<ui::TextBox*>(w->control(QString::fromLatin1(c.box)));
        emptied->setText(QString());
        // Both items-tab cases also empty the English name.
        if (c.tab == 0) w->TxtEName->setText(QString());
        // The shown list is cleared and one OK answer is queued, so the count covers this record's
        // messages only.
        ui::TestDriver::clearShown();
        ui::TestDriver::queueAnswer(ui::vbOK);
        w->CmdImport->fireClick();
        // The record's own message and nothing after it.
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        EXPECT_EQ(ui::TestDriver::shown().at(0).prompt, s(c.message));
        // The run gave the window back: the record is still listed and the box to correct has the focus.
        EXPECT_EQ(w->Lb_CurRec->caption(), position);
        // After the refusal the controls a user needs are enabled again and Stop is off.
        for (ui::Control* on : std::initializer_list<ui::Control*>{
                 w->CmdImport, w->CmdImportAll, w->Cmd_Exit, w->SSTab1, w->CmdOpenOldDB, w->CboOldBranch,
                 w->CboBranch, w->Cmd_Next})
            EXPECT_TRUE(on->enabled()) << on->name().toStdString();
        EXPECT_FALSE(w->CmdStop->enabled());
        // Focus goes to the widget of the emptied box.
        EXPECT_EQ(w->focusWidget(), emptied->widget());
    }
    EXPECT_EQ(written(), before);
    w->Cmd_Exit->fireClick();
    EXPECT_FALSE(w->isLoaded());
}

namespace {

// TallexHost run from a folder of its own, so that the stock importer finds the given reader
// beside it; its temporary folder is tmp. Answers the exit code (-1 for a crash), stderr in why.
int runHostCopy(const QString& hostFolder, const QString& readerProgram, const QStringList& args,
                const QString& tmp, QString* why)
{
    const QString host = hostFolder + QStringLiteral("/TallexHost");
    // The host and the reader are copied into a folder only the first time; later runs reuse the
    // copies.
    if (!QFileInfo::exists(host)) {
        EXPECT_TRUE(QFile::copy(testkit::outDir() + QStringLiteral("/TallexHost"), host));
        // The copies get owner read, write and execute permission so they can be started.
        QFile::setPermissions(host, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QFile::copy(readerProgram, hostFolder + QStringLiteral("/TallexJetReader")));
        QFile::setPermissions(hostFolder + QStringLiteral("/TallexJetReader"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the host run with no display. TMPDIR sends its temporary files
    // into tmp, where the leftovers check looks.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(host, args);
    // After 90 seconds without finishing, the host is killed and -2 is returned, kept apart from
    // -1, which means a crash.
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "TallexHost did not finish";
        return -2;
    }
    if (why) *why = QString::fromUtf8(p.readAllStandardError());
    // The exit code is returned only for a normal exit; a crash gives -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST_F(StockWindow, DrivenFromOutsideEveryWayOutLeavesNoWorkCopyBehind)
{
    testkit::TempDir hostDir, tmp;
    const QString product = hostDir.file(QStringLiteral("product"));
    ASSERT_TRUE(QDir().mkpath(product));
    // The product folder receives a copy of each file in the product directory, with owner read
    // and write permission only.
    for (const QFileInfo& f : QDir(testkit::productDir()).entryInfoList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(f.filePath(), product + QLatin1Char('/') + f.fileName()));
        QFile::setPermissions(product + QLatin1Char('/') + f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // The stock file is copied into the product folder as TALLEX001.MDB.
    ASSERT_TRUE(QFile::copy(source, product + QStringLiteral("/TALLEX001.MDB")));
    // Registers the data source STOCKHOST on the company's path; its name is the last argument of
    // the StartUpdate call.
    platform::DataSources::registerSource(QStringLiteral("STOCKHOST"),
                                          QStringLiteral("Microsoft Access Driver (*.mdb)"), company.path());
    const QString hostFolder = hostDir.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(hostFolder));
    // Each run overwrites run.txt with its steps and then starts the host with the data, product
    // and script paths and the StartUpdate call.
    auto run = [&](const QString& steps, QString* why) {
        const QString script = hostDir.file(QStringLiteral("run.txt"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(steps.toUtf8());
        f.close();
        return runHostCopy(hostFolder, reader,
                           {QStringLiteral("--data"), company.path(), QStringLiteral("--product"), product,
                            QStringLiteral("--script"), script, QStringLiteral("--call"),
                            QStringLiteral("StartUpdate"), product + QLatin1Char('/'), importtest::SettingsName,
                            QStringLiteral("STOCKHOST")},
                           tmp.path(), why);
    };
    const qint64 items = count("SELECT COUNT(*) FROM Category");
    // This shared prefix has five lines: the chooser's OK, the open click in the window, and a
    // check of the open button's new caption.
    const QString opened = s("in FrmStart\n"
                             "click Cmd_OK\n"
                             "in FrmCat_Restore\n"
                             "click CmdOpenOldDB\n"
                             "expect CmdOpenOldDB اغلاق\n");
    QString why;
    // Exit by Esc: back in the chooser, which then ends.
    EXPECT_EQ(run(opened + s("key Esc\nin FrmStart\nclick Command3\n"), &why), 0) << why.toStdString();
    // Leftovers are entries in tmp whose names start with tallex-.
    const auto leftovers = [&] {
        return QDir(tmp.path()).entryList({QStringLiteral("tallex-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(leftovers(), QStringList());
    // A step that fails while the file is open: the runner closes the windows by their close boxes.
    EXPECT_EQ(run(opened + s("expect Lb_CurRec لا شيء\n"), &why), 3) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("line 6"))) << why.toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    // Neither run added an item to the company.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), items);
    EXPECT_EQ(sha256(source), sourceDigest);
}

// The window closed (close box, or Exit and Esc's unload) while a slow conversion runs: the
// reader is ended, the window is unloaded, no box, and neither the reader nor the private folder
// is left.
TEST_F(StockWindow, ClosedWhileASlowConversionRunsEndsTheReaderAndLeavesNothing)
{
    // The script touches a partial file named after its second argument and then prints a row
    // every 0.05 s forever, so the conversion never ends by itself.
    const QString slow = jettest::writeScript(tools, QStringLiteral("slow-reader"),
                                              "touch \"$2.partial-$$\"\n"
                                              "while :; do printf '1\\t100\\tx\\n'; sleep 0.05; done\n");
    // The same run is made once ending by the close box and once by unload.
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "unload");
        FrmCat_Restore w(dir.path(), work.path());
        w.load();
        w.show();
        w.oldFile().conversionOptions().program = slow;
        const QString folder = w.oldFile().privateFolder();
        qint64 pid = 0;
        bool progressShown = false;
        // When the reader starts, its pid is kept. A 300 ms timer then records whether the
        // progress window shows and closes or unloads the window while the open click is still
        // running.
        w.oldFile().conversionOptions().onStarted = [&](qint64 p) {
            pid = p;
            QTimer::singleShot(300, &w, [&] {
                progressShown = w.oldFile().progressWindow() && w.oldFile().progressWindow()->isVisible();
                if (closeBox)
                    w.close();
                else
                    w.unload();
            });
        };
        ui::TestDriver::clearShown();
        w.CmdOpenOldDB->fireClick();
        EXPECT_TRUE(progressShown);
        EXPECT_GT(pid, 0);
        // The reader whose pid was caught at start has ended.
        EXPECT_TRUE(jettest::processGone(pid));
        EXPECT_FALSE(w.isLoaded());
        EXPECT_FALSE(w.isVisible());
        // No message box appeared, even though the conversion was cut off.
        EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder));
        // Neither the private folder nor anything in the work folder remains.
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
    EXPECT_EQ(sha256(source), sourceDigest);
}
