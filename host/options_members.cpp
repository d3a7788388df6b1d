// The host's demo entry for the cashier receipt's set-up window, which the options dialog opens:
// shows it modally and answers what it showed when it closed (titles, printer, detail fields,
// copies), so that a script can check what the window read from the settings.
#include "host/member_registry.h"
#include "tools/options/frmCashierStup.h"
#include "tools/tools_context.h"

namespace {

const host::Registrar optionsMembers([](host::MemberRegistry& r, host::HostContext&) {
    r.add(
        QStringLiteral("frmCashierStup"), QStringLiteral("CashierSetupDemo"), {},
        [](const QStringList&) {
            tools::options::frmCashierStup f(tools::context());
            f.showModal();
            const QStringList shown{f.txtTitle1->text(),  f.txtTitle2->text(),
                                    f.txtTitle3->text(),  f.txtTitle4->text(),
                                    f.CboPrinter->text(), QString::number(f.cboFields->listIndex()),
                                    f.txtCopies->text()};
            f.unload();
            return shown.join(QLatin1Char('|'));
        },
        QStringLiteral("Shows the cashier receipt set-up; answers titles|printer|fields|copies as shown"));
});

} // namespace
