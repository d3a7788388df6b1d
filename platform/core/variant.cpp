// platform::Variant.
#include "platform/core/variant.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"

namespace platform {

Variant Variant::null()
{
    Variant v;
    // Assigning NullTag moves the value from monostate (Empty, what the default constructor
    // leaves) to the Null alternative, so type() then reports Type::Null.
    v.m_v = NullTag{};
    return v;
}

Variant::Type Variant::type() const
{
    // The Type enumerators follow the order of the std::variant alternatives, so the active index
    // maps straight onto a Type: index 0 is Empty, 1 (NullTag) is Null, 4 (QString) is String.
    return static_cast<Type>(m_v.index());
}

Variant Variant::fromQVariant(const QVariant& q)
{
    if (!q.isValid()) return {};
    // A null QString is kept out of this branch, so it falls to the default case and becomes
    // String text, not Null.
    if (q.isNull() && q.typeId() != QMetaType::QString) return null();
    if (q.canConvert<Variant>() && q.typeId() == qMetaTypeId<Variant>()) return q.value<Variant>();
    switch (q.typeId()) {
    case QMetaType::Bool:
        return Variant(q.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Every integer width, signed or unsigned, goes through toLongLong and is stored as
        // Type::Long.
        return Variant(static_cast<long long>(q.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(q.toDouble());
    case QMetaType::QByteArray:
        return Variant(q.toByteArray());
    default:
        // Anything not listed (dates, lists and the like) is stored as the text QVariant::toString
        // gives for it.
        return Variant(q.toString());
    }
}

QVariant Variant::toQVariant() const
{
    switch (type()) {
    case Type::Empty:
        return {};
    case Type::Null:
        // Null and Empty leave as different QVariants: an invalid one for Empty, one holding
        // nullptr for Null.
        return QVariant::fromValue(nullptr);
    case Type::Long:
        return QVariant::fromValue<qlonglong>(asLong());
    case Type::Double:
        return asDouble();
    case Type::String:
        return asString();
    case Type::Bool:
        return asBool();
    case Type::Bytes:
        return asBytes();
    }
    return {};
}

QString Variant::toString() const
{
    return CStr(*this);
}
double Variant::toDouble() const
{
    return CDbl(*this);
}
int64_t Variant::toLong() const
{
    return CLng(*this);
}
bool Variant::toBool() const
{
    return CBool(*this);
}

QString Variant::text() const
{
    // Unlike toString, which raises error 94 on Null, both Null and Empty give the empty string
    // here.
    if (isNull() || isEmpty()) return {};
    return CStr(*this);
}

} // namespace platform
