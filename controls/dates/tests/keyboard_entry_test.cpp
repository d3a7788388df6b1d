// Tests of typing into the date box with QTest: focus moves, Enter, auto-advance, arrows, the
// leaving rules of each box and the Change event. Today is fixed at 2004/05/01 (1425/03/12 Hijri).
#include "date_box_fixture.h"

#include <QSignalSpy>

using namespace dates;

namespace {

void leave(QLineEdit* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

TEST_F(DateBoxTest, DayAloneTakesTodaysMonthAndYear)
{
    for (short calendar : {short(0), short(1)}) {
        box->setDateValue(QString());
        box->setCalendarType(calendar);
        box->txtD()->setFocus();
        QTest::keyClicks(box->txtD(), QStringLiteral("5"));
        leave(box->txtD());
        const QString expected = calendar == 0 ? QStringLiteral("2004/05/05") : QStringLiteral("1425/03/05");
        EXPECT_EQ(box->Value(), expected) << calendar;
        EXPECT_EQ(box->txtD()->text(), QStringLiteral("05"));
        EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    }
}

TEST_F(DateBoxTest, CompleteEntriesMoveOn)
{
    box->txtD()->setFocus();
    QTest::keyClicks(box->txtD(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), box->txtD());
    QTest::keyClicks(box->txtD(), QStringLiteral("5"));
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    QTest::keyClicks(box->txtM(), QStringLiteral("03"));
    EXPECT_EQ(QApplication::focusWidget(), box->txtY());
    QTest::keyClicks(box->txtY(), QStringLiteral("2004"));
    EXPECT_EQ(QApplication::focusWidget(), next); // Tab passes the drop-down button by
    EXPECT_EQ(box->Value(), QStringLiteral("2004/03/15"));
}

TEST_F(DateBoxTest, EnterMovesFromBoxToBoxAfterTheRules)
{
    QStringList dayWhenChanged;
    QObject::connect(box, &txtDate::Change, box, [&] { dayWhenChanged << box->txtD()->text(); });
    box->setDateValue(QStringLiteral("2004/04/20"));
    box->txtD()->setFocus();
    box->txtD()->setText(QStringLiteral("31"));
    QTest::keyClick(box->txtD(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    // The day was corrected (April has 30) before Change was raised, once for the Enter.
    EXPECT_EQ(dayWhenChanged, QStringList{QStringLiteral("30")});
    QTest::keyClick(box->txtM(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), box->txtY());
    QTest::keyClick(box->txtY(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(box->txtM()->text(), QStringLiteral("04"));
    EXPECT_EQ(box->Value(), QStringLiteral("2004/04/30"));
}

TEST_F(DateBoxTest, ChangeFiresOncePerKeyBeforeTheBoxShowsIt)
{
    QStringList seen;
    QObject::connect(box, &txtDate::Change, box, [&] { seen << box->txtY()->text(); });
    box->txtY()->setFocus();
    QTest::keyClicks(box->txtY(), QStringLiteral("14"));
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("1")}));
    QTest::keyClick(box->txtY(), Qt::Key_Backspace);
    EXPECT_EQ(seen.size(), 3);
    QTest::keyClick(box->txtY(), Qt::Key_Up); // arrows raise no key press
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(DateBoxTest, ArrowsStepAndStopAtTheLimits)
{
    const struct
    {
        int which; // 0 day, 1 month, 2 year
        const char* text;
        Qt::Key key;
        const char* result;
    } cases[] = {
        {0, "31", Qt::Key_Up, "31"},   {0, "30", Qt::Key_Up, "31"},  {0, "01", Qt::Key_Down, "01"},
        {0, "", Qt::Key_Up, "01"},     {0, "7", Qt::Key_Down, "06"}, {1, "12", Qt::Key_Up, "12"},
        {1, "01", Qt::Key_Down, "01"}, {1, "3", Qt::Key_Up, "04"},   {2, "1425", Qt::Key_Up, "1426"},
        {2, "0", Qt::Key_Down, "-01"}, {2, "9", Qt::Key_Up, "10"},
    };
    for (const auto& c : cases) {
        QLineEdit* b = c.which == 0 ? box->txtD() : c.which == 1 ? box->txtM() : box->txtY();
        b->setFocus();
        b->setText(QString::fromLatin1(c.text));
        QTest::keyClick(b, c.key);
        EXPECT_EQ(b->text(), QString::fromLatin1(c.result)) << c.which << ' ' << c.text;
        EXPECT_EQ(b->selectedText(), b->text());
        EXPECT_EQ(QApplication::focusWidget(), b);
    }
    // Left and right move between the boxes.
    box->txtD()->setFocus();
    box->txtD()->setText(QStringLiteral("05"));
    QTest::keyClick(box->txtD(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    QTest::keyClick(box->txtM(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), box->txtD());
    QTest::keyClick(box->txtD(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), box->txtY());
}

TEST_F(DateBoxTest, LeavingTheDayOrMonthKeepsTheDayInTheMonth)
{
    box->setDateValue(QStringLiteral("2004/04/01"));
    box->txtD()->setFocus();
    box->txtD()->setText(QStringLiteral("31"));
    leave(box->txtD());
    EXPECT_EQ(box->Value(), QStringLiteral("2004/04/30"));

    box->setDateValue(QStringLiteral("2004/03/31"));
    box->txtM()->setFocus();
    box->txtM()->setText(QStringLiteral("4"));
    leave(box->txtM());
    EXPECT_EQ(boxes(), QStringLiteral("2004|04|30"));

    box->setDateValue(QStringLiteral("1425/02/01"));
    box->txtD()->setFocus();
    box->txtD()->setText(QStringLiteral("31"));
    leave(box->txtD());
    EXPECT_EQ(box->Value(), QStringLiteral("1425/02/29"));

    const struct
    {
        const char* month;
        const char* result;
    } months[] = {{"13", "12"}, {"0", "01"}, {"x", "01"}};
    for (const auto& c : months) {
        box->setDateValue(QStringLiteral("2004/05/10"));
        box->txtM()->setFocus();
        box->txtM()->setText(QString::fromLatin1(c.month));
        leave(box->txtM());
        EXPECT_EQ(box->txtM()->text(), QString::fromLatin1(c.result)) << c.month;
    }
    box->setDateValue(QStringLiteral("2004/05/10"));
    box->txtD()->setFocus();
    box->txtD()->setText(QStringLiteral("0"));
    leave(box->txtD());
    EXPECT_EQ(box->Value(), QStringLiteral("2004/05/01"));
}

// Short years belong to the century of the box's calendar, not always to the Hijri 14xx.
TEST_F(DateBoxTest, YearRulesExpandByTheBoxCalendar)
{
    const struct
    {
        short calendar;
        const char* typed;
        const char* year;
    } cases[] = {
        {1, "45", "1445"},  {1, "99", "1499"},   {1, "21", "1421"}, {1, "19", "1419"}, {1, "5", "1405"},
        {1, "20", "1420"},  {0, "25", "2025"},   {0, "19", "2019"}, {0, "5", "2005"},  {0, "05", "2005"},
        {0, "019", "2019"}, {0, "20", "2020"},   {0, "0", "2004"},  {0, "ab", "2004"}, {1, "0", "1425"},
        {1, "123", "123"},  {0, "1999", "1999"},
    };
    for (const auto& c : cases) {
        box->setCalendarType(c.calendar);
        box->setDateValue(QStringLiteral("1425/01/10"));
        box->txtY()->setFocus();
        box->txtY()->setText(QString::fromLatin1(c.typed));
        leave(box->txtY());
        EXPECT_EQ(box->txtY()->text(), QString::fromLatin1(c.year)) << c.calendar << ' ' << c.typed;
    }
}

TEST_F(DateBoxTest, ClearingABoxClearsTheDate)
{
    for (int which = 0; which < 3; ++which) {
        box->setDateValue(QStringLiteral("2004/05/10"));
        QLineEdit* b = which == 0 ? box->txtD() : which == 1 ? box->txtM() : box->txtY();
        b->setFocus();
        b->clear();
        leave(b);
        EXPECT_EQ(box->Value(), QString()) << which;
        EXPECT_EQ(boxes(), QStringLiteral("||")) << which;
    }
}

// Leaving the month with no year used to store "/05/10"; the year comes from today instead.
TEST_F(DateBoxTest, LeavingTheMonthFillsAnEmptyYear)
{
    box->txtM()->setFocus();
    QTest::keyClicks(box->txtM(), QStringLiteral("7"));
    leave(box->txtM());
    EXPECT_EQ(box->Value(), QStringLiteral("2004/07/01"));
    EXPECT_EQ(box->DateValue(), QStringLiteral("2004/07/01"));
}

TEST_F(DateBoxTest, DeleteDoesNothingInTheYearBox)
{
    box->txtY()->setFocus();
    box->txtY()->setText(QStringLiteral("1425"));
    box->txtY()->setCursorPosition(0);
    QTest::keyClick(box->txtY(), Qt::Key_Delete);
    QTest::keyClick(box->txtY(), Qt::Key_End);
    EXPECT_EQ(box->txtY()->text(), QStringLiteral("1425"));
    EXPECT_EQ(box->txtY()->cursorPosition(), 0);
    box->txtY()->setCursorPosition(4);
    QTest::keyClick(box->txtY(), Qt::Key_Backspace);
    EXPECT_EQ(box->txtY()->text(), QStringLiteral("142"));

    // In the day box Delete works as usual.
    box->txtD()->setFocus();
    box->txtD()->setText(QStringLiteral("12"));
    box->txtD()->setCursorPosition(0);
    QTest::keyClick(box->txtD(), Qt::Key_Delete);
    EXPECT_EQ(box->txtD()->text(), QStringLiteral("2"));
}

TEST_F(DateBoxTest, EnteringABoxSelectsItsText)
{
    box->setDateValue(QStringLiteral("2004/05/10"));
    box->txtM()->setFocus();
    EXPECT_EQ(box->txtM()->selectedText(), QStringLiteral("05"));
    QTest::keyClick(box->txtM(), Qt::Key_Tab);
    EXPECT_EQ(box->txtY()->selectedText(), QStringLiteral("2004"));
}

// A day typed before its month and year is checked against the month and year typed after it, not
// against today's: 29 typed before 02 and 2024 stays 29 although today's year has no 29 February.
TEST_F(DateBoxTest, ADayTypedFirstIsCheckedAgainstTheMonthAndYearTypedAfterIt)
{
    const struct
    {
        short calendar;
        QDate today;
        const char* keys; // typed into whichever box has the focus; '>' is Tab, M and D focus a box
        const char* value;
    } cases[] = {
        {0, QDate(2023, 5, 1), "29022024", "2024/02/29"},    {0, QDate(2023, 5, 1), "29022023", "2023/02/28"},
        {0, QDate(2023, 5, 1), "290224", "2024/02/29"},      // a two-digit year, completed on leaving
        {0, QDate(2023, 5, 1), "31042024", "2024/04/30"},    // cut against the typed month
        {0, QDate(2023, 2, 10), "29>>", "2023/02/28"},       // month and year left as filled from today
        {0, QDate(2023, 2, 10), "29>2024", "2024/02/29"},    // today's month kept, the year typed
        {0, QDate(2023, 2, 10), "3103>", "2023/03/31"},      // cut to today's month, then 03 typed
        {1, QDate(2004, 5, 1), "30121442", "1442/12/30"},    // 1442 is a Hijri leap year
        {1, QDate(2004, 5, 1), "30121425", "1425/12/29"},    // today's year 1425 is not
        {0, QDate(2023, 5, 1), "M022024D29>", "2024/02/29"}, // month and year first, as before
        {0, QDate(2023, 5, 1), "M022023D29>", "2023/02/28"},
    };
    for (const auto& c : cases) {
        setTodayOverride(c.today);
        box->setCalendarType(c.calendar);
        box->setDateValue(QString());
        box->txtD()->setFocus();
        for (const char* k = c.keys; *k; ++k) {
            QWidget* at = QApplication::focusWidget();
            if (*k == '>')
                QTest::keyClick(at, Qt::Key_Tab);
            else if (*k == 'M' || *k == 'D')
                (*k == 'M' ? box->txtM() : box->txtD())->setFocus();
            else
                QTest::keyClick(at, *k);
        }
        // Leave the box wherever the typing ended.
        if (QApplication::focusWidget() != next) next->setFocus();
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.value)) << c.keys;
    }
}

// A day that the host sets afterwards replaces the remembered typed day.
TEST_F(DateBoxTest, ADaySetSinceTheCutIsKept)
{
    setTodayOverride(QDate(2023, 5, 1));
    box->txtD()->setFocus();
    for (char k : {'2', '9', '0', '2'})
        QTest::keyClick(QApplication::focusWidget(), k);
    EXPECT_EQ(box->txtD()->text(), QStringLiteral("28"));
    box->setDateValue(QStringLiteral("2023/02/27"));
    box->txtY()->selectAll();
    QTest::keyClicks(box->txtY(), QStringLiteral("2024"));
    EXPECT_EQ(box->Value(), QStringLiteral("2024/02/27"));
}

TEST_F(DateBoxTest, TypingAWholeDateLeavesEachBoxByItsRules)
{
    const struct
    {
        const char* typed;
        const char* value;
    } cases[] = {
        {"2024/02/30", "2024/02/29"}, // the day is cut to the month typed
        {"2023/02/29", "2023/02/28"},
        {"24/5/7", "2024/05/07"},     // a short year gets its century
        {"2004/13/01", "2004/12/01"},
        {"2004/05/00", "2004/05/01"},
        {"", ""},
    };
    for (const auto& c : cases) {
        box->setDateValue(QStringLiteral("2010/10/10"));
        QSignalSpy changes(box, &txtDate::Change);
        EXPECT_TRUE(box->typeDate(QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.value)) << c.typed;
        EXPECT_EQ(box->DateValue(), QString::fromLatin1(c.value)) << c.typed;
        EXPECT_GE(changes.count(), 1) << c.typed;
    }
    // What no one could type into the three boxes changes nothing.
    box->setDateValue(QStringLiteral("2010/10/10"));
    for (const char* typed : {"2024-02-01", "2024/2", "20245/01/01", "2024/02/01/1", "x", "٢٠٢٤/٠٢/٠١", "2024/02/1a"}) {
        QSignalSpy changes(box, &txtDate::Change);
        EXPECT_FALSE(box->typeDate(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(box->Value(), QStringLiteral("2010/10/10")) << typed;
        EXPECT_EQ(boxes(), QStringLiteral("2010|10|10")) << typed;
        EXPECT_EQ(changes.count(), 0) << typed;
    }
}
