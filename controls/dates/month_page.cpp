// The month page's controls and behaviour, and its painting procedures.
#include "controls/dates/month_page.h"

#include "controls/dates/HijriCalendar.h"
#include "platform/ui/colors.h"
#include "platform/ui/keys.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace platform::ui;

namespace dates {

namespace {

// Pads on the left only, so 7 gives "07" but -1 stays "-1"; the page only passes months and days
// that are already brought into range.
QString twoDigits(int64_t n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Reads a box by the leading-number rule and clamps it to the 16-bit range, so "1425x" gives 1425.
// A missing box or a box without digits reads 0, and FillMonthPage takes a 0 part from today.
int16_t boxNumber(const QLineEdit* box)
{
    const double v = box ? numberOf(box->text()) : 0;
    return static_cast<int16_t>(qBound(-32768.0, v, 32767.0));
}

// The pointer shown over the day cells: a pointing hand, drawn here so that the page needs no
// picture files.
QCursor dayPointer()
{
    // A transparent 32 by 32 picture with the hot spot at (7, 1), the top of the raised finger, so
    // the click lands where the finger points.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.moveTo(6, 1);
    hand.lineTo(9, 1);
    hand.lineTo(9, 9);
    hand.lineTo(16, 9);
    hand.quadTo(19, 9, 19, 12);
    hand.lineTo(19, 18);
    hand.quadTo(19, 22, 15, 22);
    hand.lineTo(8, 22);
    hand.lineTo(3, 14);
    hand.quadTo(2, 11, 6, 12);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.drawLine(QPointF(12, 10), QPointF(12, 14));
    p.drawLine(QPointF(15, 10), QPointF(15, 14));
    p.end();
    return QCursor(pm, 7, 1);
}

// Saturday comes first, matching weekdayFromSaturday and the column order. The list is built once
// and kept.
const QStringList& englishDayHeads()
{
    static const QStringList heads = {QStringLiteral("Sat"), QStringLiteral("Sun"), QStringLiteral("Mon"),
                                      QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                                      QStringLiteral("Fri")};
    return heads;
}

const QStringList& arabicDayHeads()
{
    static const QStringList heads = {QStringLiteral("السبت"),    QStringLiteral("الأحد"),
                                      QStringLiteral("الإثنين"),  QStringLiteral("الثلاثاء"),
                                      QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
                                      QStringLiteral("الجمعه")};
    return heads;
}

// Writes into one of the date box's boxes; a page shown without them paints only itself.
void setBox(QLineEdit* box, const QString& text)
{
    // A page shown without the date box's boxes skips the write here, so every other step still
    // paints.
    if (box) box->setText(text);
}

} // namespace

// Sizes and positions are in twips. Key preview lets Escape reach onKeyDown whichever control has
// the focus.
MonthPage::MonthPage(const QString& name, bool english) : Form(name), m_english(english)
{
    setBorderStyle(bsNone);
    setClientSize(3750, 2445);
    setKeyPreview(true);
    setRightToLeft(!english);

    // Positions follow the Arabic page; the English twin differs in a few of them.
    const auto pick = [english](double arabic, double eng) { return english ? eng : arabic; };
    const QString tipPrevious = english ? QString() : QStringLiteral("سابق");
    const QString tipNext = english ? QString() : QStringLiteral("تالي");

    Picture2 = add<PictureBox>(QStringLiteral("Picture2"));
    Picture2->move(0, 0, 3750, 2445);
    Picture2->setBorderStyle(0);
    Picture2->setBackColor(colorFromLong(vbWindowBackground));

    lblPreMonth = add<CommandButton>(QStringLiteral("lblPreMonth"), Picture2);
    lblPreMonth->move(3510, pick(15, 30), 240, 285);
    lblPreMonth->setCaption(QStringLiteral("<"));
    lblPreMonth->setToolTipText(english ? QStringLiteral("Previous Month") : tipPrevious);

    lblMonth = add<Label>(QStringLiteral("lblMonth"), Picture2);
    lblMonth->move(2280, 30, 1245, 285);
    lblMonth->setAlignment(2);

    lblNextMonth = add<CommandButton>(QStringLiteral("lblNextMonth"), Picture2);
    lblNextMonth->move(pick(2040, 2055), 30, 240, 285);
    lblNextMonth->setCaption(QStringLiteral(">"));
    lblNextMonth->setToolTipText(english ? QStringLiteral("Next Month") : tipNext);

    lblPreYear = add<CommandButton>(QStringLiteral("lblPreYear"), Picture2);
    lblPreYear->move(pick(1680, 1695), 30, 240, 285);
    lblPreYear->setCaption(QStringLiteral("<"));
    lblPreYear->setToolTipText(english ? QStringLiteral("Previous Year") : tipPrevious);

    lblYear = add<Label>(QStringLiteral("lblYear"), Picture2);
    lblYear->move(660, 30, 1035, 285);
    lblYear->setAlignment(2);

    lblNextYear = add<CommandButton>(QStringLiteral("lblNextYear"), Picture2);
    lblNextYear->move(420, 30, 240, 285);
    lblNextYear->setCaption(QStringLiteral(">"));
    lblNextYear->setToolTipText(english ? QStringLiteral("Next Year") : tipNext);

    lblClose = add<CommandButton>(QStringLiteral("lblClose"), Picture2);
    lblClose->move(45, 15, 255, 240);
    lblClose->setCaption(QStringLiteral("X"));
    lblClose->setToolTipText(english ? QStringLiteral("Close") : QStringLiteral("إغلاق"));

    const QColor buttonFace = colorFromLong(vbButtonFace);
    const QColor window = colorFromLong(vbWindowBackground);
    const QStringList& heads = english ? englishDayHeads() : arabicDayHeads();
    // Columns run right to left: column c sits at 3210 - 525c, so Saturday (c = 0) is at the right
    // edge and Friday at 60, the same places as cellLeft gives. Each cell is 540 wide on a 525
    // step, so neighbours overlap by 15.
    for (int c = 0; c < 7; ++c) {
        Label* head = addItem<Label>(QStringLiteral("lblDayName"), c, Picture2);
        head->move(3210 - 525 * c, 345, 540, 285);
        head->setAlignment(2);
        head->setRightToLeft(!english);
        head->setBackStyle(1);
        head->setBackColor(buttonFace);
        head->setCaption(heads[c]);
        lblDayName[c] = head;
    }
    // 42 cells make six weeks of seven. Cells 7, 14, ... 42 have i % 7 == 0 and form the Friday
    // column. Each lambda captures its own i, so a cell reports its own index.
    for (int i = 1; i <= 42; ++i) {
        Label* cell = addItem<Label>(QStringLiteral("lblDay"), i, Picture2);
        cell->move(cellLeft(i), cellTop(i), 540, 270);
        cell->setAlignment(2);
        cell->setBackStyle(1);
        cell->setBackColor(i % 7 == 0 ? buttonFace : window); // the Friday column
        cell->onClick = [this, i] { clickDay(i); };
        cell->onDblClick = [this, i] { dblClickDay(i); };
        lblDay[i] = cell;
    }
    // Only cell 1 gets the drawn pointer here; onLoad passes it along the rest.
    lblDay[1]->widget()->setCursor(dayPointer());

    // The frame around the chosen day starts over cell 1, and HighlightDay moves it.
    Shape1 = add<Shape>(QStringLiteral("Shape1"), Picture2);
    Shape1->move(cellLeft(1), cellTop(1), 540, 270);
    Shape1->setBorderColor(qbColor(9));

    // On the Arabic page the line runs from 1410 to the right edge (1410 + 2340 = 3750). On the
    // English page it starts at 60 and is 2565 wide.
    lblToday = add<Label>(QStringLiteral("lblToday"), Picture2);
    lblToday->move(pick(1410, 60), 2175, pick(2340, 2565), 240);
    lblToday->setRightToLeft(!english);
    lblToday->setAlignment(english ? 0 : 1);
    lblToday->setForeColor(colorFromLong(rgb(192, 0, 0)));
    if (!english) {
        lblMonth->setRightToLeft(true);
        for (Label* l : {lblMonth, lblYear, lblToday})
            l->widget()->setCursor(dayPointer());
    }

    // This menu is never shown in the menu bar, only popped up under lblMonth. It starts with
    // Gregorian names, and FillMonthMenu can replace them with the names of the year's calendar.
    MnuMonth = add<Menu>(QStringLiteral("MnuMonth"));
    MnuMonth->setCaption(QStringLiteral("Month"));
    MnuMonth->setVisible(false);
    for (int i = 1; i <= 12; ++i) {
        Menu* item = addItem<Menu>(QStringLiteral("MnuMonths"), i, MnuMonth);
        item->setCaption(GregorianMonthNames().value(i - 1));
        item->onClick = [this, i] { chooseMonth(i); };
        MnuMonths[i] = item;
    }
    MnuYear = add<Menu>(QStringLiteral("MnuYear"));
    MnuYear->setCaption(QStringLiteral("Year"));
    MnuYear->setVisible(false);
    // Item 6 is the current year, items 1 to 5 the years below it and 7 to 11 those above, as
    // prepareYearMenu captions them.
    for (int i = 1; i <= 11; ++i) {
        Menu* item = addItem<Menu>(QStringLiteral("MnuYears"), i, MnuYear);
        item->setCaption(QString::number(i));
        item->onClick = [this, i] { chooseYear(i); };
        MnuYears[i] = item;
    }

    lblClose->onClick = [this] { closePage(); };
    lblPreMonth->onClick = [this] { preMonth(); };
    lblNextMonth->onClick = [this] { nextMonth(); };
    lblPreYear->onClick = [this] { preYear(); };
    lblNextYear->onClick = [this] { nextYear(); };
    // The box's month is offered as the default item only when it is 1 to 12; otherwise the menu
    // opens with no default.
    lblMonth->onClick = [this] {
        const int m = boxNumber(txt_M);
        popupUnder(lblMonth, MnuMonth, (m >= 1 && m <= 12) ? MnuMonths[m] : nullptr);
    };
    // The captions are rebuilt before each popup, so they follow the year box even after it was
    // typed into.
    lblYear->onClick = [this] {
        prepareYearMenu();
        popupUnder(lblYear, MnuYear, MnuYears[6]);
    };
    lblToday->onClick = [this] { todayCommand(); };
}

// The loop must run upward: cell i copies the cursor of cell i - 1, so the pointer set on cell 1
// reaches all 42 cells.
void MonthPage::onLoad()
{
    // Only the first cell carries the pointer; the others take it in turn.
    for (int i = 2; i <= 42; ++i)
        lblDay[i]->widget()->setCursor(lblDay[i - 1]->widget()->cursor());
}

// Each activation repaints from whatever the boxes hold, so boxes holding 0 show today's month.
void MonthPage::onActivate()
{
    fitDayNames();
    paintFromBoxes();
}

// The size drops by half a point while the widest caption exceeds the cell width less 2, stopping
// at 6 points. For example, 10 pt too wide tries 9.5, then 9, and so on. A font sized in pixels
// reports a point size of -1, so the loop does not run for it.
void MonthPage::fitDayNames()
{
    // The weekday names take the date box's font; a font too wide for the narrow header cells is
    // drawn smaller so that neighbouring names do not run into each other.
    QFont f = lblDayName[0]->font();
    const auto widest = [this](const QFont& font) {
        const QFontMetrics fm(font);
        int w = 0;
        for (Label* head : lblDayName)
            w = std::max(w, fm.horizontalAdvance(head->caption()));
        return w;
    };
    const int room = lblDayName[0]->widget()->width() - 2;
    while (f.pointSizeF() > 6 && widest(f) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    for (Label* head : lblDayName)
        head->setFont(f);
}

void MonthPage::onKeyDown(int& keyCode, int)
{
    if (keyCode == vbKeyEscape) closePage();
}

// FillMonthPage adjusts its arguments by reference, so local copies are handed over; it writes the
// adjusted values back into the boxes itself.
void MonthPage::paintFromBoxes()
{
    int16_t y = boxNumber(txt_Y), m = boxNumber(txt_M), d = boxNumber(txt_D);
    FillMonthPage(*this, y, m, d);
}

// The label's place inside Picture2 is shifted by Picture2's own place and moved down by the
// label's height, so the menu opens just below the label.
void MonthPage::popupUnder(Label* label, Menu* menu, Menu* defaultItem)
{
    popupMenu(menu, Picture2->left() + label->left(), Picture2->top() + label->top() + label->height(),
              defaultItem);
}

// The month wraps from 1 to 12 without changing the year. An empty month box reads 0, gives -1 and
// also wraps to 12.
void MonthPage::preMonth()
{
    int m = boxNumber(txt_M) - 1;
    if (m < 1) m = 12;
    chooseMonth(m);
}

// The month wraps from 12 to 1 without changing the year; an empty month box gives 1.
void MonthPage::nextMonth()
{
    int m = boxNumber(txt_M) + 1;
    if (m > 12) m = 1;
    chooseMonth(m);
}

// The year is padded to four digits, so 99 becomes "0098". Stepping from 1900 to 1899 makes
// FillMonthPage paint a Hijri month, because the calendar is chosen from the year.
void MonthPage::preYear()
{
    setBox(txt_Y, QString::number(boxNumber(txt_Y) - 1).rightJustified(4, u'0'));
    lblYear->setCaption(txt_Y ? txt_Y->text() : QString());
    paintFromBoxes();
}

void MonthPage::nextYear()
{
    setBox(txt_Y, QString::number(boxNumber(txt_Y) + 1).rightJustified(4, u'0'));
    lblYear->setCaption(txt_Y ? txt_Y->text() : QString());
    paintFromBoxes();
}

// The caption set here comes from the menu item. Painting then sets it again from the month names
// of the year's calendar.
void MonthPage::chooseMonth(int item)
{
    setBox(txt_M, twoDigits(item));
    lblMonth->setCaption(MnuMonths[item]->caption());
    paintFromBoxes();
}

// Item 6 shows the year box's text as typed, and the others show its numeric neighbours: year 1425
// gives 1420 to 1430 across items 1 to 11.
void MonthPage::prepareYearMenu()
{
    const int year = boxNumber(txt_Y);
    MnuYears[6]->setCaption(txt_Y ? txt_Y->text() : QString());
    for (int k = 1; k <= 5; ++k) {
        MnuYears[6 + k]->setCaption(QString::number(year + k));
        MnuYears[6 - k]->setCaption(QString::number(year - k));
    }
}

// The year is written unpadded and only its leading number is taken; FillMonthPage pads it when it
// writes the boxes back.
void MonthPage::chooseYear(int item)
{
    setBox(txt_Y, QString::number(int(numberOf(MnuYears[item]->caption()))));
    lblYear->setCaption(MnuYears[item]->caption());
    paintFromBoxes();
}

// The tag written by FillMonthPage is read at fixed places (year 0 to 3, month 5 and 6, day 8 and
// 9), which assumes a four-digit year. chooseMonth then repaints from the boxes that now hold
// today.
void MonthPage::todayCommand()
{
    const QString today = lblToday->tag(); // "yyyy/mm/dd" in the page calendar
    setBox(txt_Y, today.left(4));
    setBox(txt_M, today.mid(5, 2));
    setBox(txt_D, today.mid(8, 2));
    chooseMonth(qBound(1, int(boxNumber(txt_M)), 12));
    lblYear->setCaption(QString::number(boxNumber(txt_Y)));
    const int day = boxNumber(txt_D);
    // Only enabled cells are searched, so a leading or trailing cell carrying the same number from
    // a neighbouring month is never marked.
    for (int16_t i = 1; i <= 42; ++i) {
        if (lblDay[i]->enabled() && int(numberOf(lblDay[i]->caption())) == day) {
            HighlightDay(i, *this);
            break;
        }
    }
}

void MonthPage::closePage()
{
    unload();
}

void MonthPage::clickDay(int cell)
{
    // Disabled cells hold the neighbouring months' days and are ignored. The twin decides what a
    // click on an enabled cell means.
    if (cell >= 1 && cell <= 42 && lblDay[cell]->enabled()) dayClicked(cell);
}

void MonthPage::dblClickDay(int cell)
{
    if (cell >= 1 && cell <= 42 && lblDay[cell]->enabled()) dayDoubleClicked(cell);
}

void MonthPage::markAndClose(int cell)
{
    // HighlightDay takes its cell by non-const reference, so the index needs a variable of its
    // own.
    int16_t k = static_cast<int16_t>(cell);
    HighlightDay(k, *this);
    closePage();
}

void FillMonthPage(MonthPage& page, int16_t& Y, int16_t& M, int16_t& D)
{
    // Parts of 0 come from today under the setting in force.
    const int64_t today = todayJdn();
    // Each zero part is filled separately, under the calendar setting in force before the calendar
    // is chosen from Y.
    if (Y == 0) Y = static_cast<int16_t>(fromJdn(calendarSetting(), today).year);
    if (M == 0) M = static_cast<int16_t>(fromJdn(calendarSetting(), today).month);
    if (D == 0) D = static_cast<int16_t>(fromJdn(calendarSetting(), today).day);

    // Years below 1900 are read as Hijri. The guard holds that calendar as the setting while
    // DaysInMonth and dateText run, and puts the old setting back on return.
    const int16_t calendar = Y < 1900 ? HijriCode : GregorianCode;
    const CalendarSettingGuard guard(calendar);
    // The date box hands over a whole date; a month out of range or a year this calendar cannot hold
    // would leave nothing to paint, so they are brought into range.
    M = static_cast<int16_t>(qBound(1, int(M), 12));
    // When composeDate finds no such first day for the year, today's year in that calendar is used
    // instead.
    if (!composeDate(calendar, Y, M, 1)) Y = static_cast<int16_t>(fromJdn(calendar, today).year);
    // The day is clamped to 1 to n. For example, Hijri 1425/02/30 becomes 29, because even months
    // have 29 days.
    const int n = DaysInMonth(dateText(Y, M, 1));
    if (D > n) D = static_cast<int16_t>(n);
    if (D < 1) D = 1;

    setBox(page.txt_Y, QString::number(Y));
    setBox(page.txt_M, twoDigits(M));
    setBox(page.txt_D, twoDigits(D));

    const QStringList& months = calendar == HijriCode ? HijriMonthNames() : GregorianMonthNames();
    page.lblMonth->setCaption(months.value(M - 1));
    page.lblYear->setCaption(QString::number(Y).rightJustified(4, u'0'));

    const QString todayText = writeDate(today, DateForm::Full, calendar);
    page.lblToday->setCaption(todayWord() + WeekdayNames().value(weekdayFromSaturday(today)) + u' ' +
                              todayText);
    page.lblToday->setTag(todayText);

    // This is the weekday of day 1 with Saturday as 0, so day i lands in cell lead + i. A month
    // starting on Thursday has lead 5 and puts day 1 in cell 6. At most 6 + 31 = 37 cells are
    // used.
    const int lead = weekdayFromSaturday(toJdn(calendar, Y, M, 1));

    // All cells are disabled first, and only this month's days are enabled again; the neighbouring
    // months' numbers stay visible but cannot be chosen.
    for (int i = 1; i <= 42; ++i)
        page.lblDay[i]->setEnabled(false);
    for (int i = 1; i <= n; ++i) {
        Label* cell = page.lblDay[lead + i];
        cell->setCaption(QString::number(i));
        cell->setEnabled(true);
        if (i == D) {
            int16_t k = static_cast<int16_t>(lead + i);
            HighlightDay(k, page);
        }
    }
    // The cells after the month are numbered 1, 2, ... as the start of the next month.
    for (int i = lead + n + 1, next = 1; i <= 42; ++i, ++next)
        page.lblDay[i]->setCaption(QString::number(next));
    // The leading cells count down from the previous month's length: with lead 3 and a 30-day
    // previous month, cells 3, 2 and 1 get 30, 29 and 28. For January the previous month is
    // December of Y - 1.
    if (lead > 0) {
        const int64_t prevYear = M == 1 ? Y - 1 : Y;
        const int prevMonth = M == 1 ? 12 : M - 1;
        int p = monthLength(calendar, prevYear, prevMonth);
        for (int i = lead; i >= 1; --i, --p)
            page.lblDay[i]->setCaption(QString::number(p));
    }

    // The boxes are written again after painting, with the year now padded to four digits (99
    // becomes "0099").
    setBox(page.txt_Y, QString::number(Y).rightJustified(4, u'0'));
    setBox(page.txt_M, twoDigits(M));
    setBox(page.txt_D, twoDigits(D));
}

void FillMonthMenu(int16_t year, MonthPage& page)
{
    // The same 1900 threshold as FillMonthPage picks the calendar, so the menu names match the
    // painted month.
    if (year == 0) return;
    const QStringList& names = year >= 1900 ? GregorianMonthNames() : HijriMonthNames();
    for (int i = 1; i <= 12; ++i)
        page.MnuMonths[i]->setCaption(names.value(i - 1));
}

void HighlightDay(int16_t& cell, MonthPage& page)
{
    // Indexes outside 1 to 42 change nothing, not even the marked cell.
    if (cell < 1 || cell > 42) return;
    // Every cell goes back to colour 9 before the chosen one gets 12, so only one day stands out.
    for (int i = 1; i <= 42; ++i)
        page.lblDay[i]->setForeColor(qbColor(9));
    Label* chosen = page.lblDay[cell];
    chosen->setForeColor(qbColor(12));
    page.Shape1->setBorderColor(qbColor(9));
    page.Shape1->move(chosen->left(), chosen->top());
    page.Shape1->zOrder(0);
    page.m_markedCell = cell;
    // The day box is rewritten only when the numbers differ, so a box holding "05" is left alone
    // for a cell captioned "5".
    if (page.txt_D && numberOf(chosen->caption()) != numberOf(page.txt_D->text()))
        setBox(page.txt_D, chosen->caption());
}

} // namespace dates
