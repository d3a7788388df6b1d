// Printing price labels on the recording printer: one label per page, the grid, Stop, errors,
// the print command's checks and the printer set-up.
#include "tools_fixture.h"

#include "platform/data/recordset.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/labels/FrmPrnStkr.h"
#include "tools/labels/stkr_queue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tools::labels;
namespace ui = platform::ui;
using ui::TestDriver;

namespace {

// Fixture that hands a TallexTools instance over, installs a fake print system whose only printer,
// "Labels", is also its default, and replaces the label printer factory so each print run gets a
// fresh recording printer the test can inspect.
class LabelPrintTest : public toolstest::ToolsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the members used below, and the connection that
        // queue() writes through, come from it.
        ToolsTest::SetUp();
        handOver(tools);
        printers = std::make_shared<platform::FakePrintSystem>(QStringList{QStringLiteral("Labels")},
                                                               QStringLiteral("Labels"));
        scopedPrinters = std::make_unique<platform::ScopedPrintSystem>(printers);
        TestDriver::reset();
        // Each call builds a new RecordingLabelPrinter and hands its ownership to the caller. rec
        // keeps only a raw pointer to it, so rec is meaningful only while the window still holds
        // that printer, and it is left at nullptr by a run that never asked for one.
        setLabelPrinterFactory([this](const QString&) {
            auto p = std::make_unique<RecordingLabelPrinter>();
            ++runs;
            // duringRun fires while the run is asking for its printer, which lets a test put an
            // event into the middle of a run, such as letting go of a key.
            if (duringRun) duringRun();
            // failPrint is read when each printer is made, so a change to it takes effect from the
            // next run on.
            p->failPrint = failPrint;
            rec = p.get();
            return p;
        });
    }
    void TearDown() override
    {
        // Both hooks are emptied before the fixture goes away, because the lambdas capture this
        // and would otherwise outlive it. Teardown runs in the reverse order of SetUp, with the
        // base fixture last.
        setLabelPrinterFactory({});
        setPrinterChooser({});
        StkrRec().close();
        scopedPrinters.reset();
        ToolsTest::TearDown();
    }
    void queue(int user, const QString& itemNo, const QString& title, double price, int count,
               const QString& group = QStringLiteral("G"))
    {
        // One row per queued item; fCount is how many labels the item asks for, and a zero or
        // negative count prints none, as the grid cases show.
        cnn->execute(QStringLiteral("INSERT INTO Stkr (UserID, ItemNo, Title, ItemPrice, ItemGroup, fCount) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {user, itemNo, title, price, group, count});
    }
    // The text of a PDF file as written: without the shaped forms and direction marks of the
    // PDF's text, the ellipsis as three dots.
    static QString pdfWords(const QString& pdf)
    {
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(text.waitForFinished(30000));
        QString words = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        words.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        return words;
    }
    std::unique_ptr<FrmPrnStkr> open()
    {
        // User 1's queue is opened before the window is built, and the window is shown modeless so
        // that control comes back to the test.
        EXPECT_TRUE(tools.StkrOpenRec(1));
        auto w = std::make_unique<FrmPrnStkr>(tools::context());
        w->showModeless();
        return w;
    }
    // Labels per row, rows per page (and their product as capacity).
    static void grid(FrmPrnStkr& w, int perRow, int rows)
    {
        w.model().setText(Box::TxtStkrInRow, QString::number(perRow));
        // Rows and capacity are written after the per-row count, so they override whatever the
        // model derived from it. For example, grid(w, 3, 2) gives a capacity of 6.
        w.model().setText(Box::lblRows, QString::number(rows));
        w.model().setText(Box::LblPageAllowStkr, QString::number(perRow * rows));
        // The totals as the window shows them (the print command reads the captions).
        w.TxtStkrInRow->setCaption(QString::number(perRow));
        w.lblRows->setCaption(QString::number(rows));
        w.LblPageAllowStkr->setCaption(QString::number(perRow * rows));
    }
    static QList<PrintOp> frames(const QList<PrintOp>& page)
    {
        // Each printed label with its border draws exactly one Rect, so the returned list stands
        // for the labels of the page in drawing order.
        QList<PrintOp> out;
        for (const PrintOp& op : page)
            if (op.kind == PrintOp::Rect) out.append(op);
        return out;
    }
    static int count(const QList<PrintOp>& page, PrintOp::Kind kind)
    {
        return static_cast<int>(
            std::count_if(page.begin(), page.end(), [&](const PrintOp& o) { return o.kind == kind; }));
    }
    void expectIdle(FrmPrnStkr& w)
    {
        // The state every test expects once a run is over, whether it ended normally, through
        // Stop, through a printer error or through a refused check: Stop is hidden and every other
        // command is usable again.
        EXPECT_FALSE(w.printing());
        EXPECT_FALSE(w.CmdStop->visible());
        EXPECT_TRUE(w.Cmd_Print->enabled());
        EXPECT_TRUE(w.Cmd_Exit->enabled());
        EXPECT_TRUE(w.Cmd_Save->enabled());
        EXPECT_TRUE(w.SSTab1->enabled());
        EXPECT_TRUE(w.Picture1->enabled());
    }

    tools::TallexTools tools;
    std::shared_ptr<platform::FakePrintSystem> printers;
    std::unique_ptr<platform::ScopedPrintSystem> scopedPrinters;
    // Points at the printer of the most recent run, and stays nullptr if no run has yet asked for
    // a printer.
    RecordingLabelPrinter* rec = nullptr;
    // Copied into each new printer; a test sets it to make the printer fail.
    int failPrint = 0;
    int runs = 0; // print runs started
    std::function<void()> duringRun; // what happens while a run starts (a key let go meanwhile)
};

} // namespace

