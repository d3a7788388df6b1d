// Spelling: an amount written out in words, in Arabic or English, with the company's currency names
// and the closing words that printed vouchers and invoices carry.
#pragma once

#include "common/context.h"

#include <QString>

namespace tools::words {

// Closing words after the amount.
inline const QString ArabicClosing = QStringLiteral("فقط لاغيره");
inline const QString EnglishClosing = QStringLiteral("Only");

// The integer part of a decimal numeral (an optional leading "-", everything from the first "."
// on ignored) in Arabic words: units before tens, every word but the first joined to its "و",
// the scale words in the singular after their group. Zero and the empty text give the empty text;
// characters other than digits give no words but keep their place in the grouping. A text of 19
// characters or more is beyond the scale words and raises error 6 rather than answering a wrong
// amount.
QString SpellArabic(const QString& digits);

// A string of digits in English words, each word with a blank in front of it (so the answer starts
// with a blank); no "and" inside a number. A leading "-" reads " minus" before the words. A value of
// 0 (as ValNum reads it) gives the empty text; more than 15 significant digits raise error 6.
// Characters other than digits give no words.
QString SpellEnglish(const QString& digits);

// The amount with its currency names: Lang comes back in capitals and Num without its commas and
// surrounding blanks, its Arabic-Indic digits and separators as the digits 0 to 9, "." and ",". Anything else that is not a
// plain decimal number (an optional leading "-", digits, at most one ".") raises error 13 and
// leaves Num as it was. The words say the amount as it is printed: more than two decimals are
// rounded to two (half away from zero: 0.999 reads one of the main unit, 0.005 one of the
// fractional unit), and an amount of zero ("-0", "-0.001") has no sign. The integer part is the
// main unit, the decimal part a whole number of the fractional unit: two digits as written, a
// single digit as tenths (5 reads 50). Words in
// English when Lang is "E", otherwise in Arabic; joined with " و " when Lang is "A", " and "
// otherwise. The currency names are read from the first SysInfo row at every call; a failing
// lookup raises to the caller.
QString SpellAmount(const common::LibraryContext& ctx, QString& Num, QString& Lang);

// SpellAmount, a blank and the closing words ("فقط لاغيره" for "A", "Only" for any other letter).
QString ToWords(const common::LibraryContext& ctx, QString& Num, QString& Lang);

} // namespace tools::words
