// The field, combo, grid and picture helpers that every library's windows share, each working on
// the context (connection and settings name) of the library that calls it.
#pragma once

#include "common/context.h"
#include "platform/core/variant.h"
#include "platform/data/data_types.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {
class Connection;
}
namespace platform::ui {
class Control;
class ComboBox;
class MSFlexGrid;
} // namespace platform::ui

namespace common {

// Error numbers of a member used before the host handed over what it needs.
namespace handover_err {
constexpr int NoConnection = 91;  // "Object variable or With block variable not set"
constexpr int NoSettingsName = 5; // invalid procedure call
} // namespace handover_err

// The library's connection; raises error 91 naming `who` when none was handed over.
platform::Connection& requireConnection(const LibraryContext& ctx, const QString& who);
std::shared_ptr<platform::Connection> sharedConnection(const LibraryContext& ctx, const QString& who);
// The library's settings name; raises error 5 naming `who` when none was handed over.
const QString& requireSettingsName(const LibraryContext& ctx, const QString& who);

// A typed number: every "," removed, then read as Val reads it (blanks skipped, "." decimal point,
// leading number only, no number gives 0).
double ValNum(const QString& text);

// One value from the data file: "Select <vField> From  <vTable><vCondition>". The three fragments
// are the caller's by design (a column expression, a table expression, a condition); a non-empty
// vCondition comes back with " WHERE " in front. The value of the first row, read from the column
// named vField, or from the first column when vField holds "." or ")" (qualified names,
// aggregates); Null and no row give "". A failing query raises to the caller.
QString GetFieldValue(const LibraryContext& ctx, const QString& vTable, const QString& vField,
                      QString& vCondition);

// The same reading for the libraries' own lookups, with every value bound: `condition` holds "?"
// placeholders for `params` (no " WHERE ", which is added when the condition is not empty).
QString GetFieldValue(const LibraryContext& ctx, const QString& vTable, const QString& vField,
                      const QString& condition, const platform::Params& params);

// The workstation's branch: setting "LastBranch" of section "Setting" (default -1), whole number.
int32_t GetLastBranch(const LibraryContext& ctx);

// Selects the first entry whose item data is Ind, or none. Works on any control with a list index,
// a list count and item data (combo boxes and list boxes); other controls raise error 438.
void SetComboItem(platform::ui::Control* CboBox, int32_t Ind);

// The item data of the chosen entry, 0 when nothing is chosen (combo or list box).
int32_t GetComboID(platform::ui::Control* Cbo);

// Fills a combo box with "SELECT <vFieldID>,<vFieldName> FROM <TbName>" (rows of branch vBranchID,
// every branch for 0), name as text and ID as item data, skipping Null names; keeps the chosen ID,
// or the typed text when nothing was chosen.
void FillCombo(const LibraryContext& ctx, platform::ui::ComboBox* CboBox, const QString& TbName,
               const QString& vFieldName, const QString& vFieldID, int32_t vBranchID);

// Numbers the rows of a flex grid in column 0 (unless WithOutSerial) and stripes them: odd rows
// white, even rows RowColor (a colour Long). Ignores every failure.
void FillGridSN(platform::ui::MSFlexGrid* Grd, bool WithOutSerial, int32_t RowColor);

// Company pictures in table Logo, moved in pieces of this many bytes.
constexpr int LogoPieceBytes = 16384;

// mode "READ" (picture of `column` into the PictureBox or Image), "SAVE" (the file's bytes into
// `column`), "DEL" (the column set to Null); mode comes back in capitals. Any failure is shown in a
// message box with the application title and ends the call.
void LogoPicture(const LibraryContext& ctx, QString& mode, platform::ui::Control* picture,
                 const QString& fileName, const QString& column);

// The bytes of a picture column: nullopt when Logo has no row, empty when the column is empty.
std::optional<QByteArray> readLogoBytes(const LibraryContext& ctx, const QString& column);

} // namespace common