TEST_F(LabelPrintTest, OnePerPageIsOneJobPerItemWithItsCopies)
{
    queue(1, "A1", "Alpha", 1, 3);
    queue(1, "B2", "Beta", 1, 1);
    queue(1, "C3", "Gamma", 1, 2);
    auto w = open();
    // The second item is unticked, so only A1 (3 copies) and C3 (2 copies) print. With one label
    // per page that makes one job per ticked item, and the job's copies equal the item's fCount.
    w->lstCatg->setSelected(1, false);
    grid(*w, 1, 1);
    QStringList statuses;
    // Runs while the print loop lets pending events through. Each new status caption is recorded
    // once, in the order it first appears, so the expected list is the empty caption followed by
    // one caption per page.
    w->onPendingEvents = [&] {
        if (!statuses.contains(w->lblStatus->caption())) statuses.append(w->lblStatus->caption());
        EXPECT_TRUE(w->printing());
        EXPECT_TRUE(w->CmdStop->visible());
        EXPECT_FALSE(w->Cmd_Exit->enabled());
    };
    w->Cmd_Print_Click();
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->printed.size(), 2);
    EXPECT_EQ(rec->printed[0].copies, 3);
    EXPECT_EQ(rec->printed[1].copies, 2);
    EXPECT_EQ(rec->printed[0].pages.size(), 1);
    EXPECT_EQ(statuses, (QStringList{"", "جاري طباعة الصفحة رقم: 1", "جاري طباعة الصفحة رقم: 2"}));
    // The item number is printed as the item's own.
    bool sawA1 = false;
    for (const PrintOp& op : rec->printed[0].pages[0])
        sawA1 |= op.kind == PrintOp::Text && op.text == "A1";
    EXPECT_TRUE(sawA1);
    // After the run, the list and the preview are left on the last ticked item, index 2, so the
    // preview shows C3.
    EXPECT_EQ(w->lstCatg->listIndex(), 2); // the last ticked item reached
    EXPECT_EQ(w->LblItemNo1->caption(), "C3");
    EXPECT_EQ(w->lblStatus->caption(), "");
    expectIdle(*w);
}

