// Day-number arithmetic of the tabular Hijri and the proleptic Gregorian calendars (Julian Day Numbers).
#pragma once

#include <cstdint>

namespace dates {

// Calendar codes as the date box and the company's settings carry them.
enum CalendarCode : int16_t { GregorianCode = 0, HijriCode = 1 };

struct Ymd
{
    int64_t year = 0;
    int month = 0;
    int day = 0;
    friend constexpr bool operator==(const Ymd&, const Ymd&) = default;
};

// 1 Muharram 1 AH: Thursday 15 July 622 (Julian). Calendars that start from the Friday are one day
// later than ours for every date.
constexpr int64_t HijriEpoch = 1948439;
// 1 January 1970 (Gregorian), the anchor of the civil-days algorithm below.
constexpr int64_t UnixEpochJdn = 2440588;

constexpr int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
constexpr int64_t floorMod(int64_t a, int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// ---- Hijri (tabular): leap years 2, 5, 7, 10, 13, 16, 18, 21, 24, 26, 29 of every 30.
constexpr bool isHijriLeap(int64_t year)
{
    return floorMod(14 + 11 * year, 30) < 11;
}

// Months alternate 30 and 29 days from the first; the twelfth takes the leap day.
constexpr int hijriMonthLength(int64_t year, int month)
{
    if (month == 12) return isHijriLeap(year) ? 30 : 29;
    return (month % 2) ? 30 : 29;
}

// Days of the year before the month: 0, 30, 59, 89, ... (29.5 days a month, rounded up).
constexpr int hijriDaysBeforeMonth(int month)
{
    return (59 * (month - 1) + 1) / 2;
}

// The arithmetic below works on counts shifted by whole cycles (30 Hijri years, 400 Gregorian years) so
// that every division is of a non-negative number: cheaper than a floored division, same result.
constexpr int64_t HijriCycles = 1000;
constexpr int64_t GregorianEras = 100;

constexpr int64_t hijriToJdn(int64_t year, int month, int day)
{
    const uint64_t shifted = static_cast<uint64_t>(year + 30 * HijriCycles);
    return HijriEpoch - 1 + day + hijriDaysBeforeMonth(month) + 354 * (year - 1) +
           static_cast<int64_t>((3 + 11 * shifted) / 30) - 11 * HijriCycles;
}

constexpr Ymd jdnToHijri(int64_t jdn)
{
    const uint64_t shifted = static_cast<uint64_t>(jdn - HijriEpoch + 10631 * HijriCycles);
    const int64_t year = static_cast<int64_t>((30 * shifted + 10646) / 10631) - 30 * HijriCycles;
    const int dayOfYear = static_cast<int>(jdn - hijriToJdn(year, 1, 1));
    int month = dayOfYear * 2 / 59 + 1;
    if (month > 12) // the 355th day of a leap year
        month = 12;
    return {year, month, dayOfYear - hijriDaysBeforeMonth(month) + 1};
}

// ---- Gregorian (proleptic), by the civil-days algorithm (eras of 400 years).
constexpr bool isGregorianLeap(int64_t year)
{
    return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

constexpr int gregorianMonthLength(int64_t year, int month)
{
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (month == 2 && isGregorianLeap(year)) ? 29 : lengths[month - 1];
}

constexpr int64_t gregorianToJdn(int64_t year, int month, int day)
{
    const uint64_t y = static_cast<uint64_t>(year - (month <= 2) + 400 * GregorianEras);
    const uint64_t era = y / 400;
    const uint64_t yoe = y - era * 400;
    const uint64_t doy = static_cast<uint64_t>((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
    const uint64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era * 146097 + doe) - GregorianEras * 146097 - 719468 + UnixEpochJdn;
}

constexpr Ymd jdnToGregorian(int64_t jdn)
{
    const uint64_t z = static_cast<uint64_t>(jdn - UnixEpochJdn + 719468 + GregorianEras * 146097);
    const uint64_t era = z / 146097;
    const uint64_t doe = z - era * 146097;
    const uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const uint64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int64_t>(yoe + era * 400) - 400 * GregorianEras + (month <= 2), month, day};
}

// ---- Either calendar by code.
constexpr int monthLength(int16_t calendar, int64_t year, int month)
{
    return calendar == HijriCode ? hijriMonthLength(year, month) : gregorianMonthLength(year, month);
}
constexpr int64_t toJdn(int16_t calendar, int64_t year, int month, int day)
{
    return calendar == HijriCode ? hijriToJdn(year, month, day) : gregorianToJdn(year, month, day);
}
constexpr Ymd fromJdn(int16_t calendar, int64_t jdn)
{
    return calendar == HijriCode ? jdnToHijri(jdn) : jdnToGregorian(jdn);
}

// Weekday counted from Saturday = 0 to Friday = 6 (the order of the month page's columns).
constexpr int weekdayFromSaturday(int64_t jdn)
{
    return static_cast<int>(floorMod(jdn + 2, 7));
}

static_assert(gregorianToJdn(2000, 1, 1) == 2451545);
static_assert(hijriToJdn(1, 1, 1) == HijriEpoch);
static_assert(weekdayFromSaturday(HijriEpoch) == 5); // a Thursday

} // namespace dates
