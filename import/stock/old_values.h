// Reading the older stock edition's work copy for the documents tabs: column texts and numbers,
// the old dates, and those dates as the views and the entry forms show them.
#pragma once

#include "platform/core/variant.h"
#include "platform/data/recordset.h"

#include <QDate>
#include <QString>

namespace import::entry {
class EntryFrame;
}

namespace import::stock::old {

inline QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The column's text; empty for a Null or empty value.
QString text(platform::Recordset& rs, const char* column);
// The column's number; 0 for a Null or empty value.
double number(platform::Recordset& rs, const char* column);
// A number in its plain text form: no grouping, a point as the decimal separator.
QString plain(double v);

// An old date column: the work copy holds "yyyy-mm-dd hh:mm:ss" texts. An invalid date for none.
QDate day(const platform::Variant& v);
// The old date as the views show it: in the calendar in force for the library, Gregorian until the
// first hidden entry form has loaded and put the company's calendar in force. Empty for none.
QString shownDate(const platform::Variant& v);
// The old date in the calendar the form keeps; empty for an empty old value, error 13 for a text
// that is not a date.
QString formDate(const entry::EntryFrame& f, const platform::Variant& v);

} // namespace import::stock::old