TEST_F(LabelPrintTest, OneF11IsOneRunWhereverTheFocusIs)
{
    queue(1, "A1", "Alpha", 1, 1);
    auto w = open();
    grid(*w, 1, 1);
    // F11 only reaches the window through a real key event, so the window must be the active one.
    QApplication::setActiveWindow(w.get());
    // A box in a frame on each tab page, a list, a list on a tab page, and a button on the window.
    const QList<std::pair<int, ui::Control*>> focus{{0, w->txtCurncy}, {0, w->lstCatg}, {1, w->TxtMargLCm},
                                                    {1, w->CboAlign},  {1, w->List1},   {0, w->Cmd_Save}};
    for (const auto& [tab, control] : focus) {
        SCOPED_TRACE(control->name().toStdString());
        w->SSTab1->setTab(tab);
        control->setFocus();
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // Comparing run counts before and after one key click catches a press that starts two
        // runs, for example once in the control and once in the window.
        const int before = runs;
        QTest::keyClick(target, Qt::Key_F11);
        EXPECT_EQ(runs - before, 1);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->printed.size(), 1);
        expectIdle(*w);
    }
}

TEST_F(LabelPrintTest, OneF11IsOneRunFromTheFirstFocusAndEveryControlInBothLanguages)
{
    queue(1, "A1", "Alpha", 1, 1);
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Arabic");
        // useEnglish is called only on the second pass and is never undone, so the English pass
        // runs on top of it.
        if (english) ASSERT_TRUE(useEnglish());
        auto w = open();
        grid(*w, 1, 1);
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The user lets go of F11 while the run is busy: the release reaches the window inside the
        // run, before the press has finished its way up.
        auto pressF11 = [&](const QString& where) {
            SCOPED_TRACE(where.toStdString());
            QWidget* target = QApplication::focusWidget();
            if (!target) target = w.get();
            const int before = runs;
            // The release is sent from inside the factory, so it reaches the window while the run
            // is still busy; if no widget has the focus, it goes to the window itself.
            duringRun = [&] {
                QWidget* now = QApplication::focusWidget();
                QTest::keyRelease(now ? now : w.get(), Qt::Key_F11);
            };
            QTest::keyPress(target, Qt::Key_F11);
            // Cleared before the lambda returns, so later runs in this test do not send another
            // release.
            duringRun = {};
            EXPECT_EQ(runs - before, 1);
            expectIdle(*w);
        };
        // Right after opening, where the window puts the focus before anything is clicked.
        pressF11(QStringLiteral("first focus"));
        // Then every control that takes the focus, page by page.
        int tried = 0;
        for (int tab = 0; tab < w->SSTab1->tabs(); ++tab) {
            w->SSTab1->setTab(tab);
            for (ui::Control* c : w->controls()) {
                QWidget* widget = c->widget();
                // Controls that are hidden on this page, disabled, or that never take the focus
                // are skipped, since setFocus cannot put F11 there.
                if (!widget || !widget->isVisibleTo(w.get()) || !widget->isEnabled() ||
                    widget->focusPolicy() == Qt::NoFocus)
                    continue;
                c->setFocus();
                QWidget* focus = QApplication::focusWidget();
                // A compound control may hand the focus to a child widget, so that counts as
                // focused too; a control that did not get the focus at all is skipped rather than
                // pressed.
                if (!focus || !(focus == widget || widget->isAncestorOf(focus))) continue;
                pressF11(QStringLiteral("%1 on page %2").arg(c->name()).arg(tab));
                ++tried;
            }
        }
        // Guards against the loop passing by skipping almost every control.
        EXPECT_GT(tried, 10);
        // A failure in the Arabic pass stops the test before the English pass adds its own copies
        // of the same failures.
        if (HasFailure()) return;
    }
}

