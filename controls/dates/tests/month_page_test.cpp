// Tests of the month page: the 42 cells, stepping by month and year, menus, today, choosing a day,
// and the drop-down button that opens the page from the date box.
#include "date_box_fixture.h"

#include "controls/dates/FrmPage.h"
#include "controls/dates/FrmPage_Eng.h"

#include <QSignalSpy>
#include <QToolButton>

using namespace dates;

namespace {

// A page over three free boxes, as the date box hands them over.
template <class Page> struct PageOnBoxes
{
    // The page reads and writes these three boxes through txt_Y, txt_M and txt_D. They are
    // declared before page, so they are built before it and destroyed after it.
    QLineEdit y, m, d;
    Page page;
    // load and activate run only after all three pointers are set, and the tests inspect the cells
    // right after construction.
    PageOnBoxes(const char* year, const char* month, const char* day)
    {
        y.setText(QString::fromLatin1(year));
        m.setText(QString::fromLatin1(month));
        d.setText(QString::fromLatin1(day));
        page.txt_Y = &y;
        page.txt_M = &m;
        page.txt_D = &d;
        page.load();
        page.activate();
    }
    QString boxes() const { return y.text() + u'|' + m.text() + u'|' + d.text(); }
    // Cells are numbered from 1: the tests use lblDay[1] to lblDay[42] and never index 0.
    QString cell(int i) const { return page.lblDay[i]->caption(); }
    bool enabled(int i) const { return page.lblDay[i]->enabled(); }
};

} // namespace

class MonthPageTest : public DateBoxTest
{
};

// The grid starts on Saturday, and October 2004 starts on a Friday, the seventh column. So cells 1
// to 6 hold 25 to 30 September, 1 October is cell 7, 31 October is cell 37 and cells 38 to 42 hold
// 1 to 5 November. Days of other months are disabled. Day 15 is marked in cell 6 + 15 = 21.
TEST_F(MonthPageTest, MonthStartingOnFridayFillsTheNeighbouringDays)
{
    ASSERT_EQ(QDate(2004, 10, 1).dayOfWeek(), 5);
    PageOnBoxes<FrmPage_Eng> p("2004", "10", "15");
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(p.cell(i), QString::number(24 + i)) << i; // 25..30 September, the latest in cell 6
        EXPECT_FALSE(p.enabled(i));
    }
    for (int day = 1; day <= 31; ++day) {
        EXPECT_EQ(p.cell(6 + day), QString::number(day));
        EXPECT_TRUE(p.enabled(6 + day));
    }
    for (int i = 38; i <= 42; ++i) {
        EXPECT_EQ(p.cell(i), QString::number(i - 37)); // 1..5 November
        EXPECT_FALSE(p.enabled(i));
    }
    EXPECT_EQ(p.page.markedCell(), 21);
    EXPECT_EQ(p.page.lblMonth->caption(), QStringLiteral("October"));
    EXPECT_EQ(p.page.lblYear->caption(), QStringLiteral("2004"));
    EXPECT_EQ(p.boxes(), QStringLiteral("2004|10|15"));
    // Cell 7 is the Friday column, on the left.
    EXPECT_LT(MonthPage::cellLeft(7), MonthPage::cellLeft(1));
}

// May 2004 begins on Saturday, so day 1 is cell 1, day 31 is cell 31, and cell 32 holds 1 June,
// disabled.
TEST_F(MonthPageTest, MonthStartingOnSaturdayHasNoLeadingCells)
{
    PageOnBoxes<FrmPage> p("2004", "05", "01");
    EXPECT_EQ(p.cell(1), QStringLiteral("1"));
    EXPECT_TRUE(p.enabled(1));
    EXPECT_EQ(p.page.markedCell(), 1);
    EXPECT_EQ(p.cell(32), QStringLiteral("1")); // May has 31 days
    EXPECT_FALSE(p.enabled(32));
}

