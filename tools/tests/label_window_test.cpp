// The price label window on a company file: the queue members, the item list and its total, the
// current row on the label, saved layouts, and editing the elements with the mouse and the menu.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/labels/FrmPrnStkr.h"
#include "tools/labels/stkr_queue.h"
#include "testkit/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

using namespace tools::labels;
namespace ui = platform::ui;
using ui::TestDriver;

namespace {

// Settings section that these tests seed and read back as the window's layout; the currency and
// text keys live in a separate section.
const QString Layout0 = QStringLiteral("BarCode\\0");

class LabelWindowTest : public toolstest::ToolsTest
{
protected:
    // Each test starts with a fake print system whose one printer, "Labels", is also the default,
    // and with the driver's queued answers, menu choices and shown messages cleared by
    // TestDriver::reset.
    void SetUp() override
    {
        // The base fixture runs first, and the library object is handed over only after it.
        ToolsTest::SetUp();
        handOver(tools);
        printers = std::make_shared<platform::FakePrintSystem>(QStringList{QStringLiteral("Labels")},
                                                               QStringLiteral("Labels"));
        scopedPrinters = std::make_unique<platform::ScopedPrintSystem>(printers);
        TestDriver::reset();
    }
    // Undoes what a test may have left behind, so the next test starts without a font chooser stub
    // or an open queue recordset. The scoped print system is released before the base fixture
    // tears down.
    void TearDown() override
    {
        setFontChooser({});
        StkrRec().close();
        scopedPrinters.reset();
        ToolsTest::TearDown();
    }
    // Adds one queue row for a user; the group defaults to G1. Rows for other user ids let a test
    // check that only the opened user's rows are listed, counted or removed.
    void queue(int user, const QString& itemNo, const QString& title, double price, int count,
               const QString& group = QStringLiteral("G1"))
    {
        cnn->execute(QStringLiteral("INSERT INTO Stkr (UserID, ItemNo, Title, ItemPrice, ItemGroup, fCount) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {user, itemNo, title, price, group, count});
    }
    // Counts the queue rows of one user straight from the table, independent of the window.
    int64_t rowsOf(int user)
    {
        return cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM Stkr WHERE UserID = ?"), {user}).toLong();
    }
    // The window is built on the shared tools context and shown modeless, so the test can go on
    // driving it. Resetting the returned pointer ends it before the next open.
    std::unique_ptr<FrmPrnStkr> open()
    {
        auto w = std::make_unique<FrmPrnStkr>(tools::context());
        w->showModeless();
        return w;
    }
    // Writes one raw string into the test settings store, so a test can seed values, including
    // unparsable ones, before the window loads them.
    void store(const QString& key, const QString& value, const QString& section = Layout0)
    {
        platform::SettingsStore(toolstest::SettingsName).setValue(section, key, value);
    }
    // Sends a mouse event synchronously, so its handler has run before this returns. Per Qt,
    // `button` is the button that changed and `buttons` is the set held during the event; the
    // global position comes from the widget's own mapping.
    static void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                      QPoint at)
    {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Left button down at `from` inside the widget, moved to `to` (widget coordinates), released.
    static void drag(QWidget* w, QPoint from, QPoint to)
    {
        // Qt reports a move with no changed button but the left button held, and a release with
        // the left button changed and nothing held. The window tells a drag from a hover by the
        // held set.
        mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
    }
    // A press and a release at a fixed point inside the widget, which is enough to raise its
    // context menu.
    static void rightClick(QWidget* w)
    {
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(3, 3));
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(3, 3));
    }

    tools::TallexTools tools;
    // Kept as a shared pointer so a test can change its printer names after SetUp.
    std::shared_ptr<platform::FakePrintSystem> printers;
    std::unique_ptr<platform::ScopedPrintSystem> scopedPrinters;
};

} // namespace