TEST_F(LabelPrintTest, EachLabelIsCutAtItsEdgesAndAlignedToTheSideItsElementsSay)
{
    queue(1, "A1", "Alpha", 1, 4);
    auto w = open();
    // A 2 by 2 grid with four labels of one item fills exactly one page, giving four frames.
    grid(*w, 2, 2);
    w->LblTitle1->setAlignment(1);
    w->lblCompany1->setAlignment(2);
    w->Cmd_Print_Click();
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->printed.size(), 1);
    const QList<PrintOp>& page = rec->printed[0].pages[0];
    const QList<PrintOp> rects = frames(page);
    ASSERT_EQ(rects.size(), 4);
    const double W = w->Pic1->width(), H = w->Pic1->height();
    for (const PrintOp& op : page) {
        // Every operation belongs to the label whose frame stands 10 twips inside it.
        ASSERT_FALSE(op.clip.isEmpty()) << op.text.toStdString();
        EXPECT_DOUBLE_EQ(op.clip.width(), W);
        EXPECT_DOUBLE_EQ(op.clip.height(), H);
        bool own = false;
        for (const PrintOp& frame : rects)
            own |= frame.rect.topLeft() - op.clip.topLeft() == QPointF(10, 10);
        EXPECT_TRUE(own) << op.text.toStdString();
        // Only the title's alignment is checked; the value 1 set on LblTitle1 must reach its
        // printed text unchanged.
        if (op.kind == PrintOp::Text && op.text == "Alpha") EXPECT_EQ(op.alignment, 1);
    }
}

TEST_F(LabelPrintTest, StopWhileTheSecondOfFiveIsPreparedEndsTwoJobs)
{
    for (int i = 1; i <= 5; ++i)
        queue(1, QStringLiteral("I%1").arg(i), "T", 1, 1);
    auto w = open();
    grid(*w, 1, 1);
    int events = 0;
    w->onPendingEvents = [&] {
        // A Yes is queued before Stop is clicked, so it answers the question that Stop asks. By
        // then item 1 is done and item 2 has begun, and two jobs are recorded, with none left
        // open.
        if (++events == 3) { // the first pending events of item 2
            TestDriver::queueAnswer(ui::vbYes);
            w->CmdStop_Click();
        }
    };
    w->Cmd_Print_Click();
    ASSERT_EQ(rec->printed.size(), 2);
    EXPECT_FALSE(rec->jobOpen());
    EXPECT_TRUE(w->StopPrinting);
    expectIdle(*w);

    // No to the question: the run goes on.
    events = 0;
    w->onPendingEvents = [&] {
        if (++events == 1) {
            // With No as the answer the run continues. rec now points at this run's new printer,
            // so all five jobs are counted from zero.
            TestDriver::queueAnswer(ui::vbNo);
            w->CmdStop_Click();
        }
    };
    w->Cmd_Print_Click();
    EXPECT_EQ(rec->printed.size(), 5);
}

TEST_F(LabelPrintTest, HiddenFrameAndBarcodeAreNotDrawn)
{
    queue(1, "A1", "Alpha", 1, 1);
    auto w = open();
    grid(*w, 1, 1);
    w->Cmd_Print_Click();
    ASSERT_EQ(rec->printed.size(), 1);
    EXPECT_EQ(count(rec->printed[0].pages[0], PrintOp::Rect), 1);
    EXPECT_EQ(count(rec->printed[0].pages[0], PrintOp::Barcode), 1);

    // A ticked hide-border box removes the Rect, and a hidden barcode removes the Barcode
    // operation, while the texts are still drawn.
    w->ChkHideBrdr->setValue(1);
    w->Barcode1Control->setVisible(false);
    w->Cmd_Print_Click();
    ASSERT_EQ(rec->printed.size(), 1);
    EXPECT_EQ(count(rec->printed[0].pages[0], PrintOp::Rect), 0);
    EXPECT_EQ(count(rec->printed[0].pages[0], PrintOp::Barcode), 0);
    EXPECT_GT(count(rec->printed[0].pages[0], PrintOp::Text), 0);
}

TEST_F(LabelPrintTest, OffsetIsTheMarginOnceInBothRoutines)
{
    queue(1, "A1", "Alpha", 1, 1);
    auto w = open();
    w->model().setText(Box::TxtPageMargeL, "567");
    w->model().setText(Box::TxtPageMargeT, "850.5");
    const QRectF border(w->lblBorder1->left(), w->lblBorder1->top(), w->lblBorder1->width(),
                        w->lblBorder1->height());
    // One label per row goes through the one-per-page path and two per row through the grid path.
    // In both, the frame must be the preview border moved by the margins exactly once, left by 567
    // and top by 850.5, with the width unchanged.
    for (int perRow : {1, 2}) {
        grid(*w, perRow, 1);
        w->Cmd_Print_Click();
        ASSERT_EQ(rec->printed.size(), 1);
        const auto f = frames(rec->printed[0].pages[0]);
        ASSERT_EQ(f.size(), 1);
        EXPECT_DOUBLE_EQ(f[0].rect.left(), border.left() + 567) << perRow;
        EXPECT_DOUBLE_EQ(f[0].rect.top(), border.top() + 850.5) << perRow;
        EXPECT_DOUBLE_EQ(f[0].rect.width(), border.width());
    }
}

