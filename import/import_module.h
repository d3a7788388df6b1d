// The import library's module values and its own procedures: the next free number, the one-value
// lookup, the combo helpers, the translation of texts, and the library's copies of the kit's window
// set-up and flag lock, all on the import context that StartUpdate fills.
#pragma once

#include "common/context.h"
#include "common/table_locks.h"
#include "platform/data/data_types.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace platform::ui {
class ComboBox;
class Control;
class Form;
} // namespace platform::ui

namespace import {

// The values StartUpdate keeps beside the import context (connection, folders, settings name,
// title and translation database live in import::context()).
struct ModuleValues
{
    QString vODBC; // the data source as StartUpdate was given it
    QString AmountFormat = QStringLiteral("0.00");
    std::optional<int32_t> MsgRtlFlags; // set by StartUpdate; unset before the first call
};
ModuleValues& module();

// The message-box reading flags of the library: what StartUpdate computed, or, before any
// StartUpdate, what the language setting gives now.
int32_t msgRtlFlags();

// A message box of the library: MsgRtlFlags added to the style, the application title that
// StartUpdate set (the process's title when none was set).
int importMsgBox(const QString& prompt, int style);

// The language letter under the library's settings name ("A" when none is stored).
QString GetLanguage();

// --- the five procedures every window of the import library uses ---

// The column's largest value in the chosen rows (the database's own maximum: "9" beats "10" in a
// text column), read as a leading number, plus one, rounded; 1 when there is none. The table,
// column and condition are the caller's fragments by design.
int32_t GetNextNo(const QString& table, const QString& column, const QString& condition = {});

// The value of the first row of "Select <vField> From  <vTable> WHERE <vCondition>": "" for no row
// or Null, "True"/"False" for Yes/No, numbers in the plain form with "." as the decimal point.
// The column is read by name unless vField holds ")" (an aggregate) or "." (a qualified name).
QString GetFieldValue(const QString& vTable, const QString& vField, const QString& vCondition = {});
// The same with the values of the condition bound ("?" placeholders).
QString GetFieldValue(const QString& vTable, const QString& vField, const QString& condition,
                      const platform::Params& params);

// Refills the combo from "SELECT * FROM <TbName>[ WHERE <condition>]" (values of the condition
// bound): the name column is the language letter followed by "Name" (AName, EName), the attached
// number the row's ID; rows with a Null name are left out. The chosen ID is chosen again (nothing
// when it is gone); when nothing was chosen the typed text is put back.
void FillCombo(platform::ui::ComboBox* CboBox, const QString& TbName, const QString& condition = {},
               const platform::Params& params = {});

// The text in the interface language; a text missing from the translation table is always
// learned (added with an empty English wording), and seen by the next lookup at once.
QString GetLangMsg(const QString& TXT);

// The number attached to the chosen entry; -1 when nothing is chosen (combo or list box).
int32_t GetComboID(platform::ui::Control* Cbo);

// --- the library's copies of the kit ---

// Chooses the first entry whose attached number is the identifier; none when no entry has it.
void SetComboByID(platform::ui::Control* CboBox, int32_t id);
// The flag lock of LockTables on the importer's connection.
void LockTable(const QString& action, const QString& lockName, const common::LockServices& services = {});
// Mirrors a right-to-left window; the record-navigation bar and timers get no special case.
void MakeLTR(platform::ui::Form* frm);
// Translates the window's captions through this library's GetLangMsg (no grid headers, no list
// entries).
void SetFormLang(platform::ui::Form* frm);
// The locale font unless "ChkFont" is 1.
void SetFormFont(platform::ui::Form* frm);

} // namespace import
