// The stand-in host's registry of callable members and the things it hands to the components.
#pragma once

#include "platform/core/variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class Connection;
}

namespace host {

// What the host hands over to the components it creates, as the product's main program does.
struct HostContext
{
    std::shared_ptr<platform::Connection> connection; // the open company data file, or none
    QString dataFile;                                 // its path ("" when none is open)
    QString dataSourceName;                           // the data source it was opened through ("" for a path)
    QString productPath;                              // the product folder, with a trailing "/"
    QString settingsName = QStringLiteral("QUORVEX\\TALLEX2");
    QString title = QStringLiteral("Tallex");
    QString langFile; // the translation database (the product folder's "ZELQUA.DRV")
};

// A member: takes the arguments as texts (as typed on the command line or in the menu's prompt) and
// answers a printable value ("" for members without a result). Failures raise platform::Error.
using MemberFunction = std::function<QString(const QStringList& args)>;

// The values a member takes for the arguments it is not given, by parameter; the menu's prompts
// offer them, so that the menu and the command line run a member alike.
using MemberDefaults = std::function<QStringList()>;

struct Member
{
    QString name;
    QString group; // the class it belongs to, e.g. "TallexTools"; the menu groups by it
    QString description;
    QStringList parameters; // parameter names, for the menu's prompt and the usage text
    MemberFunction call;
    MemberDefaults defaults; // empty: the prompts start empty
};

// The members the host can call, by name (matched without regard to case), in the order added.
class MemberRegistry
{
public:
    // Adds a member; a name already present raises error 457 ("This key is already associated").
    void add(const QString& group, const QString& name, const QStringList& parameters, MemberFunction call,
             const QString& description = {});
    // Gives an added member the defaults of its arguments; an unknown name raises error 438.
    void setDefaults(const QString& name, MemberDefaults defaults);
    bool contains(const QString& name) const { return find(name) != nullptr; }
    const Member* find(const QString& name) const;
    const QList<Member>& members() const { return m_members; }
    QStringList groups() const;
    // Calls a member; an unknown name raises error 438 ("Object doesn't support this property or
    // method") with the name in its description.
    QString call(const QString& name, const QStringList& args) const;

private:
    QList<Member> m_members;
};

// Registration of members by other parts of the host program. A file of the host that offers a
// class's members defines one static Registrar:
//     static host::Registrar tools([](host::MemberRegistry& r, host::HostContext& ctx) {
//         r.add("TallexTools", "GetTempFile", {}, [](const QStringList&) { return ...; });
//     });
// The host runs every registrar once, after it has opened the data file, in the order the program's
// files were linked.
using RegisterFunction = std::function<void(MemberRegistry&, HostContext&)>;
class Registrar
{
public:
    explicit Registrar(RegisterFunction f);
};
void runRegistrars(MemberRegistry& registry, HostContext& context);

// Helpers for members.
// Argument i, or error 449 ("Argument not optional") when missing.
QString requiredArg(const QStringList& args, int i);
// Argument i, or the default when missing.
QString optionalArg(const QStringList& args, int i, const QString& defaultValue = {});
// An argument as a Boolean: "True"/"False" (any case), "-1"/"1"/"0", "Yes"/"No"; else error 13.
bool boolArg(const QString& text);
// A value as the host prints it: Booleans as "True"/"False", Null as "Null", Empty as "".
QString printable(const platform::Variant& value);

} // namespace host