TEST_F(LabelPrintTest, GridPlacesLabelsByColumnsRowsAndPages)
{
    struct Case
    {
        int perRow, rows;
        // -99 is not a count: such an item is queued with a count of 1 and then unticked in the
        // list.
        QList<int> counts;          // fCount per queued item; -99 queues the item unticked
        QList<QList<QPoint>> pages; // (column, row) of each label, page by page
    };
    // Cases traced: 3x2 with 8 labels gives six on page one and two on page two; 4x2 with items of
    // 2 and 3 packs five labels straight on, four in row one and one in row two; 2, unticked, 0,
    // -2 and 1 make three labels in one row; 1x3 with 4 gives three rows and then one label on
    // page two.
    const QList<Case> cases = {
        {3, 2, {8}, {{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}, {{1, 1}, {2, 1}}}},
        {3, 2, {6}, {{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}}},
        {4, 2, {2, 3}, {{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}}}},
        {3, 2, {2, -99, 0, -2, 1}, {{{1, 1}, {2, 1}, {3, 1}}}},
        {1, 3, {4}, {{{1, 1}, {1, 2}, {1, 3}}, {{1, 1}}}},
    };
    for (const Case& c : cases) {
        cnn->execute(QStringLiteral("DELETE FROM Stkr"), {});
        for (int i = 0; i < c.counts.size(); ++i)
            queue(1, QStringLiteral("I%1").arg(i), "T", 1, c.counts[i] == -99 ? 1 : c.counts[i]);
        auto w = open();
        // With zero margins, a label's frame is the preview border plus (column - 1) times the
        // label width and (row - 1) times the label height; column 3 in row 2, for example, lands
        // at bl + 2W, bt + H.
        w->model().setText(Box::TxtPageMargeL, "0");
        w->model().setText(Box::TxtPageMargeT, "0");
        for (int i = 0; i < c.counts.size(); ++i)
            if (c.counts[i] == -99) w->lstCatg->setSelected(i, false);
        grid(*w, c.perRow, c.rows);
        const double W = w->model().text(Box::TxtStkrW).toDouble();
        const double H = w->model().text(Box::TxtStkrH).toDouble();
        const double bl = w->lblBorder1->left(), bt = w->lblBorder1->top();
        w->Cmd_Print_Click();
        ASSERT_EQ(rec->printed.size(), 1) << c.perRow;
        const PrintJob& job = rec->printed[0];
        ASSERT_EQ(job.pages.size(), c.pages.size()) << c.perRow << " " << c.counts.size();
        for (int p = 0; p < c.pages.size(); ++p) {
            const auto f = frames(job.pages[p]);
            ASSERT_EQ(f.size(), c.pages[p].size()) << "page " << p;
            for (int k = 0; k < f.size(); ++k) {
                EXPECT_NEAR(f[k].rect.left(), bl + (c.pages[p][k].x() - 1) * W, 0.01) << p << "/" << k;
                EXPECT_NEAR(f[k].rect.top(), bt + (c.pages[p][k].y() - 1) * H, 0.01) << p << "/" << k;
            }
        }
        expectIdle(*w);
        // The window is destroyed and the queue closed before the next case deletes the rows and
        // open() reopens it.
        w.reset();
        StkrRec().close();
    }
}

