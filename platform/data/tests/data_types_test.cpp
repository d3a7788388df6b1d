// Column types read from declared types, and values coerced for numeric and Yes/No columns.
#include "data_fixture.h"

using namespace platform;

// The size is the number inside the parentheses, whatever the spaces and letter case, and the
// first of two for DECIMAL(18,3). Types without parentheses give 0, CURRENCY maps to Double, and
// an empty declaration maps to Unknown.
TEST(DataTypes, DeclaredTypesMapToColumnKinds)
{
    const QList<std::tuple<const char*, DataType, int>> cases = {
        {"INTEGER", DataType::Integer, 0},   {"LONG", DataType::Integer, 0},
        {"COUNTER", DataType::Integer, 0},   {"DOUBLE", DataType::Double, 0},
        {"CURRENCY", DataType::Double, 0},   {"DECIMAL(18,3)", DataType::Double, 18},
        {"VARCHAR(50)", DataType::Text, 50}, {"varchar( 250 )", DataType::Text, 250},
        {"LONGTEXT", DataType::Text, 0},     {"YESNO", DataType::YesNo, 0},
        {"BOOLEAN", DataType::YesNo, 0},     {"LONGBINARY", DataType::Binary, 0},
        {"BLOB", DataType::Binary, 0},       {"DATETIME", DataType::DateTime, 0},
        {"", DataType::Unknown, 0},
    };
    for (const auto& [decl, type, size] : cases) {
        EXPECT_EQ(dataTypeOf(QString::fromLatin1(decl)), type) << decl;
        EXPECT_EQ(declaredSize(QString::fromLatin1(decl)), size) << decl;
    }
}

TEST(DataTypes, CoercionForColumns)
{
    struct Case
    {
        Variant in;
        DataType type;
        Variant out; // Empty: raises 13
    };
    // Text is trimmed and may use an exponent, but empty text, a grouping comma and bytes are
    // refused. True becomes -1. YesNo takes True and False in any case and any nonzero number as
    // -1, but not yes or empty text. Null stays Null, and Text passes values unchanged.
    const QList<Case> cases = {
        {"12", DataType::Integer, 12},
        {" -3.5 ", DataType::Double, -3.5},
        {"1e3", DataType::Double, 1000.0},
        {true, DataType::Integer, -1},
        {Variant(), DataType::Integer, Variant::null()},
        {"abc", DataType::Integer, {}},
        {"", DataType::Double, {}},
        {"1,234", DataType::Double, {}},
        {QByteArray("1"), DataType::Integer, {}},
        {"True", DataType::YesNo, -1},
        {"false", DataType::YesNo, 0},
        {5, DataType::YesNo, -1},
        {"yes", DataType::YesNo, {}},
        {"", DataType::YesNo, {}},
        {Variant::null(), DataType::YesNo, Variant::null()},
        {"abc", DataType::Text, "abc"},
        {12, DataType::Text, 12},
    };
    for (const Case& c : cases) {
        // Cases whose out is Variant::null() must reach the equality branch, so the test relies on
        // Null not counting as empty.
        if (c.out.isEmpty()) {
            datatest::expectError(err::TypeMismatch, [&] { coerceForColumn(c.in, c.type); });
        } else {
            EXPECT_EQ(coerceForColumn(c.in, c.type), c.out) << c.in.text().toStdString();
        }
    }
}