TEST_F(LabelWindowTest, OpeningAnEmptyQueueSaysSo)
{
    // Only user 2 has a row, so user 1's queue is empty.
    queue(2, QStringLiteral("C3"), QStringLiteral("Other"), 1, 1);
    // The queued answer dismisses the message that StkrOpenRec shows when it returns false.
    TestDriver::queueAnswer(ui::vbOK);
    EXPECT_FALSE(tools.StkrOpenRec(1));
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("لا توجد أصناف لطباعتها"));
    EXPECT_EQ(TestDriver::lastShown().buttons, ui::vbCritical + 1572864);

    // The window on the empty queue: its message, Print disabled, no entry touched.
    TestDriver::queueAnswer(ui::vbOK);
    auto w = open();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("لا توجد أي بيانات لطباعتها"));
    EXPECT_FALSE(w->Cmd_Print->enabled());
    EXPECT_EQ(w->lstCatg->listCount(), 0);
    EXPECT_EQ(w->TXtCount->caption(), "0");
    EXPECT_TRUE(TestDriver::failures().isEmpty());
}

TEST_F(LabelWindowTest, TotalFollowsTheTicksAndCloseKeepsOtherUsers)
{
    // User 1's counts are 3 and 5, which give the total of 8. User 2's 9 must not appear in user
    // 1's total.
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 12.5, 3);
    queue(1, QStringLiteral("B2"), QStringLiteral("Beta"), 4, 5);
    queue(2, QStringLiteral("C3"), QStringLiteral("Other"), 1, 9);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    ASSERT_EQ(w->lstCatg->listCount(), 2);
    // On open, every row is ticked and the first row is the current one shown on the label.
    EXPECT_TRUE(w->lstCatg->selected(0) && w->lstCatg->selected(1));
    EXPECT_EQ(w->lstCatg->listIndex(), 0);
    EXPECT_EQ(w->LblItemNo1->caption(), "A1");
    EXPECT_EQ(w->TXtCount->caption(), "8");
    EXPECT_TRUE(w->Cmd_Print->enabled());

    // Unticking row 1 leaves 8 - 5 = 3 and keeps row 0 as the current row.
    w->lstCatg->setSelected(1, false);
    EXPECT_EQ(w->TXtCount->caption(), "3");
    EXPECT_EQ(w->lstCatg->listIndex(), 0);
    EXPECT_EQ(w->LblTitle1->caption(), "Alpha");
    // Ticking a row also makes it the current row, so the label switches to Beta and the barcode
    // to its item number.
    w->lstCatg->setSelected(1, true);
    EXPECT_EQ(w->TXtCount->caption(), "8");
    EXPECT_EQ(w->lstCatg->listIndex(), 1);
    EXPECT_EQ(w->LblTitle1->caption(), "Beta");
    EXPECT_EQ(w->Barcode1->data(), "B2");
    // With nothing ticked, both the total and the page count fall to 0.
    w->lstCatg->setSelected(0, false);
    w->lstCatg->setSelected(1, false);
    EXPECT_EQ(w->TXtCount->caption(), "0");
    EXPECT_EQ(w->LblPages->caption(), "0");
    w.reset();

    // Closing removes only user 1's rows, leaving user 2's single row, and closes the queue
    // recordset.
    tools.StkrCloseRec(1);
    EXPECT_EQ(rowsOf(1), 0);
    EXPECT_EQ(rowsOf(2), 1);
    EXPECT_FALSE(StkrRec().isOpen());
    tools.StkrCloseRec(1); // nothing left, nothing open: nothing to report
    EXPECT_TRUE(TestDriver::failures().isEmpty());
}

TEST_F(LabelWindowTest, AnItemQueuedTwiceCountsAndShowsEachRow)
{
    // The same item number twice: the total is 2 + 7 = 9, and each row shows its own title rather
    // than the first match.
    queue(1, QStringLiteral("X"), QStringLiteral("First"), 1, 2);
    queue(1, QStringLiteral("X"), QStringLiteral("Second"), 1, 7);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    EXPECT_EQ(w->TXtCount->caption(), "9");
    const QString first = w->LblTitle1->caption();
    w->lstCatg->setListIndex(1);
    const QString second = w->LblTitle1->caption();
    EXPECT_NE(first, second);
    // The list order of the two rows is not fixed, so either order passes.
    EXPECT_TRUE((QStringList{first, second} == QStringList{"First", "Second"}) ||
                (QStringList{first, second} == QStringList{"Second", "First"}));
    w->lstCatg->setSelected(0, false);
    // After row 0 is unticked, the remainder is the count of whichever row is second: 7 if it is
    // "Second", else 2.
    EXPECT_EQ(w->TXtCount->caption(), second == "Second" ? "7" : "2");
}

