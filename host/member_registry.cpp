// The member registry, static registrars and argument helpers.
#include "host/member_registry.h"

#include "platform/core/error.h"

namespace host {

// Checks run before anything is stored: an empty name or an empty function is refused first. The
// duplicate check goes through find, so names that differ only in case count as one member.
// Members are appended, so members() and groups() report them in the order added.
void MemberRegistry::add(const QString& group, const QString& name, const QStringList& parameters,
                         MemberFunction call, const QString& description)
{
    if (name.isEmpty() || !call)
        throw platform::Error(platform::err::InvalidProcedureCall,
                              QStringLiteral("A member needs a name and a body"));
    if (contains(name))
        throw platform::Error(
            457, QStringLiteral("This key is already associated with an element of this collection"), name);
    m_members.append(Member{name, group, description, parameters, std::move(call)});
}

// Scans like find, case-insensitively, and replaces any defaults the first matching member had
// before.
void MemberRegistry::setDefaults(const QString& name, MemberDefaults defaults)
{
    for (Member& m : m_members)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) {
            m.defaults = std::move(defaults);
            return;
        }
    throw platform::Error(438, QStringLiteral("Object doesn't support this property or method: %1").arg(name));
}

const Member* MemberRegistry::find(const QString& name) const
{
    for (const Member& m : m_members)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// Gives each group once, in order of first appearance; the comparison here is exact, so groups
// that differ only in case are listed separately.
QStringList MemberRegistry::groups() const
{
    QStringList out;
    for (const Member& m : m_members)
        if (!out.contains(m.group)) out.append(m.group);
    return out;
}

// Whatever error the member itself raises passes through to the caller unchanged.
QString MemberRegistry::call(const QString& name, const QStringList& args) const
{
    const Member* m = find(name);
    if (!m)
        throw platform::Error(438,
                              QStringLiteral("Object doesn't support this property or method: %1").arg(name));
    return m->call(args);
}

namespace {
// A function-local static, so the list is built on first use; that makes it exist when the first
// static Registrar of any file is constructed, whatever order static initialisation runs across
// files.
QList<RegisterFunction>& registrars()
{
    static QList<RegisterFunction> list;
    return list;
}
} // namespace

Registrar::Registrar(RegisterFunction f)
{
    registrars().append(std::move(f));
}

void runRegistrars(MemberRegistry& registry, HostContext& context)
{
    for (const RegisterFunction& f : registrars())
        f(registry, context);
}

// A negative index counts as missing, the same as one past the end.
QString requiredArg(const QStringList& args, int i)
{
    if (i < 0 || i >= args.size()) throw platform::Error(449, QStringLiteral("Argument not optional"));
    return args[i];
}

QString optionalArg(const QStringList& args, int i, const QString& defaultValue)
{
    return i >= 0 && i < args.size() ? args[i] : defaultValue;
}

// Words are matched before numbers, ignoring surrounding spaces. Any other text that parses as a
// number is true unless it equals zero, so "-1", "2" and "0.5" give true and "0" gives false.
// Empty or non-numeric text raises the type-mismatch error with the original text.
bool boolArg(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) throw platform::Error(platform::err::TypeMismatch, QStringLiteral("Type mismatch"), text);
    return v != 0;
}

// Null is tested first so it prints as "Null" instead of whatever toString would give.
QString printable(const platform::Variant& value)
{
    if (value.isNull()) return QStringLiteral("Null");
    return value.toString();
}

} // namespace host
