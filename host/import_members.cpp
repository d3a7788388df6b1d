// The host's ImportData: StartUpdate with the product folder, settings name and data source the
// host hands over unless the caller gives others.
#include "host/member_registry.h"
#include "import/ImportData.h"

namespace {

const host::Registrar importMembers([](host::MemberRegistry& r, host::HostContext& ctx) {
    r.add(
        QStringLiteral("ImportData"), QStringLiteral("StartUpdate"),
        {QStringLiteral("AppPath"), QStringLiteral("INI_Path"), QStringLiteral("vODBC")},
        [&ctx](const QStringList& a) {
            import::ImportData data;
            data.StartUpdate(host::optionalArg(a, 0, ctx.productPath),
                             host::optionalArg(a, 1, ctx.settingsName),
                             host::optionalArg(a, 2, ctx.dataSourceName));
            return QString();
        },
        QStringLiteral("Opens the importer's source chooser on the company's data source"));
});

} // namespace