TEST_F(LabelWindowTest, ALongTitleShowsItsStartAndAnEllipsisAsItPrints)
{
    // Cut bare at the label's side, an Arabic title would show its last words only.
    const QString title = QStringLiteral("أرز بسمتي فاخر طويل الحبة من المزرعة");
    queue(1, QStringLiteral("1002"), title, 30, 1);
    queue(1, QStringLiteral("1003"), QStringLiteral("أرز"), 30, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    // Shown so that the label has a real contents width to measure the elided text against.
    w->show();
    for (int row : {0, 1}) {
        w->lstCatg->setListIndex(row);
        const QString caption = w->LblTitle1->caption();
        const QString shown = w->LblTitle1->label()->text();
        if (caption == title) {
            // The caption keeps the full title, while the label's displayed text is the start of
            // the title plus an ellipsis that fits its width.
            EXPECT_TRUE(shown.startsWith(QStringLiteral("أرز بسمتي"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_LE(w->LblTitle1->label()->fontMetrics().horizontalAdvance(shown),
                      w->LblTitle1->label()->contentsRect().width());
            EXPECT_EQ(w->LblTitle2->caption(), title); // printing takes the whole title
        } else {
            EXPECT_EQ(shown, caption); // a short one shows whole
        }
    }
}

// The currency text is SR by default, and CboCurrncy picks its place: 0 none, 1 before the price,
// 2 after it.
TEST_F(LabelWindowTest, PriceTakesTheCurrencySignOnce)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 12.5, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    EXPECT_EQ(w->txtCurncy->text(), "SR");
    const QList<std::pair<int, QString>> cases = {{1, "SR 12.5"}, {2, "12.5 SR"}, {0, "12.5"}};
    for (const auto& [index, caption] : cases) {
        w->CboCurrncy->setListIndex(index);
        EXPECT_EQ(w->LblPrice1->caption(), caption);
        // Re-reading the data after the choice must leave the caption unchanged, with no second
        // sign added, on both the screen label and the print label.
        w->ReadData();
        EXPECT_EQ(w->LblPrice1->caption(), caption);
        EXPECT_EQ(w->LblPrice2->caption(), caption);
    }
}

TEST_F(LabelWindowTest, NothingSavedGivesTheFixedDefaults)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    // The page defaults to 21 x 29.7 cm and the label to 4 x 2.5 cm, with 0.5 cm margins.
    EXPECT_EQ(w->SizeW->text(), "21");
    EXPECT_EQ(w->SizeH->text(), "29.7");
    EXPECT_EQ(w->TxtStkrWCm->text(), "4.00");
    EXPECT_EQ(w->TxtStkrHCm->text(), "2.50");
    EXPECT_EQ(w->TxtMargLCm->text(), "0.50");
    EXPECT_EQ(w->TxtMargTCm->text(), "0.50");
    EXPECT_EQ(w->TxtStkrInRow->caption(), "4");
    EXPECT_EQ(w->TxtStep->text(), "50");
    EXPECT_EQ(w->CmbBarcode->text(), "Code 3 of 9");
    EXPECT_EQ(w->Barcode1->style(), 3);
    // All six List1 entries are ticked when nothing is saved.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(w->List1->selected(i)) << i;
    EXPECT_EQ(w->CboAlign->listIndex(), 0);
    EXPECT_EQ(w->ChkHideBrdr->value(), 0);
    EXPECT_TRUE(w->lblBorder1->visible());
    EXPECT_EQ(w->txtCurncy->text(), "SR");
    EXPECT_EQ(w->CboCurrncy->listIndex(), 0);
    EXPECT_EQ(w->txtFldText->text(), "");
    // A 4 cm label is 4 x 567 = 2268 in model units, the same 567 per cm that the other tests
    // trace.
    EXPECT_FLOAT_EQ(w->model().labelWidth(), 2268);
    // Opening writes B0 = 0 to the layout section even though nothing else is stored.
    EXPECT_EQ(platform::SettingsStore(toolstest::SettingsName).value(Layout0, QStringLiteral("B0")), "0");
}

TEST_F(LabelWindowTest, SavedLayoutComesBackAndDefaultsLeaveItAlone)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    {
        // The scoped window is ended after saving; the width set to 6 after Cmd_Save is never
        // stored.
        auto w = open();
        w->TxtStkrWCm->setText(QStringLiteral("5"));
        w->lblCompany1->move(300, 120);
        w->List1->setSelected(5, false);
        w->Cmd_Save->onClick();
        w->TxtStkrWCm->setText(QStringLiteral("6"));
    }
    const platform::SettingsStore s(toolstest::SettingsName);
    EXPECT_EQ(s.value(Layout0, QStringLiteral("ChkGroup")), "False");
    EXPECT_EQ(s.value(Layout0, QStringLiteral("ChkCompany")), "True");
    EXPECT_EQ(s.value(Layout0, QStringLiteral("lblCompany1FontBold")), "True");
    EXPECT_EQ(s.value(Layout0, QStringLiteral("lblCompany1FontSize")), "9.75");
    EXPECT_EQ(s.value(QStringLiteral("32\\0"), QStringLiteral("Currency")), "SR");
    // The section's keys, in stored order, so the test can check where the saver writes each group
    // of keys.
    const QStringList keys = [&] {
        QStringList k;
        for (const auto& kv : s.section(Layout0))
            k << kv.first;
        return k;
    }();
    EXPECT_LT(keys.indexOf("TxtStkrInRow"), keys.indexOf("lblCompany1Caption"));
    EXPECT_LT(keys.indexOf("lblText1CharSet"), keys.indexOf("Barcode1L"));
    // HideBorder is the last key the save writes.
    EXPECT_EQ(keys.last(), "HideBorder");

    auto w = open();
    EXPECT_EQ(w->TxtStkrWCm->text(), "5");
    // The saved 5 cm width gives 5 x 567 = 2835.
    EXPECT_FLOAT_EQ(w->model().labelWidth(), 2835);
    EXPECT_DOUBLE_EQ(w->lblCompany1->left(), 300);
    EXPECT_FALSE(w->List1->selected(5));
    // The saved unticked List1 entry 5 comes back as a hidden group label.
    EXPECT_FALSE(w->lblGroup1->visible());

    w->LblTitle1->move(77, 88);
    // The defaults reset the size fields and the List1 ticks, but leave the element positions and
    // the store alone. No new layout section appears, and the next open still reads 5.
    w->cmdDefault->onClick();
    EXPECT_EQ(w->TxtStkrWCm->text(), "4.00");
    EXPECT_EQ(w->TxtStkrHCm->text(), "2.50");
    EXPECT_TRUE(w->List1->selected(5));
    EXPECT_DOUBLE_EQ(w->LblTitle1->left(), 77);
    EXPECT_DOUBLE_EQ(w->LblTitle1->top(), 88);
    EXPECT_FALSE(s.sectionNames().contains(QStringLiteral("BarCode\\1"), Qt::CaseInsensitive));
    w.reset();
    EXPECT_EQ(open()->TxtStkrWCm->text(), "5");
}

TEST_F(LabelWindowTest, BadStoredValuesStopEarlyAndAreSkippedLate)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    // The size "abc" cannot be read. Keys before it in load order take effect; the bold value,
    // left position and step that follow it do not.
    store(QStringLiteral("lblCompany1FontName"), QStringLiteral("DejaVu Sans"));
    store(QStringLiteral("lblCompany1FontBold"), QStringLiteral("False"));
    store(QStringLiteral("lblCompany1FontSize"), QStringLiteral("abc"));
    store(QStringLiteral("lblCompany1Left"), QStringLiteral("500"));
    store(QStringLiteral("TxtStep"), QStringLiteral("77"));
    TestDriver::queueAnswer(ui::vbOK);
    {
        auto w = open();
        EXPECT_FALSE(TestDriver::shown().isEmpty());
        // The failure is reported once, with an OK-only message, and the window falls back to its
        // built-in values.
        EXPECT_EQ(TestDriver::shown().first().buttons, ui::vbOKOnly);
        EXPECT_FALSE(TestDriver::shown().first().prompt.isEmpty());
        EXPECT_DOUBLE_EQ(w->lblCompany1->left(), 90); // the built-in place
        EXPECT_EQ(w->TxtStep->text(), "50");
        EXPECT_EQ(w->lblCompany1->font().family(), "DejaVu Sans"); // applied before the failure
        EXPECT_TRUE(w->lblCompany1->font().bold());                // after it: not applied
    }
    // With the size fixed, the other bad value, ChkPrice "abc", is passed over silently and
    // everything else loads, including the later left and step values.
    store(QStringLiteral("lblCompany1FontSize"), QStringLiteral("12"));
    store(QStringLiteral("ChkPrice"), QStringLiteral("abc"));
    store(QStringLiteral("ChkGroup"), QStringLiteral("False"));
    // The fixed text is read from the 32\0 section, not from the layout section.
    store(QStringLiteral("TEXT"), QStringLiteral("نص"), QStringLiteral("32\\0"));
    TestDriver::clearShown();
    auto w = open();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_TRUE(w->List1->selected(4));
    EXPECT_FALSE(w->List1->selected(5));
    EXPECT_EQ(w->txtFldText->text(), "نص");
    EXPECT_EQ(w->TxtStep->text(), "77");
    EXPECT_DOUBLE_EQ(w->lblCompany1->left(), 500);
}

