// platform::Currency: the fixed-point money type of CURRENCY columns, a 64-bit count of
// ten-thousandths. Amounts are added and compared exactly, with no binary floating point; every
// conversion to and from text uses "." as the decimal point whatever the locale.
#pragma once

#include "platform/core/variant.h"
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace platform {

class Currency
{
public:
    static constexpr int64_t Scale = 10000; // four decimal places

    constexpr Currency() = default;
    static constexpr Currency fromUnits(int64_t units)
    {
        Currency c;
        c.m_units = units;
        return c;
    }
    // A whole amount (overflow raises 6).
    static Currency fromInteger(int64_t whole);

    // The nearest amount to a double, rounded to four places half away from zero on the shortest
    // decimal text that reads back as the double (so 0.1 + 0.2 gives 0.3 and a value written from a
    // Currency reads back as it was). Not finite or out of range raises error 6.
    static Currency fromDouble(double value);
    // As a CURRENCY column or a number argument holds it: Long, Double, Yes/No (-1/0) or numeric
    // text. Null raises 94, text that is no number 13, out of range 6. Empty gives 0.
    static Currency fromVariant(const Variant& value);
    // A whole decimal text: blanks around it, an optional sign, digits with at most one ".", and an
    // optional exponent; more than four decimals round half away from zero. nullopt when the text
    // is not such a number (the empty text included) or out of range.
    static std::optional<Currency> parse(const QString& text);
    // The leading number of a text, as a cell is read back: blanks skipped, the longest numeric
    // prefix taken (sign, digits, ".", digits, exponent); no number gives 0. Out of range raises 6.
    static Currency leadingNumber(const QString& text);

    int64_t units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    double toDouble() const;
    // What a CURRENCY column is given: a whole amount as Long, else the nearest Double (which
    // fromVariant reads back exactly).
    Variant toVariant() const;

    // General text: the shortest exact decimal, up to 15 significant digits (rounded half away from
    // zero beyond them), no trailing zeros, no thousands separator, "-" for negative values:
    // "12.5", "-0.0001", "0".
    QString toString() const;
    // Fixed decimals (0 to 4), half away from zero, no thousands separator: format(2) of 1.005
    // gives "1.01", of -0.001 gives "0.00".
    QString format(int decimals) const;
    // A "0", "0.0", "0.00", "0.000" or "0.0000" pattern; anything else raises error 5.
    QString format(const QString& pattern) const;
    // Rounded to a number of places (0 to 4), half away from zero.
    Currency rounded(int decimals) const;

    Currency operator-() const;
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Multiplies by a whole number (overflow raises 6).
    Currency operator*(int64_t n) const;

    friend bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }
    friend std::strong_ordering operator<=>(Currency a, Currency b) { return a.m_units <=> b.m_units; }

private:
    int64_t m_units = 0;
};

// An SQL expression that gives a CURRENCY column's value as whole ten-thousandths, so that SUM()
// over it adds exactly: CAST(ROUND((expr) * 10000) AS INTEGER). Read the sum back with
// Currency::fromUnits.
QString currencyUnitsSql(const QString& expression);

} // namespace platform
