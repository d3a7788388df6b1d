// The set-up of a window on loading: centring, the locale font, mirroring to left-to-right and the
// translation of captions, with the variants of the import, setup and closing libraries.
#pragma once

#include "common/context.h"
#include "common/language.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QLocale;

namespace platform::ui {
class Form;
}

namespace common {

// What differs between the libraries' copies of the kit.
struct KitVariant
{
    LearnRule learn = LearnRule::UnlessTallexKitExe; // how SetFormLang's lookups learn texts
    bool passOverTimers = true;    // MakeLTR skips timers by kind (the others fail on them harmlessly)
    bool keepNavigationBar = true; // MakeLTR leaves Cmd_First ... Lb_CurRec in place on the window
};
inline constexpr KitVariant ToolsKit{LearnRule::UnlessTallexKitExe, true, true};
inline constexpr KitVariant ImportKit{LearnRule::Always, false, false};
inline constexpr KitVariant SetupKit{LearnRule::Always, false, true};
inline constexpr KitVariant ClosingKit{LearnRule::Always, true, true};

// Places the window in the middle of the screen: Top first, then Left, outer size, fractions kept.
void CenterForm(platform::ui::Form* frm);

// --- the locale font ---

// What the locale font is chosen from. The defaults ask the platform: locale identifiers in the
// classic numbering derived from the system's and the user's locale, the default code pages of a
// locale's font signature, and the family a font of a given name resolves to.
struct LocaleServices
{
    std::function<int()> systemDefaultLocaleId;
    std::function<int()> userDefaultLocaleId;
    // The first word of the default code-page bits of a locale's font signature; nothing when the
    // platform cannot tell.
    std::function<std::optional<uint32_t>(int localeId)> defaultCodePages;
    // The family name a font object reports after being given `name`.
    std::function<QString(const QString& name)> resolvedFontFamily;
};
LocaleServices platformLocaleServices();
// Replaces the services (tests); any member left empty uses the platform's. Clears the cache.
void setLocaleServices(const LocaleServices& services);
// Forgets the chosen locale font (tests; the cache otherwise lives for the process).
void clearLocaleFontCache();

// The locale identifier of a language and territory in the classic numbering (primary language in
// the low ten bits, sub-language above); 0 for languages the font choice does not distinguish.
int localeIdFor(const QLocale& locale);
// The character set of the lowest code page of a font signature that has one; nothing otherwise.
std::optional<int> charsetFromCodePages(uint32_t codePages);

// The locale font: name, size in points, character set. Cached for the process once a name was
// chosen. Raises error 6 for a system locale identifier beyond a 16-bit signed number.
void ChooseLocaleFont(QString& name, int& size, int& charset);
// The character set of the user's locale from its font signature; 0 when it cannot be had.
int GetLocaleCharset();
// Whether a font of that name exists; the name is replaced by the name the font object reports.
bool FontExists(QString& name);

// Gives the window and every control that has a font the locale font, unless "ChkFont" is 1 (the
// default). A "ChkFont" that is no number raises error 13; everything after that is passed over.
void SetFormFont(const LibraryContext& ctx, platform::ui::Form* frm);
// The member SetFormFont: calls SetFormFont only when "ChkFont" is not 1.
void memberSetFormFont(const LibraryContext& ctx, platform::ui::Form* frm);

// --- mirroring and translation ---

// Mirrors a right-to-left window into a left-to-right one: reading flags off, alignments swapped,
// controls on the window mirrored within its width, controls in frames within the frame and those
// within a tab control's width within the tab control. Every failure leaves the control at hand as
// it was. Error 91 when there is no window.
void MakeLTR(platform::ui::Form* frm, const KitVariant& variant = ToolsKit);

// The record bar (Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last and Lb_CurRec lying directly on the
// window) of a window that MakeLTR turned left to right with the bar kept in place: moved to the
// places MakeLTR gives every other control, so that the first record's button stands at the
// reading start, and its end arrows turned to match.
void MirrorNavigationBar(platform::ui::Form* frm);

// The record bar's pictures: each end button's arrow points to the end of the bar it stands at.
void SetNavigationPictures(platform::ui::Form* frm, bool rightToLeft);

// Replaces the window's caption, the captions of its labels, buttons, check boxes, frames, option
// buttons and menus, the tab captions and every non-empty tool tip by GetLangMsg of them. A text
// that cannot be translated stays. Error 91 when there is no window.
void SetFormLang(const LibraryContext& ctx, platform::ui::Form* frm, const KitVariant& variant = ToolsKit);

// The common set-up of a window on loading: CenterForm (when `center`), SetFormFont, and in English
// MakeLTR then SetFormLang.
void SetUpForm(const LibraryContext& ctx, platform::ui::Form* frm, const KitVariant& variant = ToolsKit,
               bool center = true);

} // namespace common
