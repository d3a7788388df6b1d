// The setup library's kept account window.
#include "setup/account_browser.h"

#include "common/data_helpers.h"
#include "platform/store/settings_store.h"
#include "setup/card_lists.h"
#include "setup/setup_context.h"
#include "setup/wizard/wizard_state.h"

namespace setup {

std::function<int32_t()>& wizardBranchSource()
{
    static std::function<int32_t()> source = [] { return GetWizardBranchID(); };
    return source;
}

common::CardTreeKind& accountBrowserProfile()
{
    // The branch is asked of the source at each use, so that a source set later holds.
    static common::CardTreeKind profile = [] {
        common::CardTreeKind k =
            common::CardTreeKind::setupAccounts(context(), [] { return wizardBranchSource()(); });
        // A saved card's ancestors and the branch's leaves get their lists again.
        k.rebuildLists = [](const QString& accNo, int32_t branch, common::CardProgress* progress) {
            UpdateSubCardsID(accNo, branch, progress);
        };
        return k;
    }();
    return profile;
}

namespace {
common::KeptBrowseAcc& kept()
{
    static common::KeptBrowseAcc window([] { return accountBrowserProfile(); });
    return window;
}
} // namespace

common::FrmBrowseAcc& accountBrowser()
{
    return kept().get(context());
}

common::FrmBrowseAcc* keptAccountBrowser()
{
    return kept().window();
}

void unloadAccountBrowser()
{
    kept().unload();
}

QString GetAccNoFromTree(bool AllowAddew, bool AllowEdit, bool AllowDel)
{
    const common::LibraryContext& ctx = context();
    const QString reload = platform::SettingsStore(ctx.iniPath)
                               .value(common::browse_settings::Section,
                                      common::browse_settings::ReLoadAccTree, QStringLiteral("0"));
    if (common::ValNum(reload) == 1) unloadAccountBrowser();
    common::FrmBrowseAcc& browser = accountBrowser();
    browser.setCardMenuVisible(AllowAddew, AllowEdit, AllowDel);
    browser.showModal();
    return browser.isLoaded() ? browser.tag() : QString();
}

} // namespace setup
