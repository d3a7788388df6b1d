// The interface language: the language setting, the right-to-left flags of message boxes, the
// translation database (opening, repair, lookup and learning of texts) and the variants the
// import, setup and closing libraries carry.
#pragma once

#include "common/context.h"
#include "platform/core/error.h"
#include <QString>
#include <cstdint>
#include <functional>

namespace common {

// The language of the stored "Language" of section "Setting" under the library's settings name:
// "E" when it is "E", otherwise "A" (also when none is stored, or before a settings name was
// handed over). Read anew at every call.
QString GetLanguage(const LibraryContext& ctx);

// Right-aligned text plus right-to-left reading: what message boxes add to their style in Arabic.
constexpr int32_t RtlMsgBoxFlags = 0x180000;
// RtlMsgBoxFlags when GetLanguage gives "A", else 0.
int32_t MsgRtlFlags(const LibraryContext& ctx);

// --- opening the translation database ---

// The tools library's InitialLang: opens vFile and checks its table Lang; the connection becomes
// ctx.langCnn and True is answered. On failure the file is repaired by compaction, but only when no
// other connection holds it (replacing a file under other connections would lose their later
// writes); then a message box shows vFile, a line feed and the error that stopped the opening (the
// compaction's, when it failed as well or the file was in use), and False is answered. A file that
// is not one of this product's (platform::ForeignFileError) is neither repaired nor changed: the box
// says so and names it, in Arabic, or in the error's English words when the language is English
// (the refused file is what would translate).
// ctx.langCnn is then empty, so that lookups in English fail. Nothing is ever created at vFile.
bool InitialLang(LibraryContext& ctx, const QString& vFile);

// The setup library's InitialLang: as InitialLang without the repair.
bool InitialLangNoRepair(LibraryContext& ctx, const QString& vFile);

// The translation database of the import and closing libraries: "ZELQUA.DRV" in ctx.appPath. On
// failure a message box shows the path, a line feed and "خطأ أثناء القراءة من الملف" (untranslated:
// no translation is available yet) and False is answered; for a file that is not one of this
// product's, the words InitialLang shows.
bool OpenProductLang(LibraryContext& ctx);

// The translation database's file name in the product folder.
QString productLangPath(const LibraryContext& ctx);

// --- looking texts up ---

// Whether a text missing from Lang is learned (added with no English wording).
enum class LearnRule {
    UnlessTallexKitExe, // the tools library: not when the running library is named "TALLEXKIT"
    Always,             // the import, setup and closing libraries
};

// The text to show for an Arabic text. Empty gives empty without touching the database; in Arabic
// the text itself; otherwise the trimmed English wording of its Lang row, or the text itself when
// the row has none. A text missing from Lang is learned once (by the rule) and shown as it is;
// learning that fails (a translation database that cannot be written) is passed over. A missing
// translation database raises error 91, a failing lookup the engine's error.
QString GetLangMsg(const LibraryContext& ctx, const QString& text,
                   LearnRule rule = LearnRule::UnlessTallexKitExe);

// The words of a failure for a box, in the interface's language where they are ours: for a file in
// use, or a file that is not one of this product's, our sentence (through `translate`) and the
// path; otherwise the error's own description (the
// classic one when it has none), as the engine or the system gave it.
QString ErrorWords(const platform::Error& e, const std::function<QString(const QString&)>& translate);

// The tools library's member GetLangMsg: translates only when the language is exactly "E".
QString memberGetLangMsg(const LibraryContext& ctx, const QString& TXT);

// --- the language of message boxes and of Qt's own dialogs ---

// Gives the message boxes' buttons the captions that the messages name, each through `translate`
// (from its Arabic text: "موافق", "إلغاء الأمر", "نعم", "لا", ...); a caption that cannot be
// translated keeps the English word.
void SetBoxCaptions(const std::function<QString(const QString&)>& translate);

// Follows the library's interface language "A": the boxes' captions in Arabic and Qt's own dialogs
// in Arabic (in English when Qt's Arabic is not installed); otherwise the English wording of the
// captions' rows in the translation database (the English words where it has none, learning
// nothing) and Qt's own English.
void ApplyBoxLanguage(const LibraryContext& ctx);

// --- the running library's executable name ---

// The base name of the file of the library (or program) that carries this code, without a leading
// "lib" and without extension: ".../libTallexKit.so" gives "TallexKit".
QString runningExeName();
// Replaces how runningExeName() is found (tests); an empty function restores the platform's.
void setExeNameProvider(std::function<QString()> provider);

} // namespace common
