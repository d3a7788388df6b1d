// The host's ImportData: StartUpdate with the product folder, settings name and data source the
// host hands over unless the caller gives others.
#include "host/member_registry.h"
#include "import/ImportData.h"
#include "platform/core/error.h"

namespace {

const host::Registrar importMembers([](host::MemberRegistry& r, host::HostContext& ctx) {
    const QString name = QStringLiteral("StartUpdate");
    // What the host hands over, read when the member runs (the menu may have opened another file).
    const host::MemberDefaults handedOver = [&ctx] {
        return QStringList{ctx.productPath, ctx.settingsName, ctx.dataSourceName};
    };
    r.add(
        QStringLiteral("ImportData"), name,
        {QStringLiteral("AppPath"), QStringLiteral("INI_Path"), QStringLiteral("vODBC")},
        [handedOver](const QStringList& a) {
            const QStringList d = handedOver();
            import::ImportData data;
            if (!data.StartUpdate(host::optionalArg(a, 0, d.value(0)), host::optionalArg(a, 1, d.value(1)),
                                  host::optionalArg(a, 2, d.value(2))))
                // The user was told why in a box; the caller learns that nothing ran.
                throw platform::Error(platform::err::InvalidProcedureCall,
                                      QStringLiteral("StartUpdate could not open the translation database or "
                                                     "the company data file; the importer was not shown"),
                                      QStringLiteral("StartUpdate"));
            return QString();
        },
        QStringLiteral("Opens the importer's source chooser on the company's data source"));
    r.setDefaults(name, handedOver);
});

} // namespace
