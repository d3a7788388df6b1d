// The boxes' setting rules as functions: a table of date and time texts, where the function and the
// widget that applies it must hold the same date or time (windowless holders store what the function
// answers).
#include "date_box_fixture.h"

#include "controls/dates/box_rules.h"
#include "controls/dates/txtTime.h"
#include "platform/core/error.h"

using namespace dates;

// Each row goes through two paths: settleDate as a plain function, then the date box's setters.
// Both must end on the same dateValue and value, so a rule changed in one path but not the other
// fails here.
TEST_F(DateBoxTest, SettleDateHoldsWhatTheDateBoxHolds)
{
    // Each row holds a calendar type (0 or 1), the auto-change flag, the given text, the text the
    // box keeps and the settled value. Malformed texts keep dateValue as given with an empty
    // value. An impossible day or month is settled instead: 2004/02/31 gives 2004/02/29,
    // 2004/13/10 gives 2004/01/10, and day 00 gives 01.
    const struct
    {
        short calendar;
        bool autoChange;
        const char* given;
        const char* dateValue; // the text the box keeps
        const char* value;
    } cases[] = {
        {0, false, "2024/3/11", "2024/3/11", "2024/03/11"},
        {1, false, "2024/03/11", "2024/03/11", "2024/03/11"}, // no auto change: the calendar stays
        {1, true, "2004/05/01", "1425/03/12", "1425/03/12"},
        {1, true, "1425/3/12", "1425/03/12", "1425/03/12"},
        {0, true, "1425/03/12", "2004/05/01", "2004/05/01"},
        {0, true, "2004/5/1", "2004/05/01", "2004/05/01"},
        {1, true, "1900/05/05", "", ""}, // the year 1900 converts to nothing
        {0, false, "2004/02/31", "2004/02/31", "2004/02/29"},
        {1, false, "1425/02/30", "1425/02/30", "1425/02/29"},
        {0, false, "2004/13/10", "2004/13/10", "2004/01/10"},
        {0, false, "2004/05/00", "2004/05/00", "2004/05/01"},
        {1, true, "2004/05/00", "1425/03/12", "1425/03/12"},
        {0, false, "", "", ""},
        {1, true, "", "", ""},
        {0, false, "//", "//", ""},
        {0, false, "2004", "2004", ""},
        {1, true, "2004/05", "2004/05", ""},
        {0, false, "2024-03-11", "2024-03-11", ""},
        {0, false, "abc/de/fg", "abc/de/fg", ""},
        {1, true, "0/05/05", "0/05/05", ""},
        {0, false, "12345/01/01", "12345/01/01", ""},
    };
    for (const auto& c : cases) {
        const QString given = QString::fromLatin1(c.given);
        const SettledDate settled = settleDate(given, c.calendar, c.autoChange);
        EXPECT_EQ(settled.dateValue, QString::fromLatin1(c.dateValue)) << c.given << " type " << c.calendar;
        EXPECT_EQ(settled.value, QString::fromLatin1(c.value)) << c.given << " type " << c.calendar;

        // Every row starts from the same prior date, so no row depends on what the previous one
        // left. The calendar and auto-change flag are set before the given text, so the box
        // settles that text under the row's rules.
        box->setDateValue(QStringLiteral("2010/10/10"));
        box->setCalendarType(c.calendar);
        box->setAutoChange(c.autoChange);
        box->setDateValue(given);
        EXPECT_EQ(box->DateValue(), settled.dateValue) << c.given;
        EXPECT_EQ(box->Value(), settled.value) << c.given;
    }
}

// settleDate converts without touching the thread's calendar setting. A Hijri conversion is made
// under the Gregorian setting and a Gregorian one under the Hijri setting, and each time the
// setting is checked afterwards.
TEST_F(DateBoxTest, SettleDateLeavesTheCalendarSettingAlone)
{
    setCalendarSetting(GregorianCode);
    EXPECT_EQ(settleDate(QStringLiteral("1425/03/05"), 1, true).value, QStringLiteral("1425/03/05"));
    EXPECT_EQ(calendarSetting(), GregorianCode);
    setCalendarSetting(HijriCode);
    EXPECT_EQ(settleDate(QStringLiteral("1425/03/12"), 0, true).value, QStringLiteral("2004/05/01"));
    EXPECT_EQ(calendarSetting(), HijriCode);
}

// Times settle to two-digit hours and minutes. A part out of range becomes 00 (24:00 gives 00:00,
// 23:60 gives 23:00). Seconds are dropped. Halves round to even (1.5 and 2.5 both give 02). A
// number that still fits, such as 32767 or 0930 read as 930 hours, just falls out of range.
TEST(BoxRules, SettleTimeHoldsWhatTheTimeBoxHolds)
{
    platform::ui::UiTestScope ui;
    txtTime box;
    const struct
    {
        const char* given;
        const char* value;
    } cases[] = {
        {"", "00:00"},         {"7:5", "07:05"},     {"24:00", "00:00"},   {"23:60", "23:00"},
        {"12:30:45", "12:30"}, {":30", "00:30"},     {"10:", "10:00"},     {"ab:cd", "00:00"},
        {"-3:-1", "00:00"},    {"23:59", "23:59"},   {"1.5:2.5", "02:02"}, {"0930", "00:00"},
        {" 9 : 5", "09:05"},   {"32767:0", "00:00"},
    };
    for (const auto& c : cases) {
        const SettledTime t = settleTime(QString::fromLatin1(c.given));
        EXPECT_EQ(t.value(), QString::fromLatin1(c.value)) << c.given;
        // The box keeps the text exactly as given in TimeValue, while Value, Hour and Minute carry
        // the settled form.
        box.setTimeValue(QString::fromLatin1(c.given));
        EXPECT_EQ(box.Value(), t.value()) << c.given;
        EXPECT_EQ(box.Hour() + u':' + box.Minute(), t.value()) << c.given;
        EXPECT_EQ(box.TimeValue(), QString::fromLatin1(c.given)) << "kept as given";
    }
    // These parts lie outside the signed 16-bit range (-32768 to 32767). Here settleTime throws
    // platform::Error number 6 instead of answering, unlike 32767 above.
    for (const char* beyond : {"40000:10", "10:40000", "-32769:00"}) {
        try {
            settleTime(QString::fromLatin1(beyond));
            ADD_FAILURE() << beyond << " did not fail";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), 6) << beyond;
        }
    }
}
