// The cost-centre chooser and the window of its last call.
#include "tools/accounts/GetCostNoFromTree.h"

#include "tools/accounts/FrmBrowseCost.h"

#include <QCoreApplication>
#include <QPointer>

namespace tools::accounts {

namespace {

QPointer<FrmBrowseCost>& last()
{
    static QPointer<FrmBrowseCost> window;
    return window;
}

// The window goes with the application object, before the widgets' platform is gone.
void deleteLastAtExit()
{
    delete last().data();
}

} // namespace

FrmBrowseCost* lastBrowseCost()
{
    return last().data();
}

void unloadBrowseCost()
{
    delete last().data();
    last() = nullptr;
}

QString GetCostNoFromTree(common::LibraryContext& ctx, bool AllowAddew, bool AllowEdit, bool AllowDel,
                          int16_t vDefault, const QString& vString)
{
    // Every call works on a fresh window, whatever the settings say.
    unloadBrowseCost();
    static bool cleanupAdded = false;
    if (!cleanupAdded && QCoreApplication::instance()) {
        qAddPostRoutine(deleteLastAtExit);
        cleanupAdded = true;
    }
    last() = new FrmBrowseCost(ctx);
    FrmBrowseCost& w = *last();
    w.load();
    w.setCardMenuVisible(AllowAddew, AllowEdit, AllowDel);
    // The text waits in the search box: the window loads its tree when it becomes active and
    // selects the root, and the user finds the text with Enter or "..".
    if (vDefault != 0 && !vString.isEmpty()) {
        if (vDefault == 2)
            w.Option1[0]->setValue(true);
        else if (vDefault == 1)
            w.Option1[1]->setValue(true);
        w.Text1->setText(vString);
    }
    w.setTag(QString());
    w.showModal();
    const QString result = w.tag();
    // Closed through its title bar: the window unloaded itself and answers nothing.
    if (!w.isLoaded()) return QString();
    return result;
}

} // namespace tools::accounts
