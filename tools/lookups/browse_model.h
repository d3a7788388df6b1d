// The lookup dialog's rules that need no window: the fields and orders parsed from the caller's
// description, the statement, the search as criteria over the fetched rows, the count caption and
// the one-statement check of what the caller's fragments make.
#pragma once

#include "platform/data/data_types.h"
#include "platform/data/recordset.h"

#include <QList>
#include <QString>
#include <optional>

namespace platform {
class Connection;
}

namespace tools::lookups {

// The query's fields as the entry takes them from the caller (number and name fields in upper
// case, ID and third field unchanged), the names they have in the result and the orders.
struct BrowseFields
{
    QString idField;
    QString noField;
    QString nameField;
    QString thirdField;
    QString noColumn;   // bound to grid column 0 and searched
    QString nameColumn; // bound to grid column 1 and searched
    QString noOrder;
    QString nameOrder;
};

// "CardAcc.AccNo" gives the column "ACCNO" and the order "CARDACC.ACCNO"; "AccNameA as Name" gives
// "NAME" and "ACCNAMEA" (" AS " in any case).
BrowseFields parseBrowseFields(const QString& fieldNo, const QString& fieldName, const QString& fieldId,
                               const QString& thirdField);

// "Select <id>,<name>,<no>[,<third>] From <table> WHERE <where> Order By <order>". The table and
// the condition are the caller's fragments by design; values of the library's own callers are
// bound to "?" in the condition.
QString browseStatement(const BrowseFields& f, const QString& table, const QString& where,
                        bool orderByNumber);

// Prepares the statement on the connection and refuses it (DataEngine error, nothing run) when it
// holds more than one statement or one that may write: the caller's fragments may only narrow
// what the lookup reads.
void checkReadOnlyStatement(platform::Connection& cnn, const QString& sql);

// Classic type codes searched as numbers: long, double, currency, decimal, big integer. Every
// other type (small integer, single, byte, numeric included) is searched as text.
bool isNumberSearchType(int classicType);

// One search as the user set it up.
struct SearchInput
{
    QString text1;
    QString text2;
    int field = 0;          // search field: 0 number, 1 name, -1 none chosen
    int match = 0;          // 0 any part, 1 start, 2 whole field
    int joinIndex = 0;      // 0 AND, any other OR
    bool shortCopy = false; // the wizard's copy: one value, numbers read without removing ","
};

struct SearchPlan
{
    enum class Action {
        ShowAll, // remove the filter and read the rows again
        Count,   // leave the filter as it is, only show the count again
        Filter,  // filter the fetched rows by `groups` (any group, all criteria of a group)
    };
    Action action = Action::ShowAll;
    QList<platform::Criteria> groups;
};

// The search over a column of the given classic type.
SearchPlan planSearch(const SearchInput& in, const QString& column, int classicType);

// Applies a plan to the fetched rows (ShowAll reads them again).
void applySearch(platform::Recordset& rs, const SearchPlan& plan);

} // namespace tools::lookups
