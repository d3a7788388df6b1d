// Fixed-point money: exact decimal text in and out, rounding half away from zero, overflow.
#include "platform/core/currency.h"
#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QLocale>
#include <clocale>

using platform::Currency;

// A units value of -1 << 62 marks text that must fail; no case expects that value otherwise.
// "0.00004999" has digits 4999 at exponent -8, so four digits are dropped and the first is '4',
// giving 0. The negative limit is one unit wider, so ...5808 parses only with a minus.
TEST(Currency, ParsesDecimalTextExactly)
{
    struct Case
    {
        const char* text;
        int64_t units; // -1 << 62 marks "not a number"
    } cases[] = {
        {"0", 0},
        {"12.5", 125000},
        {" -0.0001 ", -1},
        {"1234567890.1234", 12345678901234},
        {"0.00005", 1},   // half away from zero
        {"-0.00005", -1}, // on both sides
        {"0.00004999", 0},
        {"1e2", 1000000},
        {"2.5E-3", 25},
        {"+3.", 30000},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"922337203685477.5808", -1LL << 62},
        {"", -1LL << 62},
        {"1,234", -1LL << 62},
        {"12abc", -1LL << 62},
        {".", -1LL << 62},
    };
    for (const auto& c : cases) {
        // value_or gives 42 units when parsing failed. That matches no expected value, so an
        // unexpected nullopt fails the comparison instead of throwing.
        const auto v = Currency::parse(QString::fromUtf8(c.text));
        if (c.units == (-1LL << 62))
            EXPECT_FALSE(v.has_value()) << c.text;
        else
            EXPECT_EQ(v.value_or(Currency::fromUnits(42)).units(), c.units) << c.text;
    }
}

TEST(Currency, LeadingNumberReadsACellAsItsNumericPrefix)
{
    // leadingNumber stops at the first character that cannot continue the number: a comma ends it,
    // so "1,234" gives 1, and text with no number, empty or not, gives 0.
    EXPECT_EQ(Currency::leadingNumber(QStringLiteral("1234.50")).units(), 12345000);
    EXPECT_EQ(Currency::leadingNumber(QStringLiteral("  -12.5x")).units(), -125000);
    EXPECT_EQ(Currency::leadingNumber(QStringLiteral("==========")).units(), 0);
    EXPECT_EQ(Currency::leadingNumber(QString()).units(), 0);
    EXPECT_EQ(Currency::leadingNumber(QStringLiteral("1,234")).units(), 10000); // callers remove commas
}

// Example 10045 (1.0045): at two places the remainder 45 is under half of 100, giving 1.00; at
// three places the remainder 5 is half of 10, so it rounds up to 1.005.
TEST(Currency, GeneralTextAndFixedFormats)
{
    struct Case
    {
        int64_t units;
        const char* general;
        const char* two;
        const char* three;
    } cases[] = {
        {0, "0", "0.00", "0.000"},
        {125000, "12.5", "12.50", "12.500"},
        {-1, "-0.0001", "0.00", "0.000"}, // a negative amount that rounds to zero shows no sign
        {10050, "1.005", "1.01", "1.005"},
        {-10050, "-1.005", "-1.01", "-1.005"},
        {10045, "1.0045", "1.00", "1.005"},
        {-3000000, "-300", "-300.00", "-300.000"},
        // 15 significant digits at most, rounded half away from zero
        {12345678901234567, "1234567890123.46", "1234567890123.46", "1234567890123.457"},
        {INT64_MAX, "922337203685478", "922337203685477.58", "922337203685477.581"},
    };
    for (const auto& c : cases) {
        const Currency v = Currency::fromUnits(c.units);
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.general)) << c.units;
        EXPECT_EQ(v.format(QStringLiteral("0.00")), QString::fromUtf8(c.two)) << c.units;
        EXPECT_EQ(v.format(QStringLiteral("0.000")), QString::fromUtf8(c.three)) << c.units;
    }
    // A pattern with '#' or ',' is none of the fixed zero patterns and raises an Error.
    EXPECT_THROW(Currency().format(QStringLiteral("#,##0.00")), platform::Error);
}

