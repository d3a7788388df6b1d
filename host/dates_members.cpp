// The host's demo windows for the date box and the time box: a window with one txtDate or one
// txtTime, as the host's own windows place them, and an OK button that closes it; each member
// answers the box's Value when the window closes. The box comes first in the window's order, so
// that the window opens with the focus in it, as a dialog opens on its first field.
#include "controls/dates/txtDate.h"
#include "controls/dates/txtTime.h"
#include "host/member_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace {

// The button that closes a demo window, so that a script can end it as a user does.
void addClosingButton(platform::ui::Form& f, double left, double top)
{
    auto* ok = f.add<platform::ui::CommandButton>(QStringLiteral("CmdOK"));
    ok->setCaption(QStringLiteral("OK"));
    ok->move(left, top, 900, 360);
    ok->onClick = [&f] { f.hide(); };
}

const host::Registrar datesMembers([](host::MemberRegistry& r, host::HostContext&) {
    r.add(
        QStringLiteral("txtDate"), QStringLiteral("DateBoxDemo"),
        {QStringLiteral("CalendarType"), QStringLiteral("RightToLeft"), QStringLiteral("DateValue")},
        [](const QStringList& a) {
            platform::ui::Form f(QStringLiteral("FrmDateDemo"));
            f.setClientSize(3600, 1800);
            auto* label = f.add<platform::ui::Label>(QStringLiteral("Label1"));
            label->setCaption(QStringLiteral("التاريخ:"));
            label->setRightToLeft(true);
            label->move(2500, 390, 900, 285);
            auto* box = dates::placeDateBox(f, QStringLiteral("txtDate1"), 600, 360);
            box->setCalendarType(host::optionalArg(a, 0, QStringLiteral("0")).toShort());
            box->setRightToLeft(host::boolArg(host::optionalArg(a, 1, QStringLiteral("True"))));
            box->setAutoChange(true);
            box->setDateValue(host::optionalArg(a, 2));
            addClosingButton(f, 2500, 1200);
            f.showModal();
            return box->Value();
        },
        QStringLiteral("Shows a window with one date box; answers its Value when closed"));
    r.add(
        QStringLiteral("txtTime"), QStringLiteral("TimeBoxDemo"), {QStringLiteral("TimeValue")},
        [](const QStringList& a) {
            platform::ui::Form f(QStringLiteral("FrmTimeDemo"));
            f.setClientSize(3000, 1400);
            auto* label = f.add<platform::ui::Label>(QStringLiteral("Label1"));
            label->setCaption(QStringLiteral("الوقت:"));
            label->setRightToLeft(true);
            label->setAlignment(1);
            label->move(1500, 330, 1200, 285);
            auto* box = dates::placeTimeBox(f, QStringLiteral("txtTime1"), 600, 300);
            box->setTimeValue(host::optionalArg(a, 0));
            addClosingButton(f, 1800, 850);
            f.showModal();
            return box->Value();
        },
        QStringLiteral("Shows a window with one time box; answers its Value when closed"));
});

} // namespace
