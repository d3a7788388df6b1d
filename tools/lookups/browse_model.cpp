// The lookup dialog's parsing, statement, read-only check and search criteria.
#include "tools/lookups/browse_model.h"

#include "common/data_helpers.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"

#include <sqlite3.h>

namespace tools::lookups {

namespace {

// The spaces around AS make only a whole-word alias match count, so a column such as "BASE" is not
// split.
const QString As = QStringLiteral(" AS ");

// For example "ITEMS.ANAME AS NM" loses "ITEMS." and then the alias text, giving "NM"; a bare
// "FNO" stays "FNO".
QString columnOf(const QString& upperField)
{
    QString c = upperField;
    if (const qsizetype dot = c.indexOf(QLatin1Char('.')); dot >= 0) c = c.mid(dot + 1);
    if (const qsizetype as = c.indexOf(As, 0, Qt::CaseInsensitive); as >= 0) c = c.mid(as + As.size());
    return c;
}

// The field without its alias, used in ORDER BY: "ITEMS.ANAME AS NM" gives "ITEMS.ANAME".
QString orderOf(const QString& upperField)
{
    const qsizetype as = upperField.indexOf(As, 0, Qt::CaseInsensitive);
    return as < 0 ? upperField : upperField.left(as);
}

} // namespace

// The ID field and the third field are kept as given; only the number and name fields are
// upper-cased before being split.
BrowseFields parseBrowseFields(const QString& fieldNo, const QString& fieldName, const QString& fieldId,
                               const QString& thirdField)
{
    BrowseFields f;
    f.idField = fieldId;
    f.thirdField = thirdField;
    f.noField = fieldNo.toUpper();
    f.nameField = fieldName.toUpper();
    f.noColumn = columnOf(f.noField);
    f.nameColumn = columnOf(f.nameField);
    f.noOrder = orderOf(f.noField);
    f.nameOrder = orderOf(f.nameField);
    return f;
}

// With fields "Costing.ID", "ANAME" and "FNO", table T and condition W, this gives "Select
// Costing.ID,ANAME,FNO From T WHERE W Order By FNO". The name comes before the number in the
// column list.
QString browseStatement(const BrowseFields& f, const QString& table, const QString& where, bool orderByNumber)
{
    QString sql =
        QStringLiteral("Select ") + f.idField + QLatin1Char(',') + f.nameField + QLatin1Char(',') + f.noField;
    if (!f.thirdField.isEmpty()) sql += QLatin1Char(',') + f.thirdField;
    sql += QStringLiteral(" From ") + table + QStringLiteral(" WHERE ") + where +
           QStringLiteral(" Order By ") + (orderByNumber ? f.noOrder : f.nameOrder);
    return sql;
}

void checkReadOnlyStatement(platform::Connection& cnn, const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* first = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(cnn.handle(), utf8.constData(), int(utf8.size()), &first, &tail);
    if (rc != SQLITE_OK) cnn.raiseLastError();
    // `first` is null when the text holds no statement at all, and then the text counts as not
    // read-only and is refused.
    const bool readOnly = first && sqlite3_stmt_readonly(first);
    sqlite3_finalize(first);
    // Whatever follows the first statement must be nothing but blanks, ";" and comments.
    bool more = false;
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        rc = sqlite3_prepare_v2(cnn.handle(), tail, -1, &next, &after);
        // A prepare error anywhere in the rest, or any real statement there, counts as a second
        // statement.
        if (rc != SQLITE_OK || next) more = true;
        sqlite3_finalize(next);
        // When `after` equals `tail`, SQLite made no progress, so the loop stops instead of
        // spinning.
        if (more || after == tail) break;
        tail = after;
    }
    if (more || !readOnly)
        throw platform::Error(platform::err::DataEngine,
                              QStringLiteral("The lookup may run one statement that only reads rows."),
                              QStringLiteral("SQLite"));
}

// The listed type codes take planSearch's numeric branch; every other code is searched as text.
bool isNumberSearchType(int classicType)
{
    switch (classicType) {
    case 3:
    case 5:
    case 6:
    case 14:
    case 20:
        return true;
    default:
        return false;
    }
}

SearchPlan planSearch(const SearchInput& in, const QString& column, int classicType)
{
    SearchPlan plan;
    // Blank search text returns the plan as it was built by default, with no criteria.
    if (in.text1.trimmed().isEmpty()) return plan;
    // A field index other than 0 or 1 plans a Count, which applySearch treats as leaving the rows
    // as they are.
    if (in.field != 0 && in.field != 1) {
        plan.action = SearchPlan::Action::Count;
        return plan;
    }
    plan.action = SearchPlan::Action::Filter;
    // A non-zero join index puts the two criteria in separate groups for setFilterAny; a zero
    // index puts both in one group.
    const bool useOr = in.joinIndex != 0;
    const auto join = [&](const platform::Criterion& a, const std::optional<platform::Criterion>& b) {
        if (!b)
            plan.groups = {{a}};
        else if (useOr)
            plan.groups = {{a}, {*b}};
        else
            plan.groups = {{a, *b}};
    };
    using Op = platform::Criterion::Op;
    if (isNumberSearchType(classicType)) {
        const auto number = [&](const QString& t) {
            // With shortCopy the text is read by platform::Val instead of common::ValNum.
            return in.shortCopy ? platform::Val(t) : common::ValNum(t);
        };
        // Match mode 1 gives greater-than, 2 gives equality, and any other value gives
        // greater-or-equal.
        const Op op = in.match == 1 ? Op::Gt : in.match == 2 ? Op::Eq : Op::Ge;
        const platform::Criterion first{column, op, platform::Variant(number(in.text1))};
        std::optional<platform::Criterion> second;
        if (!in.shortCopy) {
            const double v2 = number(in.text2);
            // The second number adds a criterion only when it is above zero, so a second value of
            // 0 or below searches by the first value alone.
            if (v2 > 0) second = platform::Criterion{column, op, platform::Variant(v2)};
        }
        join(first, second);
        return plan;
    }
    // Text: the typed text is a value, never filter text, and every character of it is itself
    // ("_", "%", "*", "[" and an apostrophe too); only the match mode's open ends match any text.
    const Op textOp = in.match == 1 ? Op::StartsWith : in.match == 2 ? Op::TextEq : Op::Contains;
    const platform::Criterion first{column, textOp, platform::Variant(in.text1)};
    std::optional<platform::Criterion> second;
    // With shortCopy the second text is ignored even when it is filled in.
    if (!in.shortCopy && !in.text2.isEmpty())
        second = platform::Criterion{column, textOp, platform::Variant(in.text2)};
    join(first, second);
    return plan;
}

void applySearch(platform::Recordset& rs, const SearchPlan& plan)
{
    switch (plan.action) {
    case SearchPlan::Action::ShowAll:
        // ShowAll drops any filter and reads the rows again.
        rs.clearFilter();
        rs.requery();
        break;
    case SearchPlan::Action::Count:
        break;
    case SearchPlan::Action::Filter:
        rs.setFilterAny(plan.groups);
        break;
    }
}

} // namespace tools::lookups