TEST_F(LabelWindowTest, SavedLayoutLoadsWithoutAPrinter)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    store(QStringLiteral("SizeW"), QStringLiteral("10"));
    store(QStringLiteral("SizeH"), QStringLiteral("15"));
    store(QStringLiteral("TxtStkrWCm"), QStringLiteral("3"));
    // No printer at all: the fixture's system is emptied and, in addition, a second system with no
    // printers is scoped over it for this test.
    printers->setPrinterNames({});
    auto none = std::make_shared<platform::FakePrintSystem>();
    platform::ScopedPrintSystem scope(none);
    TestDriver::queueAnswer(ui::vbOK); // "no default printer"
    auto w = open();
    // Exactly one message, the one about the default printer, and Print stays disabled; the stored
    // sizes still load.
    EXPECT_EQ(TestDriver::shown().size(), 1);
    EXPECT_FALSE(w->Cmd_Print->enabled());
    EXPECT_EQ(w->SizeW->text(), "10");
    EXPECT_EQ(w->TxtStkrWCm->text(), "3");
    // A stored 10 cm page is 10 x 567 = 5670.
    EXPECT_FLOAT_EQ(w->model().pageWidth(), 5670);
    // Traced: (5670 - 567) / 1701 = 5103 / 1701 = 3 labels per row, where 1701 is the stored 3 cm
    // width times 567.
    EXPECT_EQ(w->TxtStkrInRow->caption(), "3"); // (5670 - 567) / 1701
}

