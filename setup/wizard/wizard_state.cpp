// The wizard's module state and the procedures its pages share.
#include "setup/wizard/wizard_state.h"

#include "common/language.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"
#include "setup/setup_context.h"

#include <QHash>

namespace setup {

WizardState& wizard()
{
    // A function-local static: made on the first call and shared by every page for the rest of the
    // run, so the wizard's flags persist across page changes.
    static WizardState state;
    return state;
}

std::shared_ptr<platform::Connection>& WizardConnection()
{
    // Answers a reference, not a copy: assigning through it replaces the connection that the
    // common kit reads from the context.
    return context().cnn;
}

void closeWizardConnection()
{
    context().cnn.reset();
}

bool ConfirmCancelWizard()
{
    WizardState& w = wizard();
    // Once the wizard is stopped, later calls answer true without asking again.
    if (w.WizardStopped) return true;
    using namespace platform::ui;
    // vbDefaultButton2 makes No the default, so pressing Enter keeps the wizard running.
    const int answer = box(lang(QStringLiteral("هل تريد التراجع عن إنشأ الملف ؟")),
                           vbYesNo + vbQuestion + vbDefaultButton2 + rtlFlags());
    if (answer != vbYes) return false;
    w.WizardStopped = true;
    return true;
}

int32_t GetWizardBranchID()
{
    return wizard().WizardBranchID;
}

namespace {
QHash<QString, PageFactory>& pageFactories()
{
    static QHash<QString, PageFactory> factories;
    return factories;
}
} // namespace

void setPageAfter(const QString& pageName, PageFactory factory)
{
    // An empty factory unregisters the page, so pageAfter then answers nullptr. A second
    // registration under the same name replaces the first.
    if (factory)
        pageFactories().insert(pageName, std::move(factory));
    else
        pageFactories().remove(pageName);
}

WizardPage* pageAfter(const QString& pageName)
{
    const auto it = pageFactories().constFind(pageName);
    // The factory runs on each call, so each call yields whatever page it makes then.
    return it == pageFactories().constEnd() ? nullptr : (*it)();
}

QString lang(const QString& arabic)
{
    try {
        // A platform::Error from the lookup falls back to the Arabic text as given.
        return common::GetLangMsg(context(), arabic, common::LearnRule::Always);
    } catch (const platform::Error&) {
        return arabic;
    }
}

int rtlFlags()
{
    return int(common::MsgRtlFlags(context()));
}

int box(const QString& prompt, int buttons, const QString& title)
{
    // An empty title falls back to context().appTitle.
    return platform::ui::msgBox(prompt, buttons, title.isEmpty() ? context().appTitle : title);
}

} // namespace setup
