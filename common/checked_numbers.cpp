// Numbers checked against their column's type before they are stored.
#include "common/checked_numbers.h"

#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/core/error.h"

#include <cmath>

namespace common {

// The range message goes through GetLangMsg under the given rule. The trimmed text follows on its
// own line, so a box "Qty" read from " 9e99 " ends with "Qty = 9e99".
QString overflowText(const LibraryContext& ctx, const QString& what, const QString& text, LearnRule rule)
{
    return GetLangMsg(ctx, QStringLiteral("قيمة خارج الحدود المسموح بها"), rule) + QLatin1Char('\n') + what +
           QStringLiteral(" = ") + text.trimmed();
}

void raiseOverflow(const LibraryContext& ctx, const QString& what, const QString& text, LearnRule rule)
{
    throw platform::Error(platform::err::Overflow, overflowText(ctx, what, text, rule));
}

bool fitsLong(double value)
{
    // Non-finite values skip rounding and fail the range test, because NaN compares false and
    // infinities lie outside. Rounding first means 2147483647.4 passes, while 2147483647.5 rounds
    // half-even to 2147483648 and is refused.
    const double r = std::isfinite(value) ? platform::roundHalfEven(value) : value;
    return r >= -2147483648.0 && r <= 2147483647.0;
}

bool fitsDouble(double value)
{
    return std::isfinite(value);
}

bool fitsCurrency(double value)
{
    // The test is whether Currency::fromDouble raises a platform::Error; the value it builds is
    // discarded.
    try {
        (void)platform::Currency::fromDouble(value);
        return true;
    } catch (const platform::Error&) {
        return false;
    }
}

int32_t checkedLong(const LibraryContext& ctx, double value, const QString& what, const QString& text,
                    LearnRule rule)
{
    if (!fitsLong(value)) raiseOverflow(ctx, what, text, rule);
    // The same half-even rounding that fitsLong just checked, so the cast only ever sees a value
    // inside the int32 range.
    return static_cast<int32_t>(platform::roundHalfEven(value));
}

double checkedNumber(const LibraryContext& ctx, double value, const QString& what, const QString& text,
                     LearnRule rule)
{
    if (!fitsDouble(value)) raiseOverflow(ctx, what, text, rule);
    return value;
}

} // namespace common
