// The date library's calendar module: the calendar setting, date texts read and written under it,
// conversion between the Hijri and Gregorian calendars, today's date, month lengths, name tables.
#pragma once

#include "controls/dates/day_numbers.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QLineEdit;

namespace dates {

// ---- The calendar setting: one per thread, Gregorian until something changes it. Every date text
// is read and written under it.
int16_t calendarSetting();
void setCalendarSetting(int16_t code);

// Puts back the setting found on construction, on every way out of a scope.
class CalendarSettingGuard
{
public:
    CalendarSettingGuard() : m_saved(calendarSetting()) {}
    explicit CalendarSettingGuard(int16_t code) : m_saved(calendarSetting()) { setCalendarSetting(code); }
    ~CalendarSettingGuard() { setCalendarSetting(m_saved); }
    CalendarSettingGuard(const CalendarSettingGuard&) = delete;
    CalendarSettingGuard& operator=(const CalendarSettingGuard&) = delete;
    int16_t saved() const { return m_saved; }

private:
    int16_t m_saved;
};

// Days that a date may name at all: 1 January 100 to 31 December 9999 (Gregorian).
constexpr int64_t MinJdn = gregorianToJdn(100, 1, 1);
constexpr int64_t MaxJdn = gregorianToJdn(9999, 12, 31);

// The day that year/month/day name in a calendar, or nothing when the calendar has no such day.
std::optional<int64_t> composeDate(int16_t calendar, int64_t year, int month, int day);

// Reads "yyyy/mm/dd" (month and day may have one digit) or the day-first "d/m/yyyy" as a day of the
// given calendar (of the calendar setting by default); nothing when the text names no day there.
std::optional<int64_t> readDate(QStringView text, int16_t calendar);
inline std::optional<int64_t> readDate(QStringView text)
{
    return readDate(text, calendarSetting());
}

// The written forms of a day.
enum class DateForm { Full, Year, Month, Day, MonthYear }; // yyyy/mm/dd, yyyy, mm, dd, mm/yyyy
QString writeDate(int64_t jdn, DateForm form, int16_t calendar);
inline QString writeDate(int64_t jdn, DateForm form = DateForm::Full)
{
    return writeDate(jdn, form, calendarSetting());
}

// "yyyy/mm/dd" of the parts, zero-padded, without checking them.
QString dateText(int64_t year, int month, int day);

// Today, from the system clock unless a test has fixed it.
int64_t todayJdn();
void setTodayOverride(std::optional<QDate> day);

// Numeric value of a text as the boxes read it: digits up to the first character that cannot
// continue a number, 0 without digits.
double numberOf(const QString& text);

// ---- The module's operations.
QString HijriToGregorian(const QString& text);
QString GregorianToHijri(const QString& text);
QString ConvertDateString(int16_t target, const QString& text);
// Today in the calendar of the code, as "yyyy/mm/dd"; leaves the calendar setting at that code.
QString TodayIn(int16_t code);
int16_t DaysInMonth(const QString& text);
void SelectAllText(QLineEdit* box);

// ---- Name tables and their language flag, one set per thread, shared by every box and page.
bool arabicNames();
void setArabicNames(bool arabic);
// Replaces all three tables at once: Arabic texts when the flag is true, English otherwise.
void loadNameTables(bool arabic);
const QStringList& HijriMonthNames();
const QStringList& GregorianMonthNames();
const QStringList& WeekdayNames();
// "اليوم:" or "Today:", by the language flag.
QString todayWord();

} // namespace dates
