// The classic conversions: Val, CInt/CLng, CBool, CStr, formatting and decimal rounding.
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QFile>
#include <QProcess>
#include <clocale>
#include <cmath>
#include <cstdlib>

using namespace platform;

// Val is expected to stop at the first character that cannot continue a number, and to answer 0
// when none starts the text. It skips blanks even inside the number and reads &H and &O prefixes
// as hexadecimal and octal.
TEST(Val, ReadsTheLongestNumericPrefix)
{
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"1234.5", 1234.5}, // "1,234.5" once the caller has removed the commas
        {"1,234.5", 1},     // a comma ends the number
        {" 12 34", 1234},   // blanks are skipped anywhere
        {"\t7\n8", 78},     {"12abc", 12},  {"", 0},      {"abc", 0}, {"-.5e2", -50}, {"+3", 3},
        {"1.5.2", 1.5},     {"2E3x", 2000}, {"2D2", 200}, {"1e", 1}, // an exponent without digits is not part
                                                                     // of the number
        {"&H1F", 31},       {"&O17", 15},   {"-", 0},     {".", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Val, DecimalPointIsAlwaysADot)
{
    // Only Qt's default locale changes here. A failed EXPECT does not leave the test, so the reset
    // to the C locale below always runs.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("3.25")), 3.25);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("3,25")), 3);
    QLocale::setDefault(QLocale::c());
}

// The application takes the process's C locale from the environment, and many locales read ","
// as the decimal point. Numbers here must not follow it: a small locale of that kind is compiled
// for the test and set for the whole process while the conversions run.
TEST(Val, DecimalPointIsAlwaysADotUnderACommaProcessLocale)
{
    testkit::TempDir dir;
    QFile source(dir.file(QStringLiteral("comma.def")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // The definition gives LC_NUMERIC a ',' decimal point and a '.' thousands separator, the
    // reverse of what the conversions must use.
    source.write("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    source.close();
    QProcess localedef;
    // -c writes the locale even when there are warnings, and the ASCII character map is enough for
    // a numeric-only definition. The output goes into the temporary directory.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), source.fileName(), QStringLiteral("-f"),
                     QStringLiteral("ANSI_X3.4-1968"), dir.file(QStringLiteral("xx_COMMA"))});
    // If localedef is missing, takes more than 30 seconds or writes no LC_NUMERIC, the test is
    // skipped rather than failed.
    if (!localedef.waitForFinished(30000) || !QFile::exists(dir.file(QStringLiteral("xx_COMMA/LC_NUMERIC"))))
        GTEST_SKIP() << "localedef cannot compile a locale here";
    // Both values are saved before anything changes. setlocale's answer is copied into a
    // std::string because the next setlocale call may overwrite the text it points to.
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // LOCPATH makes the C library look for "xx_COMMA" in the temporary directory.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    const bool set = std::setlocale(LC_NUMERIC, "xx_COMMA") != nullptr;
    // Restore is declared after the values it refers to, so it is destroyed first. It puts
    // LC_NUMERIC and LOCPATH back on every exit: a skip, a failed ASSERT or the normal end.
    struct Restore
    {
        const std::string& numeric;
        const QByteArray& locPath;
        ~Restore()
        {
            std::setlocale(LC_NUMERIC, numeric.c_str());
            // A null QByteArray means LOCPATH was not set before, so it is unset again rather than
            // set to empty.
            if (locPath.isNull())
                qunsetenv("LOCPATH");
            else
                qputenv("LOCPATH", locPath);
        }
    } restore{oldNumeric, oldLocPath};
    // Skipping after Restore exists still undoes the LOCPATH change.
    if (!set) GTEST_SKIP() << "the compiled locale cannot be set";
    // strtod follows the process locale, so stopping at the '.' proves the comma locale is in
    // force before the real checks run.
    ASSERT_EQ(std::strtod("3.25", nullptr), 3.0); // the locale really reads "," as the point

    EXPECT_DOUBLE_EQ(Val(QStringLiteral("3.25")), 3.25);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("-.5e2")), -50);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("3,25")), 3);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1,234.5")), 1234.5);
    // Halves still go to the even neighbour under this locale (2.5 gives 2, 3.5 gives 4), and
    // formatNumber still groups with ',' and writes '.' for the point.
    EXPECT_EQ(CInt(QStringLiteral("2.5")), 2);
    EXPECT_EQ(CInt(QStringLiteral("3.5")), 4);
    EXPECT_EQ(formatNumber(1234.5, 2), QStringLiteral("1,234.50"));
    EXPECT_DOUBLE_EQ(roundDecimal(2.675, 2), 2.68);
}

