// The steps of the lookup entry on any library's state: a fresh lookup window prepared from the
// caller's description, shown modally, its choice answered as text.
#pragma once

#include "platform/data/data_types.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class Connection;
}

namespace tools::lookups {

// A lookup as its caller describes it (the entry's thirteen arguments, and the values bound to "?"
// placeholders of the condition).
struct BrowseRequest
{
    QString where;                // the row condition, after " WHERE "
    platform::Params whereParams; // bound to "?" in `where`, in order
    QString table;                // a table name or a join
    QString fieldNo;              // number field: [table.]column [AS alias]
    QString fieldName;            // name field, in the same form
    QString fieldId;              // ID field; its value is the result
    QString titleNo;              // "-" keeps the number field from being searched
    QString titleName;
    int16_t defaultField = -1;                 // 0 number, 1 name, below 0 the remembered one
    QString defaultText;                       // searched at once when not empty
    std::shared_ptr<platform::Connection> cnn; // the data file whose rows are shown
    QString thirdField;                        // an item lookup with the unit pane when not empty
    QString thirdTitle;
    bool multiSelect = false;
};

// Runs a lookup on a library's state (the tools library's or the wizard's). Answers "0" when the
// user cancelled; in single choice the chosen row's ID as a decimal number ("0" when it is none);
// in multi-select the keys "ItemID:UnitID" joined by ",".
QString runLookup(const LookupLibrary& lib, const BrowseRequest& request);

// A remembered list index ("BrowseEM1", "BrowseEM2"): a whole number within [0, count), else 0.
int rememberedIndex(const QString& stored, int count);

} // namespace tools::lookups
