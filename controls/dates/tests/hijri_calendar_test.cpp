// Tests of the calendar module: day numbers, date texts, conversions against Qt's civil Hijri
// calendar, month lengths, the calendar setting and today's date.
#include "controls/dates/HijriCalendar.h"
#include "testkit/testkit.h"

#include <QCalendar>
#include <QLineEdit>
#include <set>
#include <thread>

using namespace dates;

namespace {

// Resets what the module keeps per thread so that one test does not leak into the next.
class CalendarTest : public ::testing::Test
{
protected:
    // The calendar setting and the today override are per-thread state that tests change, so each
    // test starts Gregorian and TearDown clears the override and restores Gregorian.
    void SetUp() override { setCalendarSetting(GregorianCode); }
    void TearDown() override
    {
        setTodayOverride(std::nullopt);
        setCalendarSetting(GregorianCode);
    }
};

// A Gregorian date text and the Hijri text of the same day, both written year first with two-digit
// month and day.
struct Pair
{
    const char* gregorian;
    const char* hijri;
};

} // namespace

// Each row is checked in both directions, so an off-by-one day in either conversion shows.
// Example: Muharram's 30 days take 2004/02/21 to 2004/03/22 for 1 Safar, and 29 more reach
// 2004/04/20 for 1 Rabi al-Awwal.
TEST_F(CalendarTest, ConversionTableBothWays)
{
    // Beyond the two reference dates, the rows count months from 1 Muharram 1425 (30, 29, 30 days) and
    // back into Dhu al-Hijja 1424, a common year of the cycle (29 days).
    const Pair table[] = {
        {"2004/02/21", "1425/01/01"}, {"2018/10/23", "1440/02/13"}, {"2004/02/20", "1424/12/29"},
        {"2004/03/22", "1425/02/01"}, {"2004/04/19", "1425/02/29"}, {"2004/04/20", "1425/03/01"},
        {"2004/05/01", "1425/03/12"},
    };
    for (const Pair& p : table) {
        EXPECT_EQ(GregorianToHijri(QString::fromLatin1(p.gregorian)), QString::fromLatin1(p.hijri));
        EXPECT_EQ(HijriToGregorian(QString::fromLatin1(p.hijri)), QString::fromLatin1(p.gregorian));
    }
    // One-digit parts and the day-first order are read too.
    EXPECT_EQ(HijriToGregorian(QStringLiteral("1425/1/1")), QStringLiteral("2004/02/21"));
    // Input may be day first with one-digit parts, but output is always year first with two-digit
    // month and day.
    EXPECT_EQ(GregorianToHijri(QStringLiteral("21/2/2004")), QStringLiteral("1425/01/01"));
}

// The Hijri epoch is Julian day number 1948439. weekdayFromSaturday counts Saturday as 0, so
// Thursday is 5, while QDate's ISO numbering gives Thursday 4. Together the two checks tie both
// numberings to the same day.
TEST_F(CalendarTest, EpochIsTheThursday)
{
    EXPECT_EQ(hijriToJdn(1, 1, 1), 1948439);
    EXPECT_EQ(jdnToHijri(1948439), (Ymd{1, 1, 1}));
    EXPECT_EQ(jdnToHijri(1948438), (Ymd{0, 12, 29})); // year 0 stands as year 30: common
    EXPECT_EQ(weekdayFromSaturday(1948439), 5);       // Thursday
    EXPECT_EQ(QDate::fromJulianDay(1948439).dayOfWeek(), 4);
}

