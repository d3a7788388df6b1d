// Internal: what a SELECT statement's result columns and FROM clause are made of, as far as a
// recordset needs it to tell which row a field belongs to.
#pragma once

#include <QList>
#include <QString>

namespace platform::detail {

struct SelectShape
{
    // One item of the result list.
    struct Item
    {
        enum class Kind {
            Column, // a column as it stands: Name, c.Name, main.A.Name (with or without an alias)
            Star,   // * or c.*
            Other   // anything computed: expressions, sub-queries, literals
        };
        Kind kind = Kind::Other;
        QString qualifier; // the table or alias before the column or star; empty when none
        QString column;    // the column's name (Kind::Column)
    };
    // One table or sub-query of the FROM clause, in its order.
    struct Source
    {
        QString table; // empty for a sub-query, a table-valued function or a parenthesised join
        QString alias; // the name that qualifies its columns (the table's own when no alias)
    };
    QList<Item> items;
    QList<Source> sources;
};

// Reads the result list and the FROM clause of a plain "SELECT ... FROM ..." statement. False when
// the statement is something else or is written in a way this reading does not follow; a caller
// then treats no field as a column of one row.
bool readSelectShape(const QString& sql, SelectShape& shape);

} // namespace platform::detail
