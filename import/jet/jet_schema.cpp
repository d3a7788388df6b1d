#include "import/jet/jet_schema.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace import::jet {

QString declaredTypeFor(JetType type, int size)
{
    using platform::CatalogType;
    switch (type) {
    case JetType::Text:
        if (size >= 1 && size <= 255) return platform::declaredTypeFor(CatalogType::Text, size);
        return platform::declaredTypeFor(CatalogType::Memo);
    case JetType::Memo:
        return platform::declaredTypeFor(CatalogType::Memo);
    case JetType::Byte:
    case JetType::Int:
        return QStringLiteral("INTEGER");
    case JetType::Long:
    case JetType::Complex:
        return platform::declaredTypeFor(CatalogType::Long);
    case JetType::Float:
    case JetType::Double:
    case JetType::Numeric:
        return platform::declaredTypeFor(CatalogType::Double);
    case JetType::Money:
        return platform::declaredTypeFor(CatalogType::Currency);
    case JetType::Bool:
        return platform::declaredTypeFor(CatalogType::YesNo);
    case JetType::DateTime:
        return platform::declaredTypeFor(CatalogType::Date);
    case JetType::Binary:
    case JetType::Ole:
        return platform::declaredTypeFor(CatalogType::Binary);
    case JetType::RepId:
        return platform::declaredTypeFor(CatalogType::Text, 38);
    }
    // A type this reader does not know is kept as its bytes.
    return platform::declaredTypeFor(CatalogType::Binary);
}

platform::ColumnDef columnDefFor(const QString& name, JetType type, int size)
{
    return platform::ColumnDef(name, declaredTypeFor(type, size));
}

QString columnSqlFor(const QString& name, JetType type, int size)
{
    return platform::Catalog::columnSql(columnDefFor(name, type, size));
}

namespace {

// Civil date of a day number counted from 1 January 1970 (proleptic Gregorian).
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

} // namespace

bool formatDateFromDays(double days, char* out)
{
    out[0] = '\0';
    // Year 1 to year 9999 lie well inside these bounds; the exact test is on the year below.
    if (!std::isfinite(days) || days < -700000.0 || days > 3000000.0) return false;
    // The whole part names the day (towards zero, so -1.25 is day -1) and the fraction's size is
    // the time of that day, whatever the sign.
    int64_t day = int64_t(std::trunc(days));
    int64_t secs = std::llround(std::fabs(days - double(day)) * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        ++day; // the next calendar day, for counts on both sides of day 0
    }
    // Day 0 is 30 December 1899, which is day -25569 from 1 January 1970.
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(day - 25569, y, m, d);
    if (y < 1 || y > 9999) return false;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(y), m, d, int(secs / 3600),
                  int(secs / 60 % 60), int(secs % 60));
    std::memcpy(out, text, 20);
    return true;
}

std::optional<QString> dateTextFromDays(double days)
{
    char buf[32];
    if (!formatDateFromDays(days, buf)) return std::nullopt;
    return QString::fromLatin1(buf);
}

} // namespace import::jet
