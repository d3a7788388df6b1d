// The host's demo window for the item-details panel: a window with one ItemDetails filled with an
// item's values, as the host's item windows place it; the member answers the panel's Docking and
// HiddenPrice when the window closes.
#include "controls/goodspane/ItemDetails.h"
#include "host/member_registry.h"
#include "platform/ui/form.h"

namespace {

const host::Registrar goodsPaneMembers([](host::MemberRegistry& r, host::HostContext&) {
    r.add(
        QStringLiteral("ItemDetails"), QStringLiteral("ItemDetailsDemo"),
        {QStringLiteral("RightToLeft"), QStringLiteral("Docking"), QStringLiteral("HiddenPrice"),
         QStringLiteral("Available"), QStringLiteral("Price"), QStringLiteral("Location")},
        [](const QStringList& a) {
            platform::ui::Form f(QStringLiteral("FrmItemDemo"));
            // The panel takes its language from the window that holds it.
            f.setRightToLeft(host::boolArg(host::optionalArg(a, 0, QStringLiteral("True"))));
            f.setClientSize(10800, 1200);
            auto* panel = goodspane::placeItemDetails(f, QStringLiteral("ItemDetails1"), 225, 300);
            panel->setDocking(static_cast<short>(host::optionalArg(a, 1, QStringLiteral("1")).toInt()));
            panel->setHiddenPrice(static_cast<short>(host::optionalArg(a, 2, QStringLiteral("0")).toInt()));
            panel->setAvailable(host::optionalArg(a, 3, QStringLiteral("0")));
            panel->setPrice(host::optionalArg(a, 4, QStringLiteral("0")));
            panel->setLocation(host::optionalArg(a, 5));
            f.showModal();
            return QStringLiteral("%1,%2").arg(panel->Docking()).arg(panel->HiddenPrice());
        },
        QStringLiteral("Shows a window with one item-details panel; answers its Docking and HiddenPrice "
                       "(\"Docking,HiddenPrice\") when closed"));
});

} // namespace
