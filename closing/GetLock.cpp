// StartLock: the closing's entry from the host.
#include "closing/GetLock.h"

#include "closing/closing_context.h"
#include "closing/data_helpers.h"
#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

namespace closing {

namespace ui = platform::ui;

namespace {

// Section name shared by the settings reads in OpenClosingState and the "TransferNewFile" write in
// StartLock.
const QString Section = QStringLiteral("Setting");

// Runs one step of the part of StartLock that passes failures over.
template <class F> void passOver(F f)
{
    // Only exceptions derived from std::exception are swallowed; whatever the step assigned before
    // its throw stays assigned.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Reads through context(), so it reads whatever ctx.cnn holds; it is called only after the data
// file is opened and stored there.
QString sysInfo(const QString& field)
{
    return common::GetFieldValue(context(), QStringLiteral("SysInfo"), field, QString(), {});
}

} // namespace

bool OpenClosingState(const QString& AppPath, const QString& INI_Path, const QString& vODBCName,
                      const QString& dataFile)
{
    // The same values go both into the closing's state and into the kit's context, because the
    // kit's functions read the context and the closing's windows read the state.
    ClosingContext& s = state();
    common::LibraryContext& ctx = context();

    s.vODBCName = vODBCName;
    s.INI_Path = INI_Path;
    ctx.odbcName = vODBCName;
    ctx.iniPath = INI_Path;

    const platform::SettingsStore settings(INI_Path);
    // Any non-zero "Decimal" gives three places: "2" or "3" both yield "0.000", and a missing key
    // falls back to "0", giving "0.00".
    s.AmountFormat =
        platform::Val(settings.value(Section, QStringLiteral("Decimal"), QStringLiteral("0"))) == 0
            ? QStringLiteral("0.00")
            : QStringLiteral("0.000");

    s.AppPath = AppPath;
    ctx.appPath = AppPath;
    // Both connections are dropped before any open, so an early return leaves neither pointing at
    // a file from an earlier call.
    s.CompanyConnection.reset();
    ctx.cnn.reset();

    // The translation database; its failure box is untranslated, since nothing can translate it.
    if (!common::OpenProductLang(ctx)) return false;

    // Only language "A" adds the right-to-left flags; every other language gives 0.
    s.MsgRtlFlags = common::GetLanguage(ctx) == QLatin1String("A") ? common::RtlMsgBoxFlags : 0;
    // The library's own title for its boxes; the host's title stays its own.
    ctx.appTitle = common::GetLangMsg(ctx, QStringLiteral("Tallex"), common::LearnRule::Always);

    QString dataFolder = AppPath;
    // For example, "/opt/app" becomes "/opt/app/", so the default data folder is
    // "/opt/app/Files/"; an empty AppPath yields "Files/".
    if (!dataFolder.isEmpty() && !dataFolder.endsWith(u'/')) dataFolder += u'/';
    s.DataFolder =
        settings.value(Section, QStringLiteral("Path_Files"), dataFolder + QStringLiteral("Files/"));

    // The current data file through the host's data source: the library's own connection, never the
    // host's. There is no user and no password to give.
    try {
        // An explicit dataFile wins; otherwise the data source's file is used, and an empty result
        // is thrown so it reaches the same box as a failed open.
        const QString file = dataFile.isEmpty() ? platform::DataSources::dataFile(vODBCName) : dataFile;
        if (file.isEmpty())
            throw platform::Error(platform::err::DataEngine,
                                  QStringLiteral("[Driver Manager] Data source name not found and no default "
                                                 "driver specified"));
        s.CompanyConnection = platform::Connection::open(file);
    } catch (const platform::Error& e) {
        s.CompanyConnection.reset();
        // A failed translation falls back to the original text, so the error box still shows when
        // the language lookup itself fails.
        auto tr = [&](const QString& text) {
            QString shown = text;
            passOver([&] { shown = common::GetLangMsg(ctx, text, common::LearnRule::Always); });
            return shown;
        };
        ui::msgBox(tr(QStringLiteral("حدث الخطأ التالي:")) + QString::number(e.number()) + u'\n' +
                       common::ErrorWords(e, tr),
                   ui::vbCritical + s.MsgRtlFlags, ctx.appTitle);
        return false;
    }
    // The kit's context gets the connection only after a successful open.
    ctx.cnn = s.CompanyConnection;

    // Each option is read on its own: a failed read keeps that field's previous value and the
    // others are still read.
    passOver([&] { s.FiscalYearStart = fixedText10(sysInfo(QStringLiteral("StartYear"))); });
    passOver([&] { s.FiscalYearEnd = fixedText10(sysInfo(QStringLiteral("EndYear"))); });
    passOver([&] {
        s.CompanyCalendarAutoChange =
            platform::CBool(platform::Variant(sysInfo(QStringLiteral("CalndrAutoChange"))));
    });
    passOver([&] {
        s.CompanyCalendarType =
            platform::CInt(platform::Variant(platform::Val(sysInfo(QStringLiteral("CalndrType")))));
    });
    return true;
}

void GetLock::StartLock(QString& AppPath, QString& INI_Path, QString& vODBCName)
{
    // On failure nothing below runs: the setting is left as it was and no window opens.
    if (!OpenClosingState(AppPath, INI_Path, vODBCName)) return;
    passOver([&] {
        platform::SettingsStore(INI_Path).setValue(Section, QStringLiteral("TransferNewFile"), QString());
    });

    Frm_Locked window;
    window.showModal();
    // The window is modal and is destroyed at the end of this scope, so the status label is
    // cleared once it returns.
    setStatusLabel(nullptr);
}

} // namespace closing
