// ImportData.StartUpdate and the library's exported entry point.
#include "import/ImportData.h"

#include "common/language.h"
#include "import/FrmStart.h"
#include "import/WinSeek.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/message_box.h"

namespace import {

namespace ui = platform::ui;
using platform::Error;

QString dataFileOfSource(const QString& vODBC)
{
    QString name = vODBC.trimmed();
    // "DSN=<name>" among other attributes reads the same as the bare name.
    if (name.contains(QLatin1Char('='))) {
        QString dsn;
        for (const auto& kv : platform::DataSources::parseAttributes(name))
            if (kv.first.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) dsn = kv.second.trimmed();
        name = dsn;
    }
    if (name.isEmpty()) return {};
    return platform::DataSources::dataFile(name);
}

namespace {

// What every way out of StartUpdate undoes: the file search dialog goes, the company connection
// is closed, and the process's message-box title is the caller's again.
class CallGuard
{
public:
    CallGuard() : m_title(ui::appTitle()) {}
    ~CallGuard()
    {
        try {
            unloadWinSeek();
        } catch (...) {
        }
        context().cnn.reset();
        ui::setAppTitle(m_title);
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    QString m_title;
};

QString decimalSetting(const QString& iniPath)
{
    if (iniPath.isEmpty()) return {};
    return platform::SettingsStore(iniPath).value(QStringLiteral("Setting"), QStringLiteral("Decimal"));
}

std::shared_ptr<platform::Connection> openCompanyFile(const QString& vODBC)
{
    const QString path = dataFileOfSource(vODBC);
    if (path.isEmpty())
        throw Error(platform::err::DataEngine,
                    QStringLiteral("[ODBC Driver Manager] Data source name not found and no default driver "
                                   "specified"),
                    QStringLiteral("StartUpdate"));
    // Never created: a data source whose file is gone fails here. The documents are saved through
    // it: it waits for other programs' locks as long as a save may.
    platform::OpenOptions options;
    options.busyTimeoutMs = platform::kSaveBusyTimeoutMs;
    return platform::Connection::open(path, options);
}

} // namespace

bool ImportData::StartUpdate(const QString& AppPath, const QString& INI_Path, const QString& vODBC)
{
    common::LibraryContext& ctx = context();
    ModuleValues& values = module();

    values.vODBC = vODBC;
    ctx.odbcName = vODBC;
    ctx.iniPath = INI_Path;
    values.AmountFormat =
        platform::Val(decimalSetting(INI_Path)) == 0 ? QStringLiteral("0.00") : QStringLiteral("0.000");
    ctx.appPath = AppPath;
    ctx.cnn.reset();

    CallGuard guard;
    if (!common::OpenProductLang(ctx)) return false;

    values.MsgRtlFlags = GetLanguage() == QLatin1String("A") ? common::RtlMsgBoxFlags : 0;
    ctx.appTitle = GetLangMsg(ProductFullName);
    ui::setAppTitle(ctx.appTitle);

    try {
        ctx.cnn = openCompanyFile(vODBC);
    } catch (const Error& e) {
        ctx.cnn.reset();
        importMsgBox(GetLangMsg(OpenFailureHeading) + QString::number(e.number()) + QLatin1Char('\n') +
                         common::ErrorWords(e, [](const QString& t) { return GetLangMsg(t); }),
                     ui::vbCritical);
        return false;
    }

    FrmStart chooser;
    chooser.showModal();
    return true;
}

} // namespace import

extern "C" void tallexImportStartUpdate(const char16_t* AppPath, const char16_t* INI_Path,
                                        const char16_t* vODBC)
{
    const auto text = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    try {
        // A failure that reaches this far is shown as any event's run-time error is.
        platform::ui::runEventHandler([&] {
            import::ImportData data;
            data.StartUpdate(text(AppPath), text(INI_Path), text(vODBC));
        });
    } catch (...) {
    }
}
