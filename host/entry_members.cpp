// The host's EntrySave: one document saved headlessly through an entry form of the import library,
// from Name=Value arguments in the importer's order.
#include "host/member_registry.h"
#include "import/entry/entry_script.h"

namespace {

const host::Registrar entryMembers([](host::MemberRegistry& r, host::HostContext& ctx) {
    r.add(
        QStringLiteral("ImportData"), QStringLiteral("EntrySave"),
        {QStringLiteral("Form"), QStringLiteral("Name=Value...")},
        [&ctx](const QStringList& a) {
            const QString form = host::requiredArg(a, 0);
            return QString::number(import::entry::entrySaveOnFile(ctx.dataFile, ctx.productPath,
                                                                  ctx.settingsName, form, a.mid(1)));
        },
        QStringLiteral(
            "Saves one document through an entry form (FrmInvSales, FrmInvSales_R, FrmInvBuy, FrmInvBuy_R, "
            "FrmReceipt, FrmPayment) and prints its ID"));
});

} // namespace
