// The classic conversions.
#include "platform/core/conversions.h"
#include "platform/core/error.h"

#include <QRegularExpression>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

namespace {

// strtod follows the process's numeric locale, which the application takes from the environment
// (a "," decimal point under many of them); numbers here always use ".".
double strtodC(const char* text, char** end)
{
    // The C locale is made once, on the first call, and kept for the life of the process, so every
    // later call reads "." as the decimal point without building it again.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, cLocale);
}

// Only space, tab, line feed and carriage return count; any other character, a non-breaking space
// included, is kept and ends Val's number.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Parses the whole trimmed text as a number ("." decimal point, optional sign and exponent,
// "," between digits read as a thousands separator). False when it is not one.
bool parseStrict(const QString& text, double& out)
{
    // Trimming removes only the blanks at the ends; a blank inside stays in the text, strtod stops
    // there and the end check below fails, so "1 2" is no number.
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    std::string s;
    s.reserve(t.size());
    bool digits = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A comma is dropped only after a digit and before a digit: "1,234" becomes "1234" and
        // "1,2,3" becomes "123", while ",5" and "1," keep the comma and fail the end check.
        if (c == u',' && digits && i + 1 < t.size() && t.at(i + 1).isDigit()) continue;
        if (c.isDigit()) digits = true;
        // Any non-ASCII character, a non-Latin digit included, makes the text no number.
        if (c.unicode() > 127) return false;
        // D or d becomes the exponent E, so "1.5D3" reads as 1500.
        s.push_back(c == u'D' || c == u'd' ? 'E' : char(c.unicode()));
    }
    // A sign or a point alone ("+", "-", ".") has no digit and is no number.
    if (!digits) return false;
    const char* begin = s.c_str();
    if (*begin == '+') ++begin;
    char* end = nullptr;
    out = strtodC(begin, &end);
    // Anything strtod leaves unread fails the text, so "12abc" is no number.
    if (end != s.c_str() + s.size()) return false;
    // strtod also takes "inf", "nan" and hex floats; the classic conversions did not.
    for (char ch : s)
        if (ch == 'x' || ch == 'X' || ch == 'n' || ch == 'N' || ch == 'i' || ch == 'I') return false;
    return true;
}

// Empty is 0, and True is -1 as data files store it. Null raises InvalidUseOfNull. Bytes raise
// TypeMismatch, and so does text that parseStrict refuses.
double numberOf(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        return 0;
    case Variant::Type::Null:
        throw Error(err::InvalidUseOfNull);
    case Variant::Type::Long:
        return double(v.asLong());
    case Variant::Type::Double:
        return v.asDouble();
    case Variant::Type::Bool:
        return v.asBool() ? -1 : 0;
    case Variant::Type::String: {
        double d = 0;
        if (!parseStrict(v.asString(), d)) throw Error(err::TypeMismatch);
        return d;
    }
    case Variant::Type::Bytes:
        throw Error(err::TypeMismatch);
    }
    return 0;
}

template <typename T> T roundedInto(const Variant& v)
{
    // It rounds half to even first and checks the range after: CInt of 2.5 is 2 and of 3.5 is 4,
    // while 32767.5 rounds to 32768 and raises Overflow. The negated test also raises for NaN,
    // which fails both comparisons.
    const double r = roundHalfEven(numberOf(v));
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        throw Error(err::Overflow);
    return static_cast<T>(r);
}

} // namespace

