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

// The plain decimal text of a double: up to 15 significant digits, the exponent form where the
// classic conversion writes one ("3.3E-14"), so that readNumber gives the value back.
QString plainText(double value);

// The number of decimals that an amount format ("0.00", "0.000") asks for.
int formatDecimals(const QString& amountFormat);
// The value in the amount format: fixed decimals, half away from zero, no thousands separators
// (a separator would stop readNumber at the first ",").
QString amountText(double value, const QString& amountFormat);

} // namespace import::entry