// weekdayFromSaturday gives 6 for Friday, so each month found starts in cell 7. Its leading cells
// count back through the previous Hijri month: cell 6 holds that month's length and cell 1 holds
// the length minus 5. The checked count requires more than 20 such months among 1420 to 1440.
TEST_F(MonthPageTest, HijriPageCountsBackInTheHijriCalendar)
{
    // Find Hijri months starting on a Friday, one in the first month of a year among them.
    int checked = 0;
    for (int year = 1420; year <= 1440; ++year) {
        for (int month = 1; month <= 12; ++month) {
            if (weekdayFromSaturday(hijriToJdn(year, month, 1)) != 6) continue;
            const QByteArray y = QByteArray::number(year), m = QByteArray::number(month);
            PageOnBoxes<FrmPage> p(y.constData(), m.constData(), "1");
            // Muharram's previous month is month 12 of the year before, whose length depends on
            // whether that year is a leap year.
            const int prevLength =
                month == 1 ? hijriMonthLength(year - 1, 12) : hijriMonthLength(year, month - 1);
            for (int i = 6; i >= 1; --i)
                EXPECT_EQ(p.cell(i), QString::number(prevLength - (6 - i))) << year << '/' << month;
            EXPECT_EQ(p.cell(7), QStringLiteral("1"));
            const int length = hijriMonthLength(year, month);
            EXPECT_EQ(p.cell(7 + length), QStringLiteral("1"));
            EXPECT_FALSE(p.enabled(7 + length));
            EXPECT_EQ(p.page.lblMonth->caption(), HijriMonthNames().value(month - 1));
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

// Stepping cuts the day to the new month's length, so 31 March becomes 30 April, and the cut day
// stays 30 in May. The December rows show nextMonth wrapping to month 01 without changing the
// year, preMonth wrapping back to 12, and nextYear changing only the year.
TEST_F(MonthPageTest, SteppingKeepsTheDayWithinTheMonth)
{
    PageOnBoxes<FrmPage_Eng> p("2004", "03", "31");
    p.page.nextMonth();
    EXPECT_EQ(p.boxes(), QStringLiteral("2004|04|30"));
    EXPECT_EQ(p.cell(p.page.markedCell()), QStringLiteral("30"));
    p.page.nextMonth();
    EXPECT_EQ(p.boxes(), QStringLiteral("2004|05|30"));

    PageOnBoxes<FrmPage_Eng> december("2004", "12", "10");
    december.page.nextMonth();
    EXPECT_EQ(december.boxes(), QStringLiteral("2004|01|10"));
    december.page.preMonth();
    EXPECT_EQ(december.boxes(), QStringLiteral("2004|12|10"));
    december.page.nextYear();
    EXPECT_EQ(december.boxes(), QStringLiteral("2005|12|10"));
}

// Stepping back from 1900 to 1899 turns the page Hijri: the month label shows Hijri month 3 while
// the menu filled for 1900 keeps Gregorian names. The marked day 10 is kept.
TEST_F(MonthPageTest, YearBelow1900TurnsThePageHijri)
{
    PageOnBoxes<FrmPage_Eng> p("1900", "03", "10");
    FillMonthMenu(1900, p.page);
    p.page.preYear();
    EXPECT_EQ(p.page.lblYear->caption(), QStringLiteral("1899"));
    EXPECT_EQ(p.page.lblMonth->caption(), QStringLiteral("Rabi Awel"));
    EXPECT_EQ(p.page.MnuMonths[3]->caption(), QStringLiteral("March")); // the menu keeps its names
    EXPECT_EQ(p.cell(p.page.markedCell()), QStringLiteral("10"));
}

// FillMonthMenu fills entries 1 to 12 with the names for that year's calendar, so 1425 gives Hijri
// names. A click changes only the month box. prepareYearMenu lists year − 5 to year + 5 in entries
// 1 to 11, so entry 2 is 1421. A year of 0 leaves the Hijri names in place.
TEST_F(MonthPageTest, MenusChooseMonthAndYear)
{
    PageOnBoxes<FrmPage_Eng> p("1425", "03", "12");
    FillMonthMenu(1425, p.page);
    EXPECT_EQ(p.page.MnuMonths[9]->caption(), QStringLiteral("Ramadan"));
    p.page.MnuMonths[9]->fireClick();
    EXPECT_EQ(p.boxes(), QStringLiteral("1425|09|12"));
    EXPECT_EQ(p.page.lblMonth->caption(), QStringLiteral("Ramadan"));

    p.page.prepareYearMenu();
    QStringList years;
    for (int i = 1; i <= 11; ++i)
        years << p.page.MnuYears[i]->caption();
    EXPECT_EQ(years.join(u' '), QStringLiteral("1420 1421 1422 1423 1424 1425 1426 1427 1428 1429 1430"));
    p.page.MnuYears[2]->fireClick();
    EXPECT_EQ(p.boxes(), QStringLiteral("1421|09|12"));
    FillMonthMenu(0, p.page); // a year of 0 leaves the menu as it is
    EXPECT_EQ(p.page.MnuMonths[1]->caption(), QStringLiteral("Muharram"));
}

// The today line joins the today word, the weekday name and today's date in the page's calendar:
// Hijri here, since the boxes hold 1425. todayCommand moves the boxes and the mark to that day in
// an enabled cell. In the Arabic case the tag carries the date text alone.
TEST_F(MonthPageTest, TodayLineAndTodayCommand)
{
    // 29 Safar 1425, the last day of a month that always has 29 days.
    setTodayOverride(QDate(2004, 4, 19));
    PageOnBoxes<FrmPage_Eng> p("1425", "07", "05");
    EXPECT_EQ(p.page.lblToday->caption(), QStringLiteral("Today:Monday 1425/02/29"));
    p.page.todayCommand();
    EXPECT_EQ(p.boxes(), QStringLiteral("1425|02|29"));
    EXPECT_EQ(p.cell(p.page.markedCell()), QStringLiteral("29"));
    EXPECT_TRUE(p.page.lblDay[p.page.markedCell()]->enabled());

    setTodayOverride(QDate(2004, 5, 1));
    setArabicNames(true);
    loadNameTables(true);
    PageOnBoxes<FrmPage_Eng> g("2004", "01", "05");
    EXPECT_EQ(g.page.lblToday->caption(), QStringLiteral("اليوم:السبت 2004/05/01"));
    EXPECT_EQ(g.page.lblToday->tag(), QStringLiteral("2004/05/01"));
}

// The two pages choose differently. FrmPage writes the day and hides on a single click.
// FrmPage_Eng only marks the clicked day and stays open, and a double click writes it and closes.
// Day 5 is cell 5 because May 2004 starts on Saturday. Cell 34 belongs to June, is disabled and
// takes no click.
TEST_F(MonthPageTest, ChoosingADayArabicOnClickEnglishOnDoubleClick)
{
    {
        PageOnBoxes<FrmPage> p("2004", "05", "20");
        p.page.showModeless();
        p.page.clickDay(5); // day 5 of a month starting on Saturday
        EXPECT_EQ(p.d.text(), QStringLiteral("5"));
        EXPECT_FALSE(p.page.isVisible());
        p.page.clickDay(34); // a disabled cell takes no click
        EXPECT_EQ(p.d.text(), QStringLiteral("5"));
    }
    {
        PageOnBoxes<FrmPage_Eng> p("2004", "05", "20");
        p.page.showModeless();
        p.page.clickDay(5);
        EXPECT_EQ(p.d.text(), QStringLiteral("5"));
        EXPECT_TRUE(p.page.isVisible());
        EXPECT_EQ(p.page.markedCell(), 5);
        p.page.dblClickDay(6);
        EXPECT_EQ(p.d.text(), QStringLiteral("6"));
        EXPECT_FALSE(p.page.isVisible());
    }
}

// Calendar 1 with right-to-left opens FrmPage. Before the modal page appears, the empty box is
// filled with today's Hijri date and Change is raised once, and ShowPage is true while the page is
// open. In the handler, nextMonth reaches Rabi al-Thani and the cell after the marked 12 picks day
// 13. That click closes the page without another Change.
TEST_F(MonthPageTest, DropDownFillsTodayRaisesChangeOnceAndTakesTheChosenDay)
{
    QSignalSpy change(box, &txtDate::Change);
    box->setCalendarType(1);
    box->setRightToLeft(true);
    int changesWhenShown = -1;
    QString boxesWhenShown, pageName;
    platform::ui::TestDriver::onModal([&](platform::ui::Form& f) {
        changesWhenShown = change.count();
        boxesWhenShown = boxes();
        pageName = f.name();
        auto& page = static_cast<MonthPage&>(f);
        EXPECT_TRUE(box->ShowPage());
        EXPECT_EQ(page.lblMonth->caption(), QStringLiteral("ربيع الاول"));
        page.nextMonth();
        page.clickDay(page.markedCell() + 1);
    });
    box->CmdShow()->click();
    EXPECT_EQ(pageName, QStringLiteral("FrmPage"));
    EXPECT_EQ(changesWhenShown, 1);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(boxesWhenShown, QStringLiteral("1425|03|12"));
    EXPECT_FALSE(box->ShowPage());
    EXPECT_EQ(box->Value(), QStringLiteral("1425/04/13"));
    EXPECT_EQ(boxes(), QStringLiteral("1425|04|13"));
}

// Left-to-right opens FrmPage_Eng. After nextMonth the mark is on 20 June, so 15 cells earlier is
// 5 June, which a single click only marks. Escape closes the page, and the box still takes the
// month reached and the marked day.
TEST_F(MonthPageTest, EscapeKeepsTheMonthReached)
{
    box->setRightToLeft(false);
    box->setDateValue(QStringLiteral("2004/05/20"));
    platform::ui::TestDriver::onModal(QStringLiteral("FrmPage_Eng"), [&](platform::ui::Form& f) {
        auto& page = static_cast<MonthPage&>(f);
        page.nextMonth();
        page.clickDay(page.markedCell() - 15); // marks day 5 only
        QTest::keyClick(page.lblClose->widget(), Qt::Key_Escape);
        EXPECT_FALSE(page.isVisible());
    });
    box->CmdShow_Click();
    EXPECT_EQ(boxes(), QStringLiteral("2004|06|05"));
    EXPECT_EQ(box->Value(), QStringLiteral("2004/06/05"));
}

// While ShowPage is already true, a click only clears the flag and creates no page. The next click
// opens the modal page. Its handler closes the page, and zero pending modals confirms the handler
// was used.
TEST_F(MonthPageTest, ClickWhileShowPageOnlyClearsIt)
{
    box->setShowPage(true);
    box->setDateValue(QStringLiteral("2004/05/20")); // no page yet: SetDate just fills the boxes
    EXPECT_EQ(box->Value(), QStringLiteral("2004/05/20"));
    box->CmdShow_Click(); // no modal window may appear
    EXPECT_FALSE(box->ShowPage());
    EXPECT_EQ(box->page(), nullptr);
    platform::ui::TestDriver::onModal([](platform::ui::Form& f) { static_cast<MonthPage&>(f).closePage(); });
    box->CmdShow_Click();
    EXPECT_NE(box->page(), nullptr);
    EXPECT_EQ(platform::ui::TestDriver::pendingModals(), 0);
}

// With no boxes attached, the page draws today's month, May under the fixture's 2004/05/01, and
// marks day 1. The last two calls carry no assertions: stepping and the today command only have to
// run on a page with no boxes to write to.
TEST_F(MonthPageTest, PageWithoutBoxesPaintsToday)
{
    FrmPage_Eng page;
    page.load();
    page.activate();
    EXPECT_EQ(page.lblMonth->caption(), QStringLiteral("May"));
    EXPECT_EQ(page.lblDay[page.markedCell()]->caption(), QStringLiteral("1"));
    page.nextMonth();
    page.todayCommand();
}
