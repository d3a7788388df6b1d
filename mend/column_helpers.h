// The maintenance program's column helpers and its change of a column's definition through the
// "_1" twin, done as one change of the catalog so that no value is ever lost.
#pragma once

#include "platform/data/catalog.h"
#include "platform/data/connection.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace mend {

using platform::Catalog;
using platform::CatalogType;
using platform::Connection;

// The twin a column's definition was changed through: "<column>_1".
inline QString twinOf(const QString& column)
{
    return column + QStringLiteral("_1");
}

// Whether the table has the column: False only when the catalog answers error 3265 (a missing
// table or column), True on every other failure, an unreadable file included. Raises nothing.
bool FieldExists(Catalog& catalog, const QString& table, const QString& column);
// Drops the column; every failure (missing table or column, a column an index uses) is ignored.
void DropColumn(const QString& table, const QString& column, Catalog& catalog);
// UPDATE table SET destination = source over the whole table; every failure is ignored.
void UpdateCopy(const QString& table, const QString& source, const QString& destination, Connection& cnn);
// Adds a column of the type, Nullable, Default "0"; every failure is ignored (an existing column of
// any type, or a missing table, leaves the file as it was).
void AddNumericColumn(const QString& table, const QString& column, Catalog& catalog, CatalogType type);

// A column as a step adds it: its type (or its size, for text) and the properties the step names.
struct NewColumn
{
    QString name;
    CatalogType type = CatalogType::Text;
    int size = 0;
    // "Nullable": whether the column may hold Null. A step that does not name it leaves the
    // choice to its caller (the template's declaration of the column).
    bool nullable = true;
    // "Default" as the step gives it, a text ("0") or empty for none; a number means the same
    // value whether given as text or as a number.
    QString defaultValue;
    // "Allow zero length": the engine always takes an empty text, so nothing is set for it.
    bool allowZeroLength = false;

    platform::ColumnDef def() const;
};

// Adds the column through the catalog. Raises as the catalog does (error 3265 for a missing
// table, the engine's error for an existing column): the step's own rule ignores or reports it.
void AddColumn(Catalog& catalog, const QString& table, const NewColumn& column);

// The target definitions of the two forms of the type change.
platform::ColumnDef doubleTarget(const QString& column);         // Double, Nullable, Default "0"
platform::ColumnDef textTarget(const QString& column, int size); // Text(size), allow zero length

// What brings columns of one table to their target definitions, twins included:
//  - the column and its twin exist: the column's values win, the twin goes;
//  - only the twin exists (an earlier run stopped after dropping the column): the column comes
//    back from the twin's values, the twin goes;
//  - neither exists: the column is added new;
//  - the column is already at its target definition and has no twin: nothing is done.
struct DefinitionPlan
{
    QList<platform::ColumnChange> changes;
    QStringList drop;
    bool onlyAdds = true; // every change is a new column without values to carry
    bool isEmpty() const { return changes.isEmpty() && drop.isEmpty(); }
};
DefinitionPlan planDefinitions(const Catalog& catalog, const QString& table,
                               const QList<platform::ColumnDef>& targets);
// Carries the plan out as one change (one rebuild, or plain additions): atomic.
void applyPlan(Catalog& catalog, const QString& table, const DefinitionPlan& plan);

// Whether the column is at the definition (type code, size, nullability, default).
bool hasDefinition(const platform::ColumnInfo& column, const platform::ColumnDef& target);

// The type-change recipe, numeric form: the column becomes Double, Nullable, Default "0", keeping
// every value, as one atomic change; then the recipe's pauses (five of 0.3 s), which are left out
// when the connection has a transaction open. Raises on failure with the column as it was (error
// 3265 for a missing table); steps that ignore failures catch.
void ChangeToDouble(Catalog& catalog, const QString& table, const QString& column);
// Text form: the column becomes Text(size), allow zero length, keeping every value; no pauses.
void WidenText(Catalog& catalog, const QString& table, const QString& column, int size);
// Either form with any target definition.
void ChangeDefinition(Catalog& catalog, const QString& table, const platform::ColumnDef& target);

} // namespace mend