// Qt's civil Hijri calendar starts one day later (the Friday): for every day ours names the date that
// Qt gives the next day. The two known dates decide the direction before the sweeps use it.
TEST_F(CalendarTest, AgreesWithQtCivilShiftedByOneDay)
{
    // The test stops at once if the Qt build lacks the civil Hijri calendar, since every
    // comparison below depends on it.
    const QCalendar civil(QCalendar::System::IslamicCivil);
    ASSERT_TRUE(civil.isValid());
    // Qt is always asked about the day after the one being converted. The two reference dates show
    // that the shifted date matches and the unshifted one does not, which fixes the sign of the
    // shift.
    const int shift = 1;
    for (const Pair& p : {Pair{"2004/02/21", "1425/01/01"}, Pair{"2018/10/23", "1440/02/13"}}) {
        const QDate g = QDate::fromString(QString::fromLatin1(p.gregorian), QStringLiteral("yyyy/MM/dd"));
        const QCalendar::YearMonthDay q = civil.partsFromDate(g.addDays(shift));
        EXPECT_EQ(dateText(q.year, q.month, q.day), QString::fromLatin1(p.hijri));
        const QCalendar::YearMonthDay unshifted = civil.partsFromDate(g);
        EXPECT_NE(dateText(unshifted.year, unshifted.month, unshifted.day), QString::fromLatin1(p.hijri));
    }

    // Every day of Gregorian 1900 to 2300 through the text operations, both ways.
    int failures = 0;
    // This covers 401 Gregorian years, about 146,000 days. The failures < 5 bound stops a
    // systematic error from flooding the output after five mismatches.
    for (QDate g(1900, 1, 1); g <= QDate(2300, 12, 31) && failures < 5; g = g.addDays(1)) {
        const QString gText = g.toString(QStringLiteral("yyyy/MM/dd"));
        const QCalendar::YearMonthDay q = civil.partsFromDate(g.addDays(shift));
        const QString hText = dateText(q.year, q.month, q.day);
        const QString ours = GregorianToHijri(gText);
        const QString back = HijriToGregorian(hText);
        if (ours != hText || back != gText) {
            ++failures;
            ADD_FAILURE() << gText.toStdString() << ": ours " << ours.toStdString() << ", Qt "
                          << hText.toStdString() << ", back " << back.toStdString();
        }
    }

    // Wider on the day numbers: every day from 1 Muharram 1 to the end of Gregorian 9999.
    for (int64_t jdn = HijriEpoch; jdn <= MaxJdn && failures < 5; ++jdn) {
        // The day number is shifted the same way as the text sweep above, so both sweeps compare
        // against the same Qt day.
        const QCalendar::YearMonthDay q = civil.partsFromDate(QDate::fromJulianDay(jdn + shift));
        const Ymd h = jdnToHijri(jdn);
        // Two checks in one: jdnToHijri must match Qt's parts, and hijriToJdn must lead back to
        // the same day number.
        if (h != Ymd{q.year, q.month, q.day} || hijriToJdn(h.year, h.month, h.day) != jdn) {
            ++failures;
            ADD_FAILURE() << "JDN " << jdn << ": ours " << h.year << '/' << h.month << '/' << h.day;
        }
    }
    // One counter serves both sweeps, so once the first sweep records five failures the second
    // does not run.
    EXPECT_EQ(failures, 0);
}

