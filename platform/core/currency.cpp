// Fixed-point money in ten-thousandths, with exact decimal text in and out.
#include "platform/core/currency.h"

#include "platform/core/error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {

[[noreturn]] void overflow()
{
    throw Error(err::Overflow, QStringLiteral("Overflow"));
}

int64_t checkedAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}

int64_t checkedMul(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}

// A decimal number as sign, digits and the power of ten of the last digit.
struct Decimal
{
    // Cleared by readNumber when the value is zero, so a zero never counts as negative.
    bool negative = false;
    std::string digits; // without leading zeros ("" for zero)
    int exponent = 0;   // value = digits * 10^exponent
};

// Ten-thousandths of a decimal, rounded half away from zero; false when out of range.
bool toUnits(const Decimal& d, int64_t& units)
{
    // Shift so that the last kept digit is the ten-thousandth.
    const int shift = d.exponent + 4; // digits * 10^shift ten-thousandths
    std::string kept = d.digits;
    bool roundUp = false;
    // A negative shift drops the digits below the ten-thousandth. Only the first dropped digit
    // decides the rounding, since a digit of at least '5' means the dropped part is at least half
    // a unit. Example "0.00005": digits "5", exponent -5, shift -1, so the one digit is dropped
    // with roundUp set, giving 1 unit.
    if (shift < 0) {
        const long drop = -long(shift);
        // More digits to drop than there are means the value is below 0.00005, so it becomes 0
        // with no rounding; "0.000005" has drop 2 over one digit.
        if (drop > long(kept.size())) {
            kept.clear();
        } else {
            roundUp = kept[kept.size() - size_t(drop)] >= '5';
            kept.resize(kept.size() - size_t(drop));
        }
    } else {
        // Zero keeps an empty string, so no zeros are appended however large its exponent.
        if (!kept.empty()) kept.append(size_t(shift), '0');
    }
    unsigned __int128 v = 0;
    for (char c : kept) {
        // Returning as soon as v passes 2^63 keeps v at most 2^63 before each step, so the 128-bit
        // accumulator cannot overflow however long the digit string is.
        v = v * 10 + unsigned(c - '0');
        if (v > (unsigned __int128)std::numeric_limits<int64_t>::max() + 1) return false;
    }
    if (roundUp) ++v;
    // A negative amount may reach 2^63 units, one more than the positive maximum, because
    // INT64_MIN has no positive counterpart.
    const unsigned __int128 limit =
        (unsigned __int128)std::numeric_limits<int64_t>::max() + (d.negative ? 1 : 0);
    if (v > limit) return false;
    // The negation is done in 128 bits, so 2^63 becomes INT64_MIN without signed overflow.
    units = d.negative ? int64_t(-(__int128)v) : int64_t(v);
    return true;
}

bool isDigit(QChar c)
{
    // ASCII digits only; any other character, Unicode digits included, ends the number.
    return c >= u'0' && c <= u'9';
}

// Reads a number at text[pos...]: sign, digits, ".", digits, exponent. Answers where it ended, or -1
// when no digit was read.
qsizetype readNumber(const QString& text, qsizetype pos, Decimal& out)
{
    qsizetype i = pos;
    // Reset first, so a failed read leaves no sign or digits from an earlier call.
    out = {};
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        out.negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    int fraction = 0;
    bool any = false;
    while (i < text.size() && isDigit(text[i])) {
        digits.push_back(char(text[i].unicode()));
        any = true;
        ++i;
    }
    // A '.' is consumed only when some digit was read before or after it: "+3." ends after the
    // point, while "." alone reads no digit and answers -1.
    if (i < text.size() && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < text.size() && isDigit(text[j])) {
            digits.push_back(char(text[j].unicode()));
            ++fraction;
            any = true;
            ++j;
        }
        if (any) i = j;
    }
    if (!any) return -1;
    int exp10 = 0;
    // D and d are exponent letters like E and e. The exponent belongs to the number only when a
    // digit follows its optional sign, so "1e" ends before the 'e'.
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
        qsizetype j = i + 1;
        bool negExp = false;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            negExp = text[j] == u'-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            long e = 0;
            while (j < text.size() && isDigit(text[j])) {
                // Digits past the cap are consumed but not added, which keeps e at most 999999 so
                // the int conversion cannot overflow.
                if (e < 100000) e = e * 10 + (text[j].unicode() - '0');
                ++j;
            }
            exp10 = int(negExp ? -e : e);
            i = j;
        }
    }
    const size_t firstNonZero = digits.find_first_not_of('0');
    out.digits = firstNonZero == std::string::npos ? std::string() : digits.substr(firstNonZero);
    // Trailing zeros stay in digits. Example "2.5E-3": digits "25", fraction 1, exp10 -3, so the
    // exponent is -4, which toUnits turns into 25 units.
    out.exponent = exp10 - fraction;
    // So "-0" and "-0.000" read as plain zero.
    if (out.digits.empty()) out.negative = false;
    return i;
}

