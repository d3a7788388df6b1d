// Numbers held as text in the entry forms' boxes, labels and grid cells: how a text reads as a
// number, how a number is rounded to the kind of column it is stored in, and how the forms write
// numbers back as text. Everything here is independent of the process's locale.
#pragma once

#include <QString>
#include <cstdint>

namespace import::entry {

// The longest leading decimal number of the text: blanks skipped, "." as the decimal point, an
// exponent read, 0 when there is none ("10%" reads 10).
double readNumber(const QString& text);

// A value stored as a whole number: the nearest one, a half going to the even neighbour.
int64_t wholeNumber(double value);
// The text read as a number and rounded to a whole number.
int64_t wholeNumber(const QString& text);

// A value stored in a Long column, converted as CLng converts it.
int32_t longOf(double value);
// The text read as a number, then as longOf(double).
int32_t longOf(const QString& text);

// A value stored as a currency amount: four decimals, a half going to the even neighbour.
double currency(double value);

// Refuses a value outside the range of the column it is stored in: error 6 (overflow) with the
// translated message, naming the box or cell (`what`) and the text it held.
[[noreturn]] void raiseOverflow(const QString& what, const QString& text);
// The checked readings of a text for storing, each refusing through raiseOverflow: an amount of a
// currency column (within +-922,337,203,685,477.5807, rounded as currency() rounds), a number of a
// Double column (finite), a whole number of a Long column (after rounding half to even).
double checkedAmount(const QString& text, const QString& what);
double checkedNumber(const QString& text, const QString& what);
int32_t checkedLong(const QString& text, const QString& what);
// The same checks on a value already read or computed.
double checkedAmount(double value, const QString& what, const QString& text);
int32_t checkedLong(double value, const QString& what, const QString& text);

// The plain decimal text of a double: up to 15 significant digits, the exponent form where the
// classic conversion writes one ("3.3E-14"), so that readNumber gives the value back.
QString plainText(double value);

// The number of decimals that an amount format ("0.00", "0.000") asks for.
int formatDecimals(const QString& amountFormat);
// The value in the amount format: fixed decimals, half away from zero, no thousands separators
// (a separator would stop readNumber at the first ",").
QString amountText(double value, const QString& amountFormat);

} // namespace import::entry
