// The date library's calendar module: setting, date texts, conversions, today, month lengths, names.
#include "controls/dates/HijriCalendar.h"

#include "platform/core/conversions.h"

#include <QLineEdit>

namespace dates {

namespace {

struct ThreadState
{
    // Any code other than HijriCode is stored as Gregorian by setCalendarSetting, so only the two
    // codes occur here.
    int16_t calendar = GregorianCode;
    bool arabicNames = false;
    bool tablesLoaded = false;
    QStringList hijriMonths;
    QStringList gregorianMonths;
    QStringList weekdays;
};

ThreadState& state()
{
    // thread_local: each thread has its own calendar setting, name choice and name tables, so a
    // setting made on one thread is not seen on another.
    thread_local ThreadState s;
    return s;
}

void ensureTables()
{
    // The first lookup loads the English names, unless loadNameTables was already called on this
    // thread.
    if (!state().tablesLoaded) loadNameTables(false);
}

// Not thread_local, unlike the calendar state: an override set on one thread changes "today" for
// every thread.
std::optional<QDate> g_todayOverride;

// Parses an unsigned number of at most nine digits; -1 when the part is not all digits.
int64_t digitsValue(QStringView part)
{
    // Nine digits at most keeps the value far below the int64 range; signs, spaces and empty parts
    // give -1, while "07" gives 7.
    if (part.isEmpty() || part.size() > 9) return -1;
    int64_t v = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

void appendPadded(QString& out, int64_t value, int width)
{
    // Pads on the left to the width but never cuts a longer number: year 12345 stays five digits.
    out += QString::number(value).rightJustified(width, u'0');
}

} // namespace

int16_t calendarSetting()
{
    return state().calendar;
}

void setCalendarSetting(int16_t code)
{
    state().calendar = code == HijriCode ? HijriCode : GregorianCode;
}

std::optional<int64_t> composeDate(int16_t calendar, int64_t year, int month, int day)
{
    // Gregorian years must be 100 to 9999 and Hijri years 1 to 9999; the day is checked against
    // the real month length before the day number is range-checked.
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    if (calendar == HijriCode) {
        if (year < 1 || year > 9999) return std::nullopt;
    } else if (year < 100 || year > 9999) {
        return std::nullopt;
    }
    if (day > monthLength(calendar, year, month)) return std::nullopt;
    const int64_t jdn = toJdn(calendar, year, month, day);
    if (jdn < MinJdn || jdn > MaxJdn) return std::nullopt;
    return jdn;
}

std::optional<int64_t> readDate(QStringView text, int16_t calendar)
{
    // Exactly two slashes are required. "05/03/1445" has a two-digit first part, so it is read as
    // day 5, month 3, year 1445; "1445/03/05" is read year first; "1/2/3" fails for Gregorian
    // because year 3 is below 100.
    text = text.trimmed();
    const qsizetype p1 = text.indexOf(u'/');
    if (p1 < 0) return std::nullopt;
    const qsizetype p2 = text.indexOf(u'/', p1 + 1);
    if (p2 < 0 || text.indexOf(u'/', p2 + 1) >= 0) return std::nullopt;
    const QStringView first = text.first(p1);
    const int64_t a = digitsValue(first);
    const int64_t b = digitsValue(text.sliced(p1 + 1, p2 - p1 - 1));
    const int64_t c = digitsValue(text.sliced(p2 + 1));
    if (a < 0 || b < 0 || c < 0 || b > 12) return std::nullopt;
    // A first part of three or more digits is a year (year/month/day); otherwise the text is day first.
    if (first.size() > 2) return composeDate(calendar, a, int(b), int(c));
    return composeDate(calendar, c, int(b), int(a));
}

QString dateText(int64_t year, int month, int day)
{
    QString out;
    out.reserve(10);
    // Fixed widths of 4, 2 and 2: year 1445, month 3, day 5 gives "1445/03/05".
    appendPadded(out, year, 4);
    out += u'/';
    appendPadded(out, month, 2);
    out += u'/';
    appendPadded(out, day, 2);
    return out;
}

QString writeDate(int64_t jdn, DateForm form, int16_t calendar)
{
    const Ymd p = fromJdn(calendar, jdn);
    QString out;
    switch (form) {
    case DateForm::Full:
        return dateText(p.year, p.month, p.day);
    case DateForm::Year:
        appendPadded(out, p.year, 4);
        break;
    case DateForm::Month:
        appendPadded(out, p.month, 2);
        break;
    case DateForm::Day:
        appendPadded(out, p.day, 2);
        break;
    case DateForm::MonthYear:
        appendPadded(out, p.month, 2);
        out += u'/';
        // MonthYear puts the month first: month 3 of 1445 gives "03/1445".
        appendPadded(out, p.year, 4);
        break;
    }
    return out;
}

int64_t todayJdn()
{
    return (g_todayOverride ? *g_todayOverride : QDate::currentDate()).toJulianDay();
}

void setTodayOverride(std::optional<QDate> day)
{
    g_todayOverride = day;
}

double numberOf(const QString& text)
{
    return platform::Val(text);
}

QString HijriToGregorian(const QString& text)
{
    const CalendarSettingGuard guard(HijriCode);
    const std::optional<int64_t> jdn = readDate(text);
    // Gives an empty text when the date is unreadable or its Hijri year is above 1900.
    if (!jdn || jdnToHijri(*jdn).year > 1900) return {};
    // writeDate is called here without a calendar, after the setting is switched to Gregorian.
    setCalendarSetting(GregorianCode);
    return writeDate(*jdn);
}

QString GregorianToHijri(const QString& text)
{
    const CalendarSettingGuard guard(GregorianCode);
    const std::optional<int64_t> jdn = readDate(text);
    if (!jdn || jdnToGregorian(*jdn).year < 1900) return {};
    setCalendarSetting(HijriCode);
    return writeDate(*jdn);
}

QString ConvertDateString(int16_t target, const QString& text)
{
    if (text.isEmpty() || (target != GregorianCode && target != HijriCode)) return {};
    const double y = numberOf(text.left(4));
    // The first four characters are taken as a year; 1900 itself gives an empty text. Toward
    // Gregorian, "2024/..." is returned unchanged while "1445/..." is converted from Hijri, and
    // the reverse holds toward Hijri.
    if (y == 1900) return {};
    if (target == GregorianCode) return y > 1900 ? text : HijriToGregorian(text);
    return y < 1900 ? text : GregorianToHijri(text);
}

QString TodayIn(int16_t code)
{
    // Leaves this thread's setting at code after returning.
    setCalendarSetting(code);
    return writeDate(todayJdn());
}

int16_t DaysInMonth(const QString& text)
{
    // The calendar comes from the text itself: one that sorts before "1900/01/01" is Hijri. A text
    // that names no day answers 27, as counting from the 28th fails at once.
    const int16_t calendar = text < QLatin1String("1900/01/01") ? HijriCode : GregorianCode;
    const std::optional<int64_t> jdn = readDate(text, calendar);
    if (!jdn) return 27;
    const Ymd p = fromJdn(calendar, *jdn);
    return static_cast<int16_t>(monthLength(calendar, p.year, p.month));
}

void SelectAllText(QLineEdit* box)
{
    // A null box is ignored; otherwise the whole text is selected.
    if (box) box->setSelection(0, box->text().length());
}

bool arabicNames()
{
    return state().arabicNames;
}

void setArabicNames(bool arabic)
{
    state().arabicNames = arabic;
}

void loadNameTables(bool arabic)
{
    ThreadState& s = state();
    // Marked loaded before filling, so a later call only replaces the names with the other
    // language, and ensureTables never loads the English ones over them.
    s.tablesLoaded = true;
    if (arabic) {
        s.hijriMonths = {
            QStringLiteral("محرم"),        QStringLiteral("صفر"),          QStringLiteral("ربيع الاول"),
            QStringLiteral("ربيع الثاني"), QStringLiteral("جمادى الاولى"), QStringLiteral("جمادى الثانية"),
            QStringLiteral("رجب"),         QStringLiteral("شعبان"),        QStringLiteral("رمضان"),
            QStringLiteral("شوال"),        QStringLiteral("ذو القعدة"),    QStringLiteral("ذو الحجة")};
        s.gregorianMonths = {QStringLiteral("يناير"),  QStringLiteral("فبراير"), QStringLiteral("مارس"),
                             QStringLiteral("ابريل"),  QStringLiteral("مايو"),   QStringLiteral("يونيو"),
                             QStringLiteral("يوليو"),  QStringLiteral("اغسطس"),  QStringLiteral("سبتمبر"),
                             QStringLiteral("اكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر")};
        s.weekdays = {QStringLiteral("السبت"),    QStringLiteral("الأحد"),    QStringLiteral("الإثنين"),
                      QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
                      QStringLiteral("الجمعه")};
    } else {
        s.hijriMonths = {QStringLiteral("Muharram"),       QStringLiteral("Safar"),
                         QStringLiteral("Rabi Awel"),      QStringLiteral("Rabi Thani"),
                         QStringLiteral("Jamada El Oula"), QStringLiteral("Jamada El Thaniah"),
                         QStringLiteral("Rajab"),          QStringLiteral("Sha'ban"),
                         QStringLiteral("Ramadan"),        QStringLiteral("Shawwal"),
                         QStringLiteral("Thoul Ki dah"),   QStringLiteral("Thoul Hijjah")};
        s.gregorianMonths = {
            QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
            QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
            QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
        s.weekdays = {QStringLiteral("Saturday"), QStringLiteral("Sunday"),    QStringLiteral("Monday"),
                      QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                      QStringLiteral("Friday")};
    }
}

const QStringList& HijriMonthNames()
{
    ensureTables();
    return state().hijriMonths;
}

const QStringList& GregorianMonthNames()
{
    ensureTables();
    return state().gregorianMonths;
}

const QStringList& WeekdayNames()
{
    ensureTables();
    return state().weekdays;
}

QString todayWord()
{
    // Follows the arabicNames flag alone, not the language of the loaded name tables.
    return arabicNames() ? QStringLiteral("اليوم:") : QStringLiteral("Today:");
}

} // namespace dates
