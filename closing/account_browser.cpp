// The closing library's kept account window.
#include "closing/account_browser.h"

#include "closing/account_helpers.h"
#include "closing/closing_context.h"

namespace closing {

int32_t& ClosingBranchID()
{
    static int32_t branch = 0;
    return branch;
}

common::CardTreeKind& accountBrowserProfile()
{
    static common::CardTreeKind profile = [] {
        common::CardTreeKind k = common::CardTreeKind::closingAccounts(context(), &ClosingBranchID());
        // The flags StartLock computed, read at each box.
        k.msgFlags = [] { return int(state().MsgRtlFlags); };
        // After a save, every list of the closing's branch is rebuilt on the connection the window
        // works on, as a savepoint inside whatever transaction is open there.
        k.rebuildLists = [](const QString& accNo, int32_t, common::CardProgress*) {
            UpdateSubCardsID(accNo, ClosingBranchID(), true, true, context().cnn);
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

} // namespace closing
