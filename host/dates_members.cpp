// The host's demo window for the date box: a window with one txtDate, as the host's own windows
// place it; the member answers the box's Value when the window closes.
#include "controls/dates/txtDate.h"
#include "host/member_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace {

const host::Registrar datesMembers([](host::MemberRegistry& r, host::HostContext&) {
    r.add(
        QStringLiteral("txtDate"), QStringLiteral("DateBoxDemo"),
        {QStringLiteral("CalendarType"), QStringLiteral("RightToLeft"), QStringLiteral("DateValue")},
        [](const QStringList& a) {
            platform::ui::Form f(QStringLiteral("FrmDateDemo"));
            f.setClientSize(3600, 1300);
            auto* label = f.add<platform::ui::Label>(QStringLiteral("Label1"));
            label->setCaption(QStringLiteral("التاريخ:"));
            label->setRightToLeft(true);
            label->move(2500, 390, 900, 285);
            auto* box = dates::placeDateBox(f, QStringLiteral("txtDate1"), 600, 360);
            box->setCalendarType(host::optionalArg(a, 0, QStringLiteral("0")).toShort());
            box->setRightToLeft(host::boolArg(host::optionalArg(a, 1, QStringLiteral("True"))));
            box->setAutoChange(true);
            box->setDateValue(host::optionalArg(a, 2));
            f.showModal();
            return box->Value();
        },
        QStringLiteral("Shows a window with one date box; answers its Value when closed"));
});

} // namespace