bool isBlank(QChar c)
{
    // Only these four count as blanks; other whitespace is not skipped by leadingNumber.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

Currency Currency::fromInteger(int64_t whole)
{
    // Scaling by 10000 is checked, so a whole above 922337203685477 in size raises error 6.
    return fromUnits(checkedMul(whole, Scale));
}

Currency Currency::fromDouble(double value)
{
    // NaN and the infinities have no amount and raise error 6.
    if (!std::isfinite(value)) overflow();
    // Zero, -0.0 included, returns 0 without going through text.
    if (value == 0) return {};
    char buf[64];
    // Scientific format with no precision gives the shortest text that reads back as the same
    // double, with a sign and an 'e' exponent that readNumber accepts. Example 1.00005 gives
    // "1.00005e+00": digits "100005", exponent -5, and the dropped '5' rounds up to 10001 units.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    Decimal d;
    if (readNumber(text, 0, d) < 0) overflow();
    int64_t units = 0;
    // Doubles beyond the int64 range of ten-thousandths, such as 1e300, raise error 6.
    if (!toUnits(d, units)) overflow();
    return fromUnits(units);
}

Currency Currency::fromVariant(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
        return {};
    case Variant::Type::Null:
        throw Error(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    case Variant::Type::Long:
        return fromInteger(value.asLong());
    case Variant::Type::Double:
        return fromDouble(value.asDouble());
    case Variant::Type::Bool:
        // Yes is -1 and No is 0, so True becomes -10000 units.
        return fromInteger(value.asBool() ? -1 : 0);
    case Variant::Type::String: {
        Decimal d;
        // Blanks around the text are allowed, but the number must reach the end of the rest:
        // "12abc" stops early and raises 13, while a number that is too large raises 6.
        const QString t = value.asString().trimmed();
        const qsizetype end = readNumber(t, 0, d);
        if (end < 0 || end != t.size()) throw Error(err::TypeMismatch, QStringLiteral("Type mismatch"));
        int64_t units = 0;
        if (!toUnits(d, units)) overflow();
        return fromUnits(units);
    }
    // Bytes, and any type the switch does not list, fall through to Type mismatch.
    case Variant::Type::Bytes:
        break;
    }
    throw Error(err::TypeMismatch, QStringLiteral("Type mismatch"));
}

// Reads text as the String case of fromVariant does, but every failure answers nullopt instead of
// raising.
std::optional<Currency> Currency::parse(const QString& text)
{
    const QString t = text.trimmed();
    Decimal d;
    const qsizetype end = readNumber(t, 0, d);
    if (end < 0 || end != t.size()) return std::nullopt;
    int64_t units = 0;
    if (!toUnits(d, units)) return std::nullopt;
    return fromUnits(units);
}

Currency Currency::leadingNumber(const QString& text)
{
    // Blanks are skipped only before the number. The reader then stops at the first character that
    // cannot continue it, so "1,234" gives 1.
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    Decimal d;
    // No number, the empty text included, gives 0 rather than an error.
    if (readNumber(text, i, d) < 0) return {};
    int64_t units = 0;
    if (!toUnits(d, units)) overflow();
    return fromUnits(units);
}

double Currency::toDouble() const
{
    // The nearest double, which is not exact for most fractions.
    return double(m_units) / double(Scale);
}

Variant Currency::toVariant() const
{
    // Whole amounts go out as Long so they stay exact. The rest go out as the nearest double,
    // which fromDouble reads back through its shortest text.
    if (m_units % Scale == 0) return Variant(static_cast<long long>(m_units / Scale));
    return Variant(toDouble());
}

Currency Currency::rounded(int decimals) const
{
    // Places outside 0 to 4 raise error 5.
    if (decimals < 0 || decimals > 4)
        throw Error(err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    int64_t step = 1;
    // step is 10^(4 - decimals), so 100 for two places.
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    if (step == 1) return *this;
    const int64_t q = m_units / step;
    // C++ division truncates toward zero, so q is rounded toward zero and r carries the sign of
    // m_units.
    const int64_t r = m_units % step; // same sign as m_units
    int64_t whole = q;
    // Example 10050 (1.005) at two places: q is 100, r is 50, and 2*50 >= 100, so whole becomes
    // 101 and the result 10100. For -10050, whole becomes -101.
    if (2 * (r < 0 ? -r : r) >= step) whole += (m_units < 0 ? -1 : 1);
    return fromUnits(checkedMul(whole, step));
}

QString Currency::format(int decimals) const
{
    if (decimals < 0 || decimals > 4)
        throw Error(err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    // In 128 bits, so that rounding the largest amounts up cannot overflow.
    unsigned __int128 step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    const bool negative = m_units < 0;
    // Negating in 128 bits also covers INT64_MIN.
    unsigned __int128 abs = negative ? (unsigned __int128)(-(__int128)m_units) : (unsigned __int128)m_units;
    unsigned __int128 kept = abs / step;
    // Example INT64_MAX at two places: step 100 gives kept 92233720368547758 with remainder 7,
    // which is no round-up, so whole is 922337203685477 and frac 58.
    if (2 * (abs % step) >= step) ++kept; // half away from zero
    unsigned __int128 scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    const unsigned long long whole = (unsigned long long)(kept / scale);
    const unsigned long long frac = (unsigned long long)(kept % scale);
    QString s = QString::number(whole);
    // frac is padded with leading zeros, so 5 at two places reads "05". With no decimals, no point
    // is written.
    if (decimals > 0) s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    // The sign is set only when the rounded magnitude is not zero, so -0.0001 at two places prints
    // "0.00".
    if (negative && kept != 0) s.prepend(u'-');
    return s;
}

QString Currency::format(const QString& pattern) const
{
    if (pattern == QLatin1String("0")) return format(0);
    // The count of zeros after "0." gives the decimals, and the size limit of six caps it at four.
    if (pattern.startsWith(QLatin1String("0.")) && pattern.size() <= 6 &&
        pattern.mid(2).count(u'0') == pattern.size() - 2)
        return format(int(pattern.size() - 2));
    throw Error(err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

QString Currency::toString() const
{
    if (m_units == 0) return QStringLiteral("0");
    const bool negative = m_units < 0;
    // -(m_units + 1) cannot overflow, so the magnitude of INT64_MIN, 2^63, is formed in unsigned
    // arithmetic by adding the 1 back.
    const unsigned long long abs =
        negative ? (unsigned long long)(-(m_units + 1)) + 1ULL : (unsigned long long)m_units;
    // All digits of abs, the last four after the point.
    std::string digits = std::to_string(abs);
    int exponent = -4; // value = digits * 10^exponent
    // Beyond 15 digits the rest is cut, and the first cut digit rounds the kept 15 away from zero.
    // The exponent rises by the number cut. Example INT64_MAX: 19 digits, 4 cut, the 16th digit is
    // '5', so "922337203685477" becomes "922337203685478" with exponent 0.
    if (digits.size() > 15) {
        const size_t drop = digits.size() - 15;
        const bool up = digits[15] >= '5';
        digits.resize(15);
        exponent += int(drop);
        if (up) {
            int k = 14;
            // The carry runs through trailing nines. When all fifteen are nine, a leading '1' is
            // added, giving sixteen digits.
            while (k >= 0 && digits[size_t(k)] == '9') {
                digits[size_t(k)] = '0';
                --k;
            }
            if (k < 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[size_t(k)];
        }
    }
    // Drop trailing zeros of the fraction.
    while (exponent < 0 && digits.size() > 1 && digits.back() == '0') {
        // At least one digit stays. Example 125000 loses three zeros and becomes "125" with
        // exponent -1, which prints as "12.5".
        digits.pop_back();
        ++exponent;
    }
    std::string out;
    if (exponent >= 0) {
        out = digits + std::string(size_t(exponent), '0');
    } else {
        const size_t fracLen = size_t(-exponent);
        // Leading zeros make sure a digit stands before the point: 1 unit becomes "00001", then
        // "0.0001".
        if (digits.size() <= fracLen) digits.insert(0, fracLen - digits.size() + 1, '0');
        out = digits.substr(0, digits.size() - fracLen) + '.' + digits.substr(digits.size() - fracLen);
    }
    QString s = QString::fromLatin1(out.data(), int(out.size()));
    if (negative) s.prepend(u'-');
    return s;
}

Currency Currency::operator-() const
{
    // INT64_MIN has no positive counterpart, so negating it raises error 6.
    if (m_units == std::numeric_limits<int64_t>::min()) overflow();
    return fromUnits(-m_units);
}

Currency Currency::operator+(Currency o) const
{
    return fromUnits(checkedAdd(m_units, o.m_units));
}

Currency Currency::operator-(Currency o) const
{
    int64_t r = 0;
    if (__builtin_sub_overflow(m_units, o.m_units, &r)) overflow();
    return fromUnits(r);
}

Currency Currency::operator*(int64_t n) const
{
    return fromUnits(checkedMul(m_units, n));
}

QString currencyUnitsSql(const QString& expression)
{
    // The parentheses make the multiplication apply to the whole expression: "a + b" becomes (a +
    // b) * 10000.
    return QStringLiteral("CAST(ROUND((%1) * 10000) AS INTEGER)").arg(expression);
}

} // namespace platform