// Non-ASCII characters become '\x01', which no branch below accepts, so reading stops there.
// Dropping blanks first makes "1 2 3" read as 123.
double Val(const QString& text)
{
    // Blanks are dropped wherever they stand, then the longest numeric prefix is read.
    std::string s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (isBlank(c)) continue;
        s.push_back(c.unicode() < 128 ? char(c.unicode()) : '\x01');
    }
    size_t i = 0;
    // After "&H" or "&O", digits are read until the first one outside the base: "&HFF" is 255 and
    // "&O178" is 15. Any other letter after "&" gives 0, and so does a bare "&H".
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = char(std::toupper(static_cast<unsigned char>(s[1])));
        int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (base) {
            long long value = 0;
            for (i = 2; i < s.size(); ++i) {
                const int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                              : (base == 16 && std::isxdigit(static_cast<unsigned char>(s[i])))
                                  ? std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 10
                                  : -1;
                if (d < 0 || d >= base) break;
                value = value * base + d;
            }
            return double(value);
        }
        return 0;
    }
    std::string num;
    // Only one leading sign is taken; "--1" has no digits after it and gives 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            num.push_back(s[i]);
            digits = true;
        } else if (s[i] == '.' && !point) {
            num.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    // The exponent is appended only when digits follow it: "1.5D2" is 150, while "12e" and "12e+"
    // are both 12.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        const size_t firstDigit = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            exp.push_back(s[j++]);
        if (j > firstDigit) num += exp;
    }
    return strtodC(num.c_str(), nullptr);
}

// Numbers go through numberOf and text through the lenient text Val; Null, Empty and any other
// kind give 0, and nothing here raises for text.
double Val(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.isNumeric()) return numberOf(v);
    if (v.isString()) return Val(v.asString());
    return 0;
}

double roundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, which by default is to nearest even: 0.5 gives
    // 0, 1.5 gives 2 and -2.5 gives -2.
    return std::nearbyint(x);
} // default rounding mode: to even

int16_t CInt(const Variant& v)
{
    return roundedInto<int16_t>(v);
}
int32_t CLng(const Variant& v)
{
    return roundedInto<int32_t>(v);
}
double CDbl(const Variant& v)
{
    return numberOf(v);
}

bool CBool(const Variant& v)
{
    // "True" and "False" are tested before the strict number parse, so "true" is true, "1" is
    // true, and "abc" or the empty text raises TypeMismatch.
    if (v.isString()) {
        const QString t = v.asString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    }
    return numberOf(v) != 0;
}

// Unlike CBool, text goes through the lenient Val, so "12abc" is true and "abc" is false instead
// of raising. Bytes are decoded as UTF-8 and read the same way.
bool nonZero(const Variant& v, bool absent)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return absent;
    case Variant::Type::Bool:
        return v.asBool();
    case Variant::Type::Long:
        return v.asLong() != 0;
    case Variant::Type::Double:
        return v.asDouble() != 0;
    case Variant::Type::String: {
        const QString t = v.asString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        return Val(t) != 0;
    }
    case Variant::Type::Bytes:
        return Val(QString::fromUtf8(v.asBytes())) != 0;
    }
    return absent;
}

QString CStr(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        return {};
    case Variant::Type::Null:
        throw Error(err::InvalidUseOfNull);
    case Variant::Type::Long:
        return QString::number(v.asLong());
    case Variant::Type::Double: {
        const double d = v.asDouble();
        // A whole double below 1e15 prints without decimals (3.0 gives "3"). Any other double
        // prints with 15 significant digits and an upper-case exponent, so 1e20 gives "1E+20".
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<long long>(d));
        QString s = QString::number(d, 'g', 15);
        s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
        return s;
    }
    case Variant::Type::Bool:
        return boolText(v.asBool());
    case Variant::Type::String:
        return v.asString();
    case Variant::Type::Bytes:
        return QString::fromUtf8(v.asBytes());
    }
    return {};
}

Variant Nz(const Variant& v, const Variant& replacement)
{
    return (v.isNull() || v.isEmpty()) ? replacement : v;
}

