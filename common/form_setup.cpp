// The set-up of a window on loading: centring, locale font, mirroring and translated captions.
#include "common/form_setup.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/mouse_pointer.h"
#include "platform/ui/pictures.h"

#include <QFont>
#include <QFontInfo>
#include <QLocale>
#include <cmath>

namespace common {

using platform::Error;
using platform::ui::Control;
using platform::ui::Form;

namespace {

// Shows the hourglass while a pass runs and the default pointer afterwards, whatever was shown
// before: the passes run while a window loads, when nothing else should be waited for.
class HourglassThenDefault
{
public:
    // The destructor sets the default pointer even when the pass ends by an exception.
    HourglassThenDefault() { platform::ui::setScreenMousePointer(platform::ui::vbHourglass); }
    ~HourglassThenDefault() { platform::ui::setScreenMousePointer(platform::ui::vbDefault); }
    // Copying is deleted so that no second destructor resets the pointer early.
    HourglassThenDefault(const HourglassThenDefault&) = delete;
    HourglassThenDefault& operator=(const HourglassThenDefault&) = delete;
};

// Runs one step; a failure leaves the step undone and the pass goes on.
template <class F> void ignoringFailure(F&& step)
{
    // Only std::exception is swallowed; anything else still propagates, unlike ignoreFailure in
    // the data helpers.
    try {
        step();
    } catch (const std::exception&) {
    }
}

Form& requireForm(Form* frm, const char* who)
{
    if (!frm)
        throw Error(91, QStringLiteral("Object variable or With block variable not set"),
                    QString::fromLatin1(who));
    return *frm;
}

// "ChkFont" as a number; a stored text that is no number raises 13 before anything is passed over.
double chkFont(const LibraryContext& ctx)
{
    // Read straight from iniPath with default "1"; there is no requireSettingsName check here.
    const QString stored =
        platform::SettingsStore(ctx.iniPath)
            .value(QStringLiteral("Setting"), QStringLiteral("ChkFont"), QStringLiteral("1"));
    return platform::CDbl(platform::Variant(stored));
}

// --- locale services ---

struct LocaleFontCache
{
    // An empty name means nothing is cached yet; the size and charset are meaningful only when a
    // name is set.
    QString name;
    int size = 0;
    int charset = 0;
};

LocaleFontCache& fontCache()
{
    // One cache for the whole process, filled by ChooseLocaleFont and emptied by
    // clearLocaleFontCache.
    static LocaleFontCache cache;
    return cache;
}

LocaleServices& services()
{
    // Starts with the platform services on first use; setLocaleServices replaces them in place.
    static LocaleServices s = platformLocaleServices();
    return s;
}

// The default code pages of the classic font signatures, by language.
uint32_t codePagesOf(const QLocale& locale)
{
    // Gives one bit per language, which charsetFromCodePages reads back. Languages not listed get
    // bit 0.
    switch (locale.language()) {
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1u << 6;
    case QLocale::Hebrew:
        return 1u << 5;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
        return 1u << 2;
    case QLocale::Greek:
        return 1u << 3;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return 1u << 4;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Romanian:
    case QLocale::Croatian:
    case QLocale::Slovenian:
    case QLocale::Albanian:
        return 1u << 1;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return 1u << 7;
    case QLocale::Vietnamese:
        return 1u << 8;
    case QLocale::Thai:
        return 1u << 16;
    case QLocale::Japanese:
        return 1u << 17;
    case QLocale::Korean:
        return 1u << 19;
    case QLocale::Chinese:
        // Chinese takes bit 20 for traditional script or for any of the three territories, and bit
        // 18 otherwise.
        return (locale.script() == QLocale::TraditionalChineseScript ||
                locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ||
                locale.territory() == QLocale::Macau)
                   ? 1u << 20
                   : 1u << 18;
    default:
        return 1u << 0;
    }
}

} // namespace

// --- centring ---

void CenterForm(Form* frm)
{
    Form& f = requireForm(frm, "CenterForm");
    // Centred on the outer size, so a window taller or wider than the screen gets a negative top
    // or left.
    f.setTop((platform::ui::screenHeightTwips() - f.outerHeight()) / 2);
    f.setLeft((platform::ui::screenWidthTwips() - f.outerWidth()) / 2);
}

// --- locale font ---

int localeIdFor(const QLocale& locale)
{
    // Languages not listed give 0, which ChooseLocaleFont treats as primary 0 and sends to its
    // default branch.
    switch (locale.language()) {
    case QLocale::Chinese:
        switch (locale.territory()) {
        case QLocale::Taiwan:
            return 0x0404;
        case QLocale::HongKong:
            return 0x0C04;
        case QLocale::Singapore:
            return 0x1004;
        case QLocale::Macau:
            return 0x1404;
        default:
            // A Chinese locale in any other territory is decided by its script.
            return locale.script() == QLocale::TraditionalChineseScript ? 0x0404 : 0x0804;
        }
    case QLocale::Japanese:
        return 0x0411;
    case QLocale::Korean:
        return 0x0412;
    case QLocale::Arabic:
        return locale.territory() == QLocale::Egypt ? 0x0C01 : 0x0401;
    case QLocale::English:
        return locale.territory() == QLocale::UnitedKingdom ? 0x0809 : 0x0409;
    default:
        return 0;
    }
}

std::optional<int> charsetFromCodePages(uint32_t codePages)
{
    static const struct
    {
        int bit;
        int charset;
    } table[] = {
        {0, 0},   {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178},  {7, 186},
        {8, 163}, {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136}, {21, 130}, {31, 2},
    };
    // Entries are tried in table order, so the lowest listed bit wins. A value of 1u << 6 matches
    // only the bit-6 entry and gives 178, while bits 0 and 6 together give 0.
    for (const auto& entry : table)
        if (codePages & (1u << entry.bit)) return entry.charset;
    // No listed bit gives nullopt, which GetLocaleCharset turns into 0.
    return std::nullopt;
}

LocaleServices platformLocaleServices()
{
    LocaleServices s;
    s.systemDefaultLocaleId = [] { return localeIdFor(QLocale::system()); };
    s.userDefaultLocaleId = [] { return localeIdFor(QLocale()); };
    // The locale id argument is ignored; the code pages always come from the default QLocale.
    s.defaultCodePages = [](int) -> std::optional<uint32_t> { return codePagesOf(QLocale()); };
    // QFontInfo reports the family actually matched, which differs from the one asked for when
    // that font is absent.
    s.resolvedFontFamily = [](const QString& name) { return QFontInfo(QFont(name)).family(); };
    return s;
}

void setLocaleServices(const LocaleServices& replacement)
{
    // Each member left empty in the replacement falls back to the platform one, so passing an
    // empty LocaleServices restores the defaults.
    const LocaleServices platformOnes = platformLocaleServices();
    LocaleServices& s = services();
    s.systemDefaultLocaleId = replacement.systemDefaultLocaleId ? replacement.systemDefaultLocaleId
                                                                : platformOnes.systemDefaultLocaleId;
    s.userDefaultLocaleId =
        replacement.userDefaultLocaleId ? replacement.userDefaultLocaleId : platformOnes.userDefaultLocaleId;
    s.defaultCodePages =
        replacement.defaultCodePages ? replacement.defaultCodePages : platformOnes.defaultCodePages;
    s.resolvedFontFamily =
        replacement.resolvedFontFamily ? replacement.resolvedFontFamily : platformOnes.resolvedFontFamily;
    // Emptying the cache makes the next ChooseLocaleFont use the new services.
    clearLocaleFontCache();
}

void clearLocaleFontCache()
{
    fontCache() = LocaleFontCache{};
}

// The case-insensitive compare decides the result, and name is rewritten to the reported family
// even when the result is false.
bool FontExists(QString& name)
{
    QString reported;
    try {
        reported = services().resolvedFontFamily(name);
    } catch (const std::exception&) {
        // A throwing service counts as a missing font and leaves name untouched.
        return false;
    }
    const bool same = reported.toUpper() == name.toUpper();
    name = reported;
    return same;
}

int GetLocaleCharset()
{
    // Code pages are looked up for the user locale; when there are none, the charset is 0.
    const std::optional<uint32_t> codePages = services().defaultCodePages(services().userDefaultLocaleId());
    if (!codePages) return 0;
    return charsetFromCodePages(*codePages).value_or(0);
}

void ChooseLocaleFont(QString& name, int& size, int& charset)
{
    LocaleFontCache& cache = fontCache();
    // A cached name is returned without asking the services again.
    if (!cache.name.isEmpty()) {
        name = cache.name;
        size = cache.size;
        charset = cache.charset;
        return;
    }
    const int id = services().systemDefaultLocaleId();
    // The id is range-checked before it is narrowed to int16; anything outside raises Overflow.
    if (id < -32768 || id > 32767)
        throw Error(platform::err::Overflow, QStringLiteral("Overflow"), QStringLiteral("ChooseLocaleFont"));
    const int16_t lcid = int16_t(id);
    // For 0x0404 (1028), primary is 1028 & 1023 = 4 and sub is round(1028 / 1024) = 1. For 0x0804
    // (2052), primary is 4 and sub is 2.
    const int primary = lcid & 0x3FF;
    const int sub = int(platform::roundHalfEven(lcid / 1024.0));

    QString chosen;
    switch (primary) {
    // Any other sub, such as 0x0C04 giving 3, leaves chosen empty and size and charset as passed
    // in.
    case 4:
        if (sub == 1) {
            chosen = QString::fromUtf16(u"\u65B0\u7D30\u660E\u9AD4");
            size = 9;
            charset = 136;
        } else if (sub == 2) {
            chosen = QString::fromUtf16(u"\u5B8B\u4F53");
            size = 9;
            charset = 134;
        }
        break;
    case 17:
        chosen = QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
        size = 9;
        charset = 128;
        break;
    case 18:
        // Size and charset are set even when sub is neither 1 nor 2, though the name then stays
        // empty.
        if (sub == 1 || sub == 2) chosen = QString::fromUtf16(u"\uAD74\uB9BC");
        size = 9;
        charset = 129;
        break;
    // Falls back from Tahoma to Arial to System. FontExists overwrites the candidate with the
    // reported family, so the last name used is whatever System resolved to.
    default: {
        QString candidate = QStringLiteral("Tahoma");
        if (!FontExists(candidate)) {
            candidate = QStringLiteral("Arial");
            if (!FontExists(candidate)) {
                candidate = QStringLiteral("System");
                FontExists(candidate);
            }
        }
        chosen = candidate;
        size = 8;
        charset = GetLocaleCharset();
        break;
    }
    }
    // An empty choice also empties the cache, so the next call works it out again.
    name = chosen;
    cache.name = chosen;
    cache.size = size;
    cache.charset = charset;
}

void SetFormFont(const LibraryContext& ctx, Form* frm)
{
    // ChkFont 1 keeps the designed fonts. A failing read of ChkFont is not caught and reaches the
    // caller.
    if (chkFont(ctx) == 1) return;
    QString name;
    int size = 0, charset = 0;
    // A failure such as the Overflow above leaves name empty, so the function returns below.
    ignoringFailure([&] { ChooseLocaleFont(name, size, charset); });
    // Without a name the designed fonts stay: an unnamed font would only be the toolkit's default.
    if (name.isEmpty() || !frm) return;
    // Qt picks glyphs by script on its own, so the character set only serves the cache and callers.
    QFont font(name);
    // A size of 0 keeps the font's default point size.
    if (size > 0) font.setPointSize(size);
    ignoringFailure([&] { frm->setFont(font); });
    // Only controls that report a font are changed, each on its own.
    for (Control* c : frm->controls()) {
        if (c->hasFont()) ignoringFailure([&] { c->setFont(font); });
    }
}

void memberSetFormFont(const LibraryContext& ctx, Form* frm)
{
    // ChkFont is read here and again inside SetFormFont.
    if (chkFont(ctx) != 1) SetFormFont(ctx, frm);
}

// --- mirroring ---

namespace {

bool isNavigationName(const QString& name)
{
    return name == QLatin1String("Cmd_First") || name == QLatin1String("Cmd_Pre") ||
           name == QLatin1String("Cmd_Next") || name == QLatin1String("Cmd_Last") ||
           name == QLatin1String("Lb_CurRec");
}

bool movesWithWindow(const QString& kind)
{
    static const QStringList kinds = {QStringLiteral("Label"),     QStringLiteral("Frame"),
                                      QStringLiteral("TextBox"),   QStringLiteral("OptionButton"),
                                      QStringLiteral("MaskEdBox"), QStringLiteral("CheckBox"),
                                      QStringLiteral("Image")};
    // Top-level controls of these kinds are moved even when clearing their RightToLeft fails.
    return kinds.contains(kind);
}

bool swapsAlignment(const QString& kind)
{
    return kind == QLatin1String("Label") || kind == QLatin1String("OptionButton") ||
           kind == QLatin1String("CheckBox");
}

} // namespace

void MakeLTR(Form* frm, const KitVariant& variant)
{
    Form& f = requireForm(frm, "MakeLTR");
    HourglassThenDefault pointer;
    const QString timer = QStringLiteral("Timer");

    // The scale unit is twips already: the control model knows no other.
    ignoringFailure([&] { f.setRightToLeft(false); });
    const double windowWidth = f.outerWidth();

    for (Control* c : f.controls()) {
        // Timers are passed over entirely only when the variant asks for it.
        if (variant.passOverTimers && c->kind() == timer) continue;
        bool flagCleared = false;
        // flagCleared becomes true only when the control accepted the property; controls without
        // it throw and stay false.
        ignoringFailure([&] {
            c->setRightToLeft(false);
            flagCleared = true;
        });
        if (swapsAlignment(c->kind())) {
            ignoringFailure([&] {
                const int a = c->alignment();
                // Alignments 0 and 1 swap; any other value is left as it is.
                if (a == 1)
                    c->setAlignment(0);
                else if (a == 0)
                    c->setAlignment(1);
            });
        }
        // Only controls with no container are mirrored against the window here; children of frames
        // and tabs are handled in the second pass. For window width 9000 and a control at left
        // 1000, width 2000: 9000 - 3000 - 100 = 5900.
        if (c->container() == nullptr && (movesWithWindow(c->kind()) || flagCleared) &&
            !(variant.keepNavigationBar && isNavigationName(c->name()))) {
            ignoringFailure([&] { c->setLeft(windowWidth - (c->left() + c->width()) - 100); });
        }
    }

    // The second pass runs after every top-level control has moved, over one list taken once.
    const QList<Control*> all = f.controls();
    for (Control* box : all) {
        // Every frame is handled, nested ones included, and its children are mirrored within its
        // own width with no margin. For width 4000 and a child at left 500, width 1000, the new
        // left is 2500.
        if (box->kind() == QLatin1String("Frame")) {
            double width = 0;
            try {
                width = box->width();
            } catch (const std::exception&) {
                // When the width cannot be read, that frame's children keep their places.
                continue;
            }
            for (Control* c : all) {
                if (c->container() != box || (variant.passOverTimers && c->kind() == timer)) continue;
                ignoringFailure([&] { c->setLeft(width - (c->left() + c->width())); });
            }
        } else if (box->kind() == QLatin1String("SSTab") && box->container() == nullptr) {
            double width = 0;
            try {
                width = box->width();
            } catch (const std::exception&) {
                continue;
            }
            for (Control* c : all) {
                if (c->container() != box) continue;
                // A control parked beyond the tab control's edges (out of sight on purpose) keeps
                // its place; only those within its width are mirrored.
                ignoringFailure([&] {
                    const double right = c->left() + c->width();
                    // A child parked at left -20000 with width 1000 has right -19000 and keeps its
                    // place.
                    if (right > 0 && right < width) c->setLeft(width - right);
                });
            }
        }
    }
}

void MirrorNavigationBar(Form* frm)
{
    Form& f = requireForm(frm, "MirrorNavigationBar");
    const double windowWidth = f.outerWidth();
    for (Control* c : f.controls()) {
        if (c->container() != nullptr || !isNavigationName(c->name())) continue;
        ignoringFailure([&] { c->setLeft(windowWidth - (c->left() + c->width()) - 100); });
    }
    // After mirroring, the buttons get their pictures for left-to-right.
    SetNavigationPictures(&f, false);
}

void SetNavigationPictures(Form* frm, bool rightToLeft)
{
    Form& f = requireForm(frm, "SetNavigationPictures");
    for (Control* c : f.controls()) {
        auto* button = dynamic_cast<platform::ui::CommandButton*>(c);
        if (!button) continue;
        const QString& name = c->name();
        // First and previous point to the bar's start, next and last to its end.
        const bool towardStart = name == QLatin1String("Cmd_First") || name == QLatin1String("Cmd_Pre");
        // Command buttons with any other name are skipped.
        if (!towardStart && name != QLatin1String("Cmd_Next") && name != QLatin1String("Cmd_Last")) continue;
        const bool end = name == QLatin1String("Cmd_First") || name == QLatin1String("Cmd_Last");
        // The first argument flips with the reading direction. Cmd_First gets true when
        // rightToLeft is false and false when it is true; end is true only for Cmd_First and
        // Cmd_Last.
        button->setPicture(platform::ui::navigationArrow(towardStart != rightToLeft, end));
    }
}

// --- translation ---

void SetFormLang(const LibraryContext& ctx, Form* frm, const KitVariant& variant)
{
    Form& f = requireForm(frm, "SetFormLang");
    HourglassThenDefault pointer;
    // Every text goes through GetLangMsg under variant.learn.
    const auto tr = [&](const QString& text) { return GetLangMsg(ctx, text, variant.learn); };

    ignoringFailure([&] { f.setCaption(tr(f.caption())); });
    static const QStringList captioned = {QStringLiteral("Label"),        QStringLiteral("CommandButton"),
                                          QStringLiteral("CheckBox"),     QStringLiteral("Frame"),
                                          QStringLiteral("OptionButton"), QStringLiteral("Menu")};
    for (Control* c : f.controls()) {
        const QString& kind = c->kind();
        if (captioned.contains(kind)) {
            ignoringFailure([&] { c->setCaption(tr(c->caption())); });
        } else if (kind == QLatin1String("SSTab")) {
            if (auto* tab = qobject_cast<platform::ui::SSTab*>(c)) {
                int count = 0;
                ignoringFailure([&] { count = tab->tabs(); });
                // SSTab captions are indexed from 0, while the TabStrip loop below runs from 1 to
                // its count.
                for (int i = 0; i < count; ++i)
                    ignoringFailure([&] { tab->setTabCaption(i, tr(tab->tabCaption(i))); });
            }
        } else if (kind == QLatin1String("TabStrip")) {
            if (auto* strip = qobject_cast<platform::ui::TabStrip*>(c)) {
                int count = 0;
                ignoringFailure([&] { count = strip->tabCount(); });
                for (int i = 1; i <= count; ++i)
                    ignoringFailure([&] { strip->setTabCaption(i, tr(strip->tabCaption(i))); });
            }
        }
        // Every control's tooltip is translated, whatever its kind; an empty tip is not looked up.
        ignoringFailure([&] {
            const QString tip = c->toolTipText();
            if (!tip.isEmpty()) c->setToolTipText(tr(tip));
        });
    }
}

void SetUpForm(const LibraryContext& ctx, Form* frm, const KitVariant& variant, bool center)
{
    // Centring comes before the font, and the font before the language. Mirroring and translation
    // run only when GetLanguage gives "E", and mirroring runs before captions are translated.
    if (center) CenterForm(frm);
    SetFormFont(ctx, frm);
    ApplyBoxLanguage(ctx);
    if (GetLanguage(ctx) == QLatin1String("E")) {
        MakeLTR(frm, variant);
        SetFormLang(ctx, frm, variant);
    }
}

} // namespace common