TEST_F(LabelWindowTest, DraggingAndTheRightButton)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    const double left = w->LblItemNo1->left();
    const double top = w->LblItemNo1->top();
    // A right-click pops only MnuFont and must not start a move.
    rightClick(w->LblItemNo1->widget());
    EXPECT_EQ(TestDriver::poppedMenus(), QStringList{QStringLiteral("MnuFont")});
    EXPECT_DOUBLE_EQ(w->LblItemNo1->left(), left);
    EXPECT_DOUBLE_EQ(w->LblItemNo1->top(), top);

    // Dragged 204 pixels to the left on the same row: the element may leave the label on that
    // side, and its top stays put.
    drag(w->LblItemNo1->widget(), QPoint(4, 4), QPoint(-200, 4));
    EXPECT_LT(w->LblItemNo1->left(), 0);
    EXPECT_DOUBLE_EQ(w->LblItemNo1->top(), top);
    // Moving with no button down after the drag changes nothing but the status line.
    w->lblStatus->setCaption(QString());
    const double dragged = w->LblItemNo1->left();
    mouse(w->LblItemNo1->widget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(30, 30));
    EXPECT_DOUBLE_EQ(w->LblItemNo1->left(), dragged);
    EXPECT_EQ(w->lblStatus->caption(), w->hintText());

    // The barcode is clamped at the top-left corner instead of going negative.
    drag(w->Barcode1Control->widget(), QPoint(4, 4), QPoint(-300, -300));
    EXPECT_DOUBLE_EQ(w->Barcode1Control->left(), 0);
    EXPECT_DOUBLE_EQ(w->Barcode1Control->top(), 0);
    rightClick(w->Barcode1Control->widget());
    // The count stays at 1, so a right-click on the barcode pops no menu.
    EXPECT_EQ(TestDriver::poppedMenus().size(), 1);
}

