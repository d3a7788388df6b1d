// Declared types of columns and the coercion of values written into them.
#include "platform/data/data_types.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include <QHash>
#include <QRegularExpression>

namespace platform {

// Tests run in a fixed order and the first match wins, so a name with several keys takes the
// earlier family: "LONGBINARY" is Binary, "LONGTEXT" is Text, and neither is Integer.
DataType dataTypeOf(const QString& declaredType)
{
    // Upper-casing makes every test below case-insensitive; an empty declaration is Unknown before
    // any test.
    const QString t = declaredType.toUpper();
    if (t.isEmpty()) return DataType::Unknown;
    auto has = [&](const char* s) { return t.contains(QLatin1String(s)); };
    // BIT counts only at the start of the declaration, while the other keys count anywhere in it.
    if (has("YESNO") || has("BOOL") || t.startsWith(QLatin1String("BIT"))) return DataType::YesNo;
    if (has("BLOB") || has("BINARY") || has("IMAGE") || has("OLEOBJECT")) return DataType::Binary;
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO") || has("STRING")) return DataType::Text;
    // "DATETIME" and "TIMESTAMP" both land here through TIME.
    if (has("DATE") || has("TIME")) return DataType::DateTime;
    // Checked after Text and DateTime, so "INT" inside a name already matched above no longer
    // decides.
    if (has("INT") || has("COUNTER") || has("AUTOINCREMENT") || has("BYTE") || has("SHORT") || has("LONG"))
        return DataType::Integer;
    if (has("REAL") || has("DOUB") || has("FLOA") || has("SINGLE") || has("NUMERIC") || has("DECIMAL") ||
        has("CURRENCY") || has("MONEY"))
        return DataType::Double;
    return DataType::Unknown;
}

int classicTypeOf(const QString& declaredType, bool rowidKey)
{
    // Trimmed first, so leading blanks do not make the leading word empty.
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty()) return 0;
    // The leading word decides ("VARCHAR(50) COLLATE NOCASE", "UNSIGNED BIG INT" aside).
    QString word = t.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0);
    // The leading word of this declaration would be "UNSIGNED", which the table lacks; it is read
    // as BIGINT, giving 20.
    if (t.startsWith(QLatin1String("UNSIGNED BIG INT"))) word = QStringLiteral("BIGINT");
    // Only the exact word INTEGER turns into 3 here; "INT" already gives 3 from the table.
    if (rowidKey && word == QLatin1String("INTEGER")) return 3;
    static const QHash<QString, int> codes = {
        {QStringLiteral("INTEGER"), 2},      {QStringLiteral("SMALLINT"), 2},
        {QStringLiteral("SHORT"), 2},        {QStringLiteral("INT2"), 2},
        {QStringLiteral("LONG"), 3},         {QStringLiteral("INT"), 3},
        {QStringLiteral("INT4"), 3},         {QStringLiteral("MEDIUMINT"), 3},
        {QStringLiteral("COUNTER"), 3},      {QStringLiteral("AUTOINCREMENT"), 3},
        {QStringLiteral("REAL"), 4},         {QStringLiteral("SINGLE"), 4},
        {QStringLiteral("FLOAT4"), 4},       {QStringLiteral("DOUBLE"), 5},
        {QStringLiteral("FLOAT"), 5},        {QStringLiteral("FLOAT8"), 5},
        {QStringLiteral("NUMBER"), 5},       {QStringLiteral("CURRENCY"), 6},
        {QStringLiteral("MONEY"), 6},        {QStringLiteral("DATE"), 7},
        {QStringLiteral("TIME"), 7},         {QStringLiteral("DATETIME"), 7},
        {QStringLiteral("TIMESTAMP"), 7},    {QStringLiteral("YESNO"), 11},
        {QStringLiteral("BOOLEAN"), 11},     {QStringLiteral("BOOL"), 11},
        {QStringLiteral("BIT"), 11},         {QStringLiteral("LOGICAL"), 11},
        {QStringLiteral("DECIMAL"), 14},     {QStringLiteral("BYTE"), 17},
        {QStringLiteral("TINYINT"), 17},     {QStringLiteral("INT1"), 17},
        {QStringLiteral("BIGINT"), 20},      {QStringLiteral("INT8"), 20},
        {QStringLiteral("NUMERIC"), 131},    {QStringLiteral("VARCHAR"), 202},
        {QStringLiteral("NVARCHAR"), 202},   {QStringLiteral("CHAR"), 202},
        {QStringLiteral("NCHAR"), 202},      {QStringLiteral("CHARACTER"), 202},
        {QStringLiteral("STRING"), 202},     {QStringLiteral("TEXT"), 203},
        {QStringLiteral("MEMO"), 203},       {QStringLiteral("CLOB"), 203},
        {QStringLiteral("NTEXT"), 203},      {QStringLiteral("BLOB"), 205},
        {QStringLiteral("LONGBINARY"), 205}, {QStringLiteral("BINARY"), 205},
        {QStringLiteral("VARBINARY"), 205},  {QStringLiteral("IMAGE"), 205},
        {QStringLiteral("OLEOBJECT"), 205},
    };
    // A word in the table decides alone, whatever else the declaration holds.
    if (const auto it = codes.constFind(word); it != codes.constEnd()) return *it;
    // Other declarations by the family DataType reads them in.
    switch (dataTypeOf(t)) {
    case DataType::Integer:
        return 3;
    case DataType::Double:
        return 5;
    case DataType::Text:
        return 202;
    case DataType::YesNo:
        return 11;
    case DataType::Binary:
        return 205;
    case DataType::DateTime:
        return 7;
    default:
        return 0;
    }
}

int declaredSize(const QString& declaredType)
{
    // Only the first number after "(" counts: "DECIMAL(10,2)" gives 10.
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = re.match(declaredType);
    // A number too large for int fails toInt, which then answers 0.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

namespace {

// Text that reads completely as a number ("12", " -1.5e3 "), the way the engine's numeric
// affinity would take it.
bool numberFromText(const QString& s, Variant& out)
{
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    // The integer reading comes first, so "12" stays a Long. "1.5", or an integer too large for a
    // long long, falls through to the double reading.
    const qlonglong l = t.toLongLong(&ok);
    if (ok) {
        out = Variant(l);
        return true;
    }
    const double d = t.toDouble(&ok); // QString::toDouble uses the C locale: "." only
    if (ok) {
        out = Variant(d);
        return true;
    }
    return false;
}

} // namespace

Variant coerceForColumn(const Variant& v, DataType t)
{
    // Empty and Null become Null before any type check, so neither raises in any column.
    if (v.isEmpty() || v.isNull()) return Variant::null();
    if (isNumericType(t)) {
        switch (v.type()) {
        case Variant::Type::Long:
        case Variant::Type::Double:
            return v;
        case Variant::Type::Bool:
            return Variant(yesNo(v.asBool()));
        // The whole trimmed text must read as a number: "12abc" raises 13.
        case Variant::Type::String: {
            Variant n;
            if (numberFromText(v.asString(), n)) return n;
            throw Error(err::TypeMismatch);
        }
        // Every other type, dates and bytes among them, raises in a numeric column.
        default:
            throw Error(err::TypeMismatch);
        }
    }
    if (t == DataType::YesNo) {
        // Bytes are refused here rather than passed to CBool.
        if (v.isBytes()) throw Error(err::TypeMismatch);
        return Variant(yesNo(CBool(v)));
    }
    // Text, Binary, DateTime and Unknown columns take any value as it is.
    return v;
}

} // namespace platform
