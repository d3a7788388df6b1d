// The type mapping of work-copy columns and the conversions of Jet's stored values.
#include "import/jet/jet_schema.h"
#include "platform/data/catalog.h"
#include "platform/data/connection.h"
#include "testkit/testkit.h"
#include <cmath>

using namespace import::jet;

namespace {

// One expected result of dateTextFromDays: a day count and its text, or nullptr when the count
// must give no text.
struct DateCase
{
    double days;
    const char* text; // nullptr: out of range
};

} // namespace

// Converts day counts, whole days from day 0 plus a fraction for the time of day, into "yyyy-mm-dd
// hh:mm:ss" with a four-digit year, and rejects counts outside years 1 to 9999 as well as NaN and
// infinity.
TEST(JetSchema, DayCountsBecomeFourDigitYearTexts)
{
    const DateCase cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {2.0, "1900-01-01 00:00:00"},
        {44532.0, "2021-12-02 00:00:00"},
        {44532.5, "2021-12-02 12:00:00"},
        {44532.0 + (13 * 3600 + 14 * 60 + 15) / 86400.0, "2021-12-02 13:14:15"},
        // Before day 0 the whole part names the day and the fraction is still the time of day.
        {-1.25, "1899-12-29 06:00:00"},
        {-0.5, "1899-12-30 12:00:00"},
        {-363.75, "1899-01-01 18:00:00"},
        // A time that rounds to midnight is the next calendar day, on either side of day 0.
        {0.999999999, "1899-12-31 00:00:00"},
        {-1.999999999, "1899-12-30 00:00:00"},
        {-2.999999999, "1899-12-29 00:00:00"},
        // Leap days of the proleptic calendar: 1900 is no leap year, 2000 is.
        {60.0, "1900-02-28 00:00:00"},
        {61.0, "1900-03-01 00:00:00"},
        {36585.0, "2000-02-29 00:00:00"},
        {-328717.0, "0999-12-31 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},
        {-693593.0, "0001-01-01 00:00:00"},
        {2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
        {-693594.0, nullptr},
        {2958466.0, nullptr},
        {std::nan(""), nullptr},
        {INFINITY, nullptr},
    };
    for (const DateCase& c : cases) {
        // Traced: -1.25 splits into day -1, 1899-12-29, and the fraction 0.25, six hours, rather
        // than counting 1.25 days back; in -1.999999999 the time rounds to 24:00, which moves day
        // -1 forward to day 0, 1899-12-30.
        const std::optional<QString> got = dateTextFromDays(c.days);
        if (c.text)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.text)) << c.days;
        else
            EXPECT_FALSE(got.has_value()) << c.days << " gave " << got->toStdString();
    }
}

// moneyFromRaw reads the stored integer as ten-thousandths: 323800 is 32.3800 and -1 is -0.0001.
TEST(JetSchema, MoneyIsExactAtFourDecimals)
{
    const struct
    {
        int64_t raw;
        const char* text;
    } cases[] = {
        {323800, "32.3800"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {123456789, "12345.6789"},
        {-99999999999, "-9999999.9999"},
        {900719925474099, "90071992547.4099"},
        {0, "0.0000"},
    };
    for (const auto& c : cases) {
        const double v = moneyFromRaw(c.raw);
        // Printed with four decimals the value must match exactly, and scaled back and rounded it
        // must give the raw integer again, so no case, the largest included, loses a
        // ten-thousandth.
        EXPECT_EQ(QString::number(v, 'f', 4), QString::fromLatin1(c.text)) << c.raw;
        EXPECT_EQ(std::llround(v * 10000.0), c.raw) << c.raw;
    }
}

// Each Jet type with its size must yield the expected declared type, and a table built from
// columnSqlFor must be read back by the catalog as the expected type code.
TEST(JetSchema, EveryJetTypeGoesThroughTheCatalogsMapping)
{
    const struct
    {
        JetType type;
        int size;
        const char* declared;
        platform::CatalogType code;
    } cases[] = {
        {JetType::Text, 50, "VARCHAR(50)", platform::CatalogType::Text},
        {JetType::Text, 255, "VARCHAR(255)", platform::CatalogType::Text},
        {JetType::Text, 0, "TEXT", platform::CatalogType::Memo}, // no usable size: kept whole
        {JetType::Memo, 0, "TEXT", platform::CatalogType::Memo},
        {JetType::Byte, 0, "INTEGER", platform::CatalogType::Long},
        {JetType::Int, 0, "INTEGER", platform::CatalogType::Long},
        {JetType::Long, 0, "LONG", platform::CatalogType::Long},
        {JetType::Float, 0, "DOUBLE", platform::CatalogType::Double},
        {JetType::Double, 0, "DOUBLE", platform::CatalogType::Double},
        {JetType::Money, 0, "CURRENCY", platform::CatalogType::Currency},
        {JetType::Bool, 0, "YESNO", platform::CatalogType::YesNo},
        {JetType::DateTime, 0, "DATE", platform::CatalogType::Date},
        {JetType::Binary, 0, "BLOB", platform::CatalogType::Binary},
        {JetType::Ole, 0, "BLOB", platform::CatalogType::Binary},
    };
    testkit::TempDir dir;
    platform::OpenOptions o;
    o.create = true;
    // A new file, created empty, so the table t below is the only one.
    auto cnn = platform::Connection::open(dir.file(QStringLiteral("t.sqlite")), o);
    QStringList cols;
    int i = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(declaredTypeFor(c.type, c.size), QString::fromLatin1(c.declared));
        // Columns are named c0, c1 and so on in case order, so c0 is the 50-character text, c3 the
        // memo and c10 the Yes/No column used below.
        cols << columnSqlFor(QStringLiteral("c%1").arg(i++), c.type, c.size);
    }
    cnn->execute(QStringLiteral("CREATE TABLE t (%1)").arg(cols.join(QStringLiteral(", "))));
    const QList<platform::ColumnInfo> info = platform::Catalog(cnn).columns(QStringLiteral("t"));
    // One catalog column per case, in the same order, so info[k] lines up with cases[k].
    ASSERT_EQ(info.size(), int(std::size(cases)));
    for (int k = 0; k < info.size(); ++k) {
        EXPECT_EQ(info[k].typeCode, cases[k].code) << info[k].name.toStdString();
        // noCase must be set exactly for the text and memo columns and for no other type.
        EXPECT_EQ(info[k].noCase, cases[k].code == platform::CatalogType::Text ||
                                      cases[k].code == platform::CatalogType::Memo)
            << info[k].name.toStdString();
    }
    // The sized text column refuses a longer value here as in every other file.
    EXPECT_NE(testkit::errorOf([&] {
                  // 51 characters is one over c0's size of 50, so a non-zero error code shows the
                  // size is enforced.
                  cnn->execute(QStringLiteral("INSERT INTO t (c0) VALUES (?)"), {QString(51, u'x')});
              }),
              0);
    // A memo keeps a long text and its leading zeros.
    cnn->execute(QStringLiteral("INSERT INTO t (c3) VALUES (?)"),
                 {QStringLiteral("0012") + QString(5000, u'y')});
    // The first four characters read back as "0012", so the memo kept the value as text rather
    // than turning it into a number.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT substr(c3, 1, 4) FROM t")).asString(),
              QStringLiteral("0012"));
    // Yes/No holds -1 and 0 only.
    EXPECT_NE(testkit::errorOf([&] { cnn->execute(QStringLiteral("INSERT INTO t (c10) VALUES (1)")); }), 0);
}