TEST_F(CalendarTest, GregorianDayNumbersAgreeWithQDate)
{
    int failures = 0;
    // This runs from proleptic Gregorian 1/1/1 to MaxJdn. QDate uses the proleptic Gregorian
    // calendar, so every day must agree both ways.
    for (int64_t jdn = gregorianToJdn(1, 1, 1); jdn <= MaxJdn && failures < 5; ++jdn) {
        const QDate q = QDate::fromJulianDay(jdn);
        const Ymd g = jdnToGregorian(jdn);
        if (g != Ymd{q.year(), q.month(), q.day()} || gregorianToJdn(g.year, g.month, g.day) != jdn) {
            ++failures;
            ADD_FAILURE() << "JDN " << jdn;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(CalendarTest, LeapYearsOfTheThirtyYearCycle)
{
    // These are the 355-day years of each 30-year cycle. Eleven of them give 11 × 355 + 19 × 354 =
    // 10631 days per cycle. Cycles 0, 47 and 48 cover years 1 to 30 and 1411 to 1470, which hold
    // 1425 and 1440 used elsewhere. A leap year's twelfth month has 30 days, a common year's 29.
    const std::set<int> leap = {2, 5, 7, 10, 13, 16, 18, 21, 24, 26, 29};
    for (int cycle : {0, 47, 48}) {
        for (int y = 1; y <= 30; ++y) {
            const int64_t year = cycle * 30 + y;
            const bool expected = leap.count(y) > 0;
            EXPECT_EQ(isHijriLeap(year), expected) << year;
            EXPECT_EQ(hijriToJdn(year + 1, 1, 1) - hijriToJdn(year, 1, 1), expected ? 355 : 354) << year;
            EXPECT_EQ(DaysInMonth(dateText(year, 12, 1)), expected ? 30 : 29) << year;
        }
    }
    // A cycle is 10631 days.
    EXPECT_EQ(hijriToJdn(1441, 1, 1) - hijriToJdn(1411, 1, 1), 10631);
}

// The rows show that the date text decides which calendar's month is measured. 2004/02 gives 29,
// 1900/02 gives 28 and 2000/02 gives 29. For Hijri, 1425/12 gives 29 and 1426/12 gives 30, since
// 1426 is position 16 of its cycle. Empty, non-numeric or month-13 text gives 27.
TEST_F(CalendarTest, MonthLengths)
{
    const struct
    {
        const char* text;
        int days;
    } cases[] = {
        {"2004/02/01", 29}, {"2003/02/10", 28}, {"2004/04/30", 30}, {"1900/02/01", 28}, {"2000/02/01", 29},
        {"2004/12/31", 31}, {"1900/01/01", 31}, {"999/01/01", 31},  {"1425/02/01", 29}, {"1426/02/15", 29},
        {"1425/01/01", 30}, {"1425/11/01", 30}, {"1425/12/01", 29}, {"1426/12/01", 30}, {"", 27},
        {"abcd/ef/gh", 27}, {"1425/13/01", 27}, {"2004/2/1", 29},
    };
    for (const auto& c : cases) {
        setCalendarSetting(HijriCode);
        EXPECT_EQ(DaysInMonth(QString::fromLatin1(c.text)), c.days) << c.text;
        // The setting is forced to Hijri before each call and must still be Hijri afterwards, so
        // DaysInMonth leaves the setting as it found it.
        EXPECT_EQ(calendarSetting(), HijriCode) << c.text;
    }
}

TEST_F(CalendarTest, ConversionEdgeCases)
{
    EXPECT_EQ(HijriToGregorian(QStringLiteral("1425/02/30")), QString()); // Safar always has 29 days
    EXPECT_EQ(HijriToGregorian(QStringLiteral("2004/05/01")), QString()); // a Hijri year above 1900
    EXPECT_FALSE(HijriToGregorian(QStringLiteral("1900/01/01")).isEmpty());
    EXPECT_EQ(GregorianToHijri(QStringLiteral("1899/12/31")), QString());
    EXPECT_EQ(GregorianToHijri(QStringLiteral("abcd")), QString());
    EXPECT_EQ(GregorianToHijri(QStringLiteral("2004/02/30")), QString());
    EXPECT_EQ(GregorianToHijri(QStringLiteral("2004/13/01")), QString());

    // For ConvertDateString, target 0 is Gregorian and 1 is Hijri. Text already in the target
    // calendar comes back unchanged, even day first as 25/03/1425. Any other target, empty text or
    // an unconvertible date gives an empty string. Each row runs under both settings, and the
    // setting must be unchanged afterwards.
    const struct
    {
        int target;
        const char* text;
        const char* result;
    } cases[] = {
        {0, "2004/05/01", "2004/05/01"},
        {1, "1425/03/15", "1425/03/15"},
        {0, "1900/01/01", ""},
        {1, "1900/05/05", ""},
        {2, "2004/05/01", ""},
        {2, "1425/03/15", ""},
        {0, "", ""},
        {1, "", ""},
        {1, "2004/05/01", "1425/03/12"},
        {0, "1425/03/12", "2004/05/01"},
        {0, "1425/02/29", "2004/04/19"},
        {1, "25/03/1425", "25/03/1425"},
        {0, "1425/02/30", ""},
    };
    for (const auto& c : cases) {
        for (int16_t before : {GregorianCode, HijriCode}) {
            setCalendarSetting(before);
            EXPECT_EQ(ConvertDateString(int16_t(c.target), QString::fromLatin1(c.text)),
                      QString::fromLatin1(c.result))
                << c.target << ' ' << c.text;
            EXPECT_EQ(calendarSetting(), before) << c.text;
        }
    }
}

// Both conversions put the calendar setting back even on empty or malformed text such as x/y/z.
TEST_F(CalendarTest, ConversionsPutTheSettingBack)
{
    for (int16_t before : {GregorianCode, HijriCode}) {
        for (const char* text : {"2004/05/01", "1425/03/12", "", "x/y/z"}) {
            setCalendarSetting(before);
            HijriToGregorian(QString::fromLatin1(text));
            EXPECT_EQ(calendarSetting(), before);
            GregorianToHijri(QString::fromLatin1(text));
            EXPECT_EQ(calendarSetting(), before);
        }
    }
}

// TodayIn switches the setting to the code it was given and leaves it there, unlike the
// conversions. With the setting left Hijri, writeDate formats the parsed day number as 1425, 01
// and 01/1425.
TEST_F(CalendarTest, TodayInLeavesTheSettingAtItsCode)
{
    setTodayOverride(QDate(2004, 2, 21));
    EXPECT_EQ(TodayIn(HijriCode), QStringLiteral("1425/01/01"));
    EXPECT_EQ(calendarSetting(), HijriCode);
    const int64_t today = *readDate(TodayIn(HijriCode));
    EXPECT_EQ(writeDate(today, DateForm::Year), QStringLiteral("1425"));
    EXPECT_EQ(writeDate(today, DateForm::Month), QStringLiteral("01"));
    EXPECT_EQ(writeDate(today, DateForm::MonthYear), QStringLiteral("01/1425"));
    EXPECT_EQ(TodayIn(GregorianCode), QStringLiteral("2004/02/21"));
    EXPECT_EQ(calendarSetting(), GregorianCode);

    setTodayOverride(std::nullopt);
    // With no override, TodayIn falls back to the system date in the requested calendar.
    EXPECT_EQ(TodayIn(GregorianCode), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

// The calendar setting, the name language and the name tables are per-thread. A new thread sees
// Gregorian, no Arabic names and English month names while this thread holds Hijri and Arabic. The
// lambda writes only captured locals, which are read after join.
TEST_F(CalendarTest, SettingAndNamesArePerThread)
{
    setCalendarSetting(HijriCode);
    setArabicNames(true);
    loadNameTables(true);
    int16_t other = -1;
    bool otherArabic = true;
    QString otherFirstMonth;
    std::thread t([&] {
        other = calendarSetting();
        otherArabic = arabicNames();
        otherFirstMonth = HijriMonthNames().value(0);
    });
    t.join();
    EXPECT_EQ(other, GregorianCode);
    EXPECT_FALSE(otherArabic);
    EXPECT_EQ(otherFirstMonth, QStringLiteral("Muharram"));
    EXPECT_EQ(HijriMonthNames().value(0), QStringLiteral("محرم"));
    EXPECT_EQ(WeekdayNames().value(6), QStringLiteral("الجمعه"));
    EXPECT_EQ(todayWord(), QStringLiteral("اليوم:"));
    // The English tables are put back so later tests on this thread see English names.
    setArabicNames(false);
    loadNameTables(false);
    EXPECT_EQ(GregorianMonthNames().value(11), QStringLiteral("December"));
}

// SelectAllText selects the whole text wherever the cursor stands. It leaves an empty box with no
// selection and accepts a null pointer.
TEST_F(CalendarTest, SelectAllText)
{
    QLineEdit box;
    SelectAllText(&box);
    EXPECT_FALSE(box.hasSelectedText());
    box.setText(QStringLiteral("1425"));
    box.setCursorPosition(2);
    SelectAllText(&box);
    EXPECT_EQ(box.selectedText(), QStringLiteral("1425"));
    SelectAllText(nullptr);
}