// CInt and CLng round halves to the even neighbour and raise 6 when the rounded value leaves their
// range: 32767.4 passes, while 32767.5 rounds to 32768 and fails.
TEST(CIntCLng, RoundHalfToEvenAndOverflow)
{
    struct Case
    {
        Variant in;
        int expected;
    } ints[] = {{0.5, 0},       {1.5, 2},         {2.5, 2},         {-0.5, 0},      {-1.5, -2},
                {2.51, 3},      {"3.5", 4},       {" 12 ", 12},     {true, -1},     {Variant(), 0},
                {32767, 32767}, {-32768, -32768}, {32767.4, 32767}, {"1,234", 1234}};
    for (const auto& c : ints)
        EXPECT_EQ(CInt(c.in), c.expected) << c.in.text().toStdString();

    EXPECT_EQ(testkit::errorOf([] { CInt(32767.5); }), err::Overflow); // rounds to 32768
    EXPECT_EQ(testkit::errorOf([] { CInt(-32769); }), err::Overflow);
    EXPECT_EQ(testkit::errorOf([] { CInt("abc"); }), err::TypeMismatch);
    // Empty text is a type mismatch, while an Empty Variant converts to 0.
    EXPECT_EQ(testkit::errorOf([] { CInt(""); }), err::TypeMismatch);
    EXPECT_EQ(testkit::errorOf([] { CInt(Variant::null()); }), err::InvalidUseOfNull);

    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    EXPECT_EQ(CLng(100000.5), 100000);
    // 2147483647.5 lies between the odd 2147483647 and the even 2147483648, so it rounds up and
    // overflows; 100000.5 rounds down to the even 100000.
    EXPECT_EQ(testkit::errorOf([] { CLng(2147483647.5); }), err::Overflow);
    EXPECT_EQ(testkit::errorOf([] { CLng(1e12); }), err::Overflow);
}

// True and False in any letter case and numeric text convert. Any other text, empty included,
// raises 13, and Null raises 94.
TEST(CBool, TextAndNumbers)
{
    EXPECT_TRUE(CBool("True"));
    EXPECT_TRUE(CBool("true"));
    EXPECT_FALSE(CBool("False"));
    EXPECT_TRUE(CBool("-1"));
    EXPECT_FALSE(CBool("0"));
    EXPECT_TRUE(CBool(2));
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_EQ(testkit::errorOf([] { CBool(""); }), err::TypeMismatch);
    EXPECT_EQ(testkit::errorOf([] { CBool("yes"); }), err::TypeMismatch);
    EXPECT_EQ(testkit::errorOf([] { CBool(Variant::null()); }), err::InvalidUseOfNull);
}

TEST(NonZero, OneReadingForYesNoNumbersAndText)
{
    // A Yes/No column comes back as a Bool, a numeric flag as a number, a flag kept as text as its
    // text: Yes must read as not zero whichever way it arrives ("True" has no leading number).
    struct Case
    {
        Variant value;
        bool expected;
    };
    // Text counts as not zero when it reads True in any case with blanks around it, or when its
    // leading number is not zero: "1 cheque" is true, while "cheque" and blanks are false.
    const Case cases[] = {{Variant(true), true},       {Variant(false), false},    {Variant(-1), true},
                          {Variant(0), false},         {Variant(2), true},         {Variant(0.0), false},
                          {Variant(0.5), true},        {Variant("True"), true},    {Variant(" true "), true},
                          {Variant("FALSE"), false},   {Variant("-1"), true},      {Variant("0"), false},
                          {Variant("1 cheque"), true}, {Variant("cheque"), false}, {Variant("  "), false}};
    for (const Case& c : cases)
        EXPECT_EQ(nonZero(c.value), c.expected) << CStr(c.value).toStdString();
    // Null and Empty take the caller's meaning of a missing flag.
    EXPECT_FALSE(nonZero(Variant::null()));
    EXPECT_TRUE(nonZero(Variant::null(), true));
    EXPECT_TRUE(nonZero(Variant(), true));
}

