// Numbers held as text: how texts read, how values round to their column's kind, and the texts the
// forms write, in the C locale and under a comma-decimal locale.
#include "import/entry/entry_numbers.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

using namespace import::entry;

namespace {

void checkAll()
{
    const struct
    {
        const char* text;
        double value;
    } reads[] = {{"10%", 10},    {"  1 2.5x", 12.5}, {"", 0},        {"3.3E-14", 3.3e-14},
                 {"-0.5", -0.5}, {"abc", 0},         {"1,234.50", 1}};
    for (const auto& c : reads)
        EXPECT_DOUBLE_EQ(readNumber(QString::fromUtf8(c.text)), c.value) << c.text;

    EXPECT_EQ(wholeNumber(2.5), 2);
    EXPECT_EQ(wholeNumber(3.5), 4);
    EXPECT_EQ(wholeNumber(-2.5), -2);
    EXPECT_EQ(wholeNumber(QStringLiteral("7.5 units")), 8);

    EXPECT_DOUBLE_EQ(currency(1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(currency(0.00005), 0.0); // half to even
    EXPECT_DOUBLE_EQ(currency(0.00015), 0.0002);
    EXPECT_DOUBLE_EQ(currency(19.99 * 3), 59.97);

    // Fifteen significant digits: a value with no more digits reads back unchanged, any other
    // value reads back as the same text.
    for (double v : {0.3, 3.3e-14, 1e20, -1234.5678, 25.0, 99999.99 * 7.5, 0.000123456789012345})
        EXPECT_EQ(readNumber(plainText(v)), v) << plainText(v).toStdString();
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 8.333333333333334, 2.0 / 3.0 * 1e-20})
        EXPECT_EQ(plainText(readNumber(plainText(v))), plainText(v)) << plainText(v).toStdString();
    EXPECT_EQ(plainText(1.0 / 3.0), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(plainText(25.0), QStringLiteral("25"));
    EXPECT_EQ(plainText(3.3e-14), QStringLiteral("3.3E-14"));

    EXPECT_EQ(amountText(1234.5, QStringLiteral("0.00")), QStringLiteral("1234.50"));
    EXPECT_EQ(amountText(1234.5, QStringLiteral("0.000")), QStringLiteral("1234.500"));
    EXPECT_EQ(amountText(0.125, QStringLiteral("0.00")), QStringLiteral("0.13"));
    EXPECT_EQ(readNumber(amountText(1234567.891, QStringLiteral("0.000"))), 1234567.891);
}

TEST(EntryNumbers, ReadRoundAndWrite)
{
    checkAll();
}

TEST(EntryNumbers, SameUnderACommaDecimalLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string cSaved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; Qt's default is enough then
    checkAll();
    std::setlocale(LC_ALL, cSaved.c_str());
    QLocale::setDefault(saved);
}

} // namespace
