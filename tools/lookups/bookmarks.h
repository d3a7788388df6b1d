// Pending documents: the marks kept in table BookMark, the listing of one document type's marked
// documents, and BookMarks_Bill, which marks, unmarks or lists and lets the user choose.
#pragma once

#include "common/context.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class Connection;
}

namespace tools::lookups {

// The texts and the statement of one document type (codes 1 to 10).
struct BookmarkKind
{
    int code = 0;
    QString numberColumn; // the column of the document's number
    QString numberTitle;  // Arabic titles and type name, translated when shown
    QString partyTitle;
    QString typeName;
    QString statement; // select, from and where parts; the type code is bound to its one "?"
};

// The kind of a type code; nothing for a code outside 1 to 10.
std::optional<BookmarkKind> bookmarkKind(int billType);

// One listed document.
struct BookmarkRow
{
    QString id;     // the document's ID in decimal
    QString number; // the document's number as stored
    QString date;   // fDate as stored
    QString party;  // the typed name, else the party record's name in the interface language
};

// Marks the document (one conditional insert in a write transaction, so that two workstations
// marking it at once leave one row) or removes its first mark. Both flags False change nothing;
// both True mark. The type code is stored as it comes.
void markBill(platform::Connection& cnn, int billType, int32_t billId, bool saveBill, bool delBill);

// The marked documents of a type, in the order the database returns them; `english` chooses the
// party records' EName over AName.
QList<BookmarkRow> listBookmarks(const std::shared_ptr<platform::Connection>& cnn, const BookmarkKind& kind,
                                 bool english);

// Removes every mark of the pair.
void deleteBookmark(platform::Connection& cnn, int billType, int32_t billId);

// The procedure behind TallexTools.BookMarks_Bill on the library's shared connection: with a
// non-zero Bill_ID it marks or unmarks and answers 0; with Bill_ID 0 it lists the type in
// FrmBookMark and answers the chosen document's ID, 0 when none was chosen or the type is unknown.
int32_t BookMarks_Bill(common::LibraryContext& ctx, int16_t BillType, int32_t Bill_ID, bool SaveBill,
                       bool DelBill);

} // namespace tools::lookups
