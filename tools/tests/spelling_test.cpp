// Amounts in words: the Arabic and English spelling of whole numbers, the amount with the company's
// currency names, and ToWords with its closing words, through the member as the host calls it.
#include "tools/words/Spelling.h"

#include "platform/core/error.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

using tools::words::SpellArabic;
using tools::words::SpellEnglish;

namespace {

struct Case
{
    const char* in;
    const char* out;
};

class SpellingTest : public toolstest::ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        company->exec(QStringLiteral("UPDATE SysInfo SET Currency1A = 'ريال', Currency1E = 'Riyal', "
                                     "Currency2A = 'هلله', Currency2E = 'Halal'"));
        handOver(t);
    }
    QString toWords(QString num, QString lang) { return t.ToWords(num, lang); }

    tools::TallexTools t;
};

} // namespace

TEST(Spelling, ArabicWholeNumbers)
{
    const Case cases[] = {
        {"21", "واحد وعشرون"},
        {"11", "إحدىعشر"},
        {"10", "عشرة"},
        {"20", "عشرون"},
        {"105", "مائة وخمسة"},
        {"1000", "ألف"},
        {"2000", "ألفين"},
        {"1234", "ألف ومئتان وأربعة وثلاثون"},
        {"3000", "ثلاثة ألف"},
        {"100000", "مائة ألف"},
        {"-5", "ناقص خمسة"},
        {"1001", "ألف وواحد"},
        {"2500", "ألفين وخمسمائة"},
        {"1000000", "واحد مليون"},
        {"2000000", "إثنين مليون"},
        {"1000001", "واحد مليون وواحد"},
        {"15000", "خمسةعشر ألف"},
        {"999", "تسعمائة وتسعة وتسعون"},
        {"  12.99 ", "اثناعشر"},
        {"0", ""},
        {"000", ""},
        {"", ""},
        // Every number word but the first carries its "و", after a scale word too.
        {"999999999999999999", "تسعمائة وتسعة وتسعون ديشليون وتسعمائة وتسعة وتسعون ترليون وتسعمائة وتسعة "
                               "وتسعون مليار وتسعمائة وتسعة وتسعون مليون وتسعمائة وتسعة وتسعون ألف "
                               "وتسعمائة وتسعة وتسعون"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpellArabic(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Spelling, EnglishWholeNumbers)
{
    const Case cases[] = {
        {"123", " one hundred twenty three"},
        {"40", " forty"},
        {"-5", " minus five"},
        {"1000", " one thousand"},
        {"7", " seven"},
        {"12", " twelve"},
        {"10", " ten"},
        {"19", " nineteen"},
        {"50", " fifty"},
        {"105", " one hundred five"},
        {"1000001", " one million one"},
        {"2000300", " two million three hundred"},
        {"0", ""},
        {"", ""},
        {"999999999999999",
         " nine hundred ninety nine trillion nine hundred ninety nine billion nine hundred "
         "ninety nine million nine hundred ninety nine thousand nine hundred ninety nine"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpellEnglish(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Spelling, NumbersBeyondTheScaleWordsFailInsteadOfAnsweringAWrongAmount)
{
    // Before, these answered "0" and the empty text, and the voucher printed a wrong amount.
    for (const char* digits : {"1234567890123456789", "0000000000000000000"}) {
        try {
            SpellArabic(QString::fromLatin1(digits));
            ADD_FAILURE() << digits;
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::err::Overflow);
        }
    }
    try {
        SpellEnglish(QStringLiteral("1000000000000000"));
        ADD_FAILURE();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), platform::err::Overflow);
    }
    // Leading zeros are no words: sixteen digits that read as a small number still spell.
    EXPECT_EQ(SpellEnglish(QStringLiteral("0000000000000005")), QStringLiteral(" five"));
    EXPECT_EQ(SpellArabic(QStringLiteral("000000000000000005")), QStringLiteral("خمسة"));
}

TEST_F(SpellingTest, ToWordsWithTheCompanyCurrencies)
{
    struct AmountCase
    {
        const char* num;
        const char* lang;
        const char* words;
    };
    const AmountCase cases[] = {
        {"12.50", "A", "اثناعشر ريال و خمسون هلله فقط لاغيره"},
        // One decimal digit is tenths: twelve and a half is fifty of the fractional unit.
        {"12.5", "A", "اثناعشر ريال و خمسون هلله فقط لاغيره"},
        {"12.05", "A", "اثناعشر ريال و خمسة هلله فقط لاغيره"},
        {"12.50", "E", " twelve Riyal and  fifty Halal Only"},
        {"0.25", "E", " twenty five Halal Only"},
        {"7", "E", " seven Riyal Only"},
        // Another language letter: Arabic words and currencies, joined in English, English closing.
        {"1.10", "X", "واحد ريال and عشرة هلله Only"},
        {"0", "A", " فقط لاغيره"},
        {"", "A", " فقط لاغيره"},
        {"0", "E", " Only"},
        {"   ", "E", " Only"},
        // A negative amount reads as negative in both languages.
        {"-5", "E", " minus five Riyal Only"},
        {"-5", "A", "ناقص خمسة ريال فقط لاغيره"},
        {"-0.25", "E", " minus twenty five Halal Only"},
        {"-1,040.5", "E", " minus one thousand forty Riyal and  fifty Halal Only"},
        // The digits an Arabic keyboard and locale give are digits.
        {"١٢٣", "A", "مائة وثلاثة وعشرون ريال فقط لاغيره"},
        {"۱۲۳", "E", " one hundred twenty three Riyal Only"},
        {"١٢٫", "E", " twelve Riyal Only"},
        {"٠.٥", "A", "خمسون هلله فقط لاغيره"},
        {".5", "E", " fifty Halal Only"},
        // An amount of zero has no sign, whatever its text.
        {"-0", "A", " فقط لاغيره"},
        {"-0", "E", " Only"},
        {"-0.00", "E", " Only"},
        {"-0.004", "A", " فقط لاغيره"},
        // More than two decimals: the amount as printed, rounded half away from zero, carries
        // included.
        {"0.999", "A", "واحد ريال فقط لاغيره"},
        {"0.999", "E", " one Riyal Only"},
        {"0.005", "E", " one Halal Only"},
        {"0.0049", "E", " Only"},
        {"12.345", "E", " twelve Riyal and  thirty five Halal Only"},
        {"12.3449999", "A", "اثناعشر ريال و أربعة وثلاثون هلله فقط لاغيره"},
        {"99.995", "E", " one hundred Riyal Only"},
        {"-0.995", "E", " minus one Riyal Only"},
        {"-0.015", "E", " minus two Halal Only"},
        {".999", "E", " one Riyal Only"},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(toWords(QString::fromUtf8(c.num), QString::fromUtf8(c.lang)), QString::fromUtf8(c.words))
            << c.num << " " << c.lang;
}

TEST_F(SpellingTest, TheCallersNumberAndLanguageComeBackCleaned)
{
    QString num = QStringLiteral(" 1,234.5 ");
    QString lang = QStringLiteral("a");
    EXPECT_EQ(t.ToWords(num, lang), QStringLiteral("ألف ومئتان وأربعة وثلاثون ريال و خمسون هلله فقط لاغيره"));
    EXPECT_EQ(num, QStringLiteral("1234.5")); // not padded to tenths
    EXPECT_EQ(lang, QStringLiteral("A"));
    num = QStringLiteral("١٬٢٣٤");
    lang = QStringLiteral("e");
    EXPECT_EQ(t.ToWords(num, lang), QStringLiteral(" one thousand two hundred thirty four Riyal Only"));
    EXPECT_EQ(num, QStringLiteral("1234"));
}

TEST_F(SpellingTest, TextThatIsNoPlainNumberIsRefusedNotSpelledAsAnotherAmount)
{
    // Each of these once spelled some other amount (or only the closing words) on a document.
    for (const char* text : {"5-", "1e5", "12a", "--5", "+5", "1.2.3", "-", ".", "5 5", "٫", "0x10", "١٢٣abc"}) {
        for (const char* language : {"A", "E"}) {
            QString num = QString::fromUtf8(text), lang = QString::fromLatin1(language);
            try {
                const QString words = t.ToWords(num, lang);
                ADD_FAILURE() << text << " " << language << " gave " << words.toStdString();
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.number(), platform::err::TypeMismatch) << text;
            }
            EXPECT_EQ(num, QString::fromUtf8(text)) << "the caller's number is left as it was";
        }
    }
}

TEST_F(SpellingTest, TheCurrencyNamesAreReadAtEveryCall)
{
    EXPECT_EQ(toWords(QStringLiteral("3"), QStringLiteral("E")), QStringLiteral(" three Riyal Only"));
    company->exec(QStringLiteral("UPDATE SysInfo SET Currency1E = 'Dinar'"));
    EXPECT_EQ(toWords(QStringLiteral("3"), QStringLiteral("E")), QStringLiteral(" three Dinar Only"));
}

TEST_F(SpellingTest, FailuresReachTheHost)
{
    // A failing lookup of the currency names fails the call.
    company->exec(QStringLiteral("ALTER TABLE SysInfo RENAME TO SysInfoGone"));
    try {
        toWords(QStringLiteral("5"), QStringLiteral("A"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error&) {
    }
    company->exec(QStringLiteral("ALTER TABLE SysInfoGone RENAME TO SysInfo"));
    // An amount too long for the words fails rather than print a wrong amount.
    try {
        toWords(QStringLiteral("12345678901234567890.5"), QStringLiteral("A"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), platform::err::Overflow);
    }
}
