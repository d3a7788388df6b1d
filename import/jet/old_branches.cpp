/*
 * Reads the branch lists the importer windows show from converted copies. The two tables that
 * carry a name and a number share one query, while a year file has only numbers, taken from Card.
 * Each call runs one query on the given connection and returns a new list.
 */
#include "import/jet/old_branches.h"

#include "platform/data/catalog.h"
#include "platform/data/statement.h"

namespace import::jet {

namespace {

QList<OldBranch> namedBranches(platform::Connection& cnn, const QString& table)
{
    QList<OldBranch> out;
    // Stored order: the rows as the conversion wrote them, in the old file's order.
    platform::Statement st =
        cnn.prepare(QStringLiteral("SELECT \"الاسم\", \"رقم_الفرع\" FROM %1 ORDER BY rowid")
                        .arg(platform::Catalog::quoteIdentifier(table)));
    while (st.step()) {
        const platform::Variant name = st.column(0);
        // A null name becomes empty text, while the number is kept as it came, null included.
        out << OldBranch{name.isNull() ? QString() : name.toString(), st.column(1)};
    }
    return out;
}

} // namespace

QList<OldBranch> stockFileBranches(platform::Connection& workCopy)
{
    return namedBranches(workCopy, QStringLiteral("الفروع"));
}

QList<OldBranch> generalFileBranches(platform::Connection& general)
{
    return namedBranches(general, QStringLiteral("Branch"));
}

QList<OldBranch> yearFileBranches(platform::Connection& workCopy)
{
    QList<OldBranch> out;
    platform::Statement st =
        workCopy.prepare(QStringLiteral("SELECT DISTINCT \"رقم_الفرع\" FROM \"Card\" WHERE \"رقم_الفرع\" IS "
                                        "NOT NULL ORDER BY \"رقم_الفرع\""));
    while (st.step()) {
        const platform::Variant n = st.column(0);
        // The number is both the shown text and the item data. The query leaves out null numbers
        // and collapses duplicates into one entry.
        out << OldBranch{n.toString(), n};
    }
    return out;
}

} // namespace import::jet
