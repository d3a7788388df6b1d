// The stock importer's date filter: a fresh work copy of the older stock file, narrowed to one
// period for the chosen old branch, so that an import-all run takes over only that period's
// documents. The user's old file is never touched; only the work copy is.
#pragma once

#include "platform/data/connection.h"

#include <QString>
#include <cstdint>

namespace import::jet {
class OldFileHandler;
}

namespace import::documents {

class FrmFilter;

// The old tables the filter narrows and their date columns. Returns are not filtered: a return is
// only taken over together with its invoice.
struct FilteredTable
{
    const char* table;
    const char* dateColumn;
};
extern const FilteredTable kFilteredTables[3];

// A date box's Value ("yyyy/mm/dd", "" for an empty box) as the "yyyy-mm-dd" text the filter
// compares with; "" for an empty box. Raises platform::Error (err::TypeMismatch) for a text that
// is no date.
QString filterDayText(const QString& boxValue);

// Deletes, on the work copy, the rows of the old branch dated before `fromDay` and after `toDay`
// ("yyyy-mm-dd"; an empty bound leaves that side open), from each filtered table. A document dated
// on either bound stays. One transaction: all three tables are narrowed or none. Returns the rows
// deleted.
int64_t deleteOutsidePeriod(platform::Connection& workCopy, int32_t oldBranchNo, const QString& fromDay,
                            const QString& toDay);

struct DateFilterOutcome
{
    bool reopened = false; // a fresh work copy is open
    int chosenBranch = -1; // the old branch list's entry the window chooses again (-1 for none)
    int64_t deleted = 0;   // rows removed from the fresh copy
};

// The filter proper, after the dialog was confirmed: closes and reopens the old file (a fresh work
// copy, with the handler choosing the first old branch), then narrows the copy for the branch
// numbered `oldBranchNo`, the one the user had chosen before, and answers its entry so that the
// window chooses it again. A branch the fresh copy no longer lists filters nothing. When the reopen
// fails (its own box was shown), nothing is deleted and `reopened` is false.
DateFilterOutcome applyDateFilter(import::jet::OldFileHandler& handler, int32_t oldBranchNo,
                                  const QString& fromValue, const QString& toValue);

// CmdFilter's click: shows the dialog modally; when it is confirmed, applies the filter for its
// two dates. Cancel, or a close through the title bar, changes nothing. The dialog is unloaded
// either way. Answers what applyDateFilter answered (a default outcome when nothing ran).
DateFilterOutcome runDateFilter(FrmFilter& dialog, import::jet::OldFileHandler& handler, int32_t oldBranchNo);

} // namespace import::documents
