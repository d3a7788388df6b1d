// Declared types of columns and the coercion of values written into them.
#include "platform/data/data_types.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include <QRegularExpression>

namespace platform {

DataType dataTypeOf(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.isEmpty()) return DataType::Unknown;
    auto has = [&](const char* s) { return t.contains(QLatin1String(s)); };
    if (has("YESNO") || has("BOOL") || t.startsWith(QLatin1String("BIT"))) return DataType::YesNo;
    if (has("BLOB") || has("BINARY") || has("IMAGE") || has("OLEOBJECT")) return DataType::Binary;
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO") || has("STRING")) return DataType::Text;
    if (has("DATE") || has("TIME")) return DataType::DateTime;
    if (has("INT") || has("COUNTER") || has("AUTOINCREMENT") || has("BYTE") || has("SHORT") || has("LONG"))
        return DataType::Integer;
    if (has("REAL") || has("DOUB") || has("FLOA") || has("SINGLE") || has("NUMERIC") || has("DECIMAL") ||
        has("CURRENCY") || has("MONEY"))
        return DataType::Double;
    return DataType::Unknown;
}

int declaredSize(const QString& declaredType)
{
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = re.match(declaredType);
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
    if (v.isEmpty() || v.isNull()) return Variant::null();
    if (isNumericType(t)) {
        switch (v.type()) {
        case Variant::Type::Long:
        case Variant::Type::Double:
            return v;
        case Variant::Type::Bool:
            return Variant(yesNo(v.asBool()));
        case Variant::Type::String: {
            Variant n;
            if (numberFromText(v.asString(), n)) return n;
            throw Error(err::TypeMismatch);
        }
        default:
            throw Error(err::TypeMismatch);
        }
    }
    if (t == DataType::YesNo) {
        if (v.isBytes()) throw Error(err::TypeMismatch);
        return Variant(yesNo(CBool(v)));
    }
    return v;
}

} // namespace platform
