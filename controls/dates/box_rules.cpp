#include "controls/dates/box_rules.h"

#include "controls/dates/HijriCalendar.h"
#include "platform/core/conversions.h"

#include <QtGlobal>

namespace dates {

namespace {

// At least two digits, the sign in front (7 gives 07, -1 gives -01).
QString twoDigits(int64_t n)
{
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(2, u'0');
    return n < 0 ? u'-' + digits : digits;
}

// The numeric value of a piece of the date text, bounded so that arithmetic on it cannot overflow.
int dateNumber(const QString& text)
{
    return static_cast<int>(qBound(-99999.0, numberOf(text), 99999.0));
}

} // namespace

QString DatePass::chosen() const
{
    return dateText(year, month, day);
}

DatePass readDatePass(const QString& text)
{
    DatePass pass;
    const qsizetype p1 = text.indexOf(u'/');
    if (text == QLatin1String("//") || p1 < 0) return pass;
    const qsizetype p2 = text.indexOf(u'/', p1 + 1);
    if (p2 < 0) return pass;
    const int y = dateNumber(text.left(p1));
    int m = dateNumber(text.mid(p1 + 1, p2 - p1 - 1));
    int d = dateNumber(text.mid(p2 + 1));
    if (m > 12 || m < 1) m = 1;

    const int16_t calendar = y < 1900 ? HijriCode : GregorianCode;
    pass.yearRead = true;
    pass.calendar = calendar;
    // A year this calendar cannot hold (0, or beyond 9999) names no date: the box holds none.
    if (!composeDate(calendar, y, m, 1)) return pass;
    const int n = DaysInMonth(dateText(y, m, 1));
    if (d > n) d = n;
    // A day below 1 would be stored as "00", which no date reads back; the typed-entry rules make it
    // 01, and so does this.
    if (d < 1) d = 1;

    pass.empty = false;
    pass.year = y;
    pass.month = m;
    pass.day = d;
    pass.yearText = QString::number(y);
    pass.monthText = twoDigits(m);
    pass.dayText = twoDigits(d);
    return pass;
}

std::optional<QString> autoChangedText(const DatePass& pass, int16_t calendarType, const QString& dateValue)
{
    const QString converted = ConvertDateString(calendarType, pass.value());
    if (converted == dateValue) return std::nullopt;
    return converted;
}

SettledDate settleDate(const QString& dateValue, int16_t calendarType, bool autoChange)
{
    SettledDate out;
    out.dateValue = dateValue;
    // A converted text is already in the target calendar and converts to itself; the bound only
    // guards against a text that would never settle.
    for (int round = 0; round < 4; ++round) {
        out.pass = readDatePass(out.dateValue);
        if (out.pass.empty || !autoChange) break;
        const std::optional<QString> changed = autoChangedText(out.pass, calendarType, out.dateValue);
        if (!changed) break;
        out.dateValue = *changed;
    }
    out.value = out.pass.value();
    return out;
}

SettledTime settleTime(const QString& timeValue)
{
    SettledTime t;
    const qsizetype colon = timeValue.indexOf(u':');
    if (colon < 0) {
        t.hour = t.minute = QStringLiteral("00");
        return t;
    }
    // Both parts are converted before anything is answered: a part beyond 16 bits raises the
    // overflow error.
    int hour = platform::CInt(platform::Variant(platform::Val(timeValue.left(colon))));
    int minute = platform::CInt(platform::Variant(platform::Val(timeValue.mid(colon + 1))));
    if (hour > 23 || hour < 1) hour = 0;
    if (minute > 59 || minute < 1) minute = 0;
    t.hasColon = true;
    t.hour = twoDigits(hour);
    t.minute = twoDigits(minute);
    return t;
}

} // namespace dates
