// The host's TallexSetup.Wizard1: created with the host's hand-over, offering the new company
// wizard, which prints the path of the data file it made ("" when none).
#include "host/member_registry.h"

#include "platform/core/error.h"
#include "setup/Wizard1.h"

#include <QTextStream>
#include <memory>

namespace {

// The hand-over, as the product's main program makes it before it starts the wizard.
void handOver(setup::Wizard1& w, const host::HostContext& ctx)
{
    QString path = ctx.productPath, title = ctx.title, ini = ctx.settingsName;
    w.SeTAppPath(path, title, ini);
    if (!ctx.langFile.isEmpty()) {
        QString lang = ctx.langFile;
        if (!w.InitialLang(lang)) QTextStream(stderr) << "TallexSetup.Wizard1.InitialLang failed" << Qt::endl;
    }
    if (ctx.connection) {
        setup::ConnectionRef cnn = ctx.connection;
        bool close = false;
        w.InitialCnn000(cnn, close);
    }
}

void registerSetup(host::MemberRegistry& r, host::HostContext& ctx)
{
    auto wizard = std::make_shared<setup::Wizard1>();
    handOver(*wizard, ctx);
    const QString g = QString::fromLatin1(setup::Wizard1::ProgId);
    r.add(
        g, QStringLiteral("StartWizard"), {},
        [wizard](const QStringList&) {
            wizard->StartWizard();
            return wizard->NewFileCreated;
        },
        QStringLiteral("Runs the new company wizard; prints the new data file (NewFileCreated)"));
    r.add(
        g, QStringLiteral("NewFileCreated"), {},
        [wizard](const QStringList&) { return wizard->NewFileCreated; },
        QStringLiteral("The data file the last run of the wizard made"));
}

host::Registrar setupRegistrar(registerSetup);

} // namespace