TEST_F(LabelPrintTest, GridStopAndCancelPrintNothing)
{
    queue(1, "A1", "Alpha", 1, 5);
    auto w = open();
    // Five labels on a 3 by 2 grid fit one page, which the grid routine sends as a single job.
    // Stopping on the third pending-events call therefore cancels that job, records nothing as
    // printed and counts one cancellation.
    grid(*w, 3, 2);
    int events = 0;
    w->onPendingEvents = [&] {
        if (++events == 3) {
            TestDriver::queueAnswer(ui::vbYes);
            w->CmdStop_Click();
        }
    };
    w->Cmd_Print_Click();
    EXPECT_TRUE(rec->printed.isEmpty());
    EXPECT_EQ(rec->cancelled, 1);
    EXPECT_FALSE(rec->jobOpen());
    EXPECT_EQ(w->lblStatus->caption(), "");
    expectIdle(*w);

    // The printer fails at the end: Cancel prints nothing, Retry prints it.
    w->onPendingEvents = {};
    // The printer made for the next run fails, and the error message offers Retry and Cancel.
    // Cancel leaves nothing printed and no job open, while Retry on the following run yields the
    // page with all five labels.
    failPrint = 1;
    TestDriver::queueAnswer(ui::vbCancel);
    w->Cmd_Print_Click();
    EXPECT_EQ(TestDriver::lastShown().prompt, "حدث خطأ أثناء الطباعة");
    // Only the low byte is compared, the part holding the button set and the icon.
    EXPECT_EQ(TestDriver::lastShown().buttons & 0xff, ui::vbRetryCancel + ui::vbCritical);
    EXPECT_TRUE(rec->printed.isEmpty());
    EXPECT_FALSE(rec->jobOpen());
    TestDriver::queueAnswer(ui::vbRetry);
    w->Cmd_Print_Click();
    ASSERT_EQ(rec->printed.size(), 1);
    EXPECT_EQ(frames(rec->printed[0].pages[0]).size(), 5);
    expectIdle(*w);
}

TEST_F(LabelPrintTest, PrintCommandChecks)
{
    queue(1, "A1", "Alpha", 1, 2);
    auto w = open();
    grid(*w, 2, 2);
    // With nothing ticked, and then with zero labels per row, the command only beeps. No printer
    // is asked for and no message box appears.
    w->lstCatg->setSelected(0, false);
    w->Cmd_Print_Click();
    EXPECT_EQ(w->beeps(), 1);
    EXPECT_EQ(rec, nullptr);
    w->lstCatg->setSelected(0, true);
    grid(*w, 0, 2);
    w->Cmd_Print_Click();
    EXPECT_EQ(w->beeps(), 2);
    EXPECT_EQ(rec, nullptr);
    EXPECT_TRUE(TestDriver::shown().isEmpty());

    grid(*w, 2, 2);
    for (auto* c : std::initializer_list<ui::Control*>{w->LblItemNo1, w->LblPrice1, w->LblTitle1,
                                                       w->lblCompany1, w->lblGroup1, w->Barcode1Control})
        c->setVisible(false);
    // With only lblText1 visible, the check still finds no element, so lblText1 is not one of the
    // elements it counts.
    w->lblText1->setVisible(true);
    TestDriver::queueAnswer(ui::vbOK);
    w->Cmd_Print_Click();
    EXPECT_EQ(TestDriver::lastShown().prompt, "يجب تحديد عنصر واحد على الأقل من عناصر الملصق");
    EXPECT_EQ(rec, nullptr);
    expectIdle(*w);

    w->Barcode1Control->setVisible(true);
    // With no printers at all and a saved printer name that no longer exists, the command shows
    // its no-default-printer message instead of starting a run.
    printers->setPrinterNames({});
    w->setPrinterName("Gone");
    TestDriver::queueAnswer(ui::vbOK);
    w->Cmd_Print_Click();
    EXPECT_EQ(TestDriver::lastShown().prompt, "لا توجد طابعة افتراضية");
    EXPECT_EQ(rec, nullptr);
    expectIdle(*w);
    EXPECT_TRUE(TestDriver::failures().isEmpty());
}