TEST_F(LabelWindowTest, ElementMenuTicksAndCommands)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    QFont f = w->lblCompany1->font();
    f.setBold(true);
    f.setItalic(false);
    f.setUnderline(true);
    w->lblCompany1->setFont(f);
    // With bold, no italic, underline, charset 0 and alignment 1, the menu ticks below must mirror
    // exactly these.
    w->setCharSet(w->lblCompany1, 0);
    w->lblCompany1->setAlignment(1);
    rightClick(w->lblCompany1->widget());
    EXPECT_EQ(w->MnuFont->tag(), "1");
    std::vector<bool> ticks;
    for (int i : {1, 2, 3, 5})
        ticks.push_back(w->MenuFont[i]->checked());
    // Entries 1, 2 and 3 follow bold, italic and underline; entry 5 is unticked with charset 0.
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(w->MnuAlign[0]->checked());
    EXPECT_TRUE(w->MnuAlign[1]->checked());
    EXPECT_FALSE(w->MnuAlign[2]->checked());

    // "ثخين" twice returns to the first state.
    TestDriver::queueMenuChoice(QStringLiteral("MenuFont"), 1);
    rightClick(w->lblCompany1->widget());
    EXPECT_FALSE(w->lblCompany1->font().bold());
    TestDriver::queueMenuChoice(QStringLiteral("MenuFont"), 1);
    rightClick(w->lblCompany1->widget());
    EXPECT_TRUE(w->lblCompany1->font().bold());

    // With charset 161 set on the title, picking entry 5 clears it to 0, and the entry shows
    // unticked afterwards.
    w->setCharSet(w->LblTitle1, 161);
    TestDriver::queueMenuChoice(QStringLiteral("MenuFont"), 5);
    rightClick(w->LblTitle1->widget());
    EXPECT_TRUE(w->MenuFont[5]->checked() == false);
    EXPECT_EQ(w->charSet(w->LblTitle1), 0);

    rightClick(w->LblTitle1->widget());
    // The alignment entries act on the element whose menu was last raised.
    w->MnuAlign[2]->onClick(); // the submenu's entry
    EXPECT_EQ(w->LblTitle1->alignment(), 2);
}

TEST_F(LabelWindowTest, FontDialogCancelChangesNothing)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    w->setCharSet(w->lblText1, 0);
    const QFont before = w->lblText1->font();
    // The chooser edits its own copy and then cancels; neither the label's font nor its charset
    // may change.
    setFontChooser([](QFont& font, QWidget*) {
        font.setFamily(QStringLiteral("DejaVu Sans"));
        return false;
    });
    TestDriver::queueMenuChoice(QStringLiteral("MenuFont"), 0);
    rightClick(w->lblText1->widget());
    EXPECT_EQ(w->lblText1->font(), before);
    EXPECT_EQ(w->charSet(w->lblText1), 0);

    QFont offered;
    // The accepting chooser records what it was offered, so the test can check that it starts from
    // the label's current size and weight.
    setFontChooser([&](QFont& font, QWidget*) {
        offered = font;
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(12);
        font.setItalic(true);
        return true;
    });
    TestDriver::queueMenuChoice(QStringLiteral("MenuFont"), 0);
    rightClick(w->lblText1->widget());
    EXPECT_EQ(offered.pointSizeF(), before.pointSizeF());
    EXPECT_EQ(offered.bold(), before.bold());
    EXPECT_EQ(w->lblText1->font().family(), "DejaVu Sans");
    EXPECT_EQ(w->lblText1->font().pointSizeF(), 12);
    EXPECT_TRUE(w->lblText1->font().italic());
    // An accepted font also sets the label's charset to 178.
    EXPECT_EQ(w->charSet(w->lblText1), 178);
}

