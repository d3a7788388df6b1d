/*
 * Turns the entry forms' texts into stored numbers and back. Every text overload goes through
 * readNumber, then wholeNumber, longOf or currency rounds the value for its column. The checked
 * readers hand the value to the common range checks on the import library's context, which raise
 * overflow there, so any value they return has passed. amountText writes a value with as many
 * decimals as its format shows after the point.
 */
#include "import/entry/entry_numbers.h"

#include "common/checked_numbers.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"

#include <cmath>

namespace import::entry {

double readNumber(const QString& text)
{
    return platform::Val(text);
}

int64_t wholeNumber(double value)
{
    return static_cast<int64_t>(platform::roundHalfEven(value));
}

int64_t wholeNumber(const QString& text)
{
    return wholeNumber(readNumber(text));
}

double currency(double value)
{
    if (!std::isfinite(value)) return value;
    // Scaling by 10000 makes the fourth decimal the units digit: 0.00015 becomes 1.5, goes to the
    // even 2, and comes back as 0.0002.
    double scaled = value * 10000.0;
    // A value such as 0.00005 lands a hair off the half after scaling; snap to the nearest
    // thousandth first so that the half is seen as a half.
    if (std::fabs(scaled) < 1e11) scaled = std::round(scaled * 1000.0) / 1000.0;
    return platform::roundHalfEven(scaled) / 10000.0;
}

QString plainText(double value)
{
    return platform::CStr(platform::Variant(value));
}

int formatDecimals(const QString& amountFormat)
{
    const qsizetype dot = amountFormat.indexOf(QLatin1Char('.'));
    // Counts what follows the first dot: "0.000" has size 5 and its dot at 1, so 5 - 1 - 1 = 3; a
    // format without a dot asks for none.
    return dot < 0 ? 0 : static_cast<int>(amountFormat.size() - dot - 1);
}

QString amountText(double value, const QString& amountFormat)
{
    return platform::formatNumber(value, formatDecimals(amountFormat), false);
}

void raiseOverflow(const QString& what, const QString& text)
{
    common::raiseOverflow(import::context(), what, text, common::LearnRule::Always);
}

double checkedAmount(double value, const QString& what, const QString& text)
{
    // raiseOverflow does not return, so the rounding below runs only on a value within the
    // currency range; the range is tested before rounding.
    if (!common::fitsCurrency(value)) raiseOverflow(what, text);
    return currency(value);
}

double checkedAmount(const QString& text, const QString& what)
{
    return checkedAmount(readNumber(text), what, text);
}

double checkedNumber(const QString& text, const QString& what)
{
    return common::checkedNumber(import::context(), readNumber(text), what, text, common::LearnRule::Always);
}

int32_t checkedLong(double value, const QString& what, const QString& text)
{
    return common::checkedLong(import::context(), value, what, text, common::LearnRule::Always);
}

int32_t checkedLong(const QString& text, const QString& what)
{
    return checkedLong(readNumber(text), what, text);
}

int32_t longOf(double value)
{
    return platform::CLng(platform::Variant(value));
}

int32_t longOf(const QString& text)
{
    return longOf(readNumber(text));
}

} // namespace import::entry