TEST_F(LabelPrintTest, PrinterDialogCancelChangesNothingAndAChoiceFillsThePaper)
{
    queue(1, "A1", "Alpha", 1, 1);
    auto w = open();
    const QString sizeW = w->SizeW->text(), sizeH = w->SizeH->text(), printer = w->lblPrinter->caption();
    // The chooser fills in a name and a paper size but returns false. Returning false must leave
    // the paper boxes, the caption and the printer name as they were, however the out values were
    // set.
    setPrinterChooser([](QString& name, QSizeF& paper, QWidget*) {
        name = "Other";
        paper = {5000, 3000};
        return false;
    });
    w->CmdPrinter_Click();
    EXPECT_EQ(w->SizeW->text(), sizeW);
    EXPECT_EQ(w->SizeH->text(), sizeH);
    EXPECT_EQ(w->lblPrinter->caption(), printer);
    EXPECT_EQ(w->printerName(), "Labels");

    setPrinterChooser([](QString& name, QSizeF& paper, QWidget*) {
        name = "Letter";
        // The paper size is in twips at 567 per cm: 8504 / 567 is about 14.998, shown as 15, and
        // 5670 / 567 is 10. The centimetre boxes and the model both take these values.
        paper = {8504, 5670};
        return true;
    });
    w->CmdPrinter_Click();
    EXPECT_EQ(w->SizeW->text(), "15");
    EXPECT_EQ(w->SizeH->text(), "10");
    EXPECT_EQ(w->model().text(Box::SizeW), "15");
    EXPECT_EQ(w->lblPrinter->caption(), "الطابعة الحالية : Letter");
    EXPECT_EQ(w->printerName(), "Letter");
}

