// The importer's account-tree helpers on the common card-tree walks.
#include "import/account_tree.h"

#include "common/FrmBrowseAcc.h"
#include "common/card_trees.h"
#include "common/data_helpers.h"
#include "import/account_browser.h"
#include "import/import_context.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/mouse_pointer.h"

namespace import {

namespace {
// Passed as the last argument of every common walk below, so these wrappers only ever walk account
// cards.
constexpr bool AccountCards = true;
// The name of the flag lock UpdateSubCardsID takes while it rewrites sub-card lists.
const QString AccountTable = QStringLiteral("CardAcc");
} // namespace

QString GetChildCards(int32_t branch, const QString& accNos)
{
    return common::GetChildCards(context(), branch, accNos, AccountCards);
}

QString GetSubCardsIDs(int32_t branch, const QString& accNo)
{
    return common::GetSubCardsIDs(context(), branch, accNo, AccountCards);
}

QString Get_Fathers(const QString& accNo, int32_t branch)
{
    return common::Get_Fathers(context(), accNo, branch, AccountCards);
}

QString GetSubCards1(int32_t branch, const QString& accNo)
{
    return common::GetSubCards1(context(), branch, accNo, AccountCards);
}

// The steps run under the table lock, then inside one immediate transaction. If anything throws
// before the commit, the guards roll the writes back and release the flag.
void UpdateSubCardsID(const QString& accNo, int32_t branch, const common::LockServices& services)
{
    platform::Connection& cnn = common::requireConnection(context(), QStringLiteral("UpdateSubCardsID"));
    // The hourglass shows for the whole rewrite and is restored when the guard leaves scope, also
    // on a throw.
    platform::ui::MousePointerGuard hourglass;
    // The flag is set and committed before the rewrite so that other workstations wait for it;
    // the guards undo in reverse order: the transaction ends, then the flag is released, on every
    // path.
    common::ScopedTableLock lock(context(), AccountTable, services);
    platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);

    // The chain of card numbers from Get_Fathers, nearest ancestor first; for a top-level account
    // it holds only the account itself.
    const QStringList chain = common::parseCardList(Get_Fathers(accNo, branch));
    QStringList found;
    {
        // One prepared statement is reset and rebound for each number. Only numbers that really
        // exist as cards in this branch reach found, so a name absent from CardAcc is never
        // updated.
        platform::Statement st(cnn.shared_from_this(),
                               QStringLiteral("SELECT AccNo FROM CardAcc WHERE BranchID = ? AND AccNo = ?"));
        for (const QString& no : chain) {
            st.reset();
            st.bind(1, int64_t(branch));
            st.bind(2, no);
            while (st.step())
                found.append(st.column(0).text());
        }
    }
    // Each surviving card's list is recomputed from the current tree and written inside the open
    // transaction.
    for (const QString& no : found) {
        const QString ids = GetSubCardsIDs(branch, no);
        cnn.execute(QStringLiteral("UPDATE CardAcc SET SubCardsID = ? WHERE AccNo = ? AND BranchID = ?"),
                    {ids, no, int(branch)});
    }
    // Committing before releasing the flag means other workstations waiting on the lock see the
    // finished lists.
    tx.commit();
    lock.release();
}

// The caller must have set the kept window's vBrnchID beforehand, since the window is fetched
// here, not made anew.
QString GetAccNoFromTree()
{
    common::FrmBrowseAcc& browser = accountBrowser();
    // The three flags make the card menu's new, edit and delete items visible.
    browser.setCardMenuVisible(true, true, true);
    const QString& settingsName = common::requireSettingsName(context(), QStringLiteral("GetAccNoFromTree"));
    // Writing "1" under ReLoadAccTree in the context's settings file asks the window to reload its
    // tree when shown.
    platform::SettingsStore(settingsName)
        .setValue(common::browse_settings::Section, common::browse_settings::ReLoadAccTree, "1");
    // The window goes with the call however it ends.
    struct Unload
    {
        // The return expression copies the tag before locals are destroyed, so the answer is read
        // before this destructor unloads the window.
        ~Unload() { unloadAccountBrowser(); }
    } unload;
    browser.showModal();
    // A window already unloaded when the modal loop ends answers "".
    return browser.isLoaded() ? browser.tag() : QString();
}

} // namespace import
