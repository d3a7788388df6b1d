// Bound parameters (values and value lists) and the column types read from declared types.
#pragma once

#include "platform/core/variant.h"
#include <QList>
#include <QString>
#include <initializer_list>
#include <type_traits>

namespace platform {

// A list of values bound into "IN (?)": the one placeholder becomes as many placeholders as the
// list has values (an empty list matches nothing: the placeholder becomes NULL).
struct ValueList
{
    ValueList() = default;
    ValueList(std::initializer_list<Variant> v) : values(v) {}
    ValueList(QList<Variant> v) : values(std::move(v)) {}
    QList<Variant> values;
};

// One bound parameter: a single value or a value list. Converts implicitly from anything a
// Variant takes, so that calls read execute(sql, {id, name, ValueList{1, 2, 3}}).
class Param
{
public:
    Param(const Variant& v) : m_value(v) {}
    template <class T>
    requires(std::is_constructible_v<Variant, T> && !std::is_same_v<std::decay_t<T>, Variant> &&
             !std::is_same_v<std::decay_t<T>, ValueList>) Param(T&& v)
        : m_value(Variant(std::forward<T>(v)))
    {
    }
    Param(const ValueList& l) : m_list(l.values), m_isList(true) {}

    bool isList() const { return m_isList; }
    const Variant& value() const { return m_value; }
    const QList<Variant>& list() const { return m_list; }

private:
    Variant m_value;
    QList<Variant> m_list;
    bool m_isList = false;
};

// Parameters bind to the "?" placeholders of a statement in order.
using Params = QList<Param>;

// What a column holds, from its declared type (SQLite keeps the declaration as written):
//   YESNO, BOOLEAN, BIT                          -> YesNo (stored -1 / 0, read as True / False)
//   BLOB, LONGBINARY, BINARY, IMAGE, OLEOBJECT   -> Binary
//   ...CHAR..., TEXT, MEMO, CLOB, STRING         -> Text (VARCHAR(50): defined size 50)
//   DATE, TIME, DATETIME                         -> DateTime (the system keeps dates as text)
//   INT..., COUNTER, AUTOINCREMENT, BYTE, SHORT, LONG -> Integer
//   REAL, DOUBLE, FLOAT, SINGLE, NUMERIC, DECIMAL, CURRENCY, MONEY -> Double
//   anything else (or nothing declared)          -> Unknown (no checks)
enum class DataType { Unknown, Integer, Double, Text, YesNo, Binary, DateTime };

DataType dataTypeOf(const QString& declaredType);
inline bool isNumericType(DataType t)
{
    return t == DataType::Integer || t == DataType::Double;
}
// The classic type code of a column from its declared type, as the original engine reported it to
// code that asks a result column for its Type: 2 small integer (the schema's INTEGER, SMALLINT,
// SHORT), 3 long integer (LONG, INT, an AUTOINCREMENT key), 4 single (REAL, SINGLE), 5 double,
// 6 currency, 7 date, 11 yes/no, 14 decimal, 17 byte (BYTE, TINYINT), 20 big integer (BIGINT),
// 131 numeric, 202 text, 203 long text (TEXT, MEMO), 205 long binary; 0 when nothing is declared
// (an expression). DataType folds several of these together; this keeps them apart.
// rowidKey: the column is its table's INTEGER PRIMARY KEY (a long integer, whatever it says).
int classicTypeOf(const QString& declaredType, bool rowidKey = false);

// The size in parentheses of a declared type ("VARCHAR(50) COLLATE NOCASE" -> 50), 0 when none.
int declaredSize(const QString& declaredType);

// The value as it may be written into a column of type t, the way the original engine coerced it:
//  - numeric columns: numbers pass, Yes/No becomes -1/0, text that is a number (blanks around it
//    allowed, "." as decimal point) becomes that number; any other text, the empty text included,
//    raises error 13 (type mismatch); Empty becomes Null.
//  - Yes/No columns: anything CBool takes becomes -1/0 (text that is not "True"/"False" or a
//    number raises 13); Null stays Null.
//  - other columns: unchanged (Empty becomes Null).
// Use it on parameters bound for numeric columns when the value comes from a user or a file.
Variant coerceForColumn(const Variant& v, DataType t);

} // namespace platform