TEST_F(LabelPrintTest, GridToPdfLandsAtTheMarginsAndScans)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // From here on, a real printer writes each job as a numbered PDF file into the temporary
    // folder instead of recording it.
    setLabelPrinterFactory(
        [&](const QString& name) { return std::make_unique<QtLabelPrinter>(name, dir.path()); });
    queue(1, "12345678", "Milk", 1, 4);
    auto w = open();
    w->model().setText(Box::TxtPageMargeL, "567");
    w->model().setText(Box::TxtPageMargeT, "850.5");
    // Bars inside the label with white around them, so that each label scans on its own.
    w->Barcode1Control->move(170, 60, 1930, 420);
    grid(*w, 3, 2);
    w->Cmd_Print_Click();
    const QString pdf = dir.filePath("job-001.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // Six places and four labels make one page, so one file with one page. Its A4 size in points
    // is allowed to round to either 841 or 842 in height.
    EXPECT_FALSE(QFile::exists(dir.filePath("job-002.pdf")));
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+1\\b"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")))
        << out.toStdString();
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).count("12345678"), 4);

    // Stop cancels: no file.
    QTemporaryDir none;
    setLabelPrinterFactory(
        [&](const QString& name) { return std::make_unique<QtLabelPrinter>(name, none.path()); });
    // Stopping at the first pending events, with Yes as the answer, must cancel the job before any
    // file is written to the new folder.
    w->onPendingEvents = [&] {
        TestDriver::queueAnswer(ui::vbYes);
        w->CmdStop_Click();
    };
    w->Cmd_Print_Click();
    EXPECT_TRUE(QDir(none.path()).entryList(QDir::Files).isEmpty());

    if (QStandardPaths::findExecutable("zbarimg").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "zbarimg or pdftoppm missing";
    QProcess render;
    // Renders the page at 300 dpi into PNG files named from the "page" prefix, and expects exactly
    // one.
    render.start("pdftoppm", {"-r", "300", "-png", pdf, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QStringList pngs = QDir(dir.path()).entryList({"page*.png"});
    ASSERT_EQ(pngs.size(), 1);
    QProcess scan;
    scan.start("zbarimg", {"-q", dir.filePath(pngs[0])});
    ASSERT_TRUE(scan.waitForFinished(60000));
    // zbarimg reports a symbol seen several times on one image once.
    EXPECT_TRUE(QString::fromUtf8(scan.readAllStandardOutput()).contains("CODE-39:12345678"));
}

TEST_F(LabelPrintTest, ALongTitleKeepsItsStartAndEndsInAnEllipsisInsideItsLabel)
{
    // An Arabic title runs to the right of its place: cut bare at the label's edge it would lose
    // its first words. A short title and the other texts print whole.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLabelPrinterFactory(
        [&](const QString& name) { return std::make_unique<QtLabelPrinter>(name, dir.path()); });
    queue(1, "1001", QStringLiteral("سكر أبيض ناعم"), 12.5, 1);
    // The second title is too long for its label. Its start must print and its last word must be
    // dropped, with exactly one ellipsis on the page, while the short title, the item numbers and
    // the prices print whole.
    queue(1, "1002", QStringLiteral("أرز بسمتي فاخر طويل الحبة من المزرعة"), 145.75, 1);
    auto w = open();
    // Two labels side by side put both titles on one page of the same PDF file.
    grid(*w, 2, 1);
    w->Cmd_Print_Click();
    const QString pdf = dir.filePath("job-001.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    const QString words = pdfWords(pdf);
    EXPECT_TRUE(words.contains(QStringLiteral("سكر أبيض ناعم"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("أرز بسمتي"))) << words.toStdString();
    // The ellipsis reads as three dots once normalised.
    EXPECT_TRUE(words.contains(QStringLiteral("..."))) << words.toStdString();
    // The ellipsis must take the place of the end of the long title, not its start.
    EXPECT_FALSE(words.contains(QStringLiteral("المزرعة"))) << words.toStdString();
    EXPECT_EQ(words.count(QStringLiteral("...")), 1) << words.toStdString();
    for (const char* whole : {"1001", "1002", "12.5", "145.75"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(whole))) << whole;
}

TEST_F(LabelPrintTest, TextsStandingWellInsideTheLabelPrintAsThePreviewShowsThem)
{
    // The group stands well inside the label, beside the price, and a text aligned to the right
    // of a place in the label's left half ends far from the label's right side: each prints whole when it fits the
    // label, in both languages, as the preview shows it.
    queue(1, "1001", QStringLiteral("سكر"), 12.5, 1, QStringLiteral("مواد غذائية"));
    queue(1, "1002", QStringLiteral("Milk"), 7, 1, QStringLiteral("Dairy"));
    for (const bool english : {false, true}) {
        if (english) ASSERT_TRUE(useEnglish());
        // Each language is run with both alignments, 0 and 1, set through the alignment list, and
        // the asserts below confirm that the price and the group took that value.
        for (const int align : {0, 1}) {
            SCOPED_TRACE(std::string(english ? "English" : "Arabic") + (align ? ", right" : ", left"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            // A fresh folder per case, so that job-001.pdf is always this case's file.
            setLabelPrinterFactory(
                [&](const QString& name) { return std::make_unique<QtLabelPrinter>(name, dir.path()); });
            auto w = open();
            w->CboAlign->setListIndex(align);
            ASSERT_EQ(w->LblPrice1->alignment(), align);
            ASSERT_EQ(w->lblGroup1->alignment(), align);
            grid(*w, 2, 1);
            w->Cmd_Print_Click();
            const QString pdf = dir.filePath("job-001.pdf");
            ASSERT_TRUE(QFile::exists(pdf));
            // The preview's places: the group beside the price, well inside the label; the
            // price in the left half.
            ASSERT_GT(w->lblGroup1->left(), w->LblPrice1->left() + w->LblPrice1->width());
            // These asserts pin down the preview layout the test relies on: the group starts right
            // of the price and more than four text margins from the label's edge, and the price
            // ends in the left half of the picture.
            ASSERT_GT(w->lblGroup1->left(), 4 * LabelTextMargin);
            ASSERT_LT(w->LblPrice1->left() + w->LblPrice1->width(), w->Pic1->scaleWidth() / 2);
            ASSERT_TRUE(w->lblGroup1->visible());
            const QString words = pdfWords(pdf);
            // Each text must appear exactly once and whole, so none of these texts was cut or
            // repeated, and no ellipsis appears anywhere.
            for (const QString& whole : {QStringLiteral("مواد غذائية"), QStringLiteral("Dairy"),
                                         QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("12.5"),
                                         QStringLiteral("سكر"), QStringLiteral("Milk")})
                EXPECT_EQ(words.count(whole), 1) << whole.toStdString() << "\n" << words.toStdString();
            EXPECT_FALSE(words.contains(QStringLiteral("..."))) << words.toStdString();
        }
    }
}
