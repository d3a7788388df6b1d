// The import library's kept account window.
#include "import/account_browser.h"

#include "import/import_context.h"

namespace import {

common::CardTreeKind& accountBrowserProfile()
{
    static common::CardTreeKind profile = common::CardTreeKind::importAccounts(context());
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

} // namespace import
