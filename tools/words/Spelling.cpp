// Spelling: the word tables and the steps that turn an amount into words.
#include "tools/words/Spelling.h"

#include "common/data_helpers.h"
#include "platform/core/error.h"

#include <QRegularExpression>
#include <array>

namespace tools::words {

namespace {

// Arabic words by digit value 1 to 9 (index 0 unused). The teens are written as one word.
const std::array<QString, 10> ArOnes = {QString(),
                                        QStringLiteral("واحد"),
                                        QStringLiteral("إثنين"),
                                        QStringLiteral("ثلاثة"),
                                        QStringLiteral("أربعة"),
                                        QStringLiteral("خمسة"),
                                        QStringLiteral("ستة"),
                                        QStringLiteral("سبعة"),
                                        QStringLiteral("ثمانية"),
                                        QStringLiteral("تسعة")};
const std::array<QString, 10> ArTens = {QString(),
                                        QStringLiteral("عشرة"),
                                        QStringLiteral("عشرون"),
                                        QStringLiteral("ثلاثون"),
                                        QStringLiteral("أربعون"),
                                        QStringLiteral("خمسون"),
                                        QStringLiteral("ستون"),
                                        QStringLiteral("سبعون"),
                                        QStringLiteral("ثمانون"),
                                        QStringLiteral("تسعون")};
const std::array<QString, 10> ArTeens = {QString(),
                                         QStringLiteral("إحدىعشر"),
                                         QStringLiteral("اثناعشر"),
                                         QStringLiteral("ثلاثةعشر"),
                                         QStringLiteral("أربعةعشر"),
                                         QStringLiteral("خمسةعشر"),
                                         QStringLiteral("ستةعشر"),
                                         QStringLiteral("سبعةعشر"),
                                         QStringLiteral("ثمانيةعشر"),
                                         QStringLiteral("تسعةعشر")};
const std::array<QString, 10> ArHundreds = {QString(),
                                            QStringLiteral("مائة"),
                                            QStringLiteral("مئتان"),
                                            QStringLiteral("ثلاثمائة"),
                                            QStringLiteral("أربعمائة"),
                                            QStringLiteral("خمسمائة"),
                                            QStringLiteral("ستمائة"),
                                            QStringLiteral("سبعمائة"),
                                            QStringLiteral("ثمانمائة"),
                                            QStringLiteral("تسعمائة")};
// By group of three digits counted from the right (index 0 and 1 unused).
const std::array<QString, 7> ArScale = {QString(),
                                        QString(),
                                        QStringLiteral("ألف"),
                                        QStringLiteral("مليون"),
                                        QStringLiteral("مليار"),
                                        QStringLiteral("ترليون"),
                                        QStringLiteral("ديشليون")};
const QString ArAnd = QStringLiteral("و");
const QString ArMinus = QStringLiteral("ناقص");
const QString ArTwoThousand = QStringLiteral("ألفين");

const std::array<const char*, 10> EnOnes = {"",     "one", "two",   "three", "four",
                                            "five", "six", "seven", "eight", "nine"};
const std::array<const char*, 10> EnTeens = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const std::array<const char*, 10> EnTens = {"",      "",      "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};
const std::array<const char*, 6> EnScale = {"", "", " thousand", " million", " billion", " trillion"};

// The value of "1" to "9"; 0 for "0" and for every other character (no digit value).
int digitValue(QChar c)
{
    return c >= QLatin1Char('1') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

[[noreturn]] void tooLong(const char* who)
{
    throw platform::Error(platform::err::Overflow, QStringLiteral("Amount too long to spell"),
                          QString::fromLatin1(who));
}

// Every run of blanks that holds two or more becomes one blank.
QString collapseBlanks(QString t)
{
    for (;;) {
        const int at = int(t.indexOf(QLatin1String("  ")));
        if (at < 0) return t;
        int from = at;
        while (from > 0 && t.at(from - 1) == QLatin1Char(' '))
            --from;
        int to = at;
        while (to < t.size() && t.at(to) == QLatin1Char(' '))
            ++to;
        t.replace(from, to - from, QStringLiteral(" "));
    }
}

// The amount with what an Arabic keyboard or locale gives (Arabic-Indic and Eastern Arabic-Indic
// digits, the Arabic decimal separator) read as what it is. Anything but an optional "-", digits and
// one "." is no amount: spelling it would print some other amount on the document.
QString plainAmount(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            out += QLatin1Char(char('0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            out += QLatin1Char(char('0' + (u - 0x06F0)));
        else if (u == 0x066B) // the Arabic decimal separator
            out += QLatin1Char('.');
        else
            out += c;
    }
    static const QRegularExpression plain(QStringLiteral("^-?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!plain.match(out).hasMatch())
        throw platform::Error(platform::err::TypeMismatch, QStringLiteral("Type mismatch"),
                              QStringLiteral("SpellAmount"));
    return out;
}

QString currencyName(const common::LibraryContext& ctx, const char* column)
{
    QString condition;
    return common::GetFieldValue(ctx, QStringLiteral("SysInfo"), QString::fromLatin1(column), condition);
}

// A plain amount (as plainAmount answers it) as the document prints it: more than two decimals
// rounded to two, half away from zero, on the digits themselves so that no binary fraction moves
// the half. An amount that is zero loses its sign. Fewer decimals stay as written.
QString roundedToCents(const QString& amount)
{
    const bool negative = amount.startsWith(QLatin1Char('-'));
    const QString body = negative ? amount.mid(1) : amount;
    const int dot = int(body.indexOf(QLatin1Char('.')));
    QString integerPart = dot < 0 ? body : body.left(dot);
    QString decimalPart = dot < 0 ? QString() : body.mid(dot + 1);
    if (decimalPart.size() > 2) {
        const bool up = decimalPart.at(2) >= QLatin1Char('5');
        decimalPart.truncate(2);
        if (up) {
            QString digits = integerPart + decimalPart;
            int i = int(digits.size()) - 1;
            for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
                digits[i] = QLatin1Char('0');
            if (i >= 0)
                digits[i] = QChar(digits.at(i).unicode() + 1);
            else
                digits.prepend(QLatin1Char('1'));
            integerPart = digits.left(digits.size() - 2);
            decimalPart = digits.right(2);
        }
    }
    const QString all = integerPart + decimalPart;
    if (all.count(QLatin1Char('0')) == all.size()) return QStringLiteral("0");
    QString out = negative ? QStringLiteral("-") : QString();
    out += integerPart;
    if (dot >= 0) out += QLatin1Char('.') + decimalPart;
    return out;
}

} // namespace

QString SpellArabic(const QString& digits)
{
    QString s = digits.trimmed();
    const int dot = int(s.indexOf(QLatin1Char('.')));
    if (dot >= 0) s.truncate(dot);
    const int n = int(s.size());
    // Beyond the sixth group there is no scale word.
    if (n >= 19) tooLong("SpellArabic");

    auto at = [&](int i) { return s.at(i - 1); }; // positions count from 1
    QString t;
    for (int i = n; i >= 1; --i) {
        const QChar c = at(i);
        const int d = digitValue(c);
        const int place = (n - i) % 3;
        QString piece;
        if (place == 2 && d) {
            piece = ArAnd + QLatin1Char(' ') + ArHundreds[d];
        } else if (place == 1 && d) {
            piece = ArAnd + QLatin1Char(' ') + ArTens[d];
        } else if (place == 0) {
            if (i != n) {
                // The units digit of a higher group: its scale word follows the group unless the
                // whole group is zeros (or the sign).
                bool words = false;
                for (int k = i; k >= 1 && k >= i - 2; --k)
                    if (at(k) != QLatin1Char('0') && at(k) != QLatin1Char('-')) words = true;
                if (words) t = ArScale[(n - i) / 3 + 1] + QLatin1Char(' ') + t.trimmed();
            }
            if (d) {
                piece = ArAnd + QLatin1Char(' ') + ArOnes[d];
                if (i > 1) {
                    const QChar tensChar = at(i - 1);
                    if (tensChar == QLatin1Char('1')) {
                        piece = ArAnd + QLatin1Char(' ') + ArTeens[d];
                        --i;
                    } else if (digitValue(tensChar) >= 2) {
                        piece = QStringLiteral("  ") + ArAnd + QLatin1Char(' ') + ArOnes[d] +
                                QLatin1Char(' ') + ArAnd + QLatin1Char(' ') + ArTens[digitValue(tensChar)];
                        --i;
                    }
                }
            }
        }
        if (i == 1 && at(1) == QLatin1Char('-')) {
            piece = ArMinus;
            const QString trimmed = t.trimmed();
            if (trimmed.startsWith(ArAnd)) t = trimmed.mid(1);
        }
        if (!piece.isEmpty()) t = piece.trimmed() + QStringLiteral("  ") + t;
    }

    // A leading one thousand is the bare scale word, a leading two thousand the dual.
    const QString oneThousand = ArAnd + QLatin1Char(' ') + ArOnes[1] + QStringLiteral("  ") + ArScale[2];
    const QString twoThousand = ArAnd + QLatin1Char(' ') + ArOnes[2] + QStringLiteral("  ") + ArScale[2];
    if (t.trimmed().startsWith(oneThousand))
        t = ArAnd + QLatin1Char(' ') + ArScale[2] + QLatin1Char(' ') + t.mid(12);
    if (t.trimmed().startsWith(twoThousand))
        t = QLatin1Char(' ') + ArTwoThousand + QLatin1Char(' ') + t.mid(13);

    t = collapseBlanks(t.trimmed());
    // The conjunction is written joined to the word after it.
    for (int at = int(t.indexOf(ArAnd + QLatin1Char(' '))); at >= 0;
         at = int(t.indexOf(ArAnd + QLatin1Char(' ')))) {
        t = t.left(at + 1).trimmed() + t.mid(at + 2).trimmed();
    }
    if (t.endsWith(ArAnd)) t.chop(1);
    if (t.startsWith(ArAnd)) t.remove(0, 1);
    return t;
}

QString SpellEnglish(const QString& digits)
{
    QString s = digits.trimmed();
    if (s.startsWith(QLatin1Char('-'))) {
        const QString words = SpellEnglish(s.mid(1));
        return words.isEmpty() ? words : QStringLiteral(" minus") + words;
    }
    if (common::ValNum(s) == 0) return {};
    while (s.size() % 3 != 0)
        s.prepend(QLatin1Char('0'));

    QString result;
    const int groups = int(s.size()) / 3;
    for (int g = 1; g <= groups; ++g) {
        const QString three = s.mid(s.size() - 3 * g, 3);
        if (three == QLatin1String("000")) continue;
        const QChar h = three.at(0), tens = three.at(1), u = three.at(2);
        QString words;
        if (digitValue(h))
            words += QLatin1Char(' ') + QLatin1String(EnOnes[digitValue(h)]) + QLatin1String(" hundred");
        if (tens == QLatin1Char('1')) {
            if (u.isDigit() && u.unicode() < 128)
                words += QLatin1Char(' ') + QLatin1String(EnTeens[u.unicode() - '0']);
        } else if (digitValue(tens) >= 2) {
            words += QLatin1Char(' ') + QLatin1String(EnTens[digitValue(tens)]);
        }
        if (digitValue(u) && tens != QLatin1Char('1'))
            words += QLatin1Char(' ') + QLatin1String(EnOnes[digitValue(u)]);
        if (words.isEmpty()) continue;
        // Beyond trillions there is no scale word.
        if (g >= 6) tooLong("SpellEnglish");
        result = g == 1 ? words : words + QLatin1String(EnScale[g]) + result;
    }
    return result;
}

QString SpellAmount(const common::LibraryContext& ctx, QString& Num, QString& Lang)
{
    Lang = Lang.toUpper();
    // The Arabic thousands separator is a separator as "," is.
    const QString cleaned = QString(Num).remove(QLatin1Char(',')).remove(QChar(0x066C)).trimmed();
    if (cleaned.isEmpty()) {
        Num = cleaned;
        return {};
    }
    Num = plainAmount(cleaned);
    // The words say the amount the document prints beside them (Num itself stays as given).
    const QString amount = roundedToCents(Num);

    const int dot = int(amount.indexOf(QLatin1Char('.')));
    const QString integerPart = dot < 0 ? amount : amount.left(dot);
    QString decimalPart = dot < 0 ? QString() : amount.mid(dot + 1);
    // One decimal digit is tenths of the main unit: 12.5 is fifty of the fractional unit.
    if (decimalPart.size() == 1 && decimalPart.at(0).isDigit()) decimalPart += QLatin1Char('0');

    const bool english = Lang == QLatin1String("E");
    auto spell = [english](const QString& part) { return english ? SpellEnglish(part) : SpellArabic(part); };
    QString integerWords = spell(integerPart);
    QString decimalWords = spell(decimalPart);
    // Less than one unit below zero: the sign has no integer words to stand before in English.
    if (english && integerWords.isEmpty() && !decimalWords.isEmpty() && integerPart.startsWith(QLatin1Char('-')))
        decimalWords = QStringLiteral(" minus") + decimalWords;
    if (!decimalWords.isEmpty())
        decimalWords += QLatin1Char(' ') + currencyName(ctx, english ? "Currency2E" : "Currency2A");
    if (!integerWords.isEmpty())
        integerWords += QLatin1Char(' ') + currencyName(ctx, english ? "Currency1E" : "Currency1A");

    if (!integerWords.isEmpty() && !decimalWords.isEmpty()) {
        const QString conjunction =
            Lang == QLatin1String("A") ? QStringLiteral(" و ") : QStringLiteral(" and ");
        return integerWords + conjunction + decimalWords;
    }
    return integerWords.isEmpty() ? decimalWords : integerWords;
}

QString ToWords(const common::LibraryContext& ctx, QString& Num, QString& Lang)
{
    const QString words = SpellAmount(ctx, Num, Lang);
    return words + QLatin1Char(' ') + (Lang == QLatin1String("A") ? ArabicClosing : EnglishClosing);
}

} // namespace tools::words
