// The import library's kept account window.
#include "import/account_browser.h"

#include "import/account_tree.h"
#include "import/import_context.h"
#include "import/import_module.h"

namespace import {

// The profile is built once, on the first call, from the import context's account kind. Every
// later call returns that same object, so a change a caller makes to it stays for the rest of the
// run.
common::CardTreeKind& accountBrowserProfile()
{
    static common::CardTreeKind profile = [] {
        common::CardTreeKind k = common::CardTreeKind::importAccounts(context());
        // The library's own procedures and the flags StartUpdate computed, read at each use.
        k.msgFlags = [] { return int(msgRtlFlags()); };
        k.translate = [](const QString& text) { return GetLangMsg(text); };
        k.fieldValue = [](const QString& table, const QString& field, const QString& where,
                          const platform::Params& params) {
            return GetFieldValue(table, field, where, params);
        };
        // The progress argument is ignored; the rebuild runs the importer's UpdateSubCardsID with
        // its default lock services.
        k.rebuildLists = [](const QString& accNo, int32_t branch, common::CardProgress*) {
            UpdateSubCardsID(accNo, branch);
        };
        return k;
    }();
    return profile;
}

namespace {
// The kept window receives the profile through a factory, so accountBrowserProfile is only
// evaluated when the window itself needs it.
common::KeptBrowseAcc& kept()
{
    static common::KeptBrowseAcc window([] { return accountBrowserProfile(); });
    return window;
}
} // namespace

// Hands the kept window the current import context each time, and returns the same window until
// unloadAccountBrowser.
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
