// The classic conversions that the system's rules lean on: Val, CInt/CLng, CBool, Format.
#pragma once

#include "platform/core/variant.h"
#include <QString>

namespace platform {

// Val: skips blanks, tabs and line feeds anywhere; "." is the decimal point whatever the locale;
// an exponent (E or D) is accepted; "&H"/"&O" prefixes read hex and octal; reading stops at the
// first character that cannot continue a number; no number gives 0.
double Val(const QString& text);
double Val(const Variant& v);

// Banker's rounding to a whole number, as CInt and CLng round.
double roundHalfEven(double x);

// CInt (16-bit) and CLng (32-bit): numbers and numeric text, half to even; out of range raises
// error 6; text that is no number raises 13; Null raises 94.
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
double CDbl(const Variant& v);
// CBool: numbers are True when not 0; "True"/"False" (any case) and numeric text convert;
// any other text, the empty text included, raises error 13; Null raises 94.
bool CBool(const Variant& v);
QString CStr(const Variant& v);
// "Zero or not" of a flag as the old files and the company file hold it, whatever the column's
// type: Yes/No as a Bool (or -1/0), any number, or text ("True"/"False" in any case, else the
// text's leading number as Val reads it). Null and Empty answer `absent`; nothing raises.
bool nonZero(const Variant& v, bool absent = false);
// Nz: the value, or the replacement when it is Null or Empty.
Variant Nz(const Variant& v, const Variant& replacement = Variant(QString()));

// Yes/No as stored in data files: -1 for Yes, 0 for No.
inline int yesNo(bool b)
{
    return b ? -1 : 0;
}
inline QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Fixed decimals, half away from zero, "." as decimal point; with thousands separators ","
// when asked ("#,##0.00" style).
QString formatNumber(double value, int decimals, bool thousands = true);
// Amounts: two decimals when the "Decimal" setting is 0, three otherwise.
QString formatAmount(double value, int decimalSetting);
// Decimal rounding of a double to a number of places, half away from zero, done on the shortest
// decimal text of the value so that 1.005 rounds to 1.01 (as a person reads it).
double roundDecimal(double value, int places);

// Classic Format with a few patterns the system uses: "0", "00", "0000", "#,##0.00",
// "#,##0.000", "0.00", "General Number".
QString Format(const Variant& v, const QString& pattern);

} // namespace platform
