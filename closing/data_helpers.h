// The closing library's small shared procedures: data source registration, list filling from a
// table, the closing window's status line, and file copy and move that answer a success flag.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class Connection;
}
namespace platform::ui {
class Control;
class Label;
} // namespace platform::ui

namespace closing {

// The closing's own data source, registered on each file it reaches on its own.
inline const QString WorkDataSource = QStringLiteral("TALLEX2-LCK");
inline const QString AccessDriver = QStringLiteral("Microsoft Access Driver (*.mdb)");

// Registers, or registers again, the data source `name` on the data file `path`, with no password
// (data files carry none). A failure shows each error in its own untranslated box ("Error number: ",
// the number, a carriage return, the description) and answers false; the name then still leads
// where it led before, and the caller must not go on as if it led to `path`.
bool RegisterAccessDsn(const QString& name, const QString& path);

// Refills a combo or list box from "SELECT * FROM <table>" on `cnn` (the table name is the
// library's own, never a user's): each row whose name column (AName, or EName in English) is not
// Null becomes an entry with ID as its item data. A chosen entry that is still present stays
// chosen; with nothing chosen, the typed text is put back. A failing query reaches the caller.
void FillListFromTable(platform::ui::Control* list, const QString& table,
                       const std::shared_ptr<platform::Connection>& cnn);
// The same on WorkConnection (error 91 when it is not open).
void FillListFromTable(platform::ui::Control* list, const QString& table);

// The item data of the chosen entry of a combo or list box, -1 when none is chosen.
int32_t GetComboID(platform::ui::Control* box);

// The closing window's status line: the label that ShowStatus writes to (none: the text goes
// nowhere). The closing window sets it when it loads and clears it when it unloads.
void setStatusLabel(platform::ui::Label* label);
// Sets the status line's caption and repaints it at once.
void ShowStatus(const QString& text);

// Copies source to target, replacing a target that exists: the copy is written beside the target
// and renamed over it, so the target is either the old file or the whole new one. Answers 1 when
// copied, 0 otherwise; raises nothing.
int32_t CopyFileTo(const QString& source, const QString& target);
// Moves source to target; never replaces a target that exists (answers 0, both files left). Across
// file systems the file is copied beside the target, linked into place, and only then the source
// removed. Answers 1 when moved, 0 otherwise; raises nothing.
int32_t MoveFileTo(const QString& source, const QString& target);

} // namespace closing