double roundDecimal(double value, int places)
{
    if (!std::isfinite(value)) return value;
    // The shortest text that reads back as this double is the number a person typed.
    char buf[64];
    // Worked case 1.005 at 2 places: the text is "1.005e+00", so exponent 0 and digits "1005".
    // Keep is 0+1+2=3, and digits[3] is '5', so "100" rounds up to "101", giving "1.01e0", which
    // reads back as 1.01.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (size_t k = 0; k < e; ++k)
        if (sci[k] != '.') digits.push_back(sci[k]);
    // digits d0 d1 d2 ... stand for d0.d1d2... * 10^exponent; keep (exponent + 1 + places) digits.
    const long keep = long(exponent) + 1 + places;
    // Too small to reach the kept places (0.0004 at 2 places has keep -1), so it is zero with the
    // sign kept.
    if (keep < 0) return negative ? -0.0 : 0.0;
    // The value already has no more digits than are kept, so it returns unchanged.
    if (keep >= long(digits.size())) return value;
    bool up = digits[size_t(keep)] >= '5';
    std::string kept = digits.substr(0, size_t(keep));
    int exp2 = exponent;
    if (up) {
        int k = int(kept.size()) - 1;
        // The carry runs over the 9s: 9.995 at 2 places keeps "999", which becomes "000". A '1' is
        // then put in front and the exponent rises, giving "1.000e1", which is 10. A kept text
        // that is empty (0.005: keep 0) becomes "1e-2", which is 0.01.
        while (k >= 0 && kept[size_t(k)] == '9') {
            kept[size_t(k)] = '0';
            --k;
        }
        if (k < 0) {
            kept.insert(kept.begin(), '1');
            ++exp2;
        } else {
            kept[size_t(k)]++;
        }
    }
    if (kept.empty()) kept = "0";
    std::string text =
        (negative ? "-" : "") + kept.substr(0, 1) + "." + kept.substr(1) + "e" + std::to_string(exp2);
    // A single kept digit is written without a trailing point, as "1e-2".
    if (kept.size() == 1) text = (negative ? "-" : "") + kept + "e" + std::to_string(exp2);
    return strtodC(text.c_str(), nullptr);
}

QString formatNumber(double value, int decimals, bool thousands)
{
    const double r = roundDecimal(value, decimals);
    // It formats the absolute value and adds the sign last, only when some nonzero digit shows, so
    // -0.001 at 2 decimals gives "0.00".
    QString s = QString::number(std::fabs(r), 'f', decimals);
    if (thousands) {
        int point = s.indexOf(u'.');
        if (point < 0) point = s.size();
        // Commas go every three digits leftward from the point, never in front: "1234567.89" gives
        // "1,234,567.89", while "123.00" is unchanged.
        for (int k = point - 3; k > 0; k -= 3)
            s.insert(k, u',');
    }
    if (r < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")))) s.prepend(u'-');
    return s;
}

QString formatAmount(double value, int decimalSetting)
{
    return formatNumber(value, decimalSetting == 0 ? 2 : 3, true);
}

QString Format(const Variant& v, const QString& pattern)
{
    if (v.isNull() || v.isEmpty()) return {};
    double d = 0;
    if (v.isString()) {
        if (!parseStrict(v.asString(), d))
            return v.asString(); // text that is no number is shown as it stands
    } else {
        d = numberOf(v);
    }
    if (pattern.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0 || pattern.isEmpty())
        return CStr(Variant(d));
    const int point = pattern.indexOf(u'.');
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString decPart = point < 0 ? QString() : pattern.mid(point + 1);
    // '#' counts as a fixed decimal just as '0' does, so "0.##" always shows two decimals.
    const int decimals = int(decPart.count(u'0') + decPart.count(u'#'));
    const bool thousands = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    QString s = formatNumber(d, decimals, thousands);
    // Zero padding of the whole part ("0000").
    const bool negative = s.startsWith(u'-');
    if (negative) s.remove(0, 1);
    int intLen = s.indexOf(u'.');
    if (intLen < 0) intLen = s.size();
    // Zero padding applies only without separators: "0000" with 7 gives "0007".
    if (!thousands && intLen < minInt) s.prepend(QString(minInt - intLen, u'0'));
    // With no '0' before the point, a lone leading zero is dropped: "#.##" with 0.5 gives ".50".
    if (minInt == 0 && s.startsWith(QLatin1String("0")) && intLen == 1 && decimals > 0) s.remove(0, 1);
    return negative ? u'-' + s : s;
}

} // namespace platform
