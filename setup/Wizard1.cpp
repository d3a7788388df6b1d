// Wizard1: the wizard's entry class.
#include "setup/Wizard1.h"

#include "setup/wizard/FrmWizBranch.h"

#include "common/language.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizStart.h"
#include "setup/wizard/wizard_state.h"

namespace setup {

// Neither reference is changed here, but invoke copies both back into its argument list, so a
// late-bound caller sees them unchanged.
void Wizard1::InitialCnn000(ConnectionRef& vActiveCnn, bool& vClose)
{
    if (vClose)
        closeWizardConnection();
    else
        WizardConnection() = vActiveCnn;
}

bool Wizard1::InitialLang(QString& vFile)
{
    // The result, and anything left in vFile, come from common::InitialLangNoRepair on this
    // library's one context; the language state stays on that context for later windows.
    return common::InitialLangNoRepair(context(), vFile);
}

void Wizard1::SeTAppPath(QString& vPath, QString& vTitle, QString& INI_Path)
{
    // All three values go on the process-wide context, where later calls read them;
    // GetAccNoFromTree, for one, opens its settings by ctx.iniPath.
    common::LibraryContext& ctx = context();
    ctx.appPath = vPath;
    ctx.appTitle = vTitle;
    ctx.iniPath = INI_Path;
}

void Wizard1::StartWizard()
{
    // Data files carry no database password here, so there is none to keep for the run.
    WizardState& w = wizard();
    // Both flags and the path are cleared first, so a file made by an earlier run is never
    // reported again as NewFileCreated.
    w.WizardStopped = false;
    w.WizardFinished = false;
    w.NewFilePath.clear();
    // The branch page is registered before the start page opens; showModal blocks until the start
    // page closes, and only then is NewFilePath copied out (still empty when no file was made).
    registerBranchPage();
    wizStartPage().showModal();
    NewFileCreated = w.NewFilePath;
}

namespace {
struct Entry
{
    const char* name;
    int dispId;
};
// The names dispIdOf searches, each paired with its DispId value.
constexpr Entry Members[] = {
    {"NewFileCreated", Wizard1::DispNewFileCreated}, {"InitialCnn000", Wizard1::DispInitialCnn000},
    {"InitialLang", Wizard1::DispInitialLang},       {"SeTAppPath", Wizard1::DispSeTAppPath},
    {"StartWizard", Wizard1::DispStartWizard},
};

const QVariant& arg(const QList<QVariant>& args, int i)
{
    // With invoke(DispSeTAppPath, {path, title}) this throws at index 2, before SeTAppPath runs or
    // any argument is written back.
    if (i >= args.size()) throw platform::Error(449, QStringLiteral("Argument not optional"));
    return args[i];
}
} // namespace

int Wizard1::dispIdOf(const QString& member)
{
    for (const Entry& e : Members)
        if (member.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.dispId;
    // No DispId value is 0, so 0 can mean "no such member".
    return 0;
}

QVariant Wizard1::invoke(int dispId, QList<QVariant>& args)
{
    switch (dispId) {
    case DispNewFileCreated:
        // With no argument this reads the property; with one or more, args[0] is written first and
        // the new value is answered.
        if (!args.isEmpty()) NewFileCreated = args[0].toString();
        return NewFileCreated;
    case DispInitialCnn000: {
        ConnectionRef cnn = arg(args, 0).value<ConnectionRef>();
        bool close = arg(args, 1).toBool();
        InitialCnn000(cnn, close);
        // arg has already checked both indexes, so these writes stay in range; they hand the
        // by-reference values back to the caller.
        args[0] = QVariant::fromValue(cnn);
        args[1] = close;
        return {};
    }
    case DispInitialLang: {
        QString file = arg(args, 0).toString();
        const bool ok = InitialLang(file);
        args[0] = file;
        return ok;
    }
    case DispSeTAppPath: {
        QString path = arg(args, 0).toString();
        QString title = arg(args, 1).toString();
        QString ini = arg(args, 2).toString();
        SeTAppPath(path, title, ini);
        args[0] = path;
        args[1] = title;
        args[2] = ini;
        return {};
    }
    case DispStartWizard:
        StartWizard();
        return {};
    default:
        throw platform::Error(438, QStringLiteral("Object doesn't support this property or method"));
    }
}

QVariant Wizard1::invoke(const QString& member, QList<QVariant>& args)
{
    const int id = dispIdOf(member);
    // An unknown name is reported with the name appended; an unknown number reaching the other
    // overload is reported without it.
    if (id == 0)
        throw platform::Error(
            438, QStringLiteral("Object doesn't support this property or method: %1").arg(member));
    return invoke(id, args);
}

} // namespace setup
