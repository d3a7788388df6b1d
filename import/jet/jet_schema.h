// The older editions' Jet column types and how a work copy declares and stores them.
//
// The reader program and the test fixtures both declare work-copy columns through columnDefFor(),
// which goes through the data layer's one type mapping (platform::Catalog::columnSql), so that a
// converted file and a fixture of the same table cannot drift apart.
#pragma once

#include "platform/data/catalog.h"
#include <QString>
#include <cstdint>
#include <optional>

namespace import::jet {

// The column type codes of a Jet table definition.
enum class JetType : int {
    Bool = 0x01,
    Byte = 0x02,
    Int = 0x03,
    Long = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    RepId = 0x0f,
    Numeric = 0x10,
    Complex = 0x12,
};

// The declared type of a work-copy column for a Jet column (size: the text column's size in
// characters; a text column without a usable size is a memo):
//   text -> VARCHAR(n) (COLLATE NOCASE and the length check come from columnSql), memo -> TEXT,
//   byte and integer -> INTEGER, long integer -> LONG, single, double and decimal -> DOUBLE,
//   money -> CURRENCY, Yes/No -> YESNO, date/time -> DATE (text "yyyy-mm-dd HH:MM:SS"),
//   binary and OLE -> BLOB, replication ID -> VARCHAR(38) ("{XXXXXXXX-...}").
QString declaredTypeFor(JetType type, int size = 0);
platform::ColumnDef columnDefFor(const QString& name, JetType type, int size = 0);
// The column's SQL for CREATE TABLE.
QString columnSqlFor(const QString& name, JetType type, int size = 0);

// A Jet date/time is a day count from 30 December 1899 whose fraction is the time of day; a count
// before that day keeps its time as a positive fraction (-1.25 is 29 December 1899, 06:00). The
// text is "yyyy-mm-dd HH:MM:SS" with a four-digit year (year 999 is "0999"), in the proleptic
// Gregorian calendar, to the nearest second. Empty when the count is not a number or lies outside
// the years 1 to 9999.
std::optional<QString> dateTextFromDays(double days);
// The same into a buffer of at least 20 bytes (nul-terminated); false when out of range.
bool formatDateFromDays(double days, char* out);

// A money value as Jet stores it: a 64-bit count of ten-thousandths.
inline double moneyFromRaw(int64_t tenThousandths)
{
    // One correctly rounded division: the double nearest to the exact value, so that rounding to
    // four decimals always gives the stored amount back.
    return double(tenThousandths) / 10000.0;
}

} // namespace import::jet
