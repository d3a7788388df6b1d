// The closing library's kept account window.
#include "closing/account_browser.h"

#include "closing/closing_context.h"

namespace closing {

int32_t& ClosingBranchID()
{
    static int32_t branch = 0;
    return branch;
}

common::CardTreeKind& accountBrowserProfile()
{
    static common::CardTreeKind profile =
        common::CardTreeKind::closingAccounts(context(), &ClosingBranchID());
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

} // namespace closing
