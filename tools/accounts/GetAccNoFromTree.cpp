// The account chooser and the window it keeps between calls.
#include "tools/accounts/GetAccNoFromTree.h"

#include "common/FrmBrowseAcc.h"
#include "common/data_helpers.h"
#include "platform/store/settings_store.h"

#include <QCoreApplication>
#include <QPointer>

namespace tools::accounts {

namespace {

QPointer<FrmBrowseAcc>& kept()
{
    static QPointer<FrmBrowseAcc> window;
    return window;
}

// The kept window goes with the application object, before the widgets' platform is gone.
void deleteKeptAtExit()
{
    delete kept().data();
}

FrmBrowseAcc& browser(common::LibraryContext& ctx)
{
    if (kept() && &kept()->libraryContext() != &ctx) unloadKeptBrowseAcc();
    if (!kept()) {
        static bool cleanupAdded = false;
        if (!cleanupAdded && QCoreApplication::instance()) {
            qAddPostRoutine(deleteKeptAtExit);
            cleanupAdded = true;
        }
        kept() = new FrmBrowseAcc(ctx);
    }
    return *kept();
}

} // namespace

FrmBrowseAcc* keptBrowseAcc()
{
    return kept().data();
}

void unloadKeptBrowseAcc()
{
    delete kept().data();
    kept() = nullptr;
}

QString GetAccNoFromTree(common::LibraryContext& ctx, bool AllowAddew, bool AllowEdit, bool AllowDel,
                         int16_t vDefault, const QString& vString)
{
    const QString reload =
        platform::SettingsStore(ctx.iniPath)
            .value(QStringLiteral("Setting"), QStringLiteral("ReLoadAccTree"), QStringLiteral("0"));
    if (common::ValNum(reload) == 1) unloadKeptBrowseAcc();

    FrmBrowseAcc& w = browser(ctx);
    w.load();
    w.setCardMenuVisible(AllowAddew, AllowEdit, AllowDel);
    w.initialSearch(vDefault, vString);
    w.setTag(QString());
    w.showModal();
    const QString result = w.tag();
    // Closed through its title bar: the window unloaded itself and answers nothing.
    if (!w.isLoaded()) {
        unloadKeptBrowseAcc();
        return QString();
    }
    return result;
}

} // namespace tools::accounts