// CStr raises 94 on Null while Variant::text gives "" for it, so one must not replace the other
// where Null can occur. Large doubles take the "1E+20" exponent form.
TEST(CStr, YesNoAndNumbersReadAsTheClassicText)
{
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr(false), "False");
    EXPECT_EQ(CStr(12), "12");
    EXPECT_EQ(CStr(2.5), "2.5");
    EXPECT_EQ(CStr(100.0), "100");
    EXPECT_EQ(CStr(1e20), "1E+20");
    EXPECT_EQ(CStr(Variant()), "");
    EXPECT_EQ(testkit::errorOf([] { CStr(Variant::null()); }), err::InvalidUseOfNull);
    EXPECT_EQ(Variant::null().text(), "");
    EXPECT_EQ(Nz(Variant::null(), 0), Variant(0));
    EXPECT_EQ(Nz(Variant(5), 0), Variant(5));
}

// formatNumber rounds the decimal value as written, half away from zero: 1.005 gives 1.01 although
// the double lies just below it, and 999.995 carries into a new thousands group. A negative value
// that rounds to zero shows no sign.
TEST(Formatting, DecimalsThousandsAndHalvesAwayFromZero)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {{1234567.891, 2, "1,234,567.89"},
                 {1.005, 2, "1.01"},
                 {2.675, 2, "2.68"},
                 {-2.675, 2, "-2.68"},
                 {0.0005, 3, "0.001"},
                 {999.995, 2, "1,000.00"},
                 {-0.001, 2, "0.00"},
                 {12, 3, "12.000"},
                 {100, 0, "100"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.decimals), QString::fromUtf8(c.expected)) << c.value;
    // formatAmount is expected to give two decimals for 0 and three for 1. The third argument of
    // formatNumber turns thousands grouping off.
    EXPECT_EQ(formatAmount(1234.5, 0), "1,234.50");
    EXPECT_EQ(formatAmount(1234.5, 1), "1,234.500");
    EXPECT_EQ(formatNumber(1234.5, 2, false), "1234.50");
}

TEST(Formatting, ClassicFormatPatterns)
{
    // A run of zeros in the pattern sets a minimum digit count and never cuts digits, so 12345
    // keeps all its digits with "00". Text holding a number formats as that number, and Null
    // formats as empty.
    EXPECT_EQ(Format(7, "00"), "07");
    EXPECT_EQ(Format(7, "0000"), "0007");
    EXPECT_EQ(Format(12345, "00"), "12345");
    EXPECT_EQ(Format(1234.567, "#,##0.00"), "1,234.57");
    EXPECT_EQ(Format(1234.5, "#,##0.000"), "1,234.500");
    EXPECT_EQ(Format(0.5, "0.00"), "0.50");
    EXPECT_EQ(Format("3", "00"), "03");
    EXPECT_EQ(Format(Variant::null(), "00"), "");
}

// 0.125 is exact in binary and still rounds to 0.13, and its negative to -0.13, half away from
// zero; 9.995 carries into the units.
TEST(RoundDecimal, UsesTheDecimalValueAPersonSees)
{
    EXPECT_DOUBLE_EQ(roundDecimal(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(roundDecimal(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(roundDecimal(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(roundDecimal(-0.125, 2), -0.13);
    EXPECT_DOUBLE_EQ(roundDecimal(9.995, 2), 10.0);
    EXPECT_DOUBLE_EQ(roundDecimal(1.0 / 3.0, 2), 0.33);
    EXPECT_DOUBLE_EQ(roundDecimal(123456789.0, 2), 123456789.0);
    EXPECT_DOUBLE_EQ(roundDecimal(0.004, 2), 0.0);
}

TEST(ErrorType, CarriesNumberDescriptionAndSource)
{
    // An empty description takes the standard text for 3021.
    const Error e(err::NoCurrentRecord, {}, QStringLiteral("Recordset"));
    EXPECT_EQ(e.number(), 3021);
    EXPECT_TRUE(e.description().contains("BOF or EOF"));
    EXPECT_EQ(e.source(), "Recordset");
    EXPECT_EQ(Error(13).description(), "Type mismatch");
    EXPECT_EQ(Error(5, "custom").description(), "custom");
}

TEST(VariantType, QVariantRoundTripKeepsNullAndEmpty)
{
    // An invalid QVariant maps to Empty, while a typed QVariant with no value maps to Null.
    // Non-ASCII text and doubles survive the round trip.
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isEmpty());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType::fromType<int>())).isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(5)), Variant(5));
    EXPECT_EQ(Variant::fromQVariant(QVariant(QStringLiteral("نص"))), Variant(QStringLiteral("نص")));
    EXPECT_EQ(Variant::fromQVariant(Variant(2.5).toQVariant()), Variant(2.5));
}