TEST_F(LabelWindowTest, AlignmentChoiceAndFixedTextPullBack)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    // All twelve text labels, screen and print, that CboAlign governs.
    const QList<FrmPrnStkr::Label*> all = {w->lblCompany1, w->LblTitle1, w->LblItemNo1,  w->LblPrice1,
                                           w->lblGroup1,   w->lblText1,  w->lblCompany2, w->LblTitle2,
                                           w->LblItemNo2,  w->LblPrice2, w->lblGroup2,   w->lblText2};
    for (int index : {0, 1, 2}) {
        w->CboAlign->setListIndex(index);
        for (auto* l : all)
            EXPECT_EQ(l->alignment(), index) << l->name().toStdString();
    }
    w->LblTitle1->setAlignment(0);
    // Index 3 applies nothing, so each label keeps its last alignment: the title its own 0, the
    // company label the 2 from the last loop pass.
    w->CboAlign->setListIndex(3); // free: each keeps its own
    EXPECT_EQ(w->LblTitle1->alignment(), 0);
    EXPECT_EQ(w->lblCompany1->alignment(), 2);

    const double h = w->Pic1->height();
    // Placed 100 below the picture's bottom edge.
    w->lblText1->move(150, h + 100);
    w->chkText->setValue(0);
    EXPECT_FALSE(w->lblText1->visible());
    // Unticking hides the text and pulls it back inside: its top becomes the picture height minus
    // its own height.
    EXPECT_DOUBLE_EQ(w->lblText1->top(), h - w->lblText1->height());
    w->lblText1->move(150, h);
    w->chkText->setValue(1);
    EXPECT_TRUE(w->lblText1->visible());
    // Sitting exactly at the bottom edge, ticking it back leaves its top where it was.
    EXPECT_DOUBLE_EQ(w->lblText1->top(), h);

    w->ChkHideBrdr->setValue(1);
    EXPECT_FALSE(w->lblBorder1->visible());
    EXPECT_FALSE(w->lblBorder2->visible());

    // The status line is cleared, and the current row is set again, so the data is re-read under
    // barcode style 3.
    w->CmbBarcode->setListIndex(3);
    w->lblStatus->setCaption(QString());
    w->lstCatg->setListIndex(0);
    EXPECT_TRUE(w->Barcode1->symbol().encoded);
    w->CmbBarcode->setListIndex(19); // "A1" has no application identifiers
    // Style 19 cannot encode "A1". The reason goes to the status line rather than to a message
    // box.
    EXPECT_FALSE(w->Barcode1->symbol().encoded);
    EXPECT_FALSE(w->lblStatus->caption().isEmpty());
    EXPECT_NE(w->lblStatus->caption(), w->hintText());
    EXPECT_TRUE(TestDriver::shown().isEmpty());
}

TEST_F(LabelWindowTest, ResizeButtonsCarryTheSizeBackAndCentre)
{
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    // A step of 567 is 1 cm, so one click on resize button 0 takes the label from 4 to 5 cm, 2268
    // + 567 = 2835.
    w->TxtStep->setText(QStringLiteral("567"));
    w->CmdMoveSTKR[0]->onClick();
    EXPECT_EQ(w->TxtStkrWCm->text(), "5");
    EXPECT_FLOAT_EQ(w->model().labelWidth(), 2835);
    EXPECT_DOUBLE_EQ(w->Pic1->width(), 2835);
    // The barcode is re-centred on the new width, and the border follows it, 20 narrower.
    EXPECT_DOUBLE_EQ(w->Barcode1Control->left(), (2835 - w->Barcode1Control->width()) / 2);
    EXPECT_DOUBLE_EQ(w->lblBorder1->width(), 2835 - 20);
    // Traced: 4 x 2835 + 567 = 11907 = 21 x 567, so exactly four labels fit in a row.
    EXPECT_EQ(w->TxtStkrInRow->caption(), "4"); // 4 x 2835 + 567 is exactly the 21 cm page
}

