/*
 * Converts values read from the old work copy into the texts the stock importer's document tabs
 * use. A Null or empty column reads as empty text or 0, numbers are written without grouping, and
 * a date is parsed from the first ten characters of its text. It is then written through the
 * day-number helpers, in the library's calendar for views or in the form's calendar for the entry
 * forms.
 */
#include "import/stock/old_values.h"

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/day_numbers.h"
#include "import/entry/entry_frame.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"

#include <cmath>

namespace import::stock::old {

using platform::Variant;

QString text(platform::Recordset& rs, const char* column)
{
    const Variant v = rs[s(column)].value();
    return v.isNull() || v.isEmpty() ? QString() : platform::CStr(v);
}

double number(platform::Recordset& rs, const char* column)
{
    const Variant v = rs[s(column)].value();
    return v.isNull() || v.isEmpty() ? 0 : platform::Val(platform::CStr(v));
}

QString plain(double v)
{
    // Whole values below 1e15 print as integers, so 12.0 gives "12"; any other value keeps 15
    // significant digits, so 0.1 + 0.2 gives "0.3".
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

QDate day(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return {};
    const QString t = platform::CStr(v).trimmed();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(t.left(10), QStringLiteral("yyyy/MM/dd"));
    return d;
}

QString shownDate(const Variant& v)
{
    const QDate d = day(v);
    return d.isValid() ? dates::writeDate(dates::gregorianToJdn(d.year(), d.month(), d.day())) : QString();
}

QString formDate(const entry::EntryFrame& f, const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return {};
    const QDate d = day(v);
    // A value that is present but is not a date is refused here; shownDate shows the same value as
    // empty.
    if (!d.isValid()) throw platform::Error(13, QStringLiteral("Type mismatch"));
    const int16_t calendar = f.CalndrType == 1 ? dates::HijriCode : dates::GregorianCode;
    return dates::writeDate(dates::gregorianToJdn(d.year(), d.month(), d.day()), dates::DateForm::Full,
                            calendar);
}

} // namespace import::stock::old
