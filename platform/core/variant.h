// platform::Variant: a value that may be Empty or Null, as fields, settings and arguments are.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <variant>

namespace platform {

class Variant
{
public:
    enum class Type { Empty, Null, Long, Double, String, Bool, Bytes };

    Variant() = default; // Empty
    Variant(int v) : m_v(int64_t(v)) {}
    Variant(long v) : m_v(int64_t(v)) {}
    Variant(long long v) : m_v(int64_t(v)) {}
    Variant(unsigned v) : m_v(int64_t(v)) {}
    Variant(double v) : m_v(v) {}
    Variant(bool v) : m_v(v) {}
    Variant(const QString& v) : m_v(v) {}
    Variant(const char* v) : m_v(QString::fromUtf8(v)) {}
    Variant(const QByteArray& v) : m_v(v) {}

    static Variant null();
    static Variant empty() { return {}; }
    // From a QVariant: invalid -> Empty, a null QVariant of a known type -> Null.
    static Variant fromQVariant(const QVariant& v);
    QVariant toQVariant() const;

    Type type() const;
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumeric() const { return type() == Type::Long || type() == Type::Double || type() == Type::Bool; }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }

    // Direct access; the caller knows the type.
    int64_t asLong() const { return std::get<int64_t>(m_v); }
    double asDouble() const { return std::get<double>(m_v); }
    bool asBool() const { return std::get<bool>(m_v); }
    const QString& asString() const { return std::get<QString>(m_v); }
    const QByteArray& asBytes() const { return std::get<QByteArray>(m_v); }

    // Classic conversions (see conversions.h for the rules).
    QString toString() const; // CStr: Empty -> "", Null -> error 94, Yes/No -> "True"/"False"
    double toDouble() const;  // CDbl: Null -> error 94, text that is no number -> error 13
    int64_t toLong() const;   // CLng
    bool toBool() const;      // CBool

    // Text as the classic "& ''" idiom gives it: Null and Empty become "".
    QString text() const;

    bool operator==(const Variant& o) const { return m_v == o.m_v; }
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    struct NullTag
    {
        bool operator==(const NullTag&) const { return true; }
    };
    std::variant<std::monostate, NullTag, int64_t, double, QString, bool, QByteArray> m_v;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Variant)