TEST_F(LabelWindowTest, Pictures)
{
    queue(1, QStringLiteral("1001"), QStringLiteral("سكر أبيض ناعم"), 12.5, 3, QStringLiteral("مواد غذائية"));
    queue(1, QStringLiteral("1002"), QStringLiteral("أرز بسمتي"), 30, 2);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    // The pictures go to a folder beside the test output; the Arabic pass runs first, then
    // English.
    const QString out = testkit::outDir() + QStringLiteral("/../label-pictures");
    QDir().mkpath(out);
    for (const bool english : {false, true}) {
        if (english) ASSERT_TRUE(useEnglish());
        auto w = open();
        EXPECT_DOUBLE_EQ(w->Picture1->left(), 5000);
        EXPECT_EQ(w->LblTitle1->caption(), "سكر أبيض ناعم");
        // The built-in layout stands the same in both languages.
        const QList<std::pair<FrmPrnStkr::Label*, double>> places{{w->lblCompany1, 90}, {w->LblTitle1, 90},
                                                                  {w->LblItemNo1, 90},  {w->LblPrice1, 90},
                                                                  {w->lblText1, 1250}};
        for (const auto& [element, left] : places)
            EXPECT_DOUBLE_EQ(element->left(), left) << element->name().toStdString() << " " << english;
        // A group name too long for its place moves back inside the label, its margin kept.
        EXPECT_LT(w->lblGroup1->left(), 1250);
        // The group label's right edge lands 90 inside the label's right side, the same 90 as the
        // left margin of the other elements.
        EXPECT_DOUBLE_EQ(w->lblGroup1->left() + w->lblGroup1->width(), w->Pic1->scaleWidth() - 90);
        for (int tab : {0, 1}) {
            w->SSTab1->setTab(tab);
            const QString file = out + QStringLiteral("/label-%1-%2.png").arg(english ? "en" : "ar").arg(tab);
            EXPECT_TRUE(ui::grabToPng(w.get(), file));
        }
        testkit::expectNoOverlaps(*w);
        if (english) {
            EXPECT_EQ(w->caption(), "Print price labels");
            // In English the tab control still ends left of the preview picture at 5000.
            EXPECT_LT(w->SSTab1->left() + w->SSTab1->width(), 5000);
        }
    }
}

// Saves a layout when another test process asks for it (the settings root comes with the
// environment); skipped otherwise.
TEST(LabelLayoutOtherProcess, SavesWhenAsked)
{
    // Only the child process started by LayoutSavedByAnotherProcessLoads sets this variable.
    if (qEnvironmentVariableIsEmpty("TALLEX_LABEL_SAVE")) GTEST_SKIP() << "runs only as the saving process";
    ui::UiTestScope scope;
    // The settings root of the process that asked.
    const QByteArray root = qgetenv("TALLEX_SETTINGS_ROOT");
    // Points this process at the parent's settings root, passed through TALLEX_LABEL_SAVE, and
    // puts its own root back at the end.
    qputenv("TALLEX_SETTINGS_ROOT", qgetenv("TALLEX_LABEL_SAVE"));
    toolstest::clearHandOver();
    tools::context().iniPath = toolstest::SettingsName;
    platform::ScopedPrintSystem printers(std::make_shared<platform::FakePrintSystem>(
        QStringList{QStringLiteral("Labels")}, QStringLiteral("Labels")));
    // The child has no queue rows, so the window shows its "no data" message, which this answer
    // dismisses.
    TestDriver::queueAnswer(ui::vbOK); // no queue: "no data"
    FrmPrnStkr w(tools::context());
    w.showModeless();
    w.TxtStkrWCm->setText(QStringLiteral("6.5"));
    w.lblCompany1->move(333, 44);
    // Writes the layout straight through SaveX, without going through the Save button.
    w.SaveX(0);
    EXPECT_TRUE(TestDriver::failures().isEmpty());
    toolstest::clearHandOver();
    qputenv("TALLEX_SETTINGS_ROOT", root);
}

TEST_F(LabelWindowTest, LayoutSavedByAnotherProcessLoads)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets this fixture's settings path and Qt's offscreen platform, so it writes where
    // this test reads and needs no display.
    env.insert(QStringLiteral("TALLEX_LABEL_SAVE"), settings.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Runs this same test binary, filtered to the single saving test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LabelLayoutOtherProcess.SavesWhenAsked")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A nonzero exit code fails the test and prints the child's output.
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    // The queue is filled only after the child has finished, so the child saw an empty queue.
    queue(1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, 1);
    ASSERT_TRUE(tools.StkrOpenRec(1));
    auto w = open();
    EXPECT_EQ(w->TxtStkrWCm->text(), "6.5");
    // 6.5 cm x 567 = 3685.5.
    EXPECT_FLOAT_EQ(w->model().labelWidth(), 3685.5f);
    EXPECT_DOUBLE_EQ(w->lblCompany1->left(), 333);
    EXPECT_DOUBLE_EQ(w->lblCompany1->top(), 44);
}
