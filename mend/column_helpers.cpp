// Column helpers: the catalog's changes with the failure rules of the maintenance steps.
#include "mend/column_helpers.h"

#include "mend/pause.h"
#include "platform/core/error.h"
#include <QRegularExpression>

namespace mend {

using platform::ColumnChange;
using platform::ColumnDef;
using platform::ColumnInfo;

namespace {

// Accepts an optional sign, then digits with an optional fraction, or a fraction alone. "12",
// "-3." and ".5" match; "", "1e3" and "1,5" do not.
bool isNumber(const QString& s)
{
    // static, so the pattern is compiled once for all calls.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(s).hasMatch();
}

// A default as SQL, numbers bare: "'0'" and "0" are one value.
QString normalDefault(QString d)
{
    // Trimming first makes " '0' " and "0" compare equal: " '0' " becomes "'0'", whose inner "0"
    // is a number and is returned bare.
    d = d.trimmed();
    // Only quoted numbers lose their quotes; "'abc'" stays quoted, so text defaults still compare
    // with their quotes.
    if (d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\'') && isNumber(d.mid(1, d.size() - 2)))
        return d.mid(1, d.size() - 2);
    return d;
}

} // namespace

// Only a platform error numbered ItemNotFound means absent. Any other platform error, or any other
// exception, means present.
bool FieldExists(Catalog& catalog, const QString& table, const QString& column)
{
    try {
        catalog.requireColumn(table, column);
        return true;
    } catch (const platform::Error& e) {
        return e.number() != platform::err::ItemNotFound;
    } catch (...) {
        return true;
    }
}

void DropColumn(const QString& table, const QString& column, Catalog& catalog)
{
    try {
        // Every exception is swallowed, so a missing table or column does not end the step.
        catalog.dropColumn(table, column);
    } catch (...) { // the step goes on whatever happened
    }
}

void UpdateCopy(const QString& table, const QString& source, const QString& destination, Connection& cnn)
{
    try {
        // Table and column names go through quoteIdentifier; with no WHERE clause every row is
        // updated.
        cnn.execute(QStringLiteral("UPDATE %1 SET %2 = %3")
                        .arg(Catalog::quoteIdentifier(table), Catalog::quoteIdentifier(destination),
                             Catalog::quoteIdentifier(source)));
    } catch (...) {
    }
}

void AddNumericColumn(const QString& table, const QString& column, Catalog& catalog, CatalogType type)
{
    try {
        // Size 0, nullable, default "0".
        catalog.addColumn(table, ColumnDef::of(column, type, 0, true, QStringLiteral("0")));
    } catch (...) {
    }
}

// Builds the SQL default. A number-like default of a numeric type goes in bare and trimmed;
// anything else is single-quoted with inner quotes doubled. For example, Text with "it's" gives
// "'it''s'", and a numeric type with " 5 " gives "5" but with "abc" gives "'abc'".
ColumnDef NewColumn::def() const
{
    QString dflt;
    if (!defaultValue.isEmpty()) {
        // Every type except Text, Memo, Date and Binary counts as numeric here.
        const bool numeric = type != CatalogType::Text && type != CatalogType::Memo &&
                             type != CatalogType::Date && type != CatalogType::Binary;
        if (numeric && isNumber(defaultValue.trimmed()))
            dflt = defaultValue.trimmed();
        else
            dflt = QLatin1Char('\'') + QString(defaultValue).replace(u'\'', QLatin1String("''")) +
                   QLatin1Char('\'');
    }
    // An empty defaultValue leaves dflt empty, meaning no default; allowZeroLength is not read.
    return ColumnDef::of(name, type, size, nullable, dflt);
}

void AddColumn(Catalog& catalog, const QString& table, const NewColumn& column)
{
    // There is no try block, so catalog errors reach the caller.
    catalog.addColumn(table, column.def());
}

ColumnDef doubleTarget(const QString& column)
{
    return ColumnDef::of(column, CatalogType::Double, 0, true, QStringLiteral("0"));
}

ColumnDef textTarget(const QString& column, int size)
{
    return ColumnDef::of(column, CatalogType::Text, size);
}

bool hasDefinition(const ColumnInfo& column, const ColumnDef& target)
{
    // Defaults are compared after normalDefault, so a stored "'0'" matches a target "0".
    return column.typeCode == platform::catalogTypeOf(target.type) &&
           column.size == platform::declaredSize(target.type) && column.nullable == target.nullable &&
           normalDefault(column.defaultSql) == normalDefault(target.defaultSql);
}

DefinitionPlan planDefinitions(const Catalog& catalog, const QString& table, const QList<ColumnDef>& targets)
{
    DefinitionPlan plan;
    const QList<ColumnInfo> cols = catalog.requireColumns(table);
    // Names match case-insensitively, and the first match is returned.
    auto find = [&](const QString& name) -> const ColumnInfo* {
        for (const ColumnInfo& c : cols)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    };
    for (const ColumnDef& target : targets) {
        const ColumnInfo* col = find(target.name);
        // A twin that is found is always dropped, whatever the plan does with the column.
        const ColumnInfo* twin = find(twinOf(target.name));
        if (twin) plan.drop << twin->name;
        // A target is skipped only when the column exists, has no twin and already matches. For
        // example, a Double column with default "'0'" and no "_1" twin needs no change for
        // doubleTarget.
        if (col && !twin && hasDefinition(*col, target)) continue;
        ColumnChange change{target, {}, {}};
        // With no column but a twin, the twin is the source, so its values come back under the
        // column's name. With both present the source stays empty.
        if (!col && twin) change.source = twin->name;
        // An existing column or twin means values must be carried, so the plan can no longer be
        // plain additions.
        if (col || twin) plan.onlyAdds = false;
        plan.changes << change;
    }
    return plan;
}

void applyPlan(Catalog& catalog, const QString& table, const DefinitionPlan& plan)
{
    // With nothing to add, change or drop, the catalog is not touched.
    if (plan.isEmpty()) return;
    // onlyAdds stays true only when no target had a column or a twin, so nothing is dropped on
    // this path.
    if (plan.onlyAdds) {
        // New columns carry no values: plain additions, all or none.
        platform::TransactionGuard tx(catalog.connection(), platform::TransactionGuard::Mode::Immediate);
        for (const ColumnChange& c : plan.changes)
            catalog.addColumn(table, c.def);
        // commit is reached only when every addition has succeeded; a failing addColumn throws
        // before it.
        tx.commit();
        return;
    }
    // Otherwise all changes and drops go to the catalog in one call.
    catalog.changeColumns(table, plan.changes, plan.drop);
}

void ChangeDefinition(Catalog& catalog, const QString& table, const ColumnDef& target)
{
    // Plans and applies a single target, so the twin rules of planDefinitions hold here too.
    applyPlan(catalog, table, planDefinitions(catalog, table, {target}));
}

void ChangeToDouble(Catalog& catalog, const QString& table, const QString& column)
{
    ChangeDefinition(catalog, table, doubleTarget(column));
    // The recipe paused between its five changes so that the window kept answering; the change is
    // one now, and a pause never holds a write transaction open.
    if (!catalog.connection()->inTransaction())
        for (int i = 0; i < 5; ++i)
            Wait(0.3);
}

void WidenText(Catalog& catalog, const QString& table, const QString& column, int size)
{
    // The target is Text of the given size, built by textTarget with no default.
    ChangeDefinition(catalog, table, textTarget(column, size));
}

} // namespace mend
