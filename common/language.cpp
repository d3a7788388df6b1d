// The interface language, the translation database and the lookup of translated texts.
#include "common/language.h"

#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/foreign_file.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"

#include <QFileInfo>
#include <QLocale>
#include <dlfcn.h>

namespace common {

using platform::Connection;
using platform::Error;
using platform::Variant;

namespace {

const QString SettingSection = QStringLiteral("Setting");

// The classic Trim: blanks only, not tabs or line breaks.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// Opens the translation database and checks that its table Lang answers with both columns.
std::shared_ptr<Connection> openLang(const QString& path)
{
    auto cnn = Connection::open(path);
    cnn->execute(QStringLiteral("SELECT Ara, Eng FROM Lang LIMIT 0"));
    return cnn;
}

QString errorText(const std::exception& e)
{
    if (const auto* pe = dynamic_cast<const Error*>(&e))
        return pe->description().isEmpty() ? platform::standardDescription(pe->number()) : pe->description();
    return QString::fromLocal8Bit(e.what());
}

// The translation database itself refused as not the product's: nothing can translate the sentence,
// so English readers get the error's own English words.
QString foreignLangWords(const LibraryContext& ctx, const platform::ForeignFileError& e)
{
    return GetLanguage(ctx) == QLatin1String("A") ? platform::foreignFileSentence() + u' ' + e.path()
                                                  : e.description();
}

void reportOpenFailure(const QString& path, const QString& error)
{
    // No flags and no translation: the translation is what failed.
    platform::ui::msgBox(path + QLatin1Char('\n') + error, platform::ui::vbOKOnly);
}

bool openReporting(LibraryContext& ctx, const QString& vFile, bool repair)
{
    ctx.langPath = vFile;
    ctx.langCnn.reset();
    QString failure;
    try {
        ctx.langCnn = openLang(vFile);
        ApplyBoxLanguage(ctx);
        return true;
    } catch (const platform::ForeignFileError& e) {
        // Not ours: compaction would copy what was put into it along, so it is left as it is.
        platform::ui::msgBox(foreignLangWords(ctx, e), platform::ui::vbOKOnly);
        return false;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (repair) {
        // Compaction rebuilds a damaged file. It replaces the file, so it runs only while nobody
        // else holds it (compactInPlace takes the file exclusively and says when it is in use).
        try {
            platform::compactInPlace(vFile);
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
    }
    reportOpenFailure(vFile, failure);
    return false;
}

std::function<QString()>& exeNameProvider()
{
    static std::function<QString()> provider;
    return provider;
}

QString platformExeName()
{
    // The file that holds this very function: each library links its own copy of the kit.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&platformExeName), &info) == 0 || !info.dli_fname) return {};
    QString name = QFileInfo(QFile::decodeName(info.dli_fname)).fileName();
    if (name.startsWith(QLatin1String("lib"))) name.remove(0, 3);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name;
}

} // namespace

QString GetLanguage(const LibraryContext& ctx)
{
    // Only "E" is English; anything else is Arabic. The answer names columns ("AccName" + it), so
    // nothing of the setting's own text may come through.
    const QString setting =
        platform::SettingsStore(ctx.iniPath).value(SettingSection, QStringLiteral("Language"), QStringLiteral("A"));
    return setting == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("A");
}

int32_t MsgRtlFlags(const LibraryContext& ctx)
{
    return GetLanguage(ctx) == QLatin1String("A") ? RtlMsgBoxFlags : 0;
}

bool InitialLang(LibraryContext& ctx, const QString& vFile)
{
    return openReporting(ctx, vFile, true);
}

bool InitialLangNoRepair(LibraryContext& ctx, const QString& vFile)
{
    return openReporting(ctx, vFile, false);
}

void SetBoxCaptions(const std::function<QString(const QString&)>& translate)
{
    using namespace platform::ui;
    static const std::pair<int, const char*> captions[] = {
        {vbOK, "موافق"},   {vbCancel, "إلغاء الأمر"},     {vbYes, "نعم"},     {vbNo, "لا"},
        {vbAbort, "إحباط"}, {vbRetry, "إعادة المحاولة"}, {vbIgnore, "تجاهل"},
    };
    for (const auto& [answer, arabic] : captions) {
        QString caption;
        try {
            caption = translate(QString::fromUtf8(arabic));
        } catch (const std::exception&) {
            // No translation database: the English word stays.
        }
        setButtonCaption(answer, caption);
    }
}

void ApplyBoxLanguage(const LibraryContext& ctx)
{
    const bool arabic = GetLanguage(ctx) == QLatin1String("A");
    // Looked up without learning: a translation database without these rows keeps the English
    // words rather than gaining rows with none.
    SetBoxCaptions([&](const QString& text) -> QString {
        if (arabic) return text;
        if (!ctx.langCnn) return {};
        const Variant eng = ctx.langCnn->scalar(
            QStringLiteral("SELECT Eng FROM Lang WHERE Ara = ? ORDER BY rowid LIMIT 1"), {text});
        return eng.isEmpty() || eng.isNull() ? QString() : trimBlanks(eng.text());
    });
    platform::ui::useQtTranslation(QLocale(arabic ? QLocale::Arabic : QLocale::English));
}

QString productLangPath(const LibraryContext& ctx)
{
    QString folder = ctx.appPath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("ZELQUA.DRV");
}

bool OpenProductLang(LibraryContext& ctx)
{
    const QString path = productLangPath(ctx);
    ctx.langPath = path;
    ctx.langCnn.reset();
    try {
        ctx.langCnn = openLang(path);
        ApplyBoxLanguage(ctx);
        return true;
    } catch (const platform::ForeignFileError& e) {
        platform::ui::msgBox(foreignLangWords(ctx, e), platform::ui::vbOKOnly);
        return false;
    } catch (const std::exception&) {
        reportOpenFailure(path, QStringLiteral("خطأ أثناء القراءة من الملف"));
        return false;
    }
}

QString GetLangMsg(const LibraryContext& ctx, const QString& text, LearnRule rule)
{
    if (text.isEmpty()) return {};
    if (GetLanguage(ctx) == QLatin1String("A")) return text;
    if (!ctx.langCnn)
        throw Error(91, QStringLiteral("GetLangMsg: the translation database is not open (InitialLang)"),
                    QStringLiteral("GetLangMsg"));
    Connection& cnn = *ctx.langCnn;
    // The first row by table order, as the classic filtered view gave it. Empty: no row.
    const Variant eng =
        cnn.scalar(QStringLiteral("SELECT Eng FROM Lang WHERE Ara = ? ORDER BY rowid LIMIT 1"), {text});
    if (eng.isEmpty()) {
        if (rule == LearnRule::Always || runningExeName() != QLatin1String("TALLEXKIT")) {
            try {
                // One conditional statement, so that two workstations learning the same text at
                // once still leave one row.
                cnn.execute(QStringLiteral("INSERT INTO Lang (Ara) SELECT ? WHERE NOT EXISTS "
                                           "(SELECT 1 FROM Lang WHERE Ara = ?)"),
                            {text, text});
            } catch (const Error&) {
                // A translation database that cannot be written (a read-only installation) must not
                // stop the window: the text is shown untranslated.
            }
        }
        return text;
    }
    if (eng.isNull()) return text;
    const QString wording = eng.text();
    return wording.isEmpty() ? text : trimBlanks(wording);
}

QString ErrorWords(const platform::Error& e, const std::function<QString(const QString&)>& translate)
{
    if (const auto* inUse = dynamic_cast<const platform::FileInUseError*>(&e)) {
        const QString sentence = QStringLiteral("الملف مستخدم حالياً :");
        return (translate ? translate(sentence) : sentence) + u' ' + inUse->path();
    }
    if (const auto* foreign = dynamic_cast<const platform::ForeignFileError*>(&e)) {
        const QString sentence = platform::foreignFileSentence();
        return (translate ? translate(sentence) : sentence) + u' ' + foreign->path();
    }
    return e.description().isEmpty() ? platform::standardDescription(e.number()) : e.description();
}

QString memberGetLangMsg(const LibraryContext& ctx, const QString& TXT)
{
    if (TXT.isEmpty()) return {};
    if (GetLanguage(ctx) == QLatin1String("E")) return GetLangMsg(ctx, TXT, LearnRule::UnlessTallexKitExe);
    return TXT;
}

QString runningExeName()
{
    const auto& provider = exeNameProvider();
    return provider ? provider() : platformExeName();
}

void setExeNameProvider(std::function<QString()> provider)
{
    exeNameProvider() = std::move(provider);
}

} // namespace common