TEST(Currency, DoublesRoundToTheNearestTenThousandthAndWriteBackExactly)
{
    // 0.1 + 0.2 is not exactly 0.3 as a double, but its shortest text rounds to 3000 units.
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2), Currency::fromUnits(3000));
    EXPECT_EQ(Currency::fromDouble(1.00005), Currency::fromUnits(10001));
    EXPECT_EQ(Currency::fromDouble(-2.5), Currency::fromUnits(-25000));
    // 1e-9 is below half a ten-thousandth, so it reads as zero.
    EXPECT_EQ(Currency::fromDouble(1e-9), Currency());
    // Every amount written as its nearest double reads back as itself.
    for (int64_t u : {int64_t(1), int64_t(3), int64_t(-7), int64_t(123456789), int64_t(99999999999999)}) {
        // Amounts with a fraction travel as a double and whole ones as a Long; both must read back
        // unchanged, down to a single unit.
        const Currency c = Currency::fromUnits(u);
        EXPECT_EQ(Currency::fromVariant(c.toVariant()), c) << u;
    }
    EXPECT_EQ(Currency::fromUnits(50000).toVariant().type(), platform::Variant::Type::Long);
    // 1e300 is far beyond the int64 range of units.
    EXPECT_THROW(Currency::fromDouble(1e300), platform::Error);
}

TEST(Currency, VariantsConvertAsColumnsAndArgumentsHoldThem)
{
    using platform::Variant;
    EXPECT_EQ(Currency::fromVariant(Variant(7)).units(), 70000);
    // Yes converts as -1, that is -10000 units.
    EXPECT_EQ(Currency::fromVariant(Variant(true)).units(), -10000);
    EXPECT_EQ(Currency::fromVariant(Variant(QStringLiteral(" 0.3 "))).units(), 3000);
    EXPECT_EQ(Currency::fromVariant(Variant()).units(), 0);
    // Each conversion that must fail records a failure if it returns, and the caught Error's
    // number is checked.
    try {
        Currency::fromVariant(Variant::null());
        ADD_FAILURE() << "Null converted";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 94);
    }
    try {
        Currency::fromVariant(Variant(QStringLiteral("abc")));
        ADD_FAILURE() << "text converted";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST(Currency, ArithmeticIsExactAndOverflowRaisesError6)
{
    // Ten additions of 0.1 land exactly on 1, because each one adds exactly 1000 units.
    Currency sum;
    for (int k = 0; k < 10; ++k)
        sum += *Currency::parse(QStringLiteral("0.1"));
    EXPECT_EQ(sum, Currency::fromInteger(1));
    EXPECT_EQ((Currency::fromUnits(5) - Currency::fromUnits(8)).units(), -3);
    EXPECT_LT(Currency::fromUnits(-1), Currency());
    EXPECT_EQ(Currency::fromUnits(10050).rounded(2).units(), 10100);
    EXPECT_EQ(Currency::fromUnits(-10050).rounded(2).units(), -10100);
    // INT64_MAX plus one unit must raise error 6 instead of wrapping.
    try {
        (void)(Currency::fromUnits(INT64_MAX) + Currency::fromUnits(1));
        ADD_FAILURE() << "no overflow";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_THROW((void)-Currency::fromUnits(INT64_MIN), platform::Error);
}

TEST(Currency, TextDoesNotDependOnTheLocale)
{
    // Both Qt's default locale and the C library's locale are changed. The results are captured
    // first and both locales are set back before the checks, so a failed check leaves neither
    // changed.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const char* c = std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; the C locale then stays
    const QString text = Currency::fromUnits(-12345).toString();
    const QString fixed = Currency::fromUnits(12345).format(3);
    const auto parsed = Currency::parse(QStringLiteral("1.5"));
    if (c) std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    EXPECT_EQ(text, QStringLiteral("-1.2345"));
    // 12345 units is 1.2345; at three places the remainder 5 is half of 10, so it rounds to 1.235.
    EXPECT_EQ(fixed, QStringLiteral("1.235"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->units(), 15000);
}
